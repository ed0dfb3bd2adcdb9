#pragma once

// What the diary's page widgets and its blocker ask of the diary: a big picture or object shown
// over the book, and taken down again.

#include "Game/Diary/Page.h"

class DiaryInterface {
public:
    // side -1 or +1 moves the picture by the diary's offset towards that page, 0 leaves it centred.
    virtual void ShowBigImage(const Page::BigImage& image, int side) = 0;
    virtual void HideBigImage() = 0;

protected:
    ~DiaryInterface() = default;
};
