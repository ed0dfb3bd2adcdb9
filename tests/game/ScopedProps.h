#pragma once

// The application properties a test sets, for the test's lifetime.

#include "vorn/_zeth/serial/AppProps.h"

namespace game_testing {

class ScopedProps {
public:
    ScopedProps() { vorn::AppProps::Create(); }
    ~ScopedProps() { vorn::AppProps::Destroy(); }
    ScopedProps(const ScopedProps&) = delete;
    ScopedProps& operator=(const ScopedProps&) = delete;

    template <class T> void Set(const char* name, const T& value) { vorn::AppProps::Instance()->Props()[name] = value; }
};

} // namespace game_testing
