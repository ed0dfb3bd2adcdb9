#include "Game/GuiObject.h"

#include "vorn/_quodle/res/QuodleResourceManager.h"

Zeth::SGxNodePtr LoadGuiObject(const nstd::string& path)
{
    Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
    const boost::intrusive_ptr<StringTable> common
        = resources ? resources->GetStringTable("STR_COMMON") : boost::intrusive_ptr<StringTable>();
    return LoadTextedObject(path, common.get());
}
