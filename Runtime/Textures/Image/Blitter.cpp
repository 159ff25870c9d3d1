#include "Runtime/Textures/Image/Blitter.h"

#include "Runtime/Textures/Image/TextureFormat.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static_assert(std::endian::native == std::endian::little, "pixel words are read as little-endian words");

namespace
{
// Pixels of 1 to 4 bytes read and written as little-endian words.
template <int N>
inline uint32_t LoadPixel(const uint8_t* p)
{
    if constexpr (N == 1)
    {
        return p[0];
    }
    else if constexpr (N == 2)
    {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    else if constexpr (N == 3)
    {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
    else
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

template <int N>
inline void StorePixel(uint8_t* p, uint32_t v)
{
    if constexpr (N == 1)
    {
        p[0] = uint8_t(v);
    }
    else if constexpr (N == 2)
    {
        const uint16_t w = uint16_t(v);
        std::memcpy(p, &w, 2);
    }
    else if constexpr (N == 3)
    {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    }
    else
    {
        std::memcpy(p, &v, 4);
    }
}

constexpr BlitChannel AlignChannel(uint32_t srcMask, uint32_t dstMask)
{
    if (srcMask == 0 || dstMask == 0)
    {
        return {};
    }
    const int shift = std::countl_zero(srcMask) - std::countl_zero(dstMask);
    if (shift >= 0)
    {
        return {uint32_t(shift), 0, dstMask & (srcMask << shift)};
    }
    return {0, uint32_t(-shift), dstMask & (srcMask >> -shift)};
}

// The layouts with fast routines, in the order of the fast-path list.
enum FastLayout
{
    kLayoutRGB565 = 0,
    kLayoutBGR24,
    kLayoutARGB4444,
    kLayoutBGRA32,
    kLayoutRGB24,
    kLayoutRGBA32,
    kLayoutRGBA4444,
    kFastLayoutCount
};

template <int Bytes, uint32_t R, uint32_t G, uint32_t B, uint32_t A>
struct Layout
{
    static constexpr int kBytes = Bytes;
    static constexpr uint32_t kRed = R;
    static constexpr uint32_t kGreen = G;
    static constexpr uint32_t kBlue = B;
    static constexpr uint32_t kAlpha = A;
};

using RGB565 = Layout<2, 0xF800, 0x07E0, 0x001F, 0>;
using BGR24 = Layout<3, 0xFF0000, 0xFF00, 0xFF, 0>;
using ARGB4444 = Layout<2, 0x0F00, 0x00F0, 0x000F, 0xF000>;
using BGRA32 = Layout<4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u>;
using RGB24 = Layout<3, 0xFF, 0xFF00, 0xFF0000, 0>;
using RGBA32 = Layout<4, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u>;
using RGBA4444 = Layout<2, 0xF000, 0x0F00, 0x00F0, 0x000F>;

const PixelFormatDescriptor* GetFastLayouts()
{
    static const std::array<PixelFormatDescriptor, kFastLayoutCount> layouts = {
        GetPixelFormatDescriptor(TextureFormat::RGB565),   GetPixelFormatDescriptor(TextureFormat::BGR24),
        GetPixelFormatDescriptor(TextureFormat::ARGB4444), GetPixelFormatDescriptor(TextureFormat::BGRA32),
        GetPixelFormatDescriptor(TextureFormat::RGB24),    GetPixelFormatDescriptor(TextureFormat::RGBA32),
        GetPixelFormatDescriptor(TextureFormat::RGBA4444),
    };
    return layouts.data();
}

int FindFastLayout(const PixelFormatDescriptor& format)
{
    const PixelFormatDescriptor* layouts = GetFastLayouts();
    for (int i = 0; i < kFastLayoutCount; ++i)
    {
        if (layouts[i].IsSameFormat(format))
        {
            return i;
        }
    }
    return -1;
}

// Conversions of the fast routines, word to word.

// The generic rule with the channel parameters known at compile time.
template <class S, class D>
struct RuleConversion
{
    static constexpr BlitChannel kR = AlignChannel(S::kRed, D::kRed);
    static constexpr BlitChannel kG = AlignChannel(S::kGreen, D::kGreen);
    static constexpr BlitChannel kB = AlignChannel(S::kBlue, D::kBlue);
    static constexpr BlitChannel kA = AlignChannel(S::kAlpha, D::kAlpha);
    static constexpr uint32_t kConstant = S::kAlpha == 0 ? D::kAlpha : 0;

    static uint32_t Convert(uint32_t w) { return kR.Apply(w) | kG.Apply(w) | kB.Apply(w) | kA.Apply(w) | kConstant; }
};

// RGB565 to 8-bit channels, widened by repeating the high bits (31 becomes 255).
template <class D>
struct Widen565Conversion
{
    static uint32_t Convert(uint32_t w)
    {
        const uint32_t r = (w >> 11) & 31;
        const uint32_t g = (w >> 5) & 63;
        const uint32_t b = w & 31;
        return (r * 8 + r / 4) << std::countr_zero(D::kRed) | (g * 4 + g / 16) << std::countr_zero(D::kGreen) |
               (b * 8 + b / 4) << std::countr_zero(D::kBlue) | D::kAlpha;
    }
};

template <uint32_t SrcMask, uint32_t DstMask, uint32_t Scale>
inline uint32_t ScaleNibble(uint32_t w)
{
    return (((w & SrcMask) >> std::countr_zero(SrcMask)) * Scale) << std::countr_zero(DstMask);
}

// 4-bit channels to 8 bits: colour channels by ColorScale, alpha by 17.
template <class S, class D, uint32_t ColorScale>
struct Expand4444Conversion
{
    static uint32_t Convert(uint32_t w)
    {
        return ScaleNibble<S::kRed, D::kRed, ColorScale>(w) | ScaleNibble<S::kGreen, D::kGreen, ColorScale>(w) |
               ScaleNibble<S::kBlue, D::kBlue, ColorScale>(w) | ScaleNibble<S::kAlpha, D::kAlpha, 17>(w);
    }
};

template <class S, class D, bool Resample, class Conversion>
void FastConvertRow(const Blitter&, const BlitRow& row)
{
    const size_t count = row.count;
    const uint32_t step = row.xStep;
    const uint8_t* src = row.src;
    uint8_t* dst = row.dst;
    if constexpr (Resample)
    {
        uint32_t x = row.xStart;
        for (size_t i = 0; i < count; ++i, x += step)
        {
            StorePixel<D::kBytes>(dst + i * D::kBytes,
                                  Conversion::Convert(LoadPixel<S::kBytes>(src + size_t(x >> 16) * S::kBytes)));
        }
    }
    else
    {
        for (size_t i = 0; i < count; ++i)
        {
            StorePixel<D::kBytes>(dst + i * D::kBytes, Conversion::Convert(LoadPixel<S::kBytes>(src + i * S::kBytes)));
        }
    }
}

template <class S, class D, bool Resample>
constexpr BlitRowFunction kRuleRow = FastConvertRow<S, D, Resample, RuleConversion<S, D>>;

constexpr int Pair(int src, int dst)
{
    return src * kFastLayoutCount + dst;
}

BlitRowFunction FindFastConvertRoutine(int src, int dst, bool resample)
{
    if (!resample)
    {
        switch (Pair(src, dst))
        {
            case Pair(kLayoutRGB565, kLayoutBGR24):
                return FastConvertRow<RGB565, BGR24, false, Widen565Conversion<BGR24>>;
            case Pair(kLayoutRGB565, kLayoutRGB24):
                return FastConvertRow<RGB565, RGB24, false, Widen565Conversion<RGB24>>;
            case Pair(kLayoutRGB565, kLayoutARGB4444):
                return kRuleRow<RGB565, ARGB4444, false>;
            case Pair(kLayoutRGB565, kLayoutBGRA32):
                return kRuleRow<RGB565, BGRA32, false>;
            case Pair(kLayoutBGR24, kLayoutRGB565):
                return kRuleRow<BGR24, RGB565, false>;
            case Pair(kLayoutBGR24, kLayoutARGB4444):
                return kRuleRow<BGR24, ARGB4444, false>;
            case Pair(kLayoutBGR24, kLayoutBGRA32):
                return kRuleRow<BGR24, BGRA32, false>;
            case Pair(kLayoutARGB4444, kLayoutRGB565):
                return kRuleRow<ARGB4444, RGB565, false>;
            case Pair(kLayoutARGB4444, kLayoutBGR24):
                return kRuleRow<ARGB4444, BGR24, false>;
            case Pair(kLayoutARGB4444, kLayoutBGRA32):
                return FastConvertRow<ARGB4444, BGRA32, false, Expand4444Conversion<ARGB4444, BGRA32, 17>>;
            case Pair(kLayoutARGB4444, kLayoutRGBA32):
                return FastConvertRow<ARGB4444, RGBA32, false, Expand4444Conversion<ARGB4444, RGBA32, 17>>;
            case Pair(kLayoutBGRA32, kLayoutRGB565):
                return kRuleRow<BGRA32, RGB565, false>;
            case Pair(kLayoutBGRA32, kLayoutBGR24):
                return kRuleRow<BGRA32, BGR24, false>;
            case Pair(kLayoutBGRA32, kLayoutARGB4444):
                return kRuleRow<BGRA32, ARGB4444, false>;
            case Pair(kLayoutRGBA4444, kLayoutBGRA32):
                return FastConvertRow<RGBA4444, BGRA32, false, Expand4444Conversion<RGBA4444, BGRA32, 17>>;
            case Pair(kLayoutRGBA4444, kLayoutRGBA32):
                return FastConvertRow<RGBA4444, RGBA32, false, Expand4444Conversion<RGBA4444, RGBA32, 17>>;
            default:
                return nullptr;
        }
    }
    switch (Pair(src, dst))
    {
        case Pair(kLayoutRGB565, kLayoutBGR24):
            return kRuleRow<RGB565, BGR24, true>;
        case Pair(kLayoutRGB565, kLayoutARGB4444):
            return kRuleRow<RGB565, ARGB4444, true>;
        case Pair(kLayoutRGB565, kLayoutBGRA32):
            return kRuleRow<RGB565, BGRA32, true>;
        case Pair(kLayoutBGR24, kLayoutRGB565):
            return kRuleRow<BGR24, RGB565, true>;
        case Pair(kLayoutBGR24, kLayoutARGB4444):
            return kRuleRow<BGR24, ARGB4444, true>;
        case Pair(kLayoutBGR24, kLayoutBGRA32):
            return kRuleRow<BGR24, BGRA32, true>;
        case Pair(kLayoutARGB4444, kLayoutRGB565):
            return kRuleRow<ARGB4444, RGB565, true>;
        case Pair(kLayoutARGB4444, kLayoutBGR24):
            return kRuleRow<ARGB4444, BGR24, true>;
        case Pair(kLayoutARGB4444, kLayoutBGRA32):
            // Colour channels zero-filled as by the rule, but alpha widened exactly.
            return FastConvertRow<ARGB4444, BGRA32, true, Expand4444Conversion<ARGB4444, BGRA32, 16>>;
        case Pair(kLayoutBGRA32, kLayoutRGB565):
            return kRuleRow<BGRA32, RGB565, true>;
        case Pair(kLayoutBGRA32, kLayoutBGR24):
            return kRuleRow<BGRA32, BGR24, true>;
        case Pair(kLayoutBGRA32, kLayoutARGB4444):
            return kRuleRow<BGRA32, ARGB4444, true>;
        default:
            return nullptr;
    }
}

// The generic conversion, reading its channel parameters from the blitter.
template <int SrcBytes, int DstBytes, bool Resample, bool LuminanceDst>
void GenericConvertRow(const Blitter& b, const BlitRow& row)
{
    const size_t count = row.count;
    const uint32_t step = row.xStep;
    const BlitChannel r = b.red;
    const BlitChannel g = b.green;
    const BlitChannel bl = b.blue;
    const BlitChannel a = b.alpha;
    const BlitChannel l = b.luminance;
    const uint32_t constant = b.constant;
    const LuminanceWeightTable* weights = LuminanceDst ? &GetLuminanceWeightTable() : nullptr;
    const uint8_t* src = row.src;
    uint8_t* dst = row.dst;
    uint32_t x = row.xStart;
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* s;
        if constexpr (Resample)
        {
            s = src + size_t(x >> 16) * SrcBytes;
            x += step;
        }
        else
        {
            s = src + i * SrcBytes;
        }
        const uint32_t w = LoadPixel<SrcBytes>(s);
        uint32_t out;
        if constexpr (LuminanceDst)
        {
            out = l.Apply(weights->Luminance(r.Apply(w), g.Apply(w), bl.Apply(w))) | a.Apply(w) | constant;
        }
        else
        {
            out = r.Apply(w) | g.Apply(w) | bl.Apply(w) | a.Apply(w) | constant;
        }
        StorePixel<DstBytes>(dst + i * DstBytes, out);
    }
}

template <bool Resample, bool LuminanceDst, int SrcBytes>
constexpr std::array<BlitRowFunction, 4> GenericRowsFrom()
{
    return {
        GenericConvertRow<SrcBytes, 1, Resample, LuminanceDst>, GenericConvertRow<SrcBytes, 2, Resample, LuminanceDst>,
        GenericConvertRow<SrcBytes, 3, Resample, LuminanceDst>, GenericConvertRow<SrcBytes, 4, Resample, LuminanceDst>};
}

template <bool Resample, bool LuminanceDst>
constexpr std::array<std::array<BlitRowFunction, 4>, 4> kGenericRows = {
    GenericRowsFrom<Resample, LuminanceDst, 1>(), GenericRowsFrom<Resample, LuminanceDst, 2>(),
    GenericRowsFrom<Resample, LuminanceDst, 3>(), GenericRowsFrom<Resample, LuminanceDst, 4>()};

BlitRowFunction GetGenericConvertRoutine(int srcBytes, int dstBytes, bool resample, bool luminanceDst)
{
    const int s = srcBytes - 1;
    const int d = dstBytes - 1;
    if (resample)
    {
        return luminanceDst ? kGenericRows<true, true>[s][d] : kGenericRows<true, false>[s][d];
    }
    return luminanceDst ? kGenericRows<false, true>[s][d] : kGenericRows<false, false>[s][d];
}

template <int Bytes>
void PointRow(const Blitter&, const BlitRow& row)
{
    const size_t count = row.count;
    const uint32_t step = row.xStep;
    uint32_t x = row.xStart;
    for (size_t i = 0; i < count; ++i, x += step)
    {
        std::memcpy(row.dst + i * Bytes, row.src + size_t(x >> 16) * Bytes, Bytes);
    }
}

// The four pixels around position x of the two rows. On the last column the fraction is 0 and
// the right neighbour is the pixel itself, so no read leaves the row.
template <int Bytes>
struct Quad
{
    uint32_t a, b, c, d;

    Quad(const BlitRow& row, uint32_t x)
    {
        const size_t left = size_t(x >> 16) * Bytes;
        const size_t right = (x & 0xFFFF) != 0 ? left + Bytes : left;
        a = LoadPixel<Bytes>(row.src + left);
        b = LoadPixel<Bytes>(row.src + right);
        c = LoadPixel<Bytes>(row.srcNext + left);
        d = LoadPixel<Bytes>(row.srcNext + right);
    }
};

// Two truncating passes with weights of `Shift` bits.
template <uint32_t Shift>
inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t wx, uint32_t wy)
{
    constexpr uint32_t kOne = 1u << Shift;
    const uint32_t upper = (a * (kOne - wx) + b * wx) >> Shift;
    const uint32_t lower = (c * (kOne - wx) + d * wx) >> Shift;
    return (upper * (kOne - wy) + lower * wy) >> Shift;
}

// Any integer layout: channels aligned to 8 bits, 16-bit weights.
template <int Bytes>
void GenericBilinearRow(const Blitter& b, const BlitRow& row)
{
    const size_t count = row.count;
    const uint32_t step = row.xStep;
    const PixelFormatDescriptor& f = b.srcFormat;
    uint32_t masks[4];
    int maskCount = 0;
    if (f.IsLuminanceAlpha())
    {
        masks[maskCount++] = f.blueMask;
        masks[maskCount++] = f.alphaMask;
    }
    else
    {
        masks[maskCount++] = f.redMask;
        masks[maskCount++] = f.greenMask;
        masks[maskCount++] = f.blueMask;
        masks[maskCount++] = f.alphaMask;
    }
    BlitChannel to8[4];
    BlitChannel back[4];
    int used = 0;
    for (int i = 0; i < maskCount; ++i)
    {
        if (masks[i] != 0)
        {
            to8[used] = AlignChannel(masks[i], 0xFF);
            back[used] = AlignChannel(0xFF, masks[i]);
            ++used;
        }
    }
    const uint32_t fy = row.yFraction;
    uint32_t x = row.xStart;
    for (size_t i = 0; i < count; ++i, x += step)
    {
        const Quad<Bytes> q(row, x);
        const uint32_t fx = x & 0xFFFF;
        uint32_t out = 0;
        for (int c = 0; c < used; ++c)
        {
            const uint32_t v =
                Blend<16>(to8[c].Apply(q.a), to8[c].Apply(q.b), to8[c].Apply(q.c), to8[c].Apply(q.d), fx, fy);
            out |= back[c].Apply(v);
        }
        StorePixel<Bytes>(row.dst + i * Bytes, out);
    }
}

void RGB565BilinearRow(const Blitter&, const BlitRow& row)
{
    const size_t count = row.count;
    const uint32_t step = row.xStep;
    const uint32_t wy = row.yFraction >> 11;
    uint32_t x = row.xStart;
    for (size_t i = 0; i < count; ++i, x += step)
    {
        const Quad<2> q(row, x);
        const uint32_t wx = (x >> 11) & 31;
        const uint32_t r = Blend<5>(q.a >> 11, q.b >> 11, q.c >> 11, q.d >> 11, wx, wy);
        const uint32_t g = Blend<5>(q.a >> 5 & 63, q.b >> 5 & 63, q.c >> 5 & 63, q.d >> 5 & 63, wx, wy);
        const uint32_t bl = Blend<5>(q.a & 31, q.b & 31, q.c & 31, q.d & 31, wx, wy);
        StorePixel<2>(row.dst + i * 2, r << 11 | g << 5 | bl);
    }
}

void ARGB4444BilinearRow(const Blitter&, const BlitRow& row)
{
    const size_t count = row.count;
    const uint32_t step = row.xStep;
    const uint32_t wy = row.yFraction >> 12;
    uint32_t x = row.xStart;
    for (size_t i = 0; i < count; ++i, x += step)
    {
        const Quad<2> q(row, x);
        const uint32_t wx = (x >> 12) & 15;
        uint32_t out = 0;
        for (uint32_t shift = 0; shift < 16; shift += 4)
        {
            out |= Blend<4>(q.a >> shift & 15, q.b >> shift & 15, q.c >> shift & 15, q.d >> shift & 15, wx, wy)
                   << shift;
        }
        StorePixel<2>(row.dst + i * 2, out);
    }
}

// BGR24 and BGRA32: every byte with 8-bit weights.
template <int Bytes>
void ByteBilinearRow(const Blitter&, const BlitRow& row)
{
    const size_t count = row.count;
    const uint32_t step = row.xStep;
    const uint32_t wy = row.yFraction >> 8;
    uint32_t x = row.xStart;
    for (size_t i = 0; i < count; ++i, x += step)
    {
        const Quad<Bytes> q(row, x);
        const uint32_t wx = (x >> 8) & 255;
        uint32_t out = 0;
        for (uint32_t shift = 0; shift < Bytes * 8; shift += 8)
        {
            out |= Blend<8>(q.a >> shift & 255, q.b >> shift & 255, q.c >> shift & 255, q.d >> shift & 255, wx, wy)
                   << shift;
        }
        StorePixel<Bytes>(row.dst + i * Bytes, out);
    }
}

// The generic kernel for four 8-bit channels (RGBA32, ARGB32), four channels at a time. Every
// product and sum stays below 2^24, so single-precision floats hold them exactly and truncating the
// scaled sums gives the integer kernel's results bit for bit.
bool HasFourByteChannels(const PixelFormatDescriptor& f)
{
    if (f.GetBitsPerPixel() != 32 || f.IsLuminanceAlpha())
    {
        return false;
    }
    const uint32_t all = f.redMask | f.greenMask | f.blueMask | f.alphaMask;
    const uint32_t sum = f.redMask + f.greenMask + f.blueMask + f.alphaMask;
    auto isByte = [](uint32_t m)
    {
        return m == 0xFFu || m == 0xFF00u || m == 0xFF0000u || m == 0xFF000000u;
    };
    return all == 0xFFFFFFFFu && sum == 0xFFFFFFFFu && isByte(f.redMask) && isByte(f.greenMask) && isByte(f.blueMask) &&
           isByte(f.alphaMask);
}

#if defined(__SSE2__)
inline __m128 BytesToFloats(uint32_t word)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i v = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(word)), zero), zero);
    return _mm_cvtepi32_ps(v);
}

// trunc((a x wa + b x wb) / 65536), exact for the ranges above.
inline __m128 BlendFloats(__m128 a, __m128 b, __m128 wa, __m128 wb)
{
    const __m128 scale = _mm_set1_ps(1.0f / 65536.0f);
    const __m128 sum = _mm_add_ps(_mm_mul_ps(a, wa), _mm_mul_ps(b, wb));
    return _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_mul_ps(sum, scale)));
}

void FourByteBilinearRow(const Blitter&, const BlitRow& row)
{
    const size_t count = row.count;
    const uint32_t step = row.xStep;
    const __m128 wyb = _mm_set1_ps(float(row.yFraction));
    const __m128 wya = _mm_set1_ps(65536.0f - float(row.yFraction));
    const __m128 scale = _mm_set1_ps(1.0f / 65536.0f);
    uint32_t x = row.xStart;
    for (size_t i = 0; i < count; ++i, x += step)
    {
        const Quad<4> q(row, x);
        const uint32_t fx = x & 0xFFFF;
        const __m128 wxb = _mm_set1_ps(float(fx));
        const __m128 wxa = _mm_set1_ps(65536.0f - float(fx));
        const __m128 upper = BlendFloats(BytesToFloats(q.a), BytesToFloats(q.b), wxa, wxb);
        const __m128 lower = BlendFloats(BytesToFloats(q.c), BytesToFloats(q.d), wxa, wxb);
        const __m128 sum = _mm_add_ps(_mm_mul_ps(upper, wya), _mm_mul_ps(lower, wyb));
        const __m128i value = _mm_cvttps_epi32(_mm_mul_ps(sum, scale));
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(value, value), value);
        StorePixel<4>(row.dst + i * 4, uint32_t(_mm_cvtsi128_si32(packed)));
    }
}
#else
void FourByteBilinearRow(const Blitter& b, const BlitRow& row)
{
    GenericBilinearRow<4>(b, row);
}
#endif

BlitRowFunction GetBilinearRoutine(const PixelFormatDescriptor& format)
{
    switch (FindFastLayout(format))
    {
        case kLayoutRGB565:
            return RGB565BilinearRow;
        case kLayoutBGR24:
            return ByteBilinearRow<3>;
        case kLayoutARGB4444:
            return ARGB4444BilinearRow;
        case kLayoutBGRA32:
            return ByteBilinearRow<4>;
        default:
            break;
    }
    if (HasFourByteChannels(format))
    {
        return FourByteBilinearRow;
    }
    static constexpr BlitRowFunction kGeneric[4] = {GenericBilinearRow<1>, GenericBilinearRow<2>, GenericBilinearRow<3>,
                                                    GenericBilinearRow<4>};
    return kGeneric[format.GetBytesPerPixel() - 1];
}

BlitRowFunction GetPointRoutine(int bytes)
{
    static constexpr BlitRowFunction kPoint[4] = {PointRow<1>, PointRow<2>, PointRow<3>, PointRow<4>};
    return kPoint[bytes - 1];
}
} // namespace

BlitChannel MakeBlitChannel(uint32_t srcMask, uint32_t dstMask)
{
    return AlignChannel(srcMask, dstMask);
}

const LuminanceWeightTable& GetLuminanceWeightTable()
{
    static const LuminanceWeightTable table = []
    {
        LuminanceWeightTable t{};
        for (int v = 0; v < 256; ++v)
        {
            const float f = float(v);
            t.entries[v][0] = uint8_t(f * 0.114f);
            t.entries[v][1] = uint8_t(f * 0.587f);
            t.entries[v][2] = uint8_t(f * 0.299f);
            t.entries[v][3] = 0;
        }
        return t;
    }();
    return table;
}

Blitter BuildBlitter(const PixelFormatDescriptor& dstFormat, const PixelFormatDescriptor& srcFormat, int32_t op)
{
    Blitter b;
    b.dstFormat = dstFormat;
    b.srcFormat = srcFormat;
    b.op = op;
    const int srcBytes = srcFormat.GetBytesPerPixel();
    const int dstBytes = dstFormat.GetBytesPerPixel();
    if (!srcFormat.IsInteger() || !dstFormat.IsInteger() || srcBytes < 1 || srcBytes > 4 || dstBytes < 1 ||
        dstBytes > 4 || srcFormat.GetBitsPerPixel() != srcBytes * 8 || dstFormat.GetBitsPerPixel() != dstBytes * 8)
    {
        return b;
    }

    // A luminance/alpha source offers its luminance for each colour channel.
    const bool srcLuminance = srcFormat.IsLuminanceAlpha();
    const uint32_t srcRed = srcLuminance ? srcFormat.blueMask : srcFormat.redMask;
    const uint32_t srcGreen = srcLuminance ? srcFormat.blueMask : srcFormat.greenMask;
    const uint32_t srcBlue = srcFormat.blueMask;
    const bool dstLuminance = dstFormat.IsLuminanceAlpha();
    if (dstLuminance)
    {
        b.red = AlignChannel(srcRed, 0xFF);
        b.green = AlignChannel(srcGreen, 0xFF);
        b.blue = AlignChannel(srcBlue, 0xFF);
        b.luminance = AlignChannel(0xFF, dstFormat.blueMask);
    }
    else
    {
        b.red = AlignChannel(srcRed, dstFormat.redMask);
        b.green = AlignChannel(srcGreen, dstFormat.greenMask);
        b.blue = AlignChannel(srcBlue, dstFormat.blueMask);
    }
    b.alpha = AlignChannel(srcFormat.alphaMask, dstFormat.alphaMask);
    b.constant = srcFormat.alphaMask == 0 ? dstFormat.alphaMask : 0;

    switch (op)
    {
        case kBlitOpResample:
            b.rowRoutine = GetPointRoutine(srcBytes);
            break;
        case kBlitOpConvert:
        case kBlitOpConvert | kBlitOpResample:
        {
            const bool resample = (op & kBlitOpResample) != 0;
            const int srcLayout = FindFastLayout(srcFormat);
            const int dstLayout = FindFastLayout(dstFormat);
            if (srcLayout >= 0 && dstLayout >= 0)
            {
                b.rowRoutine = FindFastConvertRoutine(srcLayout, dstLayout, resample);
            }
            if (b.rowRoutine == nullptr)
            {
                b.rowRoutine = GetGenericConvertRoutine(srcBytes, dstBytes, resample, dstLuminance);
            }
            break;
        }
        case kBlitOpResample | kBlitOpFilter:
            b.rowRoutine = GetBilinearRoutine(srcFormat);
            break;
        default:
            break;
    }
    return b;
}
