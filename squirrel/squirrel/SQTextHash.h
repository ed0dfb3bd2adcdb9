// The number that stands for a text in the string table: its characters as the digits of a number in
// a base chosen at random for each machine, modulo the prime 2^61 - 1. Two texts of one length that
// differ anywhere get different numbers but for a chance of length / 2^61, whatever a script chooses,
// since it cannot know the base; and the number of a + b is that of a times base^len(b) plus that of
// b, so text built piece by piece is read once.
#pragma once

#include "squirrel/include/squirrel.h"

#include <cstddef>
#include <cstdint>

class SQTextHash {
public:
    explicit SQTextHash(uint64_t seed);

    // The number of the text that `number` stands for, followed by `len` more characters.
    uint64_t extend(uint64_t number, const SQChar* s, size_t len) const;
    // The number of a text made of one of `a`'s followed by one of `b`'s, `lenB` characters long.
    uint64_t join(uint64_t a, uint64_t b, SQInteger lenB) const;
    // The hash of a string, for the buckets of the string table and of tables.
    static SQHash hashOf(uint64_t number, SQInteger len);

private:
    // The number of n characters (1 to kBlock) on their own.
    uint64_t blockNumber(const unsigned char* c, size_t n) const;

    // Characters are read a block at a time: the sum of each block's digits times their powers is
    // taken in 32-bit parts, without a reduction for each character, so the compiler can use vector
    // multiplications.
    static constexpr int kBlock = 64;
    static constexpr int kPartBits = 15;
    static constexpr int kParts = 5; // 61 bits in parts of 15
    // Characters past the last whole block: read one at a time up to this many, else as a block
    // of their own.
    static constexpr size_t kShortTail = 8;
    uint64_t _base;
    uint64_t _powers[kBlock + 1]; // base^n
    // part p of base^(kBlock - 1 - j)
    int16_t _powerParts[kParts][kBlock];
};
