#pragma once

// A root table of a machine's scripts: where their globals and the functions their files define go,
// and where their free variables are looked up. The machine's own root holds the engine's bindings
// and the scripts that stay for the whole run; a part of the program whose scripts come and go (a
// location's levels) gives them a root of their own, whose delegate is the machine's root, so that
// whatever those scripts keep goes when that part lets go of its root.

#include "Object.h"

#include <map>
#include <string>

namespace Sqwrap {

class ScriptRoot {
public:
    // No root.
    ScriptRoot() = default;
    // Lets go of the table (see Release).
    ~ScriptRoot();
    ScriptRoot(ScriptRoot&& other) noexcept;
    ScriptRoot& operator=(ScriptRoot&& other);
    ScriptRoot(const ScriptRoot&) = delete;
    ScriptRoot& operator=(const ScriptRoot&) = delete;

    bool IsNull() const { return mTable.IsNull(); }
    const Object& Table() const { return mTable; }

    // Lets go of the table and collects the machine's garbage, so that the values it kept go with it
    // even where they hold each other (a function kept in a global that captured the table, say).
    void Release();

private:
    friend class VM;
    explicit ScriptRoot(const Object& table);

    Object mTable;
    // The path that first defined each name imported into this root, to notice another file of the
    // same name.
    std::map<std::string, std::string> mImportedFrom;
};

} // namespace Sqwrap
