/*
 * Lays text out once and then draws it over a frame fitted to it. Init comes first: it fills the
 * lines and the text box, SetCenter then places that box by its size, and Draw uses only what the
 * two have stored.
 */
#include "Game/InfoTextWindow.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"

void InfoTextWindow::Init(const nstd::string& text, const nstd::string& boxStyle, const nstd::string& fontName,
    const Zeth::Color& colour, float wrapWidth, int alignment)
{
    mFrame = new InfoWindow();
    mFrame->SetBoxStyle(boxStyle);
    Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
    mFont = resources ? resources->RequireFont(fontName) : nullptr;
    mColour = colour;
    mAlignment = alignment;
    // The layout must run before FitToContent, which needs the size it finds.
    LayoutColoredText(text, mFont.get(), wrapWidth, alignment, mTextBox, mLines);
    mTextWidth = mTextBox.mWidth;
    mTextHeight = mTextBox.mHeight;
    mFrame->FitToContent(mTextWidth, mTextHeight, false);
}

void InfoTextWindow::SetCenter(const Quodle::TPoint<int>& centre)
{
    mCentre = centre;
    mTextBox.mX = centre.mX - mTextBox.mWidth / 2;
    mTextBox.mY = centre.mY - mTextBox.mHeight / 2;
}

void InfoTextWindow::Draw(Quodle::Graphics& g)
{
    if (mFrame)
        mFrame->DrawCentered(g, mCentre.mX, mCentre.mY);
    // The caller's colour and font are put back after the lines are drawn.
    const Zeth::Color colour = g.GetColor();
    Quodle::Font* font = g.GetFont();
    g.SetColor(mColour);
    g.SetFont(mFont.get());
    DrawColoredLines(g, mLines, mTextBox, mAlignment);
    g.SetColor(colour);
    g.SetFont(font);
}
