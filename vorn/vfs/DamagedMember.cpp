/*
 * Turns damaged, oversized and refused files into reports that reach the log and the hook. A
 * damaged read is counted and its text kept for the reading thread on every call; after that it
 * passes FirstReportAt like the other kinds, which lets one report per place through to Tell. The
 * thread's count and text need no lock, while the hook and the set of reported places are shared
 * by all threads.
 */
#include "vorn/vfs/DamagedMember.h"

#include "vorn/core/Debug.h"
#include "vorn/core/FileSystem.h"
#include "vorn/core/Format.h"
#include "vorn/vfs/Vfs.h"

#include <atomic>
#include <mutex>
#include <set>
#include <string>

namespace vorn::vfs {

namespace {

// Null until a hook is set, and then reports are only logged. Atomic, since any loading thread may
// read it while another sets it.
std::atomic<DamageHook> gHook { nullptr };

struct ThreadDamage {
    unsigned count = 0;
    nstd::string last;
};

ThreadDamage& OnThisThread()
{
    // Each thread gets its own on first use, starting at a count of zero and an empty text.
    thread_local ThreadDamage damage;
    return damage;
}

const char* Cause(Damage damage)
{
    switch (damage) {
    case Damage::kChecksum:
        return "fails its checksum";
    case Damage::kInflate:
        return "does not unpack";
    case Damage::kHeader:
        return "has an unreadable header";
    case Damage::kSize:
        return "claims a size its packed data cannot hold";
    case Damage::kOverflow:
        return "unpacks to more than its directory says";
    }
    // Reached only by a value outside the enumerators, and keeps the report's %s valid.
    return "";
}

// Logs the report at once, for a loading thread may end before it logs again, and tells the hook.
void Tell(const nstd::string& report)
{
    VORN_LOG("\n" << report.c_str());
    debug::FlushLog();
    // Loaded once, so the hook tested is the hook called even if it is replaced in between.
    if (DamageHook hook = gHook.load())
        hook(report);
}

} // namespace

void SetDamageHook(DamageHook hook)
{
    gHook = hook;
}

// Nothing here resets the count, so damage during a stretch of reads shows as a difference between
// two calls on the same thread.
unsigned DamagedReadsOnThisThread()
{
    return OnThisThread().count;
}

nstd::string LastDamageOnThisThread()
{
    return OnThisThread().last;
}

bool FirstReportAt(const nstd::string& place)
{
    // Lookup and insertion happen under one lock, so of two threads reporting the same place just
    // one gets true. Asking uses up the place's one report.
    static std::mutex lock;
    static std::set<std::string> reported;
    // One file is one report, however the program's path spells its separators.
    const std::lock_guard held(lock);
    return reported.insert(fs::ShownPath(place.c_str())).second;
}

void ReportDamagedMember(const nstd::string& archive, const nstd::string& member, Damage damage)
{
    // The player reads the paths in the system's form.
    std::string archivePath;
    std::string memberPath;
    fs::ToSystemPath(archive.c_str(), archivePath);
    fs::ToSystemPath(member.c_str(), memberPath);
    const nstd::string report = Format("The archive \"%s\" is damaged: its member \"%s\" %s.",
        archivePath.c_str(), memberPath.c_str(), Cause(damage));
    ThreadDamage& seen = OnThisThread();
    // Counted ahead of the check below, so a second read of the same member still counts though it
    // is not logged again.
    ++seen.count;
    seen.last = report;
    if (FirstReportAt(archive + "\\" + member))
        Tell(report);
}

void ReportOversizedFile(
    const nstd::string& place, const nstd::string& shown, std::uint64_t size, const ReadLimit& limit)
{
    if (!FirstReportAt(place))
        return;
    Tell(Format("%s: the %s is refused for its size (%llu bytes, more than the %llu that a %s may have)",
        fs::ShownPath(shown.c_str()).c_str(), limit.what, static_cast<unsigned long long>(size),
        static_cast<unsigned long long>(limit.bytes), limit.what));
}

void ReportOversizedMember(
    const nstd::string& archive, const nstd::string& member, std::uint64_t size, const ReadLimit& limit)
{
    // The same key as for a damaged member, so whichever fault comes first is the one told.
    if (!FirstReportAt(archive + "\\" + member))
        return;
    std::string archivePath;
    fs::ToSystemPath(archive.c_str(), archivePath);
    Tell(Format("%s: the %s is refused for its size (the archive \"%s\" gives it %llu bytes, more than the "
                "%llu that a %s may have)",
        fs::ShownPath(member.c_str()).c_str(), limit.what, archivePath.c_str(),
        static_cast<unsigned long long>(size), static_cast<unsigned long long>(limit.bytes), limit.what));
}

void ReportRefusedFile(const nstd::string& path)
{
    if (!FirstReportAt(path))
        return;
    Tell(Format("The data file \"%s\" is not read: it is not a regular file (a named pipe, a socket or "
                "a device).",
        fs::ShownPath(path.c_str()).c_str()));
}

} // namespace vorn::vfs
