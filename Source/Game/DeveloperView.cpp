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
    const int width = font->StringWidth(text.c_str(), static_cast<int>(text.size()));
    g.DrawString(text, static_cast<float>(rect.mX + (rect.mWidth - width) / 2),
        static_cast<float>(rect.mY + (rect.mHeight + font->mAscent) / 2));
}
