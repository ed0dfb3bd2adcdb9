#include "vorn/sound/SoundFileCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vorn::sound {

namespace {

// An Ogg page: "OggS", version, header type, granule position (8), serial number (4), page number
// (4), checksum (4), segment count, then one lacing value a segment and the body, whose length is
// their sum.
constexpr std::size_t kPageHeader = 27;
constexpr std::size_t kSegmentCountAt = 26;
constexpr std::size_t kHeaderTypeAt = 5;
constexpr unsigned char kEndOfStream = 0x04;
constexpr std::size_t kLongestPage = kPageHeader + 255 + 255 * 255;

// The length of the page that starts at bytes[at], or 0 when it does not fit in the bytes.
std::size_t PageLength(const std::vector<unsigned char>& bytes, std::size_t at)
{
    if (bytes.size() - at < kPageHeader || std::memcmp(&bytes[at], "OggS", 4) != 0)
        return 0;
    const std::size_t segments = bytes[at + kSegmentCountAt];
    if (bytes.size() - at - kPageHeader < segments)
        return 0;
    std::size_t length = kPageHeader + segments;
    for (std::size_t i = 0; i < segments; ++i)
        length += bytes[at + kPageHeader + i];
    return length;
}

// The Ogg file's last bytes (as many as the longest page) tell whether its last page is whole and
// ends its stream.
const char* FindOggEndDamage(const std::vector<unsigned char>& tail)
{
    for (std::size_t at = tail.size(); at-- > 0;) {
        if (PageLength(tail, at) == tail.size() - at)
            return (tail[at + kHeaderTypeAt] & kEndOfStream) ? nullptr
                                                              : "the file ends before its Ogg stream does";
    }
    return "the file ends inside an Ogg page";
}

} // namespace

const char* FindSoundFileDamage(std::istream& file)
{
    file.clear();
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    char head[4] = {};
    file.seekg(0, std::ios::beg);
    file.read(head, sizeof head);
    const char* damage = nullptr;
    if (size <= 0) {
        damage = "the file is empty";
    } else if (file.gcount() == sizeof head && std::memcmp(head, "OggS", 4) == 0) {
        const std::streamoff length = std::min<std::streamoff>(size, kLongestPage);
        std::vector<unsigned char> tail(static_cast<std::size_t>(length));
        file.seekg(size - length, std::ios::beg);
        file.read(reinterpret_cast<char*>(tail.data()), length);
        if (file.gcount() == length)
            damage = FindOggEndDamage(tail);
    }
    file.clear();
    file.seekg(0, std::ios::beg);
    return damage;
}

} // namespace vorn::sound
