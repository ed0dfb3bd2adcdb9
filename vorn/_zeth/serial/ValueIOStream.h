#pragma once

// The value side of an archive: reads or writes plain values of whatever the archive selected last
// (a section's text, an attribute, a tagged element). Readers and writers share the interface, so
// the same serialization code runs in both directions.

namespace VFS {

// A run of characters: a writer writes length characters as they stand; a reader fills at most
// length characters and sets length to the number read.
struct BlockRef {
    char* data;
    int length;
};

// Punctuation and blanks between values: text writers write it, the text reader consumes it where
// present, binary writers write nothing.
struct DelimiterText {
    const char* text;
};

class ValueIOStream {
public:
    virtual ~ValueIOStream() = default;

    virtual bool IsLoading() const = 0;
    virtual bool IsSaving() const { return !IsLoading(); }
    virtual bool IsBinary() const = 0;
    virtual bool IsText() const { return !IsBinary(); }

    // Each transfers up to count values and returns how many it handled.
    virtual int Values(unsigned* values, int count) = 0;
    virtual int Values(int* values, int count) = 0;
    virtual int Values(unsigned short* values, int count) = 0;
    virtual int Values(float* values, int count) = 0;
    virtual int Values(bool* values, int count) = 0;
    // Raw characters; returns the number handled.
    virtual int Chars(char* chars, int count) = 0;
    virtual bool Block(BlockRef& block) = 0;
    virtual bool Delimiter(const DelimiterText& text) = 0;
};

} // namespace VFS
