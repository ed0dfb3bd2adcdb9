#pragma once

// Tests of the real window run this test program a second time on a virtual X display of its own,
// an Xvfb server (1280 x 1024 at 24 bits unless a test asks for another); that second run, the
// probe, opens the window. Both runs use these helpers to start and wait for the X tools they need.

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace compat_test {

// Set to 1 in the probe's environment.
constexpr const char* kProbeVariable = "VORN_E2E_PROBE";

bool IsProbe();

// Whether an executable of that name is on PATH.
bool OnPath(const std::string& program);

// Starts a program found on PATH with no input; its output and errors go to outputFile, or where
// ours go when it is empty. Null env keeps our environment; with ownGroup it leads a process group
// of its own (whose number is its id), which its children join. A handOver descriptor of ours is
// the program's descriptor 3. Returns -1 when it cannot start.
pid_t Spawn(std::vector<std::string> args, const std::string& outputFile = "", char** env = nullptr,
    bool ownGroup = false, int handOver = -1);

// Waits for a child, calling idle between looks; its exit code, or -1 when it had to be killed
// after the time-out or did not exit normally.
int WaitFor(pid_t pid, std::chrono::seconds timeout, const std::function<void()>& idle = {});

// Our environment with the given variables ("NAME=value") set in place of ours, and those named in
// unset left out; get() is what Spawn takes.
class Environment {
public:
    explicit Environment(std::vector<std::string> set, const std::vector<std::string>& unset = {});
    char** get() { return mPointers.data(); }

private:
    std::vector<std::string> mVariables;
    std::vector<char*> mPointers;
};

// The body of a test on a real display: in the probe, probe() runs there. Otherwise this test runs
// again as the probe on an X server of its own, with SDL on the X driver, on a screen of that size
// (width x height x depth) for at most timeout, and passes when the probe does; it is skipped when
// Xvfb, xauth or one of the tools it needs is not installed. Whatever the run started and left (a
// program the probe started that hangs, the X server) ends with it.
void RunOnVirtualDisplay(const std::function<void()>& probe, const std::vector<std::string>& tools,
    const std::string& screen = "1280x1024x24", std::chrono::seconds timeout = std::chrono::seconds(90));

} // namespace compat_test
