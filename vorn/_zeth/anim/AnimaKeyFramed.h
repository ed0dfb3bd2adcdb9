#pragma once

// The anima read from data files: (time, value) keys evaluated at the control's local time by an
// interpolator. Key times in files are relative; the anima's "Range" places them.

#include "vorn/_zeth/anim/AbstractAnima.h"
#include "vorn/_zeth/anim/AnimaControl.h"
#include "vorn/_zeth/anim/AnimaKeyFramedBase.h"
#include "vorn/_zeth/anim/Interpolator.h"
#include "vorn/_zeth/anim/SerializeColor.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/SerializeValue.h"
#include "vorn/core/Debug.h"

#include <atomic>
#include <memory>

namespace Zeth {

inline bool SerializeKeyValue(VFS::ValueIOStream& stream, float& value)
{
    return VFS::SerializeValue(stream, value);
}
inline bool SerializeKeyValue(VFS::ValueIOStream& stream, int& value)
{
    return VFS::SerializeValue(stream, value);
}
inline bool SerializeKeyValue(VFS::ValueIOStream& stream, Color& value)
{
    return VFS::SerializeValue(stream, value);
}
inline bool SerializeKeyValue(VFS::ValueIOStream& stream, TVector2<float>& value)
{
    return VFS::ReadPair(stream, value);
}
inline bool SerializeKeyValue(VFS::ValueIOStream& stream, Vector3& value)
{
    return VFS::ReadTriple(stream, value);
}
template <class E>
requires std::is_enum_v<E>
bool SerializeKeyValue(VFS::ValueIOStream& stream, E& value)
{
    return VFS::SerializeValue(stream, value);
}

// Reads up to maxCount keys of the form time , value ) , ( onto the ends of times and values and
// returns how many came; a key whose time or value fails ends the list. Storage grows with the
// keys actually read, never with a count the file merely declares.
template <class K>
int SerializeKeys(VFS::ValueIOStream& stream, vorn::vector<float>& times, int maxCount, vorn::vector<K>& values)
{
    int n = 0;
    for (; n < maxCount; ++n) {
        float time = 0.0f;
        if (!VFS::SerializeValue(stream, time))
            break;
        VFS::SerializeDelimiter(stream, " , ");
        K value {};
        if (!SerializeKeyValue(stream, value))
            break;
        VFS::SerializeDelimiter(stream, " ) , ( ");
        times.push_back(time);
        values.push_back(value);
    }
    return n;
}

template <class T, class K = T> class AnimaKeyFramed : public AnimaOf<T>, public AnimaKeyFramedBase {
public:
    explicit AnimaKeyFramed(std::unique_ptr<InterpolatorOf<T, K>> interpolator)
        : interpolator(std::move(interpolator))
    {
    }

    bool LoadKeys(VFS::IOArchive& archive) override
    {
        VFS::ArchiveSection frames(archive, "KeyFrames");
        if (!frames)
            return false;
        ReadFlags(archive);
        VFS::ArchiveSection keys(archive, "Keys");
        if (!keys)
            return false;
        int size = -1;
        VFS::SerializeAttrib(archive, "size", size);
        if (size == 0) {
            SetKeys({}, {});
            return true;
        }
        archive.Tag();
        VFS::ValueIOStream& stream = archive.GetValueStream();
        VFS::SerializeDelimiter(stream, " ( ");
        vorn::vector<float> newTimes;
        vorn::vector<K> newValues;
        if (size < 1) {
            // One key beyond the bound is read only to tell whether the file holds more.
            int read = SerializeKeys(stream, newTimes, kMaxUnsizedKeys + 1, newValues);
            if (read > kMaxUnsizedKeys) {
                static std::atomic<bool> ignored { false };
                VORN_LOG_AT("AnimaKeyFramed", __LINE__, archive.GetName().c_str());
                vorn::debug::AssertFailed("aNumOfKeys<=aMaxNumOfKeys", &ignored);
                read = kMaxUnsizedKeys;
            }
            newTimes.truncate(read);
            newValues.truncate(read);
        } else {
            VORN_ASSERT_MSG(size <= kMaxKeys,
                archive.GetName().c_str() << ": " << size << " keys declared, more than " << kMaxKeys << " are refused");
            if (size > kMaxKeys || SerializeKeys(stream, newTimes, size, newValues) < size)
                return false;
        }
        SetKeys(std::move(newTimes), std::move(newValues));
        Rescale(this->begin, this->end);
        return true;
    }

    void Value(T& out) override
    {
        if (count == 0)
            return;
        if (count == 1) {
            interpolator->Single(values[0], out);
            return;
        }
        float local = this->control ? this->control->localTime : 0.0f;
        float t = MapTime(local, this->begin, this->end, this->modeBefore, this->modeAfter).value;
        interpolator->Value(*this, values.begin(), t, out);
    }

    vorn::vector<K> values;
    std::unique_ptr<InterpolatorOf<T, K>> interpolator;

private:
    void SetKeys(vorn::vector<float> newTimes, vorn::vector<K> newValues)
    {
        times = std::move(newTimes);
        values = std::move(newValues);
        count = static_cast<int>(times.size());
        interpolator->index = 0;
        flags |= kStale;
    }
};

} // namespace Zeth
