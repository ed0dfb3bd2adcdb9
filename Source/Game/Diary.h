/*
 * Ties a task list and a photo object to a widget. Both are held by reference and must outlive it;
 * MarkPagesDirty only raises a flag.
 */
#pragma once

// The diary with its pages and the photo album.

#include "Game/NewTaskList.h"
#include "Game/Photo.h"

#include "vorn/_quodle/widgets/Widget.h"

#include <cstdint>

class Diary : public Quodle::Widget {
public:
    Diary(NewTaskList& taskList, Photo& photo)
        : Widget(-1)
        , taskList(taskList)
        , photo(photo)
    {
    }

    void MarkPagesDirty() { pagesDirty = true; }
    void SaveState() { }

    NewTaskList& taskList;
    Photo& photo;
    std::int32_t cursorId = -1;
    bool pagesDirty = false;
};
