// Software decompression of one level from arbitrary bytes, and the ETC2 colour-block decoder over
// arbitrary blocks.
//
// Input: a selector byte (bit 0: the colour-block decoder alone, bit 1: its punch-through
// setting), then a format byte (values -2 to 61), the level's width and height and the
// destination's width and height (one byte each plus one, so 1 to 256), then the block bytes. The
// source holds exactly the bytes that remain and the destination exactly destination width x
// height x 4 bytes, each in its own allocation, so any access outside either shows.
#include "Runtime/Textures/Image/ETC2Decoder.h"
#include "Runtime/Textures/Image/TextureDecompression.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
    {
        return 0;
    }
    const uint8_t selector = data[0];
    if ((selector & 1) != 0)
    {
        if (size < 9)
        {
            return 0;
        }
        std::unique_ptr<uint8_t[]> block(new uint8_t[8]);
        std::memcpy(block.get(), data + 1, 8);
        std::unique_ptr<uint8_t[]> rgb(new uint8_t[48]);
        std::unique_ptr<uint8_t[]> alpha(new uint8_t[16]);
        DecodeETC2ColorBlock(block.get(), rgb.get(), (selector & 4) != 0 ? alpha.get() : nullptr, (selector & 2) != 0);
        return 0;
    }
    if (size < 6)
    {
        return 0;
    }
    const TextureFormat format = TextureFormat(int32_t(data[1] % 64) - 2);
    const int width = data[2] + 1;
    const int height = data[3] + 1;
    const int destinationWidth = data[4] + 1;
    const int destinationHeight = data[5] + 1;
    const size_t sourceSize = size - 6;
    std::unique_ptr<uint8_t[]> source(new uint8_t[sourceSize]);
    std::memcpy(source.get(), data + 6, sourceSize);
    const size_t destinationSize = size_t(destinationWidth) * size_t(destinationHeight) * 4;
    std::unique_ptr<uint8_t[]> destination(new uint8_t[destinationSize]);
    DecompressNativeTextureFormat(format, width, height, source.get(), sourceSize, destinationWidth, destinationHeight,
                                  destination.get());
    return 0;
}
