#include "squirrel/squirrel/SQString.h"

#include "squirrel/squirrel/SQVM.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace {

// Lengths are script integers, so no string is longer than the largest of them.
constexpr SQInteger kMaxLength = std::numeric_limits<SQInteger>::max();

size_t bytesOf(SQInteger len)
{
    return sizeof(SQString) + size_t(len);
}

// Calls work(from, to) for each piece of `len` bytes in turn.
template <class Work> void inPieces(SQInteger len, Work work)
{
    for (SQInteger at = 0; at < len;) {
        const SQInteger to = at + SQInteger(std::min<SQWork>(len - at, kWorkPieceBytes));
        work(at, to);
        at = to;
    }
}

} // namespace

SQString* SQString::create(SQSharedState* ss, const SQChar* s, SQInteger len)
{
    if (len < 0) {
        const size_t n = strlen(s);
        if (n > size_t(kMaxLength))
            throw SQMemoryRefused();
        len = SQInteger(n);
    }
    return ss->_strings.add(ss, s, len);
}

void SQString::release()
{
    _ss->_strings.remove(this);
}

SQStringTable::SQStringTable(uint64_t seed)
    : _textHash(seed)
    , _slots(nullptr)
    , _capacity(0)
    , _count(0)
{
    if (!resize(256))
        throw std::bad_alloc();
}

SQStringTable::~SQStringTable()
{
    // Strings still alive here were leaked by their holders; the memory goes with the state.
    for (SQUnsignedInteger i = 0; i < _capacity; ++i) {
        if (SQString* s = _slots[i].str) {
            s->~SQString();
            free(s);
        }
    }
    free(_slots);
}

bool SQStringTable::resize(SQUnsignedInteger size)
{
    auto* slots = static_cast<Slot*>(calloc(size, sizeof(Slot)));
    if (!slots)
        return false;
    const SQUnsignedInteger mask = size - 1;
    for (SQUnsignedInteger i = 0; i < _capacity; ++i) {
        if (!_slots[i].str)
            continue;
        SQUnsignedInteger j = _slots[i].hash & mask;
        while (slots[j].str)
            j = (j + 1) & mask;
        slots[j] = _slots[i];
    }
    free(_slots);
    _slots = slots;
    _capacity = size;
    return true;
}

SQString* SQStringTable::find(const SQChar* s, SQInteger len, SQHash h) const
{
    const SQUnsignedInteger mask = _capacity - 1;
    for (SQUnsignedInteger i = h & mask; _slots[i].str; i = (i + 1) & mask) {
        const Slot& slot = _slots[i];
        if (slot.hash == h && slot.str->_len == len && memcmp(slot.str->_val, s, size_t(len)) == 0)
            return slot.str;
    }
    return nullptr;
}

SQString* SQStringTable::allocate(SQSharedState* ss, SQInteger len)
{
    const SQAccountId account = ss->_account;
    ss->charge(account, bytesOf(len));
    void* mem = malloc(bytesOf(len));
    if (!mem) {
        ss->credit(account, bytesOf(len));
        throw std::bad_alloc();
    }
    auto* str = new (mem) SQString;
    str->_ss = ss;
    str->_account = account;
    str->_len = len;
    str->_val[len] = 0;
    return str;
}

void SQStringTable::discard(SQSharedState* ss, SQString* str)
{
    ss->credit(str->_account, bytesOf(str->_len));
    str->~SQString();
    free(str);
}

void SQStringTable::pay(SQSharedState* ss, SQInteger bytes, SQWork weight)
{
    // a string shorter than a step's bytes is paid for by the instruction that makes it
    if (const SQWork steps = bytes * weight / kBytesPerStep)
        ss->payWorkOrThrow(steps);
}

SQString* SQStringTable::insert(SQString* str, SQHash h)
{
    // kept at most three quarters full; without room to grow, full but for one free slot that ends
    // every probe
    if ((_count + 1) * 4 > _capacity * 3 && !resize(_capacity * 2) && _count + 2 > _capacity) {
        discard(str->_ss, str);
        throw std::bad_alloc();
    }
    str->_hash = h;
    place(str);
    return str;
}

void SQStringTable::place(SQString* str)
{
    const SQUnsignedInteger mask = _capacity - 1;
    SQUnsignedInteger i = str->_hash & mask;
    while (_slots[i].str)
        i = (i + 1) & mask;
    _slots[i] = { str, str->_hash };
    ++_count;
}

SQString* SQStringTable::intern(SQSharedState* ss, SQString* str, uint64_t number)
{
    const SQHash h = SQTextHash::hashOf(number, str->_len);
    if (SQString* existing = find(str->_val, str->_len, h)) {
        discard(ss, str);
        return existing;
    }
    str->_text = number;
    return insert(str, h);
}

SQString* SQStringTable::add(SQSharedState* ss, const SQChar* s, SQInteger len)
{
    if (len < 0)
        throw SQMemoryRefused();
    if (len > kWorkPieceBytes)
        return make(ss, len,
            [s](SQChar* dst, SQInteger from, SQInteger to) { memcpy(dst, s + from, size_t(to - from)); });
    // a short text is looked for before anything is made: most are there already
    pay(ss, len, kTextWeight);
    const uint64_t number = _textHash.extend(0, s, size_t(len));
    const SQHash h = SQTextHash::hashOf(number, len);
    if (SQString* existing = find(s, len, h))
        return existing;
    SQString* str = allocate(ss, len);
    memcpy(str->_val, s, size_t(len));
    str->_text = number;
    return insert(str, h);
}

SQText SQStringTable::text(SQSharedState* ss, const SQChar* s, SQInteger len) const
{
    pay(ss, len, kTextWeight);
    return { s, len, _textHash.extend(0, s, size_t(len)) };
}

SQString* SQStringTable::concat(SQSharedState* ss, const SQText& a, const SQText& b)
{
    if (b.len > kMaxLength - a.len)
        throw SQMemoryRefused();
    const SQInteger len = a.len + b.len;
    SQString* str = allocate(ss, len);
    try {
        inPieces(len, [&](SQInteger at, SQInteger to) {
            // copied, not read again for the number
            pay(ss, to - at, 1);
            for (SQInteger i = at; i < to;) {
                const bool first = i < a.len;
                const SQText& part = first ? a : b;
                const SQInteger offset = first ? i : i - a.len;
                const SQInteger n = std::min(to - i, part.len - offset);
                memcpy(str->_val + i, part.chars + offset, size_t(n));
                i += n;
            }
        });
    } catch (...) {
        discard(ss, str);
        throw;
    }
    return intern(ss, str, _textHash.join(a.number, b.number, b.len));
}

void SQStringTable::append(SQSharedState* ss, Value& holder, const SQText& b)
{
    SQString* s = holder._unVal.pString;
    if (b.len > kMaxLength - s->_len)
        throw SQMemoryRefused();
    const SQInteger oldLen = s->_len, len = oldLen + b.len;
    // The grown string is a new one: the current account pays for it, and the old one's gets its bytes
    // back. It is charged and priced as the copy into a new string would be, before anything changes.
    const SQAccountId account = ss->_account;
    ss->charge(account, bytesOf(len));
    try {
        inPieces(len, [ss](SQInteger from, SQInteger to) { pay(ss, to - from, 1); });
    } catch (...) {
        ss->credit(account, bytesOf(len));
        throw;
    }
    unlink(s);
    auto* grown = static_cast<SQString*>(realloc(static_cast<void*>(s), bytesOf(len)));
    if (!grown) {
        place(s);
        ss->credit(account, bytesOf(len));
        throw std::bad_alloc();
    }
    holder._unVal.pString = grown;
    ss->credit(grown->_account, bytesOf(oldLen));
    grown->_account = account;
    memcpy(grown->_val + oldLen, b.chars, size_t(b.len));
    grown->_val[len] = 0;
    grown->_len = len;
    const uint64_t number = _textHash.join(grown->_text, b.number, b.len);
    const SQHash h = SQTextHash::hashOf(number, len);
    if (SQString* existing = find(grown->_val, len, h)) {
        discard(ss, grown);
        holder._unVal.pString = existing;
        existing->_uiRef++;
        return;
    }
    grown->_text = number;
    // the slot it left is free: this cannot fail
    insert(grown, h);
}

void SQStringTable::unlink(SQString* s)
{
    const SQUnsignedInteger mask = _capacity - 1;
    SQUnsignedInteger i = s->_hash & mask;
    while (_slots[i].str != s)
        i = (i + 1) & mask;
    // The strings after the gap that a probe from their home slot would no longer reach move back
    // into it, so that no probe ever meets a gap before its string.
    for (SQUnsignedInteger j = (i + 1) & mask; _slots[j].str; j = (j + 1) & mask) {
        const SQUnsignedInteger home = _slots[j].hash & mask;
        // whether home lies cyclically in (i, j]: then the string stays where it is
        if (((j - home) & mask) < ((j - i) & mask))
            continue;
        _slots[i] = _slots[j];
        i = j;
    }
    _slots[i].str = nullptr;
    --_count;
}

void SQStringTable::remove(SQString* s)
{
    unlink(s);
    s->_ss->credit(s->_account, bytesOf(s->_len));
    s->~SQString();
    free(s);
}
