#pragma once

// The list of players in the profile window: a column of check-box stripes read from the window
// description, stripe i showing name i, one of them selected.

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
    // Ignored when every stripe shows a name already; the new name becomes the selected one.
    void Add(const nstd::string& name);
    void Select(const nstd::string& name);
    // Empty when nothing is selected.
    nstd::string GetSelected() const;
    std::size_t Size() const { return mNames.size(); }
    const vorn::vector<boost::intrusive_ptr<CheckBoxButton>>& Stripes() const { return mStripes; }

    void OnCheck(const nstd::string& name, bool checked) override;
    void Draw(Quodle::Graphics& g) override;

private:
    void RefreshChecks();

    Gui_ListParent* mOwner;
    vorn::vector<nstd::string> mNames;
    vorn::vector<boost::intrusive_ptr<CheckBoxButton>> mStripes;
    int mSelected = -1;
    int mMaxStripes;
};
