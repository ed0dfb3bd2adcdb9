#pragma once

// The main menu. A click starts the normal game of the current profile.

#include "vorn/_quodle/widgets/Widget.h"

class MainScreen : public Quodle::Widget {
public:
    MainScreen();

    void Draw(Quodle::Graphics& g) override;
    void MouseUpPoint(int x, int y) override;

    // Set while the menu is on screen.
    bool mShown = false;

    void AddedToManager(Quodle::WidgetManager* manager) override;
    void RemovedFromManager(Quodle::WidgetManager* manager) override;
};
