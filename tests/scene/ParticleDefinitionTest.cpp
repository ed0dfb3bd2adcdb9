/*
 * Checks the path of a particle file from XML to a definition that can be run.
 * SerializeParticleSystem reads attributes into a particle_system_desc, where words become
 * numbers, angles become radians and numbers are held to their limits. particle_system_definition
 * is then built from it and turns each value and its mutation into a range. The last tests go
 * through real files: they write them to a temporary folder, mount it, and load by path or by the
 * resource manager's id. There the mount table and the manager are global state that must be set
 * up before loading and torn down afterwards.
 */
#include "SceneTestSupport.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "vorn/_quodle/app/ShellResourceKinds.h"
#include "vorn/_quodle/image/ImageLib.h"
#include "vorn/_zeth/psys/LoadParticleSystemFile.h"
#include "vorn/_zeth/psys/PSystemRes.h"
#include "vorn/_zeth/psys/ParticleRandom.h"
#include "vorn/_zeth/psys/particle_system_desc.h"
#include "vorn/_zeth/serial/SaverXml.h"
#include "vorn/vfs/Vfs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace Zeth;

namespace {

// Expected angles are in radians, while the files give degrees.
constexpr float kPi = 3.14159265f;

// Wraps the attribute text in a ParticleSystem document and reads it. What is passed as rest
// follows the Params element as its sibling. The description is returned even if reading failed,
// so a test that cares passes loaded.
particle_system_desc Read(const std::string& params, const std::string& rest = "", bool* loaded = nullptr)
{
    scene_test::XmlText xml("<ParticleSystem><Params " + params + "/>" + rest + "</ParticleSystem>");
    particle_system_desc desc;
    bool ok = VFS::SerializeParticleSystem(xml.archive(), desc);
    if (loaded)
        *loaded = ok;
    return desc;
}

// A range is stored as its low end and its width, so the high end is base + span.
void ExpectRange(const particle_range& range, float low, float high)
{
    EXPECT_NEAR(range.base, low, 1e-5f);
    EXPECT_NEAR(range.base + range.span, high, 1e-5f);
}

TEST(ParticleDefinition, EmptyParamsGiveTheDefaults)
{
    bool loaded = false;
    particle_system_definition def(Read("", "", &loaded));
    ASSERT_TRUE(loaded);
    EXPECT_FLOAT_EQ(def.rates.rate, 75.0f);
    ExpectRange(def.rates.life, 0.999f, 1.001f);
    ExpectRange(def.params.size, 0.999f, 1.001f);
    ExpectRange(def.params.speed, 0.999f, 1.001f);
    EXPECT_EQ(def.params.startColor.low, Color(0xFFFFFFFFu));
    EXPECT_EQ(def.params.endColor.high, Color(0xFFFFFFFFu));
    EXPECT_FLOAT_EQ(def.emitter.emitTime, 1.0f);
    EXPECT_EQ(def.emitter.shape->Extent(), (TVector2<float> { 0, 0 }));
    EXPECT_EQ(def.animationMode, -1);
    EXPECT_TRUE(def.dieOnOffscreen);
    EXPECT_FALSE(def.emitter.image);
}

TEST(ParticleDefinition, MutationsSpreadTheirValues)
{
    particle_system_definition def(
        Read("Speed='10' SpeedMutation='2' Size='3' GrowScale='-4' GrowScaleMutation='1' "
             "StartColor='250 10 100 255' ColorMutation='10 20 0 5' Fps='12' "
             "DivergenceAmplY='4' DivergenceAmplYMutation='0.5' ChaosPeriod='2'"));
    ExpectRange(def.params.speed, 8, 12);
    ExpectRange(def.params.size, 2.999f, 3.001f); // no spread still varies by 0.001
    // The grow scale -4 becomes 0 and the mutation 1 then spreads it from -1 to 1, so the drawn
    // value can still be negative.
    ExpectRange(def.params.grow, -1, 1); // a negative grow scale counts as 0
    ExpectRange(def.params.fps, 11.999f, 12.001f);
    ExpectRange(def.params.divergenceAmpl.y, 3.5f, 4.5f);
    ExpectRange(def.params.chaosPeriod, 1.999f, 2.001f);
    // Each channel spreads by its own mutation and is held to 0 to 255. Red 250 with 10 gives 240
    // to 260, held at 255; green 10 with 20 gives -10 to 30, held at 0; alpha 255 with 5 gives 250
    // to 255.
    EXPECT_EQ(def.params.startColor.low, Color(240, 0, 100, 250));
    EXPECT_EQ(def.params.startColor.high, Color(255, 30, 100, 255));
    EXPECT_EQ(def.params.endColor.low, def.params.startColor.low)
        << "the end colour defaults to the start colour";
    // Draws must respect the held ends too: red has no upper check because a channel stops at 255.
    for (int i = 0; i < 50; ++i) {
        Color c = def.params.startColor.Draw(ParticleRandom());
        EXPECT_GE(c.red, 240);
        EXPECT_LE(c.green, 30);
    }
}

TEST(ParticleDefinition, AnglesAreWrappedHeldAndTurned)
{
    struct Case {
        const char* params;
        float spread;
    };
    // A spread is first wrapped at a full turn and then held to half a turn. So 360 and 720 become
    // 0 and not 180, while 200 is held at 180 degrees.
    const Case cases[] = {
        { "DirectionSpreadAngle='360'", 0.0f },
        { "DirectionSpreadAngle='200'", kPi },
        { "DirectionSpreadAngle='90'", kPi / 2 },
        { "DirectionSpreadAngle='720'", 0.0f },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(particle_system_definition(Read(c.params)).params.directionSpread, c.spread, 1e-5f)
            << c.params;

    particle_system_definition def(Read("Direction='90' Phase='30' PhaseSpreadAngle='20' Rotation='45' "
                                        "Gravity='10' GravityDirection='-90' AirResistance='0.5'"));
    EXPECT_NEAR(def.params.direction.x, 1.0f, 1e-5f) << "90 degrees from up is right";
    EXPECT_NEAR(def.params.direction.y, 0.0f, 1e-5f);
    // Phase 30 with a spread of 20 covers 20 to 40 degrees. Negated, that is -40 to -20, so the
    // base is -(30 + 10) and the span stays positive.
    EXPECT_NEAR(def.params.angle.base, -(30 + 10) * kPi / 180, 1e-5f) << "the phase is held negated";
    EXPECT_NEAR(def.params.angle.span, 20 * kPi / 180, 1e-5f);
    // The middle of the range is compared, so the small width it has without a mutation doesn't
    // matter.
    EXPECT_NEAR(def.params.spin.base + def.params.spin.span / 2, -kPi / 4, 1e-5f);
    // Gravity at -90 degrees pulls to the right, whereas a Direction of +90 points right. The two
    // angles turn in opposite senses.
    EXPECT_NEAR(def.gravity.x, 10.0f, 1e-4f);
    EXPECT_NEAR(def.gravity.y, 0.0f, 1e-4f);

    // These are read from the description, before a definition is built. Direction is held at 180
    // degrees instead of wrapped, as 500 would otherwise wrap to 140, and a negative rotation is
    // held at 0.
    particle_system_desc held = Read("Direction='500' Rotation='-30'");
    EXPECT_NEAR(held.direction, kPi, 1e-5f);
    EXPECT_NEAR(held.rotation, 0.0f, 1e-6f);
}

TEST(ParticleDefinition, MiddlePointAndColour)
{
    // The point 0 is replaced by 0.5, but the colour was already worked out at 0, which gives the
    // start colour. At 0.5 it would have been 100 100 100.
    particle_system_desc zero = Read("MiddlePoint='0' StartColor='0 0 0 255' EndColor='200 200 200 255'");
    EXPECT_FLOAT_EQ(zero.middlePoint, 0.5f);
    EXPECT_EQ(zero.middleColor, Color(0, 0, 0, 255)) << "the colour was taken at the point as written";

    particle_system_desc quarter
        = Read("MiddlePoint='0.25' StartColor='0 0 0 255' EndColor='200 200 200 255'");
    // A quarter of the way from 0 to 200 is 50 in each colour channel.
    EXPECT_EQ(quarter.middleColor, Color(50, 50, 50, 255));
    particle_system_definition def(Read("MiddlePoint='0.9' MiddlePointMutation='0.2'"));
    // 0.9 with 0.2 runs from 0.7 to 1.1, and the upper end is cut at 1.
    ExpectRange(def.params.middlePoint, 0.7f, 1.0f);
}

TEST(ParticleDefinition, EnumerationsReadTheirWords)
{
    // The attributes of one row and the numbers expected for blend mode, motion inheritance and
    // animation mode.
    struct Case {
        const char* params;
        int blend;
        int motion;
        int mode;
    };
    // Words must match in case: "Add" falls back to 0 here, while "add" is read as 1 in the round
    // trip below. An unknown animation word gives -1, the same as no word, which differs from
    // "none", 0.
    const Case cases[] = {
        { "BlendMode='additive' MotionInheritance='true' AnimationMode='loop'", 1, 1, 2 },
        { "BlendMode='Add' MotionInheritance='linked' AnimationMode='pingpong'", 0, 1, 3 },
        { "BlendMode='normal' MotionInheritance='free' AnimationMode='once'", 0, 0, 1 },
        { "AnimationMode='none'", 0, 0, 0 },
        { "AnimationMode='bounce'", 0, 0, -1 },
    };
    for (const Case& c : cases) {
        particle_system_desc desc = Read(c.params);
        EXPECT_EQ(desc.blendMode, c.blend) << c.params;
        EXPECT_EQ(desc.motionInheritance, c.motion) << c.params;
        EXPECT_EQ(desc.animationMode, c.mode) << c.params;
    }
}

// Reads, writes and reads again. Values equal to the default are not written, so the second
// reading has to supply them itself.
TEST(ParticleDefinition, WritesBackWhatItRead)
{
    particle_system_desc desc
        = Read("AnimationMode='bounce' Rate='30' Phase='45' BlendMode='add' EndColor='1 2 3 4'");
    std::ostringstream text;
    {
        // The inner block ends the saver before the text is taken, so whatever it still writes on
        // destruction is included.
        VFS::SaverXml saver(text, "out.xml");
        EXPECT_TRUE(VFS::SerializeParticleSystem(saver, desc));
    }
    std::string xml = text.str();
    // The unknown word "bounce" was read as -1, and -1 is written out as "stretch".
    EXPECT_NE(xml.find("AnimationMode=\"stretch\""), std::string::npos) << xml;
    // The phase is held in radians and must come back as the 45 degrees it was read from.
    EXPECT_NE(xml.find("Phase=\"45\""), std::string::npos) << xml;
    EXPECT_EQ(xml.find("StartColor"), std::string::npos) << "defaults are left out: " << xml;

    scene_test::XmlText again(xml);
    particle_system_desc reread;
    ASSERT_TRUE(VFS::SerializeParticleSystem(again.archive(), reread));
    EXPECT_FLOAT_EQ(reread.rate, 30.0f);
    EXPECT_NEAR(reread.phase, desc.phase, 1e-6f);
    EXPECT_EQ(reread.blendMode, 1);
    EXPECT_EQ(reread.endColor, Color(1, 2, 3, 4));
}

TEST(ParticleDefinition, ForceFieldsAndFailures)
{
    // Region gives x, y, width and height. The second field leaves out Force and ForceDirection,
    // and its mutation of 200 degrees is held at 180.
    const char* fields = "<ForceFields><Field Region='0 0 10 20' Force='5' ForceDirection='180'/>"
                         "<Field Region='1 2 3 4' ForceDirectionMutation='200'/></ForceFields>";
    particle_system_definition def(Read("", fields));
    ASSERT_EQ(def.forceFieldTemplates.size(), 2u);
    EXPECT_EQ(def.forceFieldTemplates[0].region.mHeight, 20);
    // 180 degrees from up is down, and y grows downwards.
    EXPECT_NEAR(def.forceFieldTemplates[0].direction.y, 1.0f, 1e-5f);
    ExpectRange(def.forceFieldTemplates[0].force, 4.999f, 5.001f);
    EXPECT_EQ(def.forceFieldTemplates[1].region.mX, 1);
    EXPECT_NEAR(def.forceFieldTemplates[1].directionSpread, kPi, 1e-5f);
    // Fields read from the file go into forceFieldTemplates, and the definition's own forceFields
    // list starts empty.
    EXPECT_TRUE(def.forceFields.empty());

    EXPECT_EQ(Read("", "<ForceFields size='999999999'><Field Force='1'/></ForceFields>").forceFields.size(), 1u)
        << "a declared size claims no fields the file lacks";

    bool loaded = true;
    // The Params element is required even if the root is right, and so is the root itself.
    // ForceFields can be left out, as the last reading shows.
    scene_test::XmlText noParams("<ParticleSystem><ForceFields/></ParticleSystem>");
    particle_system_desc desc;
    EXPECT_FALSE(VFS::SerializeParticleSystem(noParams.archive(), desc));
    scene_test::XmlText noRoot("<Other/>");
    EXPECT_FALSE(VFS::SerializeParticleSystem(noRoot.archive(), desc));
    Read("Rate='5'", "", &loaded);
    EXPECT_TRUE(loaded);
}

TEST(ParticleDefinition, NumbersBeyondSenseAreHeldAndReported)
{
    // Must exist before the reading, as the messages are logged while the attributes are read.
    testing_support::LogCapture log;
    // Most of these still fit their type and are moved to the nearest limit. Speed is different:
    // 1e39 is more than a float can hold, so there is no value to hold and the default 1 is used.
    // ParticleLifeTime at 1e38 still fits and is held at 3600.
    const particle_system_desc d = Read("StartTimeShift='-1e30' Rate='-5' SquareDependentRate='1e20' "
                                        "MinParticles='2147483647' MaxParticles='-1' Fps='1e9' "
                                        "FpsMutation='-1e9' ParticleLifeTime='1e38' Speed='1e39' Size='2'");
    EXPECT_FLOAT_EQ(d.startTimeShift, -60.0f);
    EXPECT_FLOAT_EQ(d.rate, 0.0f);
    EXPECT_FLOAT_EQ(d.squareDependentRate, 10000.0f);
    EXPECT_EQ(d.minParticles, particle_system_desc::kMaxParticleCount);
    EXPECT_EQ(d.maxParticles, 0);
    EXPECT_FLOAT_EQ(d.fps, 1000.0f);
    // The mutation is held on both sides, so a negative one keeps its sign.
    EXPECT_FLOAT_EQ(d.fpsMutation, -1000.0f);
    EXPECT_FLOAT_EQ(d.particleLifeTime, 3600.0f);
    EXPECT_FLOAT_EQ(d.speed, 1.0f) << "a number too large for a float takes the default";
    EXPECT_FLOAT_EQ(d.size, 2.0f);
    const std::string text = log.Text();
    EXPECT_NE(text.find("StartTimeShift -1e+30 is outside [-60, 1000], -60 is used"), std::string::npos) << text;
    EXPECT_NE(text.find("MinParticles 2147483647 is outside [0, 100000], 100000 is used"), std::string::npos);
    // Size is within its limits and must not be reported.
    EXPECT_EQ(text.find("Size"), std::string::npos);
}

TEST(ParticleDefinition, ResourcesThatFailFailTheFile)
{
    // A resource element of an unknown kind fails the file, though the Params element after it is
    // in order.
    scene_test::XmlText broken(
        "<ParticleSystem><Resources><Nonsense id='X'/></Resources><Params/></ParticleSystem>");
    particle_system_desc failed;
    EXPECT_FALSE(VFS::SerializeParticleSystem(broken.archive(), failed));

    // An image id that can't be resolved is no error: the description just stays without an image.
    particle_system_desc unknown = Read("ImageId='IMAGE_SPARK'");
    unknown.ResolveResources(nullptr);
    EXPECT_FALSE(unknown.image);
}

// The copy gets a shape of its own, so resizing one definition's emitter leaves the other alone,
// while the image is shared. For an ellipse the attributes EmitterInnerSize and EmitterOuterSize
// act as full width and height, so 10 and 20 give half sizes 5 and 10.
TEST(ParticleDefinition, CopiesOwnTheirEmitterShape)
{
    particle_system_desc desc = Read("EmitterType='ellipse' EmitterInnerSize='10' EmitterOuterSize='20'");
    desc.image = new Quodle::MemoryImage;
    particle_system_definition def(desc);
    particle_system_definition copy(def);
    EXPECT_NE(copy.emitter.shape, def.emitter.shape);
    EXPECT_EQ(copy.emitter.shape->Extent(), (TVector2<float> { 5, 10 }));
    EXPECT_EQ(copy.emitter.image, def.emitter.image);
}

// A folder with a 4 x 4 picture "fx/spark.png" of one colour, mounted once a test has written
// its files.
class ParticleFiles : public ::testing::Test {
protected:
    ParticleFiles()
    {
        // The resource kinds have to be linked before a file or manifest that names them is
        // parsed.
        Quodle::LinkShellResourceKinds();
        LinkParticleResourceKinds();
        boost::intrusive_ptr<Quodle::MemoryImage> picture(new Quodle::MemoryImage);
        picture->SetSize(4, 4, Quodle::Image::PFxRGBA);
        auto* bits = static_cast<std::uint32_t*>(picture->GetBits(false));
        std::fill(bits, bits + 16, 0xFF3366CCu);
        // The empty file brings the fx folder into being, which SavePNG needs for its picture.
        dir.write("fx/placeholder", "");
        EXPECT_TRUE(ImageLib::SavePNG(nstd::string((dir / "fx/spark.png").string().c_str()), picture.get()));
    }
    // Runs before the member dir is destroyed, so the mount is gone before its folder is.
    ~ParticleFiles() override { vorn::vfs::DestroyMountTable(); }

    void Mount()
    {
        vorn::vfs::CreateMountTable();
        // A failed assertion leaves this function only, and the test that called it goes on.
        ASSERT_TRUE(vorn::vfs::MountDirFolder(nstd::string(dir.path().string().c_str())));
    }

    testing_support::TempDir dir;
};

TEST_F(ParticleFiles, ImagesResolveThroughTheFilesResources)
{
    // The path "spark" is found as fx/spark.png: it is taken from the folder of the particle file,
    // and the extension is added.
    dir.write("fx/sparks.xml",
        "<ParticleSystem><Resources><Image id='IMAGE_SPARK' path='spark'/></Resources>"
        "<Params ImageId='IMAGE_SPARK' Rate='5'/></ParticleSystem>");
    Mount();
    ParticleFileError error;
    ParticleDefinitionPtr def = ReadParticleDefinition("fx/sparks", nullptr, error);
    EXPECT_EQ(error, ParticleFileError::kNone);
    ASSERT_TRUE(def);
    ASSERT_TRUE(def->emitter.image);
    EXPECT_EQ(def->emitter.image->mWidth, 4);
    EXPECT_TRUE(def->emitter.image->mFlags & 2);
    EXPECT_FLOAT_EQ(def->rates.rate, 5.0f);
}

// Follows definitions through the manager's life: parsed from the manifest, loaded by id, kept
// after their group is unloaded, and no longer found once the manager is destroyed.
TEST_F(ParticleFiles, ManifestDefinitionsOutliveTheirGroup)
{
    dir.write("fx/smoke.xml", "<ParticleSystem><Params Rate='12'/></ParticleSystem>");
    // PS_SPARKS names no file but refers to PS_SMOKE and adds an image of its own. PS_NONE points
    // at a file that isn't there, so asking for it gives null and doesn't spoil the others.
    dir.write("properties/resources.xml", R"(<ResourceManifest><Resources id="Game">
  <Image id="IMAGE_SPARK" path="fx\spark"/>
  <PSystem id="PS_SMOKE" path="fx\smoke"/>
  <PSystem id="PS_SPARKS" path="!ref:PS_SMOKE" imageid="IMAGE_SPARK"/>
  <PSystem id="PS_NONE" path="fx\none"/>
</Resources></ResourceManifest>)");
    Mount();
    // The loading calls below take no manager and rely on this global one.
    Quodle::ResourceManager* manager = Quodle::ResourceManager::Create();
    Quodle::ResourceManager::ParseContext context;
    ASSERT_TRUE(manager->ParseResourceFile("properties\\resources.xml", context)) << context.mError.c_str();

    // The fields are the resource id, the file path and the definition that loading fills in.
    particle_system_source source { "PS_SMOKE", "", nullptr };
    EXPECT_TRUE(LoadParticleSystemFile(source));
    ParticleDefinitionPtr sparks = GetPSystem("PS_SPARKS");
    ASSERT_TRUE(sparks);
    EXPECT_TRUE(sparks->emitter.image) << "imageid gives the image";
    EXPECT_FLOAT_EQ(sparks->rates.rate, 12.0f) << "a reference shares the definition it names";
    EXPECT_FALSE(GetPSystem("PS_NONE"));

    manager->UnloadGroup("Game");
    // The source holds its own reference, so its definition stays usable after the group has gone.
    ASSERT_TRUE(source.definition);
    EXPECT_FLOAT_EQ(source.definition->rates.rate, 12.0f);
    EXPECT_FALSE(GetPSystem("PS_MISSING"));
    Quodle::ResourceManager::Destroy();

    particle_system_source missing { "PS_SMOKE", "", nullptr };
    EXPECT_FALSE(LoadParticleSystemFile(missing)) << "no manager";
}

// Loads by path with an empty id and separates the failures: a missing mask or a wrong root
// element still gives a definition, a missing file does not.
TEST_F(ParticleFiles, ReadsFilesAndMasks)
{
    dir.write("fx/sparks.xml",
        "<ParticleSystem><Params Rate='40' EmitterType='mask' EmitterMask='fx/none'/>"
        "</ParticleSystem>");
    dir.write("fx/broken.xml", "<Nothing/>");
    dir.write("fx/masked.xml",
        "<ParticleSystem><Params EmitterType='mask' EmitterMask='fx/spark' "
        "EmitterInnerSize='4' EmitterOuterSize='4' GetEmitterColor='1'/></ParticleSystem>");
    Mount();

    particle_system_source file { "", "fx/sparks", nullptr };
    EXPECT_TRUE(LoadParticleSystemFile(file));
    ASSERT_TRUE(file.definition);
    EXPECT_FLOAT_EQ(file.definition->rates.rate, 40.0f);
    EXPECT_EQ(file.definition->emitter.shape->ColorAt({ 0, 0 }), Color(0xFFFFFFFFu))
        << "a missing mask is white";

    particle_system_source masked { "", "fx/masked", nullptr };
    ASSERT_TRUE(LoadParticleSystemFile(masked));
    EXPECT_TRUE(masked.definition->emitter.getEmitterColor);
    // The picture has one colour throughout, so the exact pixel this point falls on doesn't
    // matter.
    EXPECT_EQ(masked.definition->emitter.shape->ColorAt({ 1, 1 }), Color(0xFF3366CCu));

    particle_system_source broken { "", "fx/broken", nullptr };
    EXPECT_TRUE(LoadParticleSystemFile(broken)) << "built from the defaults";
    EXPECT_FLOAT_EQ(broken.definition->rates.rate, 75.0f);

    // With no file to open, the load reports failure, unlike the broken file above, which gave the
    // default rate of 75.
    particle_system_source none { "", "fx/none", nullptr };
    EXPECT_FALSE(LoadParticleSystemFile(none));
}

} // namespace
