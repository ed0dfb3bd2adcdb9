#pragma once

// The archive reader's side of damaged members: it reports each damaged read here, which counts it
// for the reading thread and, the first time that file is reported, logs it and tells the hook.
// Loose files refused for what they are go to the same hook, uncounted: their content is absent,
// not damaged.

#include "vorn/core/String.h"
#include "vorn/vfs/ReadLimit.h"

#include <cstdint>

namespace vorn::vfs {

// What is wrong with a damaged member, as the report says it.
enum class Damage { kChecksum, kInflate, kHeader, kSize, kOverflow };

// The archive's full path and the member's path in it, both in the program's form.
void ReportDamagedMember(const nstd::string& archive, const nstd::string& member, Damage damage);

// A loose or disk file (its program path) that is not a regular file: logged and told to the hook
// the first time in a run that it is refused.
void ReportRefusedFile(const nstd::string& path);

// A loose or disk file larger than its reader takes: shown names it for the player, place is where
// it lies (its report is made once). Refused, not damaged: it is not counted as a damaged read.
void ReportOversizedFile(
    const nstd::string& place, const nstd::string& shown, std::uint64_t size, const ReadLimit& limit);
// The same for an archive member, by the size the archive's directory gives it.
void ReportOversizedMember(
    const nstd::string& archive, const nstd::string& member, std::uint64_t size, const ReadLimit& limit);

// True the first time in the run that a fault is reported of the file at that place (a Pak's
// Place, or a disk path), whoever reports it: here and by the readers of the file's content.
bool FirstReportAt(const nstd::string& place);

} // namespace vorn::vfs
