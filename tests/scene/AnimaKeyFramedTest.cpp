/*
 * Loads animas from short XML texts and evaluates them at chosen times. Load goes through the
 * factory and hands back a typed anima or an empty pointer, and ValueAt lends that anima a
 * temporary control to read one value. Between them the tests cover interpolation, the choice of a
 * segment, the fitting of key times to the range, and the limits on key counts. Clock and animator
 * play no part, so the evaluations can come in any order.
 */
#include "SceneTestSupport.h"

#include "support/MessageBoxRecorder.h"
#include "vorn/_zeth/anim/AnimaFactory.h"
#include "vorn/_zeth/anim/AnimaKeyFramed.h"
#include "vorn/_zeth/anim/PlayableActionId.h"

#include <gtest/gtest.h>

#include <string>

using Zeth::AnimaControl;
using Zeth::ClampMode;

namespace {

// An "Anima" element of the given type, mapping and keys.
std::string AnimaXml(const std::string& range, const std::string& keyFrames)
{
    // The caller passes the whole KeyFrames element, not just the keys, so that failing cases can
    // misplace it or leave parts out.
    return "<Anima><Clamp>Const , Const</Clamp><Range>" + range + "</Range>" + keyFrames + "</Anima>";
}

// An unknown tag, a failed read and a value type other than T all end in an empty pointer, so
// callers need only one check.
template <class T> boost::intrusive_ptr<Zeth::AnimaOf<T>> Load(const char* tag, const std::string& xml)
{
    boost::intrusive_ptr<Zeth::AbstractAnima> anima = Zeth::gAnimaFactory(tag);
    if (!anima)
        return {};
    scene_test::XmlText text(xml);
    text.archive().EnterSection("Anima");
    bool loaded = anima->Load(text.archive());
    text.archive().LeaveSection();
    // The type has to be compared before the static_cast below, which would accept a wrong type
    // without any error.
    if (!loaded || !anima->IsValueType(typeid(T)))
        return {};
    // The returned pointer takes its own reference before the local one is released, so the object
    // survives the return.
    return static_cast<Zeth::AnimaOf<T>*>(anima.get());
}

// The start argument is what the output holds beforehand; a caller that gets it back knows that
// nothing was written.
template <class T> T ValueAt(Zeth::AnimaOf<T>& anima, float t, T start = T {})
{
    AnimaControl control(0, 100, ClampMode::kConst, ClampMode::kConst);
    anima.SetControl(&control);
    control.SetTime(t, false);
    T out = start;
    anima.Value(out);
    // The control is a local, so the anima is detached and can be given a new one by the next
    // call.
    anima.SetControl(nullptr);
    return out;
}

TEST(AnimaKeyFramed, QubeEasesTheFraction)
{
    auto anima = Load<float>("Float.KeyFramed",
        AnimaXml("0 , 1", "<KeyFrames qube=''><Keys size='2'>( 0 , 0 ) , ( 1 , 10 ) , (</Keys></KeyFrames>"));
    ASSERT_TRUE(anima);
    EXPECT_FLOAT_EQ(ValueAt(*anima, 0.5f), 5.0f);
    // The fraction f becomes 3f² - 2f³: 0.25 turns into 0.15625, which over 0 to 10 gives 1.5625.
    // The check at 0.5 cannot show this, because there the eased and the linear fractions agree.
    EXPECT_FLOAT_EQ(ValueAt(*anima, 0.25f), 1.5625f);
}

TEST(AnimaKeyFramed, InterpolatesEveryValueType)
{
    // The lower-case tag shows that type names ignore case, and the missing size that a key list
    // need not declare its length.
    auto vec3 = Load<Vector3>("vec3.keyframed",
        AnimaXml("0 , 2", "<KeyFrames><Keys>( 0 , 0 0 0 ) , ( 2 , 2 4 6 ) , (</Keys></KeyFrames>"));
    ASSERT_TRUE(vec3);
    EXPECT_EQ(ValueAt(*vec3, 1.0f), (Vector3 { 1, 2, 3 }));

    auto vec2 = Load<TVector2<float>>("Vec2.KeyFramed",
        AnimaXml("0 , 1", "<KeyFrames><Keys size='2'>( 0 , 1 1 ) , ( 1 , 3 5 ) , (</Keys></KeyFrames>"));
    ASSERT_TRUE(vec2);
    EXPECT_EQ(ValueAt(*vec2, 0.5f), (TVector2<float> { 2, 3 }));

    auto rgba = Load<Zeth::Color>("RGBA.KeyFramed",
        AnimaXml(
            "0 , 1", "<KeyFrames><Keys>( 0 , 0 0 0 255 ) , ( 1 , 255 100 10 255 ) , (</Keys></KeyFrames>"));
    ASSERT_TRUE(rgba);
    // Red is halfway from 0 to 255, which is 127.5 and is rounded up to 128; alpha is equal in
    // both keys and stays as it is.
    EXPECT_EQ(ValueAt(*rgba, 0.5f), Zeth::Color(128, 50, 5, 255));
}

TEST(AnimaKeyFramed, InnerKeyStartsItsSegment)
{
    auto anima = Load<float>("Float.KeyFramed",
        AnimaXml("0 , 2", "<KeyFrames><Keys>( 0 , 0 ) , ( 1 , 10 ) , ( 2 , 0 ) , (</Keys></KeyFrames>"));
    ASSERT_TRUE(anima);
    // The typed class is needed to see which segment was chosen. A cast to a reference throws on a
    // wrong type, so it needs no null check.
    auto& keys = dynamic_cast<Zeth::AnimaKeyFramed<float>&>(*anima);
    EXPECT_FLOAT_EQ(ValueAt(*anima, 1.0f), 10.0f);
    // The value at time 1 is 10 in either neighbouring segment; only the index shows that an inner
    // key belongs to the segment it starts.
    EXPECT_EQ(keys.interpolator->index, 1);
    // Backwards through the keys, and clamped before the first and after the last.
    EXPECT_FLOAT_EQ(ValueAt(*anima, 0.5f), 5.0f);
    EXPECT_FLOAT_EQ(ValueAt(*anima, -3.0f), 0.0f);
    // Forward again after going backwards, so the search may not assume that times only grow from
    // call to call.
    EXPECT_FLOAT_EQ(ValueAt(*anima, 1.5f), 5.0f);
    EXPECT_FLOAT_EQ(ValueAt(*anima, 9.0f), 0.0f);
}

TEST(AnimaKeyFramed, KeyTimesAreRescaledOntoTheRange)
{
    // Key text and range as they stand in the file, and the key times expected after loading.
    struct Case {
        const char* keys;
        const char* range;
        std::vector<float> times;
    };
    // The span from first to last key is stretched onto the range: 2 is halfway from 0 to 4 and
    // lands at 15 in 10 to 20. Keys that already span the range keep their times, as 12 does in
    // the second row.
    const Case cases[] = {
        { "( 0 , 1 ) , ( 2 , 2 ) , ( 4 , 3 ) , (", "10 , 20", { 10, 15, 20 } },
        { "( 10 , 1 ) , ( 12 , 2 ) , ( 20 , 3 ) , (", "10 , 20", { 10, 12, 20 } },
        // Keys all at one time, or a range without length: every key at the range's start.
        { "( 3 , 1 ) , ( 3 , 2 ) , ( 3 , 3 ) , (", "10 , 20", { 10, 10, 10 } },
        { "( 0 , 1 ) , ( 2 , 2 ) , ( 4 , 3 ) , (", "5 , 5", { 5, 5, 5 } },
    };
    for (const Case& c : cases) {
        auto anima = Load<float>("Float.KeyFramed",
            AnimaXml(c.range, std::string("<KeyFrames><Keys>") + c.keys + "</Keys></KeyFrames>"));
        ASSERT_TRUE(anima) << c.keys;
        auto& keys = dynamic_cast<Zeth::AnimaKeyFramed<float>&>(*anima);
        EXPECT_EQ(std::vector<float>(keys.times.begin(), keys.times.end()), c.times)
            << c.keys << " on " << c.range;
    }
}

TEST(AnimaKeyFramed, StepAnimaNeverProducesTheLastKey)
{
    // The last key only closes the final segment, so its "stop" is not produced, not even at or
    // after its own time.
    auto anima = Load<Zeth::PlayableActionId>("AnimaPlayable.KeyFramed",
        AnimaXml("0 , 5", "<KeyFrames><Keys size='2'>( 0 , play ) , ( 5 , stop ) , (</Keys></KeyFrames>"));
    ASSERT_TRUE(anima);
    // The start value equals neither key, so getting kPlay proves that a value was written for
    // each time.
    for (float t : { 0.0f, 2.5f, 5.0f, 50.0f })
        EXPECT_EQ(ValueAt(*anima, t, Zeth::kRewound), Zeth::kPlay) << t;
}

TEST(AnimaKeyFramed, KeyCountsAndFailures)
{
    // An empty list is valid as long as its Keys element is there.
    auto none = Load<float>("Float.KeyFramed", AnimaXml("0 , 1", "<KeyFrames><Keys size='0'/></KeyFrames>"));
    ASSERT_TRUE(none);
    EXPECT_FLOAT_EQ(ValueAt(*none, 0.5f, 42.0f), 42.0f) << "no keys write nothing";

    auto single = Load<float>(
        "Float.KeyFramed", AnimaXml("0 , 1", "<KeyFrames><Keys>( 0 , 7 ) , (</Keys></KeyFrames>"));
    ASSERT_TRUE(single);
    // With a single key there is nothing to interpolate, so its value holds at any time.
    EXPECT_FLOAT_EQ(ValueAt(*single, 0.5f), 7.0f);

    // In turn: keys outside KeyFrames, KeyFrames without keys, and a declared size of three with
    // only two keys present.
    const char* failing[] = {
        "<Keys size='2'>( 0 , 1 )</Keys>",
        "<KeyFrames/>",
        "<KeyFrames><Keys size='3'>( 0 , 1 ) , ( 1 , 2 ) , (</Keys></KeyFrames>",
    };
    for (const char* keys : failing)
        EXPECT_FALSE(Load<float>("Float.KeyFramed", AnimaXml("0 , 1", keys))) << keys;
    EXPECT_FALSE(Load<float>("Float.KeyFramed", "<Anima><Range>0 , 1</Range></Anima>")) << "no Clamp";
}

TEST(AnimaKeyFramed, UnsizedKeysStopAtTheBound)
{
    testing_support::MessageBoxRecorder boxes;
    std::string keys;
    // Makes 130 keys, two more than the 128 that are kept. Each ends in a comma, and the lone
    // bracket added below closes the list like the others.
    for (int k = 0; k < 130; ++k)
        keys += "( " + std::to_string(k) + " , 1 ) , ";
    auto anima = Load<float>(
        "Float.KeyFramed", AnimaXml("0 , 1", "<KeyFrames><Keys>" + keys + "(</Keys></KeyFrames>"));
    ASSERT_TRUE(anima);
    // Passing the bound does not fail the load: the first 128 keys stay usable and the excess is
    // reported once.
    EXPECT_EQ(dynamic_cast<Zeth::AnimaKeyFramed<float>&>(*anima).count, 128);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("aNumOfKeys<=aMaxNumOfKeys"), std::string::npos);
}

TEST(AnimaKeyFramed, DeclaredCountsNeverSizeTheStorage)
{
    // Shared by both loads, so the single box at the end can only come from the second.
    testing_support::MessageBoxRecorder boxes;
    // A count the file cannot back fails after the keys it holds, without room made for the rest.
    EXPECT_FALSE(Load<float>("Float.KeyFramed",
        AnimaXml("0 , 1", "<KeyFrames><Keys size='60000'>( 0 , 1 ) , ( 1 , 2 ) , (</Keys></KeyFrames>")));
    EXPECT_TRUE(boxes.boxes().empty());
    // Past the bound the file is refused with a report.
    EXPECT_FALSE(Load<float>("Float.KeyFramed",
        AnimaXml("0 , 1", "<KeyFrames><Keys size='999999999'>( 0 , 1 ) , ( 1 , 2 ) , (</Keys></KeyFrames>")));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("999999999 keys declared"), std::string::npos);
}

TEST(AnimaKeyFramed, FactoryKnowsItsTags)
{
    EXPECT_TRUE(Zeth::Create("animaplayable"));
    EXPECT_TRUE(Zeth::Create("RGBA.KEYFRAMED"));
    // The value type alone is no tag. This and a null name give an empty result, which callers
    // have to check.
    EXPECT_FALSE(Zeth::Create("Float"));
    EXPECT_FALSE(Zeth::Create(nullptr));
}

} // namespace
