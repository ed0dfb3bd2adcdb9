#pragma once

// Localised texts by id, read from a string-table file. A lookup never fails: a missing id gives a
// replacement text, by default followed by the id itself, so that a missing translation shows up
// on screen instead of vanishing.

#include "vorn/core/GCRefable.h"
#include "vorn/core/String.h"
#include "vorn/core/Vector.h"

namespace Quodle {
class XMLParser;
}

class StringTable : public Zeth::GCRefable {
public:
    StringTable() = default;

    // Reads a "StringTable" element of String entries from the parser's position. False when there
    // is none or the file holds anything else; the entries read until then stay.
    bool Read(Quodle::XMLParser& parser);

    // Appends a text and, when the id is not empty, its id. Returns the text's index + 1.
    int Add(const nstd::string& text, const nstd::string& id);
    // Makes the ids added since the last sort quick to find.
    void Sort();

    // The index of an id ("#" and a number is the index itself); -1 when unknown.
    int IndexOf(const char* id) const;
    nstd::string Get(const char* id) const;
    nstd::string GetByString(const nstd::string& id) const { return Get(id.c_str()); }

    int Count() const { return static_cast<int>(mTexts.size()); }
    // Calls f(const nstd::string& id) for every id, in no particular order.
    template <class F> void ForEachId(F&& f) const
    {
        for (const Key& key : mKeys)
            f(key.id);
    }

    nstd::string mNotFoundString;
    nstd::string mEmptyString;
    bool mNotFoundAddId = true;

private:
    struct Key {
        nstd::string id;
        int index;
    };

    vorn::vector<nstd::string> mTexts;
    // The first part is sorted by id without regard to case; the last mUnsorted keys are not.
    vorn::vector<Key> mKeys;
    int mUnsorted = 0;
};
