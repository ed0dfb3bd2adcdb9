#pragma once

// The archive reader's side of damaged members: it reports each damaged read here, which counts it
// for the reading thread and, for the first read of that member, logs it and tells the hook. Loose
// files refused for what they are go to the same hook, uncounted: their content is absent, not
// damaged.

#include "vorn/core/String.h"

namespace vorn::vfs {

// What is wrong with a damaged member, as the report says it.
enum class Damage { kChecksum, kInflate, kHeader, kSize };

// The archive's full path and the member's path in it, both in the program's form.
void ReportDamagedMember(
    const nstd::string& archive, const nstd::string& member, Damage damage, bool firstRead);

// A loose or disk file (its program path) that is not a regular file: logged and told to the hook
// the first time in a run that it is refused.
void ReportRefusedFile(const nstd::string& path);

} // namespace vorn::vfs
