#pragma once

// Window description files. The document's "Widget" element is the root prototype; its first child
// may be a "Resources" section declaring the images, fonts, property sets and prototypes that the
// description refers to by name:
//   <Widget type="Group" ...> <Resources> ... </Resources> <Widget .../> ... </Widget>

#include "vorn/_zeth/gui/GuiProto.h"
#include "vorn/_zeth/serial/IOArchive.h"
#include "vorn/_zeth/serial/ResMap.h"

namespace Zeth::Gui {

// Reads the document into the prototype (made when null) and resolves it against the document's
// file and resources; fallback answers resource ids first (normally the resource manager). False
// when the document has no "Widget" element or any part of it does not read.
bool ReadProtoDocument(VFS::IOArchive& archive, ProtoPtr& proto, VFS::ResMap* fallback);

} // namespace Zeth::Gui
