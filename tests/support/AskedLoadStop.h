#pragma once

#include "vorn/thread/LoadStop.h"

namespace testing_support {

// While it exists, loads are asked to stop, as when the game is asked to quit.
class AskedLoadStop {
public:
    AskedLoadStop() { vorn::thread::RequestLoadStop(); }
    ~AskedLoadStop() { vorn::thread::ResetLoadStop(); }
    AskedLoadStop(const AskedLoadStop&) = delete;
    AskedLoadStop& operator=(const AskedLoadStop&) = delete;
};

} // namespace testing_support
