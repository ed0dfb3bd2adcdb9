#pragma once

// A colour in text archives: its four channels red, green, blue, alpha as integers, with the
// usual optional parentheses and commas: ( 255 , 128 , 0 , 255 ).

#include "vorn/_zeth/serial/ValueIOStream.h"
#include "vorn/misc/Color.h"

namespace VFS {

// True only when all four channels were transferred; a reader leaves the colour unchanged else.
bool SerializeValue(ValueIOStream& stream, Zeth::Color& value);

} // namespace VFS
