// What the belt pack shows: its background, the items in their slots and on their way, the
// caption of an item being born, particles, count texts, the front, and the names of items for
// the game board's tooltips.

#include "Game/NewBeltPackWidget.h"

#include "Game/DeveloperView.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/font/Font.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/_zeth/sg/SGxNodeFindHelper.h"
#include "vorn/_zeth/sg/SGxPSys.h"
#include "vorn/_zeth/sg/SGxText.h"

#include <algorithm>
#include <cmath>

void NewBeltPackWidget::ShowCaption(const TVector2<float>& at, const nstd::string& text)
{
    if (!mCaption.root)
        return;
    mCaption.position->value = { at.x, at.y, 1000.0f };
    if (auto* name = Zeth::FindNodeAs<Zeth::SGxText>(*mCaption.object, "item_name"))
        name->text = text;
    mCaption.in = true;
}

void NewBeltPackWidget::HideCaption()
{
    // The clock now runs down over fadeOut instead of up over fadeIn, so it starts at the full
    // fade-out length. A repeated call leaves a running fade-out alone.
    if (mCaption.in)
        mCaption.time = mCaption.fadeOut;
    mCaption.in = false;
}

void NewBeltPackWidget::UpdateCaption(float dt)
{
    const float fade = mCaption.in ? mCaption.fadeIn : mCaption.fadeOut;
    // The clock divided by the fade length is the visibility: with a fadeOut of 0.5, a dt of 0.1
    // takes the clock from 0.5 to 0.4, which gives 0.8. A fade of 0 switches at once and avoids a
    // division by zero.
    mCaption.time = std::clamp(mCaption.time + (mCaption.in ? dt : -dt), 0.0f, fade);
    if (mCaption.root)
        mCaption.root->value = fade > 0.0f ? mCaption.time / fade : (mCaption.in ? 1.0f : 0.0f);
}

void NewBeltPackWidget::StartParticles(const Zeth::particle_system_source& particles, const TVector2<float>& at, float depth)
{
    if (particles.definition)
        mEffects->AddChild(new Zeth::SGxPSys(*particles.definition, at, depth));
}

void NewBeltPackWidget::StartAppearParticles(const TVector2<float>& at)
{
    StartParticles(mAppearParticles, at, -3.0f);
}

void NewBeltPackWidget::StartMergedParticles(const TVector2<float>& at)
{
    StartParticles(mMergedParticles, at, -2.0f);
}

void NewBeltPackWidget::Draw(Quodle::Graphics& g)
{
    // Each tree is drawn with the pending value found on entry, so what drawing one tree does to
    // it does not carry over to the next.
    const float gathered = pending;
    const auto drawTree = [&](Quodle::Graphics& context, Zeth::SGxNode* node) {
        pending = gathered;
        Zeth::DrawNodeTree(*this, &context, node);
    };
    if (mBack)
        drawTree(g, mBack.get());

    // Items at rest in their slots, their pictures placed on the screen.
    const Quodle::TPoint<int> origin = GetAbsPos();
    // The nodes under both groups hold screen positions, while g draws relative to the bar. With
    // the bar at (0, 700), a picture at (400, 740) is drawn at (400, 40).
    const Vector3 toBar { -static_cast<float>(origin.mX), -static_cast<float>(origin.mY), 0.0f };
    const int w = mSettings.slotWidth;
    mResting->RemoveAllChildren();
    mMoving->RemoveAllChildren();
    for (std::size_t i = 0; i < mItems.size(); ++i) {
        const NewBeltPackItem& item = *mItems[i];
        const int index = static_cast<int>(i);
        bool near = false;
        // If indices 0 to 7 are the visible ones, item 10 still qualifies through index 7 and item
        // 11 does not; the clip below cuts what lies too far out.
        for (int k = index - 3; k <= index + 1 && !near; ++k)
            near = IsSlotIndexVisible(k);
        if (near && item.shown > 0 && item.enabled && item.PositionNode())
            mResting->AddChild(item.PositionNode());
        if (near && item.JumpNode())
            mResting->AddChild(item.JumpNode());
        // Pieces on the move are added even when their item's slot is not near, as they may be
        // anywhere on the screen.
        for (const NewBeltPackItem::AnimaPtr& anima : item.Animas())
            if (Zeth::SGxNodePtr picture = anima->Picture())
                mMoving->AddChild(picture);
    }
    mMoving->AddChild(mEffects);
    if (mCaption.root && mCaption.root->value > 0.0f)
        mMoving->AddChild(mCaption.root);
    mRestingPlace->value = toBar;
    mMovingPlace->value = toBar;
    {
        Quodle::Graphics clipped(g);
        // One slot's width of margin on either side: with an offset of 100, a width of 60 and 8
        // slots, the clip runs from x 40 to 640. It applies to this copy of the graphics only, so
        // the moving pictures below are not cut by it.
        clipped.ClipRect({ mSettings.slotOffset.mX - w, 0, (mSettings.visibleSlots + 2) * w, mHeight });
        drawTree(clipped, mRestingPlace.get());
    }
    drawTree(g, mMovingPlace.get());

    Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
    const boost::intrusive_ptr<Quodle::Font> font = resources ? resources->GetFont("FONT_BELTPACK") : nullptr;
    if (font) {
        g.SetFont(font.get());
        g.SetColor(mSettings.textColor);
        for (std::size_t i = 0; i < mItems.size(); ++i) {
            const int index = static_cast<int>(i);
            const nstd::string text = mItems[i]->CountText();
            if (mItems[i]->shown < 1 || text.empty()
                || !(IsSlotIndexVisible(index) || IsSlotIndexVisible(index - 1) || IsSlotIndexVisible(index + 1)))
                continue;
            const TVector2<float> centre = SlotCentre(index);
            const int width = font->StringWidth(text.c_str(), static_cast<int>(text.size()));
            g.DrawString(text, centre.x - static_cast<float>(width / 2), centre.y + static_cast<float>(w / 2));
        }
    }
    if (mFront)
        drawTree(g, mFront.get());
    if (DeveloperOverlaysShown()) {
        g.SetColor({ 255, 255, 0, 255 });
        g.DrawRect(0, 0, mWidth, mHeight);
        for (int k = 0; k < mSettings.visibleSlots; ++k)
            g.DrawRect(mSettings.slotOffset.mX + 1 + k * w, mSettings.slotOffset.mY + 1, w - 1, w - 1);
    }
}

// Each text is added together with its point, so the two lists stay in step. With all set, every
// item that has a name is listed at its slot; otherwise at most one is, the item in hand or else
// the hovered one.
void NewBeltPackWidget::CollectTooltips(vorn::vector<nstd::string>& texts, vorn::vector<Quodle::TPoint<int>>& points,
    bool all, const Quodle::TPoint<int>& pointer) const
{
    // The item in hand is drawn at the pointer, and its name goes with it.
    if (!all && mSelected) {
        if (!mSelected->Info()->tooltip.empty()) {
            texts.push_back(mSelected->Info()->tooltip);
            points.push_back(pointer);
        }
        return;
    }
    for (const NewBeltPackItemPtr& item : mItems) {
        if (!all && item != mHovered)
            continue;
        if (!item->Info()->tooltip.empty()) {
            texts.push_back(item->Info()->tooltip);
            points.push_back({ static_cast<int>(std::lround(item->SlotPosition().x)),
                static_cast<int>(std::lround(item->SlotPosition().y)) });
        }
        if (!all)
            break;
    }
}
