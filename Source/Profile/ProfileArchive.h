#pragma once

// The building blocks of the player-profile serializers. One serializer per record runs against a
// loading archive, a saving archive and the signature archive, so every helper here works in all
// three directions:
// - an attribute is written only when it differs from its default; a missing one reads the default;
// - a tag is the next child element, taken by position when loading;
// - a list is an element with a "size" attribute and one child element per entry.

#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/core/String.h"
#include "vorn/core/Vector.h"

#include <cstdint>
#include <limits>
#include <string>

namespace ProfileIO {

// Older versions wrote the letters of a name beyond ASCII as raw Latin-1 bytes, which no XML reader
// takes: the text with each byte that does not begin a UTF-8 sequence made the UTF-8 of its letter.
std::string ReadableText(const std::string& text);

// A UTF-8 text as those versions held it, one byte per letter up to U+00FF (larger letters left as
// they are).
nstd::string Latin1Text(const nstd::string& text);

// A value attribute with its default; true when the attribute was written or found.
template <class T> bool Attribute(VFS::IOArchive& archive, const char* name, T& value, const T& fallback)
{
    return VFS::SerializeAttributeDefault(archive, name, value, fallback);
}

// A one-byte flag kept as 0 or 1, transferred as a bool.
bool Attribute(VFS::IOArchive& archive, const char* name, std::uint8_t& value, bool fallback);

// What a reader keeps of a float it read: the value when it is finite, else the fallback. Floats do
// not enter the signature, so a file edited by hand may hold any number.
float Checked(float value, float fallback);

// A float attribute with its default; a reader takes what Checked keeps of it.
bool Attribute(VFS::IOArchive& archive, const char* name, float& value, float fallback);

// A tag that must be there: false when a reader finds no element left or the value fails.
template <class T> bool RequiredTag(VFS::IOArchive& archive, const char* name, T& value)
{
    if (archive.IsLoading() && archive.IsSectionEnd())
        return false;
    return archive.Tag(name) && VFS::SerializeValue(archive.GetValueStream(), value);
}

// A tag that may be missing at the end of a record: a reader keeps the value then.
template <class T> void OptionalTag(VFS::IOArchive& archive, const char* name, T& value)
{
    if (archive.IsLoading() && archive.IsSectionEnd())
        return;
    if (archive.Tag(name))
        VFS::SerializeValue(archive.GetValueStream(), value);
}

// The number of entries a list element announces; a reader without "size" counts the entries.
int ListSize(VFS::IOArchive& archive, const char* entry, std::size_t size);

// The entries of the list element entered last; each entry is an element that entryFn transfers.
// A reader takes at most the announced number of entries and never more than the file holds.
template <class T, class Fn>
void ListEntries(VFS::IOArchive& archive, const char* entry, vorn::vector<T>& list, Fn entryFn)
{
    int size = ListSize(archive, entry, list.size());
    if (archive.IsLoading()) {
        list.clear();
        for (int i = 0; i < size; ++i) {
            VFS::ArchiveSection item(archive, entry);
            if (!item)
                break;
            T value = T();
            entryFn(archive, value);
            list.push_back(value);
        }
        return;
    }
    for (T& value : list) {
        VFS::ArchiveSection item(archive, entry);
        entryFn(archive, value);
    }
}

// A list element named list; false when a reader does not find it.
template <class T, class Fn>
bool List(VFS::IOArchive& archive, const char* list, const char* entry, vorn::vector<T>& values, Fn entryFn)
{
    VFS::ArchiveSection section(archive, list);
    if (!section)
        return false;
    ListEntries(archive, entry, values, entryFn);
    return true;
}

// The entries of a list of strings, each a tag holding the text.
void StringListEntries(VFS::IOArchive& archive, const char* entry, vorn::vector<nstd::string>& list);
bool StringList(
    VFS::IOArchive& archive, const char* list, const char* entry, vorn::vector<nstd::string>& values);

// Saving skips an empty list altogether; reading finds it by name when it is there.
template <class T, class Fn>
void ListIfAny(
    VFS::IOArchive& archive, const char* list, const char* entry, vorn::vector<T>& values, Fn entryFn)
{
    if (archive.IsSaving() && values.empty())
        return;
    List(archive, list, entry, values, entryFn);
}
void StringListIfAny(
    VFS::IOArchive& archive, const char* list, const char* entry, vorn::vector<nstd::string>& values);

// Whole numbers in groups of width, written as the group count followed by every number, all in
// the value of the element or attribute selected last.
bool CountedInts(VFS::IOArchive& archive, vorn::vector<std::int32_t>& values, int width);

// An element of a record that no list claims: logged, and the reading goes on.
void ReportBadSection(const char* file, int line);

// One optional child element of a record whose children a reader takes in any order.
template <class Record> struct Section {
    const char* name;
    bool tag; // the element holds one value rather than entries
    bool (*empty)(const Record&); // a writer leaves the element out
    void (*transfer)(VFS::IOArchive&, Record&); // inside the element (after the tag, for a value)
};

// A writer writes the elements that are not empty in table order; a reader dispatches every child
// element by its name and reports the ones no entry claims.
template <class Record, std::size_t N>
void Sections(
    VFS::IOArchive& archive, Record& record, const Section<Record> (&table)[N], const char* file, int line)
{
    if (archive.IsSaving()) {
        for (const Section<Record>& section : table) {
            if (section.empty(record))
                continue;
            if (section.tag) {
                archive.Tag(section.name);
                section.transfer(archive, record);
                continue;
            }
            VFS::ArchiveSection element(archive, section.name);
            section.transfer(archive, record);
        }
        return;
    }
    VFS::ArchiveSection child(archive);
    while (child.EnterNext()) {
        const Section<Record>* found = nullptr;
        for (const Section<Record>& section : table) {
            if (archive.IsSection(section.name)) {
                found = &section;
                break;
            }
        }
        if (!found) {
            ReportBadSection(file, line);
            continue;
        }
        // Inside an element without children, a tag hands over the element's own text.
        if (found->tag)
            archive.Tag();
        found->transfer(archive, record);
    }
}

} // namespace ProfileIO
