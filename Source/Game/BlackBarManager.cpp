/*
 * Decides which dialog is on the bar and when the next one may come. An event goes into the
 * delayed list, Step hands it to Request once its delay has run out, and Request shows it, queues
 * it or closes the current one; Step also starts the head of the queue when the bar is free.
 * Passing lines raises events that can lead straight back into these methods, so lists are changed
 * and dialogs copied or held before such calls. Loading and saving move the lists and answer
 * states between here and the location's saved state.
 */
#include "Game/BlackBarManager.h"

#include "Game/Game_Board.h"
#include "Game/LocationStrings.h"
#include "Game/SavedLocation.h"

#include "gamelib/AppProperty.h"
#include "gamelib/LoadXmlObjectOnce.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Generator.h"

#include <algorithm>

namespace {

template <class T> void Append(vorn::vector<T>& to, const vorn::vector<T>& from)
{
    for (const T& item : from)
        to.push_back(item);
}

} // namespace

BlackBarManager::BlackBarManager()
    : Zeth::SGxWidget<Quodle::Widget>(-1)
{
    Resize(0, 0, 1024, 768);
    Zeth::Generator<GameEvent_Dialog>::Connect(this);
    Zeth::Generator<GameEvent_DialogChoiceList>::Connect(this);
    Zeth::Generator<gamelib::event::GameUpdate>::Connect(this);
    // Without the property, or if its file gives no node, dialogs are drawn with no background.
    const nstd::string background = gamelib::PropertyString("DialogNodePath");
    if (!background.empty()) {
        Zeth::SGxNodePtr node;
        VFS::LoadXmlObjectOnce(node, background + ".xml", Quodle::ResourceManager::Instance());
        if (node)
            mBackground = new Zeth::SGxPosition(Vector3 { 0.0f, 0.0f, 1000.0f }, node);
    }
}

bool BlackBarManager::InputFree() const
{
    // With no board attached, nothing holds dialogs back.
    return !mOwner || mOwner->IsInputFree();
}

Quodle::TPoint<int> BlackBarManager::MousePosition()
{
    const Quodle::WidgetManager* manager = Quodle::WidgetManager::Instance();
    return manager ? Quodle::TPoint<int> { manager->mMouseX, manager->mMouseY } : Quodle::TPoint<int> {};
}

BlackBarPtr BlackBarManager::Build(const GameEvent_Dialog& request)
{
    if (request.common_dialog) {
        Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
        const boost::intrusive_ptr<StringTable> common
            = resources ? resources->GetStringTable("STR_COMMON") : boost::intrusive_ptr<StringTable>();
        if (common)
            return new BlackBar(request, *common, mAnswers);
        return new BlackBar(request, StringTable(), mAnswers);
    }
    return new BlackBar(request, mStrings, mAnswers);
}

void BlackBarManager::Request(const GameEvent_Dialog& request)
{
    // Dialogs are told apart by path alone, here and in the queue.
    const bool shown = mCurrent && mCurrent->Record().path == request.path;
    if (request.hide) {
        // The bar is emptied before the remaining lines are announced, so a handler can put a new
        // dialog up at once; closing keeps the old one alive meanwhile. A hide for a path that is
        // not on the bar changes nothing, even if that path is queued.
        if (shown) {
            const BlackBarPtr closing = mCurrent;
            mCurrent = nullptr;
            closing->Advance(MousePosition());
            closing->SkipAll(MousePosition());
        }
        return;
    }
    if (shown)
        return;
    if (!mCurrent && InputFree()) {
        BlackBarPtr bar = Build(request);
        mClickable = !request.dont_skip;
        // A dialog whose file failed to load, or whose lines were all seen already, is dropped
        // here and never occupies the bar.
        if (bar->HasLines())
            mCurrent = bar;
        return;
    }
    // A path already waiting is not queued twice; the earlier request keeps its place and its
    // settings.
    const bool queued = std::any_of(
        mQueue.begin(), mQueue.end(), [&](const GameEvent_Dialog& waiting) { return waiting.path == request.path; });
    if (!queued)
        mQueue.push_back(request);
}

void BlackBarManager::OnClick(bool skipAll)
{
    if (!mClickable && !skipAll)
        return;
    // The local pointer keeps the dialog alive while its events are handled. A handler may have
    // closed it and shown another, so the bar is cleared only if it still holds this one.
    if (const BlackBarPtr bar = mCurrent) {
        bar->Advance(MousePosition());
        if (skipAll)
            bar->SkipAll(MousePosition());
        if (!bar->HasLines() && mCurrent == bar)
            mCurrent = nullptr;
    }
    if (!skipAll)
        return;
    // The queue is taken out whole before it is run, so requests that handlers add meanwhile land
    // in the emptied queue and are not skipped with the rest.
    const vorn::vector<GameEvent_Dialog> queued = std::move(mQueue);
    mQueue.clear();
    // Each waiting dialog is built and run through unseen, so that its line ids are still
    // announced to whoever waits for them.
    for (const GameEvent_Dialog& request : queued)
        Build(request)->SkipAll(MousePosition());
}

void BlackBarManager::Advance(bool startQueued)
{
    OnClick(false);
    // A step of no time starts the next dialog now instead of at the next game update.
    if (startQueued)
        Step(0.0f);
}

void BlackBarManager::Step(float dt)
{
    // All delays are reduced before any request is carried out, so one added during the walk does
    // not lose this frame's time. With steps of 0.2, a delay of 0.5 runs out on the third.
    for (GameEvent_Dialog& request : mDelayed)
        request.delay -= dt;
    // A request may add delayed requests of its own: the list is walked by index.
    for (std::size_t i = 0; i < mDelayed.size(); ++i) {
        if (mDelayed[i].delay <= 0.0f) {
            // Copied, because the list may grow during the call and move its entries.
            const GameEvent_Dialog due = mDelayed[i];
            Request(due);
        }
    }
    // The size is read again on each pass above, so due entries appended during the walk have been
    // carried out before they are removed here.
    mDelayed.erase(std::remove_if(mDelayed.begin(), mDelayed.end(),
                       [](const GameEvent_Dialog& request) { return request.delay <= 0.0f; }),
        mDelayed.end());
    // The head of the queue leaves it only when it can be shown, so it is never lost to a board
    // that takes no input at that moment.
    if (!mCurrent && !mQueue.empty() && InputFree()) {
        // One dialog is started per step at most. If it turns out to have no lines, the next in
        // the queue gets its turn on the following step.
        const GameEvent_Dialog next = mQueue.front();
        mQueue.erase(mQueue.begin());
        Request(next);
    }
}

void BlackBarManager::OnEvent(GameEvent_Dialog& event)
{
    // Requests without a delay take the same way as the others: the zero step carries them out
    // within this call.
    mDelayed.push_back(event);
    Step(0.0f);
}

void BlackBarManager::OnEvent(GameEvent_DialogChoiceList& event)
{
    auto answers = std::find_if(
        mAnswers.begin(), mAnswers.end(), [&](const DialogChoiceListRecord& record) { return record.Path == event.path; });
    // A state may be set before its dialog was ever opened; the record made here is the one the
    // dialog finds by its path when it is built. Adding it can move the vector, so the iterator is
    // taken anew.
    if (answers == mAnswers.end()) {
        mAnswers.push_back({ event.path, {} });
        answers = mAnswers.end() - 1;
    }
    auto line = std::find_if(answers->Lines.begin(), answers->Lines.end(),
        [&](const DialogLineRecord& record) { return record.Id == event.id; });
    if (line == answers->Lines.end())
        answers->Lines.push_back({ event.id, event.enable != 0 });
    else
        line->Enable = event.enable != 0;
}

void BlackBarManager::OnEvent(gamelib::event::GameUpdate& event)
{
    Step(event.dt);
}

void BlackBarManager::LoadLocationDialogs(const nstd::string& location)
{
    // Read before the check below, since the location's texts are needed even when it has no saved
    // state.
    ReadStringTableFile("strings/Dialogs/Location_" + location + ".str.xml", mStrings);
    LocationState* saved = EditSavedLocation(location);
    if (!saved)
        return;
    Append(mQueue, saved->DialogList);
    Append(mDelayed, saved->GE_Dialogs);
    Append(mAnswers, saved->DialogChoiceLists);
    // The saved lists are emptied once taken over, so loading the location again does not add the
    // same requests twice.
    saved->DialogList.clear();
    saved->GE_Dialogs.clear();
    saved->DialogChoiceLists.clear();
}

void BlackBarManager::SaveState(const nstd::string& location)
{
    LocationState* saved = EditSavedLocation(location);
    if (!saved)
        return;
    saved->DialogChoiceLists = mAnswers;
    saved->DialogList.clear();
    if (mCurrent) {
        // The record carries the count of passed lines: a story of 4 lines with 2 passed is saved
        // with 2 and comes back at its third. It is put ahead of the waiting queue, so it is also
        // the first to return.
        GameEvent_Dialog shown = mCurrent->Record();
        // A comment (a refusal, say) has been said once its line is on the screen: it is not said
        // again when the game goes on from here, and one on its last line is over. A story's line
        // is shown again, as the player may not have read it yet.
        const bool comment = shown.common_dialog && !mCurrent->HasChoices();
        if (comment)
            ++shown.miss_the_text;
        // A comment of 3 lines with 1 passed is saved with a count of 2, which leaves its last
        // line.
        if (!comment || mCurrent->LineCount() > 1)
            saved->DialogList.push_back(shown);
    }
    Append(saved->DialogList, mQueue);
    saved->GE_Dialogs = mDelayed;
}

void BlackBarManager::Draw(Quodle::Graphics& g)
{
    Quodle::Widget::Draw(g);
    // Starting or watching the voice can raise events that clear mCurrent, so the dialog is held
    // for the whole call.
    const BlackBarPtr bar = mCurrent;
    if (!bar)
        return;
    // Both trees advance by the time the frame gathered.
    const float gathered = pending;
    if (mBackground)
        Zeth::DrawNodeTree(*this, &g, mBackground.get());
    // Without this the line's picture would advance by whatever the background's drawing left in
    // pending.
    pending = gathered;
    bar->Draw(g, *this, MousePosition());
}

void BlackBarManager::MouseDown(int x, int y, int button, int clicks)
{
    Quodle::Widget::MouseDown(x, y, button, clicks);
    // In developer mode any button but 0 skips the shown dialog and the whole queue.
    OnClick(vorn::gDeveloperMode && button != 0);
}

bool BlackBarManager::IsPointVisible(int, int)
{
    // With several lines left or answers to choose from, the dialog takes clicks over the whole
    // screen. A last line without answers lets them through to what lies below, and is passed by
    // Advance instead.
    return mCurrent && (mCurrent->LineCount() > 1 || mCurrent->HasChoices());
}
