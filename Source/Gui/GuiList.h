#pragma once

// The list of players in the profile window: a column of check-box stripes read from the window
// description, one of the names selected. With more names than stripes the stripes show a run of
// them, which the mouse wheel and the arrow keys move (the list takes the keyboard focus); the
// selected name is always among those shown.

#include "Gui/CheckBoxButton.h"
#include "Gui/GuiParents.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/core/Vector.h"

namespace VFS {
class IOArchive;
}

class Gui_ListParent {
public:
    virtual void OnList(const nstd::string& selected) = 0;

protected:
    ~Gui_ListParent() = default;
};

class GuiList : public Quodle::Widget, public Gui_CheckBoxParent {
public:
    GuiList(Gui_ListParent* owner, int maxStripes);

    // The "List" element: its "rect" places the list, each "Stripe" becomes a stripe named by its
    // position.
    void Load(VFS::IOArchive& archive);

    void Clear();
    // The new name becomes the selected one.
    void Add(const nstd::string& name);
    void Select(const nstd::string& name);
    // Empty when nothing is selected.
    nstd::string GetSelected() const;
    std::size_t Size() const { return mNames.size(); }
    const vorn::vector<boost::intrusive_ptr<CheckBoxButton>>& Stripes() const { return mStripes; }
    // The index of the name on the first stripe.
    int Top() const { return mTop; }
    // Moves the names shown by that many stripes, within the list.
    void Scroll(int stripes);

    void OnCheck(const nstd::string& name, bool checked) override;
    void MouseWheel(int delta) override;
    // Up and down choose the name above or below the selected one.
    void KeyDown(int key) override;
    void Draw(Quodle::Graphics& g) override;

private:
    // The selected name among those shown, then the stripes' texts and check marks.
    void ShowSelected();
    void Refresh();
    void Choose(int index);

    Gui_ListParent* mOwner;
    vorn::vector<nstd::string> mNames;
    vorn::vector<boost::intrusive_ptr<CheckBoxButton>> mStripes;
    int mSelected = -1;
    int mTop = 0;
    int mMaxStripes;
};
