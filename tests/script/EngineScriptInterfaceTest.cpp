/*
 * Runs short scripts against the engine's script interface: value classes, message boxes, widgets,
 * properties, the XML reader and the copying of files to the user's desktop. The fixture binds the
 * interface, builds a panel with two children and gives scripts names for them, so a test can let
 * a script change a widget and then check the native object. The file tests build a folder tree in
 * a temporary directory, mount it, point the environment's home and desktop at it, run scripts,
 * and compare both the returned values and the files on disk; they destroy the mount table when
 * done. Tests of limits counted over a whole run execute in a child process and report through its
 * exit code.
 */
#include "ScriptHostFixture.h"

#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include "sqwrap/StackConv.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/gui/EngineScriptInterface.h"
#include "vorn/_zeth/gui/GuiProps.h"
#include "vorn/misc/AppProps.h"
#include "vorn/vfs/Vfs.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// A container that takes the commands "yes ..." and records every command it gets.
class Panel : public Quodle::Widget {
public:
    explicit Panel(int id)
        : Widget(id)
    {
    }
    // A command without a sender is recorded with -1. The result depends on the first three
    // characters, so "yes please" gives true and "no" gives false, and the script must get this
    // value back.
    bool OnCommand(const nstd::string& command, Quodle::Widget* sender) override
    {
        commands.push_back(
            std::string(command.c_str()) + " from " + std::to_string(sender ? sender->mWidgetId : -1));
        return command.substr(0, 3) == "yes";
    }
    // Returns true for index -1, which reveals what the binding passes when a script leaves the
    // index out: setText("caption") prints true and is recorded as "caption@-1".
    bool SetText(const nstd::string& text, int index) override
    {
        texts.push_back(std::string(text.c_str()) + "@" + std::to_string(index));
        return index == -1;
    }
    std::vector<std::string> commands;
    std::vector<std::string> texts;
};

class EngineScriptInterfaceTest : public ScriptHostTest {
protected:
    // The interface is bound before the objects are pushed, because a push needs the class of its
    // type to be known.
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        Zeth::Gui::BindEngineScriptInterface(vm);
        panel->Resize(1, 2, 300, 200);
        panel->AddWidget(first.get());
        panel->AddWidget(second.get());
        first->Resize(10, 20, 30, 40);
        // The cast picks the class the script sees: Panel has no binding of its own, so it is
        // pushed as a Widget, and its overrides are still reached through the virtual calls.
        Bind("panel", static_cast<Quodle::Widget*>(panel.get()));
        Bind("first", static_cast<Quodle::Widget*>(first.get()));
        // One value is text and one a number, since find gives scripts the text and answers null
        // for the number.
        props->mValues["note.Text"] = nstd::string("hello");
        props->mValues["size.Flags"] = 5;
        Bind("props", static_cast<Zeth::Gui::Props*>(props.get()));
    }
    // Takes the objects out of the root table while the machine is still open, before the base
    // class tears it down.
    void TearDown() override
    {
        sq_pushroottable(vm.Handle());
        for (const char* name : { "panel", "first", "props" }) {
            sq_pushstring(vm.Handle(), name, -1);
            // The table lies at -2, below the key just pushed. The call removes that key and, with
            // SQFalse, pushes no old value, so the root table is on top again for the next name.
            sq_deleteslot(vm.Handle(), -2, SQFalse);
        }
        sq_pop(vm.Handle(), 1);
        ScriptHostTest::TearDown();
    }
    // T decides which bound class the instance gets. A failed assertion here leaves this helper
    // and not the test that called it.
    template <class T> void Bind(const char* name, T* native)
    {
        ASSERT_TRUE(Sqwrap::StackPush(vm.Handle(), native));
        vm.GetRootTable().SetSlot(name);
    }

    struct Case {
        std::string script;
        std::string expected;
    };
    // The scripts run in order on the same machine and the same widgets, so a case sees what
    // earlier ones changed, and their order matters. The script text is shown when a case fails.
    void Check(const std::vector<Case>& cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(output(c.script), c.expected) << c.script;
    }

    // The test holds a reference to each object for its whole length, so the pointers it compares
    // stay valid whatever the panel or the scripts let go.
    boost::intrusive_ptr<Panel> panel { new Panel(1) };
    boost::intrusive_ptr<Quodle::Widget> first { new Quodle::Widget(7) };
    boost::intrusive_ptr<Quodle::Widget> second { new Quodle::Widget(8) };
    boost::intrusive_ptr<Zeth::Gui::Props> props { new Zeth::Gui::Props };
};

} // namespace

// Arguments that fit no constructor give the default object: Vec2("3", 4) is 0,0 and Color(10, 20)
// is opaque black. Members keep what is written, so a colour channel set to 300 reads 300. A
// method still refuses an extra argument.
TEST_F(EngineScriptInterfaceTest, ValueClassesConstructAndExposeTheirMembers)
{
    Check({
        { "local r = Rect(); print(r.mX + \",\" + r.mY + \",\" + r.mWidth + \",\" + r.mHeight)", "0,0,0,0" },
        { "local r = Rect(1, 2, 3, 4); r.mX = 9; print(r.mX + \",\" + r.mY + \",\" + r.mWidth + \",\" + "
          "r.mHeight)",
            "9,2,3,4" },
        { "local v = Vec2(3, 4); print(v.length())", "5" },
        { "local v = Vec2(\"3\", 4); print(v.x + \",\" + v.y)", "0,0" },
        { "local v = Vec2(); v.y = 1.5; print(v.x + \",\" + v.y)", "0,1.5" },
        { "local v = Vec3(1, 2, 2); print(v.length() + \" \" + v.z)", "3 2" },
        { "local v = Vec3(); print(v.x + v.y + v.z)", "0" },
        { "local c = Color(10, 20, 30); print(c.r + \",\" + c.g + \",\" + c.b + \",\" + c.a)",
            "10,20,30,255" },
        { "local c = Color(10, 20); print(c.r + \",\" + c.g + \",\" + c.b + \",\" + c.a)", "0,0,0,255" },
        { "local c = Color(); print(c.r + \",\" + c.a)", "0,255" },
        { "local c = Color(1, 2, 3, 4); c.r = 300; print(c.r + \",\" + c.a)", "300,4" },
        { "print(Vec2(1, 2).length(3))", "ERROR unknown" },
    });
}

// The box is recorded and not shown, and the call gives null. Numbers are refused as caption and
// text, unlike the plain string parameters of other bound functions.
TEST_F(EngineScriptInterfaceTest, MsgBoxTakesExactlyACaptionAndAText)
{
    EXPECT_EQ(output("print(MsgBox(\"Caption\", \"Body\") == null)"), "true");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Caption");
    EXPECT_NE(boxes.boxes()[0].text.find("Body"), std::string::npos);
    EXPECT_EQ(output("MsgBox(\"only one\")"), "ERROR unknown");
    EXPECT_EQ(output("MsgBox(1, 2)"), "ERROR unknown");
}

using EngineScriptInterfaceDeathTest = EngineScriptInterfaceTest;

// A script in a loop keeps the player answering no boxes and fills no desktop: a run shows 16 of
// its boxes and puts 16 files there (a file already put there may be replaced). The counts are the
// run's, so the test runs in a fresh process of its own.
TEST_F(EngineScriptInterfaceDeathTest, ARunShowsAndCopiesForScriptsWithinItsLimits)
{
    // This style starts the test program anew for the child, so the counts of the run begin at
    // zero there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing_support::TempDir dir;
    // Of 40 rounds the first 16 copies succeed, f0 to f15, and the rest are refused. Copying f3
    // again replaces a file already made, so it is allowed past the limit and brings n to 17 while
    // the folder still holds 16 files. The child's own checks would not reach the parent's report,
    // so the result travels as the exit code.
    EXPECT_EXIT(
        {
            dir.write("data/copy.txt", "copied");
            vorn::vfs::CreateMountTable();
            vorn::vfs::MountDirFolder(dir.path().c_str());
            std::filesystem::create_directories(dir / "Desktop");
            setenv("HOME", dir.path().c_str(), 1);
            setenv("XDG_DESKTOP_DIR", (dir / "Desktop").c_str(), 1);
            const std::string copies = output(
                "local n = 0;"
                "for (local i = 0; i < 40; ++i) {"
                "    MsgBox(\"Caption\", \"Body\");"
                "    n += VFS.DoSysFileCopy(VFS.GetSysDesktopPath() + \"/f\" + i, \"data/copy.txt\") ? 1 : 0;"
                "}"
                "n += VFS.DoSysFileCopy(VFS.GetSysDesktopPath() + \"/f3\", \"data/copy.txt\") ? 1 : 0;"
                "print(n)");
            std::size_t files = 0;
            for ([[maybe_unused]] const auto& file : std::filesystem::directory_iterator(dir / "Desktop"))
                ++files;
            std::exit(copies == "17" && files == 16 && boxes.boxes().size() == 16 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(EngineScriptInterfaceTest, WidgetsAndContainersFromScripts)
{
    // Later cases build on earlier ones: first gets the id 17 here and sends a command under it
    // further down. The extreme integers show that places and sizes are held within 4194304, which
    // is 2^22, on both sides of zero, whether written to a member, passed to resize or set through
    // mParent. Property names are found in any letter case.
    Check({
        { "print(panel.mX + \",\" + panel.mY + \",\" + panel.mWidth + \",\" + panel.mHeight)",
            "1,2,300,200" },
        { "print(panel.child(8).mId + \" \" + (panel.child(99) == null))", "8 true" },
        { "print(first.mParent.mWidth + \" \" + (panel.mParent == null))", "300 true" },
        { "first.mParent = null", "ERROR Member Variable is readonly" },
        { "print(first.mDisabled + \" \" + first.mVisible)", "false true" },
        { "first.mDisabled = true; first.mVisible = false; first.mId = 17; print(first.mId)", "17" },
        { "first.move(5, 6); print(first.mX + \",\" + first.mY)", "5,6" },
        { "first.resize(1, 2, 3, 4); print(first.mX + \",\" + first.mWidth)", "1,3" },
        { "first.resize(Rect(4, 3, 2, 1)); print(first.mX + \",\" + first.mHeight)", "4,1" },
        { "first.mWidth = 50; print(first.mWidth)", "50" },
        // Places and sizes stop at the widgets' reach, however they are written.
        { "first.mX = 2147483647; first.mHeight = -2147483647 - 1; print(first.mX + \",\" + first.mHeight)",
            "4194304,-4194304" },
        { "first.resize(-2147483647, 0, 2147483647, 1); print(first.mX + \",\" + first.mWidth)",
            "-4194304,4194304" },
        { "first.mParent.mWidth = 2147483647; print(panel.mWidth)", "4194304" },
        { "first.setColor(2, Color(1, 2, 3)); print(\"set\")", "set" },
        { "print(panel.onCommand(\"yes please\", first) + \" \" + panel.onCommand(\"no\", null))",
            "true false" },
        { "print(panel.setText(\"caption\") + \" \" + panel.setText(\"item\", 3))", "true false" },
        { "print(props.find(\"NOTE.text\") + \" \" + (props.find(\"size.flags\") == null) + \" \" + "
          "(props.find(\"missing\") == null))",
            "hello true true" },
        { "print(first.bogus)", "ERROR Member Variable not found" },
    });
    // The native side must agree with what the scripts did. The sender is recorded as 17 because
    // the id was changed before the command, and the colour made from three channels has alpha
    // 255.
    EXPECT_TRUE(first->mDisabled);
    EXPECT_EQ(first->mWidgetId, 17);
    EXPECT_EQ(first->GetColor(2), (Zeth::Color { 1, 2, 3, 255 }));
    EXPECT_EQ(panel->commands, (std::vector<std::string> { "yes please from 17", "no from -1" }));
    EXPECT_EQ(panel->texts, (std::vector<std::string> { "caption@-1", "item@3" }));
    // The refused write to mParent must have left the parent as it was.
    EXPECT_EQ(first->mParent, panel.get());

    // The last child is the front one: second was added last, moveFront puts first behind it in
    // the list, and moveBack puts first at the start.
    EXPECT_EQ(panel->LastChild(), second.get());
    output("panel.moveFront(first)");
    EXPECT_EQ(panel->LastChild(), first.get());
    output("panel.moveBack(first)");
    EXPECT_EQ(panel->FirstChild(), first.get());
}

// The game's folder holds the player list, every player's save and the log: a script's copy lands on
// the desktop only, and each refusal is logged.
TEST_F(EngineScriptInterfaceTest, CopiesLandOnlyOnTheDesktop)
{
    // Made before any script runs, so that the refusals below are captured.
    testing_support::LogCapture log;
    testing_support::TempDir dir;
    dir.write("data/copy.txt", "copied");
    dir.write("Desktop/keep.txt", "kept");
    dir.write("Desktop/folder/keep.txt", "kept");
    dir.write("Desktop/Game/Profiles.xml", "players");
    dir.write("elsewhere/keep.txt", "kept");
    dir.write("user/Profiles.xml", "players");
    dir.write("user/Profile_1/Profile.xml", "saved");
    std::filesystem::create_directories(dir / "Desktop/.config/autostart");
    // The links offer ways out of the desktop: to a folder, to a single file and to the game's own
    // folder. The fourth lies outside and leads to the desktop, which makes it a valid second name
    // for it.
    std::filesystem::create_symlink(dir / "elsewhere", dir / "Desktop/link");
    std::filesystem::create_symlink(dir / "elsewhere/keep.txt", dir / "Desktop/file-link.txt");
    std::filesystem::create_symlink(dir / "user", dir / "Desktop/game-link");
    std::filesystem::create_symlink(dir / "Desktop", dir / "desktop-link");
    // A plain open of a pipe for writing waits for a reader, so a copy that used this name as it
    // is could hang.
    ASSERT_EQ(mkfifo((dir / "Desktop/pipe").c_str(), 0600), 0);
    vorn::vfs::CreateMountTable();
    ASSERT_TRUE(vorn::vfs::MountDirFolder(dir.path().c_str()));
    // Marks the folder as the game's own, whose files a script's copy must not replace.
    vorn::AppInfo::Instance()->SetUserDataFolder(vorn::Path((dir / "user").c_str(), true));
    const std::string root = dir.path().string();
    // The destination is pasted into script source, so a backslash has to be escaped for C++ and
    // again for the script: four in this file become one in the path.
    auto copy = [&](const std::string& destination) {
        return output("print(VFS.DoSysFileCopy(\"" + destination + "\", \"data/copy.txt\"))");
    };
    // Optional so that the home folder can be changed later in the test; emplace ends the old
    // setting before it makes the new one.
    std::optional<testing_support::ScopedEnv> home(std::in_place, "HOME", root);

    // The desktop named as the user's session names it, or through the link to it.
    for (const std::string& desktop : { root + "/Desktop", root + "/desktop-link/" }) {
        setenv("XDG_DESKTOP_DIR", desktop.c_str(), 1);
        EXPECT_EQ(copy(root + "/Desktop/new.txt"), "true");
        // Backslashes separate folders as slashes do, and an existing folder below the desktop is
        // allowed.
        EXPECT_EQ(copy(root + "\\\\Desktop\\\\folder\\\\new.txt"), "true");
        // A path is refused for its form as well as for its target: "/Desktop/./new.txt" would
        // land on the desktop but has a dot part. The others lead through a link, into a missing
        // or hidden folder, to a hidden name, to no file name at all, outside the desktop, or are
        // relative.
        const std::string refused[] = {
            root + "/Desktop/missing/new.txt",
            root + "/user/Profiles.xml",
            root + "/user/Profile_1/Profile.xml",
            root + "/user/new.txt",
            root + "/Desktop/game-link/Profiles.xml",
            root + "/Desktop/../user/Profiles.xml",
            root + "/Desktop/folder/../../user/new.txt",
            root + "/Desktop/./new.txt",
            root + "/Desktop/link/keep.txt",
            root + "/Desktop/.hidden.txt",
            root + "/Desktop/.config/autostart/x.desktop",
            root + "/Desktop/new.txt/",
            root + "/Desktop",
            root + "/elsewhere/keep.txt",
            "Desktop/keep.txt",
            "/etc/korvane-copy.txt",
        };
        for (const std::string& destination : refused)
            EXPECT_EQ(copy(destination), "false") << destination;
        // What holds a name already (a link, a pipe, a folder) stays, and the copy goes beside it.
        for (const char* taken : { "file-link.txt", "pipe", "folder" })
            EXPECT_EQ(copy(root + "/Desktop/" + taken), "true") << taken;
    }
    // The number goes before the extension when there is one, and at the end of the name
    // otherwise.
    EXPECT_EQ(testing_support::TempDir::read(dir / "Desktop/file-link (2).txt"), "copied");
    EXPECT_EQ(testing_support::TempDir::read(dir / "Desktop/pipe (2)"), "copied");
    EXPECT_EQ(testing_support::TempDir::read(dir / "Desktop/folder (2)"), "copied");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "Desktop/.config/autostart"));
    EXPECT_EQ(testing_support::TempDir::read(dir / "Desktop/new.txt"), "copied");
    EXPECT_EQ(testing_support::TempDir::read(dir / "Desktop/folder/new.txt"), "copied");
    EXPECT_FALSE(std::filesystem::exists(dir / "Desktop/missing")) << "no folder is made";
    // Reading the targets back shows that nothing was written through the links, which a returned
    // "false" alone would not prove.
    EXPECT_EQ(testing_support::TempDir::read(dir / "elsewhere/keep.txt"), "kept");
    EXPECT_EQ(testing_support::TempDir::read(dir / "user/Profiles.xml"), "players");
    EXPECT_EQ(testing_support::TempDir::read(dir / "user/Profile_1/Profile.xml"), "saved");
    EXPECT_FALSE(std::filesystem::exists(dir / "user/new.txt"));
    // The line has to name the source, the destination and the reason, so that a refusal can be
    // understood from the log.
    EXPECT_NE(log.Text().find("DoSysFileCopy: no copy of data/copy.txt to " + root
                  + "/user/Profiles.xml: it is not a file on the desktop"),
        std::string::npos)
        << log.Text();

    // A desktop that holds the game's folder keeps it the game's.
    setenv("XDG_DESKTOP_DIR", (dir / "Desktop").c_str(), 1);
    // Now the game's folder lies inside the desktop, and being on the desktop is no longer enough:
    // the player list must stay as it is.
    vorn::AppInfo::Instance()->SetUserDataFolder(vorn::Path((dir / "Desktop/Game").c_str(), true));
    EXPECT_EQ(copy(root + "/Desktop/Game/Profiles.xml"), "false");
    EXPECT_EQ(testing_support::TempDir::read(dir / "Desktop/Game/Profiles.xml"), "players");
    // With another home and no desktop variable, the folder that took copies a moment ago is an
    // ordinary one.
    home.emplace("HOME", (dir / "home").string());
    unsetenv("XDG_DESKTOP_DIR");
    EXPECT_EQ(copy(root + "/Desktop/new.txt"), "false") << "the desktop is the session's, not the script's";

    // Without the variable, the desktop is the folder the user's directories name, in any language.
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    // The line holds $HOME, which has to be replaced by the home set above, giving
    // home/Schreibtisch.
    dir.write("config/user-dirs.dirs",
        "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    std::filesystem::create_directories(dir / "home/Schreibtisch");
    EXPECT_EQ(copy(root + "/home/Schreibtisch/new.txt"), "true");
    EXPECT_EQ(testing_support::TempDir::read(dir / "home/Schreibtisch/new.txt"), "copied");
    unsetenv("XDG_CONFIG_HOME");
    // The table is shared by the process, so it is taken down before the next test creates its
    // own.
    vorn::vfs::DestroyMountTable();
}

// Copies land only on a real desktop: a folder inside the home folder and hidden nowhere. Once a user
// removed the Desktop folder, xdg-user-dirs-update names the home folder itself, and a copy there
// would replace ".bashrc" or start a program at the next login. A desktop refused is logged once.
TEST_F(EngineScriptInterfaceTest, CopiesLandOnlyOnARealDesktop)
{
    testing_support::LogCapture log;
    testing_support::TempDir dir;
    dir.write("data/copy.txt", "copied");
    dir.write("home/.bashrc", "the user's");
    std::filesystem::create_directories(dir / "home/Desktop");
    std::filesystem::create_directories(dir / "home/.config/autostart");
    std::filesystem::create_directories(dir / "elsewhere");
    vorn::vfs::CreateMountTable();
    ASSERT_TRUE(vorn::vfs::MountDirFolder(dir.path().c_str()));
    const std::string home = (dir / "home").string();
    const testing_support::ScopedEnv homeVariable("HOME", home);
    const testing_support::ScopedEnv config("XDG_CONFIG_HOME", (dir / "home/.config").string());
    // No value means that the variable is unset, which makes the desktop come from the
    // user-dirs.dirs file written for each case.
    const testing_support::ScopedEnv desktopVariable("XDG_DESKTOP_DIR", std::nullopt);
    // ELSEWHERE and HOME_PARENT stand for folders whose paths are known only at run time. The
    // refused folders are the home folder, also written as Desktop/.., a hidden folder inside it,
    // and folders that are not inside it; only the last case is a real desktop.
    const struct {
        const char* userDirs; // the desktop's line in the user's directories
        const char* file; // the copy's name on that desktop
        const char* expected;
    } cases[] = {
        { "$HOME/", ".bashrc", "false" },
        { "$HOME/", "notes.txt", "false" },
        { "$HOME/.config/autostart", "x.desktop", "false" },
        { "$HOME/Desktop/..", "notes.txt", "false" },
        { "/", "notes.txt", "false" },
        { "ELSEWHERE", "notes.txt", "false" },
        { "HOME_PARENT", "notes.txt", "false" },
        { "$HOME/Desktop", "notes.txt", "true" },
    };
    for (const auto& c : cases) {
        std::string desktop = c.userDirs;
        if (desktop == "ELSEWHERE")
            desktop = (dir / "elsewhere").string();
        else if (desktop == "HOME_PARENT")
            desktop = dir.path().string();
        // The file changes from case to case within one process, so the desktop must be looked up
        // again and not remembered from the first time.
        dir.write("home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + desktop + "\"\n");
        // Takes the folder as the script sees it, because the log line looked for below must quote
        // it in the same form.
        const std::string folder = output("print(VFS.GetSysDesktopPath())");
        // Two attempts are needed to show that the second one adds no line to the log.
        for (int attempt = 0; attempt < 2; ++attempt)
            EXPECT_EQ(output("print(VFS.DoSysFileCopy(VFS.GetSysDesktopPath() + \"/" + std::string(c.file)
                          + "\", \"data/copy.txt\"))"),
                c.expected)
                << desktop;
        if (std::string(c.expected) == "false") {
            // The closing quote belongs to the search: without it, the line for "/" would also
            // match those of longer paths. The first two cases share one desktop, so their four
            // attempts together must leave a single line.
            const std::string line = "DoSysFileCopy: no copies to the desktop \"" + folder + "\"";
            const std::size_t first = log.Text().find(line);
            EXPECT_NE(first, std::string::npos) << desktop;
            EXPECT_EQ(log.Text().find(line, first + 1), std::string::npos) << desktop << ": logged once";
        }
    }
    // On disk, a single new file may exist at the end, the one in home/Desktop.
    EXPECT_EQ(testing_support::TempDir::read(dir / "home/.bashrc"), "the user's");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "home/.config/autostart"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "elsewhere"));
    EXPECT_FALSE(std::filesystem::exists(dir / "home/notes.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "notes.txt"));
    EXPECT_EQ(testing_support::TempDir::read(dir / "home/Desktop/notes.txt"), "copied");
    vorn::vfs::DestroyMountTable();
}

// A copy replaces only the file an earlier copy of the run left as it was. A user's file of the name,
// one the user changed since, or a link planted there is never written: the copy takes the first
// free name of "name (2).ext", "name (3).ext", ...
TEST_F(EngineScriptInterfaceTest, ACopyReplacesOnlyItsOwnFile)
{
    testing_support::TempDir dir;
    dir.write("data/copy.txt", "copied");
    dir.write(".bashrc", "the user's");
    dir.write("Desktop/note.txt", "mine");
    dir.write("Desktop/README", "mine");
    // The name looks harmless, but writing to it would change .bashrc in the home folder.
    std::filesystem::create_symlink(dir / ".bashrc", dir / "Desktop/bashrc.txt");
    vorn::vfs::CreateMountTable();
    ASSERT_TRUE(vorn::vfs::MountDirFolder(dir.path().c_str()));
    const testing_support::ScopedEnv home("HOME", dir.path().string());
    const testing_support::ScopedEnv desktop("XDG_DESKTOP_DIR", (dir / "Desktop").string());
    auto copy = [&](const char* name) {
        return output(std::string("print(VFS.DoSysFileCopy(VFS.GetSysDesktopPath() + \"/") + name
            + "\", \"data/copy.txt\"))");
    };
    auto read = [&](const char* name) { return testing_support::TempDir::read(dir / "Desktop" / name); };

    // The first copy meets the user's note.txt and becomes "note (2).txt". The second finds that
    // file unchanged since the game wrote it and replaces it, so no third one appears.
    EXPECT_EQ(copy("note.txt"), "true");
    EXPECT_EQ(read("note.txt"), "mine");
    EXPECT_EQ(read("note (2).txt"), "copied");
    EXPECT_EQ(copy("note.txt"), "true") << "the game's own copy is replaced";
    EXPECT_FALSE(std::filesystem::exists(dir / "Desktop/note (3).txt"));
    // Appending changes the copy, so it now counts as the user's. The next copy passes over
    // note.txt and "note (2).txt" and takes "note (3).txt".
    std::ofstream(dir / "Desktop/note (2).txt", std::ios::app) << " and edited";
    EXPECT_EQ(copy("note.txt"), "true");
    EXPECT_EQ(read("note (2).txt"), "copied and edited") << "a copy the user changed is the user's";
    EXPECT_EQ(read("note (3).txt"), "copied");

    EXPECT_EQ(copy("bashrc.txt"), "true");
    EXPECT_EQ(testing_support::TempDir::read(dir / ".bashrc"), "the user's") << "the link is not followed";
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "Desktop/bashrc.txt"));
    EXPECT_EQ(read("bashrc (2).txt"), "copied");

    // A name without an extension gets the number at its very end.
    EXPECT_EQ(copy("README"), "true");
    EXPECT_EQ(read("README"), "mine");
    EXPECT_EQ(read("README (2)"), "copied");
    vorn::vfs::DestroyMountTable();
}

// Readers of a large file charge the script for the reading and for the parsed file: a loop that
// keeps them meets the memory limit, one that drops them the step budget, each soon, and a reader
// that goes gives its memory back.
TEST_F(EngineScriptInterfaceTest, ReadersOfALargeFilePayForItsBytes)
{
    testing_support::TempDir dir;
    // Adds items until the text has at least 64 KiB, large enough for a reader's memory and steps
    // to dominate the cost of the loop around it.
    std::string big = "<Big>";
    while (big.size() < (std::size_t { 64 } << 10))
        big += "<Item name=\"a fairly long name\" value=\"1234567890\"/>";
    dir.write("data/big.xml", big + "</Big>");
    vorn::vfs::CreateMountTable();
    ASSERT_TRUE(vorn::vfs::MountDirFolder(dir.path().c_str()));
    const std::size_t before = sq_getmemoryused(vm.Handle());
    // a kept reader of the file holds about four times its bytes
    sq_setmemorylimit(vm.Handle(), before + (std::size_t { 384 } << 10));
    // At about four times 64 KiB, one kept reader takes some 256 KiB and fits below the extra 384
    // KiB, while a second would need about 512 KiB and meets the limit.
    EXPECT_EQ(
        output(
            "local keep = []; for (local i = 0; i < 100000; ++i) keep.append(VFS.Reader(\"data/big.xml\"));"),
        "ERROR the memory limit is reached");
    // The limit is raised far above the need, so that the next loop, which keeps no reader, is
    // stopped by its steps and not by memory.
    sq_setmemorylimit(vm.Handle(), std::size_t { 256 } << 20);
    EXPECT_EQ(output("for (local i = 0; i < 100000; ++i) VFS.Reader(\"data/big.xml\");"),
        "ERROR the step budget is spent");
    // After both failures a single reader must still work: the budget belongs to the call, and the
    // memory of the dropped readers is free again.
    EXPECT_EQ(output("local r = VFS.Reader(\"data/big.xml\"); print(r.enterSection(\"Big\"))"), "true");
    sq_collectgarbage(vm.Handle());
    // Less than the file's own size may remain, so no reader can still be held.
    EXPECT_LT(sq_getmemoryused(vm.Handle()), before + (std::size_t { 64 } << 10));
    vorn::vfs::DestroyMountTable();
}

TEST_F(EngineScriptInterfaceTest, ReaderAndFileFunctions)
{
    testing_support::TempDir dir;
    // Two Window sections with different titles let the script tell the first from the next, and
    // just the first one holds a Size.
    dir.write("data/settings.xml", R"x(<Settings version="3">
  <Window title="Main"><Size>640 480</Size></Window>
  <Window title="Second"/>
</Settings>)x");
    dir.write("data/copy.txt", "copied");
    vorn::vfs::CreateMountTable();
    ASSERT_TRUE(vorn::vfs::MountDirFolder(dir.path().c_str()));
    // Copies land on the desktop, beside the user's file of the name.
    const testing_support::ScopedEnv home("HOME", dir.path().string());
    setenv("XDG_DESKTOP_DIR", (dir / "Desktop").c_str(), 1);
    // This is the user's file, so the copy must go beside it. Its text is longer than the copied
    // one, so even a partial overwrite would show.
    const std::string target = dir.write("Desktop/out.txt", "older and longer").string();

    // The reader's calls answer whether they found something, and read() then gives the text,
    // which is empty after a miss. Entering "Window" again after leaving it goes on to the next
    // one, "Second", while resetSection starts over, so the following entry finds "Main" again.
    // AddSlash leaves an empty path and one that already ends in a backslash alone. In the last
    // case the 1000 entries into a missing section need 1000 leaves before the reader is back in
    // Settings.
    Check({
        { R"x(local r = VFS.Reader("data/settings.xml");
print(r.enterSection("Settings") + " ");
print(r.attrib("version") + " " + r.read() + " ");
print(r.attrib("missing") + " [" + r.read() + "] ");
print(r.enterSection("Window") + " ");
print(r.attrib("title") + " " + r.read() + " ");
print(r.tag() + " " + r.read() + " ");
r.leaveSection();
print(r.enterSection("Window") + " " + r.attrib("title") + " " + r.read() + " ");
r.leaveSection();
print(r.resetSection() + " " + r.enterSection("Window") + " " + r.tag("Size") + " " + r.read());
r.leaveSection();
r.leaveSection();)x",
            "true true 3 false [] true true Main true 640 480 true true Second true true true 640 480" },
        { "local r = VFS.Reader(); print(r.enterSection(\"Settings\") + \" [\" + r.read() + \"]\")",
            "false []" },
        { "local r = VFS.Reader(\"data/absent.xml\"); print(r.attrib(\"x\") + \" [\" + r.read() + \"]\")",
            "false []" },
        { "print(VFS.AddSlash(\"a/b\") + \" [\" + VFS.AddSlash(\"\") + \"] \" + VFS.AddSlash(\"c\\\\\"))",
            "a/b\\ [] c\\" },
        { "print(VFS.Normalize(\"data\\\\sub\", \"..\\\\other/./file.txt\"))", "data\\other\\file.txt" },
        { "print(VFS.GetResourcesRoot() == \"\")", "true" },
        { "print(VFS.DoSysFileCopy(\"" + target + "\", \"data/absent.txt\"))", "false" },
        { "print(VFS.DoSysFileCopy(\"" + target + "\", \"data\\\\copy.txt\"))", "true" },
        { "print(VFS.AddSlash())", "ERROR unknown" },
        // Sections entered inside a missing one are missing too, and leaving them all comes back.
        { R"x(local r = VFS.Reader("data/settings.xml");
r.enterSection("Settings");
for (local i = 0; i < 1000; ++i) r.enterSection("Missing");
print(r.attrib("title") + " " + r.tag() + " " + r.resetSection() + " ");
for (local i = 0; i < 1000; ++i) r.leaveSection();
print(r.resetSection() + " " + r.enterSection("Window") + " " + r.attrib("title") + " " + r.read());)x",
            "false false false true true true Main" },
    });
    // Neither the copy with a missing source nor the one that succeeded may touch the user's file.
    EXPECT_EQ(testing_support::TempDir::read(dir / "Desktop/out.txt"), "older and longer");
    EXPECT_EQ(testing_support::TempDir::read(dir / "Desktop/out (2).txt"), "copied");
    vorn::vfs::DestroyMountTable();

    // The variable's value comes back as it is, though the test makes no such folder.
    setenv("XDG_DESKTOP_DIR", "/home/someone/Schreibtisch", 1);
    EXPECT_EQ(output("print(VFS.GetSysDesktopPath())"), "/home/someone/Schreibtisch");
    unsetenv("XDG_DESKTOP_DIR");
}

// A data file of 16 MiB less 1 KiB priced its parse past the script integers: the charge came out
// negative. A loop of readers of it now ends by the spent budget, keeping nothing.
TEST_F(EngineScriptInterfaceTest, ReadersOfAFileOfNearly16MiBInALoopSpendTheBudget)
{
    testing_support::TempDir dir;
    std::string big = "<Big>";
    const std::string item = "<Item name=\"a fairly long name\" value=\"1234567890\"/>";
    // The 6 bytes are the closing "</Big>", so the finished file stays at or below 16 MiB less 1
    // KiB and misses that size by less than one item.
    while (big.size() + item.size() < (std::size_t { 16 } << 20) - 1024 - 6)
        big += item;
    dir.write("data/big.xml", big + "</Big>");
    vorn::vfs::CreateMountTable();
    ASSERT_TRUE(vorn::vfs::MountDirFolder(dir.path().c_str()));
    const std::size_t before = sq_getmemoryused(vm.Handle());
    // The script has no end of its own: a charge that was negative or zero would let it run on
    // until something else stopped it.
    EXPECT_EQ(output("for (;;) VFS.Reader(\"data/big.xml\");"), "ERROR the step budget is spent");
    sq_collectgarbage(vm.Handle());
    // Dropped readers must have returned their memory, although the call ended with an error in
    // the middle of the loop.
    EXPECT_LT(sq_getmemoryused(vm.Handle()), before + (std::size_t { 64 } << 10));
    vorn::vfs::DestroyMountTable();
}

// A file of 2 GiB and more is priced in 64 bits: its copy is refused by the budget before a byte is
// written, not paid for with a narrowed (negative or small) size.
TEST_F(EngineScriptInterfaceTest, CopiesOfFilesBeyond2GiBArePricedWhole)
{
    testing_support::TempDir dir;
    const std::filesystem::path huge = dir.write("data/huge.bin", "");
    // Extends the empty file without writing its contents. The size is 2^31 + 1, which as a signed
    // 32-bit number would read as -2147483647.
    std::filesystem::resize_file(huge, (std::uintmax_t { 2 } << 30) + 1);
    std::filesystem::create_directories(dir / "Desktop");
    const testing_support::ScopedEnv home("HOME", dir.path().string());
    setenv("XDG_DESKTOP_DIR", (dir / "Desktop").c_str(), 1);
    vorn::vfs::CreateMountTable();
    ASSERT_TRUE(vorn::vfs::MountDirFolder(dir.path().c_str()));
    EXPECT_EQ(output("VFS.DoSysFileCopy(VFS.GetSysDesktopPath() + \"/huge.bin\", \"data/huge.bin\")"),
        "ERROR the step budget is spent");
    // The charge has to come before the destination is created, so not even an empty file may be
    // left there.
    EXPECT_FALSE(std::filesystem::exists(dir / "Desktop/huge.bin"));
    vorn::vfs::DestroyMountTable();
    unsetenv("XDG_DESKTOP_DIR");
}

// A refused copy pays before it resolves anything and is logged once for each destination, at most
// 64 of them in a run: a script repeating it, or trying ever new names, fills no log. The log's count
// is the run's, so the test runs in a fresh process of its own.
TEST_F(EngineScriptInterfaceDeathTest, RefusedCopiesInALoopPayAndAreLoggedOnceForEachDestination)
{
    // As in the other test of a run's counts, the child is a new process, so no earlier refusal
    // has used up a part of the 64 lines.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing_support::TempDir dir;
    // The first loop repeats one destination and the second tries a new one each time, and both
    // must end by the spent budget. Together they may leave exactly 64 refusal lines: one for the
    // repeated name and the rest for new ones, with a note that later ones are not logged. The
    // exit code carries the result, since the parent cannot see the child's own checks.
    EXPECT_EXIT(
        {
            testing_support::LogCapture log;
            dir.write("data/copy.txt", "copied");
            vorn::vfs::CreateMountTable();
            vorn::vfs::MountDirFolder(dir.path().c_str());
            std::filesystem::create_directories(dir / "Desktop");
            setenv("HOME", dir.path().c_str(), 1);
            setenv("XDG_DESKTOP_DIR", (dir / "Desktop").c_str(), 1);
            // what the refusals pay, not how long the sanitizers' build takes to make them
            vm.SetCallTime(std::chrono::seconds(60), std::chrono::seconds(60));
            const std::string repeated
                = output("for (;;) VFS.DoSysFileCopy(\"/elsewhere/new.txt\", \"data/copy.txt\");");
            const std::string renamed = output(
                "for (local i = 0; ; ++i) VFS.DoSysFileCopy(\"/elsewhere/\" + i, \"data/copy.txt\");");
            const std::string text = log.Text();
            std::size_t refusals = 0;
            for (std::size_t at = 0; (at = text.find("DoSysFileCopy: no copy", at)) != std::string::npos;
                 ++at)
                ++refusals;
            const bool once
                = text.find("to /elsewhere/new.txt: it is not a file on the desktop") != std::string::npos;
            const bool capped = text.find("later ones are not") != std::string::npos;
            std::exit(repeated == "ERROR the step budget is spent" && renamed == repeated && refusals == 64
                        && once && capped
                    ? 0
                    : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
