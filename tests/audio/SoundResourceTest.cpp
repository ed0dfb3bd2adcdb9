/*
 * Checks that sounds named in XML resource descriptions come out as registered sounds with the
 * volume and pan given there. One test goes through a manifest in a mounted folder and the
 * resource manager, the other reads a resource section straight from XML held in memory. Both
 * clear the sound registry at the end, because it is shared by the whole process.
 */
#include "support/TempDir.h"

#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/serial/VfsResIO.h"
#include "vorn/sound/QuodleResourceManager.Sound.h"
#include "vorn/sound/SoundRegistry.h"
#include "vorn/sound/SoundResourceKinds.h"
#include "vorn/vfs/Vfs.h"

#include <gtest/gtest.h>

#include <sstream>

using Quodle::ResourceManager;

TEST(SoundResource, ManifestSoundsCarryVolumeAndPan)
{
    vorn::sound::LinkSoundResourceKinds();
    testing_support::TempDir dir;
    dir.write("properties/resources.xml", R"(<ResourceManifest><Resources id="Init">
  <Sound id="CLICK" path="sounds\click" volume="0.5" pan="-0.25"/>
  <Sound id="PLAIN" path="sounds\plain"/>
</Resources></ResourceManifest>)");
    vorn::vfs::CreateMountTable();
    ASSERT_TRUE(vorn::vfs::MountDirFolder(dir.path().c_str()));
    {
        // This scope ends the manager and the sound pointers before the registry is cleared and
        // the mount table destroyed.
        ResourceManager manager;
        ResourceManager::ParseContext context;
        ASSERT_TRUE(manager.ParseResourceFile("properties\\resources.xml", context))
            << context.mError.c_str();
        ResourceManager::LoadingCursor cursor;
        ASSERT_TRUE(manager.LoadGroup("Init", cursor)) << cursor.mError.c_str();
        vorn::sound::SoundPtr click = manager.GetSound("CLICK");
        ASSERT_NE(click, nullptr);
        EXPECT_FLOAT_EQ(click->mVolume, 0.5f);
        EXPECT_FLOAT_EQ(click->mPan, -0.25f);
        // Pointer equality: the manager's sound is the one registered under the manifest path, not
        // a second copy.
        EXPECT_EQ(click, vorn::sound::GetSound("sounds\\click", 0));
        vorn::sound::SoundPtr plain = manager.RequireSound("PLAIN");
        ASSERT_NE(plain, nullptr);
        EXPECT_FLOAT_EQ(plain->mVolume, 1.0f);
        EXPECT_EQ(boost::any_cast<vorn::sound::SoundPtr>(manager.Get("PLAIN")), plain);
    }
    vorn::sound::ClearSounds();
    vorn::vfs::DestroyMountTable();
}

TEST(SoundResource, SectionSoundsResolveAgainstTheirFile)
{
    vorn::sound::LinkSoundResourceKinds();
    std::istringstream input(R"(<Object><Resources>
  <Sound id="CREAK" path="creak" volume="0.25"/>
  <sound id="OTHER" path="!ref:CLICK"/>
</Resources></Object>)");
    VFS::LoaderXml loader(input, "objects\\door.obj.xml");
    VFS::ResSection section;
    {
        // Resources is a child of Object, so Object has to be entered before the section is read.
        VFS::ArchiveSection root(loader, "Object");
        ASSERT_TRUE(section.Serialize(loader, "Resources"));
    }
    const auto creak = boost::any_cast<vorn::sound::SoundPtr>(section.Get("CREAK"));
    ASSERT_NE(creak, nullptr);
    // The path is taken relative to the folder of the loader's file name: creak in
    // objects\door.obj.xml becomes objects\creak.
    EXPECT_EQ(creak, vorn::sound::GetSound("objects\\creak", 0));
    EXPECT_FLOAT_EQ(creak->mVolume, 0.25f);
    // A reference needs a fallback source to resolve.
    EXPECT_EQ(boost::any_cast<vorn::sound::SoundPtr>(section.Get("OTHER")), nullptr);
    vorn::sound::ClearSounds();
}
