#pragma once

// The files or the child folders of one folder, found by their names whatever their case or kind
// of separator. Open addressing over a power-of-two array of slots, each holding an item and its
// name's hash: a search reads a name only where the hashes agree, growing reads none, and an item
// costs no heap block of its own, so that a folder of a million files fills in a blink.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

namespace vorn::vfs {

// Hash of a name's folded bytes: names that differ only in case or separator kind hash alike.
std::uint64_t FoldedHash(std::string_view name);
// Whether two names are equal once folded.
bool FoldedEqual(std::string_view a, std::string_view b);

// T is named by a NameOf(const T&) giving a std::string_view, found by argument lookup.
template <class T> class NameTable {
public:
    T* Find(std::string_view name) const
    {
        const std::uint64_t hash = FoldedHash(name);
        for (std::size_t i = Home(hash); mSlots && mSlots[i].item; i = (i + 1) & mMask) {
            if (mSlots[i].hash == hash && FoldedEqual(NameOf(*mSlots[i].item), name))
                return mSlots[i].item;
        }
        return nullptr;
    }

    // Puts the item in under its name; gives back the item of that name it replaces, else null.
    T* Put(T* item)
    {
        const std::string_view name = NameOf(*item);
        const std::uint64_t hash = FoldedHash(name);
        // Kept at most three quarters full, so that a search soon meets an empty slot.
        if (!mSlots || (mCount + 1) * 4 > (mMask + 1) * 3)
            Grow();
        for (std::size_t i = Home(hash);; i = (i + 1) & mMask) {
            Slot& slot = mSlots[i];
            if (!slot.item) {
                slot = Slot { hash, item };
                ++mCount;
                return nullptr;
            }
            if (slot.hash == hash && FoldedEqual(NameOf(*slot.item), name))
                return std::exchange(slot.item, item);
        }
    }

    void Clear()
    {
        mSlots.reset();
        mMask = 0;
        mCount = 0;
        mShift = 64;
    }

private:
    struct Slot {
        std::uint64_t hash;
        T* item;
    };

    static constexpr std::size_t kFirstSlots = 8;

    // The hash's top bits after a multiply by the golden ratio pick the first slot to try, so
    // that names alike but for a few characters spread over the whole array.
    std::size_t Home(std::uint64_t hash) const
    {
        return mShift >= 64 ? 0 : static_cast<std::size_t>((hash * 0x9e3779b97f4a7c15ull) >> mShift);
    }

    void Grow()
    {
        const std::size_t slots = mSlots ? (mMask + 1) * 2 : kFirstSlots;
        std::unique_ptr<Slot[]> old = std::exchange(mSlots, std::make_unique<Slot[]>(slots));
        const std::size_t oldSlots = old ? mMask + 1 : 0;
        mMask = slots - 1;
        mShift = 64;
        for (std::size_t n = slots; n > 1; n >>= 1)
            --mShift;
        for (std::size_t j = 0; j < oldSlots; ++j) {
            if (!old[j].item)
                continue;
            std::size_t i = Home(old[j].hash);
            while (mSlots[i].item)
                i = (i + 1) & mMask;
            mSlots[i] = old[j];
        }
    }

    std::unique_ptr<Slot[]> mSlots;
    std::size_t mMask = 0; // the slot count less one
    std::size_t mCount = 0;
    int mShift = 64; // 64 less the bits of a slot's number
};

} // namespace vorn::vfs
