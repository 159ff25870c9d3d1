// TextureLoadImageSeeds DIR: writes small PNG files (RGBA, RGB, grey, 1-bit grey, palette with
// transparency, interlaced, 16-bit) made with libpng and JPEG files made with libjpeg-turbo, the
// starting corpus of TextureLoadImageFuzz.
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Textures/Image/ImageCoding.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Puts one seed into an existing folder, replacing a file of the same name; true only when every
// byte reached the file and the close succeeded.
bool WriteSeed(const std::string& folder, const char* name, const uint8_t* bytes, size_t size)
{
    const std::string path = folder + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        return false;
    }
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    // The close comes first in the condition so that it runs even after a short write; buffered
    // bytes can also fail to reach the disk only at that point.
    return std::fclose(file) == 0 && written;
}

void AppendSeedBytes(png_structp png, png_bytep bytes, size_t count)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), bytes, bytes + count);
}

// The vector needs no flushing, but libpng given a null flush callback falls back to one that
// treats the io pointer as a FILE.
void FlushSeedBytes(png_structp) {}

struct SeedPng
{
    int width;
    int height;
    int bitDepth;
    int colorType;
    int interlace;
};

// Errors in libpng jump back into this function, so the output and row vectors belong to the
// caller and no local here has a destructor that a jump would skip.
bool EncodeSeedPng(const SeedPng& seed, png_structp png, png_infop info, std::vector<uint8_t>* out,
                   std::vector<png_bytep>* rows)
{
    if (setjmp(png_jmpbuf(png)))
    {
        return false;
    }
    png_set_write_fn(png, out, &AppendSeedBytes, &FlushSeedBytes);
    png_set_IHDR(png, info, png_uint_32(seed.width), png_uint_32(seed.height), seed.bitDepth, seed.colorType,
                 seed.interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette and its alpha must be set before png_write_info, which writes both chunks. Two
    // alpha values cover entries 0 and 1; entries 2 and 3 stay opaque.
    if (seed.colorType == PNG_COLOR_TYPE_PALETTE)
    {
        png_color palette[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        png_set_PLTE(png, info, palette, 4);
        png_byte alpha[2] = {0, 128};
        png_set_tRNS(png, info, alpha, 2, nullptr);
    }
    png_write_info(png, info);
    png_write_image(png, rows->data());
    png_write_end(png, info);
    return true;
}

std::vector<uint8_t> SeedPngBytes(const SeedPng& seed)
{
    const int channels = seed.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : seed.colorType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    // Rounds a row up to whole bytes: 9 pixels of 1-bit grey give (9 + 7) / 8 = 2, and 2 pixels of
    // 16-bit RGB give (96 + 7) / 8 = 12.
    const size_t rowBytes = (size_t(seed.width) * size_t(channels) * size_t(seed.bitDepth) + 7) / 8;
    std::vector<std::vector<uint8_t>> pixels(size_t(seed.height), std::vector<uint8_t>(rowBytes));
    std::vector<png_bytep> rows;
    for (size_t row = 0; row < pixels.size(); ++row)
    {
        for (size_t i = 0; i < rowBytes; ++i)
        {
            // For the palette seed each byte is one index, and the mask keeps it within the four
            // entries: row 1, byte 2 gives 59 & 3 = 3.
            pixels[row][i] = uint8_t(row * 37 + i * 11) & (seed.colorType == PNG_COLOR_TYPE_PALETTE ? 3 : 0xFF);
        }
        rows.push_back(pixels[row].data());
    }
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (!EncodeSeedPng(seed, png, info, &out, &rows))
    {
        // Drops a partly written PNG, so an empty result tells main that encoding failed.
        out.clear();
    }
    png_destroy_write_struct(&png, &info);
    return out;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;

    const struct
    {
        const char* name;
        SeedPng png;
    } pngs[] = {
        {"rgba.png", {5, 4, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE}},
        {"rgb.png", {3, 3, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE}},
        {"grey1.png", {9, 2, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE}},
        {"palette.png", {4, 4, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE}},
        {"interlaced.png", {9, 9, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_ADAM7}},
        {"rgb16.png", {2, 2, 16, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE}},
    };

    for (const auto& seed : pngs)
    {
        const std::vector<uint8_t> bytes = SeedPngBytes(seed.png);
        // The earlier result is tested last, so one failed seed does not stop later ones from
        // being written.
        ok = !bytes.empty() && WriteSeed(folder, seed.name, bytes.data(), bytes.size()) && ok;
    }

    // JPEG files at two sizes and qualities, through the engine's encoder over libjpeg-turbo.
    const struct
    {
        const char* name;
        // Side 13 is no multiple of JPEG's 8-sample block, so its edge blocks are only partly
        // covered by the image.
        int32_t side;
        int32_t quality;
    } jpegs[] = {{"small.jpg", 8, 75}, {"odd.jpg", 13, 20}};

    for (const auto& seed : jpegs)
    {
        PixelBuffer image(seed.side, seed.side, TextureFormat::RGB24);
        for (int32_t i = 0; i < seed.side * seed.side * 3; ++i)
        {
            image.data[i] = uint8_t(i * 13);
        }
        dynamic_array<uint8_t> bytes(kMemTexture);
        ok = EncodeJPEG(image, bytes, seed.quality) && WriteSeed(folder, seed.name, bytes.data(), bytes.size()) && ok;
    }
    return ok ? 0 : 1;
}
