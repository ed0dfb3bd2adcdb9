#pragma once

// For developers: a panel beside the pointer that lists an object's states. A click on a row puts
// the object into that state, or finishes it; a press anywhere else closes the panel. It covers the
// whole screen so that the level takes no input while it is open.

#include "GameObjects/GameObject.h"

#include "vorn/_quodle/font/Font.h"
#include "vorn/_quodle/widgets/Widget.h"

class slot;

// Told when one of its rows is clicked.
class SlotInterface {
public:
    virtual void OnSlotClicked(slot* row) = 0;

protected:
    ~SlotInterface() = default;
};

// One row of the panel: its text in its colour, framed while selected.
class slot : public Quodle::Widget {
public:
    enum class Kind { kLinks, kState, kDone };

    slot(Kind kind, const nstd::string& text, const Zeth::Color& colour, Quodle::Font* font, SlotInterface& listener);

    void Draw(Quodle::Graphics& g) override;
    void MouseDown(int x, int y, int button, int clicks) override;

    Kind GetKind() const { return mKind; }
    const nstd::string& GetText() const { return mText; }
    const Zeth::Color& GetColour() const { return mColour; }
    bool IsSelected() const { return mSelected; }
    void SetSelected(bool selected) { mSelected = selected; }

private:
    Kind mKind;
    nstd::string mText;
    Zeth::Color mColour;
    Quodle::FontPtr mFont;
    SlotInterface& mListener;
    bool mSelected = false;
};

class DevelopObjectControl : public Quodle::Widget, public SlotInterface {
public:
    // The panel of the object, anchored at the pointer.
    DevelopObjectControl(GameObject& object, int x, int y);

    void OnSlotClicked(slot* row) override;
    void Draw(Quodle::Graphics& g) override;
    // Any press that no row took closes the panel.
    void MouseDown(int x, int y, int button, int clicks) override;

    const vorn::vector<boost::intrusive_ptr<slot>>& GetRows() const { return mRows; }
    Quodle::TRect<int> GetPanelRect() const { return mPanel; }

private:
    void AddRow(slot::Kind kind, const nstd::string& text, const Zeth::Color& colour);

    // Held so that a level torn down while the panel is open leaves it nothing dangling.
    GameObjectPtr mObject;
    vorn::vector<boost::intrusive_ptr<slot>> mRows;
    slot* mSelected = nullptr;
    Quodle::FontPtr mFont;
    Quodle::TRect<int> mPanel { 0, 0, 0, 0 };
};
