/*
 * Builds the list of answers a dialog offers, lays it out around a centre point and draws it with
 * the pointed answer highlighted. Build reads the lines from the archive, lets the stored answer
 * records decide which are enabled, and finishes with Layout, which gives each choice the
 * rectangle that Draw and Hit both test against. The choices therefore react exactly where they
 * are drawn.
 */
#include "Game/ChoiceList.h"

#include "Game/DeveloperView.h"
#include "GameObjects/ContentErrors.h"
#include "Profile/LocationState.h"

#include "gamelib/AppProperty.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_quodle/res/StringTable.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/core/Debug.h"

#include <algorithm>

namespace {

// A colour from the properties; one that is missing or cannot be seen takes the fallback.
Zeth::Color VisibleColor(const char* name, const Zeth::Color& fallback)
{
    const Zeth::Color colour = gamelib::PropertyColor(name, fallback);
    return colour.alpha < 1 ? fallback : colour;
}

bool Contains(const Quodle::TRect<int>& r, const Quodle::TPoint<int>& p)
{
    // The right and bottom edges are left out, so touching rows never share a point: a row at 100
    // with height 20 covers 100 to 119, and the next begins at 120.
    return r.mX <= p.mX && p.mX < r.mX + r.mWidth && r.mY <= p.mY && p.mY < r.mY + r.mHeight;
}

} // namespace

ChoiceListPtr ChoiceList::Build(
    VFS::IOArchive& archive, const StringTable& strings, DialogChoiceListRecord& answers, const nstd::string& path)
{
    ChoiceListPtr list(new ChoiceList);
    VFS::SerializeAttrib(archive, "pos", list->mCentre);
    VFS::SerializeAttrib(archive, "width", list->mWidth);
    list->mNormal = VisibleColor("DialogChoiceListColor", Zeth::Color(255, 255, 255, 255));
    list->mPointed = VisibleColor("DialogChoiceListColor_Pointed", Zeth::Color(0, 0, 255, 255));
    if (Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance())
        list->mFont = resources->RequireFont("FONT_DIALOG");

    for (VFS::ArchiveSection line(archive, "Line"); line; line.Next()) {
        if (!archive.IsSection("Line"))
            continue;
        nstd::string id;
        bool enable = true;
        VFS::SerializeAttrib(archive, "id", id);
        VFS::SerializeAttrib(archive, "enable", enable);
        if (id.empty()) {
            if (vorn::gDeveloperMode)
                ShowContentError("Dialog: " + path + ".\nLine " + id);
            continue;
        }
        // A stored record outranks the attribute in the archive. A line met for the first time is
        // recorded even when disabled, so its state can be looked up by id from then on.
        const auto stored = std::find_if(answers.Lines.begin(), answers.Lines.end(),
            [&](const DialogLineRecord& record) { return record.Id == id; });
        if (stored != answers.Lines.end())
            enable = stored->Enable;
        else
            answers.Lines.push_back({ id, enable });
        if (enable) {
            Choice choice;
            choice.id = id;
            choice.text = strings.GetByString(id);
            list->mChoices.push_back(choice);
        }
    }
    // Null tells the caller that there is nothing to choose from, which also happens when all
    // lines are disabled.
    if (list->mChoices.empty())
        return nullptr;
    list->mFrame = new InfoWindow;
    if (!list->mFrame->SetBoxStyle("DIALOG_CHOICE"))
        return nullptr;
    list->Layout();
    return list;
}

void ChoiceList::Layout()
{
    int width = 0;
    int height = 0;
    for (Choice& choice : mChoices) {
        // The first pass measures each text at the permitted width; only when the total height is
        // known can the second pass place the rows. Heights of 20 and 30 around a centre at y 400
        // put them at 375 and 395.
        LayoutColoredText(choice.text, mFont.get(), static_cast<float>(mWidth), kAlignJustified, choice.rect, choice.lines);
        width = std::max(width, choice.rect.mWidth);
        height += choice.rect.mHeight;
    }
    // The choices stand in rows as wide as the widest, one under another around the centre.
    int top = mCentre.mY - height / 2;
    for (Choice& choice : mChoices) {
        choice.rect = { mCentre.mX - width / 2, top, width, choice.rect.mHeight };
        top += choice.rect.mHeight;
    }
    mFrame->FitToContent(width, height, false);
}

const ChoiceList::Choice* ChoiceList::Hit(const Quodle::TPoint<int>& point) const
{
    for (const Choice& choice : mChoices)
        if (Contains(choice.rect, point))
            return &choice;
    return nullptr;
}

void ChoiceList::Draw(Quodle::Graphics& g, const Quodle::TPoint<int>& mouse)
{
    // Worked out on each draw, so the highlight follows the mouse without any event.
    for (Choice& choice : mChoices)
        choice.pointed = Contains(choice.rect, mouse);
    mFrame->DrawCentered(g, mCentre.mX, mCentre.mY);
    const Zeth::Color colour = g.GetColor();
    Quodle::Font* font = g.GetFont();
    g.SetFont(mFont.get());
    for (const Choice& choice : mChoices) {
        g.SetColor(choice.pointed ? mPointed : mNormal);
        DrawColoredLines(g, choice.lines, choice.rect, kAlignJustified);
    }
    if (DeveloperOverlaysShown()) {
        g.SetColor(Zeth::Color(255, 0, 0, 255));
        for (const Choice& choice : mChoices)
            g.DrawRect(choice.rect.mX, choice.rect.mY, choice.rect.mWidth, choice.rect.mHeight);
    }
    // The colour and font found on entry are put back for whatever is drawn next.
    g.SetColor(colour);
    g.SetFont(font);
}
