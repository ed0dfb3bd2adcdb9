/*
 * Runs the name field and decides when a new profile may be made. AcceptChar judges a single typed
 * character and AcceptText the whole text; the latter goes through CheckName, whose result in
 * mRefused switches the "ok" button. Enter only sets a flag, which UpdateF turns into the same
 * OnButton("ok") call as a click. Draw then shows either the refusal of the name or the note about
 * the last refused letter.
 */
#include "Gui/GuiNewProfile.h"

#include "Gui/GuiProfile.h"
#include "Gui/GuiSceneFiles.h"
#include "Profile/ProfileManager.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_zeth/serial/IOArchive.h"
#include "vorn/core/LetterCase.h"
#include "vorn/core/StringOps.h"
#include "vorn/core/utf8.h"

namespace {

// Decides whether "cancel" is enabled: with no profile, or no manager, the window cannot be
// cancelled.
bool HasProfiles()
{
    ProfileManager* profiles = ProfileManager::Instance();
    return profiles && !profiles->GetProfiles().empty();
}

void SetButtonDisabled(GuiWidget& window, const char* name, bool disabled)
{
    if (GuiNodeButton* button = window.FindButton(name))
        button->SetDisabled(disabled);
}

} // namespace

GuiNewProfile::GuiNewProfile(Gui_MenuParent* owner)
    : GuiWidget(owner)
{
    // Without the string table the texts stay empty, and DrawNote then draws nothing.
    if (boost::intrusive_ptr<StringTable> strings = CommonStrings()) {
        mRefusalText = strings->Get("BAN_NAME_TEXT");
        mFullText = strings->Get("NAME_FULL_TEXT");
        mLetterText = strings->Get("NAME_LETTER_TEXT");
    }
    if (Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance())
        mRefusalFont = resources->GetFont("FONT_PARALLAX_SKIP_TEXT");
    LoadFromXml("guis/profile/new_profile.xml");
}

bool GuiNewProfile::LoadSection(VFS::IOArchive& archive)
{
    if (!archive.IsSection("Edit"))
        return false;
    // The field is made once; a further "Edit" section loads into the same one.
    if (!mEdit) {
        mEdit = new GuiEditWidget(0, this);
        AddWidget(mEdit.get());
    }
    mEdit->Load(archive);
    return true;
}

void GuiNewProfile::AddedToManager(Quodle::WidgetManager* manager)
{
    GuiWidget::AddedToManager(manager);
    if (mEdit && manager)
        manager->SetFocus(mEdit.get());
    // This agrees with mRefused, which starts true: "ok" waits until CheckName has accepted a
    // name.
    SetButtonDisabled(*this, "ok", true);
    SetButtonDisabled(*this, "cancel", !HasProfiles());
}

bool GuiNewProfile::AcceptChar(int, int c)
{
    // Without a field or its font nothing can be measured, so the character is let through.
    if (!mEdit || !mEdit->mTextFont)
        return true;
    Quodle::Font& font = *mEdit->mTextFont;
    const nstd::string& text = mEdit->mText;
    // The caret counts bytes of the text and is used as an index below, so it is kept within the
    // text.
    int caret = std::clamp(mEdit->mCaret, 0, static_cast<int>(text.size()));
    // A character the font cannot draw: the player is told, where it would vanish without a word.
    if (c != ' ' && font.CharWidthKern(c, 0) <= 0) {
        Refuse(Note::kLetter, text);
        return false;
    }
    // Never two blanks in a row.
    if (c == ' '
        && ((caret < static_cast<int>(text.size()) && text[static_cast<std::size_t>(caret)] == ' ')
            || (caret > 0 && text[static_cast<std::size_t>(caret - 1)] == ' ')))
        return false;
    char letter[4];
    const int length = vorn::EncodeUtf8(static_cast<std::uint32_t>(c), letter, sizeof letter);
    // The letter is tried out in a copy, at the caret, so that the width is measured for the name
    // as it would become.
    nstd::string longer = text;
    longer.insert(static_cast<std::size_t>(caret), letter, static_cast<std::size_t>(length));
    int letters = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 letter and are not counted: "José" has five
    // bytes but four letters.
    for (std::size_t at = 0; at < longer.size(); ++at)
        letters += (static_cast<unsigned char>(longer[at]) & 0xc0) != 0x80;
    // A name that has reached the field's width, or its count of letters, takes no more; the
    // player is told, so that a name is never cut without a word.
    const bool fits = font.StringWidth(longer.c_str(), static_cast<int>(longer.size())) < kMaxNameWidth
        && (mEdit->mCharLimit < 0 || letters <= mEdit->mCharLimit);
    // With kMaxNameWidth at 290 a width of 289 fits and 290 does not. A negative mCharLimit turns
    // the count of letters off.
    if (!fits)
        Refuse(Note::kFull, text);
    return fits;
}

// The text is the name without the refused letter. AcceptText compares against it to see when the
// name has changed and the note can go.
void GuiNewProfile::Refuse(Note note, const nstd::string& text)
{
    mNote = note;
    mNoteName = text;
}

bool GuiNewProfile::AcceptText(int, const nstd::string& text)
{
    if (text != mNoteName)
        mNote = Note::kNone;
    // A refused name may still stand in the field, since typing has to pass through it; only "ok"
    // is blocked.
    CheckName(text);
    return true;
}

void GuiNewProfile::CheckName(const nstd::string& text)
{
    // Names meet in capitals, accented letters and all: "JOSÉ" is José's name.
    nstd::string candidate = vorn::ToUpperLetters(vorn::Trim(text));
    // The built-in name is compared as it stands with a candidate in capitals, so it has to be
    // written in capitals to match.
    mRefused = candidate.empty() || candidate == ProfileManager::kBuiltInName;
    if (ProfileManager* profiles = ProfileManager::Instance()) {
        for (const UserProfile& profile : profiles->GetProfiles())
            mRefused = mRefused || candidate == vorn::ToUpperLetters(vorn::Trim(profile.Name));
    }
    // A blank name is refused without the red text, so an empty field only has its "ok" disabled.
    mShowRefusal = mRefused && !candidate.empty();
    EnableButtons();
}

void GuiNewProfile::EnableButtons()
{
    SetButtonDisabled(*this, "ok", mRefused);
    SetButtonDisabled(*this, "cancel", !HasProfiles());
}

// Only noted here and carried out in UpdateF, so the owner is not answered from inside the field's
// own callback.
void GuiNewProfile::TextEntered(int, const nstd::string&)
{
    GuiNodeButton* ok = FindButton("ok");
    if (ok && !ok->mDisabled)
        mEnterPressed = true;
}

void GuiNewProfile::UpdateF(float step)
{
    GuiWidget::UpdateF(step);
    if (mEnterPressed) {
        // Cleared before the call, so one press of Enter gives one attempt.
        mEnterPressed = false;
        OnButton("ok");
    }
}

void GuiNewProfile::OnButton(const nstd::string& name)
{
    if (name == "cancel") {
        if (mOwner)
            mOwner->OnMenu("back");
        return;
    }
    if (name != "ok" || !mEdit)
        return;
    // Checked again on the text now in the field, against the profiles as they are now. If the
    // name is refused or MakeProfileCurrent fails, the window stays open. The stored name loses
    // its outer blanks but keeps its case.
    CheckName(mEdit->mText);
    if (mRefused || !MakeProfileCurrent(vorn::Trim(mEdit->mText)))
        return;
    if (mOwner)
        mOwner->OnMenu("back_ok");
}

void GuiNewProfile::Draw(Quodle::Graphics& g)
{
    GuiWidget::Draw(g);
    // The refusal of the whole name goes before the note about a letter, so only one line is ever
    // drawn under the field.
    if (mShowRefusal)
        DrawNote(g, mRefusalText, Zeth::Color { 255, 30, 30, 255 });
    else if (mNote != Note::kNone)
        DrawNote(g, mNote == Note::kFull ? mFullText : mLetterText, Zeth::Color { 235, 225, 200, 255 });
}

void GuiNewProfile::DrawNote(Quodle::Graphics& g, const nstd::string& text, const Zeth::Color& colour)
{
    if (!mRefusalFont || text.empty() || !mEdit)
        return;
    // Right under the name field, where the player looks while typing.
    g.SetFont(mRefusalFont.get());
    g.SetColor(colour);
    // Centres the line on the field: a text 200 wide under a field 300 wide starts 50 in from its
    // left edge. A text wider than the field sticks out evenly on both sides.
    const int width = mRefusalFont->StringWidth(text.c_str(), static_cast<int>(text.size()));
    g.DrawStringRaw(text,
        Quodle::TPoint<int> { mEdit->mX + (mEdit->mWidth - width) / 2,
            mEdit->mY + mEdit->mHeight + kRefusalGap + mRefusalFont->mAscent });
    g.SetColor(Zeth::Color { 255, 255, 255, 255 });
}
