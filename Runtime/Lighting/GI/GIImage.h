#pragma once

// An image of 32-bit texels read from a GI data file, and the makers of the zero-filled textures
// that receive the GI runtime's output.
#include <cstdint>

class Texture2D;
class Cubemap;

namespace VorlaGI
{
class IStream;
}

// A record in GI memory, 16-byte aligned; its pixels are too.
struct GIImage
{
    // Width x height texels; null while the image is empty.
    uint32_t* pixels;
    int32_t width;
    int32_t height;

    // The record with uninitialised pixels when width x height > 0; null when an allocation fails.
    static GIImage* Create(int32_t width, int32_t height);
    // Frees the pixels and the record; null does nothing.
    static void Destroy(GIImage* image);
    // Width and height (one 4-byte element each), then width x height 4-byte texels, in the
    // stream's own byte order. The image changes only when the read succeeds; an empty size (0 for
    // either side) succeeds and leaves it as it was. A negative side, a size beyond what is left of
    // the stream or a short read fails.
    static bool Read(GIImage* image, VorlaGI::IStream& stream);
};

// A texture of width x height in the format, every byte zero, uploaded: no mip maps, hidden, named.
// Null (the texture reports why) when the texture refuses the size or the format.
Texture2D* CreateGITexture2D(int32_t width, int32_t height, int32_t format, int32_t encodingMode, const char* name);
// A trilinear cube map of size x size in the format, every face and level zero, uploaded. Null when
// the cube map refuses the size or the format.
Cubemap* CreateGICubemap(int32_t size, int32_t format, int32_t encodingMode, bool mipmaps);
