#pragma once

// A list of named values of mixed type: the application properties, the user properties of scene
// nodes and the properties of widget prototypes. Names match without regard to case; lookups and
// walks meet the entries in the order in which they were added, so the oldest of two entries of one
// name wins.

#include "vorn/core/DLinked.h"
#include "vorn/core/String.h"
#include "vorn/core/TRect.h"

#include <boost/any.hpp>

namespace vorn {

class PropertyBag {
public:
    class Entry : public Zeth::DLinked<Entry> {
    public:
        const nstd::string& Name() const { return mName; }
        // Empty for an entry that was made by a lookup and never given a value.
        boost::any& Value() { return mValue; }
        const boost::any& Value() const { return mValue; }

    private:
        friend class PropertyBag;
        Entry(const nstd::string& name, const boost::any& value)
            : mName(name)
            , mValue(value)
        {
        }

        nstd::string mName;
        boost::any mValue;
    };

    PropertyBag() = default;
    PropertyBag(const PropertyBag&) = delete;
    PropertyBag& operator=(const PropertyBag&) = delete;
    ~PropertyBag() { Clear(); }

    // The oldest entry of that name; null when there is none.
    Entry* Find(const char* name) const;
    Entry* Find(const nstd::string& name) const { return Find(name.c_str()); }
    // The value slot of the named entry, made empty when there is none yet; assigning to it
    // replaces the old value.
    boost::any& operator[](const nstd::string& name);
    // Copies in the entries whose names this bag lacks; a walk meets them after this bag's own
    // entries, in the order they had in the other bag.
    void MergeMissing(const PropertyBag& other);
    void Clear();
    bool Empty() const { return mHead.IsSelfLinked(); }

    // Calls f(const Entry&) for every entry, oldest first.
    template <class F> void ForEach(F&& f) const
    {
        for (Link* link = mHead.Prev(); link != &mHead; link = link->Prev())
            f(*link->Owner());
    }

    // The stored value when the name exists and holds exactly this type; null otherwise.
    template <class T> const T* GetValue(const char* name) const
    {
        const Entry* entry = Find(name);
        return entry ? boost::any_cast<T>(&entry->mValue) : nullptr;
    }
    // The stored value when it has exactly the asked type, else the fallback; never converted.
    bool GetBool(const char* name, bool fallback) const;
    int GetInt(const char* name, int fallback = 0) const;
    float GetFloat(const char* name, float fallback) const;
    nstd::string GetString(const char* name, const nstd::string& fallback = nstd::string()) const;
    Quodle::TRect<int> GetRect(const char* name, const Quodle::TRect<int>& fallback = {}) const;

private:
    using Link = Zeth::DLinked<Entry>;

    // New entries join at the front; walks run from the back, the oldest end.
    Link mHead;
};

} // namespace vorn
