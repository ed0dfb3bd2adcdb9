#pragma once

// The find list of a hidden-object level: slots at the bottom of the screen, each naming one group
// of objects to find (one object's name, or a count and a plural name). A found object sends a
// particle trail to its slot and strikes its text out; a group found whole fades out and the next
// group of the pool, highest priority first, takes the slot. The list hears of finds through
// GameEvent_CISpyObj_isDone; the heads-up display draws it.

#include "GameObjects/CISpyObj.h"

#include "vorn/_quodle/font/Font.h"
#include "vorn/_zeth/psys/particle_system_manager.h"
#include "vorn/_zeth/sg/SGxPSys.h"
#include "vorn/core/GCRefable.h"
#include "vorn/core/Subscriber.h"
#include "vorn/core/TPoint.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector.h"
#include "vorn/misc/Color.h"

class GameObject;
class GameObjectLevel;

namespace Quodle {
class Graphics;
}

struct ISpyEntry {
    nstd::string name;
    bool found = false;
    GameObject* object = nullptr;
};

struct ISpyGroup {
    nstd::string name;
    vorn::vector<ISpyEntry> objects;
    nstd::string text;
    bool imperative = false;
    std::int32_t priority = 0;
};

// A fly-to trail from a found object to its slot along a cubic Bezier curve.
struct ISpyFlight {
    float time = -1.0f;
    boost::intrusive_ptr<Zeth::SGxPSys> particle;
    TVector2<float> start {};
    TVector2<float> p0 {};
    TVector2<float> p1 {};
    TVector2<float> p2 {};
    TVector2<float> p3 {};
    float duration = 0.0f;
    float elapsed = 0.0f;
};

struct ISpySlot : ISpyGroup {
    enum State : std::int32_t {
        kFadingIn = 0,
        kShown = 1,
        kFound = 2,
        kStrikeGrowing = 3,
        kStruckOut = 4,
        kFadingOut = 5,
        kEmpty = 6,
    };
    float progress = 0.0f;
    Zeth::Color colour;
    vorn::vector<ISpyFlight> flights;
    std::int32_t state = kShown;
};

class CISpyObjList : public Zeth::GCRefable, public Zeth::Subscriber<GameEvent_CISpyObj_isDone> {
public:
    // The list's file in its level's folder.
    static constexpr const char* kFileName = "ISpy.xml";
    static const Zeth::Color kOrdinaryColor;
    static const Zeth::Color kComplexColor;

    CISpyObjList();
    ~CISpyObjList() override;

    // Reads folder + "ISpy.xml"; false when it does not open or does not parse (reported, unless
    // the file is missing). The list saves into the level's state of that location.
    bool LoadISpyXml(GameObjectLevel& level, const nstd::string& folder, const nstd::string& location);
    // Resolves the objects, restores the saved groups and fills the free slots from the pool.
    void FillSlots();
    void Update(float dt);
    void Draw(Quodle::Graphics& g);
    void FinishAnimations();
    void RemoveObject(GameObject& object);
    void SaveState();

    boost::intrusive_ptr<Zeth::particle_system_manager> GetParticleManager() const { return mParticles; }
    const nstd::string& GetBackToLevelName() const { return mBackToLevel; }
    const vorn::vector<ISpySlot>& Slots() const { return mSlots; }
    const vorn::vector<ISpyGroup>& Pool() const { return mGroups; }
    std::int32_t FoundCount() const { return mFoundCount; }
    std::int32_t ObjectCount() const { return mObjectCount; }
    // The text a slot shows now.
    nstd::string SlotText(const ISpySlot& slot) const;
    Quodle::TPoint<int> SlotCentre(std::size_t index) const;

    void OnEvent(GameEvent_CISpyObj_isDone& event) override;

private:
    int LineSpacing() const;
    Zeth::Color GroupColour(const ISpyGroup& group, int found, int findable) const;
    // Puts the group's objects into the list and makes it a slot in the given state.
    ISpySlot MakeSlot(ISpyGroup& group, bool runReactions, std::int32_t state) const;
    void Emit(const char* id, const TVector2<float>& at, boost::intrusive_ptr<Zeth::SGxPSys>* out = nullptr);
    void UpdateFlight(ISpyFlight& flight, const Quodle::TPoint<int>& target, float dt);
    void UpdateSlot(std::size_t index, float dt);
    void SetColumns(const char* what, int value, std::int32_t& field) const;

    boost::intrusive_ptr<Zeth::particle_system_manager> mParticles;
    GameObjectLevel* mLevel = nullptr;
    nstd::string mLocation;
    Quodle::FontPtr mFont;
    vorn::vector<ISpyGroup> mGroups;
    vorn::vector<ISpySlot> mSlots;
    std::int32_t mFoundCount = 0;
    std::int32_t mObjectCount = 0;
    nstd::string mBackToLevel;
    Quodle::TPoint<int> mStart { 130, 683 };
    std::int32_t mColumnStep = 280;
    std::int32_t mRows = 3;
    std::int32_t mColumns = 3;
    Zeth::Color mOrdinary;
    Zeth::Color mComplex;
    nstd::string mFontId = "FONT_SPY_OBJ_LIST";
};

using CISpyObjListPtr = boost::intrusive_ptr<CISpyObjList>;
