// The span arithmetic written once for any register width. Included, without a guard, once per
// width: SpanGroups.h includes it for four pixels in compat::d3d8, SpanGroupsWide.h for eight in
// compat::d3d8::wide, SpanGroups16.h for sixteen in compat::d3d8::wide16, each after naming its
// register's operations `Lanes`. Written once as templates over the lanes instead, the wider forms
// could not be compiled for their instruction sets alone: a template takes its instruction set
// from where it is written, not from where it is used.
//
// Each form is inlined into its caller's loop, whatever the compiler would weigh: called, each
// would pass its registers through memory.

using Vec = Lanes::Vec;

// (x + 128 + ((x + 128) >> 8)) >> 8 on 16-bit lanes: x / 255 rounded, for x up to 255 * 255.
// Taken as the upper half of (x + 128) * 257, which is the same for every such x: one multiply
// in place of two shifts and an add.
[[gnu::always_inline]] inline Vec Div255(Vec x)
{
    return Lanes::MulHigh16(Lanes::Add16(x, Lanes::Set16(128)), Lanes::Set16(257));
}

[[gnu::always_inline]] inline Vec MergeVec(Vec written, Vec old, Vec keep)
{
    return Lanes::Or(Lanes::AndNot(keep, written), Lanes::And(old, keep));
}

// Channels in 16-bit lanes, a holding the source alpha of each lane's pixel.
[[gnu::always_inline]] inline Vec AlphaOverLanes(Vec s, Vec d, Vec a)
{
    const Vec ia = Lanes::Sub16(Lanes::Set16(255), a);
    return Div255(Lanes::Add16(Lanes::Mul16(s, a), Lanes::Mul16(d, ia)));
}

// Unclamped: at most 510.
[[gnu::always_inline]] inline Vec AddScaledLanes(Vec s, Vec d, Vec a)
{
    return Lanes::Add16(d, Div255(Lanes::Mul16(s, a)));
}

[[gnu::always_inline]] inline Vec AlphaOverHalf(Vec s, Vec d)
{
    return AlphaOverLanes(s, d, Lanes::SpreadAlpha(s));
}

[[gnu::always_inline]] inline Vec AddScaledHalf(Vec s, Vec d)
{
    return AddScaledLanes(s, d, Lanes::SpreadAlpha(s));
}

[[gnu::always_inline]] inline Vec ProductHalf(Vec x, Vec y)
{
    return Div255(Lanes::Mul16(x, y));
}

// Each pixel's channels widened to 16-bit lanes, worked by half, and packed back.
template <class Half> [[gnu::always_inline]] inline Vec ByHalves(Vec s, Vec d, Half half)
{
    const Vec lo = half(Lanes::WidenLow(s), Lanes::WidenLow(d));
    const Vec hi = half(Lanes::WidenHigh(s), Lanes::WidenHigh(d));
    return Lanes::Pack16(lo, hi);
}

// Channel by channel products, as the stage operation modulate.
[[gnu::always_inline]] inline Vec ModulateGroup(Vec a, Vec b)
{
    return ByHalves(a, b, ProductHalf);
}

[[gnu::always_inline]] inline Vec RedBlue(Vec x)
{
    return Lanes::And(x, Lanes::Set32(0x00ff00ffu));
}

// Each 16-bit half's upper byte moved down: green and alpha, with no mask.
[[gnu::always_inline]] inline Vec AlphaGreen(Vec x)
{
    return Lanes::ShiftRight16<8>(x);
}

// A group's channels in 16-bit lanes the way the bilinear walk works them: blue and red of each
// pixel in one register, green and alpha in the other. Coloured and blended so, a sampled group
// is packed into pixels once, when written, instead of packed by the sampler and widened again
// by the blend.
struct SplitGroup {
    Vec redBlue;
    Vec alphaGreen;
};

[[gnu::always_inline]] inline SplitGroup Split(Vec x)
{
    return { RedBlue(x), AlphaGreen(x) };
}

// The pixels of a group, split or not; the channels of a split one are at most 255.
[[gnu::always_inline]] inline Vec Joined(Vec x)
{
    return x;
}

[[gnu::always_inline]] inline Vec Joined(const SplitGroup& x)
{
    return Lanes::Or(x.redBlue, Lanes::ShiftLeft32<8>(x.alphaGreen));
}

// Each pixel's alpha in both 16-bit lanes of its two.
[[gnu::always_inline]] inline Vec SplitAlpha(const SplitGroup& x)
{
    return Lanes::SpreadHigh16(x.alphaGreen);
}

[[gnu::always_inline]] inline SplitGroup ModulateGroup(const SplitGroup& a, const SplitGroup& b)
{
    return { ProductHalf(a.redBlue, b.redBlue), ProductHalf(a.alphaGreen, b.alphaGreen) };
}

[[gnu::always_inline]] inline bool AllTransparent(Vec s)
{
    return Lanes::All(Lanes::Equal32(Lanes::And(s, Lanes::Set32(0xff000000u)), Lanes::Zero()));
}

// Source over target by the source's alpha; always true. Bits set in keep are left as they were.
// Every group is blended, with no test for a wholly transparent or wholly opaque one: the rounded
// division gives back the target at alpha 0 and the source at 255 exactly, and a sprite's edges,
// rotated or scaled, would mispredict such a test on nearly every row.
[[gnu::always_inline]] inline bool AlphaOverGroup(Vec s, Vec d, std::uint32_t keep, Vec& result)
{
    result = ByHalves(s, d, AlphaOverHalf);
    if (keep)
        result = MergeVec(result, d, Lanes::Set32(keep));
    return true;
}

[[gnu::always_inline]] inline bool AlphaOverGroup(const SplitGroup& s, Vec d, std::uint32_t keep, Vec& result)
{
    const Vec a = SplitAlpha(s);
    result = Joined(SplitGroup { AlphaOverLanes(s.redBlue, RedBlue(d), a),
        AlphaOverLanes(s.alphaGreen, AlphaGreen(d), a) });
    if (keep)
        result = MergeVec(result, d, Lanes::Set32(keep));
    return true;
}

// Target plus source times its alpha, clamped; false when all sources are transparent and the
// target stays as it was.
[[gnu::always_inline]] inline bool AddGroup(Vec s, Vec d, std::uint32_t keep, Vec& result)
{
    if (AllTransparent(s))
        return false;
    result = MergeVec(ByHalves(s, d, AddScaledHalf), d, Lanes::Set32(keep));
    return true;
}

[[gnu::always_inline]] inline bool AddGroup(const SplitGroup& s, Vec d, std::uint32_t keep, Vec& result)
{
    if (Lanes::All(Lanes::Equal32(Lanes::ShiftRight32<16>(s.alphaGreen), Lanes::Zero())))
        return false;
    const Vec a = SplitAlpha(s);
    const Vec most = Lanes::Set16(255);
    const SplitGroup sum { Lanes::Min16(AddScaledLanes(s.redBlue, RedBlue(d), a), most),
        Lanes::Min16(AddScaledLanes(s.alphaGreen, AlphaGreen(d), a), most) };
    result = MergeVec(Joined(sum), d, Lanes::Set32(keep));
    return true;
}

// The lanes of a group at and past count: those a last group of count pixels leaves as they were.
[[gnu::always_inline]] inline Vec PastCount(int count)
{
    return Lanes::Greater32(Lanes::Ordinals(), Lanes::Set32(static_cast<std::uint32_t>(count)));
}

// Runs a kernel over the n pixels of dst with a group of source pixels at a time from
// source(i, count); the kernel returns false when it leaves the group's pixels as they were.
// A last group of fewer pixels runs whole, as short spans (small particles) would otherwise spend
// most of their time in one-pixel forms: in place where the room pixels from dst on (at least n)
// hold the whole group, its extra pixels written back as they were, else on a scratch copy.
// Inlined, as are the writers below, into a fused walk's loop over its rows: a row of a particle
// is a single group, and called once a row, the loop cost it its call and its constants again.
template <class Source, class Kernel>
[[gnu::always_inline]] inline void ForGroups(
    std::uint32_t* dst, int n, int room, Source source, Kernel kernel)
{
    constexpr int kGroup = Lanes::kPixels;
    int i = 0;
    for (; i + kGroup <= n; i += kGroup) {
        Vec result;
        if (kernel(source(i, kGroup), Lanes::Load(dst + i), result))
            Lanes::Store(dst + i, result);
    }
    if (i == n)
        return;
    Vec result;
    if (i + kGroup <= room) {
        const Vec old = Lanes::Load(dst + i);
        if (kernel(source(i, n - i), old, result))
            Lanes::Store(dst + i, MergeVec(result, old, PastCount(n - i)));
        return;
    }
    std::uint32_t d[kGroup] = {};
    for (int k = 0; k < n - i; ++k)
        d[k] = dst[i + k];
    if (kernel(source(i, n - i), Lanes::Load(d), result)) {
        Lanes::Store(d, result);
        for (int k = 0; k < n - i; ++k)
            dst[i + k] = d[k];
    }
}

template <class Source, class Kernel> void ForGroups(std::uint32_t* dst, int n, Source source, Kernel kernel)
{
    ForGroups(dst, n, n, source, kernel);
}

// Writes a group of source pixels at a time over dst, reading nothing of it but around a last
// group of fewer (room as above): a write that replaces the target need not wait for its old pixels.
template <class Source>
[[gnu::always_inline]] inline void StoreGroups(std::uint32_t* dst, int n, int room, Source source)
{
    constexpr int kGroup = Lanes::kPixels;
    int i = 0;
    for (; i + kGroup <= n; i += kGroup)
        Lanes::Store(dst + i, Joined(source(i, kGroup)));
    if (i == n)
        return;
    if (i + kGroup <= room) {
        Lanes::Store(dst + i, MergeVec(Joined(source(i, n - i)), Lanes::Load(dst + i), PastCount(n - i)));
        return;
    }
    std::uint32_t s[kGroup];
    Lanes::Store(s, Joined(source(i, n - i)));
    for (int k = 0; k < n - i; ++k)
        dst[i + k] = s[k];
}

// The writers of a fused walk: source groups written over room pixels of a row from dst on.
// The loops are named in parentheses, so that the sources and kernels, defined wherever, find
// no loop of another width by their namespace.
class StoreWrite {
public:
    template <class Source>
    [[gnu::always_inline]] void operator()(std::uint32_t* dst, int n, int room, Source source) const
    {
        (StoreGroups)(dst, n, room, source);
    }
};

template <class Kernel> class KernelWrite {
public:
    explicit KernelWrite(Kernel kernel)
        : mKernel(kernel)
    {
    }
    template <class Source>
    [[gnu::always_inline]] void operator()(std::uint32_t* dst, int n, int room, Source source) const
    {
        (ForGroups)(dst, n, room, source, mKernel);
    }

private:
    Kernel mKernel;
};

// Calls body with the writer that blends as blender does (the blender's choices: Replaces, Keep,
// BlendsByAlpha, BlendsAdditively; any other writes through the keep mask).
template <class Blender, class Body> void WithGroupWriter(const Blender& blender, Body body)
{
    // The kernels are inlined into the loops: called, each would pass its registers through memory.
    const std::uint32_t keep = blender.Keep();
    if (blender.Replaces())
        body(StoreWrite());
    else if (blender.BlendsByAlpha())
        body(KernelWrite([keep](const auto& s, Vec d, Vec& result) __attribute__((always_inline)) {
            return AlphaOverGroup(s, d, keep, result);
        }));
    else if (blender.BlendsAdditively())
        body(KernelWrite([keep](const auto& s, Vec d, Vec& result) __attribute__((always_inline)) {
            return AddGroup(s, d, keep, result);
        }));
    else
        body(KernelWrite([keep](const auto& s, Vec d, Vec& result) __attribute__((always_inline)) {
            result = MergeVec(Joined(s), d, Lanes::Set32(keep));
            return true;
        }));
}

// The flat colours a fused walk multiplies its texels by. Start takes the row's colour walk from
// a callable, which only an interpolated colour asks.
class WhiteColour {
public:
    template <class Walk> bool Start(Walk, int) { return true; }
    SplitGroup Apply(const SplitGroup& texels) { return texels; }
};

class FlatColour {
public:
    explicit FlatColour(std::uint32_t colour)
        : mColour(Split(Lanes::Set32(colour)))
    {
    }
    template <class Walk> bool Start(Walk, int) { return true; }
    SplitGroup Apply(const SplitGroup& texels) { return ModulateGroup(texels, mColour); }

private:
    SplitGroup mColour;
};

// Grey shading under a flat alpha: red, green and blue share one plane, so one walk of the
// colour's arithmetic serves all three, and leaves registers to the texture's walk.
class GreyColour {
public:
    // step: the grey's step per pixel in 1/65536.
    GreyColour(std::uint32_t alpha, std::int64_t step)
        : mAlpha(Lanes::Set32(alpha << 24))
        // Lanes wrap as 32-bit numbers, so a span's first value plus these gives its lanes.
        , mStep(Lanes::Set32(static_cast<std::uint32_t>(step * Lanes::kPixels)))
    {
        std::uint32_t offsets[Lanes::kPixels];
        for (int i = 0; i < Lanes::kPixels; ++i)
            offsets[i] = static_cast<std::uint32_t>(step * i);
        mOffsets = Lanes::Load(offsets);
    }

    // walk: the span's colour walk, of which red stands for all three. False where the values of
    // a last whole group do not fit 32-bit lanes.
    template <class Walk> bool Start(Walk walk, int n)
    {
        const auto colour = walk();
        const std::int64_t last = Lanes::kPixels * ((n + Lanes::kPixels - 1) / Lanes::kPixels) - 1;
        const std::int64_t end = colour.value[1] + colour.step[1] * last;
        if (std::min(colour.value[1], end) < INT32_MIN || std::max(colour.value[1], end) > INT32_MAX)
            return false;
        mValue = Lanes::Add32(Lanes::Set32(static_cast<std::uint32_t>(colour.value[1])), mOffsets);
        return true;
    }

    [[gnu::always_inline]] SplitGroup Apply(const SplitGroup& texels)
    {
        // Clamped by the saturating packs, then each grey byte spread over the three channels.
        const Vec bytes = Lanes::Pack16(Lanes::PackSigned32(Lanes::ShiftRightSigned32<16>(mValue), Lanes::Zero()), Lanes::Zero());
        mValue = Lanes::Add32(mValue, mStep);
        const Vec pairs = Lanes::InterleaveLow8(bytes, bytes);
        const Vec grey = Lanes::InterleaveLow16(pairs, pairs);
        return ModulateGroup(texels, Split(Lanes::Or(Lanes::And(grey, Lanes::Set32(0x00ffffffu)), mAlpha)));
    }

private:
    Vec mAlpha;
    Vec mStep;
    Vec mOffsets;
    Vec mValue;
};

// Writes the n samples of a fused row from texels, coloured by colour, over dst with write.
template <class Texels, class Colour, class Write>
[[gnu::always_inline]] inline void WriteSampledRow(
    Texels& texels, Colour& colour, const Write& write, std::uint32_t* dst, int n, int room)
{
    // A span that stays inside the texture skips the clamping of every sample. The sampling is
    // inlined into the write's loop: called, it would pass its registers through memory.
    if (texels.Inside()) {
        write(dst, n, room, [&](int, int) __attribute__((always_inline)) {
            return colour.Apply(texels.NextInside());
        });
    } else {
        write(dst, n, room, [&](int, int) __attribute__((always_inline)) {
            return colour.Apply(texels.Next());
        });
    }
}

// The lanes of texture sampling: bilinear weights of 0 to 256 in 16-bit lanes.
// a + (b - a) * f as Bilerp's lerp, on the 16-bit lanes of two channels per 32-bit lane; f holds
// a weight of 0 to 256 in both halves of each lane.
[[gnu::always_inline]] inline Vec LerpLanes(Vec a, Vec b, Vec f)
{
    return Lanes::ShiftRight16<8>(
        Lanes::Add16(Lanes::Mul16(a, Lanes::Sub16(Lanes::Set16(256), f)), Lanes::Mul16(b, f)));
}

// The 8-bit fraction below the texel index of each 32-bit lane, in both 16-bit halves.
[[gnu::always_inline]] inline Vec Fractions(Vec coords)
{
    const Vec f = Lanes::And(Lanes::ShiftRight32<8>(coords), Lanes::Set32(0xff));
    return Lanes::Or(f, Lanes::ShiftLeft32<16>(f));
}

// Where a clamped walk stops along one axis of the texture: the index of its last two texels of a
// row or column, and the coordinate of its last texel.
struct AxisLimits {
    Vec lastIndex;
    Vec lastCoord;
};

// The limits of an axis of size texels.
inline AxisLimits LimitsOf(int size)
{
    return { Lanes::Set32(static_cast<std::uint32_t>(size - 2)),
        Lanes::Set32(static_cast<std::uint32_t>(size - 1) << 16) };
}

// Where the lanes of one axis read: each one's texel index, and the weight of the texel after it
// in both 16-bit halves.
struct AxisTaps {
    Vec index;
    Vec weights;
};

// The taps of each lane of coordinates in 1/65536 texel. Clamped, a coordinate is held to the
// texture first: one before it reads the first texel with no weight on the next, one at or past
// its last texel reads the last two with all weight on the last.
template <bool kClamped>
[[gnu::always_inline]] inline AxisTaps TexelTaps(Vec coords, const AxisLimits& limits)
{
    if constexpr (!kClamped)
        return { Lanes::ShiftRightSigned32<16>(coords), Fractions(coords) };
    const Vec held = Lanes::Clamp32(coords, limits.lastCoord);
    const Vec index = Lanes::Min16(Lanes::ShiftRight32<16>(held), limits.lastIndex);
    const Vec weight = Lanes::ShiftRight32<8>(Lanes::Sub32(held, Lanes::ShiftLeft32<16>(index)));
    return { index, Lanes::Or(weight, Lanes::ShiftLeft32<16>(weight)) };
}

// One group of a bilinear walk from its lanes' coordinates in 1/65536 texel (half a texel less),
// each reading the texel at its index and those right of and below it. stride holds
// (width << 16) | 1, so that one multiply-add gives y * width + x.
template <bool kClamped>
[[gnu::always_inline]] inline SplitGroup BilinearGroup(const std::uint32_t* texels, std::ptrdiff_t width, Vec u,
    Vec v, const AxisLimits& limitsX, const AxisLimits& limitsY, Vec stride)
{
    const AxisTaps x = TexelTaps<kClamped>(u, limitsX);
    const AxisTaps y = TexelTaps<kClamped>(v, limitsY);
    // Unsigned, as no offset is negative: taken from the register, they need no widening.
    alignas(sizeof(Vec)) std::uint32_t offsets[Lanes::kPixels];
    Lanes::Store(offsets, Lanes::MulAdd16(Lanes::Or(x.index, Lanes::ShiftLeft32<16>(y.index)), stride));
    const Vec fy = y.weights;
    const Vec fyAb = Lanes::Pairs32Low(fy);
    const Vec fyCd = Lanes::Pairs32High(fy);
    const Vec topAb = Lanes::TexelPairs(texels, offsets, 0, 1);
    const Vec topCd = Lanes::TexelPairs(texels, offsets, 2, 3);
    const Vec bottomAb = Lanes::TexelPairs(texels + width, offsets, 0, 1);
    const Vec bottomCd = Lanes::TexelPairs(texels + width, offsets, 2, 3);
    // Down the columns: the lanes hold the left and right column of each sample in turn.
    const Vec rbAb = LerpLanes(RedBlue(topAb), RedBlue(bottomAb), fyAb);
    const Vec rbCd = LerpLanes(RedBlue(topCd), RedBlue(bottomCd), fyCd);
    const Vec agAb = LerpLanes(AlphaGreen(topAb), AlphaGreen(bottomAb), fyAb);
    const Vec agCd = LerpLanes(AlphaGreen(topCd), AlphaGreen(bottomCd), fyCd);
    // Then across.
    const Vec fx = x.weights;
    return { LerpLanes(Lanes::Even32(rbAb, rbCd), Lanes::Odd32(rbAb, rbCd), fx),
        LerpLanes(Lanes::Even32(agAb, agCd), Lanes::Odd32(agAb, agCd), fx) };
}

// A bilinear walk a group of samples at a time, each lane stepped a group on at each. SharedWalk
// is what the widths share (TextureSampler::LinearWalk, prepared): where a span starts, whether it
// stays inside the texture.
template <class SharedWalk> class LinearGroupsOf {
public:
    LinearGroupsOf() = default;
    explicit LinearGroupsOf(const SharedWalk& walk)
        : mWalk(walk)
        , mLimitsX(LimitsOf(static_cast<int>(walk.width)))
        , mLimitsY(LimitsOf(walk.height))
        // Texel indices fit 16 bits here: clamped on 16-bit lanes, and y * width + x in one
        // multiply-add.
        , mStride(Lanes::Set32(static_cast<std::uint32_t>(walk.width << 16) | 1))
    {
        // Lanes wrap as 32-bit numbers: the offsets added to a span's first lane give the lanes
        // of its first group, whatever the steps.
        std::uint32_t u[Lanes::kPixels];
        std::uint32_t v[Lanes::kPixels];
        for (int i = 0; i < Lanes::kPixels; ++i) {
            u[i] = static_cast<std::uint32_t>(walk.du * i);
            v[i] = static_cast<std::uint32_t>(walk.dv * i);
        }
        mUOffsets = Lanes::Load(u);
        mVOffsets = Lanes::Load(v);
        mUStep = Lanes::Set32(static_cast<std::uint32_t>(walk.du * Lanes::kPixels));
        mVStep = Lanes::Set32(static_cast<std::uint32_t>(walk.dv * Lanes::kPixels));
    }
    const SharedWalk& Walk() const { return mWalk; }
    // A span of n samples from (u, v), as SharedWalk.
    bool Start(std::int64_t u, std::int64_t v, int n)
    {
        if (!mWalk.Start(u, v, n, Lanes::kPixels))
            return false;
        mU = Lanes::Add32(Lanes::Set32(static_cast<std::uint32_t>(u)), mUOffsets);
        mV = Lanes::Add32(Lanes::Set32(static_cast<std::uint32_t>(v)), mVOffsets);
        return true;
    }
    // NextInside gives what Next would, with no clamping, as SharedWalk.
    bool Inside() const { return mWalk.Inside(); }
    // The next group of samples (past the span's end, clamped ones).
    [[gnu::always_inline]] SplitGroup Next() { return Step<true>(); }
    [[gnu::always_inline]] SplitGroup NextInside() { return Step<false>(); }

private:
    template <bool kClamped> [[gnu::always_inline]] SplitGroup Step()
    {
        const SplitGroup group
            = BilinearGroup<kClamped>(mWalk.texels, mWalk.width, mU, mV, mLimitsX, mLimitsY, mStride);
        mU = Lanes::Add32(mU, mUStep);
        mV = Lanes::Add32(mV, mVStep);
        return group;
    }

    SharedWalk mWalk;
    AxisLimits mLimitsX;
    AxisLimits mLimitsY;
    Vec mStride;
    Vec mU, mV, mUOffsets, mVOffsets, mUStep, mVStep;
};

// A primitive's fused walk in this width's groups, where its colour is one colour or grey
// shading: each row that fused gives (PixelPipeline::WideWalk) is sampled, coloured and written
// as its writer writes, and a row the walk does not take is drawn by fused.Unfused.
template <class Fused> void WalkFusedRows(const Fused& fused)
{
    LinearGroupsOf texels(fused.Walk());
    const auto walk = [&](auto& colour, const auto& write) {
        for (auto row = fused.Rows(); row.Next();) {
            if (!fused.Ready(row) || !texels.Start(row.u, row.v, row.n)
                || !colour.Start([&] { return fused.DiffuseAt(row); }, row.n))
                fused.Unfused(row);
            else
                (WriteSampledRow)(texels, colour, write, fused.Target(row), row.n, fused.Room(row));
        }
    };
    const auto withColour = [&](const auto& write) {
        if (fused.Grey()) {
            GreyColour colour(fused.GreyAlpha(), fused.GreyStep());
            walk(colour, write);
        } else if (fused.Colour() == 0xffffffffu) {
            WhiteColour colour;
            walk(colour, write);
        } else {
            FlatColour colour(fused.Colour());
            walk(colour, write);
        }
    };
    (WithGroupWriter)(fused.Writer(), withColour);
}
