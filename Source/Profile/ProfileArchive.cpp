/*
 * Supplies the shared pieces from which the profile records build their serializers: text
 * conversion between UTF-8 and Latin-1, attributes with fallbacks, lists of strings and counted
 * runs of integers. Each helper handles both directions by asking the archive whether it is
 * loading. Reading is tolerant: absent or unreadable floats take their fallback, lists without a
 * size are counted, and a broken run of integers keeps its whole groups.
 */
#include "Profile/ProfileArchive.h"

#include "vorn/core/Debug.h"
#include "vorn/core/utf8.h"

#include <algorithm>
#include <cmath>

namespace ProfileIO {

namespace {

// Numbers asked for per read, which bounds the stack buffer in CountedInts.
constexpr int kIntChunk = 128;

// Lies above the highest Unicode code point, 0x10FFFF, so no decoded character can equal it.
constexpr std::uint32_t kNotUtf8 = 0xffffffff;

} // namespace

std::string ReadableText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        std::size_t count = text.size() - pos;
        if (c < 0x80 || vorn::Utf8DecodeOne(text.data() + pos, count, kNotUtf8) != kNotUtf8) {
            // For ASCII the decoder was not called, so count still holds all the remaining bytes
            // and must be cut to one.
            count = c < 0x80 ? 1 : count;
            out.append(text, pos, count);
            pos += count;
            continue;
        }
        // A byte that starts no valid sequence is taken as Latin-1 and written as two bytes: 0xE9
        // gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
        ++pos;
    }
    return out;
}

nstd::string Latin1Text(const nstd::string& text)
{
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t count = text.size() - pos;
        const std::uint32_t code = vorn::Utf8DecodeOne(text.data() + pos, count, kNotUtf8);
        // The reverse of ReadableText: 0xC3 0xA9 decodes to 0xE9 and becomes that single byte.
        // Characters above 0xFF have no Latin-1 byte and are copied unchanged.
        if (code >= 0x80 && code <= 0xff) {
            out += static_cast<char>(code);
        } else {
            // At least one byte is consumed, or a failed decode could leave the loop standing
            // still.
            count = std::max<std::size_t>(count, 1);
            out.append(text.data() + pos, count);
        }
        pos += count;
    }
    return nstd::string(out.c_str(), out.size());
}

bool Attribute(VFS::IOArchive& archive, const char* name, std::uint8_t& value, bool fallback)
{
    bool flag = value != 0;
    bool done = VFS::SerializeAttributeDefault(archive, name, flag, fallback);
    // Any nonzero value is normalised to 1, on saving too.
    value = flag ? 1 : 0;
    return done;
}

// NaN and the infinities give way to the fallback.
float Checked(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

bool Attribute(VFS::IOArchive& archive, const char* name, float& value, float fallback)
{
    if (!archive.IsLoading())
        return VFS::SerializeAttributeDefault(archive, name, value, fallback);
    float read = fallback;
    bool found = archive.Attrib(name);
    // A present but unreadable attribute yields the fallback yet still returns true; the result
    // tells only whether it was there.
    if (found && !VFS::SerializeValue(archive.GetValueStream(), read))
        read = fallback;
    value = Checked(read, fallback);
    return found;
}

int ListSize(VFS::IOArchive& archive, const char* entry, std::size_t size)
{
    int count = static_cast<int>(size);
    // Minus one marks a missing "size", in which case the entries themselves are counted below.
    if (archive.IsLoading())
        count = -1;
    VFS::SerializeAttrib(archive, "size", count);
    if (archive.IsLoading() && count < 0)
        count = VFS::CountSections(archive, entry);
    return count;
}

void StringListEntries(VFS::IOArchive& archive, const char* entry, vorn::vector<nstd::string>& list)
{
    int size = ListSize(archive, entry, list.size());
    if (archive.IsLoading()) {
        list.clear();
        // Both limits matter: the size may claim more entries than the section holds.
        for (int i = 0; i < size && !archive.IsSectionEnd(); ++i) {
            nstd::string value;
            if (archive.Tag(entry))
                VFS::SerializeValue(archive.GetValueStream(), value);
            // Pushed even when the tag is not matched, so that position holds an empty string.
            list.push_back(value);
        }
        return;
    }
    for (nstd::string& value : list) {
        archive.Tag(entry);
        VFS::SerializeValue(archive.GetValueStream(), value);
    }
}

bool StringList(
    VFS::IOArchive& archive, const char* list, const char* entry, vorn::vector<nstd::string>& values)
{
    VFS::ArchiveSection section(archive, list);
    if (!section)
        return false;
    StringListEntries(archive, entry, values);
    return true;
}

void StringListIfAny(
    VFS::IOArchive& archive, const char* list, const char* entry, vorn::vector<nstd::string>& values)
{
    // Only saving skips an empty list; loading still looks for the section and leaves the values
    // alone if it is absent.
    if (archive.IsSaving() && values.empty())
        return;
    StringList(archive, list, entry, values);
}

bool CountedInts(VFS::IOArchive& archive, vorn::vector<std::int32_t>& values, int width)
{
    VFS::ValueIOStream& stream = archive.GetValueStream();
    if (archive.IsSaving()) {
        // One transfer, so that a text writer separates every number.
        vorn::vector<std::int32_t> flat;
        flat.reserve(values.size() + 1);
        // The count is in groups, not numbers: six values of width 2 are preceded by 3.
        flat.push_back(static_cast<std::int32_t>(values.size()) / width);
        for (std::int32_t value : values)
            flat.push_back(value);
        int count = static_cast<int>(flat.size());
        return stream.Values(flat.data(), count) == count;
    }
    std::int32_t groups = 0;
    // A missing or negative count returns before the values are cleared, so the caller's old
    // contents remain.
    if (stream.Values(&groups, 1) != 1 || groups < 0)
        return false;
    // The numbers are read as they come, so a count that claims more than the text holds costs
    // nothing but the failure.
    values.clear();
    // Held in 64 bits because groups times width can exceed a 32-bit integer.
    std::int64_t wanted = static_cast<std::int64_t>(groups) * width;
    std::int32_t chunk[kIntChunk];
    while (static_cast<std::int64_t>(values.size()) < wanted) {
        // For 300 wanted numbers the reads ask for 128, 128 and 44.
        int ask = static_cast<int>(
            std::min<std::int64_t>(kIntChunk, wanted - static_cast<std::int64_t>(values.size())));
        int got = stream.Values(chunk, ask);
        for (int i = 0; i < got; ++i)
            values.push_back(chunk[i]);
        if (got < ask)
            break;
    }
    if (static_cast<std::int64_t>(values.size()) == wanted)
        return true;
    // Drops an incomplete last group: five numbers of width 2 are cut to four, so callers see
    // whole groups even on failure.
    values.truncate(values.size() - values.size() % static_cast<std::size_t>(width));
    return false;
}

void ReportBadSection(const char* file, int line)
{
    // A player's file is not the game's content: an element that does not belong is logged and
    // passed over, and the signature check decides whether the file is kept.
    VORN_LOG_AT(file, line, "PROFILE: BAD SECTION");
}

} // namespace ProfileIO
