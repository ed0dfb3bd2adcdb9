#pragma once

// The new-player window: a name field with "ok" and "cancel". A name is refused when it is blank,
// reserved, or (ignoring blanks around it and case) the name of a player already there.

#include "Gui/GuiEditWidget.h"
#include "Gui/GuiWidget.h"
#include "vorn/_quodle/font/Font.h"

class GuiNewProfile : public GuiWidget, public Quodle::EditListener {
public:
    // The window answers "back_ok" when a profile was made current, "back" when cancelled.
    explicit GuiNewProfile(Gui_MenuParent* owner);

    bool LoadSection(VFS::IOArchive& archive) override;
    void OnButton(const nstd::string& name) override;
    void AddedToManager(Quodle::WidgetManager* manager) override;
    void UpdateF(float step) override;
    void Draw(Quodle::Graphics& g) override;

    bool AcceptChar(int id, int c) override;
    bool AcceptText(int id, const nstd::string& text) override;
    void TextEntered(int id, const nstd::string& text) override;

    GuiEditWidget* Edit() const { return mEdit.get(); }
    bool NameRefused() const { return mRefused; }
    // A letter was refused as the name had no room left, and the name is unchanged since.
    bool NameFull() const { return mNote == Note::kFull; }
    // A letter was refused as the name's font cannot draw it, and the name is unchanged since.
    bool LetterRefused() const { return mNote == Note::kLetter; }

    // Wider names do not fit the places the name is shown.
    static constexpr int kMaxNameWidth = 290;
    // Between the name field and the refusal under it.
    static constexpr int kRefusalGap = 6;

private:
    // Why the last letter typed was refused, said under the field until the name changes.
    enum class Note { kNone, kFull, kLetter };

    void CheckName(const nstd::string& text);
    void Refuse(Note note, const nstd::string& text);
    void EnableButtons();
    // A line under the name field.
    void DrawNote(Quodle::Graphics& g, const nstd::string& text, const Zeth::Color& colour);

    boost::intrusive_ptr<GuiEditWidget> mEdit;
    nstd::string mRefusalText;
    nstd::string mFullText;
    nstd::string mLetterText;
    // The name as it stood when the note was given.
    nstd::string mNoteName;
    Quodle::FontPtr mRefusalFont;
    bool mRefused = true;
    bool mShowRefusal = false;
    Note mNote = Note::kNone;
    bool mEnterPressed = false;
};
