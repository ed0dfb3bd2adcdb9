/*
 * Fills a table of texts from XML and answers lookups by id. Read pulls elements from the parser
 * and passes each finished entry to Add, which appends the text and, for a non-empty id, a key
 * with its index. Sort orders the keys for a binary search; IndexOf also walks the keys not yet
 * sorted, so lookups work before it has run. Get turns the index into a text or a replacement.
 */
#include "vorn/_quodle/res/StringTable.h"

#include "vorn/_quodle/res/XMLParser.h"
#include "vorn/core/CaseCompare.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr int kReserve = 256;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The number of a "#n" id; a number too large for any table counts as not found.
int IndexNumber(const char* digits)
{
    long long value = 0;
    for (; IsDigit(*digits); ++digits) {
        value = value * 10 + (*digits - '0');
        if (value > INT_MAX)
            return -1;
    }
    return static_cast<int>(value);
}

// Anything but "false" or "no", in upper or lower case, counts as true, even an empty value.
bool NotFalse(const nstd::string& value)
{
    return !vorn::EqualsNoCase(value.c_str(), "false") && !vorn::EqualsNoCase(value.c_str(), "no");
}

} // namespace

int StringTable::Add(const nstd::string& text, const nstd::string& id)
{
    mTexts.push_back(text);
    int index = Count() - 1;
    if (!id.empty()) {
        mKeys.push_back({ id, index });
        ++mUnsorted;
    }
    // One more than the number a "#n" id takes: the first text returns 1 but is "#0".
    return index + 1;
}

void StringTable::Sort()
{
    if (mUnsorted == 0)
        return;
    // Stable, so of several equal ids the first added stays in front and is the one found, as in
    // the unsorted tail.
    std::stable_sort(mKeys.begin(), mKeys.end(),
        [](const Key& a, const Key& b) { return vorn::CompareNoCase(a.id.c_str(), b.id.c_str()) < 0; });
    mUnsorted = 0;
}

int StringTable::IndexOf(const char* id) const
{
    // The number is not checked against the table here; Get does that. It ends at the first other
    // character, so "#12x" gives 12.
    if (id[0] == '#' && IsDigit(id[1]))
        return IndexNumber(id + 1);

    const Key* sortedEnd = mKeys.end() - mUnsorted;
    const Key* found = std::lower_bound(mKeys.begin(), sortedEnd, id,
        [](const Key& key, const char* wanted) { return vorn::CompareNoCase(key.id.c_str(), wanted) < 0; });
    if (found != sortedEnd && vorn::EqualsNoCase(found->id.c_str(), id))
        return found->index;
    for (const Key* key = sortedEnd; key != mKeys.end(); ++key)
        if (vorn::EqualsNoCase(key->id.c_str(), id))
            return key->index;
    return -1;
}

nstd::string StringTable::Get(const char* id) const
{
    if (!id[0])
        return mEmptyString;
    int index = IndexOf(id);
    if (index >= 0 && index < Count())
        return mTexts[index];
    return mNotFoundAddId ? mNotFoundString + id : mNotFoundString;
}

bool StringTable::Read(Quodle::XMLParser& parser)
{
    Quodle::XMLElement element;
    do {
        if (!parser.NextElement(element))
            return false;
    } while (element.kind != Quodle::XMLElement::kStart || element.value != "StringTable");

    mNotFoundString = Quodle::XMLParser::GetAttribute(element, "NotFoundString");
    if (const nstd::string* addId = element.FindAttribute("NotFoundAddId"))
        mNotFoundAddId = NotFalse(*addId);
    mEmptyString = Quodle::XMLParser::GetAttribute(element, "EmptyString");
    mTexts.reserve(kReserve);
    mKeys.reserve(kReserve);

    nstd::string id;
    nstd::string text;
    while (parser.NextElement(element)) {
        bool isString = element.value == "String";
        if (element.kind == Quodle::XMLElement::kText) {
            text = element.value;
        } else if (element.kind == Quodle::XMLElement::kStart && isString) {
            // Both are set anew at each start tag, so nothing carries over from the entry before.
            // Text between the tags arrives later and replaces the attribute.
            id = Quodle::XMLParser::GetAttribute(element, "id");
            text = Quodle::XMLParser::GetAttribute(element, "text");
        } else if (element.kind == Quodle::XMLElement::kEnd && isString) {
            // A self-closed entry gets here too, as the parser hands out an end for it.
            Add(text, id);
        } else if (element.kind == Quodle::XMLElement::kEnd && element.value == "StringTable") {
            Sort();
            return true;
        } else {
            return false;
        }
    }
    return false;
}
