/*
 * Decides whether the developer overlays show and draws their frames and labels. The drawing
 * functions don't ask DeveloperOverlaysShown themselves, so a caller checks it first.
 */
#include "Game/DeveloperView.h"

#include "GameApp.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/font/Font.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/core/Debug.h"

bool DeveloperOverlaysShown()
{
    const GameApp* app = GameApp::Instance();
    return vorn::gDeveloperMode && app && app->mDebugView == 1;
}

void DrawDeveloperLabel(Quodle::Graphics& g, const nstd::string& text, const Quodle::TRect<int>& rect)
{
    Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
    const boost::intrusive_ptr<Quodle::Font> font = resources ? resources->GetFont("FONT_DEVELOP_TEXT_12") : nullptr;
    if (!font)
        return;
    g.SetFont(font.get());
    // The text is centred by its measured width: 40 pixels in a rectangle 100 wide start 30 from
    // the left. Vertically, a height of 20 with an ascent of 12 puts the y coordinate 16 below the
    // top.
    const int width = font->StringWidth(text.c_str(), static_cast<int>(text.size()));
    g.DrawString(text, static_cast<float>(rect.mX + (rect.mWidth - width) / 2),
        static_cast<float>(rect.mY + (rect.mHeight + font->mAscent) / 2));
}

void DrawDeveloperFrame(
    Quodle::Graphics& g, int width, int height, int red, int green, int blue, const int (&alphas)[3])
{
    const Zeth::Color colour = g.GetColor();
    g.SetColor({ red, green, blue, alphas[0] });
    g.FillRect(0, 0, width, height);
    g.SetColor({ red, green, blue, alphas[1] });
    // For a width of 100 the outer outline ends at x 99 and the inner one at 98.
    g.DrawRect(0, 0, width - 1, height - 1);
    g.SetColor({ red, green, blue, alphas[2] });
    g.DrawRect(1, 1, width - 3, height - 3);
    g.SetColor(colour);
}
