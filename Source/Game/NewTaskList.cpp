/*
 * Keeps a location's tasks and lists the current ones on a page over the screen. LoadTaskList
 * builds the entries from XML and merges in the saved state. After that, events reach OnTask,
 * directly or through mPending when they carry a delay, and it changes the states, sorts the
 * entries and renews the text. PageText walks the entries from the back, so it depends on that
 * sorting. The page hangs in the group of a separate drawing widget, while the list itself takes
 * the clicks. SaveState writes waiting events and task records back to the location.
 */
#include "Game/NewTaskList.h"

#include "Game/GuiObject.h"
#include "Game/LocationStrings.h"
#include "Game/SavedLocation.h"
#include "Profile/LocationState.h"
#include "Profile/ProfileManager.h"

#include "gamelib/AppProperty.h"
#include "vorn/_quodle/res/XMLElement.h"
#include "vorn/_quodle/res/XMLParser.h"
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/_zeth/sg/SGxAnimaControl.h"
#include "vorn/_zeth/sg/SGxNodeFindHelper.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxText.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/core/Generator.h"

#include <algorithm>

namespace {

nstd::string Attribute(const Quodle::XMLElement& element, const char* name)
{
    const nstd::string* value = element.FindAttribute(name);
    return value ? *value : nstd::string();
}

// Without a profile manager the answer is false, so tasks marked advanced_mode="false" stay off
// the page.
bool CurrentDifficultyIsCasual()
{
    const ProfileManager* profiles = ProfileManager::Instance();
    return profiles && profiles->GetCurrentProfile().mGameState.Difficulty == 0;
}

} // namespace

TaskList_DrawResident::TaskList_DrawResident()
    : Zeth::SGxWidget<Quodle::Widget>(-1)
    , mGroup(new Zeth::SGxVecGroup)
{
    Resize(0, 0, 1024, 768);
}

TaskList_DrawResident::~TaskList_DrawResident() = default;

void TaskList_DrawResident::VisitScene(Zeth::SGxVisitor& visitor)
{
    mGroup->accept(visitor);
}

void TaskList_DrawResident::Draw(Quodle::Graphics& g)
{
    Quodle::Widget::Draw(g);
    Zeth::DrawNodeTree(*this, &g, nullptr);
}

// It only draws: clicks belong to the list, whose open page closes on them.
bool TaskList_DrawResident::IsPointVisible(int, int)
{
    return false;
}

NewTaskList::NewTaskList()
    : Zeth::SGxWidget<Quodle::Widget>(-1)
    , mResident(new TaskList_DrawResident)
    , mStrings(new StringTable)
{
    Zeth::Generator<GameEvent_TaskList>::Connect(this);
    mFadeTime = gamelib::PropertyFloat("TaskFadeTime", 1.0f);
    // LoadPage hangs the page in the group of mResident, which therefore has to exist by now.
    LoadPage();
    Resize(0, 0, 1024, 768);
    AddWidget(mResident.get());
}

NewTaskList::~NewTaskList()
{
    // The child was added as a raw pointer, so it is taken out before the member gives up its
    // reference.
    RemoveWidget(mResident.get());
}

void NewTaskList::LoadPage()
{
    const Zeth::SGxNodePtr page = LoadGuiObject("locations/!TaskList/page.obj.xml");
    // Without a page the node pointers stay null; the methods that use them test for it, and tasks
    // are tracked all the same.
    if (!page)
        return;
    mOpenAnima = Zeth::FindNodeAs<Zeth::SGxAnimaControl>(*page, "animas/anima_open");
    if (mOpenAnima && mOpenAnima->control)
        mOpenAnima->control->UpdateAnimas();
    mText = Zeth::FindNodeAs<Zeth::SGxText>(*page, "Taskas/TaskText");
    // Half of 1024 by 768 puts the page's origin at the centre of the screen; MovePage shifts y
    // from there.
    mPage = new Zeth::SGxPosition(Vector3 { 512.0f, 384.0f, 0.0f }, page);
    mResident->mGroup->AddChild(mPage);
}

void NewTaskList::LoadTaskList(const nstd::string& folder, const nstd::string& location)
{
    mName = location;
    mStrings = ReadLocationStrings(location);
    vorn::vector<TaskRecord> saved;
    if (const LocationState* state = EditSavedLocation(location)) {
        // Events that were still waiting at the save return to the queue with the delay they had
        // left.
        for (const GameEvent_TaskList& event : state->GE_TaskLists)
            mPending.push_back(event);
        saved = state->Tasks;
    }
    // The counters start again here, while mTasks and mPending are only added to, so the call
    // expects a list that is still empty.
    mTaskCount = mActiveCount = mDoneCount = mOrderCounter = 0;
    bool restored = false;
    Quodle::XMLParser parser;
    if (parser.OpenFile(folder + "/" + location + "/TaskList.xml")) {
        Quodle::XMLElement element;
        while (parser.NextElement(element)) {
            if (element.kind != Quodle::XMLElement::kStart || !(element.section == "/TaskList/Task"))
                continue;
            TaskEntry entry;
            entry.textId = Attribute(element, "text");
            entry.text = mStrings->GetByString(entry.textId);
            entry.bornKey = Attribute(element, "born");
            entry.dieKey = Attribute(element, "die");
            // Only the exact text "false" clears these two flags; a missing attribute comes back
            // from Attribute as an empty string and leaves them true.
            entry.needSave = !(Attribute(element, "NeedSave") == "false");
            entry.advancedMode = !(Attribute(element, "advanced_mode") == "false");
            const auto found = std::find_if(
                saved.begin(), saved.end(), [&](const TaskRecord& task) { return task.ID == entry.textId; });
            // SaveState writes a NeedSave="false" task like the others, but its record is ignored
            // here, so the task starts unborn after a load.
            if (entry.needSave && found != saved.end()) {
                const std::int32_t position = static_cast<std::int32_t>(found - saved.begin());
                if (found->Done) {
                    entry.state = kDone;
                    ++mDoneCount;
                } else {
                    entry.state = kShown;
                    entry.fade = mFadeTime;
                    ++mActiveCount;
                }
                // A record's place gives its order: three restored records at 0 to 2 get 1 to 3,
                // mOrderCounter ends at 3, and the next birth gets 4 and sorts after them.
                entry.order = position + 1;
                mOrderCounter = std::max(mOrderCounter, position + 1);
                restored = true;
            }
            mTasks.push_back(entry);
            ++mTaskCount;
        }
    }
    if (restored)
        SortByOrder();
}

// Unborn tasks have order -1 and gather at the front, where the stable sort keeps their relative
// order; born ones follow by birth.
void NewTaskList::SortByOrder()
{
    std::stable_sort(
        mTasks.begin(), mTasks.end(), [](const TaskEntry& a, const TaskEntry& b) { return a.order < b.order; });
}

void NewTaskList::OnTask(const nstd::string& key)
{
    for (TaskEntry& entry : mTasks) {
        // A task whose birth and end share one key is born by the first event and ends with the
        // second; a task that never appeared may still be ended, without counting as active.
        const bool bornNow = entry.state == kNotAppeared && entry.bornKey == key;
        if (entry.dieKey == key && !bornNow && entry.state != kFadingOut && entry.state != kDone) {
            if (entry.state != kNotAppeared)
                --mActiveCount;
            // This is final: the birth test below needs kNotAppeared, so a task ended before its
            // birth ignores its born key later.
            entry.state = kDone;
            ++mDoneCount;
        }
        if (entry.bornKey == key && entry.state == kNotAppeared) {
            entry.state = kShown;
            entry.order = ++mOrderCounter;
            ++mActiveCount;
        }
    }
    SortByOrder();
    // An open page keeps the text it was opened with; SetShown builds the new text at the next
    // opening.
    if (!mShown)
        RefreshText();
}

void NewTaskList::SetShown(bool shown)
{
    mShown = shown;
    if (shown)
        RefreshText();
    if (mOpenAnima && mOpenAnima->control) {
        Zeth::AnimaControl& control = *mOpenAnima->control;
        control.Stop();
        // One animation serves both directions, played backwards to close.
        control.playRate = shown ? 1.0f : -1.0f;
        control.Play();
    }
}

nstd::string NewTaskList::PageText() const
{
    nstd::string text;
    const bool casual = CurrentDifficultyIsCasual();
    // The latest birth stands last in mTasks, so going backwards puts the newest task on the first
    // line.
    for (auto entry = mTasks.end(); entry != mTasks.begin();) {
        --entry;
        const bool listed = entry->state == kFadingIn || entry->state == kShown || entry->state == kFadingOut;
        // A task with advancedMode false is listed only on the casual difficulty; the others are
        // listed on every difficulty.
        if (listed && (entry->advancedMode || casual)) {
            text += entry->text;
            text += "\n";
        }
    }
    return text;
}

void NewTaskList::RefreshText()
{
    if (mText)
        mText->text = PageText();
}

void NewTaskList::SaveState()
{
    LocationState* state = EditSavedLocation(mName);
    if (!state)
        return;
    // UpdateF counts the delays down in place, so what is saved is the time left, not the original
    // delay.
    state->GE_TaskLists = mPending;
    // The list is written whole each time, in birth order, which a restore reads back as the order.
    state->Tasks.clear();
    // Unborn tasks must be left out, since a load takes any record to mean shown or done.
    for (const TaskEntry& entry : mTasks)
        if (entry.state != kNotAppeared)
            state->Tasks.push_back({ entry.textId, entry.state == kFadingOut || entry.state == kDone ? 1 : 0 });
}

void NewTaskList::MovePage(float dy)
{
    if (mPage)
        mPage->value.y += dy;
}

void NewTaskList::OnEvent(GameEvent_TaskList& event)
{
    // Without a positive delay the task changes before this call returns; otherwise UpdateF
    // delivers it.
    if (event.delay > 0.0f)
        mPending.push_back(event);
    else
        OnTask(event.id);
}

void NewTaskList::AddedToManager(Quodle::WidgetManager* manager)
{
    Zeth::SGxWidget<Quodle::Widget>::AddedToManager(manager);
    RefreshText();
}

void NewTaskList::UpdateF(float step)
{
    Zeth::SGxWidget<Quodle::Widget>::UpdateF(step);
    const float dt = step * 0.01f;
    // Keys are copied out and their events erased before OnTask runs, so nothing it does can
    // disturb the walk over mPending. With steps of 2, a delay of 0.05 seconds runs out on the
    // third update.
    vorn::vector<nstd::string> due;
    for (GameEvent_TaskList& event : mPending) {
        event.delay -= dt;
        if (event.delay <= 0.0f)
            due.push_back(event.id);
    }
    mPending.erase(std::remove_if(mPending.begin(), mPending.end(),
                       [](const GameEvent_TaskList& event) { return event.delay <= 0.0f; }),
        mPending.end());
    for (const nstd::string& key : due)
        OnTask(key);
    for (TaskEntry& entry : mTasks) {
        if (entry.state == kFadingIn) {
            entry.fade += dt;
            if (entry.fade >= mFadeTime)
                entry.state = kShown;
        } else if (entry.state == kFadingOut) {
            entry.fade -= dt;
            if (entry.fade <= 0.0f)
                entry.state = kDone;
        }
    }
}

bool NewTaskList::IsPointVisible(int, int)
{
    // This turns false as soon as closing begins, so the page no longer claims clicks while its
    // animation still runs backwards.
    return mShown;
}

void NewTaskList::MouseUpPoint(int, int)
{
    SetShown(false);
}
