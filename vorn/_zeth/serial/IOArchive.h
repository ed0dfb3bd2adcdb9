#pragma once

// The archive through which every description file is read or written: a tree of named sections,
// each with named attributes and an ordered list of child sections, whose values go through the
// archive's value stream. Rules every caller follows and every back end supports:
// - every EnterSection and EnterNextSection, successful or not, is paired with one LeaveSection;
// - a value operation addresses what was selected last (the section's text, the attribute named by
//   Attrib, or the element opened by Tag); selecting, entering or leaving ends the selection;
// - child sections are visited in document order; ResetSection rewinds to the first child.

#include "vorn/_zeth/serial/ValueIOStream.h"
#include "vorn/core/Path.h"
#include "vorn/core/String.h"
#include "vorn/core/TRect.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector3.h"

namespace VFS {

class IOArchiveBase {
public:
    // The file name used in messages.
    const vorn::Path& GetName() const { return mName; }
    void SetName(const vorn::Path& name) { mName = name; }

private:
    vorn::Path mName;
};

class IOArchive : public IOArchiveBase {
public:
    virtual ~IOArchive() = default;

    virtual bool IsLoading() const = 0;
    virtual bool IsSaving() const { return !IsLoading(); }
    virtual bool IsBinary() const = 0;
    virtual bool IsText() const { return !IsBinary(); }
    // "" at the top.
    virtual const char* GetSectionName() const = 0;
    virtual bool IsSectionEnd() = 0;
    // Makes the next child section of that name current.
    virtual bool EnterSection(const char* name) = 0;
    // Makes the next child section current, whatever its name.
    virtual bool EnterNextSection() = 0;
    virtual void LeaveSection() = 0;
    virtual bool Attrib(const char* name) = 0;
    virtual bool ResetSection() = 0;
    virtual bool Tag() { return Tag(nullptr); }
    // Compared as paths: case is ignored and '/' equals '\'.
    virtual bool IsSection(const char* name) const;
    // Makes the next child element the source or target of the next values.
    virtual bool Tag(const char* name) = 0;
    virtual ValueIOStream& GetValueStream() = 0;

    // One value of whatever was selected last.
    bool Value(float& value);
    bool Value(nstd::string& value);
    bool Value(Quodle::TRect<int>& value);
    bool Value(TVector2<float>& value);
    bool Value(Vector3& value);
};

} // namespace VFS
