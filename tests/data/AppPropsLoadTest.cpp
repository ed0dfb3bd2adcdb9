#include "support/MessageBoxRecorder.h"
#include "support/TempDir.h"

#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/core/AppCommand.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Generator.h"
#include "vorn/core/TPoint.h"
#include "vorn/core/Vector.h"
#include "vorn/misc/KbdBinds.h"
#include "vorn/vfs/Vfs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

using testing_support::MessageBoxRecorder;
using testing_support::TempDir;
using vorn::AppProps;

namespace {

constexpr int kF1 = 112;
constexpr int kF5 = 116;

class CommandLog : public Zeth::Subscriber<vorn::AppCommand> {
public:
    CommandLog() { Zeth::Generator<vorn::AppCommand>::Connect(this); }
    void OnEvent(vorn::AppCommand& command) override
    {
        commands.push_back(std::string(command.command.c_str()) + "(" + command.argument.c_str() + ")");
    }
    std::vector<std::string> commands;
};

// A data folder with the given files, mounted as the game's loose files; a key-binding table and
// an empty properties object, as the start-up makes them.
class AppPropsLoad : public testing::Test {
protected:
    void SetUp() override
    {
        vorn::KbdBinds::SetInstance(&mBinds);
        mProps = AppProps::Create();
    }
    void TearDown() override
    {
        AppProps::Destroy();
        vorn::KbdBinds::SetInstance(nullptr);
        vorn::vfs::DestroyMountTable();
        vorn::gDeveloperMode = false;
        vorn::gDrawFpsMode = 0;
    }

    void Write(const std::string& relative, const std::string& contents) { mData.write(relative, contents); }
    void Load(std::vector<const char*> words = { "game" })
    {
        vorn::vfs::CreateMountTable();
        ASSERT_TRUE(vorn::vfs::MountDirFolder(mData.path().c_str()));
        mProps->Load(static_cast<int>(words.size()), words.data());
    }
    static std::string ReadFile(const char* path)
    {
        auto stream = vorn::vfs::OpenStream(path);
        return stream ? std::string(std::istreambuf_iterator<char>(*stream), {}) : "<none>";
    }
    std::string Text(const char* name) { return mProps->GetString(name, "<none>").c_str(); }

    TempDir mData;
    vorn::KbdBinds mBinds;
    AppProps* mProps = nullptr;
    MessageBoxRecorder mBoxes;
};

const char* const kMainFile = R"xml(<?xml version="1.0"?>
<App.Properties>
  <Props path="common.xml">
    <AppTitle>My Game</AppTitle>
    <Render.MaxFPS int="60"/>
  </Props>
  <Props path="sub/more.xml">
    <Localized.en texts="en, common"/>
    <Localized.fr texts="( fr , common )"/>
    <DeveloperMode bool="1"/>
    <DrawFpsMode int="2"/>
  </Props>
  <Bindings path="keys.xml"/>
  <Bindings devmode="">
    <Bind key="shift ctrl F5" cmd="cm:app.devmode" id="dev"/>
  </Bindings>
  <Localize id="fr"/>
</App.Properties>
)xml";

} // namespace

TEST_F(AppPropsLoad, AFileWithIncludesBindingsAndLanguageFillsTheProperties)
{
    Write("properties/properties.xml", kMainFile);
    Write("properties/common.xml", R"xml(<Props>
        <Render.MaxFPS int="30"/>
        <Render.VSync bool=""/>
        <Area rect="1 2 3 4"/>
        <Spot point="5, 6"/>
        <Speed float="1.5" int="7"/>
        <Greeting text="hi"/>
    </Props>)xml");
    // An included file finds its own includes next to itself.
    Write("properties/sub/more.xml",
        R"xml(<App.Properties><Props path="deeper.xml"><Depth int="1"/></Props></App.Properties>)xml");
    Write("properties/sub/deeper.xml", R"xml(<Props><Depth int="2"/><Deepest bool="0"/></Props>)xml");
    Write("properties/keys.xml", R"xml(<Bindings>
        <Bind key="F1" cmd="cm:help" param="contents" id="help"/>
        <Bind seq="idkfa" cmd="cm:cheat" id="cheat"/>
        <Bind cmd="cm:nothing"/>
    </Bindings>)xml");
    Write("strings/hello.txt", "hello");
    Write("localized/fr/strings/hello.txt", "bonjour");
    Write("localized/common/strings/shared.txt", "shared");

    Load({ "game", "-nosound" });
    EXPECT_TRUE(mBoxes.boxes().empty()) << mBoxes.boxes()[0].text;

    // The element's own values come after those of its included file.
    EXPECT_EQ(Text("AppTitle"), "My Game");
    EXPECT_EQ(mProps->GetInt("Render.MaxFPS"), 60);
    EXPECT_TRUE(mProps->GetBool("Render.VSync", false));
    EXPECT_EQ(mProps->GetRect("Area"), (Quodle::TRect<int> { 1, 2, 3, 4 }));
    const auto* spot = mProps->Props().GetValue<Quodle::TPoint<int>>("Spot");
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(*spot, (Quodle::TPoint<int> { 5, 6 }));
    EXPECT_FLOAT_EQ(mProps->GetFloat("Speed", 0), 1.5f);
    EXPECT_EQ(Text("Greeting"), "hi");
    EXPECT_EQ(mProps->GetInt("Depth"), 1);
    EXPECT_FALSE(mProps->GetBool("Deepest", true));
    const auto* folders = mProps->Props().GetValue<vorn::vector<nstd::string>>("Localized.fr");
    ASSERT_NE(folders, nullptr);
    ASSERT_EQ(folders->size(), 2u);
    EXPECT_STREQ((*folders)[1].c_str(), "common");

    EXPECT_TRUE(mProps->GetBool("NoSoundNeeded", false));
    EXPECT_EQ(mProps->Props().Find("NoMouseNeeded"), nullptr);
    EXPECT_TRUE(vorn::gDeveloperMode);
    EXPECT_EQ(vorn::gDrawFpsMode, 2);

    EXPECT_EQ(Text("Localize"), "fr");
    EXPECT_EQ(ReadFile("strings\\hello.txt"), "bonjour");
    EXPECT_EQ(ReadFile("strings\\shared.txt"), "shared");

    CommandLog log;
    mBinds.OnKey(kF1, 0);
    mBinds.OnKey(kF5, vorn::KbdBinds::kShift | vorn::KbdBinds::kControl);
    for (char c : std::string("IDKFA"))
        mBinds.OnKey(c, 0);
    EXPECT_EQ(
        log.commands, (std::vector<std::string> { "cm:help(contents)", "cm:app.devmode()", "cm:cheat()" }));
}

TEST_F(AppPropsLoad, TheCommandLineLanguageWinsAndFallsBackToEnglishFolders)
{
    Write("properties/properties.xml", kMainFile);
    Write("strings/hello.txt", "hello");
    Write("localized/en/strings/hello.txt", "hello-en");
    Write("localized/fr/strings/hello.txt", "bonjour");

    Load({ "game", "-l10n:de", "-l10n:fr", "-nomousewheel", "-NOSOUND" });
    EXPECT_EQ(Text("Localize"), "de");
    EXPECT_EQ(ReadFile("strings\\hello.txt"), "hello-en");
    EXPECT_TRUE(mProps->GetBool("NoMouseNeeded", false));
    EXPECT_EQ(mProps->Props().Find("NoSoundNeeded"), nullptr);
}

TEST_F(AppPropsLoad, WithoutALanguageNothingIsMounted)
{
    for (const char* localize : { R"xml(<Localize id="auto"/>)xml", "<Localize/>" }) {
        TearDown();
        SetUp();
        Write("properties/properties.xml",
            std::string(R"xml(<App.Properties><Props><Localized.en texts="en"/></Props>)xml") + localize
                + "</App.Properties>");
        Write("strings/hello.txt", "hello");
        Write("localized/en/strings/hello.txt", "hello-en");
        Load();
        EXPECT_EQ(ReadFile("strings\\hello.txt"), "hello") << localize;
    }
}

TEST_F(AppPropsLoad, TheDeveloperFileTakesThePlaceOfTheOrdinaryOne)
{
    Write("properties/!properties.xml",
        R"xml(<App.Properties><Props><AppTitle>dev</AppTitle></Props></App.Properties>)xml");
    Write("properties/properties.xml",
        R"xml(<App.Properties><Props><AppTitle>ordinary</AppTitle><Other int="1"/></Props></App.Properties>)xml");
    Load();
    EXPECT_EQ(Text("AppTitle"), "dev");
    EXPECT_EQ(mProps->Props().Find("Other"), nullptr);
    EXPECT_EQ(std::string(mProps->File().c_str()), "properties\\!properties.xml");
}

TEST_F(AppPropsLoad, ABrokenFileIsReportedWithRowAndColumnAndTheNextOneServes)
{
    Write("properties/!properties.xml",
        "<App.Properties>\n  <Props>\n    <AppTitle>dev</AppTitle>\n</App.Properties>\n");
    Write("properties/properties.xml",
        R"xml(<App.Properties><Props><AppTitle>ordinary</AppTitle></Props></App.Properties>)xml");
    Load({ "game", "-l10n:fr" });

    ASSERT_EQ(mBoxes.boxes().size(), 1u);
    const std::string& report = mBoxes.boxes()[0].text;
    EXPECT_NE(report.find("properties\\!properties.xml(4,"), std::string::npos) << report;
    EXPECT_EQ(Text("AppTitle"), "ordinary");
    EXPECT_EQ(Text("Localize"), "fr");
    EXPECT_EQ(std::string(mProps->File().c_str()), "properties\\properties.xml");
}

TEST_F(AppPropsLoad, WithNoReadableFileOnlyTheCommandLineRemains)
{
    Write("properties/properties.xml", "<App.Properties>\n<Props>\n<A int=\"1\"></App.Properties>");
    Load({ "game", "-l10n:fr", "-nosound" });

    ASSERT_EQ(mBoxes.boxes().size(), 2u);
    EXPECT_NE(mBoxes.boxes()[0].text.find("properties\\properties.xml(3,15)"), std::string::npos)
        << mBoxes.boxes()[0].text;
    EXPECT_EQ(Text("Localize"), "fr");
    EXPECT_TRUE(mProps->GetBool("NoSoundNeeded", false));
    EXPECT_EQ(Text("AppTitle"), "<none>");
}

// The game's start takes the reason instead of an assertion, and tells the player itself.
TEST_F(AppPropsLoad, AskedForTheReasonTheLoadSaysWhyNoFileCouldBeReadInsteadOfAsserting)
{
    struct Case {
        const char* developerFile;
        const char* ordinaryFile;
        bool loaded;
        const char* reason;
    };
    for (const Case& c : {
             Case { nullptr, nullptr, false, "there is no properties/properties.xml" },
             Case { nullptr, "<App.Properties>\n<Props>\n<A int=\"1\"></App.Properties>", false,
                 "properties\\properties.xml(3,15): " },
             Case { "<App.Properties>", "<App.Properties/>", true, "" },
         }) {
        std::filesystem::remove_all(mData / "properties");
        if (c.developerFile)
            Write("properties/!properties.xml", c.developerFile);
        if (c.ordinaryFile)
            Write("properties/properties.xml", c.ordinaryFile);
        vorn::vfs::CreateMountTable();
        ASSERT_TRUE(vorn::vfs::MountDirFolder(mData.path().c_str()));
        const char* words[] = { "game" };
        nstd::string reason;
        EXPECT_EQ(mProps->Load(1, words, &reason), c.loaded) << c.reason;
        if (!c.loaded) {
            EXPECT_EQ(std::string(reason.c_str()).substr(0, std::strlen(c.reason)), c.reason);
        }
        EXPECT_TRUE(mBoxes.boxes().empty()) << mBoxes.boxes().front().text;
        vorn::vfs::DestroyMountTable();
    }
}

TEST_F(AppPropsLoad, MissingAndLoopingIncludes)
{
    Write("properties/properties.xml", R"xml(<App.Properties>
        <Props path="absent.xml"><A int="1"/></Props>
        <Props path="absent.xml" mustbe=""><B int="2"/></Props>
        <Bindings path="absent.xml"><Bind key="F1" cmd="cm:help"/></Bindings>
        <Props path="loop.xml"><C int="3"/></Props>
    </App.Properties>)xml");
    Write("properties/loop.xml",
        R"xml(<App.Properties><Props path="loop.xml"><Loops int="1"/></Props></App.Properties>)xml");
    Load();

    // Only the file that must be there and the endless include are reported.
    ASSERT_EQ(mBoxes.boxes().size(), 2u);
    EXPECT_NE(mBoxes.boxes()[0].text.find("absent.xml"), std::string::npos) << mBoxes.boxes()[0].text;
    EXPECT_NE(mBoxes.boxes()[1].text.find("loop.xml"), std::string::npos) << mBoxes.boxes()[1].text;
    EXPECT_EQ(mProps->GetInt("A") + mProps->GetInt("B") + mProps->GetInt("C"), 6);
    EXPECT_EQ(mProps->GetInt("Loops"), 1);
    EXPECT_EQ(mBinds.KeyMap().size(), 1u);
}
