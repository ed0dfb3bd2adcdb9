/*
 * Implements a copy-on-write string as one pointer to a reference-counted heap block that holds
 * the header and the characters together. Copying a string only raises the count; writers go
 * through MakeUnique or reserve, which replace a shared block with a private copy before a
 * character changes. Construct builds the blocks, and resize and append put the terminator back
 * after moving the text end. insert, replace and the joins build a second string and hand over its
 * block. Default-constructed strings share one static empty block and need no allocation.
 * FindFirstOf at the end searches a string for a set of characters.
 */
#pragma once

#include "vorn/core/Allocator.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

namespace nstd {

// The shared representation behind a copy-on-write string: one heap block holding the header and
// then the characters, a terminating zero and one spare unit.
template <class Ch, class Alloc> class CowStringStorage {
public:
    // Both ends are pointers into the same block, so a Rep cannot be copied bytewise to another
    // address.
    struct Rep {
        std::atomic<std::int32_t> refs;
        Ch* capEnd;
        Ch* textEnd;

        Ch* First() const noexcept { return reinterpret_cast<Ch*>(const_cast<Rep*>(this) + 1); }
        std::size_t Length() const noexcept { return static_cast<std::size_t>(textEnd - First()); }
        std::size_t Capacity() const noexcept { return static_cast<std::size_t>(capEnd - First()); }
    };

    // Every empty string shares this one. Its count starts at 1 and that reference is never given
    // back, so it can never reach zero and be freed.
    static Rep* Empty() noexcept
    {
        // constinit has the block ready before dynamic initialisation, so static strings can use
        // it whatever their order of construction. Both ends point at chars, which gives length 0
        // and capacity 0, and the zeroed chars supply the terminator.
        static constinit EmptyBlock block { { 1, block.chars, block.chars }, {} };
        return &block.header;
    }

    static bool IsEmptyRep(const Rep* rep) noexcept { return rep->capEnd == rep->First(); }

    // A fresh block with a count of 1 and an empty text (no terminator written yet).
    static Rep* Allocate(std::size_t capacity)
    {
        // The minimum keeps IsEmptyRep false for heap blocks, since their capacity is then never
        // 0.
        capacity = std::max<std::size_t>(capacity, 2);
        void* block = ByteAlloc().allocate(BlockBytes(capacity));
        Rep* rep = new (block) Rep { { 1 }, nullptr, nullptr };
        rep->capEnd = rep->First() + capacity;
        rep->textEnd = rep->First();
        return rep;
    }

    // Relaxed order is enough, because the caller already reaches the block through a reference
    // that keeps it alive.
    static void AddRef(Rep* rep) noexcept { rep->refs.fetch_add(1, std::memory_order_relaxed); }

    // The release half of the decrement publishes this owner's use of the block, and the acquire
    // half lets the last owner see all of it before the block is freed.
    static void Release(Rep* rep) noexcept
    {
        // The shared empty block never reaches zero; saying so also tells the compiler it is never freed.
        if (rep->refs.fetch_sub(1, std::memory_order_acq_rel) == 1 && rep != Empty()) {
            // Worked out before the destructor runs, since it reads capEnd from the header. It
            // must equal the size Allocate asked for.
            std::size_t bytes = BlockBytes(rep->Capacity());
            rep->~Rep();
            ByteAlloc().deallocate(reinterpret_cast<unsigned char*>(rep), bytes);
        }
    }

private:
    using ByteAlloc = typename std::allocator_traits<Alloc>::template rebind_alloc<unsigned char>;

    // Laid out like a heap block from Allocate, so that First() of the header lands on chars.
    struct EmptyBlock {
        Rep header;
        Ch chars[2];
    };
    static_assert(sizeof(Rep) % alignof(Ch) == 0, "characters must follow the header directly");

    static std::size_t BlockBytes(std::size_t capacity) noexcept
    {
        // Capacity counts neither the terminator nor the spare unit: a capacity of 5 takes the
        // header plus 7 characters.
        return sizeof(Rep) + (capacity + 2) * sizeof(Ch);
    }
};

// A string that is one pointer to a shared representation; every write first makes the
// representation its own (MakeUnique or reserve), so copies are cheap and threads may copy, read
// and destroy strings that share a representation.
template <class Ch, class Traits = std::char_traits<Ch>, class Alloc = vorn::allocator<Ch>,
    class Storage = CowStringStorage<Ch, Alloc>>
class basic_string {
public:
    using value_type = Ch;
    using traits_type = Traits;
    using size_type = std::size_t;
    using const_iterator = const Ch*;
    using iterator = const Ch*;
    using Rep = typename Storage::Rep;

    static constexpr size_type npos = static_cast<size_type>(-1);

    basic_string() noexcept
        : mRep(Storage::Empty())
    {
        Storage::AddRef(mRep);
    }
    // A capacity below the length is raised to it, so (5, 3, source) gets room for 5. With a null
    // source the characters stay unset and the caller must fill them.
    basic_string(size_type length, size_type capacity, const Ch* source)
        : mRep(Construct(length, std::max(length, capacity), source))
    {
    }
    basic_string(const Ch* s)
        : basic_string(s, Traits::length(s))
    {
    }
    basic_string(const Ch* s, size_type n)
        : mRep(Construct(n, n, s))
    {
    }
    basic_string(const basic_string& other) noexcept
        : mRep(other.mRep)
    {
        Storage::AddRef(mRep);
    }
    basic_string(basic_string&& other) noexcept
        : mRep(other.mRep)
    {
        // The source needs a valid representation, since its destructor will release one; it is
        // left as an empty string.
        other.mRep = Storage::Empty();
        Storage::AddRef(other.mRep);
    }
    ~basic_string() { Storage::Release(mRep); }

    basic_string& operator=(const basic_string& other) noexcept
    {
        Rep* rep = other.mRep;
        // Taking the new reference before dropping the old one keeps the count above zero when a
        // string is assigned to itself.
        Storage::AddRef(rep);
        Storage::Release(mRep);
        mRep = rep;
        return *this;
    }
    basic_string& operator=(basic_string&& other) noexcept
    {
        // The old text lives on in other until that string is changed or destroyed.
        swap(other);
        return *this;
    }
    basic_string& operator=(const Ch* s) { return assign(s, Traits::length(s)); }

    // Overwrites the text in place as far as it reaches. Assigning "hello" to "abc" moves "hel"
    // over it and appends "lo"; assigning "hi" moves 2 characters and cuts the length to 2.
    basic_string& assign(const Ch* s, size_type n)
    {
        MakeUnique();
        size_type length = size();
        if (n > length) {
            Traits::move(Text(), s, length);
            append(s + length, s + n);
        } else {
            Traits::move(Text(), s, n);
            resize(n);
        }
        return *this;
    }

    size_type size() const noexcept { return mRep->Length(); }
    size_type length() const noexcept { return mRep->Length(); }
    size_type capacity() const noexcept { return mRep->Capacity(); }
    bool empty() const noexcept { return mRep->textEnd == mRep->First(); }
    const Ch* data() const noexcept { return mRep->First(); }
    const Ch* c_str() const noexcept { return mRep->First(); }
    const_iterator begin() const noexcept { return mRep->First(); }
    const_iterator end() const noexcept { return mRep->textEnd; }
    // Returns a copy, so shared characters cannot be changed this way. The index is not checked; i
    // == size() gives the terminator.
    Ch operator[](size_type i) const noexcept { return mRep->First()[i]; }
    const Rep* Representation() const noexcept { return mRep; }

    // Writable access to one character; the representation becomes this string's own first.
    Ch* At(size_type i)
    {
        // The pointer is good for writing only until the string is next copied, since a copy
        // shares the block and would see the change.
        MakeUnique();
        return Text() + i;
    }

    void MakeUnique()
    {
        // Acquire pairs with the decrement in Release, so a former owner is done with the block
        // before it is written in place. The empty block stays shared, as it has no characters to
        // change.
        if (mRep->refs.load(std::memory_order_acquire) >= 2 && !Storage::IsEmptyRep(mRep)) {
            Rep* fresh = Construct(size(), size(), data());
            Storage::Release(mRep);
            mRep = fresh;
        }
    }

    // Prepares for writing as well as for growth: on return the block is this string's own and has
    // room for n characters, except that the empty block may remain when n and the size are both
    // 0. A shared block is replaced even when it is large enough.
    void reserve(size_type n)
    {
        if (mRep->refs.load(std::memory_order_acquire) == 1 && n <= capacity())
            return;
        // A string on the empty block comes here with a count of at least 2, its own and the
        // block's permanent one, so the test above never lets it write there.
        if (Storage::IsEmptyRep(mRep)) {
            Storage::Release(mRep);
            mRep = Construct(0, n, nullptr);
            return;
        }
        Reallocate(n);
    }

    // Characters gained are left as they are; the caller fills them through the returned text end.
    Ch* resize(size_type n)
    {
        // With an unchanged length the block may still be shared, so nothing may be written
        // through the returned pointer in that case.
        if (n != size()) {
            // Needed for shrinking too, because the new terminator overwrites a character that
            // other owners may still read.
            reserve(n);
            mRep->textEnd = Text() + n;
            *mRep->textEnd = Ch();
        }
        return mRep->textEnd;
    }

    basic_string& append(const Ch* first, const Ch* last)
    {
        size_type n = static_cast<size_type>(last - first);
        // Without this, appending nothing would give up sharing for no gain and could write a
        // terminator into the static empty block.
        if (n == 0)
            return *this;
        size_type length = size();
        // The source may be this string's own text, which reserve can free: carry it over by index.
        const Ch* own = data();
        // std::less and std::less_equal order pointers into different arrays, which the built-in
        // operators do not guarantee.
        bool inside = std::less_equal<const Ch*>()(own, first) && std::less<const Ch*>()(first, own + length);
        size_type offset = static_cast<size_type>(first - own);
        // Asks for exactly the new length; only push_back grows by doubling.
        reserve(length + n);
        if (inside)
            first = data() + offset;
        Traits::copy(Text() + length, first, n);
        mRep->textEnd = Text() + length + n;
        *mRep->textEnd = Ch();
        return *this;
    }
    basic_string& append(const Ch* s) { return append(s, s + Traits::length(s)); }
    basic_string& append(const Ch* s, size_type n) { return append(s, s + n); }
    basic_string& append(const basic_string& s) { return append(s.begin(), s.end()); }
    basic_string& operator+=(const basic_string& s) { return append(s.begin(), s.end()); }
    basic_string& operator+=(const Ch* s) { return append(s); }
    basic_string& operator+=(Ch c)
    {
        push_back(c);
        return *this;
    }

    void push_back(Ch c)
    {
        // Doubling saves a run of single appends from copying the text each time: a full string of
        // 4 gets room for 8. On the empty block this asks for 0, and append then asks for 1, which
        // Allocate raises to 2.
        if (size() == capacity())
            reserve(2 * size());
        append(&c, &c + 1);
    }

    static basic_string Concat(const basic_string& s, Ch c)
    {
        basic_string result;
        // The extra unit keeps push_back from finding the block full and doubling it.
        result.reserve(s.size() + 1);
        result.append(s);
        result.push_back(c);
        return result;
    }

    // Builds the result beside the old text, so s may point into this string. A position past the
    // end counts as the end: "XY" put into "abcd" at 2 gives "abXYcd", and at 9 "abcdXY".
    basic_string& insert(size_type pos, const Ch* s, size_type n)
    {
        pos = std::min(pos, size());
        basic_string result;
        result.reserve(size() + n);
        result.append(data(), data() + pos);
        result.append(s, s + n);
        result.append(data() + pos, data() + size());
        swap(result);
        return *this;
    }
    basic_string& insert(size_type pos, const Ch* s) { return insert(pos, s, Traits::length(s)); }
    basic_string& insert(size_type pos, const basic_string& s) { return insert(pos, s.data(), s.size()); }

    // A count reaching past the end is cut to what follows pos. Replacing 2 characters at 1 of
    // "abcdef" with "XYZ" reserves 6 - 2 + 3 = 7 and gives "aXYZdef".
    basic_string& replace(size_type pos, size_type n, const Ch* s, size_type m)
    {
        pos = std::min(pos, size());
        n = std::min(n, size() - pos);
        basic_string result;
        result.reserve(size() - n + m);
        result.append(data(), data() + pos);
        result.append(s, s + m);
        result.append(data() + pos + n, data() + size());
        swap(result);
        return *this;
    }
    basic_string& replace(size_type pos, size_type n, const basic_string& s)
    {
        return replace(pos, n, s.data(), s.size());
    }

    basic_string& erase(size_type pos = 0, size_type n = npos)
    {
        pos = std::min(pos, size());
        // The count is limited before it is added, since pos + npos would wrap around.
        EraseRange(pos, pos + std::min(n, size() - pos));
        return *this;
    }

    const_iterator EraseAt(const_iterator first, const_iterator last)
    {
        // Both indices are taken first, because erasing can move the text to another block and
        // leave the iterators stale.
        size_type from = static_cast<size_type>(first - data());
        EraseRange(from, static_cast<size_type>(last - data()));
        return data() + from;
    }

    void clear() { EraseRange(0, size()); }

    // Only the pointers change hands, so the counts stay right without atomic work.
    void swap(basic_string& other) noexcept { std::swap(mRep, other.mRep); }

    size_type find(const Ch* s, size_type pos, size_type n) const
    {
        size_type length = size();
        // Testing pos first keeps length - pos from wrapping below zero.
        if (pos > length || n > length - pos)
            return npos;
        // An empty pattern matches at pos, even at the end of the text.
        if (n == 0)
            return pos;
        const Ch* text = data();
        // One past the last start at which n characters still fit: for "nan" in "banana" it is
        // index 6 - 3 + 1 = 4, and the match is found at 2.
        const Ch* stop = text + length - n + 1;
        for (const Ch* p = text + pos; p < stop; ++p) {
            p = Traits::find(p, static_cast<size_type>(stop - p), *s);
            if (!p)
                break;
            if (Traits::compare(p, s, n) == 0)
                return static_cast<size_type>(p - text);
        }
        return npos;
    }
    size_type find(const Ch* s, size_type pos = 0) const { return find(s, pos, Traits::length(s)); }
    size_type find(const basic_string& s, size_type pos = 0) const { return find(s.data(), pos, s.size()); }
    size_type find(Ch c, size_type pos = 0) const { return find(&c, pos, 1); }

    size_type rfind(const Ch* s, size_type pos, size_type n) const
    {
        size_type length = size();
        if (n > length)
            return npos;
        if (n == 0)
            return std::min(pos, length);
        const Ch* text = data();
        // Limiting pos before adding 1 keeps npos from wrapping, and the test before the decrement
        // lets index 0 be tried. Looking for "an" in "banana" starts at 4 and matches at 3.
        for (size_type i = std::min(pos, length - n) + 1; i-- > 0;) {
            if (Traits::compare(text + i, s, n) == 0)
                return i;
        }
        return npos;
    }
    size_type rfind(const Ch* s, size_type pos = npos) const { return rfind(s, pos, Traits::length(s)); }
    size_type rfind(const basic_string& s, size_type pos = npos) const
    {
        return rfind(s.data(), pos, s.size());
    }
    size_type rfind(Ch c, size_type pos = npos) const { return rfind(&c, pos, 1); }

    // Copies the characters even when the range is the whole text, where the copy constructor
    // would share the block.
    basic_string substr(size_type pos = 0, size_type count = npos) const
    {
        pos = std::min(pos, size());
        return basic_string(data() + pos, std::min(count, size() - pos));
    }

    int compare(const basic_string& other) const
    {
        return CompareRanges(data(), size(), other.data(), other.size());
    }
    int compare(const Ch* s) const { return CompareRanges(data(), size(), s, Traits::length(s)); }
    int compare(size_type pos, size_type n, const basic_string& other) const
    {
        pos = std::min(pos, size());
        return CompareRanges(data() + pos, std::min(n, size() - pos), other.data(), other.size());
    }

    friend bool operator==(const basic_string& a, const basic_string& b)
    {
        // Strings on the same block are equal without a look at the text, and unequal lengths
        // settle the rest before characters are compared.
        return a.mRep == b.mRep
            || (a.size() == b.size() && Traits::compare(a.data(), b.data(), a.size()) == 0);
    }
    friend bool operator==(const basic_string& a, const Ch* b) { return a.compare(b) == 0; }
    friend bool operator<(const basic_string& a, const basic_string& b) { return a.compare(b) < 0; }

    friend basic_string operator+(const basic_string& a, const basic_string& b)
    {
        return Join(a.data(), a.size(), b.data(), b.size());
    }
    friend basic_string operator+(const basic_string& a, const Ch* b)
    {
        return Join(a.data(), a.size(), b, Traits::length(b));
    }
    friend basic_string operator+(const Ch* a, const basic_string& b)
    {
        return Join(a, Traits::length(a), b.data(), b.size());
    }
    friend basic_string operator+(const basic_string& a, Ch c) { return Concat(a, c); }

private:
    // Never null: the string holds one count on it from construction on, and the destructor gives
    // that back.
    Rep* mRep;

    // Characters may be written through this only once the block is this string's own.
    Ch* Text() const noexcept { return mRep->First(); }

    // The caller owns one count on the result. The capacity must be at least the length.
    static Rep* Construct(size_type length, size_type capacity, const Ch* source)
    {
        // The empty block gets a count too, so callers can release whatever they are given in the
        // same way.
        if (capacity == 0) {
            Rep* empty = Storage::Empty();
            Storage::AddRef(empty);
            return empty;
        }
        Rep* rep = Storage::Allocate(capacity);
        if (source)
            Traits::copy(rep->First(), source, length);
        rep->textEnd = rep->First() + length;
        *rep->textEnd = Ch();
        return rep;
    }

    void Reallocate(size_type n)
    {
        // The old block is the source of the copy, so it is released afterwards. The maximum keeps
        // a request below the size from cutting the text.
        Rep* fresh = Construct(size(), std::max(size(), n), data());
        Storage::Release(mRep);
        mRep = fresh;
    }

    void EraseRange(size_type from, size_type to)
    {
        if (from >= to)
            return;
        size_type length = size();
        if (from == 0 && to == length) {
            // Emptying keeps the representation and its capacity for the text that follows.
            MakeUnique();
            mRep->textEnd = Text();
            *mRep->textEnd = Ch();
            return;
        }
        // The ranges can overlap, hence move: erasing [1, 3) of "abcdef" brings "def" to index 1,
        // and resize cuts the length to 4. When the erased part is the tail, resize alone is
        // enough and makes the block private itself.
        if (to < length) {
            MakeUnique();
            Traits::move(Text() + from, Text() + to, length - to);
        }
        resize(length - (to - from));
    }

    static int CompareRanges(const Ch* a, size_type na, const Ch* b, size_type nb)
    {
        int order = Traits::compare(a, b, std::min(na, nb));
        if (order != 0)
            return order < 0 ? -1 : 1;
        // When one text begins with the other, the shorter comes first: "ab" is less than "abc".
        return na < nb ? -1 : (na > nb ? 1 : 0);
    }

    static basic_string Join(const Ch* a, size_type na, const Ch* b, size_type nb)
    {
        basic_string result;
        // Reserving the sum once spares both appends a reallocation.
        result.reserve(na + nb);
        result.append(a, a + na);
        result.append(b, b + nb);
        return result;
    }
};

using string = basic_string<char>;

// Copy-constructs n strings into raw memory, for arrays of strings that move to a larger block.
template <class String>
String* UninitializedCopyStrings(const String* first, std::size_t n, String* destination)
{
    // The destination must hold no live strings, since one overwritten here would never give back
    // its count.
    for (std::size_t i = 0; i < n; ++i)
        new (destination + i) String(first[i]);
    return destination + n;
}

} // namespace nstd

namespace vorn {

// First index at or after pos whose character is one of the n characters of set; npos when there is
// none, when pos is at or past the end, or when the set is empty.
inline std::size_t FindFirstOf(const nstd::string& text, const char* set, std::size_t pos, std::size_t n)
{
    if (pos >= text.size() || n == 0)
        return nstd::string::npos;
    // With the set ",;" and pos 2, the text "a,b;c" passes over 'b' and yields 3.
    for (std::size_t i = pos; i < text.size(); ++i) {
        if (std::char_traits<char>::find(set, n, text[i]))
            return i;
    }
    return nstd::string::npos;
}

inline std::size_t FindFirstOf(const nstd::string& text, const char* set, std::size_t pos = 0)
{
    // The set ends at its first zero here; pass the length explicitly to search for a zero
    // character.
    return FindFirstOf(text, set, pos, std::char_traits<char>::length(set));
}

} // namespace vorn
