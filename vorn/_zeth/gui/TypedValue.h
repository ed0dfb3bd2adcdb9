#pragma once

// A value on the widget tree's value channel (WidgetListener::OnValue): a tag telling what the
// payload holds. Senders use two tags for each pointer kind.

#include <cstdint>

namespace vorn {

struct TypedValue {
    enum Tag : std::int32_t {
        kInt = 3,
        kIntPointer = 4,
        kIntPointerToo = 5,
        kBool = 6,
        kBoolPointer = 7,
        kBoolPointerToo = 8,
    };

    static TypedValue OfBool(bool value)
    {
        TypedValue typed { kBool, {} };
        typed.payload.boolean = value;
        return typed;
    }
    static TypedValue OfInt(std::int32_t value)
    {
        TypedValue typed { kInt, {} };
        typed.payload.integer = value;
        return typed;
    }
    static TypedValue OfBoolPointer(bool* value)
    {
        TypedValue typed { kBoolPointer, {} };
        typed.payload.boolPointer = value;
        return typed;
    }

    // The address of the bool: inline for kBool, the stored pointer for the bool pointer tags, null
    // for any other tag.
    bool* Payload()
    {
        if (tag == kBool)
            return &payload.boolean;
        return tag == kBoolPointer || tag == kBoolPointerToo ? payload.boolPointer : nullptr;
    }
    // The address of the int, by the same rule for the int tags.
    std::int32_t* IntPayload()
    {
        if (tag == kInt)
            return &payload.integer;
        return tag == kIntPointer || tag == kIntPointerToo ? payload.intPointer : nullptr;
    }

    std::int32_t tag;
    union {
        std::int32_t integer;
        bool boolean;
        std::int32_t* intPointer;
        bool* boolPointer;
    } payload;
};

} // namespace vorn
