#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace vorn {

// MD5 digests (RFC 1321).
class MD5 {
public:
    MD5() { Init(); }

    void Init();
    void Update(const void* bytes, std::size_t n);
    // Pads, and writes the standard 16-byte digest. Init starts the next digest.
    void Final(unsigned char digest[16]);

    // Writes every byte read from in as two lower-case hex digits, the LOW nibble first: 0xA5
    // becomes "5a". Saved profile signatures are in this form, so it must stay as it is.
    static void HexDigest(std::istream& in, std::ostream& out);

private:
    std::uint32_t mCount[2]; // bytes so far: low word, high word
    std::uint32_t mState[4];
    unsigned char mBuffer[64];

    void Transform(const unsigned char block[64]);
};

} // namespace vorn
