#pragma once

// The page of the "Tasks" section: the task list's current text on the diary's task page object.

#include "Game/Diary/Page.h"

class TaskListPage : public Page {
public:
    TaskListPage(const nstd::string& text, const StringTable* table);
};
