#pragma once

// The names of an enumeration, so that text archives can write its values by name.

namespace VFS {

class EnumInfo {
public:
    virtual ~EnumInfo() = default;
    virtual int Minimum() const = 0;
    virtual int Maximum() const = 0;
    virtual const char* NameOf(int value) const = 0;
    // Compared without regard to case; the maximum when no name matches.
    virtual int ValueOf(const char* name) const = 0;
};

// Names kept as one block of zero-terminated names in value order from the minimum.
class TheEnumInfo : public EnumInfo {
public:
    TheEnumInfo(int minimum, int maximum, const char* names);

    int Minimum() const override { return mMinimum; }
    int Maximum() const override { return mMaximum; }
    // Values at or below the minimum give the first name.
    const char* NameOf(int value) const override;
    int ValueOf(const char* name) const override;

private:
    int mMinimum;
    int mMaximum;
    const char* mNames;
};

} // namespace VFS
