#pragma once

#include <cstddef>
#include <cstdint>

namespace vorn {

// Decodes one UTF-8 sequence. On entry count holds the bytes available, on return the bytes
// consumed. A bad lead byte, a short input or a bad continuation byte gives the replacement; a bad
// continuation byte is not consumed, so it is read again as the next lead. Overlong forms and
// encoded surrogates are passed through.
std::uint32_t Utf8DecodeOne(const char* bytes, std::size_t& count, std::uint32_t replacement);

// Writes one code point as UTF-8 when it fits into room bytes; returns the bytes written (0 when
// it does not fit).
int EncodeUtf8(std::uint32_t value, char* out, int room);

// UTF-8 to UTF-16 into a buffer of bufferSize units, always terminated; length -1 reads up to the
// zero. Returns the units written, without the terminator.
int Utf8ToWideZ(const char* text, int length, char16_t* buffer, int bufferSize);

// UTF-16 to UTF-8 into a buffer of bufferSize bytes, always terminated; length -1 reads up to the
// zero unit. Unpaired surrogates become "?". Returns the bytes written, without the terminator.
int WideToUtf8(const char16_t* text, int length, char* buffer, int bufferSize);

} // namespace vorn
