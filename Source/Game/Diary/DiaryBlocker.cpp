/*
 * Passes each mouse press, whatever its button or position, to HideBigImage.
 */
#include "Game/Diary/DiaryBlocker.h"

#include "Game/Diary/DiaryInterface.h"

void DiaryBlocker::MouseDown(int, int, int, int)
{
    mDiary.HideBigImage();
}
