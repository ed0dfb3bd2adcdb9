#pragma once

// The changed mark of a player's record. The location loading thread marks the record as it
// restores a location into it while the main thread's save points read and clear the mark, so the
// mark is atomic; a copy of a record takes the mark's value.

#include <atomic>

class ChangedMark {
public:
    ChangedMark(bool set = true)
        : mSet(set)
    {
    }
    ChangedMark(const ChangedMark& other)
        : mSet(other.mSet.load())
    {
    }
    ChangedMark& operator=(const ChangedMark& other)
    {
        mSet.store(other.mSet.load());
        return *this;
    }
    ChangedMark& operator=(bool set)
    {
        mSet.store(set);
        return *this;
    }
    operator bool() const { return mSet.load(); }

private:
    std::atomic<bool> mSet;
};
