#include "squirrel/include/sqstdstring.h"

#include "SQStdCounted.h"
#include "SQStdRegistration.h"
#include "SQStdRex.h"

#include "squirrel/squirrel/SQWork.h"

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
// What a conversion of format costs beyond the bytes it writes (the C library's formatting), and what a
// "%%" costs.
constexpr SQWork kStepsPerConversion = 8;
constexpr SQWork kStepsPerEscape = 1;
// What a piece of split's result costs beyond the bytes it copies (a string and an array slot).
constexpr SQWork kStepsPerPiece = 8;

// Copies the bytes a piece at a time, each piece paid for before it is copied; false, with the error
// raised, once a payment is refused.
bool copyPaid(SQWorkMeter& meter, const char* s, SQWork size, auto copy)
{
    for (SQWork at = 0; at < size; at += kWorkPieceBytes) {
        const SQWork n = std::min(size - at, kWorkPieceBytes);
        if (!meter.bytes(n))
            return false;
        copy(s + at, at, n);
    }
    return true;
}

bool appendPaid(SQWorkMeter& meter, SQStdCountedString& out, const char* s, SQWork size)
{
    return copyPaid(
        meter, s, size, [&out](const char* from, SQWork, SQWork n) { out.append(from, size_t(n)); });
}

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

// The white space of the "C" locale, the scripts' own.
bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Scanned from both ends a piece at a time, each piece paid for as it is passed; making the string pays
// for the copy.
SQInteger pushStripped(HSQUIRRELVM v, bool left, bool right)
{
    const SQChar* s = nullptr;
    sq_getstring(v, 2, &s);
    const SQChar* begin = s;
    const SQChar* end = s + sq_getsize(v, 2);
    SQWorkMeter meter(v);
    for (bool scanning = left; scanning && begin < end;) {
        const SQChar* from = begin;
        const SQChar* stop = begin + std::min<SQWork>(end - begin, kWorkPieceBytes);
        while (begin < stop && isSpace(*begin))
            ++begin;
        scanning = begin == stop;
        if (!meter.bytes((begin - from) * kTextWeight))
            return SQ_ERROR;
    }
    for (bool scanning = right; scanning && end > begin;) {
        const SQChar* from = end;
        const SQChar* stop = end - std::min<SQWork>(end - begin, kWorkPieceBytes);
        while (end > stop && isSpace(end[-1]))
            --end;
        scanning = end == stop;
        if (!meter.bytes((from - end) * kTextWeight))
            return SQ_ERROR;
    }
    if (!meter.pay())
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

// Splits at every separator character; runs of separators give no empty strings. The scan is paid for
// as it goes, and each string of the result pays for itself.
SQInteger string_split(HSQUIRRELVM v)
{
    const SQChar* s = nullptr;
    const SQChar* seps = nullptr;
    sq_getstring(v, 2, &s);
    sq_getstring(v, 3, &seps);
    const SQInteger size = sq_getsize(v, 2);
    const SQInteger nseps = sq_getsize(v, 3);
    SQWorkMeter meter(v);
    if (!meter.bytes(nseps))
        return SQ_ERROR;
    bool isSep[256] = {};
    for (SQInteger i = 0; i < nseps; ++i)
        isSep[(unsigned char)seps[i]] = true;
    sq_newarray(v, 0);
    SQInteger start = 0;
    for (SQInteger i = 0; i <= size; ++i) {
        if (i < size) {
            if (!meter.bytes(kTextWeight))
                return SQ_ERROR;
            if (!isSep[(unsigned char)s[i]])
                continue;
        }
        if (i > start) {
            if (!meter.steps(kStepsPerPiece))
                return SQ_ERROR;
            sq_pushstring(v, s + start, i - start);
            sq_arrayappend(v, -2);
        }
        start = i + 1;
    }
    return meter.pay() ? 1 : SQ_ERROR;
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

// Runs a match or search that pays for its steps as it goes, a step of the matcher for an instruction;
// false after throwing why the match was refused, or with the error that stopped it.
template <typename Search> bool runMatcher(HSQUIRRELVM v, SQRex* rex, Search search, bool& found)
{
    sqstdRexSetPayer(
        rex,
        [](void* machine, SQWork steps) {
            return SQ_SUCCEEDED(sq_chargesteps(static_cast<HSQUIRRELVM>(machine), steps));
        },
        v);
    found = search() != SQFalse;
    sqstdRexSetPayer(rex, nullptr, nullptr);
    if (sqstdRexStopped(rex))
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

// The text between conversions is copied a run at a time, and everything written (runs, conversions,
// the copy into the scratch pad) is paid for as it goes, conversions beyond the bytes they write.
SQRESULT sqstd_format(HSQUIRRELVM v, SQInteger nformatstringidx, SQInteger* outlen, SQChar** output)
{
    const SQChar* format = nullptr;
    if (SQ_FAILED(sq_getstring(v, nformatstringidx, &format)))
        return sq_throwerror(v, "string expected for the format");
    SQInteger formatSize = sq_getsize(v, nformatstringidx);
    SQInteger arg = nformatstringidx + 1;
    SQStdCountedString out { SQStdCountedAllocator<char>(sq_getmemory(v)) };
    SQWorkMeter meter(v);
    for (SQInteger i = 0; i < formatSize; ++i) {
        const void* percent = memchr(format + i, '%', size_t(formatSize - i));
        const SQInteger run
            = percent ? SQInteger(static_cast<const SQChar*>(percent) - format) - i : formatSize - i;
        if (!appendPaid(meter, out, format + i, run))
            return SQ_ERROR;
        i += run;
        if (i == formatSize)
            break;
        if (format[i + 1] == '%') {
            if (!meter.steps(kStepsPerEscape))
                return SQ_ERROR;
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
        if (!meter.steps(kStepsPerConversion))
            return SQ_ERROR;
        const size_t before = out.size();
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
            if (specifier.size() == 2) {
                if (!appendPaid(meter, out, s, sq_getsize(v, arg)))
                    return SQ_ERROR;
            } else {
                // a width or precision: the C library reads the whole string
                if (!meter.bytes(sq_getsize(v, arg)))
                    return SQ_ERROR;
                ok = appendFormatted(out, specifier.c_str(), s);
            }
            break;
        }
        default:
            return sq_throwerror(v, "invalid format");
        }
        if (!ok)
            return sq_throwerror(v, "invalid format");
        if (conversion != 's' && !meter.bytes(sqWorkOf(out.size() - before)))
            return SQ_ERROR;
        ++arg;
    }
    if (out.size() > size_t(std::numeric_limits<SQInteger>::max()))
        return sq_throwerror(v, "the formatted text is too long");
    SQChar* pad = sq_getscratchpad(v, SQInteger(out.size()));
    if (!copyPaid(meter, out.data(), sqWorkOf(out.size()),
            [pad](const char* from, SQWork at, SQWork n) { memcpy(pad + at, from, size_t(n)); })
        || !meter.pay())
        return SQ_ERROR;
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
