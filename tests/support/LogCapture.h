#pragma once

#include "support/TempDir.h"

#include <string>

namespace testing_support {

// While it exists the log is written into a temporary folder of its own (through an application
// record that points the user's folder there), so that a test can read what was reported.
class LogCapture {
public:
    explicit LogCapture(const char* name = "test");
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Everything logged so far, the pending message included.
    std::string Text() const;

private:
    TempDir mDir;
};

} // namespace testing_support
