#include "compat/win32/WinMessageBox.h"
#include "XvfbProbe.h"
#include "compat/win32/WinText.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace compat_test;

TEST(WinMessageBox, ButtonSetsAnswerTheWindowsCodes)
{
    struct Case {
        UINT type;
        std::vector<int> ids;
        int returnId;
        int escapeId; // 0: Escape does nothing
    };
    const Case cases[] = {
        { MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND, { IDOK }, IDOK, IDOK },
        { 0x12012, { IDABORT, IDRETRY, IDIGNORE }, IDABORT, 0 },
        { 0x12001, { IDOK, IDCANCEL }, IDOK, IDCANCEL },
        { 0x0000000F, { IDOK }, IDOK, IDOK },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto buttons = compat::MessageBoxButtons(c.type);
        std::vector<int> ids;
        int returnId = 0;
        int escapeId = 0;
        for (const auto& b : buttons) {
            ids.push_back(b.id);
            if (b.isDefault)
                returnId = b.id;
            if (b.isEscape)
                escapeId = b.id;
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(returnId, c.returnId);
        EXPECT_EQ(escapeId, c.escapeId);
    }
}

// Where no box can be shown, its caption and text go to standard error, and it answers as OK does
// where it offers OK.
TEST(WinMessageBox, WithoutADisplayTheBoxGoesToStandardErrorAndAnswersAsOk)
{
    const testing_support::ScopedEnv display("DISPLAY", std::nullopt);
    const testing_support::ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    const std::string program = program_invocation_short_name;
    struct Case {
        UINT type;
        int answer;
    };
    for (const Case& c : { Case { MB_OK | MB_ICONERROR, IDOK }, Case { MB_OKCANCEL, IDOK },
             Case { MB_ABORTRETRYIGNORE, 0 } }) {
        SCOPED_TRACE(c.type);
        testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBoxW(nullptr, u"pictures/stone.png: the picture is damaged\nsecond line", u"Caption",
                      c.type),
            c.answer);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
            program + ": Caption\npictures/stone.png: the picture is damaged\nsecond line\n");
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), program + ": \n\n");
}

constexpr const char* kCaption = "Box under test";

// Runs xdotool on the box once a window of its caption is on screen; without a command to run
// there, whether one came.
bool OnTheBox(std::vector<std::string> then)
{
    std::vector<std::string> args { "xdotool", "search", "--sync", "--onlyvisible", "--name", kCaption };
    args.insert(args.end(), then.begin(), then.end());
    const pid_t tool = Spawn(args, "/dev/null");
    // A key ends the box, and the window with it, before xdotool is done with it: its code says
    // nothing then.
    return tool > 0 && (WaitFor(tool, std::chrono::seconds(10)) == 0 || !then.empty());
}

std::atomic<bool> gQuit { false };

void AnswersProbe()
{
    compat::SetMessageBoxEndRequest([] { return gQuit.load(); });
    struct Case {
        UINT type;
        std::vector<std::string> action; // xdotool's, on the box; none: the quit comes
        int answer;
    };
    const Case cases[] = {
        { MB_OKCANCEL, { "key", "--window", "%1", "Return" }, IDOK },
        { MB_OKCANCEL, { "key", "--window", "%1", "Escape" }, IDCANCEL },
        { MB_OKCANCEL, {}, IDCANCEL },
        { MB_ABORTRETRYIGNORE, {}, IDCANCEL },
        { MB_OK | MB_ICONERROR, {}, IDOK },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << (c.action.empty() ? " quit" : " " + c.action.back()));
        gQuit = false;
        std::atomic<int> answer { -5 };
        std::thread shower([&] { answer = MessageBoxA(nullptr, "a line\nand another", kCaption, c.type); });
        EXPECT_TRUE(OnTheBox(c.action));
        if (c.action.empty()) {
            EXPECT_EQ(answer.load(), -5) << "the box waits for its answer";
            gQuit = true;
        }
        shower.join();
        EXPECT_EQ(answer.load(), c.answer);
    }
    // Asked for while a quit stands, a box is not shown: it answers at once.
    EXPECT_EQ(MessageBoxA(nullptr, "never shown", kCaption, MB_OKCANCEL), IDCANCEL);
    compat::SetMessageBoxEndRequest(nullptr);
}

std::atomic<Display*> gBroken { nullptr };

// Another client destroys the box's window, or the server cuts the box's connection (as xkill
// does): the box ends as closed through its frame, and the process goes on; the process's own
// handler for a broken connection still hears of every connection but the boxes'. A box taken off
// the screen by another client shows again.
void OtherClientsProbe()
{
    XSetIOErrorHandler([](Display* display) {
        gBroken = display;
        return 0;
    });
    struct Case {
        std::vector<std::string> action;
        int answer;
    };
    const Case cases[] = {
        { { "windowclose", "%1" }, IDCANCEL },
        { { "windowkill", "%1" }, IDCANCEL },
        { { "windowunmap", "%1", "sleep", "0.5", "search", "--sync", "--onlyvisible", "--name", kCaption,
              "key", "--window", "%1", "Return" },
            IDOK },
    };
    // A box that stays up after the action is ended, and answers as a quit makes it: Cancel.
    compat::SetMessageBoxEndRequest([] { return gQuit.load(); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action.front());
        gQuit = false;
        std::atomic<int> answer { -5 };
        std::thread shower([&] { answer = MessageBoxA(nullptr, "a report", kCaption, MB_OKCANCEL); });
        EXPECT_TRUE(OnTheBox(c.action));
        for (int wait = 0; wait < 100 && answer.load() == -5; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gQuit = true;
        shower.join();
        EXPECT_EQ(answer.load(), c.answer);
    }
    compat::SetMessageBoxEndRequest(nullptr);
    EXPECT_EQ(gBroken.load(), nullptr) << "a box's connection is the box's affair";

    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XSetIOErrorExitHandler(
        other, [](Display*, void*) {}, nullptr);
    const Window window = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
    XSync(other, False);
    Display* killer = XOpenDisplay(nullptr);
    XKillClient(killer, window);
    XCloseDisplay(killer);
    XSync(other, False);
    EXPECT_EQ(gBroken.load(), other);
    XCloseDisplay(other);
    XSetIOErrorHandler(nullptr);
}

TEST(WinMessageBox, OtherClientsEndTheBoxNotTheProcess)
{
    RunOnVirtualDisplay(OtherClientsProbe, { "xdotool" });
}

// A box answers its keys, and one open when a quit is requested ends, as Cancel where it has one.
TEST(WinMessageBox, AnsweredByKeysAndEndedByAQuit)
{
    RunOnVirtualDisplay(AnswersProbe, { "xdotool" });
}

TEST(WinText, ConvertsBothWaysAndReplacesMalformedInput)
{
    EXPECT_EQ(compat::Utf8ToUtf16("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), u"a\u00e9\u20ac\U0001F600");
    EXPECT_EQ(compat::Utf16ToUtf8(u"a\u00e9\u20ac\U0001F600"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(compat::Utf8ToUtf16("x\xC3"), u"x\uFFFD"); // truncated sequence
    EXPECT_EQ(compat::Utf8ToUtf16("\xC0\x80y"), u"\uFFFD\uFFFDy"); // overlong
    EXPECT_EQ(compat::Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD"); // encoded surrogate
    EXPECT_EQ(compat::Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD"); // lone surrogate
    EXPECT_EQ(compat::Utf16ToUtf8(static_cast<const char16_t*>(nullptr)), "");
}

} // namespace
