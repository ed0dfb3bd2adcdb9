#pragma once

// The game's sound layer over the silent device and a test clock, with the fixture files of
// fixtures/sound_layer mounted from a small pak.

#include "AudioTestSupport.h"

#include "support/PakBuilder.h"
#include "support/TempDir.h"
#include "support/TestClock.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/sound/InstanceList.h"
#include "vorn/vfs/Vfs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <istream>
#include <memory>

namespace audio_test {

// An XML archive over a file of the mounted tree; the stream lives as long as the reader.
struct XmlFile {
    explicit XmlFile(const char* path)
        : stream(vorn::vfs::OpenStream(path))
    {
        if (stream)
            reader = std::make_unique<VFS::LoaderXml>(*stream, path);
    }
    std::shared_ptr<std::istream> stream;
    std::unique_ptr<VFS::LoaderXml> reader;
};

// Instances in the live list that play and loop, once the queued ones have joined it.
inline int PlayingLoops()
{
    vorn::sound::UpdateInstances();
    int loops = 0;
    vorn::sound::VisitInstances([&loops](vorn::sound::SoundInstance& instance) {
        if (instance.mLoop && instance.IsPlaying())
            ++loops;
    });
    return loops;
}

class SoundLayerTest : public DeviceTest {
protected:
    void SetUp() override
    {
        // Sounds an earlier test of the process left registered.
        vorn::sound::ClearSounds();
        namespace fs = std::filesystem;
        const char* root = std::getenv("VORN_TEST_DATA");
        ASSERT_NE(root, nullptr);
        fs::path fixtures = fs::path(root) / "audio" / "fixtures" / "sound_layer";
        std::vector<testing_support::PakMember> members;
        for (const fs::directory_entry& file : fs::recursive_directory_iterator(fixtures)) {
            if (file.is_regular_file()) {
                members.push_back({ fs::relative(file.path(), fixtures).generic_string(),
                    testing_support::TempDir::read(file.path()) });
            }
        }
        testing_support::WritePak(dir / "sounds.pak", members);
        vorn::vfs::CreateMountTable();
        ASSERT_TRUE(vorn::vfs::MountPakFile(nstd::string((dir / "sounds.pak").string().c_str()), nstd::string()));
        ASSERT_TRUE(vorn::sound::StartDevice(nullptr, nullptr));
    }
    void TearDown() override
    {
        DeviceTest::TearDown();
        vorn::vfs::DestroyMountTable();
    }

    testing_support::TestClock clock { 1000 };
    testing_support::TempDir dir;
};

} // namespace audio_test
