#include "Game/GuiObject.h"

#include "gamelib/LoadXmlObjectOnce.h"
#include "gamelib/SGxTextSTVisitor.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"

Zeth::SGxNodePtr LoadTextedObject(const nstd::string& path, const StringTable* texts)
{
    Zeth::SGxNodePtr node;
    VFS::LoadXmlObjectOnce(node, path, Quodle::ResourceManager::Instance());
    if (node && texts) {
        Zeth::SGxTextSTVisitor fill(*texts);
        node->accept(fill);
    }
    return node;
}

Zeth::SGxNodePtr LoadGuiObject(const nstd::string& path)
{
    Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
    const boost::intrusive_ptr<StringTable> common
        = resources ? resources->GetStringTable("STR_COMMON") : boost::intrusive_ptr<StringTable>();
    return LoadTextedObject(path, common.get());
}
