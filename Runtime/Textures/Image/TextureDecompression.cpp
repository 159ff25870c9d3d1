/*
 * Picks the block decoder for a compressed level by its format and hands back that decoder's
 * answer unchanged. The dispatcher looks at neither sizes nor pointers, so checking a level
 * against sourceSize is left to the decoders. The level variant goes through the same switch.
 */
#include "Runtime/Textures/Image/TextureDecompression.h"

#include "Runtime/Textures/Image/ETC2Decoder.h"
#include "Runtime/Textures/Image/PVRTCDecoder.h"
#include "Runtime/Textures/Image/TextureFormat.h"

bool DecompressNativeTextureFormat(TextureFormat format, int width, int height, const uint8_t* source,
                                   size_t sourceSize, int destinationWidth, int destinationHeight, uint8_t* destination)
{
    switch (format)
    {
        // The RGB and RGBA variants share one decoder call; only the last argument tells 2-bit
        // data (true) from 4-bit data (false).
        case TextureFormat::PVRTC_RGB2:
        case TextureFormat::PVRTC_RGBA2:
            return DecodePVRTCImage(destination, source, sourceSize, width, height, destinationWidth, destinationHeight,
                                    true);
        case TextureFormat::PVRTC_RGB4:
        case TextureFormat::PVRTC_RGBA4:
            return DecodePVRTCImage(destination, source, sourceSize, width, height, destinationWidth, destinationHeight,
                                    false);
        case TextureFormat::ETC2_RGB:
            return DecodeETC2RGBImage(destination, source, sourceSize, width, height, destinationWidth,
                                      destinationHeight);
        case TextureFormat::ETC2_RGBA1:
            return DecodeETC2RGBA1Image(destination, source, sourceSize, width, height, destinationWidth,
                                        destinationHeight);
        case TextureFormat::ETC2_RGBA8:
            return DecodeETC2RGBA8Image(destination, source, sourceSize, width, height, destinationWidth,
                                        destinationHeight);
        // ETC_RGB4 and the DXT, ATC, EAC and ASTC formats end here too, although they are valid
        // compressed formats.
        default:
            return false;
    }
}

// The unnamed level shifts nothing: width and height must already be those of the level itself.
bool DecompressNativeTextureFormatLevel(TextureFormat format, int width, int height, int, const uint8_t* source,
                                        size_t sourceSize, int destinationWidth, int destinationHeight,
                                        uint8_t* destination)
{
    return DecompressNativeTextureFormat(format, width, height, source, sourceSize, destinationWidth, destinationHeight,
                                         destination);
}
