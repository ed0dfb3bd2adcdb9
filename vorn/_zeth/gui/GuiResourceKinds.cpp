#include "vorn/_zeth/gui/GuiResourceKinds.h"

#include "vorn/_zeth/gui/GuiPropsRes.h"
#include "vorn/_zeth/gui/GuiProtoRes.h"
#include "vorn/_zeth/gui/EngineScriptInterface.h"
#include "vorn/_zeth/gui/GuiRes.h"

#include "sqwrap/VM.h"

namespace Zeth::Gui {

namespace {

// Window descriptions are the first record kind of the layers above the manifest (10).
const int gGuiWidgetType = Quodle::ResourceManager::NewTypeId();
const Quodle::ResourceManager::ResFactory<Res> gGuiWidgetSection("Gui.Widget");
const VFS::ResFactoryOf<VFS::GuiPropsRes> gPropsFactory("Props");
const VFS::ResFactoryOf<VFS::GuiProtoRes> gProtoFactory("Widget");
// Every script machine opened with the engine's bindings gets the toolkit's script interface.
const bool gScriptInterface = (Sqwrap::VM::SetEngineBinder(&BindEngineScriptInterface), true);

} // namespace

int Res::TypeId()
{
    return gGuiWidgetType;
}

void LinkGuiResourceKinds() { }

} // namespace Zeth::Gui
