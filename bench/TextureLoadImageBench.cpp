// Texture2D::LoadImage of a 1024 x 1024 PNG and of a 1024 x 1024 JPEG, against decoding the same
// bytes with libpng's simplified API into a buffer and with a plain libjpeg-turbo scanline loop into
// a buffer. Aim: within 1.2x of each. The image is a gradient with noise, so both files compress as
// photographs do; the texture keeps its size and format between loads, as a reload does.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Textures/Image/ImageCoding.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"

#include <benchmark/benchmark.h>

// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <png.h>
// clang-format on

#include <cstdint>
#include <vector>

namespace
{
// Encodes one generated image as PNG and as JPEG on first use, then times four decoders, two for
// each format. Each LoadImage benchmark and its library peer read the same encoded bytes from
// GetLoadBenchFiles. All four report throughput as if 4 bytes a pixel came out, so their rates
// compare directly.
constexpr int32_t kLoadBenchSide = 1024;

struct LoadBenchFiles
{
    dynamic_array<uint8_t> png = dynamic_array<uint8_t>(kMemTexture);
    dynamic_array<uint8_t> jpeg = dynamic_array<uint8_t>(kMemTexture);
};

const LoadBenchFiles& GetLoadBenchFiles()
{
    static const LoadBenchFiles files = []
    {
        // Runs before any texture is made: both LoadImage benchmarks call GetLoadBenchFiles for
        // their argument, which is evaluated before LoadImageIntoTexture creates its object.
        StartEngineClasses();
        LoadBenchFiles made;
        PixelBuffer image(kLoadBenchSide, kLoadBenchSide, TextureFormat::RGBA32);
        uint32_t noise = 12345;
        for (int32_t y = 0; y < kLoadBenchSide; ++y)
        {
            for (int32_t x = 0; x < kLoadBenchSide; ++x)
            {
                noise = noise * 1664525u + 1013904223u;
                // Steps by rowBytes rather than width times 4, so the address holds even if rows
                // are padded.
                uint8_t* pixel = image.data + y * image.rowBytes + x * 4;
                // Each channel adds 0 to 15 of noise from its own four high bits of the draw. The
                // ramp reaches 255 at x = 1020, so a sum can pass the byte range and wrap: 255 +
                // 15 = 270 is stored as 14.
                pixel[0] = uint8_t(x / 4 + (noise >> 28));
                pixel[1] = uint8_t(y / 4 + ((noise >> 24) & 15));
                pixel[2] = uint8_t((x + y) / 8 + ((noise >> 20) & 15));
                pixel[3] = 255;
            }
        }
        EncodePNG(image, made.png);
        EncodeJPEG(image, made.jpeg, 75);
        return made;
    }();
    return files;
}

void LoadImageIntoTexture(benchmark::State& state, const dynamic_array<uint8_t>& bytes)
{
    auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    for (auto _ : state)
    {
        const bool loaded = texture->LoadImage(bytes.data(), bytes.size(), false, false);
        benchmark::DoNotOptimize(loaded);
    }
    // Checked once, outside the timed loop. SkipWithError does not leave the function, so the
    // texture is still deleted below.
    if (texture->GetDataWidth() != kLoadBenchSide)
    {
        state.SkipWithError("the file did not decode");
    }
    DeleteObjectNow(texture);
    // One iteration counts 4,194,304 bytes; a 32-bit product would overflow at 512 iterations, so
    // the multiplication starts in 64 bits.
    state.SetBytesProcessed(int64_t(state.iterations()) * kLoadBenchSide * kLoadBenchSide * 4);
}

void BM_LoadImagePNG(benchmark::State& state)
{
    LoadImageIntoTexture(state, GetLoadBenchFiles().png);
}

void BM_LibpngSimplifiedDecode(benchmark::State& state)
{
    const dynamic_array<uint8_t>& bytes = GetLoadBenchFiles().png;
    std::vector<uint8_t> pixels(size_t(kLoadBenchSide) * kLoadBenchSide * 4);
    for (auto _ : state)
    {
        // libpng needs the structure zeroed and its version set before reading begins.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
        // Set after the header is read, because beginning the read fills in the file's own format.
        image.format = PNG_FORMAT_ARGB;
        // A stride of 0 means tightly packed rows, which matches the buffer. This call also frees
        // what the begin call allocated.
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kLoadBenchSide * kLoadBenchSide * 4);
}

void BM_LoadImageJPEG(benchmark::State& state)
{
    LoadImageIntoTexture(state, GetLoadBenchFiles().jpeg);
}

void BM_LibjpegLoopDecode(benchmark::State& state)
{
    const dynamic_array<uint8_t>& bytes = GetLoadBenchFiles().jpeg;
    std::vector<uint8_t> pixels(size_t(kLoadBenchSide) * kLoadBenchSide * 3);
    for (auto _ : state)
    {
        jpeg_decompress_struct decompressor;
        jpeg_error_mgr errors;
        // The error manager must be in place before the decompressor is created, since creation
        // already reports errors through it. The standard one exits the process on a fatal error.
        decompressor.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&decompressor);
        jpeg_mem_src(&decompressor, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&decompressor, TRUE);
        // jpeg_read_header sets a default output colour space, and jpeg_start_decompress fixes the
        // choice, so the override has to sit between them.
        decompressor.out_color_space = JCS_RGB;
        jpeg_start_decompress(&decompressor);
        while (decompressor.output_scanline < decompressor.output_height)
        {
            // jpeg_read_scanlines advances output_scanline, which both ends the loop and places
            // the row: scanline 10 starts at byte 10 * 1024 * 3 = 30720.
            JSAMPROW row = pixels.data() + size_t(decompressor.output_scanline) * kLoadBenchSide * 3;
            jpeg_read_scanlines(&decompressor, &row, 1);
        }
        jpeg_finish_decompress(&decompressor);
        jpeg_destroy_decompress(&decompressor);
        benchmark::DoNotOptimize(pixels.data());
    }
    // Counts 4 bytes a pixel although this loop writes 3, to stay comparable with
    // BM_LoadImageJPEG.
    state.SetBytesProcessed(int64_t(state.iterations()) * kLoadBenchSide * kLoadBenchSide * 4);
}

BENCHMARK(BM_LoadImagePNG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngSimplifiedDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadImageJPEG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegLoopDecode)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
