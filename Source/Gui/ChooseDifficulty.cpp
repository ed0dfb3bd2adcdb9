/*
 * Keeps one of three boxes checked and writes the choice to the profile only on confirmation. The
 * constructor takes the starting choice from the current profile, OnCheck changes just mSelected
 * and the boxes, and OnButton stores the result.
 */
#include "Gui/ChooseDifficulty.h"

#include "Game/BoardEvents.h"
#include "Gui/GuiWidgetVisitor.h"
#include "Profile/ProfileManager.h"
#include "vorn/core/Generator.h"

ChooseDifficulty::ChooseDifficulty(Gui_MenuParent* owner)
    : GuiWidget(owner)
{
    LoadFromXml("guis/chose_difficult/chose_difficult.xml");
    ProfileManager* profiles = ProfileManager::Instance();
    mSelected = profiles ? profiles->GetCurrentProfile().mGameState.Difficulty : -1;
    // Without a profile manager, or with a value outside 0 to 2, nothing is chosen and the ok
    // button stays disabled until OnCheck enables it.
    if (mSelected < 0 || mSelected > 2) {
        mSelected = -1;
        if (GuiNodeButton* ok = FindButton("choose_difficulty_ok"))
            ok->SetDisabled(true);
        return;
    }
    CheckOnly(mSelected);
}

void ChooseDifficulty::CheckOnly(std::int32_t difficulty)
{
    for (std::int32_t i = 0; i < 3; ++i) {
        // Each box is set, so the earlier choice loses its mark. SetChecked does not call OnCheck,
        // so this cannot loop.
        CheckBoxVisitor check(kBoxes[i], i == difficulty);
        VisitButtons(check);
    }
}

void ChooseDifficulty::OnCheck(const nstd::string& name, bool)
{
    for (std::int32_t i = 0; i < 3; ++i) {
        if (name == kBoxes[i]) {
            mSelected = i;
            CheckOnly(i);
            if (GuiNodeButton* ok = FindButton("choose_difficulty_ok"))
                ok->SetDisabled(false);
        }
    }
}

void ChooseDifficulty::OnButton(const nstd::string& name)
{
    if (name == "choose_difficulty_ok") {
        if (mSelected < 0)
            return;
        if (ProfileManager* profiles = ProfileManager::Instance())
            profiles->EditCurrentProfile().mGameState.Difficulty = mSelected;
        GameEvent_ChangeDifficulty change;
        // False for casual (0), true for advanced and hardcore.
        change.flag = mSelected != 0;
        Zeth::RaiseEvent(change);
        GuiWidget::OnButton(name);
    } else if (name == "choose_difficulty_cancel") {
        GuiWidget::OnButton(name);
    }
}
