// The lamp fixture (fixtures/lamp): an object file with every kind of node, read through the file
// system, drawn by DrawNodeTree through the render, the batcher and the software device into
// memory, and compared with checked-in frames at the start and half-way through its animation.
// Between frames the test clock moves by 100 ms and the widget gathers one tenth of a second.

#include "compat/d3d8/AdapterSettings.h"
#include "compat/d3d8/PresentedFrame.h"
#include "support/GoldenImage.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestClock.h"
#include "vorn/_platform/win32dx8/D3DInterface.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/app/ShellResourceKinds.h"
#include "vorn/_zeth/anim/AnimaClock.h"
#include "vorn/_zeth/psys/ParticleRandom.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/_zeth/sg/SGxAnimaControl.h"
#include "vorn/_zeth/sg/SGxNodeFindHelper.h"
#include "vorn/_zeth/sg/SGxNodeIO.h"
#include "vorn/_zeth/sg/SGxPSys.h"
#include "vorn/_zeth/sg/SGxPointTestVisitor.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxSound.h"
#include "vorn/_zeth/sg/SGxSprite.h"
#include "vorn/_zeth/sg/SGxText.h"
#include "vorn/_zeth/sg/SGxWidgetBase.h"
#include "vorn/sound/Device.h"
#include "vorn/sound/InstanceList.h"
#include "vorn/sound/SoundRegistry.h"
#include "vorn/sound/SoundResourceKinds.h"
#include "vorn/vfs/Vfs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Zeth;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

std::string TestData()
{
    const char* root = std::getenv("VORN_TEST_DATA");
    return root ? root : ".";
}

// Compares with scene/golden/<name>.png (alpha ignored); VORN_UPDATE_GOLDEN=1 writes the file instead.
::testing::AssertionResult MatchesGolden(const std::string& name, const compat::d3d8::PresentedFrame& frame)
{
    return testing_support::MatchesGolden("scene/golden", name, { frame.width, frame.height, frame.pixels },
        testing_support::GoldenChannels::Colour);
}

struct Holder : SGxWidgetBase { };

class LampObjectFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        Quodle::LinkShellResourceKinds();
        vorn::sound::LinkSoundResourceKinds();
        compat::d3d8::ResetAdapter();
        compat::d3d8::Adapter().waitForVSync = false;
        compat::d3d8::Adapter().desktop = { 1024, 768, 60, D3DFMT_X8R8G8B8 };
        compat::d3d8::ForgetPresentedFrame();
        vorn::vfs::CreateMountTable();
        ASSERT_TRUE(vorn::vfs::MountDirFolder(nstd::string((TestData() + "/scene/fixtures").c_str())));
        ASSERT_TRUE(vorn::sound::StartDevice(nullptr, nullptr));
        UpdateAnimaClock();
        render = std::make_unique<Quodle::D3DInterface>(nullptr);
        ASSERT_EQ(render->Init(nullptr, kWidth, kHeight, true, nullptr), vorn::Render::RESULT_OK)
            << render->LastError().c_str();
    }

    void TearDown() override
    {
        root.reset();
        render.reset();
        vorn::sound::StopDevice();
        vorn::sound::UpdateInstances();
        vorn::sound::ClearSounds();
        vorn::vfs::DestroyMountTable();
        compat::d3d8::ResetAdapter();
    }

    void Load(const char* file = "lamp\\lamp.obj.xml")
    {
        std::shared_ptr<std::istream> input = vorn::vfs::OpenStream(file);
        ASSERT_TRUE(input);
        VFS::LoaderXml archive(*input, file);
        archive.EnterSection("Object");
        const bool loaded = VFS::LoadObjectFile(archive, root, nullptr);
        archive.LeaveSection();
        ASSERT_TRUE(loaded);
        // Particles draw from the main thread's generators, which earlier tests may have used.
        RestartParticleRandom();
    }

    // One frame of the widget, after `ms` more milliseconds of the clock.
    compat::d3d8::PresentedFrame Frame(DWORD ms)
    {
        clock.Advance(ms);
        UpdateAnimaClock();
        holder.pending += static_cast<float>(ms) / 10.0f;
        EXPECT_TRUE(render->BeginScene(nullptr, 0xFF000000u));
        Quodle::Graphics graphics(render.get());
        DrawNodeTree(holder, &graphics, root.get());
        render->EndScene(nullptr);
        return compat::d3d8::ReadPresentedFrame();
    }

    std::int32_t HitAt(float x, float y)
    {
        SGxPointTestVisitor hit(x, y);
        root->accept(hit);
        return hit.resultId;
    }

    testing_support::MessageBoxRecorder boxes;
    testing_support::TestClock clock { 1000 };
    std::unique_ptr<Quodle::D3DInterface> render;
    Holder holder;
    SGxNodePtr root;
};

TEST_F(LampObjectFile, EveryKindOfNodeIsRead)
{
    Load();
    ASSERT_TRUE(root);
    auto* sprite = FindNodeAs<SGxSprite>(*root, "Room/Lamp");
    ASSERT_TRUE(sprite);
    ASSERT_TRUE(sprite->image) << "the image of the object file's resources";
    EXPECT_EQ(sprite->image->mCols, 2);
    auto* text = FindNodeAs<SGxText>(*root, "Room/Label");
    ASSERT_TRUE(text);
    EXPECT_STREQ(text->text.c_str(), "LAMP");
    SGxPSys* sparks = FindNodeAs<SGxPSys>(*root, "Room");
    ASSERT_TRUE(sparks);
    EXPECT_TRUE(sparks->definition.emitter.image) << "the image of the particle file's resources";
    SGxSound* hum = FindNodeAs<SGxSound>(*root, "Room");
    ASSERT_TRUE(hum);
    EXPECT_TRUE(hum->sound);
    auto* room = FindNodeAs<SGxAnimaControl>(*root, "Room");
    ASSERT_TRUE(room && room->control) << "the room's container is bound once its children exist";
    EXPECT_TRUE(room->control->playing);
    EXPECT_TRUE(boxes.boxes().empty());
}

// Frames at 0 and 0.5 s: the particles have run a second before the first frame (their start is
// shifted back), the lamp goes down, the sun reddens, the label fades; the hit tests follow the
// lamp; the hum starts half a second after loading.
TEST_F(LampObjectFile, FramesHitsAnimationAndSound)
{
    Load();
    ASSERT_TRUE(root);
    auto* lamp = FindNodeAs<SGxPosition>(*root, "Room/Lamp");
    ASSERT_TRUE(lamp);
    SGxSound* hum = FindNodeAs<SGxSound>(*root, "Room");
    ASSERT_TRUE(hum);

    const compat::d3d8::PresentedFrame start = Frame(0);
    EXPECT_TRUE(MatchesGolden("lamp_start", start));
    // The sign, turned and stretched, is hit on exactly the pixels it covers. (A primitive's
    // colour is also a colour link around it, so it counts twice: 170 40 40 gives 113 7 7.)
    int drawnNotHit = 0;
    int hitNotDrawn = 0;
    for (int y = 85; y < kHeight; ++y) {
        for (int x = 100; x < kWidth; ++x) {
            const bool drawn
                = (start.pixels[static_cast<std::size_t>(y) * kWidth + x] & 0xFFFFFF) == 0x710707;
            const bool hit = HitAt(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) == 7;
            drawnNotHit += drawn && !hit;
            hitNotDrawn += hit && !drawn;
        }
    }
    EXPECT_EQ(drawnNotHit, 0);
    EXPECT_EQ(hitNotDrawn, 0);
    EXPECT_EQ(HitAt(36, 34), 5) << "the sun";
    EXPECT_EQ(HitAt(36 + 16, 34), 5) << "on the sun's rim";
    EXPECT_EQ(HitAt(36 + 17, 34), 0);
    EXPECT_EQ(HitAt(112, 40), 3) << "the lamp's upper part";
    EXPECT_EQ(HitAt(124, 102), 7) << "the sign, turned and stretched";
    EXPECT_EQ(HitAt(124 + 12.4f, 102 + 3.5f), 7) << "along the sign's turned and stretched axis";
    EXPECT_EQ(HitAt(124 - 12, 102 + 4), 0) << "inside its unturned box only";
    EXPECT_EQ(HitAt(80, 20), 0) << "the sky";
    EXPECT_FALSE(hum->instance.Lock());

    compat::d3d8::PresentedFrame half;
    for (int frame = 1; frame <= 5; ++frame) {
        half = Frame(100);
        if (frame <= 4) {
            EXPECT_FALSE(hum->instance.Lock()) << "frame " << frame;
        }
    }
    EXPECT_TRUE(MatchesGolden("lamp_half", half));
    EXPECT_NEAR(lamp->value.x, 112.0f, 1e-3f);
    EXPECT_NEAR(lamp->value.y, 60.0f, 1e-3f);
    EXPECT_EQ(HitAt(112, 40), 0) << "the lamp has gone down";
    EXPECT_EQ(HitAt(112, 70), 3);

    Frame(100);
    vorn::sound::SoundInstancePtr playing = hum->instance.Lock();
    ASSERT_TRUE(playing) << "the hum plays from 0.5 s";
    EXPECT_TRUE(playing->mLoop);

    for (int frame = 0; frame < 6; ++frame)
        Frame(100);
    EXPECT_NEAR(lamp->value.y, 70.0f, 1e-3f) << "held at the end of the range";
    EXPECT_FALSE(FindNodeAs<SGxAnimaControl>(*root, "Room")->control->playing);
    EXPECT_EQ(hum->instance.Lock().Get(), playing.Get()) << "started once";
    EXPECT_TRUE(boxes.boxes().empty());
}

} // namespace

// A colour of alpha 128 on a primitive or a text is the node's and its colour link's: drawn at 64.
TEST_F(LampObjectFile, HalfTransparentShapesAndTextsAreDrawnAtAQuarter)
{
    Load("lamp\\veil.obj.xml");
    ASSERT_TRUE(root);
    const compat::d3d8::PresentedFrame frame = Frame(0);
    EXPECT_TRUE(MatchesGolden("veil_half_alpha", frame));
    auto at = [&](int x, int y) { return frame.pixels[static_cast<std::size_t>(y) * kWidth + x] & 0xFFFFFF; };
    EXPECT_EQ(at(40, 30), 0x404040u) << "white at 64 over black";
    int brightest = 0;
    for (int y = 60; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            brightest = std::max(brightest, static_cast<int>(at(x, y) & 0xFF));
    }
    EXPECT_EQ(brightest, 0x40) << "the label's strokes";
}
