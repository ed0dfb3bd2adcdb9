/*
 * Loads a dialog file into lines and answers, then consumes the lines from the front. The
 * constructor drops the lines the request says were already seen, and Advance adds to that same
 * count, so Record can later rebuild the dialog where it stood. Passing a line or choosing an
 * answer raises events whose handlers may replace or close the dialog, so callers of Advance,
 * SkipAll and Draw must hold their own reference to it.
 */
#include "Game/BlackBar.h"

#include "Game/BoardEvents.h"
#include "Profile/LocationState.h"

#include "gamelib/LoadXmlObjectOnce.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_quodle/res/StringTable.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/core/NumberText.h"
#include "vorn/core/Generator.h"
#include "vorn/vfs/Vfs.h"

#include <algorithm>

namespace {

// "r, g, b, a"; anything but exactly four numbers is white.
Zeth::Color ReadLineColour(VFS::IOArchive& archive)
{
    nstd::string text;
    // The fifth place lets a list of five numbers be told apart from a proper one of four.
    int rgba[5] = {};
    if (VFS::SerializeAttrib(archive, "color", text) && vorn::ParseIntList(text, rgba, 5) == 4)
        return Zeth::Color(rgba[0], rgba[1], rgba[2], rgba[3]);
    return Zeth::Color(255, 255, 255, 255);
}

BlackBar::Line ReadLine(VFS::IOArchive& archive, const StringTable& strings)
{
    BlackBar::Line line;
    VFS::SerializeAttrib(archive, "id", line.id);
    Quodle::TPoint<int> centre {};
    int width = 0;
    nstd::string picture;
    nstd::string sound;
    VFS::SerializeAttrib(archive, "text_pos", centre);
    VFS::SerializeAttrib(archive, "text_width", width);
    VFS::SerializeAttrib(archive, "SGxObj", picture);
    VFS::SerializeAttrib(archive, "sound", sound);
    // A line without an id gets an empty text and skips the lookup.
    const nstd::string text = line.id.empty() ? nstd::string() : strings.GetByString(line.id);
    line.text = new InfoTextWindow;
    line.text->Init(text, "DIALOG", "FONT_DIALOG", ReadLineColour(archive), static_cast<float>(width), kAlignCentre);
    line.text->SetCenter(centre);
    if (!picture.empty())
        VFS::LoadXmlObjectOnce(line.node, picture + ".xml", Quodle::ResourceManager::Instance());
    if (!sound.empty()) {
        float volume = 1.0f;
        float pan = 0.0f;
        float pitch = 0.0f;
        VFS::SerializeAttrib(archive, "volume", volume);
        VFS::SerializeAttrib(archive, "pan", pan);
        VFS::SerializeAttrib(archive, "pitch", pitch);
        line.voice = new BlackBarTextSound(sound, volume, pan, pitch);
    }
    return line;
}

// Finds the dialog's answer record or adds an empty one. The reference points into the vector, so
// it holds only until another record is added.
DialogChoiceListRecord& AnswersOf(vorn::vector<DialogChoiceListRecord>& answers, const nstd::string& path)
{
    for (DialogChoiceListRecord& record : answers)
        if (record.Path == path)
            return record;
    answers.push_back({ path, {} });
    return answers.back();
}

} // namespace

BlackBar::BlackBar(
    const GameEvent_Dialog& request, const StringTable& strings, vorn::vector<DialogChoiceListRecord>& answers)
    : mRecord(request)
{
    Load(strings, answers);
    // A dialog with answers keeps just its first line, the one the answers belong to on screen.
    // This comes before the skipping below, so a count of 1 already leaves such a dialog with no
    // lines.
    if (mChoices && mLines.size() > 1)
        mLines.erase(mLines.begin() + 1, mLines.end());
    // The count is held between 0 and the number of lines: of 3 lines, a count of 2 leaves one, 5
    // leaves none and -1 leaves all three.
    const std::size_t missed = std::min(mLines.size(), static_cast<std::size_t>(std::max(mRecord.miss_the_text, 0)));
    mLines.erase(mLines.begin(), mLines.begin() + static_cast<std::ptrdiff_t>(missed));
}

void BlackBar::Load(const StringTable& strings, vorn::vector<DialogChoiceListRecord>& answers)
{
    std::shared_ptr<std::istream> stream
        = vorn::vfs::OpenStream(mRecord.path.c_str(), vorn::vfs::kOpenRead, vorn::vfs::kXmlFile);
    // On a failure here or below the dialog stays without lines, and the manager then does not
    // show it.
    if (!stream)
        return;
    VFS::LoaderXml loader(*stream, mRecord.path.c_str());
    if (loader.HasError())
        return;
    VFS::ArchiveSection dialog(loader, "Dialog");
    if (!dialog)
        return;
    VFS::ArchiveSection item(loader);
    for (bool more = item.EnterNext(); more; more = item.Next()) {
        if (loader.IsSection("Text"))
            mLines.push_back(ReadLine(loader, strings));
        else if (loader.IsSection("ChoiceList"))
            mChoices = ChoiceList::Build(loader, strings, AnswersOf(answers, mRecord.path), mRecord.path);
    }
}

void BlackBar::Advance(const Quodle::TPoint<int>& mouse)
{
    if (mChoices) {
        if (const ChoiceList::Choice* chosen = mChoices->Hit(mouse)) {
            // The id is copied and the lines are cleared before the event goes out, so a handler
            // already finds the dialog over. The empty list also ends this call just below.
            const nstd::string id = chosen->id;
            mLines.clear();
            Zeth::RaiseEvent(GameEvent_OnDlgTxtFinish { id });
        }
    }
    if (mLines.empty())
        return;
    // The id must be copied before the erase destroys its line. The erase can also release a voice
    // that is still speaking, whose stop is then raised before the line's id.
    const nstd::string id = mLines.front().id;
    mLines.erase(mLines.begin());
    // Lines of common dialogs pass without an announcement, but they still count as seen.
    if (!mRecord.common_dialog)
        Zeth::RaiseEvent(GameEvent_OnDlgTxtFinish { id });
    ++mRecord.miss_the_text;
}

void BlackBar::SkipAll(const Quodle::TPoint<int>& mouse)
{
    // Each step removes at least one line, so the loop ends. An answer under the mouse is chosen
    // here too.
    while (!mLines.empty())
        Advance(mouse);
}

void BlackBar::Draw(Quodle::Graphics& g, Zeth::SGxWidgetBase& holder, const Quodle::TPoint<int>& mouse)
{
    if (mLines.empty())
        return;
    // A handler of the voice's announcement may end the dialog: the line stays alive for this frame.
    const Line line = mLines.front();
    // The first call starts the voice, so a line begins to speak when it is first drawn, not when
    // the dialog is loaded.
    if (line.voice)
        line.voice->Update();
    if (line.node)
        Zeth::DrawNodeTree(holder, &g, line.node.get());
    if (line.text)
        line.text->Draw(g);
    if (mChoices)
        mChoices->Draw(g, mouse);
}
