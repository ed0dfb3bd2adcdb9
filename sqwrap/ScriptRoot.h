#pragma once

// A root table of a machine's scripts: where their globals and the functions their files define go,
// and where their free variables are looked up. The machine's own root holds the engine's bindings
// and the scripts that stay for the whole run; a part of the program whose scripts come and go (a
// location's levels) gives them a root of their own, whose delegate is the machine's root, so that
// whatever those scripts keep goes when that part lets go of its root. Such a root also has constants of
// its own: the `const` and `enum` its scripts declare go there and fall back to the machine's shared
// constants, so that they neither change what a name means to other parts' scripts nor outlive the root.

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

    // Lets go of the table and the constants and collects the machine's garbage, so that the values
    // they kept go with them even where they hold each other (a function kept in a global that
    // captured the table, say).
    void Release();
    // Lets go of the table without a collection, for an owner that may go while the machine frees
    // its values (a window that only a script still held): no collection may run then. What the
    // scripts kept in cycles goes with the next collection.
    void LetGo();

private:
    friend class VM;
    explicit ScriptRoot(const Object& table, const Object& constants = Object());

    Object mTable;
    // Null for the machine's own root, whose scripts declare into the shared constants.
    Object mConstants;
    // The path that first defined each name imported into this root, to notice another file of the
    // same name.
    std::map<std::string, std::string> mImportedFrom;
};

} // namespace Sqwrap
