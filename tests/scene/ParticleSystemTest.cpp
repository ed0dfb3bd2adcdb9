/*
 * Drives particle systems by hand and checks how they emit, age, draw and leave a scene group. The
 * usual path is a desc filled by Desc, a definition built from it, a system on that definition,
 * then Advance in steps whose births are easy to work out. Results are read from the system itself
 * or from what RecordingRender noted during Draw. The live-particle total and the update and draw
 * switches are static, so a test compares the total with its earlier value and turns a switch back
 * after use.
 */
#include "support/LogCapture.h"

#include "vorn/_quodle/image/MemoryImage.h"
#include "vorn/_zeth/psys/ParticleRandom.h"
#include "vorn/_zeth/psys/particle_system_desc.h"
#include "vorn/_zeth/psys/particle_system_manager.h"
#include "vorn/_zeth/sg/DrawSortVisitor.h"
#include "vorn/_zeth/sg/SGxLink.h"
#include "vorn/_zeth/sg/SGxPSys.h"
#include "vorn/render/RenderInterface.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Zeth;

namespace {

// Takes the place of a real renderer: the state setters do nothing and Draw calls are written
// down. The three lists grow together, so equal indices belong to the same call, while last keeps
// only the latest call's vertices.
class RecordingRender : public vorn::Render {
public:
    void SetColorWriteMask(std::uint32_t, std::uint32_t) override { }
    void SetClipRect(const Rect&) override { }
    void Flush(bool, vorn::Cursor*) override { }
    void Draw(Params&, std::uint32_t code, int count, const vorn::TriVertex* vertices) override
    {
        codes.push_back(code);
        // The mode is noted during the call because the system has put it back to 0 by the time
        // its own Draw returns.
        modes.push_back(mDrawMode);
        vertexCounts.push_back(count);
        last.assign(vertices, vertices + count);
    }

    std::vector<std::uint32_t> codes;
    std::vector<int> modes;
    std::vector<int> vertexCounts;
    std::vector<vorn::TriVertex> last;
};

// Long-lived particles at a given rate, for a given emission time.
particle_system_desc Desc(float rate, float emitTime = -1.0f)
{
    particle_system_desc d;
    d.rate = rate;
    d.emitTime = emitTime;
    // A life of 100 s outlasts the simulated times here, so the count equals the births unless a
    // test shortens it.
    d.particleLifeTime = 100.0f;
    return d;
}

SGxDrawItem Item()
{
    return SGxDrawItem { nullptr, SpriteDrawParams() };
}

TEST(ParticleSystem, RateCarriesFractions)
{
    // 75 births a second make 0.75 a step, so the totals due are 0.75, 1.5, 2.25 and 3. A step
    // rounds to the nearest whole particle and carries the difference, even a negative one: the
    // first step gives 1 and carries -0.25, which leaves 0.5 for the second and no birth.
    particle_system_definition def(Desc(75));
    particle_system system(def, {}, 0, {});
    std::vector<int> counts;
    for (int i = 0; i < 4; ++i) {
        system.Advance(0.01f, Item());
        counts.push_back(system.count);
    }
    EXPECT_EQ(counts, (std::vector<int> { 1, 1, 2, 3 }));
}

TEST(ParticleSystem, StartShifts)
{
    particle_system_desc pre = Desc(10);
    pre.startTimeShift = -3;
    particle_system_definition preDef(pre);
    particle_system prerun(preDef, {}, 0, {});
    // Until the first Advance the clock holds the shift on top of -2000. The pre-run happens
    // inside that call, which leaves the clock at its own 0.01 s.
    EXPECT_FLOAT_EQ(prerun.clock, -2003.0f);
    prerun.Advance(0.01f, Item());
    EXPECT_FLOAT_EQ(prerun.clock, 0.01f);
    EXPECT_EQ(prerun.count, 30) << "three seconds simulated in tenths";

    particle_system_desc late = Desc(10);
    late.startTimeShift = 5;
    particle_system_definition lateDef(late);
    particle_system delayed(lateDef, {}, 0, {});
    // These steps reach 4.9 s, a tenth short of the delay, so rounding in the summed floats cannot
    // decide the result.
    for (int i = 0; i < 49; ++i)
        delayed.Advance(0.1f, Item());
    EXPECT_EQ(delayed.count, 0);
    delayed.Advance(0.2f, Item());
    EXPECT_GT(delayed.count, 0);
}

// A minute's pre-run at the highest rate would make 600,000 births before the first frame: only
// the pre-run's last part runs, and the log says what the file asked for.
TEST(ParticleSystem, APreRunsBirthsAreBoundedAndReported)
{
    testing_support::LogCapture log;
    particle_system_desc d = Desc(10000);
    // At this life about 0.5 * 10000 = 5000 particles are alive at the end, hence the lower bound
    // of 4000. The upper bound is the 2 * 10000 births of the part that is run.
    d.particleLifeTime = 0.5f;
    d.startTimeShift = -60;
    particle_system_definition def(d);
    particle_system system(def, {}, 0, {});
    system.Advance(0.01f, Item());
    EXPECT_FLOAT_EQ(system.clock, 0.01f);
    EXPECT_GT(system.count, 4000) << "the last half second's particles are there";
    EXPECT_LE(system.count, 20000);
    const std::string text = log.Text();
    EXPECT_NE(text.find("a pre-run of 60 s at 10000 births a second would make about 600000 births; its last "
                        "2 s are run"),
        std::string::npos)
        << text;
}

TEST(ParticleSystem, MaximumAndMinimumBoundEmission)
{
    particle_system_desc d = Desc(800);
    d.maxParticles = 10;
    particle_system_definition def(d);
    particle_system system(def, {}, 0, {});
    // 800 * 0.01 = 8 births fit under the maximum; the next step has 800 * 0.00625 = 5 due and
    // room for 2.
    system.Advance(0.01f, Item());
    EXPECT_EQ(system.count, 8);
    system.Advance(0.00625f, Item());
    EXPECT_EQ(system.count, 10) << "2 of the 5 due";

    particle_system_desc few = Desc(0);
    few.minParticles = 4;
    particle_system_definition fewDef(few);
    particle_system filled(fewDef, {}, 0, {});
    filled.Advance(0.01f, Item());
    EXPECT_EQ(filled.count, 4);
}

TEST(ParticleSystem, HugeRatesAndEmittersAddAtMostWhatASystemHolds)
{
    particle_system_desc d = Desc(10000);
    d.squareDependentRate = 10000;
    d.emitterInnerSize = 1e6f;
    d.emitterOuterSize = 1e6f;
    particle_system_definition def(d);
    particle_system system(def, {}, 0, {});
    system.Advance(0.2f, Item());
    EXPECT_EQ(system.count, particle_system_desc::kMaxParticleCount);
    // No particle has died by now, so the count must stay exactly at the limit.
    system.Advance(0.2f, Item());
    EXPECT_EQ(system.count, particle_system_desc::kMaxParticleCount) << "full";
}

TEST(ParticleSystem, EmissionEndsOnTime)
{
    // The second step runs from 0.9 to 1.1 s, but only its first 0.1 s emits: 10 * 0.1 = 1 birth
    // instead of 2. The step after it finds no emission time left and sets stopped.
    particle_system_definition def(Desc(10, 1.0f));
    particle_system system(def, {}, 0, {});
    system.Advance(0.9f, Item());
    EXPECT_FALSE(system.stopped);
    int before = system.count;
    system.Advance(0.2f, Item());
    EXPECT_FALSE(system.stopped) << "the crossing step is shortened, not dropped";
    EXPECT_EQ(system.count - before, 1);
    system.Advance(0.2f, Item());
    EXPECT_TRUE(system.stopped);
    EXPECT_FALSE(system.IsFinished()) << "particles still live";
    system.Clear();
    EXPECT_TRUE(system.IsFinished());
    EXPECT_FALSE(system.Advance(0.1f, Item()));
}

TEST(ParticleSystem, ParticleDiesWhenItsAgeReachesItsLife)
{
    particle_system_desc d = Desc(2);
    d.maxParticles = 1;
    particle_system_definition def(d);
    // Set on the definition, this replaces the 100 s from Desc. The birth step already ages the
    // particle, so two steps of 0.5 s reach 1 s. Another birth is due in the second step, yet the
    // count ends at 0, because the dying particle still holds the only place.
    def.rates.life = { 1.0f, 0.0f };
    particle_system system(def, {}, 0, {});
    int live = particle_system::sLiveParticles;
    system.Advance(0.5f, Item());
    EXPECT_EQ(system.count, 1);
    EXPECT_EQ(particle_system::sLiveParticles, live + 1);
    system.Advance(0.5f, Item());
    EXPECT_EQ(system.count, 0);
    EXPECT_EQ(particle_system::sLiveParticles, live);
}

TEST(ParticleSystem, DrawsCelsColumnByColumn)
{
    boost::intrusive_ptr<Quodle::MemoryImage> image(new Quodle::MemoryImage);
    // The cels are 10 by 10 pixels. Counted down the columns, cel 4 is column 4 / 3 = 1, row 4 % 3
    // = 1, with its corner at (10, 10); counted along the rows it would start at (0, 20).
    image->SetSize(20, 30, Quodle::Image::PFxRGBA);
    image->mCols = 2;
    image->mRows = 3;
    particle_system_desc d = Desc(100);
    d.image = image;
    d.animationMode = particle_system_desc::kAnimOnce;
    d.fps = 4;
    d.blendMode = particle_system_desc::kBlendAdd;
    d.maxParticles = 1;
    particle_system_definition def(d);
    def.params.fps = { 4.0f, 0.0f };
    particle_system system(def, {}, 0, {});
    system.Advance(0.01f, Item());
    ASSERT_EQ(system.count, 1);
    system.Advance(1.0f, Item()); // the particle has run 4 cels on

    RecordingRender render;
    system.Draw(render, Item());
    ASSERT_EQ(render.codes.size(), 1u);
    EXPECT_EQ(render.codes[0], 0x206u);
    EXPECT_EQ(render.modes[0], 1) << "additive blending while drawing";
    EXPECT_EQ(render.mDrawMode, 0);
    ASSERT_EQ(render.last.size(), 4u);
    EXPECT_EQ(vorn::TriVertex::PixelU(render.last[0].tex0), 10u) << "cel 4: column 1";
    EXPECT_EQ(vorn::TriVertex::PixelV(render.last[0].tex0), 10u) << "cel 4: row 1";
}

TEST(ParticleSystem, EmitterColourTintsEveryChannel)
{
    boost::intrusive_ptr<Quodle::MemoryImage> mask(new Quodle::MemoryImage);
    mask->SetSize(1, 1, Quodle::Image::PFxRGBA);
    *static_cast<std::uint32_t*>(mask->GetBits(false)) = 0x80FF0000u;
    particle_system_desc masked = Desc(100);
    masked.emitterType = "mask";
    masked.mask = mask;
    masked.emitterInnerSize = 4;
    masked.emitterOuterSize = 4;
    masked.getEmitterColor = true;
    masked.maxParticles = 1;
    particle_system_definition maskedDef(masked);
    particle_system tinted(maskedDef, {}, 0, {});
    tinted.Advance(0.01f, Item());
    ASSERT_EQ(tinted.count, 1);
    RecordingRender render;
    tinted.Draw(render, Item());
    ASSERT_EQ(render.last.size(), 4u);
    EXPECT_EQ(render.last[0].color, 0x80FF0000u) << "the mask's alpha fades the particle too";

    // Shapes without colours answer white with alpha 0, which hides their particles.
    particle_system_desc plain = Desc(100);
    plain.emitterType = "ellipse";
    plain.emitterInnerSize = 4;
    plain.emitterOuterSize = 4;
    plain.getEmitterColor = true;
    plain.maxParticles = 1;
    particle_system_definition plainDef(plain);
    particle_system hidden(plainDef, {}, 0, {});
    hidden.Advance(0.01f, Item());
    // The particle exists; it is Draw that leaves it out, without calling the renderer.
    ASSERT_EQ(hidden.count, 1);
    RecordingRender none;
    hidden.Draw(none, Item());
    EXPECT_TRUE(none.codes.empty());
}

TEST(ParticleSystem, DrawBatchesOf128Quads)
{
    // 20000 * 0.01 = 200 particles of 4 vertices: 128 * 4 = 512 in the first batch, 72 * 4 = 288
    // in the second.
    particle_system_definition def(Desc(20000));
    particle_system system(def, {}, 0, {});
    system.Advance(0.01f, Item());
    ASSERT_EQ(system.count, 200);
    RecordingRender render;
    system.Draw(render, Item());
    EXPECT_EQ(render.vertexCounts, (std::vector<int> { 512, 288 }));
}

TEST(ParticleSystem, FinishedSystemsLeaveTheirGroup)
{
    boost::intrusive_ptr<particle_system_manager> group(new particle_system_manager);
    SGxNodePtr before(new SGxLink), after(new SGxLink);
    particle_system_desc d = Desc(100, 0.05f);
    d.particleLifeTime = 0.2f;
    particle_system_definition def(d);
    boost::intrusive_ptr<SGxPSys> system(new SGxPSys(def, { 5, 5 }));
    group->AddChild(before);
    group->AddChild(system);
    group->AddChild(after);

    DrawSortVisitor visitor;
    // Begin supplies the time step and accept advances the system by it. Emission ends at 0.05 s
    // and particles live 0.2 s, so some are left after this 0.1 s and none after the next 0.3 s.
    visitor.Begin(0.1f, SpriteDrawParams());
    group->accept(visitor);
    EXPECT_EQ(group->Children().size(), 3u) << "alive while it has particles";
    ASSERT_EQ(visitor.Items().size(), 1u);
    EXPECT_FLOAT_EQ(visitor.Items()[0].params.transform.mTx, 5.0f);

    visitor.Begin(0.3f, SpriteDrawParams()); // every particle dies in this step
    group->accept(visitor);
    ASSERT_EQ(group->Children().size(), 2u);
    EXPECT_EQ(group->Children()[0], before);
    EXPECT_EQ(group->Children()[1], after);
}

TEST(ParticleSystem, SwitchesStopDrawingAndMoving)
{
    particle_system_definition def(Desc(100));
    particle_system system(def, {}, 0, {});
    // A toggle returns true when it has switched the activity off. Advance still answers true
    // meanwhile, so a frozen system does not look finished.
    EXPECT_TRUE(particle_system::ToggleUpdate());
    EXPECT_TRUE(system.Advance(1.0f, Item()));
    EXPECT_EQ(system.count, 0);
    EXPECT_FALSE(particle_system::ToggleUpdate());
    system.Advance(0.1f, Item());
    EXPECT_TRUE(particle_system::ToggleDraw());
    RecordingRender render;
    system.Draw(render, Item());
    EXPECT_TRUE(render.codes.empty());
    EXPECT_FALSE(particle_system::ToggleDraw());
}

TEST(ParticleSystem, EachThreadDrawsItsOwnSequence)
{
    // A new thread is needed because earlier tests may have advanced this thread's generator.
    // Equal states show that a thread's generator starts from seed 7.
    vorn::Random fresh(7);
    std::uint32_t other = 0;
    std::thread loader([&] { other = ParticleRandom().State(); });
    loader.join();
    EXPECT_EQ(other, fresh.State());
}

} // namespace
