#pragma once

// A named set of values of a window description: colours, flags, paths, texts and resources such as
// images and fonts, each stored under its key. A set may name a parent set ("props") whose values
// it inherits; lookups walk from the set up through its parents.
//
// Each value is one child element of the set. Its key is the element's "key" attribute, a dot and
// the element name ("back.Color"), or the element name alone; keys compare without regard to case.

#include "vorn/_quodle/font/Font.h"
#include "vorn/_quodle/image/Image.h"
#include "vorn/_zeth/gui/ResolveContext.h"
#include "vorn/_zeth/serial/IOArchive.h"
#include "vorn/core/GCRefable.h"
#include "vorn/core/String.h"
#include "vorn/misc/Color.h"
#include "vorn/misc/PropertyBag.h"

#include <boost/any.hpp>
#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace Zeth::Gui {

class Props : public Zeth::GCRefable {
public:
    // Resolves the parent set, the resource values and the paths once; later calls do nothing.
    virtual bool Resolve(const ResolveContext& context);
    // The element's "props" attribute and its value elements.
    virtual bool ReadAttributes(VFS::IOArchive& archive);
    // One value element; false for an element that is neither a value nor made by a resource
    // factory, unless its name begins with "_" (kept for comments and editor data).
    virtual bool ReadChild(VFS::IOArchive& archive);

    // The value under the key in this set or the nearest parent that has it; null when none.
    const boost::any* FindValue(const char* key) const;
    // The value under the key when it has that kind; false, or null, otherwise.
    bool FindColor(const char* key, Zeth::Color& color) const;
    bool FindInt(const char* key, int& value) const;
    const nstd::string* FindString(const char* key) const;
    boost::intrusive_ptr<Quodle::Image> FindImage(const char* key) const;
    Quodle::FontPtr FindFont(const char* key) const;

    // The set held by a value: a set or a prototype, directly or as what a resource holds.
    static boost::intrusive_ptr<Props> FromValue(const boost::any& value);

    std::int32_t mResolveCount = 0;
    nstd::string mParentName;
    boost::intrusive_ptr<Props> mParent;
    vorn::PropertyBag mValues;

protected:
    // Takes the set as parent unless this set is among its parents already.
    void AdoptParent(const boost::intrusive_ptr<Props>& parent);
    // Hands each child element to ReadChild; false at the first that fails.
    bool ReadChildren(VFS::IOArchive& archive);
};

using PropsPtr = boost::intrusive_ptr<Props>;

} // namespace Zeth::Gui
