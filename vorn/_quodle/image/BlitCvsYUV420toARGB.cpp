/*
 * Turns planar luma and chroma bytes into 32-bit pixels with integer arithmetic, two rows at a
 * time. The four pixels of a block share one chroma sample, so its colour offsets are worked out
 * once and PutPixel adds them to each luma. Results are clamped through a table built at compile
 * time, and grey pictures take a loop of their own.
 */
#include "vorn/_quodle/image/BlitCvsYUV420toARGB.h"

#include "vorn/core/Debug.h"

#include <array>

namespace ImageLib {

namespace {

// Clamps the shifted results, which stay within -288 .. 543, to 0 .. 255.
constexpr int kClampBias = 288;

constexpr std::array<std::uint8_t, 832> MakeClampTable()
{
    std::array<std::uint8_t, 832> table {};
    for (int i = 0; i < 832; ++i) {
        int value = i - kClampBias;
        table[i] = static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
    }
    return table;
}

constexpr std::array<std::uint8_t, 832> kClamp = MakeClampTable();

struct Chroma {
    int red;
    int green;
    int blue;
};

// Works in 1/256 steps, where the 128 rounds the shift to nearest. Luma 16 with neutral chroma
// gives 128 >> 8 = 0, and luma 235 gives 65390 >> 8 = 255. A sum may be negative, hence the bias
// on the index.
inline void PutPixel(std::uint8_t* pixel, int luma, const Chroma& chroma)
{
    int l = 298 * (luma - 16) + 128;
    pixel[0] = kClamp[((l + chroma.blue) >> 8) + kClampBias];
    pixel[1] = kClamp[((l + chroma.green) >> 8) + kClampBias];
    pixel[2] = kClamp[((l + chroma.red) >> 8) + kClampBias];
}

// Luma is copied unscaled, so 16 stays 16 here; the chroma planes are not read.
void BlitGrey(const BlitTarget& target, const YUVPlanes& planes)
{
    for (int y = 0; y < target.height; ++y) {
        const std::uint8_t* luma = planes.y + y * planes.yStride;
        std::uint8_t* pixel = target.bits + y * target.pitch;
        for (int x = 0; x < target.width; ++x, pixel += 4)
            pixel[0] = pixel[1] = pixel[2] = luma[x];
    }
}

} // namespace

void BlitCvsYUV420toARGB(const BlitTarget& target, const YUVPlanes& planes, bool grey)
{
    if (grey) {
        BlitGrey(target, planes);
        return;
    }
    if (target.height & 1)
        VORN_RTNEVER();
    // Stops before an unpaired row: a height of 5 converts rows 0 to 3.
    for (int y = 0; y + 1 < target.height; y += 2) {
        const std::uint8_t* luma0 = planes.y + y * planes.yStride;
        const std::uint8_t* luma1 = luma0 + planes.yStride;
        const std::uint8_t* cb = planes.cb + y / 2 * planes.cbStride;
        const std::uint8_t* cr = planes.cr + y / 2 * planes.crStride;
        std::uint8_t* row0 = target.bits + y * target.pitch;
        std::uint8_t* row1 = row0 + target.pitch;
        for (int x = 0; x + 1 < target.width; x += 2) {
            int d = cb[x / 2] - 128;
            int e = cr[x / 2] - 128;
            Chroma chroma { 409 * e, -100 * d - 208 * e, 516 * d };
            PutPixel(row0 + x * 4, luma0[x], chroma);
            PutPixel(row0 + x * 4 + 4, luma0[x + 1], chroma);
            PutPixel(row1 + x * 4, luma1[x], chroma);
            PutPixel(row1 + x * 4 + 4, luma1[x + 1], chroma);
        }
        if (target.width & 1)
            VORN_RTNEVER();
    }
}

} // namespace ImageLib
