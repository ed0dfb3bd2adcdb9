/*
 * Stores named values of any type as entries on a ring closed by mHead, matching names without
 * regard to case. Lookups go through Find, the typed getters fall back when no value is found, and
 * the bag owns its entries until Clear deletes them.
 */
#include "vorn/misc/PropertyBag.h"

#include <vector>

#include "vorn/core/CaseCompare.h"

namespace vorn {

namespace {

template <class T> T ValueOr(const PropertyBag& bag, const char* name, const T& fallback)
{
    const T* value = bag.GetValue<T>(name);
    return value ? *value : fallback;
}

} // namespace

PropertyBag::Entry* PropertyBag::Find(const char* name) const
{
    // mHead carries no entry, so coming back to it ends the walk.
    for (Link* link = mHead.Prev(); link != &mHead; link = link->Prev())
        if (EqualsNoCase(link->Owner()->mName.c_str(), name))
            return link->Owner();
    return nullptr;
}

boost::any& PropertyBag::operator[](const nstd::string& name)
{
    if (Entry* entry = Find(name))
        return entry->mValue;
    // Even a mere read through this operator adds an empty value for an unknown name.
    Entry* entry = new Entry(name, boost::any());
    entry->LinkAfter(&mHead);
    return entry->mValue;
}

void PropertyBag::MergeMissing(const PropertyBag& other)
{
    // Gathered apart first, so that names this bag lacks are judged by its own entries only.
    std::vector<Entry*> missing;
    other.ForEach([&](const Entry& entry) {
        if (!Find(entry.mName))
            missing.push_back(new Entry(entry.mName, entry.mValue));
    });
    // Entries already here keep their values; the new ones are copies, so the other bag stays
    // unchanged.
    for (Entry* entry : missing)
        entry->LinkAfter(&mHead);
}

void PropertyBag::Clear()
{
    while (!mHead.IsSelfLinked()) {
        Link* link = mHead.Next();
        // Unlinking before deleting keeps the ring whole, and the loop starts again from mHead
        // each time.
        link->Unlink();
        delete link->Owner();
    }
}

bool PropertyBag::GetBool(const char* name, bool fallback) const
{
    return ValueOr(*this, name, fallback);
}

int PropertyBag::GetInt(const char* name, int fallback) const
{
    return ValueOr(*this, name, fallback);
}

float PropertyBag::GetFloat(const char* name, float fallback) const
{
    return ValueOr(*this, name, fallback);
}

nstd::string PropertyBag::GetString(const char* name, const nstd::string& fallback) const
{
    return ValueOr(*this, name, fallback);
}

Quodle::TRect<int> PropertyBag::GetRect(const char* name, const Quodle::TRect<int>& fallback) const
{
    return ValueOr(*this, name, fallback);
}

} // namespace vorn
