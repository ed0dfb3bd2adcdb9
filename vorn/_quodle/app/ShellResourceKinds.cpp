/*
 * Registers the image, font and cursor kinds through constant objects built during static
 * initialisation, so the empty function at the end matters only for being referenced.
 */
#include "vorn/_quodle/app/ShellResourceKinds.h"

#include "vorn/_quodle/font/QuodleResourceManager.Font.h"
#include "vorn/_quodle/font/VfsResIO.Font.h"
#include "vorn/_quodle/image/QuodleResourceManager.Image.h"
#include "vorn/_quodle/image/VfsResIO.Image.h"
#include "vorn/render/CursorRes.h"

namespace Quodle {

namespace {

const ResourceManager::ResFactory<ResourceManager::ImageRes> gImageSection("Image");
const ResourceManager::ResFactory<ResourceManager::FontRes> gFontSection("Font");
// Cursors get a manifest section only, with no object-file factory below.
const ResourceManager::ResFactory<CursorRes> gCursorSection("Cursor");
const VFS::ResFactoryOf<VFS::ImageRes> gImageFactory("Image");
const VFS::ResFactoryOf<VFS::FontRes> gFontFactory("Font");

} // namespace

void LinkShellResourceKinds() { }

} // namespace Quodle
