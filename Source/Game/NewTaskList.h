#pragma once

// The location's list of current tasks, a page that opens over the location.

#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/sg/SGxWidget.h"
#include "vorn/core/String.h"

class NewTaskList : public Zeth::SGxWidget<Quodle::Widget> {
public:
    NewTaskList()
        : SGxWidget(-1)
    {
    }

    // Rebuilds the page's text from the tasks shown now.
    void RefreshText() { }
    // The page's text as it stands: one task a line, the newest first.
    nstd::string PageText() const { return mText; }

private:
    nstd::string mText;
};
