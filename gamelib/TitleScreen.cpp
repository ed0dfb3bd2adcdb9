#include "gamelib/TitleScreen.h"

#include "gamelib/AppProperty.h"
#include "gamelib/LoadXmlObjectOnce.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/app/QuodleAppBase.h"
#include "vorn/_quodle/image/Image.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/_zeth/sg/SGxFindVisitor.h"
#include "vorn/_zeth/sg/SGxUserProps.h"

#include <algorithm>

namespace gamelib {

struct TitleScreen::Splash {
    // Loads the next image of the folder that exists; false when none is left.
    bool LoadNext()
    {
        image = nullptr;
        alpha = 0;
        time = 0.0f;
        while (!image && next < kMaxSplashImages) {
            image = Quodle::Image::Get(nstd::string("publisher\\logo") + static_cast<char>('0' + next));
            ++next;
        }
        return image != nullptr;
    }

    // Advances the splash by dt seconds; false once it is over.
    bool Update(float dt)
    {
        time += dt;
        if (!image) {
            alpha = time >= kFadeTime ? 255 : static_cast<int>(time / kFadeTime * 255.0f);
            showing = time < kFadeTime;
            return showing;
        }
        if (time < kFadeTime)
            alpha = static_cast<int>(time / kFadeTime * 255.0f);
        else if (time < kHoldUntil)
            alpha = 255;
        else if (time < kEnd)
            alpha = static_cast<int>((kEnd - time) / kFadeTime * 255.0f);
        else
            alpha = 0;
        if (time >= kEnd)
            LoadNext();
        return true;
    }

    boost::intrusive_ptr<Quodle::Image> image;
    int next = 0;
    float time = 0.0f;
    int alpha = 0;
    bool showing = true;
};

TitleScreen::TitleScreen()
    : mSplash(std::make_unique<Splash>())
{
    mSplash->LoadNext();
    LoadLogo();
}

TitleScreen::~TitleScreen() = default;

void TitleScreen::LoadLogo()
{
    if (PropertyBool("NoParallaxNeeded"))
        return;
    VFS::LoadXmlObjectOnce(mLogo, "objs/KorvaneLogo/korvanelogo.obj.xml", Quodle::ResourceManager::Instance());
    if (!mLogo)
        return;
    Zeth::SGxFindVisitorT<Zeth::SGxUserProps> props;
    mLogo->accept(props);
    if (props.found) {
        mLogoPlayTime = props.found->properties.GetFloat("Anima.PlayTime", mLogoPlayTime);
        mPlayRate = props.found->properties.GetFloat("Anima.PlayRate", 1.0f);
    }
}

void TitleScreen::SetLoadingDone()
{
    mLoadingDone = true;
    MarkDirty();
}

bool TitleScreen::IsSplashShowing() const
{
    return mSplash->showing;
}

int TitleScreen::SplashAlpha() const
{
    return mSplash->alpha;
}

void TitleScreen::AddedToManager(Quodle::WidgetManager* manager)
{
    SGxWidget::AddedToManager(manager);
    mFadeInLevel = 0.0f;
    mLoadingDone = false;
    mFadeValue = 1.0f;
    if (Quodle::QuodleAppBase* app = Quodle::QuodleAppBase::Instance())
        app->StartLoadingThread();
}

void TitleScreen::UpdateF(float step)
{
    // The logo advances at its own rate, so the scene time is gathered here.
    Quodle::Widget::UpdateF(step);
    const float dt = step * 0.01f;
    if (mSplash->showing) {
        if (mManager && mManager->mSetCursor)
            mManager->mSetCursor(Quodle::Widget::kArrowCursor);
        if (mSplash->Update(dt)) {
            MarkDirty();
            return;
        }
    }
    pending += mPlayRate * step;
    mLogoShown = true;
    mLogoTime += dt;
    if (mLoadingDone && mFadeValue == 0.0f && mLogoTime >= mLogoPlayTime) {
        if (!mHandedOver) {
            mHandedOver = true;
            // The application takes this screen off; it may be gone when the call returns.
            if (Quodle::QuodleAppBase* app = Quodle::QuodleAppBase::Instance())
                app->StartAfterLoading();
        }
        return;
    }
    mFadeInLevel = std::clamp(mFadeInLevel + dt * (mLoadingDone ? -1.5f : 1.5f), 0.0f, 1.0f);
    if (mLoadingDone && mFadeInLevel == 0.0f)
        mFadeValue = std::clamp(mFadeValue - 0.8f * dt, 0.0f, mFadeLimit);
    MarkDirty();
}

void TitleScreen::Draw(Quodle::Graphics& g)
{
    if (mLogoShown && mLogo)
        Zeth::DrawNodeTree(*this, &g, mLogo.get());
    const int alpha = mSplash->alpha;
    if (mSplash->image) {
        g.SetColor(Zeth::Color(0, 0, 0, 255));
        g.FillRect(0, 0, mWidth, mHeight);
        if (alpha > 0) {
            g.SetColor(Zeth::Color(255, 255, 255, alpha));
            g.DrawImageInRect(mSplash->image.get(), 0, 0, mWidth, mHeight);
        }
    } else if (alpha < 255) {
        g.SetColor(Zeth::Color(255, 255, 255, 255 - alpha));
        g.FillRect(0, 0, mWidth, mHeight);
    }
}

void TitleScreen::MouseUpPoint(int, int)
{
    if (mSplash->LoadNext())
        return;
    if (mLogoShown && mLoadingDone) {
        mFadeValue = 0.0f;
        mLogoTime = mLogoPlayTime;
    } else {
        mLogoShown = true;
    }
}

} // namespace gamelib
