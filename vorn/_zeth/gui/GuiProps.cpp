/*
 * Reads the value elements of a set into a bag of typed values, then resolves them and answers
 * lookups. Reading fills the bag and the parent's name; Resolve links the parent set, loads
 * resources and passes path texts through the context. A lookup made before Resolve therefore sees
 * no parent set named only by "props". Values are held as boost::any, which matches exact types,
 * so a value is found only when asked for by the very type under which it was stored.
 */
#include "vorn/_zeth/gui/GuiProps.h"

#include "vorn/_zeth/anim/SerializeColor.h"
#include "vorn/_zeth/gui/GuiProto.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/SerializeValue.h"
#include "vorn/_zeth/serial/VfsResIO.h"
#include "vorn/core/CaseCompare.h"
#include "vorn/core/Path.h"

#include <utility>
#include <vector>

namespace Zeth::Gui {

namespace {

constexpr Zeth::Color kDefaultColor { 255, 255, 255, 255 };

// Selects the value text of a value element: its "val" attribute, else the element's own text.
VFS::ValueIOStream& ValueText(VFS::IOArchive& archive)
{
    if (!archive.Attrib("val"))
        archive.Tag();
    return archive.GetValueStream();
}

// Keys such as "class.Path" name folders or files written relative to the description.
bool IsPathKey(const nstd::string& key)
{
    // The length test keeps the pointer from starting before the text. "class.Path" has 10
    // characters, so the comparison starts at offset 6, while a bare "Path" starts at 0.
    return key.size() >= 4 && vorn::EqualsNoCase(key.c_str() + key.size() - 4, "path");
}

bool EndsWithSeparator(const nstd::string& text)
{
    return !text.empty() && vorn::IsPathSeparator(text.c_str()[text.size() - 1]);
}

// Unwraps a resource into the value it holds. A null pointer, a value that is no resource and an
// empty resource pointer all give an empty any.
boost::any ResourceValue(const boost::any* value)
{
    boost::any held;
    if (const VFS::BaseResPtr* res = value ? boost::any_cast<VFS::BaseResPtr>(value) : nullptr) {
        if (*res)
            (*res)->GetValue(held);
    }
    return held;
}

// Gives a copy of the held value, since the local any dies on return. A resource holding another
// type gives T(), which is a null pointer for images and fonts.
template <class T> T HeldBy(const boost::any* value)
{
    const boost::any held = ResourceValue(value);
    const T* result = boost::any_cast<T>(&held);
    return result ? *result : T();
}

} // namespace

bool Props::ReadAttributes(VFS::IOArchive& archive)
{
    VFS::SerializeAttrib(archive, "props", mParentName);
    return ReadChildren(archive);
}

// ReadChild is virtual, so a derived set handles its own elements through this same loop. An
// element without children succeeds; after a failure the values read so far stay in the bag.
bool Props::ReadChildren(VFS::IOArchive& archive)
{
    VFS::ArchiveSection child(archive);
    for (bool more = child.EnterNext(); more; more = child.Next()) {
        if (!ReadChild(archive))
            return false;
    }
    return true;
}

bool Props::ReadChild(VFS::IOArchive& archive)
{
    const nstd::string element = archive.GetSectionName();
    nstd::string key;
    VFS::SerializeAttrib(archive, "key", key);
    // With key "back" a Color element is stored under "back.Color", without one under "Color". A
    // later element with the same full key replaces the earlier value.
    key = key.empty() ? element : key + "." + element;

    if (vorn::EqualsNoCase(element.c_str(), "Flags")) {
        int flags = 0;
        VFS::SerializeValue(ValueText(archive), flags);
        mValues[key] = flags;
    } else if (vorn::EqualsNoCase(element.c_str(), "Color")) {
        Zeth::Color color = kDefaultColor;
        // The default is set again after a failed read, so that no partly read colour is kept.
        if (!VFS::SerializeValue(ValueText(archive), color))
            color = kDefaultColor;
        mValues[key] = color;
    } else if (vorn::EqualsNoCase(element.c_str(), "Path") || vorn::EqualsNoCase(element.c_str(), "Text")) {
        nstd::string text;
        VFS::SerializeValue(ValueText(archive), text);
        mValues[key] = text;
    } else if (VFS::BaseResPtr res = VFS::ResFactory::Create(element.c_str())) {
        if (!res->Serialize(archive))
            return false;
        mValues[key] = res;
    } else {
        return element.c_str()[0] == '_';
    }
    return true;
}

bool Props::Resolve(const ResolveContext& context)
{
    // The count goes up before anything else is resolved, so sets that reach each other in a
    // circle come back here and return instead of recursing forever. Proto::Resolve also reads
    // this count to recognise the first call.
    if (mResolveCount++ > 0)
        return true;
    if (!mParentName.empty() && !mParent)
        AdoptParent(FromValue(context.Lookup(mParentName)));
    if (mParent)
        mParent->Resolve(context);

    // Paths are collected during the walk and written back after it, so the bag is not assigned to
    // while ForEach is going through it.
    std::vector<std::pair<nstd::string, nstd::string>> paths;
    mValues.ForEach([&](const vorn::PropertyBag::Entry& entry) {
        if (const VFS::BaseResPtr* res = boost::any_cast<VFS::BaseResPtr>(&entry.Value())) {
            // The mark is set before loading, so a resource that fails, or is reached again while
            // it loads, is not tried twice. A failed load does not make Resolve fail.
            if (*res && !(*res)->IsLoaded() && !(*res)->mTriedToLoad) {
                (*res)->mTriedToLoad = true;
                (*res)->Load(context.Location(), context.fallback);
            }
        } else if (const nstd::string* text = boost::any_cast<nstd::string>(&entry.Value())) {
            if (IsPathKey(entry.Name()))
                paths.emplace_back(entry.Name(), *text);
        }
    });
    for (const auto& [key, text] : paths) {
        nstd::string resolved = context.ResolvePath(text);
        // A folder keeps its trailing separator, so that file names can be appended to it.
        if (EndsWithSeparator(text) && !EndsWithSeparator(resolved))
            resolved = resolved + "\\";
        mValues[key] = resolved;
    }
    return true;
}

// If A has B as parent and B then asks for A, the walk goes from A to B, meets this set and leaves
// B without a parent. A null parent skips the walk and is simply stored.
void Props::AdoptParent(const PropsPtr& parent)
{
    // A description may name its sets in a circle. The link that would close it is left out, so
    // that lookups end and the sets do not hold each other alive.
    for (const Props* set = parent.get(); set; set = set->mParent.get()) {
        if (set == this)
            return;
    }
    mParent = parent;
}

const boost::any* Props::FindValue(const char* key) const
{
    for (const Props* set = this; set; set = set->mParent.get()) {
        if (const vorn::PropertyBag::Entry* entry = set->mValues.Find(key))
            return &entry->Value();
    }
    return nullptr;
}

// The nearest entry under the key decides: if it is not a colour the search ends there, even when
// a parent has one. The argument is left untouched on failure, so a caller can preset its default.
bool Props::FindColor(const char* key, Zeth::Color& color) const
{
    const boost::any* value = FindValue(key);
    const Zeth::Color* found = value ? boost::any_cast<Zeth::Color>(value) : nullptr;
    if (found)
        color = *found;
    return found != nullptr;
}

bool Props::FindInt(const char* key, int& result) const
{
    const boost::any* value = FindValue(key);
    const int* found = value ? boost::any_cast<int>(value) : nullptr;
    if (found)
        result = *found;
    return found != nullptr;
}

// The pointer leads into the stored value itself, so it must not be kept after that entry is
// replaced or its set destroyed.
const nstd::string* Props::FindString(const char* key) const
{
    const boost::any* value = FindValue(key);
    return value ? boost::any_cast<nstd::string>(value) : nullptr;
}

boost::intrusive_ptr<Quodle::Image> Props::FindImage(const char* key) const
{
    return HeldBy<boost::intrusive_ptr<Quodle::Image>>(FindValue(key));
}

Quodle::FontPtr Props::FindFont(const char* key) const
{
    return HeldBy<Quodle::FontPtr>(FindValue(key));
}

// A ProtoPtr needs its own test because any_cast does not convert it to PropsPtr. A resource is
// unwrapped and what it holds is tested again; anything else, an empty value included, gives null.
PropsPtr Props::FromValue(const boost::any& value)
{
    if (const PropsPtr* props = boost::any_cast<PropsPtr>(&value))
        return *props;
    if (const ProtoPtr* proto = boost::any_cast<ProtoPtr>(&value))
        return *proto;
    if (boost::any_cast<VFS::BaseResPtr>(&value))
        return FromValue(ResourceValue(&value));
    return nullptr;
}

} // namespace Zeth::Gui
