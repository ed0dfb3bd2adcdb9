#include "squirrel/squirrel/SQClosureStream.h"

#include "squirrel/squirrel/SQFunctionCheck.h"
#include "squirrel/squirrel/SQSharedState.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Layout: the 16-bit stream tag, a header naming the format's version and the build's type sizes, the main
// function (recursively its nested functions), then a closing marker. Numbers are stored in the machine's
// own byte order.

namespace {

// Version 1 had no version in its header, which went straight on to the type sizes. Its writers appended
// the operations that hold an integer in the instruction at the end of the list, so its files, written
// before them or with them, keep their meaning with the whole list of today. Version 2 names itself. A
// file of a version this program does not know is refused as such, so that a file made by a newer
// program says why it cannot be read instead of looking damaged.
constexpr uint32_t kUnversionedHeader = 0x52495153; // "SQIR"
constexpr uint32_t kHeader = 0x56495153; // "SQIV", then the version
constexpr uint32_t kVersion = 2;
// The operations each version knows, by its number.
constexpr uint8_t kOperationsOfVersion[] = { 0, OP_JNGEI + 1, OP_JNGEI + 1 };
static_assert(kOperationsOfVersion[kVersion] == OP_COUNT,
    "an operation added to the list needs a new format version, or older programs misread it");
constexpr uint32_t kTail = 0x4c494154; // "TAIL"
constexpr uint32_t kPart = 0x54524150; // "PART", before each section of a function
constexpr SQInteger kMaxCount = 1 << 24; // beyond any real function: the stream is damaged
// The compiler refuses text nested deeper than this, so no function it makes lies deeper; reading
// nests one native call per function, and a damaged stream must not nest them until the stack ends.
constexpr int kMaxFunctionNesting = 1000;

class Writer {
public:
    Writer(SQWRITEFUNC write, SQUserPointer up)
        : _write(write)
        , _up(up)
    {
    }

    bool bytes(const void* p, SQInteger n) { return n == 0 || _write(_up, const_cast<void*>(p), n) == n; }
    template <typename T> bool value(T v) { return bytes(&v, SQInteger(sizeof v)); }
    bool object(const SQObject& o)
    {
        if (!value(uint32_t(o._type)))
            return false;
        switch (o._type) {
        case OT_NULL:
            return true;
        case OT_INTEGER:
        case OT_BOOL:
            return value(o._unVal.nInteger);
        case OT_FLOAT:
            return value(o._unVal.fFloat);
        case OT_STRING:
            return value(o._unVal.pString->_len) && bytes(o._unVal.pString->_val, o._unVal.pString->_len);
        default:
            return false; // tables and other heap values among constants cannot be stored
        }
    }
    bool function(SQFunctionProto* p)
    {
        bool ok = value(kPart) && object(p->_sourceName) && object(p->_name) && value(p->_nparams)
            && value(p->_ndefaults) && value(p->_stackSize) && value(uint8_t(p->_varParams))
            && value(uint8_t(p->_generator));
        ok = ok && value(kPart) && value(SQInteger(p->_code.size()))
            && bytes(p->_code.data(), SQInteger(p->_code.size() * sizeof(SQInstruction)))
            && bytes(p->_lines.data(), SQInteger(p->_lines.size() * sizeof(SQInteger)));
        ok = ok && value(kPart) && value(SQInteger(p->_literals.size()));
        for (const Value& v : p->_literals)
            ok = ok && object(v);
        ok = ok && value(kPart) && value(SQInteger(p->_outers.size()));
        for (const SQOuterDesc& o : p->_outers)
            ok = ok && object(o.name) && value(uint8_t(o.fromLocal)) && value(o.index);
        ok = ok && value(kPart) && value(SQInteger(p->_locals.size()));
        for (const SQLocalVarInfo& l : p->_locals)
            ok = ok && object(l.name) && value(l.reg) && value(l.startPc) && value(l.endPc);
        ok = ok && value(kPart) && value(SQInteger(p->_functions.size()));
        for (const Value& f : p->_functions)
            ok = ok && function(f._unVal.pFunctionProto);
        return ok;
    }

private:
    SQWRITEFUNC _write;
    SQUserPointer _up;
};

class Reader {
public:
    Reader(SQSharedState* ss, SQREADFUNC read, SQUserPointer up)
        : _ss(ss)
        , _read(read)
        , _up(up)
    {
    }

    std::string error;
    // The end of the operation list of the stream's version.
    uint8_t operations = OP_COUNT;

    // Keeps the first error met: what follows it is only its consequence.
    bool fail(const std::string& message)
    {
        if (error.empty())
            error = message;
        return false;
    }

    bool bytes(void* p, SQInteger n)
    {
        if (n > 0 && _read(_up, p, n) != n)
            return fail("io error");
        return true;
    }
    template <typename T> bool value(T& v) { return bytes(&v, SQInteger(sizeof v)); }
    // `n` values, the vector grown only as their bytes arrive: a damaged count costs no more memory, nor
    // time to clear it, than the stream holds.
    template <typename T> bool values(std::vector<T>& v, SQInteger n)
    {
        constexpr SQInteger kChunk = 4096;
        for (SQInteger done = 0; done < n;) {
            const SQInteger k = std::min(kChunk, n - done);
            v.resize(size_t(done + k));
            if (!bytes(v.data() + done, k * SQInteger(sizeof(T))))
                return false;
            done += k;
        }
        return true;
    }
    bool expect(uint32_t marker)
    {
        uint32_t v = 0;
        return value(v) && (v == marker || fail("the stream is not a compiled script"));
    }
    bool count(SQInteger& n)
    {
        return value(n) && ((n >= 0 && n <= kMaxCount) || fail("the stream is not a compiled script"));
    }
    bool object(Value& o)
    {
        uint32_t type = 0;
        if (!value(type))
            return false;
        switch (SQObjectType(type)) {
        case OT_NULL:
            o.setNull();
            return true;
        case OT_INTEGER: {
            SQInteger i;
            if (!value(i))
                return false;
            o.setInteger(i);
            return true;
        }
        case OT_BOOL: {
            SQInteger b;
            if (!value(b))
                return false;
            o.setBool(b != 0);
            return true;
        }
        case OT_FLOAT: {
            SQFloat f;
            if (!value(f))
                return false;
            o.setFloat(f);
            return true;
        }
        case OT_STRING: {
            SQInteger len;
            if (!count(len))
                return false;
            std::string s(size_t(len), '\0');
            if (!bytes(s.data(), len))
                return false;
            o = _ss->stringValue(s.data(), len);
            return true;
        }
        default:
            return fail("the stream is not a compiled script");
        }
    }
    Value function()
    {
        if (_nesting == kMaxFunctionNesting) {
            fail("the compiled script is damaged: functions nested too deeply");
            return Value();
        }
        ++_nesting;
        Value proto = functionParts();
        --_nesting;
        return proto;
    }

private:
    Value functionParts()
    {
        auto* p = new SQFunctionProto(_ss);
        Value proto(OT_FUNCPROTO, p);
        uint8_t varParams = 0, generator = 0;
        SQInteger n = 0;
        bool ok = expect(kPart) && object(p->_sourceName) && object(p->_name) && value(p->_nparams)
            && value(p->_ndefaults) && value(p->_stackSize) && value(varParams) && value(generator);
        ok = ok && expect(kPart) && count(n);
        if (ok) {
            ok = values(p->_code, n) && values(p->_lines, n);
            for (const SQInstruction& i : p->_code)
                ok = ok
                    && (i.op < operations
                        || fail(
                            "the compiled script is damaged: an operation its format version does not have"));
        }
        ok = ok && expect(kPart) && count(n);
        for (SQInteger i = 0; ok && i < n; ++i)
            ok = object(p->_literals.emplace_back());
        ok = ok && expect(kPart) && count(n);
        for (SQInteger i = 0; ok && i < n; ++i) {
            SQOuterDesc& o = p->_outers.emplace_back();
            uint8_t fromLocal = 0;
            ok = object(o.name) && value(fromLocal) && value(o.index);
            o.fromLocal = fromLocal != 0;
        }
        ok = ok && expect(kPart) && count(n);
        for (SQInteger i = 0; ok && i < n; ++i) {
            SQLocalVarInfo& l = p->_locals.emplace_back();
            ok = object(l.name) && value(l.reg) && value(l.startPc) && value(l.endPc);
        }
        ok = ok && expect(kPart) && count(n);
        for (SQInteger i = 0; ok && i < n; ++i) {
            Value f = function();
            ok = !f.isNull();
            p->_functions.push_back(std::move(f));
        }
        if (!ok)
            return Value();
        p->_varParams = varParams != 0;
        p->_generator = generator != 0;
        p->readyToRun();
        return proto;
    }

    SQSharedState* _ss;
    SQREADFUNC _read;
    SQUserPointer _up;
    int _nesting = 0;
};

// The stream's tag, marker and version, the version's operations set in `r`; false (the error set) for
// a stream that is not a compiled script or one of a version this program cannot read.
bool readHeader(Reader& r)
{
    uint16_t tag = 0;
    uint32_t marker = 0, version = 1;
    if (!r.value(tag) || (tag != SQ_BYTECODE_STREAM_TAG && !r.fail("the stream is not a compiled script"))
        || !r.value(marker))
        return false;
    if (marker != kHeader && marker != kUnversionedHeader)
        return r.fail("the stream is not a compiled script");
    if (marker == kHeader && !r.value(version))
        return false;
    if (version < 1 || version > kVersion) {
        char text[160];
        std::snprintf(text, sizeof text, "the compiled script is of format version %u, %s (versions 1 to %u)",
            unsigned(version),
            version > kVersion ? "newer than this program reads" : "which this program does not know",
            unsigned(kVersion));
        return r.fail(text);
    }
    r.operations = kOperationsOfVersion[version];
    uint32_t charSize = 0, intSize = 0, floatSize = 0;
    if (!r.value(charSize) || !r.value(intSize) || !r.value(floatSize))
        return false;
    if (charSize != sizeof(SQChar) || intSize != sizeof(SQInteger) || floatSize != sizeof(SQFloat))
        return r.fail("the compiled script was made for other type sizes");
    return true;
}

} // namespace

bool sqWriteFunction(SQFunctionProto* proto, SQWRITEFUNC write, SQUserPointer up)
{
    Writer w(write, up);
    return w.value(uint16_t(SQ_BYTECODE_STREAM_TAG)) && w.value(kHeader) && w.value(kVersion)
        && w.value(uint32_t(sizeof(SQChar))) && w.value(uint32_t(sizeof(SQInteger)))
        && w.value(uint32_t(sizeof(SQFloat))) && w.function(proto) && w.value(kTail);
}

Value sqReadFunction(SQSharedState* ss, SQREADFUNC read, SQUserPointer up, std::string& error)
{
    Reader r(ss, read, up);
    Value proto;
    if (readHeader(r))
        proto = r.function();
    if (!proto.isNull() && !r.expect(kTail))
        proto.setNull();
    if (proto.isNull()) {
        error = r.error.empty() ? "the stream is not a compiled script" : r.error;
        return proto;
    }
    error = sqCheckMainFunction(*proto._unVal.pFunctionProto);
    if (!error.empty())
        proto.setNull();
    return proto;
}
