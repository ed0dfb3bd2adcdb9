/*
 * Serves as a base for objects with named settings: a derived class supplies Serialize, and
 * callers read single values through typed getters that hand the name and a fallback to the bag.
 */
#pragma once

// An object whose settings are one property bag that it fills from an archive.

#include "vorn/misc/PropertyBag.h"

namespace VFS {
class IOArchive;
}

namespace Zeth {

class AnyProperties {
public:
    AnyProperties() = default;
    AnyProperties(const AnyProperties&) = delete;
    AnyProperties& operator=(const AnyProperties&) = delete;
    // Virtual, so a derived object can be deleted through this base.
    virtual ~AnyProperties() = default;

    virtual void Serialize(VFS::IOArchive& archive) = 0;

    vorn::PropertyBag& Props() { return mProps; }
    const vorn::PropertyBag& Props() const { return mProps; }

    bool GetBool(const char* name, bool fallback) const { return mProps.GetBool(name, fallback); }
    // Integers, strings and rectangles fall back to zero or empty by default; booleans and floats
    // need an explicit fallback.
    int GetInt(const char* name, int fallback = 0) const { return mProps.GetInt(name, fallback); }
    float GetFloat(const char* name, float fallback) const { return mProps.GetFloat(name, fallback); }
    nstd::string GetString(const char* name, const nstd::string& fallback = nstd::string()) const
    {
        return mProps.GetString(name, fallback);
    }
    Quodle::TRect<int> GetRect(const char* name, const Quodle::TRect<int>& fallback = {}) const
    {
        return mProps.GetRect(name, fallback);
    }

protected:
    vorn::PropertyBag mProps;
};

} // namespace Zeth
