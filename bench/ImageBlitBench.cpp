// Software blits of 2048 x 2048 images: RGBA32 to BGRA32 and RGB565 to RGBA32 conversions against
// memcpy of the destination's bytes, and a bilinear 2048 x 2048 to 1024 x 1024 RGBA32 reduction
// against pixman's bilinear composite of the same images.
#include "Runtime/Textures/Image/ImageReference.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <vector>

namespace
{
// Compares the engine's image blits with two yardsticks: a raw memory copy for the format
// conversions and pixman for the bilinear reduction. Every benchmark builds its source and
// destination as Image objects before timing, and the timed part is a single whole-image call. The
// copy and conversion runs report bytes, while the two reductions are compared by time alone.
constexpr size_t kSide = 2048;

// Pixel storage together with the reference that BlitImage takes. ref is built over the address of
// bytes, so bytes must not be resized afterwards, and a copied Image would need a reference of its
// own.
struct Image
{
    std::vector<uint8_t> bytes;
    ImageReference ref;

    Image(TextureFormat format, size_t width, size_t height)
    {
        const PixelFormatDescriptor d = GetPixelFormatDescriptor(format);
        bytes.resize(width * height * size_t(d.GetBytesPerPixel()));
        for (size_t i = 0; i < bytes.size(); ++i)
        {
            // 31 i repeats every 256 bytes, and the second term shifts the pattern by one every
            // 4096 bytes: byte 0 is 0, byte 4096 is 1.
            bytes[i] = uint8_t(i * 31 + i / 4096);
        }
        // Rows are packed without padding: 8192 bytes for 2048 RGBA32 pixels, 4096 for RGB565.
        ref = ImageReference(width, height, ptrdiff_t(width * size_t(d.GetBytesPerPixel())), d, bytes.data());
    }
};

void BM_MemcpyRGBA32(benchmark::State& state)
{
    Image src(TextureFormat::RGBA32, kSide, kSide);
    Image dst(TextureFormat::RGBA32, kSide, kSide);
    for (auto _ : state)
    {
        std::memcpy(dst.bytes.data(), src.bytes.data(), dst.bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dst.bytes.size()));
}

BENCHMARK(BM_MemcpyRGBA32)->Unit(benchmark::kMillisecond);

void BM_BlitRGBA32ToBGRA32(benchmark::State& state)
{
    Image src(TextureFormat::RGBA32, kSide, kSide);
    Image dst(TextureFormat::BGRA32, kSide, kSide);
    for (auto _ : state)
    {
        BlitImage(dst.ref, src.ref, kBlitCopy);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dst.bytes.size()));
}

BENCHMARK(BM_BlitRGBA32ToBGRA32)->Unit(benchmark::kMillisecond);

void BM_BlitRGB565ToRGBA32(benchmark::State& state)
{
    Image src(TextureFormat::RGB565, kSide, kSide);
    Image dst(TextureFormat::RGBA32, kSide, kSide);
    for (auto _ : state)
    {
        BlitImage(dst.ref, src.ref, kBlitCopy);
        benchmark::ClobberMemory();
    }
    // Counts the 16,777,216 bytes written, not the 8,388,608 read, so the rate lines up with the
    // memcpy run.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dst.bytes.size()));
}

BENCHMARK(BM_BlitRGB565ToRGBA32)->Unit(benchmark::kMillisecond);

void BM_BilinearHalveRGBA32(benchmark::State& state)
{
    Image src(TextureFormat::RGBA32, kSide, kSide);
    Image dst(TextureFormat::RGBA32, kSide / 2, kSide / 2);
    for (auto _ : state)
    {
        BlitImage(dst.ref, src.ref, kBlitBilinear);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_BilinearHalveRGBA32)->Unit(benchmark::kMillisecond);

void BM_PixmanBilinearHalveRGBA32(benchmark::State& state)
{
    Image src(TextureFormat::RGBA32, kSide, kSide);
    Image dst(TextureFormat::RGBA32, kSide / 2, kSide / 2);
    // The format names channels from the high bits down, so on a little-endian machine the bytes
    // lie as R, G, B, A, like RGBA32. The last argument is the row stride in bytes.
    pixman_image_t* from = pixman_image_create_bits(PIXMAN_a8b8g8r8, int(kSide), int(kSide),
                                                    reinterpret_cast<uint32_t*>(src.bytes.data()), int(kSide * 4));
    // 1024 pixels of 4 bytes make a stride of 4096, which is kSide * 2.
    pixman_image_t* to = pixman_image_create_bits(PIXMAN_a8b8g8r8, int(kSide / 2), int(kSide / 2),
                                                  reinterpret_cast<uint32_t*>(dst.bytes.data()), int(kSide * 2));
    pixman_transform_t transform;
    // pixman's transform maps destination to source, so halving takes a scale of 2. The centre of
    // destination pixel 0 goes from 0.5 to 1.0, midway between source pixels 0 and 1.
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(2.0), pixman_double_to_fixed(2.0));
    pixman_image_set_transform(from, &transform);
    pixman_image_set_filter(from, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    for (auto _ : state)
    {
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, int(kSide / 2), int(kSide / 2));
        benchmark::ClobberMemory();
    }
    // Releases pixman's image objects only; the pixels belong to the vectors in src and dst.
    pixman_image_unref(to);
    pixman_image_unref(from);
}

BENCHMARK(BM_PixmanBilinearHalveRGBA32)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
