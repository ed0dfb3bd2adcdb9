#pragma once

// The widget that holds one location in play. It is built on the location loading thread and
// then shown by the application in place of the loading screen.

#include "Game/Diary/Diary.h"
#include "Game/LocationBoard.h"

#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/sg/SGxWidget.h"
#include "vorn/core/String.h"

#include <boost/intrusive_ptr.hpp>

class LocationLoadProgress;

class Game_Board : public Zeth::SGxWidget<Quodle::Widget> {
public:
    Game_Board();

    // On the loading thread: builds the location's screens; false when it cannot be played.
    bool LoadLocation(const nstd::string& location, LocationLoadProgress& progress);
    // 1 when it refused to save, else the profile manager's result.
    int SaveProgress(bool force);
    bool IsInputFree() const { return true; }
    void JumpToLevel(const nstd::string& name);
    // 1 shows the diary over the board, 2 takes it away; nothing without a diary or a location.
    void ShowDiary(int code);

    void UpdateF(float step) override;
    void Draw(Quodle::Graphics& g) override;

    boost::intrusive_ptr<LocationBoard> mLocationBoard;
    boost::intrusive_ptr<Diary> mDiary;
    // The widget manager's mouse position, copied every update.
    float mMouseX = 0.0f;
    float mMouseY = 0.0f;
};
