#include "Game/LoadTextedObject.h"

#include "gamelib/LoadXmlObjectOnce.h"
#include "gamelib/SGxTextSTVisitor.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"

Zeth::SGxNodePtr LoadTextedObject(const nstd::string& path, const StringTable* table)
{
    Zeth::SGxNodePtr object;
    VFS::LoadXmlObjectOnce(object, path, Quodle::ResourceManager::Instance());
    if (object && table) {
        Zeth::SGxTextSTVisitor fill(*table);
        object->accept(fill);
    }
    return object;
}
