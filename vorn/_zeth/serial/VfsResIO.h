#pragma once

// The small resource lists of object files, particle systems and window descriptions: a section
// "Resources" whose children declare resources by id and path. Each child is created by the
// factory registered under its element name; resources load on their first lookup, and a lookup
// asks the fallback source (normally the framework resource manager) before the section's own list.

#include "vorn/_zeth/serial/IOArchive.h"
#include "vorn/_zeth/serial/ResMap.h"
#include "vorn/core/Path.h"
#include "vorn/core/String.h"
#include "vorn/core/Vector.h"

#include <boost/any.hpp>

#include <memory>

namespace VFS {

class ResSection;

// Where a section was read from, so that paths resolve against that file.
struct ResLocation {
    const ResSection* section;
    vorn::Path path;

    // The path taken relative to the folder of the section's file.
    nstd::string Resolve(const nstd::string& path) const;
};

class BaseRes {
public:
    BaseRes() = default;
    virtual ~BaseRes() = default;
    BaseRes(const BaseRes&) = delete;
    BaseRes& operator=(const BaseRes&) = delete;

    // "id", "path" and the flag "local".
    virtual bool Serialize(IOArchive& archive);
    virtual bool Load(const ResLocation& location, ResMap* fallback) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void GetValue(boost::any& value) const = 0;

    // The id behind "!ref:", or empty when the path is no reference.
    nstd::string RefTarget() const;
    // The fallback's value for the id, when it holds one of type T.
    template <class T> static bool FromFallback(ResMap* fallback, const nstd::string& id, T& out)
    {
        if (!fallback || id.empty())
            return false;
        const boost::any value = fallback->Get(id);
        if (const T* held = boost::any_cast<T>(&value)) {
            out = *held;
            return true;
        }
        return false;
    }

    nstd::string mId;
    nstd::string mPath;
    bool mLocal = false;
    bool mTriedToLoad = false;
};

using BaseResPtr = std::shared_ptr<BaseRes>;

// Creates the resources of one element name. Factories are static objects of the layer that owns
// the kind of resource; each links itself into one global list when constructed.
class ResFactory {
public:
    explicit ResFactory(const char* name);
    virtual ~ResFactory();
    ResFactory(const ResFactory&) = delete;
    ResFactory& operator=(const ResFactory&) = delete;

    virtual BaseResPtr CreateRes() const = 0;

    // A new resource from the factory of that element name (ignoring case); empty when none.
    static BaseResPtr Create(const char* name);

    const char* mName;
    ResFactory* mNext = nullptr;
};

template <class Res> class ResFactoryOf : public ResFactory {
public:
    using ResFactory::ResFactory;
    BaseResPtr CreateRes() const override { return std::make_shared<Res>(); }
};

class ResSection : public ResMap {
public:
    explicit ResSection(ResMap* fallback = nullptr)
        : mFallback(fallback)
    {
    }

    // Reads the children of the named section; false when it is absent, a child has no factory or
    // a child fails to read (the section is left in every case).
    bool Serialize(IOArchive& archive, const char* sectionName);
    // The fallback's value when it knows the id, else the entry's, loaded on first use.
    boost::any Get(const nstd::string& id) override;

    vorn::Path mPath;
    ResMap* mFallback;
    vorn::vector<BaseResPtr> mEntries;
};

} // namespace VFS
