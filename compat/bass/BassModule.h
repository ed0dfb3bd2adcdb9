#pragma once

// The library as the engine's loader finds it: a module whose exported functions are looked up by
// name, as on Windows the loader would load "bass.dll" beside the program and ask for each function's
// address. The exports follow the version the library reports: the 2.4 forms for 2.4.x, the 2.2
// forms for 2.2, only the functions common to both for any other version.
//
// Tests can make the library missing, failing to start, or of another version, and can put a table
// of their own (one that records the calls it gets) in the built-in library's place.

#include "compat/bass/Bass.h"

#include <map>
#include <string>

namespace compat::bass {

class BassModule {
public:
    // The exported address of `name`, or null when the module has no such export.
    void* Resolve(const char* name) const;
    void Export(const std::string& name, void* address) { mExports[name] = address; }

private:
    std::map<std::string, void*> mExports;
};

// Loads the library at `path`; null when its file name is not "bass.dll" (in any letter case) or the
// library is switched missing. Give every module back through FreeBassModule.
const BassModule* LoadBassModule(const std::string& path);
void FreeBassModule(const BassModule* module);

// Switches for tests; ResetBassSwitches puts all of them back.
void SetBassLibraryMissing(bool missing);
void SetBassInitFails(bool fails);
void SetBassReportedVersion(DWORD version);
// LoadBassModule then gives `module` (not owned), whatever the switches say; null goes back to the built-in
// one.
void SetBassModuleOverride(const BassModule* module);
void ResetBassSwitches();

} // namespace compat::bass
