/*
 * Keeps the run's errors in a file and queues their boxes. Report and Record write under one lock
 * from whichever thread calls them; ShowPending later takes the queued errors one at a time and
 * shows each box with the lock released.
 */
#include "ErrorList.h"

#include "compat/win32/WinMessageBox.h"
#include "vorn/core/Debug.h"
#include "vorn/vfs/Vfs.h"

namespace {

// OK and Cancel, task-modal, brought to the foreground.
constexpr unsigned kBoxFlags = 0x12001;

} // namespace

ErrorList::ErrorList(const nstd::string& filePath)
    : mPath(filePath)
{
}

// The caller must hold mLock: it guards mFirstError and keeps two threads' entries apart.
bool ErrorList::Write(const nstd::string& text)
{
    if (mPath.empty())
        return false;
    const bool first = mFirstError;
    mFirstError = false;
    std::shared_ptr<std::ostream> file
        = vorn::vfs::OpenWriteStream(mPath.c_str(), first ? std::ios::trunc : std::ios::app);
    if (!file)
        return false;
    // The separator goes before each later entry, so the file does not end in a line break of its
    // own.
    if (!first)
        *file << '\n';
    *file << text.c_str();
    return file->good();
}

void ErrorList::Report(const nstd::string& text, const nstd::string& caption)
{
    std::lock_guard guard(mLock);
    // Without the file the log keeps the error: after the player's Cancel no box shows it.
    if (!Write(text))
        VORN_LOG("Error: " << text.c_str());
    if (mShowErrors.load())
        mPending.push_back({ text, caption });
}

void ErrorList::Record(const nstd::string& text)
{
    std::lock_guard guard(mLock);
    Write(text);
}

void ErrorList::ShowPending()
{
    for (;;) {
        // Copied out under the lock, so a thread that reports while the box is open does not wait
        // for the player.
        Pending error;
        {
            std::lock_guard guard(mLock);
            if (mPending.empty() || !mShowErrors.load())
                return;
            error = mPending.front();
            mPending.pop_front();
        }
        const nstd::string box = error.text + "\n\n\n     Continue showing errors?";
        if (vorn::debug::MessageBoxHook.load()(box.c_str(), error.caption.c_str(), kBoxFlags) != IDOK) {
            // Errors already queued are dropped too; later ones still reach the file.
            std::lock_guard guard(mLock);
            mShowErrors = false;
            mPending.clear();
        }
    }
}
