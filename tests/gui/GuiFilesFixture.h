#pragma once

// Window descriptions written by the tests into a folder that becomes the mounted file tree, with a
// resource manifest over them and a recorder in place of assertion boxes.

#include "support/MessageBoxRecorder.h"
#include "support/TempDir.h"

#include "vorn/_quodle/app/ShellResourceKinds.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_zeth/gui/GuiProtoDocument.h"
#include "vorn/_zeth/gui/GuiRes.h"
#include "vorn/_zeth/gui/GuiResourceKinds.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/vfs/Vfs.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace gui_testing {

class GuiFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        Quodle::LinkShellResourceKinds();
        Zeth::Gui::LinkGuiResourceKinds();
        vorn::vfs::CreateMountTable();
    }
    void TearDown() override { vorn::vfs::DestroyMountTable(); }

    void Write(const std::string& relative, const std::string& contents) { mDir.write(relative, contents); }
    void Mount()
    {
        vorn::vfs::DestroyMountTable();
        vorn::vfs::CreateMountTable();
        ASSERT_TRUE(vorn::vfs::MountDirFolder(mDir.path().c_str()));
    }

    // Mounts the folder and reads the manifest "properties/resources.xml" with one group of the given
    // records.
    void ParseManifest(const std::string& records, const std::string& group = "Init")
    {
        Write("properties/resources.xml",
            "<ResourceManifest><Resources id=\"" + group + "\">" + records
                + "</Resources></ResourceManifest>");
        Mount();
        Quodle::ResourceManager::ParseContext context;
        ASSERT_TRUE(mManager.ParseResourceFile("properties\\resources.xml", context))
            << context.mError.c_str();
    }
    // Loads the group; the first error, empty when none.
    std::string LoadGroup(const std::string& group = "Init")
    {
        Quodle::ResourceManager::LoadingCursor cursor;
        mManager.LoadGroup(group.c_str(), cursor);
        return cursor.mError.c_str();
    }
    Zeth::Gui::ProtoPtr Proto(const char* id)
    {
        return Zeth::Gui::Res::GetProto(mManager.FindResource(id, Zeth::Gui::Res::TypeId()));
    }

    // Reads a description from text as if it were the file of that name; null when it fails.
    Zeth::Gui::ProtoPtr ReadText(const std::string& xml, const char* name = "guis\\menu.xml")
    {
        std::istringstream input(xml);
        VFS::LoaderXml loader(input, name);
        Zeth::Gui::ProtoPtr proto;
        return Zeth::Gui::ReadProtoDocument(loader, proto, &mManager) ? proto : nullptr;
    }

    testing_support::TempDir mDir;
    testing_support::MessageBoxRecorder mBoxes;
    Quodle::ResourceManager mManager;
};

} // namespace gui_testing
