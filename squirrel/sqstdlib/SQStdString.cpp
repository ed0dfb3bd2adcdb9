#include "squirrel/include/sqstdstring.h"

#include "SQStdCounted.h"
#include "SQStdRegistration.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

// A conversion is at most a flag set, two digits of width, a dot, two digits of precision and its letter.
constexpr int kMaxSpecDigits = 2;
constexpr size_t kMaxFlags = 5;
// Separators that split looks through for the price of one byte scanned.
constexpr SQInteger kSeparatorsPerByte = 16;

bool appendFormatted(SQStdCountedString& out, const char* specifier, auto value)
{
    // most conversions fit a small buffer; longer ones are formatted again at their size
    char local[256];
    int n = snprintf(local, sizeof local, specifier, value);
    if (n < 0)
        return false;
    if (size_t(n) < sizeof local) {
        out.append(local, size_t(n));
        return true;
    }
    size_t at = out.size();
    out.resize(at + size_t(n) + 1);
    snprintf(out.data() + at, size_t(n) + 1, specifier, value);
    out.resize(at + size_t(n));
    return true;
}

SQInteger string_format(HSQUIRRELVM v)
{
    SQChar* text = nullptr;
    SQInteger length = 0;
    if (SQ_FAILED(sqstd_format(v, 2, &length, &text)))
        return -1;
    sq_pushstring(v, text, length);
    return 1;
}

bool isSpace(char c)
{
    return std::isspace((unsigned char)c) != 0;
}

SQInteger pushStripped(HSQUIRRELVM v, bool left, bool right)
{
    const SQChar* s = nullptr;
    sq_getstring(v, 2, &s);
    const SQChar* begin = s;
    const SQChar* end = s + sq_getsize(v, 2);
    if (left)
        while (begin < end && isSpace(*begin))
            ++begin;
    if (right)
        while (end > begin && isSpace(end[-1]))
            --end;
    // scanned from both ends and the rest copied: the whole string either way
    if (SQ_FAILED(sq_chargebytes(v, sq_getsize(v, 2))))
        return SQ_ERROR;
    sq_pushstring(v, begin, SQInteger(end - begin));
    return 1;
}

SQInteger string_strip(HSQUIRRELVM v)
{
    return pushStripped(v, true, true);
}

SQInteger string_lstrip(HSQUIRRELVM v)
{
    return pushStripped(v, true, false);
}

SQInteger string_rstrip(HSQUIRRELVM v)
{
    return pushStripped(v, false, true);
}

// Splits at every separator character; runs of separators give no empty strings.
SQInteger string_split(HSQUIRRELVM v)
{
    const SQChar* s = nullptr;
    const SQChar* seps = nullptr;
    sq_getstring(v, 2, &s);
    sq_getstring(v, 3, &seps);
    SQInteger size = sq_getsize(v, 2);
    SQInteger nseps = sq_getsize(v, 3);
    auto isSep = [&](char c) { return memchr(seps, c, size_t(nseps)) != nullptr; };
    // each character is looked for among the separators
    std::int64_t work = std::int64_t(size) * (1 + nseps / kSeparatorsPerByte);
    if (SQ_FAILED(sq_chargebytes(
            v, SQInteger(std::min<std::int64_t>(work, std::numeric_limits<SQInteger>::max())))))
        return SQ_ERROR;
    sq_newarray(v, 0);
    SQInteger i = 0;
    while (i < size) {
        while (i < size && isSep(s[i]))
            ++i;
        SQInteger start = i;
        while (i < size && !isSep(s[i]))
            ++i;
        if (i > start) {
            sq_pushstring(v, s + start, i - start);
            sq_arrayappend(v, -2);
        }
    }
    return 1;
}

// regexp class: the compiled expression is the instance's pointer, freed with the instance.
const SQUserPointer kRexTag = const_cast<char*>("regexp");

SQRex* thisRex(HSQUIRRELVM v)
{
    SQUserPointer p = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, 1, &p, kRexTag)))
        return nullptr;
    return static_cast<SQRex*>(p);
}

SQInteger releaseRex(SQUserPointer p, SQInteger)
{
    sqstd_rex_free(static_cast<SQRex*>(p));
    return 1;
}

SQInteger regexp_constructor(HSQUIRRELVM v)
{
    const SQChar* pattern = nullptr;
    sq_getstring(v, 2, &pattern);
    if (SQ_FAILED(sq_chargesteps(v, sq_getsize(v, 2))))
        return SQ_ERROR;
    const SQChar* error = nullptr;
    SQRex* rex = sqstd_rex_compile(pattern, &error);
    if (!rex)
        return sq_throwerror(v, error);
    sq_setinstanceup(v, 1, rex);
    sq_setreleasehook(v, 1, releaseRex);
    return 0;
}

void pushRange(HSQUIRRELVM v, SQInteger begin, SQInteger end)
{
    sq_newtable(v);
    sq_pushstring(v, "begin", -1);
    sq_pushinteger(v, begin);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "end", -1);
    sq_pushinteger(v, end);
    sq_newslot(v, -3, SQFalse);
}

// Runs a match or search on what is left of the step budget and pays for its steps; false after throwing
// the spent budget or why the match was refused.
template <typename Search> bool runMatcher(HSQUIRRELVM v, SQRex* rex, Search search, bool& found)
{
    if (SQ_FAILED(sq_chargesteps(v, 0)))
        return false;
    sqstd_rex_setsteplimit(rex, sq_getstepbudget(v));
    found = search() != SQFalse;
    if (SQ_FAILED(sq_chargesteps(v, sqstd_rex_getsteps(rex))))
        return false;
    if (const SQChar* error = sqstd_rex_geterror(rex)) {
        sq_throwerror(v, error);
        return false;
    }
    return true;
}

// Reads the subject string and the optional start position; false after throwing.
bool subject(HSQUIRRELVM v, SQRex*& rex, const SQChar*& text, SQInteger& size, SQInteger& start)
{
    rex = thisRex(v);
    if (!rex) {
        sq_throwerror(v, "invalid regexp instance");
        return false;
    }
    sq_getstring(v, 2, &text);
    size = sq_getsize(v, 2);
    start = 0;
    if (sq_gettop(v) > 2)
        sq_getinteger(v, 3, &start);
    if (start < 0 || start > size) {
        sq_throwerror(v, "invalid starting position");
        return false;
    }
    return true;
}

SQInteger regexp_match(HSQUIRRELVM v)
{
    SQRex* rex = thisRex(v);
    if (!rex)
        return sq_throwerror(v, "invalid regexp instance");
    const SQChar* text = nullptr;
    sq_getstring(v, 2, &text);
    bool found;
    if (!runMatcher(
            v, rex, [&] { return sqstd_rex_match(rex, text); }, found))
        return SQ_ERROR;
    sq_pushbool(v, found);
    return 1;
}

SQInteger regexp_search(HSQUIRRELVM v)
{
    SQRex* rex;
    const SQChar* text;
    SQInteger size, start;
    if (!subject(v, rex, text, size, start))
        return -1;
    const SQChar *b, *e;
    bool found;
    if (!runMatcher(
            v, rex, [&] { return sqstd_rex_searchrange(rex, text + start, text + size, &b, &e); }, found))
        return SQ_ERROR;
    if (!found) {
        sq_pushnull(v);
        return 1;
    }
    pushRange(v, SQInteger(b - text), SQInteger(e - text));
    return 1;
}

// An array of {begin, end} for the whole match and each group; a group that took no part in the match
// reports -1 for both.
SQInteger regexp_capture(HSQUIRRELVM v)
{
    SQRex* rex;
    const SQChar* text;
    SQInteger size, start;
    if (!subject(v, rex, text, size, start))
        return -1;
    bool found;
    if (!runMatcher(
            v, rex, [&] { return sqstd_rex_searchrange(rex, text + start, text + size, nullptr, nullptr); },
            found))
        return SQ_ERROR;
    if (!found) {
        sq_pushnull(v);
        return 1;
    }
    SQInteger n = sqstd_rex_getsubexpcount(rex);
    sq_newarray(v, 0);
    for (SQInteger i = 0; i < n; ++i) {
        SQRexMatch m;
        sqstd_rex_getsubexp(rex, i, &m);
        if (m.begin)
            pushRange(v, SQInteger(m.begin - text), SQInteger(m.begin - text) + m.len);
        else
            pushRange(v, -1, -1);
        sq_arrayappend(v, -2);
    }
    return 1;
}

SQInteger regexp_subexpcount(HSQUIRRELVM v)
{
    SQRex* rex = thisRex(v);
    if (!rex)
        return sq_throwerror(v, "invalid regexp instance");
    sq_pushinteger(v, sqstd_rex_getsubexpcount(rex));
    return 1;
}

SQInteger regexp_typeof(HSQUIRRELVM v)
{
    sq_pushstring(v, "regexp", -1);
    return 1;
}

const SQRegFunction regexpMethods[] = {
    { "constructor", regexp_constructor, 2, ".s" },
    { "match", regexp_match, 2, "xs" },
    { "search", regexp_search, -2, "xsn" },
    { "capture", regexp_capture, -2, "xsn" },
    { "subexpcount", regexp_subexpcount, 1, "x" },
    { "_typeof", regexp_typeof, 1, "x" },
    { nullptr, nullptr, 0, nullptr },
};

const SQRegFunction stringFunctions[] = {
    { "format", string_format, -2, ".s" },
    { "strip", string_strip, 2, ".s" },
    { "lstrip", string_lstrip, 2, ".s" },
    { "rstrip", string_rstrip, 2, ".s" },
    { "split", string_split, 3, ".ss" },
    { nullptr, nullptr, 0, nullptr },
};

} // namespace

SQRESULT sqstd_format(HSQUIRRELVM v, SQInteger nformatstringidx, SQInteger* outlen, SQChar** output)
{
    const SQChar* format = nullptr;
    if (SQ_FAILED(sq_getstring(v, nformatstringidx, &format)))
        return sq_throwerror(v, "string expected for the format");
    SQInteger formatSize = sq_getsize(v, nformatstringidx);
    SQInteger arg = nformatstringidx + 1;
    SQStdCountedString out { SQStdCountedAllocator<char>(sq_getmemory(v)) };
    for (SQInteger i = 0; i < formatSize; ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::string specifier = "%";
        ++i;
        while (i < formatSize && strchr("-+ #0", format[i]) && specifier.size() <= kMaxFlags)
            specifier += format[i++];
        for (int d = 0; i < formatSize && std::isdigit((unsigned char)format[i]); ++d) {
            if (d == kMaxSpecDigits)
                return sq_throwerror(v, "width format too long");
            specifier += format[i++];
        }
        if (i < formatSize && format[i] == '.') {
            specifier += format[i++];
            for (int d = 0; i < formatSize && std::isdigit((unsigned char)format[i]); ++d) {
                if (d == kMaxSpecDigits)
                    return sq_throwerror(v, "precision format too long");
                specifier += format[i++];
            }
        }
        if (i >= formatSize)
            return sq_throwerror(v, "invalid format");
        char conversion = format[i];
        if (arg > sq_gettop(v))
            return sq_throwerror(v, "not enough paramters for the given format string");
        specifier += conversion;
        bool ok = true;
        switch (conversion) {
        case 'd':
        case 'i':
        case 'c':
        case 'o':
        case 'u':
        case 'x':
        case 'X': {
            SQInteger n;
            if (SQ_FAILED(sq_getinteger(v, arg, &n)))
                return sq_throwerror(v, "integer expected for the format");
            ok = appendFormatted(out, specifier.c_str(), n);
            break;
        }
        case 'f':
        case 'e':
        case 'E':
        case 'g':
        case 'G': {
            SQFloat f;
            if (SQ_FAILED(sq_getfloat(v, arg, &f)))
                return sq_throwerror(v, "float expected for the format");
            ok = appendFormatted(out, specifier.c_str(), double(f));
            break;
        }
        case 's': {
            const SQChar* s;
            if (SQ_FAILED(sq_getstring(v, arg, &s)))
                return sq_throwerror(v, "string expected for the format");
            if (specifier.size() == 2)
                out.append(s, size_t(sq_getsize(v, arg)));
            else
                ok = appendFormatted(out, specifier.c_str(), s);
            break;
        }
        default:
            return sq_throwerror(v, "invalid format");
        }
        if (!ok)
            return sq_throwerror(v, "invalid format");
        ++arg;
    }
    if (out.size() > size_t(std::numeric_limits<SQInteger>::max()))
        return sq_throwerror(v, "the formatted text is too long");
    // charged apart: their sum may not fit an integer
    if (SQ_FAILED(sq_chargebytes(v, formatSize)) || SQ_FAILED(sq_chargebytes(v, SQInteger(out.size()))))
        return SQ_ERROR;
    SQChar* pad = sq_getscratchpad(v, SQInteger(out.size()));
    memcpy(pad, out.data(), out.size());
    pad[out.size()] = 0;
    *outlen = SQInteger(out.size());
    *output = pad;
    return SQ_OK;
}

SQRESULT sqstd_register_stringlib(HSQUIRRELVM v)
{
    sq_pushstring(v, "regexp", -1);
    sq_newclass(v, SQFalse);
    sq_settypetag(v, -1, kRexTag);
    sqRegisterFunctions(v, regexpMethods);
    sq_newslot(v, -3, SQFalse);
    sqRegisterFunctions(v, stringFunctions);
    return SQ_OK;
}
