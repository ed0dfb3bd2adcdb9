/*
 * Plays one scene described by an XML file: it fades in, runs for its play time, fades out and, if
 * told to, sends the application to its next step. The constructor reads the description and
 * builds one tree from the scene and the hint for skipping, under a single colour node. UpdateF
 * moves the clocks and decides when the scene ends, and Draw turns the fade clock into the alpha
 * of that colour node. A click only asks for the end; the next update that is not paused acts on
 * it.
 */
#include "ParallaxBoard.h"

#include "Game/LoadTextedObject.h"
#include "GameApp.h"
#include "Gui/MainScreen.h"
#include "Profile/ProfileManager.h"

#include "gamelib/AppProperty.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/image/Image.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/_zeth/sg/SGxColor.h"
#include "vorn/_zeth/sg/SGxFindVisitor.h"
#include "vorn/_zeth/sg/SGxPointTestVisitor.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxUserProps.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/_zeth/sg/SGxVisibility.h"
#include "vorn/core/Debug.h"
#include "vorn/vfs/Vfs.h"

#include <algorithm>

ParallaxBoard::ParallaxBoard(const nstd::string& sceneName, bool advanceOnEnd, int)
    : mSceneName(sceneName)
    , mAdvanceOnEnd(advanceOnEnd)
{
    Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
    boost::intrusive_ptr<StringTable> texts
        = resources ? resources->GetStringTable("STR_PARALAXES") : boost::intrusive_ptr<StringTable>();

    nstd::string scenePath;
    nstd::string musicName;
    // Comes before the names are used, and also fills in the fade and skip times.
    ReadDescription(scenePath, musicName);
    // Done after the description is read, which would otherwise write its own time over this one.
    if (vorn::gDeveloperMode.load() && gamelib::PropertyBool("DontUseTimeToSkipParallax"))
        mTimeToSkip = 0.0f;
    if (!musicName.empty())
        mMusic = vorn::sound::Music::Get(("music/" + musicName).c_str());

    boost::intrusive_ptr<Zeth::SGxVecGroup> group(new Zeth::SGxVecGroup);
    if (Zeth::SGxNodePtr scene = LoadTextedObject(scenePath, texts.get())) {
        group->AddChild(scene);
        Zeth::SGxFindVisitorT<Zeth::SGxUserProps> props;
        scene->accept(props);
        // The scene can bring its own play time; without one the default stays, and a negative
        // time becomes 0.
        if (props.found)
            mDuration = std::max(props.found->properties.GetFloat("Anima.PlayTime", mDuration), 0.0f);
    }
    if (Zeth::SGxNodePtr skip = LoadTextedObject(gamelib::PropertyString("ParalaxClickToSkipObj"), texts.get())) {
        Zeth::SGxNodePtr placed(new Zeth::SGxPosition(Vector3 { 0.0f, 0.0f, 0.0f }, skip));
        // Starts hidden; UpdateF shows it once skipping is allowed.
        mSkipVisibility = new Zeth::SGxVisibility(placed, 0.0f);
        group->AddChild(mSkipVisibility);
    }
    // Placed above both the scene and the hint, so that one alpha fades them together.
    mScene = new Zeth::SGxColor(group, Zeth::Color(255, 255, 255, 255));
    mFadeState = kFadingIn;
    mFadeValue = 0.0f;
}

ParallaxBoard::~ParallaxBoard()
{
    if (mMusic)
        mMusic->FadeOut(0.1f);
}

void ParallaxBoard::ReadDescription(nstd::string& scenePath, nstd::string& musicName)
{
    const nstd::string path = "pxs\\" + mSceneName + ".xml";
    std::shared_ptr<std::istream> stream
        = vorn::vfs::OpenStream(path.c_str(), vorn::vfs::kOpenRead, vorn::vfs::kXmlFile);
    // Without the file, or below without its "Scene" section, the names stay empty and the times
    // keep their defaults.
    if (!stream)
        return;
    VFS::LoaderXml loader(*stream, path.c_str());
    VFS::ArchiveSection scene(loader, "Scene");
    if (loader.HasError() || !scene)
        return;
    VFS::SerializeAttrib(loader, "scene", scenePath);
    VFS::SerializeAttrib(loader, "music", musicName);
    VFS::SerializeAttrib(loader, "time_to_skip", mTimeToSkip);
    VFS::SerializeAttrib(loader, "fade_in", mFadeIn);
    VFS::SerializeAttrib(loader, "fade_out", mFadeOut);
    // Times below 0 count as none.
    mFadeIn = std::max(mFadeIn, 0.0f);
    mFadeOut = std::max(mFadeOut, 0.0f);
}

void ParallaxBoard::SetSnapshot(Quodle::Image* image)
{
    // Painted under the scene while it fades in; with none set, black is painted instead.
    mSnapshot = image;
}

void ParallaxBoard::AddedToManager(Quodle::WidgetManager* manager)
{
    SGxWidget::AddedToManager(manager);
    mElapsed = 0.0f;
    GameApp* app = GameApp::Instance();
    if (app && !mSceneName.empty()) {
        vorn::vector<nstd::string>& played = app->mPlayedParallaxes;
        // A name is listed once, and the profile is touched only when the list has grown.
        if (std::find(played.begin(), played.end(), mSceneName) == played.end()) {
            played.push_back(mSceneName);
            if (ProfileManager* profiles = ProfileManager::Instance())
                profiles->EditCurrentProfile().mGameState.PlayedParallaxes = played;
        }
    }
    // Comes before this scene's music starts, which would otherwise be faded out with the rest.
    vorn::sound::Music::FadeOutAll(1.8f);
    if (mMusic)
        mMusic->Play(1.5f, false);
}

void ParallaxBoard::UpdateF(float step)
{
    // Ending the scene may close this board, which drops the application's reference.
    boost::intrusive_ptr<ParallaxBoard> self(this);
    // Runs on while the board is paused, unlike the clocks below.
    mElapsed += step;
    if (IsPaused()) {
        Quodle::Widget::UpdateF(step);
        return;
    }
    SGxWidget::UpdateF(step);
    // The scene's clock keeps pace with its pictures, which a frame moves by a tenth of a second at
    // most: on a busy machine, whose frames take longer, a clock that took every frame whole ended
    // the scene, and put the menu up, before its pictures and lines had played.
    const float dt = std::min(step, Zeth::kMaxTreeStep) * 0.01f;
    // The value runs up to the length of the current fade and then waits there, so a finished
    // fade-in keeps the scene fully shown.
    mFadeValue = std::clamp(mFadeValue + dt, 0.0f, mFadeState == kFadingIn ? mFadeIn : mFadeOut);
    mPlayTime = std::clamp(mPlayTime + dt, 0.0f, mDuration);
    // The fade-out is timed to end with the scene: with a play time of 10 and a fade-out of 2 it
    // begins at 8.
    if (mDuration - mPlayTime <= mFadeOut && mFadeState != kFadingOut) {
        // A fade-in that is still running is taken over at its present brightness. At 1 of 2
        // seconds the scene is half shown, so a fade-out of 4 starts at 2, which VisibleFraction
        // again reads as one half.
        const float shown = mFadeState == kFadingIn && mFadeIn > 0.0f ? mFadeValue / mFadeIn : 0.0f;
        mFadeValue = (1.0f - shown) * mFadeOut;
        mFadeState = kFadingOut;
    }
    // With a negative time to skip the timer stands still.
    if (mTimeToSkip >= 0.0f)
        mSkipTimer = std::max(0.0f, mSkipTimer + dt);
    if (mSkipVisibility)
        mSkipVisibility->value = CanSkip() ? 1.0f : 0.0f;
    // A requested stop ends the scene at once, without a fade-out.
    mRunning = !mStopRequested && mPlayTime < mDuration;
    if (!mRunning && mStarted && mAdvanceOnEnd) {
        if (GameApp* app = GameApp::Instance()) {
            // The entry is marked before the profile is saved, so that the save can take it in.
            // NextStep comes last because it may close this board.
            app->MarkEntryDone();
            if (ProfileManager* profiles = ProfileManager::Instance())
                profiles->SaveIfChanged();
            app->NextStep();
        }
    }
    MarkDirty();
}

float ParallaxBoard::VisibleFraction() const
{
    // A fade time of 0 on either side switches off both fades, which also keeps the divisions
    // below from dividing by 0.
    if (mFadeIn == 0.0f || mFadeOut == 0.0f)
        return 1.0f;
    if (mFadeState == kFadingIn)
        return mFadeValue / mFadeIn;
    return 1.0f - mFadeValue / mFadeOut;
}

void ParallaxBoard::Draw(Quodle::Graphics& g)
{
    const int alpha = static_cast<int>(VisibleFraction() * 255.0f);
    // Needed only while the scene is still see-through on its way in; during the fade-out nothing
    // is painted under it, and what was drawn before shows through.
    if (mFadeState == kFadingIn && alpha < 255) {
        if (mSnapshot) {
            g.DrawImage(mSnapshot.get(), 0, 0, false);
        } else {
            g.SetColor(Zeth::Color(0, 0, 0, 255));
            g.FillRect(0, 0, mWidth, mHeight);
        }
    }
    mScene->value = Zeth::Color(255, 255, 255, alpha);
    Zeth::DrawNodeTree(*this, &g, mScene.get());
}

void ParallaxBoard::MouseUp(int x, int y, int, int)
{
    if (IsPaused() || !mVisible || !CanSkip())
        return;
    // With a hint on the board the click has to hit it; without one, a click anywhere will do.
    if (mSkipVisibility) {
        Zeth::SGxPointTestVisitor hit(static_cast<float>(x), static_cast<float>(y));
        mSkipVisibility->accept(hit);
        // Its bounding volumes, or else the cels of its pictures, are where it is hit.
        mStopRequested = hit.HitAnything();
    } else {
        mStopRequested = true;
    }
    GameApp* app = GameApp::Instance();
    // When the main screen is already shown, its music takes over at the click; the fade comes
    // first so that it does not catch the menu music.
    if (mStopRequested && app && app->mMainScreen && app->mMainScreen->mShown) {
        vorn::sound::Music::FadeOutAll(1.8f);
        app->PlayMenuMusic(true);
    }
}

std::int32_t ParallaxBoard::SetPaused(bool pause)
{
    // Pauses are counted, so the music reacts only to the first pause and the last resume: going
    // from 1 to 2, or back to 1, leaves it alone.
    const std::int32_t before = mPauseCount;
    const std::int32_t after = Pauseable::SetPaused(pause);
    if (mMusic && before == 0 && after > 0)
        mMusic->Pause();
    else if (mMusic && before > 0 && after == 0)
        mMusic->Resume();
    return after;
}
