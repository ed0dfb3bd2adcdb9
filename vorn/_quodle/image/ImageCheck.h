#pragma once

// A check of the image code that reports its own text as a failed assertion and gives the
// condition's value, so the caller can stop where going on would write past a buffer:
//     if (!QUODLE_IMAGE_CHECK(aFormat==Quodle::Image::PFxRGBA)) return false;

#include "vorn/core/Debug.h"

#include <atomic>

#define QUODLE_IMAGE_CHECK(condition)                                                                        \
    [&]() -> bool {                                                                                          \
        if (condition)                                                                                       \
            return true;                                                                                     \
        static ::std::atomic<bool> vornAssertIgnored_ { false };                                             \
        VORN_LOG_AT(__FILE__, __LINE__, "");                                                                 \
        ::vorn::debug::AssertFailed(#condition, &vornAssertIgnored_);                                        \
        return false;                                                                                        \
    }()
