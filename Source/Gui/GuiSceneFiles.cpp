/*
 * Loads menu scenes, looking up the shared string table only when texts are wanted; the local
 * pointer keeps that table alive until loading has finished.
 */
#include "Gui/GuiSceneFiles.h"

#include "Game/LoadTextedObject.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"

boost::intrusive_ptr<StringTable> CommonStrings()
{
    Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
    return resources ? resources->GetStringTable("STR_COMMON") : nullptr;
}

Zeth::SGxNodePtr LoadGuiScene(const nstd::string& path, bool texts)
{
    boost::intrusive_ptr<StringTable> table = texts ? CommonStrings() : nullptr;
    return LoadTextedObject(path, table.get());
}
