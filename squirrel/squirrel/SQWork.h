// Counting the work of natives: sizes turned into counts without narrowing, and work done a piece at a
// time, each piece paid for before it runs, so that a long native notices a spent budget or an
// interrupt within one piece.
#pragma once

#include "squirrel/include/squirrel.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>

// The most work a native does between two payments: bytes it scans or copies, or elements it visits.
constexpr SQWork kWorkPieceBytes = SQWork(64) << 10;
constexpr SQWork kWorkPieceElements = 10000;

constexpr SQWork kMaxWork = std::numeric_limits<SQWork>::max();

// A size the system gives (a file's, a buffer's) as a count of work; the largest count when it does not
// fit, which no budget covers.
template <class Size> constexpr SQWork sqWorkOf(Size size)
{
    if constexpr (std::numeric_limits<Size>::is_signed) {
        if (size < 0)
            return 0;
    }
    return std::make_unsigned_t<Size>(size) > std::make_unsigned_t<SQWork>(kMaxWork) ? kMaxWork
                                                                                     : SQWork(size);
}

// a * b and a + b for counts that are not negative (a size times a price, a sum of charges), the largest
// count when they overflow.
constexpr SQWork sqWorkProduct(SQWork a, SQWork b)
{
    SQWork product = 0;
    return __builtin_mul_overflow(a, b, &product) ? kMaxWork : product;
}
constexpr SQWork sqWorkSum(SQWork a, SQWork b)
{
    SQWork sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? kMaxWork : sum;
}

// Work that a native pays for as it goes: what it does adds up, and each whole piece is paid for as
// it is reached, so that the native notices a spent budget or an interrupt within a piece.
class SQWorkMeter {
public:
    explicit SQWorkMeter(HSQUIRRELVM v)
        : _v(v)
    {
    }
    // Each false once a payment is refused, with the error raised: the native then fails.
    bool bytes(SQWork n)
    {
        _bytes = sqWorkSum(_bytes, n);
        return _bytes < kWorkPieceBytes || pay();
    }
    bool steps(SQWork n)
    {
        _steps = sqWorkSum(_steps, n);
        return _steps < kWorkPieceElements || pay();
    }
    // Pays what is still owed.
    bool pay()
    {
        const SQWork bytes = _bytes, steps = _steps;
        _bytes = _steps = 0;
        return SQ_SUCCEEDED(sq_chargebytes(_v, bytes)) && SQ_SUCCEEDED(sq_chargesteps(_v, steps));
    }

private:
    HSQUIRRELVM _v;
    SQWork _bytes = 0;
    SQWork _steps = 0;
};

// Text worked a byte at a time costs this many times a plain copy of its bytes (kBytesPerStep): made into
// a string, which reads every byte for the string's number as well as copying it, or scanned for case,
// white space, separators or digits.
constexpr SQWork kTextWeight = 4;

// Values copied for the price of one instruction; a reference to an object costs as much as this many
// more values.
constexpr SQWork kValuesPerStep = 4;
constexpr SQWork kReferenceCopyWeight = 7;
