#pragma once

// The difficulty window: radio boxes "casual", "advanced" and "hardcore"; "choose_difficulty_ok"
// stores the choice in the current profile and raises GameEvent_ChangeDifficulty.

#include "Gui/GuiWidget.h"

class ChooseDifficulty : public GuiWidget {
public:
    static constexpr const char* kBoxes[] = { "casual", "advanced", "hardcore" };

    explicit ChooseDifficulty(Gui_MenuParent* owner);

    void OnCheck(const nstd::string& name, bool checked) override;
    void OnButton(const nstd::string& name) override;

    std::int32_t Selected() const { return mSelected; }

private:
    void CheckOnly(std::int32_t difficulty);

    std::int32_t mSelected; // 0 casual, 1 advanced, 2 hardcore, -1 none yet
};
