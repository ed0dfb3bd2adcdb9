/*
 * Checks how a float or frame-pair anima drives the cel that a sprite shows. FrameAnima turns a
 * float into two neighbouring cels and a fraction, wrapping within the range its keys span.
 * SGxNodeAnimaHost carries an anima to a sprite, which answers with a FramerWrapper or
 * CrossfadeFramerWrapper as its framer. The fixture tests bind first, then call the control's
 * UpdateAnimas and after it the sprite's UpdateParams, and read the outcome from sprite->frame.
 */
#include "SceneTestSupport.h"

#include "support/MessageBoxRecorder.h"
#include "vorn/_quodle/image/MemoryImage.h"
#include "vorn/_zeth/anim/AnimaFactory.h"
#include "vorn/_zeth/anim/AnimaKeyFramed.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/_zeth/sg/FrameAnima.h"
#include "vorn/_zeth/sg/FramerWrapper.h"
#include "vorn/_zeth/sg/SGxNodeAnimaHost.h"
#include "vorn/_zeth/sg/SGxSprite.h"

#include <gtest/gtest.h>

using namespace Zeth;

namespace {

// Cels are 10 by 10 pixels, and no pixel is written because the tests look at cel numbers alone.
// Cels(4, 2) gives a 40 by 20 image of 8 cels.
boost::intrusive_ptr<Quodle::Image> Cels(int cols, int rows)
{
    boost::intrusive_ptr<Quodle::MemoryImage> image(new Quodle::MemoryImage);
    image->SetSize(10 * cols, 10 * rows, Quodle::Image::PFxRGBA);
    image->mCols = cols;
    image->mRows = rows;
    return image;
}

// A float anima of a fixed value.
class Fixed : public AnimaOf<float> {
public:
    // The value ignores time, so a test picks the exact frame position, fraction included.
    explicit Fixed(float value)
        : mValue(value)
    {
    }
    bool LoadKeys(VFS::IOArchive&) override { return true; }
    void Value(float& out) override { out = mValue; }

private:
    float mValue;
};

// Builds a float anima through the factory and loads it from a small document. The key text is a
// list of ( time , value ) pairs, which the callers end with an opening bracket.
boost::intrusive_ptr<AnimaOf<float>> KeyedFrames(const char* keys)
{
    boost::intrusive_ptr<AbstractAnima> anima = gAnimaFactory("Float.KeyFramed");
    scene_test::XmlText xml(
        std::string("<Anima><Clamp>Const , Const</Clamp><Range>0 , 1</Range><KeyFrames><Keys>") + keys
        + "</Keys></KeyFrames></Anima>");
    xml.archive().EnterSection("Anima");
    EXPECT_TRUE(anima->Load(xml.archive()));
    xml.archive().LeaveSection();
    // The "Float" tag makes the cast valid. The local pointer keeps the anima alive until the
    // returned one has its own reference.
    return static_cast<AnimaOf<float>*>(anima.get());
}

TEST(FrameAnima, RangeFromKeysAndWrapping)
{
    // Keys 2 to 5 give first = 2 and count = 5 - 2 + 1 = 4, within the 8 cels.
    boost::intrusive_ptr<FrameAnima> frames(new FrameAnima(KeyedFrames("( 0 , 2 ) , ( 1 , 5 ) , ("), 8));
    EXPECT_EQ(frames->first, 2);
    EXPECT_EQ(frames->count, 4);
    // Swapping the source leaves the range taken from the keys in place. At 5.6 the lower cel is
    // 5, and the next would be 6, past the range, so it wraps to 2.
    frames->source = new Fixed(5.6f);
    FrameToFrame value;
    frames->Value(value);
    EXPECT_EQ(value.a, 5);
    EXPECT_EQ(value.b, 2);
    EXPECT_NEAR(value.fraction, 0.6f, 1e-5f);

    // Keys 3 to 20 span 18 frames, but only 8 - 3 = 5 cels are left from cel 3 on.
    boost::intrusive_ptr<FrameAnima> clipped(new FrameAnima(KeyedFrames("( 0 , 3 ) , ( 1 , 20 ) , ("), 8));
    EXPECT_EQ(clipped->count, 5) << "held to the cels after the first";

    boost::intrusive_ptr<FrameAnima> beyond(new FrameAnima(KeyedFrames("( 0 , 9 ) , ( 1 , 12 ) , ("), 8));
    beyond->source = new Fixed(9.5f);
    beyond->Value(value);
    EXPECT_EQ(value.a, 9) << "no cels to wrap in";
}

TEST(FrameAnima, FrameKeysThroughTheFactoryChain)
{
    // The tag is in lower case here and in mixed case below, and both must be found.
    boost::intrusive_ptr<AbstractAnima> anima = gAnimaFactory("intintfloat.keyframed");
    ASSERT_TRUE(anima);
    EXPECT_TRUE(anima->IsValueType(typeid(FrameToFrame)));
    EXPECT_TRUE(gAnimaFactory("Vec3.KeyFramed")) << "other tags go down the chain";
    EXPECT_FALSE(gAnimaFactory("Frames"));

    scene_test::XmlText xml("<Anima><Clamp>Const , Const</Clamp><Range>0 , 1</Range>"
                            "<KeyFrames><Keys>( 0 , 1 ) , ( 1 , 3 ) , (</Keys></KeyFrames></Anima>");
    xml.archive().EnterSection("Anima");
    ASSERT_TRUE(anima->Load(xml.archive()));
    AnimaControl control(0, 1, ClampMode::kConst, ClampMode::kConst);
    anima->SetControl(&control);
    // A quarter of the way between the keys 1 and 3 gives that pair with fraction 0.25, not a
    // frame number in between.
    control.SetTime(0.25f, false);
    FrameToFrame value;
    static_cast<AnimaOf<FrameToFrame>&>(*anima).Value(value);
    EXPECT_EQ(value.a, 1);
    EXPECT_EQ(value.b, 3);
    EXPECT_FLOAT_EQ(value.fraction, 0.25f);
    // The control is a local declared after the anima, so it is destroyed first. The anima must
    // let go of it before that.
    anima->SetControl(nullptr);
}

// Holds a sprite of 8 cels and one control with range 0 to 1 that the bound animas share.
class SpriteFraming : public ::testing::Test {
protected:
    SpriteFraming()
        : sprite(new SGxSprite(Cels(4, 2)))
        , control(new AnimaControl(0, 1, ClampMode::kConst, ClampMode::kConst))
    {
    }

    void Bind(const char* kind, AbstractAnima* anima)
    {
        // A new anima arrives as a raw pointer without an owner, so the reference is taken before
        // anything else handles it.
        held.push_back(anima);
        anima->SetControl(control.get());
        SGxNodeAnimaHost host(kind, anima);
        sprite->accept(host);
    }

    SGxSpriteFramer* Framer()
    {
        SpriteParamSet set;
        sprite->CollectParams(set);
        return set.framer;
    }

    boost::intrusive_ptr<SGxSprite> sprite;
    boost::intrusive_ptr<AnimaControl> control;
    std::vector<boost::intrusive_ptr<AbstractAnima>> held;
};

TEST_F(SpriteFraming, FloatAnimasShareOneWrapper)
{
    Bind("Framer", new Fixed(2.7f));
    SGxSpriteFramer* first = Framer();
    ASSERT_NE(dynamic_cast<FramerWrapper*>(first), nullptr);
    EXPECT_EQ(dynamic_cast<CrossfadeFramerWrapper*>(first), nullptr);
    EXPECT_EQ(static_cast<FramerWrapper*>(first)->celCount, 8);
    // A second anima of the same kind must reuse the wrapper, and its value 1.2 replaces 2.7,
    // which gives cel 1.
    Bind("Framer", new Fixed(1.2f));
    EXPECT_EQ(Framer(), first);

    control->UpdateAnimas();
    sprite->UpdateParams(0.1f);
    EXPECT_EQ(sprite->frame.cel, 1) << "the anima bound last, nearer its lower frame";
}

TEST_F(SpriteFraming, CrossfadeWeightsAndTheSwitchThatDisablesThem)
{
    // Just short of frame 3 the pair is still 2 and 3, with the weight at its top value of 255.
    Bind("Framer.Crossfade", new Fixed(2.999f));
    ASSERT_NE(dynamic_cast<CrossfadeFramerWrapper*>(Framer()), nullptr);
    control->UpdateAnimas();
    sprite->UpdateParams(0.1f);
    EXPECT_EQ(sprite->frame.cel, 2);
    EXPECT_EQ(sprite->frame.nextCel, 3);
    EXPECT_EQ(sprite->frame.weight, 255);

    boost::intrusive_ptr<SGxSprite> half(new SGxSprite(Cels(4, 1)));
    boost::intrusive_ptr<AbstractAnima> fixed(new Fixed(1.5f));
    fixed->SetControl(control.get());
    SGxNodeAnimaHost host("framer.crossfade", fixed);
    half->accept(host);
    control->UpdateAnimas();
    half->UpdateParams(0.1f);
    // Halfway between two cels the weight is 128.
    EXPECT_EQ(half->frame.weight, 128);

    // Non-null only if this test made the instance, which decides whether it is destroyed below.
    vorn::AppProps* props = vorn::AppProps::Instance() ? nullptr : vorn::AppProps::Create();
    // Set before the anima is bound. The same kind name then has to give the plain wrapper.
    vorn::AppProps::Instance()->Props()["DisableCrossfade"] = true;
    boost::intrusive_ptr<SGxSprite> plain(new SGxSprite(Cels(4, 1)));
    boost::intrusive_ptr<AbstractAnima> other(new Fixed(1.5f));
    // No control is needed, since only the type of the framer is checked and no value is read.
    SGxNodeAnimaHost plainHost("Framer.Crossfade", other);
    plain->accept(plainHost);
    SpriteParamSet set;
    plain->CollectParams(set);
    EXPECT_EQ(dynamic_cast<CrossfadeFramerWrapper*>(set.framer), nullptr);
    EXPECT_NE(dynamic_cast<FramerWrapper*>(set.framer), nullptr);
    if (props)
        vorn::AppProps::Destroy();
    fixed->SetControl(nullptr);
}

TEST_F(SpriteFraming, OtherValueTypesAreRefused)
{
    // Must exist before the binding, to catch the message box the refusal brings up.
    testing_support::MessageBoxRecorder boxes;
    boost::intrusive_ptr<AbstractAnima> colour = gAnimaFactory("RGBA.KeyFramed");
    SGxNodeAnimaHost host("Framer", colour);
    sprite->accept(host);
    EXPECT_FALSE(host.IsBound());
    EXPECT_EQ(boxes.boxes().size(), 1u);
}

} // namespace
