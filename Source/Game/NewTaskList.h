#pragma once

// The location's task list: a page over the location, opened from the heads-up display and closed
// by the next click, with the texts of the tasks that have appeared and are not done yet, newest
// first. Tasks appear and end through task events with their "born" and "die" keys.

#include "GameObjects/GameEvent.h"

#include "vorn/_quodle/res/StringTable.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/sg/SGxWidget.h"
#include "vorn/core/Subscriber.h"

namespace Zeth {
class SGxAnimaControl;
class SGxPosition;
class SGxText;
class SGxVecGroup;
} // namespace Zeth

// The widget that draws the page's group.
class TaskList_DrawResident : public Zeth::SGxWidget<Quodle::Widget> {
public:
    TaskList_DrawResident();
    ~TaskList_DrawResident() override;

    void VisitScene(Zeth::SGxVisitor& visitor) override;
    void Draw(Quodle::Graphics& g) override;
    bool IsPointVisible(int x, int y) override;

    boost::intrusive_ptr<Zeth::SGxVecGroup> mGroup;
};

class NewTaskList : public Zeth::SGxWidget<Quodle::Widget>, public Zeth::Subscriber<GameEvent_TaskList> {
public:
    enum State : std::int32_t { kNotAppeared = 0, kFadingIn = 1, kShown = 2, kFadingOut = 3, kDone = 4 };

    struct TaskEntry {
        std::int32_t state = kNotAppeared;
        nstd::string textId;
        nstd::string text;
        nstd::string bornKey;
        nstd::string dieKey;
        std::int32_t order = -1;
        float fade = 0.0f;
        bool needSave = true;
        bool advancedMode = true;
    };

    NewTaskList();
    ~NewTaskList() override;

    // Reads folder/location/TaskList.xml and takes the saved state of the location.
    void LoadTaskList(const nstd::string& folder, const nstd::string& location);
    virtual void OnTask(const nstd::string& key);
    void SetShown(bool shown);
    void RefreshText();
    void SaveState();
    // The heads-up display's slide moves the page with its buttons.
    void MovePage(float dy);

    bool IsShown() const { return mShown; }
    const vorn::vector<TaskEntry>& Tasks() const { return mTasks; }
    // The page's text as it stands.
    nstd::string PageText() const;

    void OnEvent(GameEvent_TaskList& event) override;
    void AddedToManager(Quodle::WidgetManager* manager) override;
    void UpdateF(float step) override;
    bool IsPointVisible(int x, int y) override;
    void MouseUpPoint(int x, int y) override;

private:
    void LoadPage();
    void SortByOrder();

    boost::intrusive_ptr<TaskList_DrawResident> mResident;
    boost::intrusive_ptr<Zeth::SGxAnimaControl> mOpenAnima;
    boost::intrusive_ptr<Zeth::SGxText> mText;
    boost::intrusive_ptr<Zeth::SGxPosition> mPage;
    bool mShown = false;
    vorn::vector<TaskEntry> mTasks;
    std::int32_t mOrderCounter = -1;
    std::int32_t mTaskCount = 0;
    std::int32_t mActiveCount = 0;
    std::int32_t mDoneCount = 0;
    boost::intrusive_ptr<StringTable> mStrings;
    nstd::string mName;
    vorn::vector<GameEvent_TaskList> mPending;
    float mFadeTime = 1.0f;
};
