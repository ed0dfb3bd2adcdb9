#pragma once

// Transfers of single values through a value stream, one overload per type, for both directions.
// Each returns whether the whole value was transferred.

#include "vorn/_zeth/serial/EnumInfo.h"
#include "vorn/_zeth/serial/ValueIOStream.h"
#include "vorn/core/String.h"
#include "vorn/core/TPoint.h"
#include "vorn/core/TRect.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector.h"
#include "vorn/core/Vector3.h"

#include <cstdint>
#include <type_traits>

namespace VFS {

class IOArchive;

bool SerializeValue(ValueIOStream& stream, unsigned& value);
bool SerializeValue(ValueIOStream& stream, int& value);
bool SerializeValue(ValueIOStream& stream, unsigned short& value);
bool SerializeValue(ValueIOStream& stream, char& value);
bool SerializeValue(ValueIOStream& stream, float& value);
bool SerializeValue(ValueIOStream& stream, BlockRef& value);
// A reader that finds no value leaves true; the result is always true.
bool SerializeValue(ValueIOStream& stream, bool& value);
bool SerializeValue(ValueIOStream& stream, Quodle::TPoint<int>& value);
bool SerializeValue(ValueIOStream& stream, Quodle::TRect<int>& value);
bool SerializeValue(ValueIOStream& stream, nstd::string& value);
// Text archives hold single words separated by blanks or commas, optionally in parentheses.
bool SerializeValue(ValueIOStream& stream, vorn::vector<nstd::string>& value);
bool SerializeValue(ValueIOStream& stream, vorn::vector<std::int32_t>& value);
// Player records; only binary archives carry them.
bool SerializeValue(ValueIOStream& stream, vorn::vector<std::uint8_t>& value);

// Clamps the value into the enumeration's range; text archives carry the name (shorter than 32
// characters), binary ones the number.
bool SerializeEnum(ValueIOStream& stream, const EnumInfo& info, int& value);
bool SerializeDelimiter(ValueIOStream& stream, const char* text);

// An enumeration E is written by name through the EnumInfoOf(E) found next to it.
template <class E>
requires std::is_enum_v<E>
bool SerializeValue(ValueIOStream& stream, E& value)
{
    int number = static_cast<int>(value);
    bool done = SerializeEnum(stream, EnumInfoOf(value), number);
    value = static_cast<E>(number);
    return done;
}

// True only when exactly three or two floats were transferred.
bool ReadTriple(ValueIOStream& stream, Vector3& value);
bool ReadPair(ValueIOStream& stream, TVector2<float>& value);
// Four integers of whatever the archive selected last; true when all four came.
bool ReadQuad(IOArchive& archive, Quodle::TRect<int>& value);

} // namespace VFS
