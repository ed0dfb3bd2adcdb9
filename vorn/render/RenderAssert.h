#pragma once

// An assertion whose report names a fixed text instead of the checked expression, for checks whose
// wording the logs and tools already know.

#include "vorn/core/Debug.h"

#define VORN_ASSERT_TEXT(condition, text)                                                                    \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            static ::std::atomic<bool> vornAssertIgnored_ { false };                                         \
            VORN_LOG_AT(__FILE__, __LINE__, "");                                                             \
            ::vorn::debug::AssertFailed(text, &vornAssertIgnored_);                                          \
        }                                                                                                    \
    } while (0)
