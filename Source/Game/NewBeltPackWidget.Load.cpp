// Building the belt pack: its description file with the bar's objects, slots, buttons and the
// location's item catalogue, and its contents kept in the location's saved state.

#include "Game/NewBeltPackWidget.h"

#include "Game/LoadTextedObject.h"
#include "Game/LocationStrings.h"
#include "Game/SavedLocation.h"
#include "Gui/LockButton.h"

#include "GameObjects/ContentErrors.h"
#include "Profile/ProfileManager.h"

#include "gamelib/AppProperty.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_zeth/anim/SerializeColor.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/core/Generator.h"
#include "vorn/vfs/Vfs.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Bounds of the slots' count, width and place (in pixels): far beyond any screen, well within int.
constexpr int kMostSlots = 4096;
constexpr int kMostSlotWidth = 4096;
// At these bounds, 4096 slots of 4096 pixels plus the offset come to 16,777,216 + 1,048,576, about
// 17.8 million, against an int's 2,147 million.
constexpr int kMostSlotOffset = 1 << 20;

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
    // An empty name gives null without trying to load. The node sits at half the given size: a bar
    // of 800 by 100 has it at (400, 50).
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

// The order matters: the description fills the buttons, background and catalogue that the later
// steps use, and RestoreState comes last because saved items are indexes into that catalogue. The
// groups have to be declared before the position nodes that take them, since members are
// initialised in order of declaration.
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
    std::shared_ptr<std::istream> input
        = vorn::vfs::OpenStream(path.c_str(), vorn::vfs::kOpenRead, vorn::vfs::kXmlFile);
    if (input) {
        VFS::LoaderXml archive(*input, path.c_str());
        if (archive.HasError())
            ReportUnreadableXml(archive, path);
        VFS::ArchiveSection root(archive, "BeltPack");
        // A file that cannot be parsed, or that has no BeltPack root, leaves the bar without
        // objects, buttons or catalogue, and RestoreState then adds no items.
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
    // Released here, while the bar's other members still exist: each item keeps a reference to
    // mSettings.
    mItems.clear();
}

// The root's attributes come first because later steps build on them: rect sets the size that
// centres back_obj and front_obj, and the place from which Hiding measures its offset. The child
// sections are then taken in file order, and unknown names are passed over.
void NewBeltPackWidget::ReadDescription(VFS::IOArchive& archive)
{
    Quodle::TRect<int> rect;
    // The rect gives the centre, while Resize takes the corner: a centre of (512, 700) with a size
    // of 1024 by 136 puts the corner at (0, 632).
    if (VFS::SerializeAttrib(archive, "rect", rect))
        Resize(rect.mX - rect.mWidth / 2, rect.mY - rect.mHeight / 2, rect.mWidth, rect.mHeight);
    nstd::string name;
    ReadAttribute(archive, "back_obj", name);
    mBack = BarObject(name, mWidth, mHeight);
    // Cleared before each reuse, so an attribute left out of the file does not pass the previous
    // object's name on.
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
            // UpdateCaption clamps its clock between 0 and these times, and std::clamp requires an
            // upper bound that is not below the lower one.
            mSettings.fadeOut = std::max(mSettings.fadeOut, 0.0f);
            ReadAttribute(archive, "scale_start", mSettings.scaleStart);
            ReadAttribute(archive, "scale_finish", mSettings.scaleFinish);
            ReadAttribute(archive, "vis_start", mSettings.visStart);
            ReadAttribute(archive, "vis_finish", mSettings.visFinish);
            nstd::string caption;
            ReadAttribute(archive, "item", caption);
            // The caption is a visibility node over a position node over the object. It starts at
            // visibility 0, and root is set only when the object loads, which is what the caption
            // methods test.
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
            // The file's offset may be any integer: the hidden place stops at the ends of the type.
            const auto moved = [](int from, int by) {
                // The sum is made in 64 bits, where two ints cannot overflow, and only then cut
                // back: 2,147,483,000 + 1,000 becomes 2,147,483,647.
                return static_cast<int>(std::clamp<std::int64_t>(std::int64_t { from } + by,
                    std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
            };
            if (offset.mX != 0 || offset.mY != 0)
                SetMotion({ mX, mY }, { moved(mX, offset.mX), moved(mY, offset.mY) }, time, delay);
        } else if (archive.IsSection("Slots")) {
            // Defaults for attributes the section leaves out, so they have to be set before the
            // reads.
            mSettings.slotWidth = 60;
            mSettings.visibleSlots = 8;
            ReadAttribute(archive, "max", mSettings.visibleSlots);
            ReadAttribute(archive, "text_color", mSettings.textColor);
            ReadAttribute(archive, "offset", mSettings.slotOffset);
            ReadAttribute(archive, "width", mSettings.slotWidth);
            // The slots' geometry is worked out in int from these: a file's far-off values stop at
            // sizes that keep every slot's place within the type.
            mSettings.visibleSlots = std::clamp(mSettings.visibleSlots, 0, kMostSlots);
            mSettings.slotWidth = std::clamp(mSettings.slotWidth, 0, kMostSlotWidth);
            mSettings.slotOffset.mX = std::clamp(mSettings.slotOffset.mX, -kMostSlotOffset, kMostSlotOffset);
            mSettings.slotOffset.mY = std::clamp(mSettings.slotOffset.mY, -kMostSlotOffset, kMostSlotOffset);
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

// The first loop collects this location's entries, the second links parts to wholes. The links
// have to wait for the full list, because a part may stand before the item it belongs to.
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
            // The inner block closes the Appeared section before the loop moves on to the next
            // Item. The actions are kept only if LoadActions succeeds, and RunAppeared later finds
            // them by the item's id.
            VFS::ArchiveSection appeared(archive, "Appeared");
            boost::intrusive_ptr<GameEvents> actions(new GameEvents);
            if (appeared && actions->LoadActions(archive, info->id, nstd::string(), kBeltPackFolder))
                mAppeared.push_back({ info->id, actions });
        }
        // The position in this list is what SaveState writes and RestoreState reads, so inserting
        // or reordering a location's items in the file makes existing saves point at other items.
        mCatalogue.push_back(info);
    }
    const boost::intrusive_ptr<StringTable> texts = ReadLocationStrings(mLocation);
    for (const NewBeltPackItemInfoPtr& info : mCatalogue) {
        if (!info->tooltip.empty())
            info->tooltip = texts->GetByString(info->tooltip);
        if (!info->child.empty())
            info->mergeTarget = FindCatalogueIndex(info->child);
        // Three entries whose child is the item at index 5 each get mergeTarget 5 and bring that
        // item's partsNeeded to 3; DetectMerge starts the merge only when exactly that many parts
        // are ready.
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
    // The save may have been written with another catalogue, so indexes outside the current one
    // are skipped.
    for (const auto& [index, count] : saved->BeltPackItems)
        if (index >= 0 && index < static_cast<std::int32_t>(mCatalogue.size()))
            AddItem(mCatalogue[static_cast<std::size_t>(index)], count);
    for (const GameEvent_BeltPack& record : saved->GE_BeltPackItems)
        mQueue.push_back(record);
    // Copied to mPendingAppear as well, since that is the member SaveState writes: a save made
    // while it still holds the id keeps it.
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
    // What is saved is owned, not shown, so a piece in the player's hand or still in flight
    // counts.
    for (const NewBeltPackItemPtr& item : mItems)
        pairs.push_back({ FindCatalogueIndex(item->Info()->id), item->owned });
    // Parts being merged give way to their result: with A and B merging into C, which is not held
    // yet, the pairs of A and B go and C is added with 1. A part that has already left the bar is
    // simply not found.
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
        // mAppearCount is a total, not an increment, so it does not matter whether the action has
        // already added the piece: with 2 owned before, the entry becomes 3 either way.
        if (found != pairs.end())
            found->second = mAppearCount;
        else if (appearing >= 0)
            pairs.push_back({ appearing, mAppearCount });
    }
    saved->BeltPackItemBorning = mPendingAppear;
    // Records keep their remaining delay, which RunQueue counts down in place: one queued with 5
    // seconds and saved after 2 comes back with 3.
    saved->GE_BeltPackItems = mQueue;
}
