// The game board's developer overlays: object names as tooltips, the mouse position in screen,
// level and close-up coordinates, the hint system's view and the sound and music statistics.
// Drawn only in developer mode.

#include "Game/Game_Board.h"

#include "Game/Container.h"
#include "Game/Level_Board.h"
#include "Game/LocationBoard.h"
#include "GameApp.h"
#include "GameObjects/GameObject.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/font/Font.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Format.h"
#include "vorn/sound/AmbientTracks.h"
#include "vorn/sound/InstanceList.h"
#include "vorn/sound/SoundRegistry.h"
#include "vorn/sound/SoundStatsVisitors.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

boost::intrusive_ptr<Quodle::Font> DeveloperFont(const char* name)
{
    Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
    // Callers check for null, which is also the answer when there is no resource manager.
    return resources ? resources->GetFont(name) : nullptr;
}

nstd::string FormatPoint(float x, float y)
{
    char text[48];
    // Each number is rounded and padded to four places, so 12.6 and 7 give "(  13;   7)". Longer
    // text is cut at the buffer's size.
    std::snprintf(text, sizeof text, "(%4.0f;%4.0f)", x, y);
    return text;
}

// The statistics of one page of the sound panel: 1 ambient tracks, 2 playing channels, 3 sounds.
nstd::string SoundPanelText(std::int32_t page)
{
    if (page == 1) {
        Zeth::AmbientTracks* tracks = Zeth::AmbientTracks::Instance();
        // Without ambient tracks the visitor gets a volume of 1 and visits nothing, and the
        // heading is still returned.
        Zeth::AmbientStatsVisitor visitor(tracks ? tracks->MasterVolume() : 1.0f);
        if (tracks)
            tracks->Visit(visitor);
        return "Ambient Sounds\n" + visitor.Text();
    }
    if (page == 2) {
        Zeth::ChannelsStatsVisitor visitor;
        vorn::sound::VisitInstances(visitor);
        return "Sound Channels\n" + visitor.Text();
    }
    // Pages other than 1 and 2 end here, so the caller must keep page 0 away.
    Zeth::SoundsStatsVisitor visitor;
    vorn::sound::VisitSoundsWith(visitor);
    return "Sounds Loaded\n" + visitor.Text();
}

// A music's name, and whether it plays.
nstd::string MusicLine(const char* label, const vorn::sound::MusicPtr& music)
{
    nstd::string line = label;
    line += music ? music->GetName() : nstd::string("-");
    if (music && music->IsPlaying())
        line += " =PLAYING= ";
    return line + "\n";
}

// The location music's page: 1 the musics and the wait before the next track, 2 every playlist
// with the id that plays next.
nstd::string MusicPanelText(const LocationMusic& music, std::int32_t page)
{
    nstd::string text = "Location Music\n";
    // Null when no playlist is chosen; page 1 then shows a dash and page 2 marks none.
    const LocationMusic::Playlist* current = music.CurrentPlaylist();
    if (page == 1) {
        text += MusicLine("Current: ", music.CurrentMusic());
        text += MusicLine("Default: ", music.DefaultMusic());
        text += MusicLine("Special: ", music.SpecialMusic());
        text += "Playlist: " + (current ? current->name : nstd::string("-")) + "\n";
        return text + vorn::Format("Countdown=%5.2f Pause=%5.2f\n", music.Countdown(), music.Pause());
    }
    for (const LocationMusic::Playlist& playlist : music.Playlists()) {
        // Compared by address, so two playlists with the same name are still told apart.
        text += "Playlist : " + playlist.name + (&playlist == current ? " (selected)\n" : "\n");
        for (std::size_t i = 0; i < playlist.ids.size(); ++i) {
            // The index counts from 0 and the printed numbers from 1: index 2 marks the line "3.".
            const bool next = static_cast<int>(i) == playlist.index;
            text += vorn::Format("%d.   ", static_cast<int>(i) + 1) + playlist.ids[i] + (next ? "    - next\n" : "\n");
        }
        text += "\n";
    }
    return text;
}

} // namespace

bool Game_Board::DeveloperTooltipsShown()
{
    const GameApp* app = GameApp::Instance();
    return vorn::gDeveloperMode && app && app->mShowTooltips;
}

void Game_Board::FollowDeveloperCounters()
{
    GameApp* app = GameApp::Instance();
    if (!app)
        return;
    // The app's own counter is wrapped in place; on 0 the music panel is hidden.
    app->mMusicInfo %= kMusicPanelPages;
    // The app's sound counter serves only as a signal: when it differs from the remembered value,
    // the page moves on by one, however large the difference is. Page 0 hides the panel.
    if (app->mSoundInfo == mSoundPanelCounter)
        return;
    mSoundPanelCounter = app->mSoundInfo;
    mSoundPanelPage = (mSoundPanelPage + 1) % kSoundPanelPages;
}

void Game_Board::DrawObjectNameTooltips(Quodle::Graphics& g)
{
    // The location board must exist here. DrawAll checks that before the call, and also that the
    // board is not paused.
    const Level_Board* level = mLocationBoard->GetCurrentLevel();
    if (!level || !DeveloperTooltipsShown())
        return;
    for (const auto& object : level->objects) {
        const Vector3 at = object->GetPos();
        DrawTooltip(g, object->GetName(), { at.x, at.y });
    }
}

void Game_Board::DrawDeveloperOverlays(Quodle::Graphics& g)
{
    const GameApp* app = GameApp::Instance();
    if (!vorn::gDeveloperMode || !app)
        return;
    // The two debug views exclude each other, while the statistics below can be drawn over either
    // of them.
    if (app->mDebugView == 1)
        DrawMouseCoordinates(g);
    else if (app->mDebugView == 2 && mLocationBoard)
        mLocationBoard->locationHint.DrawDebug(g);
    // Both panels are joined into one text so that the screen is darkened once and the second
    // follows below the first.
    nstd::string statistics;
    if (mSoundPanelPage != 0)
        statistics = SoundPanelText(mSoundPanelPage);
    if (app->mMusicInfo != 0 && mLocationBoard)
        statistics += (statistics.empty() ? "" : "\n") + MusicPanelText(mLocationBoard->music, app->mMusicInfo);
    if (!statistics.empty())
        DrawStatisticsPanel(g, statistics);
}

void Game_Board::DrawMouseCoordinates(Quodle::Graphics& g)
{
    const boost::intrusive_ptr<Quodle::Font> font = DeveloperFont("FONT_DEVELOP_TEXT_12");
    if (!font)
        return;
    vorn::vector<nstd::string> labels;
    // The labels come in a fixed order: screen, then level, then close-up. Without an active level
    // only the first is shown.
    labels.push_back(FormatPoint(mMouseX, mMouseY));
    if (const Level_Board* level = GetActiveLevel()) {
        // Taking off the level's corner gives level coordinates: a mouse at 500 over a level at
        // -200 is 700 in the level.
        labels.push_back(FormatPoint(mMouseX - static_cast<float>(level->mX), mMouseY - static_cast<float>(level->mY)));
        const int x = static_cast<int>(mMouseX);
        const int y = static_cast<int>(mMouseY);
        for (const auto& container : level->containers) {
            const Quodle::TRect<int> rect = container->GetCloseUpRect();
            // Only containers that are now children of the level count. The right and lower edges
            // are outside: a rectangle at 100 with a width of 50 covers 100 to 149.
            if (level->HasWidget(container.get()) && x >= rect.mX && x < rect.mX + rect.mWidth && y >= rect.mY
                && y < rect.mY + rect.mHeight) {
                labels.push_back(FormatPoint(mMouseX - static_cast<float>(rect.mX), mMouseY - static_cast<float>(rect.mY)));
                // The first container that holds the mouse ends the search, so at most three
                // labels are drawn.
                break;
            }
        }
    }
    g.SetFont(font.get());
    g.SetColor({ 255, 255, 255, 255 });
    int x = 60;
    for (const nstd::string& label : labels) {
        g.DrawString(label, static_cast<float>(x), static_cast<float>(font->LineHeight()));
        // Each label starts 20 pixels after the measured end of the one before, so their widths
        // may differ.
        x += font->StringWidth(label.c_str(), static_cast<int>(label.size())) + 20;
    }
}

void Game_Board::DrawStatisticsPanel(Quodle::Graphics& g, const nstd::string& text)
{
    g.SetColor({ 0, 0, 0, 150 });
    // The half-transparent black goes down before the text, which keeps the white letters readable
    // over the game's picture.
    g.FillRect(0, 0, kScreenWidth, kScreenHeight);
    g.SetColor({ 255, 255, 255, 255 });
    const boost::intrusive_ptr<Quodle::Font> font = DeveloperFont("FONT_TASK_LIST");
    if (!font)
        return;
    g.SetFont(font.get());
    // A margin of 20 pixels on each side leaves 984 by 728 for the text.
    g.WriteStringJustified({ 20, 20, kScreenWidth - 40, kScreenHeight - 40 }, text, -1, 2);
}
