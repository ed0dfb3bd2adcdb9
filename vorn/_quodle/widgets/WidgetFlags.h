#pragma once

// Widget flags say which passes reach a subtree. Each container may set and clear bits for itself
// and everything below it; the manager starts every pass with its tree flags.

#include <cstdint>

namespace Quodle {

enum WidgetFlag : std::int32_t {
    WIDGETFLAGS_UPDATE = 1, // Update and UpdateF run
    WIDGETFLAGS_MARK_DIRTY = 2, // the update pass marks containers dirty
    WIDGETFLAGS_DRAW = 4, // Draw runs
    WIDGETFLAGS_CLIP = 8, // drawing is clipped to the container
    WIDGETFLAGS_ALLOW_MOUSE = 16, // the subtree takes part in hit testing
    WIDGETFLAGS_ALLOW_FOCUS = 32,
};

// Bits to set, then bits to clear.
struct FlagsMod {
    std::int32_t mAdd = 0;
    std::int32_t mRemove = 0;

    std::int32_t Apply(std::int32_t flags) const { return (flags | mAdd) & ~mRemove; }
};

// The flags of one pass: widgets in front of the base modal widget (and that widget itself) get
// the over flags, those behind it the under flags.
struct ModalFlags {
    std::int32_t mOverFlags = 0;
    std::int32_t mUnderFlags = 0;
    bool mIsOver = false;

    std::int32_t GetFlags() const { return mIsOver ? mOverFlags : mUnderFlags; }
};

} // namespace Quodle
