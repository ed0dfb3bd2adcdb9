#pragma once

// Laid over the diary while a big picture is up: any click takes the picture down.

#include "vorn/_quodle/widgets/Widget.h"

class DiaryInterface;

class DiaryBlocker : public Quodle::Widget {
public:
    explicit DiaryBlocker(DiaryInterface& diary)
        : Widget(-1)
        , mDiary(diary)
    {
    }

    void MouseDown(int x, int y, int button, int clicks) override;

private:
    DiaryInterface& mDiary;
};
