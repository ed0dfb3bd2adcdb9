/*
 * Runs the find list of a hidden-object level from its XML description to the drawn text.
 * LoadISpyXml collects groups into the pool mGroups, and FillSlots, which has to follow once the
 * level holds its objects, ties the entries to those objects and moves groups into mSlots. From
 * then on Update drives the slots through their states and Draw shows the outcome, while OnEvent
 * only marks an entry found and starts its trail. A group sits either in the pool or in a slot.
 * Entries keep plain pointers into the level, which RemoveObject clears.
 */
#include "Game/CISpyObjList.h"

#include "Game/SavedLocation.h"
#include "GameObjects/ContentErrors.h"
#include "GameObjects/GameEvents.h"
#include "GameObjects/GameObject.h"
#include "GameObjects/GameObjectLevel.h"
#include "Profile/LocationState.h"

#include "gamelib/AppProperty.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_quodle/res/XMLElement.h"
#include "vorn/_quodle/res/XMLParser.h"
#include "vorn/_zeth/psys/PSystemRes.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Format.h"
#include "vorn/core/Generator.h"
#include "vorn/core/NumberText.h"
#include "vorn/misc/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

const Zeth::Color CISpyObjList::kOrdinaryColor { 255, 242, 226, 255 };
const Zeth::Color CISpyObjList::kComplexColor { 255, 208, 46, 255 };

namespace {

// Seconds after a find in which UpdateFlight creates the trail and steers it; past them the trail
// is told to stop.
constexpr float kFlightWindow = 0.5f;
// Seconds after a find until SlotText stops counting the object as one still to be found.
constexpr float kFlightOver = 2.0f;
// The diagonal of a 1024 by 768 screen: the longest flight takes 1.1 seconds.
constexpr float kScreenDiagonal = 1280.0f;

nstd::string Attribute(const Quodle::XMLElement& element, const char* name)
{
    const nstd::string* value = element.FindAttribute(name);
    return value ? *value : nstd::string();
}

// Whole numbers separated by blanks or commas; how many were read (at most max).
int ReadInts(const nstd::string& text, int* out, int max)
{
    const char* p = text.c_str();
    int count = 0;
    while (count < max) {
        while (*p == ' ' || *p == ',' || *p == '\t')
            ++p;
        char* end = nullptr;
        // strtol moves end past the digits it took, so an unmoved end means that no number is
        // left. "130, 683" with max 2 fills both places and returns 2; callers compare the result
        // with the count they need before using the numbers.
        const long value = std::strtol(p, &end, 10);
        if (end == p)
            break;
        out[count++] = static_cast<int>(value);
        p = end;
    }
    return count;
}

bool Findable(const GameObject* object)
{
    return object && object->IsVisible();
}

bool FlightOver(const ISpyFlight& flight)
{
    // -1 is the default of a flight that was never started. It is a stored value and not a
    // computed one, so the exact comparison holds; a started flight counts up from 0.
    return flight.time == -1.0f || flight.time > kFlightOver;
}

} // namespace

// The members' present values serve as fallbacks, so the defaults in the header stand where a
// property is missing. LoadISpyXml can later replace the grid, the colours and the font for one
// level.
CISpyObjList::CISpyObjList()
    : mParticles(new Zeth::particle_system_manager)
{
    mStart = gamelib::PropertyPoint("GUI_ISPY_StartPos", mStart);
    mColumnStep = gamelib::PropertyInt("GUI_ISPY_DX", mColumnStep);
    SetColumns("GUI_ISpyRow", gamelib::PropertyInt("GUI_ISpyRow", mRows), mRows);
    SetColumns("GUI_ISpyCol", gamelib::PropertyInt("GUI_ISpyCol", mColumns), mColumns);
    mOrdinary = gamelib::PropertyColor("GUI_ISpyOrdinaryColor", kOrdinaryColor);
    mComplex = gamelib::PropertyColor("GUI_ISpyComplexColor", kComplexColor);
    Zeth::Generator<GameEvent_CISpyObj_isDone>::Connect(this);
    if (Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance())
        mFont = resources->GetFont(mFontId);
}

CISpyObjList::~CISpyObjList() = default;

// Serves rows and columns alike. A refused value leaves the field as it was, so both start at 3
// and stay at 1 or more, which SlotCentre needs for its division.
void CISpyObjList::SetColumns(const char* what, int value, std::int32_t& field) const
{
    // The grid places slot k in row k / columns: a grid without rows or columns cannot hold any.
    if (value < 1) {
        ShowContentError(vorn::Format("Hidden-object list: %s must be at least 1, not %d", what, value));
        return;
    }
    field = value;
}

bool CISpyObjList::LoadISpyXml(GameObjectLevel& level, const nstd::string& folder, const nstd::string& location)
{
    mLevel = &level;
    mLocation = location;
    const nstd::string path = folder + kFileName;
    Quodle::XMLParser parser;
    if (!parser.OpenFile(path)) {
        // A missing list is the level's to do without; one that is there but unreadable is said.
        if (parser.FileFound())
            ReportUnreadableXml(parser);
        return false;
    }
    Quodle::XMLElement element;
    int numbers[4] = {};
    bool listed = false;
    while (parser.NextElement(element)) {
        if (element.kind != Quodle::XMLElement::kStart)
            continue;
        const nstd::string& section = element.section;
        // Stays true once the root element was seen, so a file that parses but has another root
        // still fails after the loop.
        listed = listed || section == "/GameObjects";
        if (section == "/GameObjects/Properties/GUI_ISPY_StartPos") {
            // Both coordinates must be read; otherwise the earlier start position stays whole
            // instead of being half replaced.
            if (ReadInts(Attribute(element, "point"), numbers, 2) == 2)
                mStart = { numbers[0], numbers[1] };
        } else if (section == "/GameObjects/Properties/GUI_ISPY_DX") {
            vorn::StringToInt(Attribute(element, "int"), mColumnStep);
        } else if (section == "/GameObjects/Properties/GUI_ISpyRow"
            || section == "/GameObjects/Properties/GUI_ISpyCol") {
            const bool rows = section == "/GameObjects/Properties/GUI_ISpyRow";
            int value = 0;
            vorn::StringToInt(Attribute(element, "int"), value);
            SetColumns((path + (rows ? ": GUI_ISpyRow" : ": GUI_ISpyCol")).c_str(), value, rows ? mRows : mColumns);
        } else if (section == "/GameObjects/Properties/GUI_ISpyOrdinaryColor"
            || section == "/GameObjects/Properties/GUI_ISpyComplexColor") {
            if (ReadInts(Attribute(element, "rect"), numbers, 4) == 4) {
                const Zeth::Color colour(numbers[0], numbers[1], numbers[2], numbers[3]);
                (section == "/GameObjects/Properties/GUI_ISpyOrdinaryColor" ? mOrdinary : mComplex) = colour;
            }
        } else if (section == "/GameObjects/Properties/GUI_ISpyFontName") {
            mFontId = Attribute(element, "text");
            if (Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance())
                mFont = resources->GetFont(mFontId);
        } else if (section == "/GameObjects/Group") {
            ISpyGroup group;
            group.name = Attribute(element, "name");
            // Shown as it stands only for a group with fewer than two entries; SlotText builds the
            // text of larger ones.
            group.text = level.Translate(group.name);
            group.imperative = Attribute(element, "Imperative") == "True";
            vorn::StringToInt(Attribute(element, "Priority"), group.priority);
            mGroups.push_back(group);
        } else if (section == "/GameObjects/BackToLevel") {
            mBackToLevel = Attribute(element, "LevelName");
        } else if (section == "/GameObjects/Group/Object" || section == "/GameObjects/Object") {
            const nstd::string name = Attribute(element, "name");
            if (mGroups.empty() || section == "/GameObjects/Object") {
                ShowContentError(ShownFileName(path) + ": object '" + name + "' stands outside any group");
                continue;
            }
            // An object joins the group read last, so the order of the file matters, and the check
            // above keeps back() off an empty pool. The name is qualified with the level's name
            // because FillSlots compares it with the names of the level's objects.
            mGroups.back().objects.push_back({ QualifyName(name, level.GetLevelName()) });
            ++mObjectCount;
        }
    }
    // What was read before the parser stopped stays in the list.
    if (parser.HasFailed() || !listed) {
        ReportUnreadableXml(parser, "no \"GameObjects\" element");
        return false;
    }
    return true;
}

int CISpyObjList::LineSpacing() const
{
    return mFont ? mFont->mHeight + mFont->mLineSpacingOffset : 0;
}

Quodle::TPoint<int> CISpyObjList::SlotCentre(std::size_t index) const
{
    // Slots fill the grid row by row. With the default start of 130, 683, a column step of 280 and
    // 3 columns, slot 4 is row 1, column 1: x is 130 + 280 + 140 = 550, and with a line spacing of
    // 24, y is 683 + 24 + 12 = 719.
    const int k = static_cast<int>(index);
    const int row = k / mColumns;
    const int column = k % mColumns;
    const int spacing = LineSpacing();
    return { mStart.mX + mColumnStep * column + mColumnStep / 2, mStart.mY + row * spacing + spacing / 2 };
}

Zeth::Color CISpyObjList::GroupColour(const ISpyGroup& group, int found, int findable) const
{
    // A negative found asks for a fresh count over the entries; otherwise the caller's two counts
    // are taken as they are.
    if (found < 0) {
        found = 0;
        findable = 0;
        for (const ISpyEntry& entry : group.objects) {
            if (entry.name.empty() || entry.found)
                ++found;
            else if (Findable(entry.object))
                ++findable;
        }
    }
    // The ordinary colour means that whatever is still missing can be found now. Of 3 entries with
    // 1 found, 2 findable ones give the ordinary colour, and 1 findable gives the complex one.
    return findable == static_cast<int>(group.objects.size()) - found ? mOrdinary : mComplex;
}

ISpySlot CISpyObjList::MakeSlot(ISpyGroup& group, bool runReactions, std::int32_t state) const
{
    int findable = 0;
    for (ISpyEntry& entry : group.objects) {
        if (!entry.object || entry.found)
            continue;
        // Visibility is asked only after this call, so the colour takes in whatever the call
        // changes on the object.
        CISpyObj::RunInSpyList(*entry.object, runReactions);
        findable += Findable(entry.object) ? 1 : 0;
    }
    ISpySlot slot;
    // Copies just the group part; the slot's own fields keep their defaults, so progress starts at
    // 0.
    static_cast<ISpyGroup&>(slot) = group;
    // One flight for each entry: OnEvent uses the entry's index for both vectors.
    slot.flights.resize(group.objects.size());
    slot.state = state;
    slot.colour = GroupColour(group, 0, findable);
    return slot;
}

void CISpyObjList::FillSlots()
{
    if (!mLevel)
        return;
    const int count = static_cast<int>(mGroups.size());
    // The random part orders groups of equal priority without letting a lower priority overtake a
    // higher one. With 4 groups, priority 2 becomes 8 to 11 and priority 1 becomes 4 to 7.
    for (ISpyGroup& group : mGroups)
        group.priority = group.priority * count + vorn::RandomInt(0, count - 1);
    std::stable_sort(mGroups.begin(), mGroups.end(),
        [](const ISpyGroup& a, const ISpyGroup& b) { return a.priority > b.priority; });

    const auto& objects = mLevel->GetObjects();
    for (ISpyGroup& group : mGroups) {
        for (ISpyEntry& entry : group.objects) {
            const auto object = std::find_if(objects.begin(), objects.end(),
                [&](const boost::intrusive_ptr<GameObject>& o) { return o->GetName() == entry.name; });
            entry.object = object != objects.end() ? object->get() : nullptr;
            // An entry whose object is not in the level counts as found; otherwise its group could
            // never be completed.
            if (!entry.object || entry.object->IsFinished()) {
                entry.found = true;
                ++mFoundCount;
            }
        }
    }
    const auto allFound = [](const ISpyGroup& group) {
        return std::all_of(group.objects.begin(), group.objects.end(), [](const ISpyEntry& e) { return e.found; });
    };
    // A group without any entries goes too, since all_of is true for an empty range.
    mGroups.erase(std::remove_if(mGroups.begin(), mGroups.end(), allFound), mGroups.end());

    const std::size_t capacity = static_cast<std::size_t>(mRows) * static_cast<std::size_t>(mColumns);
    vorn::vector<nstd::string> saved;
    if (LocationState* state = EditSavedLocation(mLocation))
        if (const LevelState* level = state->GetLevelState(mLevel->GetLevelName()))
            saved = level->SpyList;
    // Groups that were on show at the last save come first, in pool order and not in their former
    // slot order. The index moves on only when nothing is erased, because erasing shifts the next
    // group into place i.
    for (std::size_t i = 0; i < mGroups.size() && mSlots.size() < capacity;) {
        ISpyGroup& group = mGroups[i];
        if (std::find(saved.begin(), saved.end(), group.name) == saved.end()) {
            ++i;
            continue;
        }
        for (ISpyEntry& entry : group.objects)
            if (!entry.object || entry.object->IsFinished())
                entry.found = true;
        if (!allFound(group)) {
            ISpySlot slot = MakeSlot(group, false, ISpySlot::kShown);
            // Counted again because a restored group can hold entries already found, which
            // MakeSlot leaves out of its count.
            slot.colour = GroupColour(slot, -1, 0);
            mSlots.push_back(slot);
        }
        // The slot holds its own copy, so the group leaves the pool, and so does one that turned
        // out to be finished. The reference to it must not be used after this.
        mGroups.erase(mGroups.begin() + static_cast<std::ptrdiff_t>(i));
    }
    while (mSlots.size() < capacity && !mGroups.empty()) {
        mSlots.push_back(MakeSlot(mGroups.front(), true, ISpySlot::kShown));
        mGroups.erase(mGroups.begin());
    }
}

nstd::string CISpyObjList::SlotText(const ISpySlot& slot) const
{
    const int entries = static_cast<int>(slot.objects.size());
    if (entries < 2)
        return slot.text;
    int remaining = entries;
    // A found object is still counted while its trail is under way. Of 3 entries with one found,
    // the text says 3 at a flight time of 0.4 and 2 at 2.1; an entry found without a flight is
    // taken off at once.
    for (std::size_t i = 0; i < slot.objects.size(); ++i)
        if (slot.objects[i].found && (i >= slot.flights.size() || FlightOver(slot.flights[i])))
            --remaining;
    // A completed group keeps showing 1 while it is struck out and fades, so no key ending in "_0"
    // is ever looked up.
    remaining = std::max(remaining, 1);
    const nstd::string key = vorn::Format("%s_%d", slot.name.c_str(), remaining);
    return vorn::Format("%d %s", remaining, (mLevel ? mLevel->Translate(key) : key).c_str());
}

void CISpyObjList::Emit(const char* id, const TVector2<float>& at, boost::intrusive_ptr<Zeth::SGxPSys>* out)
{
    // Without a definition, out stays untouched, so a flight that asked for a trail still has a
    // null particle and UpdateFlight asks again on the next frame of its window.
    const Zeth::ParticleDefinitionPtr definition = Zeth::GetPSystem(id);
    if (!definition) {
        if (vorn::gDeveloperMode) {
            const bool track = std::string(id) == "PS_ISPY_TRACK";
            GAME_DEVELOPER_MESSAGE(nstd::string(track ? "Can't find ParticleSystem " : "Can't find ParticleSystem  ") + id);
        }
        return;
    }
    boost::intrusive_ptr<Zeth::SGxPSys> system(new Zeth::SGxPSys(*definition, at, -200.0f));
    // The manager holds the system from here on; a caller that passes out shares it in order to
    // move and stop it.
    mParticles->AddChild(system);
    if (out)
        *out = system;
}

void CISpyObjList::OnEvent(GameEvent_CISpyObj_isDone& event)
{
    // Only groups in slots are searched, and the first entry with the name ends the search. An
    // object whose group still waits in the pool is picked up later through IsFinished.
    for (ISpySlot& slot : mSlots) {
        for (std::size_t i = 0; i < slot.objects.size(); ++i) {
            ISpyEntry& entry = slot.objects[i];
            if (!(entry.name == event.name))
                continue;
            if (entry.object && entry.object->GetKind() == GameObject::kSpyObj) {
                const Vector3 position = entry.object->GetPos();
                TVector2<float> start { position.x, position.y };
                if (const Object_ContainerPtr& picture = entry.object->GetSceneObject()) {
                    // The picture's rectangle is relative to the object's position, so the trail
                    // begins at its corner and not at the object's origin.
                    const Quodle::TRect<int> rect = picture->GetRect();
                    start.x += static_cast<float>(rect.mX);
                    start.y += static_cast<float>(rect.mY);
                }
                ISpyFlight& flight = slot.flights[i];
                flight.start = start;
                flight.time = 0.0f;
                Emit("PS_ISPY", start);
                // Sets the slot back to the start of the strike-through even if an earlier find of
                // the same group is still being animated.
                slot.state = ISpySlot::kFound;
                slot.progress = 0.0f;
            }
            entry.found = true;
            ++mFoundCount;
            return;
        }
    }
}

void CISpyObjList::UpdateFlight(ISpyFlight& flight, const Quodle::TPoint<int>& target, float dt)
{
    flight.time += dt;
    if (flight.time >= 0.0f && flight.time <= kFlightWindow) {
        // The first frame inside the window creates the trail and fixes its curve; the later ones
        // only move it along.
        if (!flight.particle) {
            Emit("PS_ISPY_TRACK", flight.start, &flight.particle);
            const TVector2<float> end { static_cast<float>(target.mX), static_cast<float>(target.mY) };
            const float distance = std::hypot(end.x - flight.start.x, end.y - flight.start.y);
            // The trail leaves sideways, towards the slot, and comes down onto it from above.
            const float side = end.x >= flight.start.x ? 0.3f : -0.3f;
            // The clamp keeps the second control point between 0 and 1024 across the screen,
            // however long the flight is.
            const float dx = std::clamp(side * distance, -flight.start.x, 1024.0f - flight.start.x);
            const float a = -end.y, b = -0.4f * distance, c = end.y - 768.0f;
            // Takes the middle one of a, b and c. For a slot at y 700 and a distance of 500 they
            // are -700, -200 and -68, so dy is -200 and the third control point lies at y 500.
            const float dy = std::max(std::min(a, b), std::min(std::max(a, b), c));
            flight.p0 = flight.start;
            flight.p1 = { flight.start.x + dx, flight.start.y };
            flight.p2 = { end.x, end.y + dy };
            flight.p3 = end;
            // A distance of 640 takes 0.55 seconds. The lower limit also keeps the division by
            // duration below from meeting zero when the object lies on its slot.
            flight.duration = std::clamp(distance * 1.1f / kScreenDiagonal, 0.1f, 1.1f);
            flight.elapsed = 0.0f;
        } else {
            flight.elapsed = std::clamp(flight.elapsed + dt, 0.0f, flight.duration);
            const float u = flight.elapsed / flight.duration;
            // Eases the start and the end: a quarter of the time gives about 0.16 of the curve
            // parameter, half the time gives 0.5.
            const float s = 3.0f * u * u - 2.0f * u * u * u;
            const float r = 1.0f - s;
            const float w0 = r * r * r, w1 = 3.0f * s * r * r, w2 = 3.0f * s * s * r, w3 = s * s * s;
            flight.particle->position = { w0 * flight.p0.x + w1 * flight.p1.x + w2 * flight.p2.x + w3 * flight.p3.x,
                w0 * flight.p0.y + w1 * flight.p1.y + w2 * flight.p2.y + w3 * flight.p3.y };
        }
    } else if (flight.particle) {
        // A trail past its window is first told to stop; the flight lets go of it only when its
        // particle list links to nothing but itself.
        if (flight.particle->particles.IsSelfLinked())
            flight.particle = nullptr;
        else
            flight.particle->stopped = true;
    }
}

void CISpyObjList::UpdateSlot(std::size_t index, float dt)
{
    ISpySlot& slot = mSlots[index];
    int found = 0;
    int findable = 0;
    // Counted anew on each update, so objects that finished without an event or were removed are
    // noticed as well.
    for (ISpyEntry& entry : slot.objects) {
        if (!entry.object || entry.found || entry.object->IsFinished()) {
            entry.found = true;
            ++found;
        } else if (Findable(entry.object)) {
            ++findable;
        }
    }
    const bool allFound = found == static_cast<int>(slot.objects.size());
    const Quodle::TPoint<int> centre = SlotCentre(index);
    // Flights run independently of the slot's state. Those still at -1 are skipped, which keeps
    // that mark intact.
    for (std::size_t i = 0; i < slot.objects.size() && i < slot.flights.size(); ++i)
        if (slot.objects[i].found && slot.flights[i].time != -1.0f)
            UpdateFlight(slot.flights[i], centre, dt);
    const Zeth::Color colour = GroupColour(slot, found, findable);
    if (!(colour == slot.colour))
        slot.colour = colour;

    // Progress is the time in seconds spent in the present state; next sets it back to 0 with each
    // change.
    slot.progress += dt;
    const auto next = [&](std::int32_t state) {
        slot.progress = 0.0f;
        slot.state = state;
    };
    const TVector2<float> at { static_cast<float>(centre.mX), static_cast<float>(centre.mY) };
    switch (slot.state) {
    case ISpySlot::kFadingIn:
        if (slot.progress >= 1.0f)
            next(ISpySlot::kShown);
        break;
    case ISpySlot::kFound:
        if (slot.progress >= 0.5f)
            next(ISpySlot::kStrikeGrowing);
        break;
    case ISpySlot::kStrikeGrowing:
        if (slot.progress >= 0.5f)
            next(ISpySlot::kStruckOut);
        break;
    case ISpySlot::kStruckOut:
        // The waits of 0.5, 0.5 and 1 second add up to kFlightOver, so the count in the text falls
        // at about the time the line vanishes from a group with objects left.
        if (slot.progress >= 1.0f) {
            if (!allFound) {
                Emit("PS_NEW_TASK", at);
                next(ISpySlot::kShown);
            } else {
                next(ISpySlot::kFadingOut);
            }
        }
        break;
    case ISpySlot::kFadingOut:
        if (slot.progress >= 0.8f) {
            // The emptied slot stays in mSlots because its index decides its place on the screen.
            // Its blank entries have no object and so count as found.
            ISpySlot empty;
            empty.objects.resize(slot.objects.size());
            empty.flights.resize(slot.flights.size());
            empty.colour = kOrdinaryColor;
            empty.state = ISpySlot::kEmpty;
            slot = empty;
        }
        break;
    case ISpySlot::kEmpty:
        // A short gap comes before the next group. With the pool used up the slot stays empty.
        if (slot.progress >= 0.2f && !mGroups.empty()) {
            // Copied before the erase, which would leave a reference to the front group dangling.
            ISpyGroup group = mGroups.front();
            mGroups.erase(mGroups.begin());
            slot = MakeSlot(group, false, ISpySlot::kFadingIn);
            Emit("PS_NEW_TASK", at);
        }
        break;
    default:
        break;
    }
}

void CISpyObjList::Update(float dt)
{
    for (std::size_t i = 0; i < mSlots.size(); ++i)
        UpdateSlot(i, dt);
}

void CISpyObjList::Draw(Quodle::Graphics& g)
{
    Quodle::Font* font = mFont.get();
    if (!font)
        return;
    const int spacing = LineSpacing();
    const Zeth::Color saved = g.GetColor();
    Quodle::Font* savedFont = g.GetFont();
    g.SetFont(font);
    for (std::size_t i = 0; i < mSlots.size(); ++i) {
        ISpySlot& slot = mSlots[i];
        int alpha = 255;
        if (slot.state == ISpySlot::kEmpty)
            continue;
        // UpdateSlot leaves the fading states at 1 and 0.8 seconds, so alpha stays within 0 to
        // 255. Halfway through fading out, at 0.4 seconds, it is 127.
        if (slot.state == ISpySlot::kFadingIn)
            alpha = static_cast<int>(slot.progress * 255.0f);
        else if (slot.state == ISpySlot::kFadingOut)
            alpha = static_cast<int>((1.0f - slot.progress / 0.8f) * 255.0f);
        slot.colour.alpha = alpha;
        const nstd::string text = SlotText(slot);
        const Quodle::TPoint<int> centre = SlotCentre(i);
        const int width = font->StringWidth(text.c_str(), static_cast<int>(text.size()));
        const int left = centre.mX - width / 2;
        const int baseline = centre.mY - spacing / 2 + font->mAscent + font->mLineSpacingOffset;
        g.SetColor(slot.colour);
        g.DrawStringRaw(text, { left, baseline });
        // Relies on the order of the State values: growing, struck out and fading out stand next
        // to each other.
        if (slot.state >= ISpySlot::kStrikeGrowing && slot.state <= ISpySlot::kFadingOut) {
            // Doubling brings the line to full length at 0.5 seconds, when the state changes. A
            // text 100 wide has a line of 60 at 0.25 seconds, out of 120 with the 10 added on
            // either side.
            const float grown = slot.state == ISpySlot::kStrikeGrowing ? 2.0f * slot.progress : 1.0f;
            const int length = static_cast<int>(static_cast<float>(width + 20) * grown);
            const int y = baseline - (font->mAscent + font->mLineSpacingOffset) / 2;
            g.SetColor(Zeth::Color(235, 60, 0, alpha));
            g.FillRect(left - 10, y, length, 2);
        }
    }
    g.SetColor(saved);
    g.SetFont(savedFont);
}

void CISpyObjList::FinishAnimations()
{
    // A step of a full second satisfies any state's wait, and each update changes the state at
    // most once. Four of them take a completed group from kFound to kEmpty.
    for (int i = 0; i < 4; ++i)
        Update(1.0f);
    for (ISpySlot& slot : mSlots) {
        for (ISpyFlight& flight : slot.flights) {
            if (flight.particle) {
                flight.particle->stopped = true;
                flight.particle = nullptr;
            }
        }
    }
    // Comes last so that it also clears the effects which the updates above have just started.
    mParticles->RemoveAllChildren();
}

void CISpyObjList::RemoveObject(GameObject& object)
{
    const auto drop = [&](ISpyGroup& group) {
        for (ISpyEntry& entry : group.objects) {
            // Must run before the object is destroyed, since the entry's pointer does not keep it
            // alive. The entry then counts as found, so its group can still be completed.
            if (entry.object == &object) {
                entry.found = true;
                entry.object = nullptr;
                return true;
            }
        }
        return false;
    };
    for (ISpyGroup& group : mGroups)
        if (drop(group))
            break;
    for (ISpySlot& slot : mSlots)
        if (drop(slot))
            break;
}

void CISpyObjList::SaveState()
{
    if (!mLevel)
        return;
    LocationState* state = EditSavedLocation(mLocation);
    LevelState* level = state ? state->GetLevelState(mLevel->GetLevelName()) : nullptr;
    if (!level)
        return;
    level->SpyList.clear();
    // Only the names of the groups in slots are stored. FillSlots works out which entries are
    // found from the objects themselves.
    for (const ISpySlot& slot : mSlots)
        level->SpyList.push_back(slot.name);
}
