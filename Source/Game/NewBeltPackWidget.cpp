#include "Game/NewBeltPackWidget.h"

#include "Game/BeltPackActions.h"
#include "Game/BoardEvents.h"
#include "Game/DeveloperView.h"
#include "Game/LoadTextedObject.h"
#include "Game/LocationStrings.h"
#include "Game/SavedLocation.h"
#include "Gui/GuiWidgetVisitor.h"
#include "Gui/LockButton.h"

#include "GameApp.h"
#include "GameObjects/ContentErrors.h"
#include "Profile/ProfileManager.h"

#include "gamelib/AppProperty.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/font/Font.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_zeth/anim/SerializeColor.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/_zeth/sg/SGxNodeFindHelper.h"
#include "vorn/_zeth/sg/SGxPSys.h"
#include "vorn/_zeth/sg/SGxText.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Generator.h"
#include "vorn/vfs/Vfs.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::int32_t kShowBar = 0;

const StringTable* CommonTexts()
{
    Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
    const boost::intrusive_ptr<StringTable> table = resources ? resources->GetStringTable("STR_COMMON") : nullptr;
    // The manager keeps the table for the program's lifetime.
    return table.get();
}

// An object of the description, filled with the common texts, centred in the bar.
boost::intrusive_ptr<Zeth::SGxPosition> BarObject(const nstd::string& name, int width, int height)
{
    Zeth::SGxNodePtr object = name.empty() ? nullptr : LoadTextedObject(kBeltPackFolder + name + ".xml", CommonTexts());
    if (!object)
        return nullptr;
    return new Zeth::SGxPosition(
        Vector3 { static_cast<float>(width / 2), static_cast<float>(height / 2), 0.0f }, object);
}

template <class T> void ReadAttribute(VFS::IOArchive& archive, const char* name, T& value)
{
    VFS::SerializeAttrib(archive, name, value);
}

} // namespace

NewBeltPackWidget::NewBeltPackWidget(const nstd::string& locationName)
    : mLocation(locationName)
    , mEffects(new Zeth::SGxVecGroup)
    , mResting(new Zeth::SGxVecGroup)
    , mMoving(new Zeth::SGxVecGroup)
    , mRestingPlace(new Zeth::SGxPosition(Vector3 {}, mResting))
    , mMovingPlace(new Zeth::SGxPosition(Vector3 {}, mMoving))
{
    Zeth::Generator<GameEvent_BeltPack>::Instance().Subscribe(this, 0);
    // Pieces fly over the whole screen; the bar clips its slots itself.
    mClipChildren = false;
    const nstd::string path = nstd::string(kBeltPackFolder) + "BeltPack.xml";
    std::shared_ptr<std::istream> input = vorn::vfs::OpenStream(path.c_str());
    if (input) {
        VFS::LoaderXml archive(*input, path.c_str());
        if (archive.HasError())
            ReportUnreadableXml(archive, path);
        VFS::ArchiveSection root(archive, "BeltPack");
        if (!archive.HasError() && root)
            ReadDescription(archive);
    }
    for (const GuiNodeButtonPtr& button : mButtons)
        AddWidget(button.get());
    // The bar's own entries animate its background.
    if (mBack)
        BindAnimations(*mBack);
    RestoreState();
}

NewBeltPackWidget::~NewBeltPackWidget()
{
    // Actions and animations hold the bar and its items by reference.
    mAction = nullptr;
    mItems.clear();
}

void NewBeltPackWidget::ReadDescription(VFS::IOArchive& archive)
{
    Quodle::TRect<int> rect;
    if (VFS::SerializeAttrib(archive, "rect", rect))
        Resize(rect.mX - rect.mWidth / 2, rect.mY - rect.mHeight / 2, rect.mWidth, rect.mHeight);
    nstd::string name;
    ReadAttribute(archive, "back_obj", name);
    mBack = BarObject(name, mWidth, mHeight);
    name.clear();
    ReadAttribute(archive, "front_obj", name);
    mFront = BarObject(name, mWidth, mHeight);
    name.clear();
    ReadAttribute(archive, "item_jump_obj", name);
    if (!name.empty())
        mSettings.jumpItemNode = LoadTextedObject(kBeltPackFolder + name + ".xml", nullptr);
    ReadAttribute(archive, "ps_appear_id", mAppearParticles.resourceId);
    ReadAttribute(archive, "ps_appear_path", mAppearParticles.path);
    ReadAttribute(archive, "ps_merged_id", mMergedParticles.resourceId);
    ReadAttribute(archive, "ps_merged_path", mMergedParticles.path);
    for (Zeth::particle_system_source* source : { &mAppearParticles, &mMergedParticles })
        if (!source->resourceId.empty() || !source->path.empty())
            Zeth::LoadParticleSystemFile(*source);

    VFS::ArchiveSection child(archive);
    for (bool more = child.EnterNext(); more; more = child.Next()) {
        if (archive.IsSection("Appear")) {
            ReadAttribute(archive, "freeze_time", mSettings.freezeTime);
            ReadAttribute(archive, "fade_in", mSettings.fadeIn);
            ReadAttribute(archive, "fade_out", mSettings.fadeOut);
            // Times below 0 count as none.
            mSettings.fadeIn = std::max(mSettings.fadeIn, 0.0f);
            mSettings.fadeOut = std::max(mSettings.fadeOut, 0.0f);
            ReadAttribute(archive, "scale_start", mSettings.scaleStart);
            ReadAttribute(archive, "scale_finish", mSettings.scaleFinish);
            ReadAttribute(archive, "vis_start", mSettings.visStart);
            ReadAttribute(archive, "vis_finish", mSettings.visFinish);
            nstd::string caption;
            ReadAttribute(archive, "item", caption);
            if (Zeth::SGxNodePtr object
                = caption.empty() ? nullptr : LoadTextedObject(kBeltPackFolder + caption + ".xml", CommonTexts())) {
                mCaption.object = object;
                mCaption.position = new Zeth::SGxPosition(Vector3 {}, object);
                mCaption.root = new Zeth::SGxVisibility(mCaption.position, 0.0f);
                mCaption.fadeIn = mSettings.fadeIn;
                mCaption.fadeOut = mSettings.fadeOut;
            }
        } else if (archive.IsSection("Hiding")) {
            Quodle::TPoint<int> offset { 0, 0 };
            float time = 0.0f;
            float delay = 0.0f;
            ReadAttribute(archive, "offset", offset);
            ReadAttribute(archive, "time", time);
            ReadAttribute(archive, "delay", delay);
            if (offset.mX != 0 || offset.mY != 0)
                SetMotion({ mX, mY }, { mX + offset.mX, mY + offset.mY }, time, delay);
        } else if (archive.IsSection("Slots")) {
            mSettings.slotWidth = 60;
            mSettings.visibleSlots = 8;
            ReadAttribute(archive, "max", mSettings.visibleSlots);
            ReadAttribute(archive, "text_color", mSettings.textColor);
            ReadAttribute(archive, "offset", mSettings.slotOffset);
            ReadAttribute(archive, "width", mSettings.slotWidth);
            ReadAttribute(archive, "normal_scale", mSettings.normalScale);
            ReadAttribute(archive, "pointed_scale", mSettings.pointedScale);
            ReadAttribute(archive, "selected_scale", mSettings.selectedScale);
            ReadAttribute(archive, "normal_scale_jump_item", mSettings.normalScaleJumpItem);
            ReadAttribute(archive, "pointed_scale_jump_item", mSettings.pointedScaleJumpItem);
            if (archive.Attrib("jump_item_offset"))
                archive.Value(mSettings.jumpItemOffset);
        } else if (archive.IsSection("ItemEffects")) {
            LoadAnimaSounds(archive);
        } else if (archive.IsSection("Buttons")) {
            for (;;) {
                VFS::ArchiveSection element(archive, "Button");
                if (!element)
                    break;
                nstd::string id;
                ReadAttribute(archive, "id", id);
                GuiNodeButtonPtr button = id == "lock" ? new LockButton(this) : new GuiNodeButton(this);
                button->clickEvent = true;
                button->LoadFromXml(archive);
                mButtons.push_back(button);
            }
        } else if (archive.IsSection("BeltPackItems")) {
            ReadItems(archive);
        }
    }
}

void NewBeltPackWidget::ReadItems(VFS::IOArchive& archive)
{
    for (;;) {
        VFS::ArchiveSection element(archive, "Item");
        if (!element)
            break;
        nstd::string location;
        ReadAttribute(archive, "location", location);
        if (location != mLocation)
            continue;
        NewBeltPackItemInfoPtr info(new NewBeltPackItemInfo);
        info->location = location;
        info->Read(archive);
        {
            VFS::ArchiveSection appeared(archive, "Appeared");
            boost::intrusive_ptr<GameEvents> actions(new GameEvents);
            if (appeared && actions->LoadActions(archive, info->id, nstd::string(), kBeltPackFolder))
                mAppeared.push_back({ info->id, actions });
        }
        mCatalogue.push_back(info);
    }
    const boost::intrusive_ptr<StringTable> texts = ReadLocationStrings(mLocation);
    for (const NewBeltPackItemInfoPtr& info : mCatalogue) {
        if (!info->tooltip.empty())
            info->tooltip = texts->GetByString(info->tooltip);
        if (!info->child.empty())
            info->mergeTarget = FindCatalogueIndex(info->child);
        if (info->mergeTarget >= 0)
            ++mCatalogue[static_cast<std::size_t>(info->mergeTarget)]->partsNeeded;
    }
}

void NewBeltPackWidget::RestoreState()
{
    if (gamelib::PropertyBool("GUI_BeltPackHided"))
        if (ProfileManager* profiles = ProfileManager::Instance())
            SetAutoHide(profiles->GetCurrentProfile().mGameState.AutoHideBeltpack);
    const LocationState* saved = EditSavedLocation(mLocation);
    if (!saved)
        return;
    for (const auto& [index, count] : saved->BeltPackItems)
        if (index >= 0 && index < static_cast<std::int32_t>(mCatalogue.size()))
            AddItem(mCatalogue[static_cast<std::size_t>(index)], count);
    for (const GameEvent_BeltPack& record : saved->GE_BeltPackItems)
        mQueue.push_back(record);
    mRestoredAppear = saved->BeltPackItemBorning;
    mPendingAppear = mRestoredAppear;
}

// What a running action will have done is saved as done; its Appeared actions run again when the
// location is restored.
void NewBeltPackWidget::SaveState()
{
    LocationState* saved = EditSavedLocation(mLocation);
    if (!saved)
        return;
    auto& pairs = saved->BeltPackItems;
    pairs.clear();
    for (const NewBeltPackItemPtr& item : mItems)
        pairs.push_back({ FindCatalogueIndex(item->Info()->id), item->owned });
    if (mAction) {
        for (const nstd::string& part : mMergingParts) {
            const int index = FindCatalogueIndex(part);
            const auto found = std::find_if(pairs.begin(), pairs.end(), [index](const auto& p) { return p.first == index; });
            if (found != pairs.end())
                pairs.erase(found);
        }
        const int appearing = FindCatalogueIndex(mAppearingId);
        const auto found
            = std::find_if(pairs.begin(), pairs.end(), [appearing](const auto& p) { return p.first == appearing; });
        if (found != pairs.end())
            found->second = mAppearCount;
        else if (appearing >= 0)
            pairs.push_back({ appearing, mAppearCount });
    }
    saved->BeltPackItemBorning = mPendingAppear;
    saved->GE_BeltPackItems = mQueue;
}

NewBeltPackItemPtr NewBeltPackWidget::GetItem(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return mItems[static_cast<std::size_t>(index)];
}

NewBeltPackItemPtr NewBeltPackWidget::FindItem(const nstd::string& id) const
{
    for (const NewBeltPackItemPtr& item : mItems)
        if (item->Info()->id == id)
            return item;
    return nullptr;
}

NewBeltPackItemInfoPtr NewBeltPackWidget::FindCatalogueInfo(const nstd::string& id) const
{
    const int index = FindCatalogueIndex(id);
    return index < 0 ? nullptr : mCatalogue[static_cast<std::size_t>(index)];
}

int NewBeltPackWidget::FindCatalogueIndex(const nstd::string& id) const
{
    for (std::size_t i = 0; i < mCatalogue.size(); ++i)
        if (mCatalogue[i]->id == id)
            return static_cast<int>(i);
    return -1;
}

int NewBeltPackWidget::IndexOf(const NewBeltPackItem& item) const
{
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].get() == &item)
            return static_cast<int>(i);
    return -1;
}

NewBeltPackItemPtr NewBeltPackWidget::AddItem(const NewBeltPackItemInfoPtr& info, int count)
{
    NewBeltPackItemPtr item(new NewBeltPackItem(info, mSettings, count));
    mItems.push_back(item);
    return item;
}

void NewBeltPackWidget::SelectItem(const nstd::string& id)
{
    if (id.empty()) {
        if (mSelected)
            mSelected->ReturnOne();
        mSelected = nullptr;
        return;
    }
    const NewBeltPackItemPtr item = FindItem(id);
    if (!item)
        return;
    if (mSelected && mSelected != item)
        mSelected->ReturnOne();
    mSelected = item;
    item->TakeOne();
}

void NewBeltPackWidget::UseItem(const nstd::string& id)
{
    const NewBeltPackItemPtr item = FindItem(id);
    if (!item)
        return;
    if (item->pointed) {
        item->pointed = false;
        if (mHovered == item)
            mHovered = nullptr;
    }
    item->Use();
    if (!item->IsSpent())
        return;
    if (mSelected == item)
        SelectItem(nstd::string());
    mItems.erase(std::find(mItems.begin(), mItems.end(), item));
}

TVector2<float> NewBeltPackWidget::SlotCentre(int index) const
{
    const int w = mSettings.slotWidth;
    return { static_cast<float>(w * index + w / 2 + mSettings.slotOffset.mX) + mScroll,
        static_cast<float>(w / 2 + mSettings.slotOffset.mY) };
}

bool NewBeltPackWidget::IsSlotIndexVisible(int index) const
{
    const int w = mSettings.slotWidth;
    const float x = SlotCentre(index).x;
    return x >= static_cast<float>(w / 2 + mSettings.slotOffset.mX)
        && x <= static_cast<float>((mSettings.visibleSlots - 1) * w + mSettings.slotOffset.mX + w / 2);
}

bool NewBeltPackWidget::IsSlotVisible(const nstd::string& id) const
{
    const NewBeltPackItemPtr item = FindItem(id);
    return item && IsSlotIndexVisible(IndexOf(*item));
}

bool NewBeltPackWidget::IsItemInView(const nstd::string& id) const
{
    return !mAutoHide && IsSlotVisible(id);
}

void NewBeltPackWidget::ScrollBy(int n)
{
    if (n == 0)
        return;
    const int first = mFirst + n;
    if ((n < 0 && first < 0) || (n > 0 && GetItemCount() - first < mSettings.visibleSlots))
        return;
    mFirst = first;
}

void NewBeltPackWidget::ClampScroll(bool toEnd)
{
    const int count = GetItemCount();
    const int max = mSettings.visibleSlots;
    if (toEnd) {
        // Never before the first item, or the bar would stay scrolled into empty slots.
        if (count + mFirst + 1 > max)
            mFirst = std::max(count - max + 1, 0);
        return;
    }
    if (mAction)
        return;
    if (mFirst < 0)
        ScrollBy(1);
    else if (count < max + mFirst)
        ScrollBy(-1);
}

void NewBeltPackWidget::UpdateScroll(float dt)
{
    const float target = TargetScroll();
    if (mScroll == target)
        return;
    const float distance = std::fabs(mScroll - target);
    const float step = std::min(distance * 10.0f * dt, distance);
    mScroll += mScroll < target ? step : -step;
    if (distance < 0.5f)
        mScroll = target;
}

bool NewBeltPackWidget::ScrollToItem(const nstd::string& id, bool instant)
{
    const NewBeltPackItemPtr item = FindItem(id);
    if (IsScrolling() || !item)
        return false;
    if (mAutoHide)
        Move(0.0f, true, false);
    const int index = IndexOf(*item);
    if (index == mFirst)
        return false;
    int d = index - mFirst;
    if (d > mSettings.visibleSlots - 1)
        d = d + 1 - mSettings.visibleSlots;
    ScrollBy(d);
    if (instant)
        UpdateScroll(100.0f);
    return true;
}

void NewBeltPackWidget::SetItemEnabled(const nstd::string& levelPath, bool enabled)
{
    HoldFromNow();
    if (!enabled && !mLockOverride)
        mSavedAutoHide = mAutoHide;
    mLockOverride = !enabled;
    mAutoHide = false;
    CMovingWidget::SetAutoHide(false);
    for (const NewBeltPackItemPtr& item : mItems) {
        if (!item->Info()->level_path.empty() && item->Info()->level_path == levelPath) {
            item->enabled = enabled;
            break;
        }
    }
    if (enabled) {
        mAutoHide = mSavedAutoHide;
        CMovingWidget::SetAutoHide(mSavedAutoHide);
        VisitLocks(!mSavedAutoHide);
    }
}

void NewBeltPackWidget::SetAutoHide(bool autoHide)
{
    if (HideRequested())
        return;
    if (!mLockOverride) {
        mAutoHide = autoHide;
        CMovingWidget::SetAutoHide(autoHide);
        VisitLocks(!autoHide);
        return;
    }
    mSavedAutoHide = mLockToggle;
    mLockToggle = !mLockToggle;
    VisitLocks(!mLockToggle);
}

void NewBeltPackWidget::VisitLocks(bool locked)
{
    LockButtonVisitor visitor(locked, nstd::string());
    for (const GuiNodeButtonPtr& button : mButtons)
        button->Accept(visitor);
}

void NewBeltPackWidget::OnEvent(GameEvent_BeltPack& event)
{
    mQueue.push_back(event);
    // The raiser learns how long the bar needs to come out (the hint waits that long).
    event.delay = mAutoHide ? SlideClock() : 0.0f;
}

void NewBeltPackWidget::OnButton(const nstd::string& name)
{
    if (mSelected)
        return;
    if (name == "lock")
        SetAutoHide(!mAutoHide);
    else if (name == "left")
        ScrollBy(-1);
    else if (name == "right")
        ScrollBy(1);
}

void NewBeltPackWidget::SetAppearing(const nstd::string& id, int count)
{
    mAppearingId = id;
    mAppearCount = count;
}

void NewBeltPackWidget::ExecuteAction(const GameEvent_BeltPack& action)
{
    switch (action.action) {
    case kShowBar:
        HoldFromNow();
        break;
    case GameEvent_BeltPack::kBorn: {
        // An item the catalogue does not know cannot be shown.
        if (!FindCatalogueInfo(action.id))
            break;
        const NewBeltPackItemPtr held = FindItem(action.id);
        mPendingAppear = action.id;
        SetAppearing(action.id, held ? held->owned + 1 : 1);
        mAction = new Appear(*this, { kCentreX, kCentreY }, action.id);
        break;
    }
    case GameEvent_BeltPack::kBornNoPerformance:
        if (const NewBeltPackItemInfoPtr info = FindCatalogueInfo(action.id); info && !FindItem(action.id))
            AddItem(info, 1);
        break;
    case GameEvent_BeltPack::kDie:
        UseItem(action.id);
        break;
    case GameEvent_BeltPack::kAnimation:
        if (const NewBeltPackItemPtr item = FindItem(action.id); item && item->ScaleNode())
            Zeth::PlayAnimaByName(item->ScaleNode(), action.anima_name, action.play_rate);
        break;
    default:
        break;
    }
}

void NewBeltPackWidget::RunAppeared(const nstd::string& id)
{
    for (const auto& [item, actions] : mAppeared)
        if (item == id)
            actions->Execute();
}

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
    if (mCaption.in)
        mCaption.time = mCaption.fadeOut;
    mCaption.in = false;
}

void NewBeltPackWidget::UpdateCaption(float dt)
{
    const float fade = mCaption.in ? mCaption.fadeIn : mCaption.fadeOut;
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

NewBeltPackItemPtr NewBeltPackWidget::ItemAt(int x, int y) const
{
    if (!mVisible || IsScrolling())
        return nullptr;
    const int w = mSettings.slotWidth;
    for (std::size_t i = 0; i < mItems.size(); ++i) {
        const int index = static_cast<int>(i);
        if (!IsSlotIndexVisible(index))
            continue;
        const TVector2<float> centre = SlotCentre(index);
        const int dx = x - static_cast<int>(centre.x);
        const int dy = y - static_cast<int>(centre.y);
        if (dx * dx + dy * dy < w * w / 4)
            return mItems[i];
    }
    return nullptr;
}

void NewBeltPackWidget::UpdateHover()
{
    if (mSelected)
        return;
    const NewBeltPackItemPtr item = ItemAt(mMouse.mX, mMouse.mY);
    if (!item) {
        if (mHovered)
            mHovered->pointed = false;
        mHovered = nullptr;
        return;
    }
    if (mHovered && mHovered != item)
        mHovered->pointed = false;
    mHovered = item;
    if (!item->pointed)
        PlayByName("MouseEnter");
    item->pointed = true;
}

void NewBeltPackWidget::DetectMerge()
{
    if (mAction || !IsCaptionOut())
        return;
    const auto candidate = [](const NewBeltPackItem& item) {
        return item.IsComplete() && item.Info()->mergeTarget >= 0 && item.owned >= item.Info()->count;
    };
    for (std::size_t i = 0; i < mItems.size(); ++i) {
        if (!candidate(*mItems[i]))
            continue;
        // The first candidate of each target gathers them all; the bar holds a part once at most.
        const int target = mItems[i]->Info()->mergeTarget;
        bool tried = false;
        for (std::size_t j = 0; j < i && !tried; ++j)
            tried = candidate(*mItems[j]) && mItems[j]->Info()->mergeTarget == target;
        if (tried)
            continue;
        vorn::vector<nstd::string> parts;
        for (std::size_t j = i; j < mItems.size(); ++j)
            if (candidate(*mItems[j]) && mItems[j]->Info()->mergeTarget == target)
                parts.push_back(mItems[j]->Info()->id);
        const NewBeltPackItemInfoPtr& result = mCatalogue[static_cast<std::size_t>(target)];
        if (static_cast<int>(parts.size()) != result->partsNeeded)
            continue;
        const NewBeltPackItemPtr held = FindItem(result->id);
        mPendingAppear = result->id;
        SetAppearing(result->id, held ? held->owned + 1 : 1);
        mMergingParts = parts;
        mAction = new MergeItems(*this, parts, result->id, { kCentreX, kCentreY });
        return;
    }
}

void NewBeltPackWidget::RunQueue(float dt)
{
    for (GameEvent_BeltPack& record : mQueue)
        if (record.delay > 0.0f)
            record.delay -= dt;
    const auto ready = std::find_if(mQueue.begin(), mQueue.end(), [](const GameEvent_BeltPack& r) { return r.delay <= 0.0f; });
    if (ready == mQueue.end() || mAction || !IsCaptionOut())
        return;
    const GameEvent_BeltPack record = *ready;
    mQueue.erase(ready);
    ExecuteAction(record);
}

void NewBeltPackWidget::AddedToManager(Quodle::WidgetManager* manager)
{
    SGxWidget::AddedToManager(manager);
    if (!mRestoredAppear.empty()) {
        RunAppeared(mRestoredAppear);
        mRestoredAppear.clear();
        mPendingAppear.clear();
    }
}

void NewBeltPackWidget::UpdateF(float step)
{
    SGxWidget::UpdateF(step);
    const float dt = step * 0.01f;
    UpdateSounds(dt);
    if (const GameApp* app = GameApp::Instance(); app && app->IsPaused())
        return;
    if (mAction && !mAction->Update(dt)) {
        mAction = nullptr;
        mPendingAppear.clear();
        mAppearingId.clear();
        mAppearCount = 1;
        mMergingParts.clear();
    }
    UpdateScroll(dt);
    for (const GuiNodeButtonPtr& button : mButtons) {
        if (button->Name() == "left")
            button->SetDisabled(mFirst < 1);
        else if (button->Name() == "right")
            button->SetDisabled(GetItemCount() - mFirst <= mSettings.visibleSlots);
    }
    bool incomplete = false;
    // Items may leave the bar while they update (a merged part is used up as it arrives).
    mUpdating = mItems;
    const Quodle::TPoint<int> origin = GetAbsPos();
    for (const NewBeltPackItemPtr& item : mUpdating) {
        const int index = IndexOf(*item);
        if (index < 0)
            continue;
        const TVector2<float> slot = SlotCentre(index);
        item->Update(dt, { slot.x + static_cast<float>(origin.mX), slot.y + static_cast<float>(origin.mY) });
        incomplete = incomplete || !item->IsComplete();
    }
    mUpdating.clear();
    // The bar stays out while items arrive or merge, so that their slots can show.
    Move(dt, incomplete || mAction, mSelected != nullptr);
    UpdateHover();
    ClampScroll(false);
    DetectMerge();
    RunQueue(dt);
    UpdateCaption(dt);
}

void NewBeltPackWidget::Draw(Quodle::Graphics& g)
{
    const float gathered = pending;
    const auto drawTree = [&](Quodle::Graphics& context, Zeth::SGxNode* node) {
        pending = gathered;
        Zeth::DrawNodeTree(*this, &context, node);
    };
    if (mBack)
        drawTree(g, mBack.get());

    // Items at rest in their slots, their pictures placed on the screen.
    const Quodle::TPoint<int> origin = GetAbsPos();
    const Vector3 toBar { -static_cast<float>(origin.mX), -static_cast<float>(origin.mY), 0.0f };
    const int w = mSettings.slotWidth;
    mResting->RemoveAllChildren();
    mMoving->RemoveAllChildren();
    for (std::size_t i = 0; i < mItems.size(); ++i) {
        const NewBeltPackItem& item = *mItems[i];
        const int index = static_cast<int>(i);
        bool near = false;
        for (int k = index - 3; k <= index + 1 && !near; ++k)
            near = IsSlotIndexVisible(k);
        if (near && item.shown > 0 && item.enabled && item.PositionNode())
            mResting->AddChild(item.PositionNode());
        if (near && item.JumpNode())
            mResting->AddChild(item.JumpNode());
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

void NewBeltPackWidget::Resize(int x, int y, int width, int height)
{
    SGxWidget::Resize(x, y, width, height);
}

void NewBeltPackWidget::MouseLeave()
{
    mMouse = { -1, -1 };
}

void NewBeltPackWidget::MouseMove(int x, int y)
{
    mMouse = { x, y };
}

void NewBeltPackWidget::MouseDown(int x, int y, int button, int clicks)
{
    const Quodle::TPoint<int> origin = GetAbsPos();
    const GameEvent_MouseClick click
        = Zeth::RaiseEvent(GameEvent_MouseClick { 1, 1, x + origin.mX, y + origin.mY, button, clicks });
    if (!click.allowed)
        return;
    const NewBeltPackItemPtr item = ItemAt(x, y);
    if (!item) {
        if (mSelected)
            SelectItem(nstd::string());
        return;
    }
    if (button != 0) {
        if (vorn::gDeveloperMode && gamelib::PropertyBool("RightClickKillBPObject")) {
            GameEvent_BeltPack use;
            use.action = GameEvent_BeltPack::kDie;
            use.id = item->Info()->id;
            OnEvent(use);
        }
        return;
    }
    if (item->Info()->IsJumpItem()) {
        if (!item->enabled)
            return;
        ObjectActionEvent jump;
        jump.name = item->Info()->level_path;
        jump.kind = 1;
        jump.values[0] = -1.0f;
        Zeth::RaiseEvent(jump);
        return;
    }
    if (mSelected) {
        SelectItem(nstd::string());
        return;
    }
    item->pointed = false;
    SelectItem(item->Info()->id);
    PlayByName("MouseDown");
}

void NewBeltPackWidget::MouseUp(int x, int y, int button, int clicks)
{
    const Quodle::TPoint<int> origin = GetAbsPos();
    Zeth::RaiseEvent(GameEvent_MouseClick { 1, 0, x + origin.mX, y + origin.mY, button, clicks });
}

void NewBeltPackWidget::CollectTooltips(
    vorn::vector<nstd::string>& texts, vorn::vector<Quodle::TPoint<int>>& points, bool all) const
{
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
