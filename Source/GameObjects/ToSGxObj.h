#pragma once

// Where a piece of scenery comes from and where it hangs: a scene-graph object file ("SGxObject")
// or a particle-system description ("PSystem"), loaded when the level is first shown, placed at
// its position and wrapped in an object container, so that the game object of its name can move,
// turn and hit-test it.

#include "GameObjects/Object_Container.h"

#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/core/GCRefable.h"
#include "vorn/core/String.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector3.h"

namespace VFS {
class IOArchive;
}
namespace Zeth {
class SGxVisitor;
}

class ToSGxObj : public Zeth::GCRefable {
public:
    // Reads the archive's current "SGxObject" element. The link binds to the object named
    // defaultName when that is given (a link inside an object's entry), else to the object its
    // "name" names in the level.
    static boost::intrusive_ptr<ToSGxObj> Load(
        VFS::IOArchive& archive, const nstd::string& levelName, const nstd::string& defaultName);

    virtual bool Read(VFS::IOArchive& archive);
    // The object file below folder: the path, with ".xml" added unless it ends so.
    nstd::string FilePath(const nstd::string& folder) const;
    // The node of the file, below folder; the visitor (when given) visits it first. Null when the
    // file cannot be read.
    virtual Zeth::SGxNodePtr MakeNode(const nstd::string& folder, Zeth::SGxVisitor* visitor) const;
    virtual Object_ContainerPtr MakeContainer(const nstd::string& folder, Zeth::SGxVisitor* visitor) const;

    // The game object that takes the node.
    nstd::string name;
    nstd::string path;
    nstd::string parent;
    Vector3 position;

protected:
    void Qualify(const nstd::string& levelName, const nstd::string& defaultName);
};

class PSysToSGxObj : public ToSGxObj {
public:
    // Reads the archive's current "PSystem" element, as ToSGxObj::Load does.
    static boost::intrusive_ptr<ToSGxObj> Load(
        VFS::IOArchive& archive, const nstd::string& levelName, const nstd::string& defaultName);

    bool Read(VFS::IOArchive& archive) override;
    Zeth::SGxNodePtr MakeNode(const nstd::string& folder, Zeth::SGxVisitor* visitor) const override;
    Object_ContainerPtr MakeContainer(const nstd::string& folder, Zeth::SGxVisitor* visitor) const override;

    TVector2<float> size;
};

using ToSGxObjPtr = boost::intrusive_ptr<ToSGxObj>;
