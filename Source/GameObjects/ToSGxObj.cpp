/*
 * Turns links read from a level's archive into scene nodes and the containers that wrap them. Load
 * creates the link, lets the virtual Read fill its fields and then calls Qualify, which completes
 * the names. MakeNode later opens the file below a given folder, and MakeContainer wraps whatever
 * MakeNode returned. The particle variant has its own reading and making but shares Qualify and
 * the position field. A file that fails to load ends as a null node and so as a null container.
 */
#include "GameObjects/ToSGxObj.h"

#include "GameObjects/ContentErrors.h"
#include "GameObjects/GameEvents.h"
#include "GameObjects/PSysContainer.h"
#include "GameObjects/SGxObjContainer.h"

#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_zeth/psys/LoadParticleSystemFile.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/serial/SerializeValue.h"
#include "vorn/_zeth/sg/SGxNodeIO.h"
#include "vorn/_zeth/sg/SGxPSys.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/core/PathText.h"
#include "vorn/vfs/Vfs.h"

boost::intrusive_ptr<ToSGxObj> ToSGxObj::Load(
    VFS::IOArchive& archive, const nstd::string& levelName, const nstd::string& defaultName)
{
    boost::intrusive_ptr<ToSGxObj> link(new ToSGxObj);
    link->Read(archive);
    // Has to follow Read, because it rewrites the names that Read has just filled in.
    link->Qualify(levelName, defaultName);
    return link;
}

boost::intrusive_ptr<ToSGxObj> PSysToSGxObj::Load(
    VFS::IOArchive& archive, const nstd::string& levelName, const nstd::string& defaultName)
{
    boost::intrusive_ptr<PSysToSGxObj> link(new PSysToSGxObj);
    link->Read(archive);
    link->Qualify(levelName, defaultName);
    return link;
}

void ToSGxObj::Qualify(const nstd::string& levelName, const nstd::string& defaultName)
{
    parent = QualifyName(parent, levelName);
    // A given default name replaces the name read and is used as it stands, without the level
    // name. The parent is qualified in both cases.
    name = defaultName.empty() ? QualifyName(name, levelName) : defaultName;
}

bool ToSGxObj::Read(VFS::IOArchive& archive)
{
    VFS::SerializeAttrib(archive, "name", name);
    VFS::SerializeAttrib(archive, "path", path);
    VFS::SerializeAttrib(archive, "parent", parent);
    // Without "pos" the position keeps the value it had before.
    if (archive.Attrib("pos"))
        VFS::ReadTriple(archive.GetValueStream(), position);
    return true;
}

nstd::string ToSGxObj::FilePath(const nstd::string& folder) const
{
    // "tree" and "tree.xml" both end as folder + "tree.xml". No separator is put in, so the folder
    // or the path has to bring it.
    return folder + (vorn::HasExtension(path, "xml") ? path : path + ".xml");
}

Zeth::SGxNodePtr ToSGxObj::MakeNode(const nstd::string& folder, Zeth::SGxVisitor* visitor) const
{
    vorn::Path file(FilePath(folder));
    std::shared_ptr<std::istream> input
        = vorn::vfs::OpenStream(file, vorn::vfs::kOpenRead, vorn::vfs::kXmlFile);
    if (!input)
        return nullptr;
    VFS::LoaderXml loader(*input, file.c_str());
    if (loader.HasError()) {
        ReportUnreadableXml(loader, file.Text());
        return nullptr;
    }
    Zeth::SGxNodePtr node;
    // The node is tested as well as the result: a document may load and still leave it empty.
    if (!VFS::LoadObjectDocument(loader, node, Quodle::ResourceManager::Instance()) || !node)
        return nullptr;
    // The visitor runs before the node is wrapped, so it starts at the file's own root and not at
    // the SGxPosition.
    if (visitor)
        node->accept(*visitor);
    return new Zeth::SGxPosition(position, node);
}

Object_ContainerPtr ToSGxObj::MakeContainer(const nstd::string& folder, Zeth::SGxVisitor* visitor) const
{
    Zeth::SGxNodePtr node = MakeNode(folder, visitor);
    return node ? new SGxObjContainer(node) : nullptr;
}

bool PSysToSGxObj::Read(VFS::IOArchive& archive)
{
    VFS::SerializeAttrib(archive, "name", name);
    VFS::SerializeAttrib(archive, "parent", parent);
    VFS::SerializeAttrib(archive, "path", path);
    Quodle::TRect<int> rect;
    VFS::SerializeAttrib(archive, "rect", rect);
    float depth = 0.0f;
    VFS::SerializeAttrib(archive, "z", depth);
    // The rectangle's corner and "z" give the place: corner 10, 20 with z 5 becomes position (10,
    // 20, 5). Width and height go to size.
    position = { static_cast<float>(rect.mX), static_cast<float>(rect.mY), depth };
    size = { static_cast<float>(rect.mWidth), static_cast<float>(rect.mHeight) };
    return true;
}

// The visitor is left unnamed because particle systems are not visited.
Zeth::SGxNodePtr PSysToSGxObj::MakeNode(const nstd::string& folder, Zeth::SGxVisitor*) const
{
    Zeth::ParticleFileError error;
    Zeth::ParticleDefinitionPtr definition
        = Zeth::ReadParticleDefinition(folder + path, Quodle::ResourceManager::Instance(), error);
    if (!definition)
        return nullptr;
    return new Zeth::SGxPSys(*definition, { position.x, position.y }, position.z);
}

Object_ContainerPtr PSysToSGxObj::MakeContainer(const nstd::string& folder, Zeth::SGxVisitor* visitor) const
{
    Zeth::SGxNodePtr node = MakeNode(folder, visitor);
    if (!node)
        return nullptr;
    // The cast relies on MakeNode above returning an SGxPSys or null; an override that makes
    // another node type would break it.
    return new PSysContainer(boost::static_pointer_cast<Zeth::SGxPSys>(node), 0);
}
