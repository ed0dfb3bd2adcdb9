#pragma once

// Fills a property bag from an XML property list: each child element of the archive's current
// section names one property, and the attribute that carries its value names its type ("float",
// "int", "point", "rect", "bool", "text", "texts"); an element with none of them holds its value
// as text. A value replaces an earlier one of the same name, whatever its type.

namespace VFS {
class IOArchive;
}

namespace vorn {
class PropertyBag;
}

void ParseTypedProperty(vorn::PropertyBag& bag, VFS::IOArchive& archive);
