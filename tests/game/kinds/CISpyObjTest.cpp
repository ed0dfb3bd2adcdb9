/*
 * Checks the hidden objects that a player finds from a list: when they can be clicked, what they
 * report once found, and which particles then play. RunInSpyList puts a vase into play,
 * SetSourcePath settles the path of its particle mask, and Finish or a setDone event completes it.
 * The mask has to be settled before the vase is finished, or no particles start. Events are read
 * back from one recorder, particles from the children of the object's group node.
 */
#include "game/kinds/KindsFixture.h"

#include "GameObjects/CISpyObj.h"

#include "vorn/_zeth/psys/PSystemRes.h"
#include "vorn/_zeth/sg/SGxPSys.h"

#include <gtest/gtest.h>

using namespace game_testing;

namespace {

std::string Vase(const std::string& attributes = "", const std::string& children = "")
{
    // The box runs from 100 to 120 on both axes with its centre at (110, 110), the point that the
    // clicks and particles are measured against.
    return R"(<GameObject name="Vase" cursor_id="CURSOR_HAND" )" + attributes + R"(>
        <Collision rect="100 100 20 20"><CollisionRect center="110 110" wh="20 20"/></Collision>
        <State/>)" + children + R"(<Done><TaskList id="vase done"/></Done></GameObject>)";
}

class CISpyObjTest : public KindsTest {
protected:
    boost::intrusive_ptr<CISpyObj> AddVase(const std::string& attributes = "", const std::string& children = "")
    {
        // Each call adds another object named Vase and starts the level, so one test can build
        // several in turn.
        boost::intrusive_ptr<CISpyObj> vase = Add<CISpyObj>(Vase(attributes, children), GameObject::kSpyObj);
        Start();
        return vase;
    }
    std::vector<boost::intrusive_ptr<Zeth::SGxPSys>> Particles(const GameObject& object)
    {
        std::vector<boost::intrusive_ptr<Zeth::SGxPSys>> found;
        // Looks at direct children only; a particle system placed deeper in the tree would not be
        // counted.
        for (const Zeth::SGxNodePtr& child : object.GetGroupNode()->Children()) {
            if (auto* system = dynamic_cast<Zeth::SGxPSys*>(child.get()))
                found.emplace_back(system);
        }
        return found;
    }
    // Both event types share one recorder so that Kinds can show their order relative to each
    // other.
    EventRecorderOf<GameEvent_TaskList, GameEvent_CISpyObj_isDone> finds;
};

TEST_F(CISpyObjTest, PlaysOnlyWhileListedAndShowsNoCursorOfItsOwn)
{
    boost::intrusive_ptr<CISpyObj> vase = AddVase("", R"(<SpyList><TaskList id="listed"/></SpyList>)");
    // The XML asks for CURSOR_HAND, yet a spy object gives -1; the plain object built from the
    // same XML below gives 1.
    EXPECT_EQ(vase->GetCursorId(), -1);
    EXPECT_FALSE(vase->IsEnabled());
    EXPECT_FALSE(vase->IsClickable({ 110.0f, 110.0f }));
    // With false the vase becomes enabled but its SpyList reaction stays silent.
    CISpyObj::RunInSpyList(*vase, false);
    EXPECT_TRUE(vase->IsEnabled());
    EXPECT_TRUE(finds.Kinds().empty());
    // The reaction runs on every call with true, even when the vase is already listed, hence two
    // events.
    CISpyObj::RunInSpyList(*vase, true);
    CISpyObj::RunInSpyList(*vase, true);
    EXPECT_EQ(finds.Of<GameEvent_TaskList>().size(), 2u);

    // An object of another kind that a list names only runs the reaction it has.
    GameObjectPtr plain = level.Add(Vase("", R"(<SpyList><TaskList id="listed"/></SpyList>)"));
    finds.Clear();
    CISpyObj::RunInSpyList(*plain, true);
    EXPECT_TRUE(finds.Kinds().empty());
    EXPECT_EQ(plain->GetCursorId(), 1);
}

TEST_F(CISpyObjTest, TheOwnParticleIsReadOnlyWhenAskedFor)
{
    struct Case {
        const char* attributes;
        const char* particle;
        const char* mask;
    };
    // The names count only together with use_own_particle="true". Turned on without a name, it
    // still leaves PS_OWN_IPSY and an empty mask.
    for (const Case& entry : {
             Case { "", "PS_OWN_IPSY", "" },
             Case { R"(own_particle="STARS" own_particle_mask="mask")", "PS_OWN_IPSY", "" },
             Case { R"(use_own_particle="false" own_particle="STARS")", "PS_OWN_IPSY", "" },
             Case { R"(use_own_particle="true" own_particle="STARS" own_particle_mask="m.png")", "PS_STARS", "m.png" },
             Case { R"(use_own_particle="true")", "PS_OWN_IPSY", "" },
         }) {
        boost::intrusive_ptr<CISpyObj> vase = AddVase(entry.attributes);
        ASSERT_TRUE(vase->GetOwnDoneParticle()) << entry.attributes;
        EXPECT_EQ(vase->GetOwnDoneParticle()->particleName, entry.particle) << entry.attributes;
        EXPECT_EQ(vase->GetOwnDoneParticle()->mask, entry.mask) << entry.attributes;
    }
}

TEST_F(CISpyObjTest, TheMaskIsResolvedOnceAgainstTheObjectsPath)
{
    boost::intrusive_ptr<CISpyObj> plain = AddVase();
    plain->SetSourcePath("locations\\Manor\\Hall\\vase");
    // The second path is ignored, because the mask was settled by the first.
    plain->SetSourcePath("locations\\Manor\\Hall\\other");
    EXPECT_EQ(plain->GetOwnDoneParticle()->mask, "locations\\Manor\\Hall\\vase");

    boost::intrusive_ptr<CISpyObj> masked = AddVase(R"(use_own_particle="true" own_particle_mask="vase_mask")");
    masked->SetSourcePath("locations\\Manor\\Hall\\vase");
    // A named mask takes the place of the last part of the path, so "vase" becomes "vase_mask" in
    // the same folder; without one the object's whole path serves as the mask.
    EXPECT_EQ(masked->GetOwnDoneParticle()->mask, "locations\\Manor\\Hall\\vase_mask");

    // Found before the level is set up: the mask stays as it was, and no particle plays again.
    boost::intrusive_ptr<CISpyObj> found = AddVase(R"(use_own_particle="true" own_particle_mask="vase_mask")");
    found->Finish();
    found->SetSourcePath("locations\\Manor\\Hall\\vase");
    EXPECT_FALSE(found->GetOwnDoneParticle()->maskResolved);
    found->Finish();
    // Finish was called twice, but the find is reported the first time only.
    EXPECT_EQ(finds.Of<GameEvent_CISpyObj_isDone>().size(), 1u);
}

TEST_F(CISpyObjTest, AFindIsReportedOnceAfterTheDoneReactionThenItsParticlesStartFromTheMask)
{
    Write("locations/Manor/Hall/vase_mask.png", SolidPicture(30, 10, 0xFFFFFFFFu));
    Mount();
    boost::intrusive_ptr<CISpyObj> vase = AddVase(R"(use_own_particle="true" own_particle_mask="vase_mask.png")");
    vase->SetSourcePath("locations\\Manor\\Hall\\vase");
    CISpyObj::RunInSpyList(*vase, false);
    // A delay of 0 completes the vase at once, so the Finish that follows must add no second pair
    // of events.
    Zeth::RaiseEvent(GameEvent_setDone { "Hall.Vase", 0.0f });
    vase->Finish();
    EXPECT_EQ(finds.Kinds(), (std::vector<std::string> { "GameEvent_TaskList", "GameEvent_CISpyObj_isDone" }));
    EXPECT_EQ(finds.Of<GameEvent_CISpyObj_isDone>()[0].name, "Hall.Vase");
    EXPECT_FALSE(vase->IsInList());

    std::vector<boost::intrusive_ptr<Zeth::SGxPSys>> particles = Particles(*vase);
    ASSERT_EQ(particles.size(), 1u);
    EXPECT_FALSE(particles[0]->stopped);
    EXPECT_EQ(particles[0]->position.x, 110.0f);
    // The extent is half the mask's size: 30 by 10 gives 15 and 5. The system itself sits at the
    // centre of the vase's box, x 110.
    EXPECT_EQ(particles[0]->definition.emitter.shape->Extent().x, 15.0f);
    EXPECT_EQ(particles[0]->definition.emitter.shape->Extent().y, 5.0f);
    // The manifest's definition keeps its own shape for everyone else.
    EXPECT_NE(Zeth::GetPSystem("PS_OWN_IPSY")->emitter.shape->Extent().x, 15.0f);
}

TEST_F(CISpyObjTest, AMaskThatDoesNotLoadLeavesTheDefinitionsShape)
{
    boost::intrusive_ptr<CISpyObj> vase = AddVase();
    vase->SetSourcePath("locations\\Manor\\Hall\\missing");
    vase->Finish();
    std::vector<boost::intrusive_ptr<Zeth::SGxPSys>> particles = Particles(*vase);
    // The path is settled but no such picture was written: one system still plays, with the shape
    // from its definition.
    ASSERT_EQ(particles.size(), 1u);
    EXPECT_EQ(particles[0]->definition.emitter.shape->Extent().x,
        Zeth::GetPSystem("PS_OWN_IPSY")->emitter.shape->Extent().x);

    // Without a mask nothing plays.
    boost::intrusive_ptr<CISpyObj> unresolved = AddVase();
    // SetSourcePath was never called for this one, so its mask is unresolved when it finishes.
    unresolved->Finish();
    EXPECT_TRUE(Particles(*unresolved).empty());
}

} // namespace
