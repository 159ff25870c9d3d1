/*
 * Builds textures on the CPU by calling a fill function supplied by the caller once per texel,
 * then uploads the result. Each creator makes the object, gives it storage, walks the texels in
 * memory order and returns the texture. If the object or its storage cannot be made, the result is
 * null and a half-made object is deleted first. The two 2D creators share their set-up and differ
 * in the width of the value they write. Wrap mode is set here for cubemaps alone; for the other
 * kinds it is left to the caller.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"

// The engine's one way of making its own small textures, filled texel by texel.
namespace
{
// Hidden, not saved, not editable, never unloaded.
constexpr HideFlags kMadeTextureHideFlags = 61;

// Gives back an object without storage: the caller still has to run InitTexture, and to delete the
// object if that fails.
template <class T>
T* CreateBuiltinObject(int32_t classID, int32_t colorSpace)
{
    T* texture = static_cast<T*>(CreateObjectByClassID(classID, 0, kMemTexture));
    if (texture != nullptr)
    {
        texture->SetHideFlags(kMadeTextureHideFlags);
        texture->SetColorSpaceNoApply(colorSpace);
    }
    return texture;
}

// The fill loops write just the first width * height texels, so the flag here has to be the one
// given to BeginBuiltinTexture2D, which decides whether further levels exist.
void UploadBuiltinTexture2D(Texture2D& texture, bool mipMaps)
{
    if (mipMaps)
    {
        texture.UpdateImageData();
    }
    else
    {
        texture.UpdateImageDataDontTouchMipmap();
    }
}

// Shared by both 2D forms: everything but the fill loop.
Texture2D* BeginBuiltinTexture2D(const char* name, int32_t width, int32_t height, int32_t format, int32_t colorSpace,
                                 bool mipMaps)
{
    Texture2D* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    if (texture == nullptr)
    {
        return nullptr;
    }
    texture->SetHideFlags(kMadeTextureHideFlags);
    if (!texture->InitTexture(width, height, format, mipMaps ? Texture2D::kMipMapFlag : 0, 1, 0))
    {
        // No caller ever sees this object, so it has to be deleted here.
        DeleteObjectNow(texture);
        return nullptr;
    }
    texture->SetColorSpaceNoApply(colorSpace);
    if (name != nullptr)
    {
        texture->SetName(name);
    }
    // The callers write through the pixel store right after this, so the store must belong to this
    // texture alone by then.
    texture->MakePixelStorePrivate();
    return texture;
}

void ClampMadeTexture(Texture& texture)
{
    texture.GetSettings().m_WrapMode = 1;
    texture.ApplySettings();
}
} // namespace

Texture2D* CreateBuiltinTexture2D(const char* name, int32_t width, int32_t height, int32_t format,
                                  BuiltinTexture2DFill fill, int32_t colorSpace, bool mipMaps)
{
    Texture2D* texture = BeginBuiltinTexture2D(name, width, height, format, colorSpace, mipMaps);
    if (texture == nullptr)
    {
        return nullptr;
    }
    uint8_t* texel = texture->GetPixelStore()->GetData();
    // Bytes from one texel to the next, 4 for RGBA32 and 1 for Alpha8. The loop adds nothing at
    // the end of a row, so rows are taken as tightly packed.
    const int32_t step = GetBytesPerPixel(TextureFormat(format));
    for (int32_t y = 0; y < height; ++y)
    {
        for (int32_t x = 0; x < width; ++x)
        {
            fill(texture, texel, x, y, width, height);
            texel += step;
        }
    }
    UploadBuiltinTexture2D(*texture, mipMaps);
    return texture;
}

Texture2D* CreateBuiltinTexture2D16(const char* name, int32_t width, int32_t height, int32_t format,
                                    BuiltinTexture2D16Fill fill, int32_t colorSpace, bool mipMaps)
{
    Texture2D* texture = BeginBuiltinTexture2D(name, width, height, format, colorSpace, mipMaps);
    if (texture == nullptr)
    {
        return nullptr;
    }
    uint16_t* texel = reinterpret_cast<uint16_t*>(texture->GetPixelStore()->GetData());
    // Counted in 16-bit units because the pointer is one: R16 has 2 bytes, so the step is 1. A
    // format of one byte would give 0 and leave the pointer on the first texel.
    const int32_t step = GetBytesPerPixel(TextureFormat(format)) / 2;
    for (int32_t y = 0; y < height; ++y)
    {
        for (int32_t x = 0; x < width; ++x)
        {
            fill(texture, texel, x, y, width, height);
            texel += step;
        }
    }
    UploadBuiltinTexture2D(*texture, mipMaps);
    return texture;
}

Cubemap* CreateBuiltinCubemap(const char* name, int32_t size, int32_t format, BuiltinCubemapFill fill,
                              int32_t colorSpace)
{
    auto* cube = static_cast<Cubemap*>(CreateObjectByClassID(Cubemap::kClassID, 0, kMemTexture));
    if (cube == nullptr)
    {
        return nullptr;
    }
    cube->SetHideFlags(kMadeTextureHideFlags);
    if (!cube->InitTexture(size, size, format, 0, Cubemap::kFaceCount, 0))
    {
        DeleteObjectNow(cube);
        return nullptr;
    }
    cube->SetColorSpaceNoApply(colorSpace);
    if (name != nullptr)
    {
        cube->SetName(name);
    }

    // Per face: which direction component the texel's column, row and the face fix, with signs.
    struct FaceAxes
    {
        // The indices u, v and fixed name components of the direction, 0 for x, 1 for y and 2 for
        // z; within a face they are three different ones, so each component gets written.
        int u;
        int v;
        int fixed;
        float su;
        float sv;
        float c;
    };

    // The faces run +x, -x, +y, -y, +z, -z. In the first row x is fixed at 1, the column drives z
    // and the row drives y, both with a minus sign.
    static constexpr FaceAxes kFaces[Cubemap::kFaceCount] = {
        {2, 1, 0, -1.0f, -1.0f, 1.0f}, {2, 1, 0, 1.0f, -1.0f, -1.0f}, {0, 2, 1, 1.0f, 1.0f, 1.0f},
        {0, 2, 1, 1.0f, -1.0f, -1.0f}, {0, 1, 2, 1.0f, -1.0f, 1.0f},  {0, 1, 2, -1.0f, -1.0f, -1.0f},
    };
    const SharedTextureData& store = *cube->GetPixelStore();
    const int32_t step = GetBytesPerPixel(TextureFormat(format));
    for (int32_t face = 0; face < Cubemap::kFaceCount; ++face)
    {
        // The pointer starts afresh at each face's own data, so nothing is assumed about how the
        // faces lie in relation to each other.
        uint8_t* texel = store.GetImageData(face);
        const FaceAxes& axes = kFaces[face];
        for (int32_t j = 0; j < size; ++j)
        {
            for (int32_t i = 0; i < size; ++i)
            {
                float direction[3] = {};
                // The inner term runs from -1 up to 1 - 2 / size. For size 2 on the first face,
                // texel (0, 0) gives (1, 1, 1) and texel (1, 0) gives z = 0. The vector is not
                // normalised, so a fill that needs unit length has to do that itself.
                direction[axes.u] = axes.su * (2.0f * float(i) / float(size) - 1.0f);
                direction[axes.v] = axes.sv * (2.0f * float(j) / float(size) - 1.0f);
                direction[axes.fixed] = axes.c;
                fill(texel, Vector3f(direction[0], direction[1], direction[2]));
                texel += step;
            }
        }
    }
    cube->UpdateImageDataDontTouchMipmap();
    ClampMadeTexture(*cube);
    return cube;
}

Texture3D* CreateBuiltinTexture3D(const char* name, int32_t width, int32_t height, int32_t depth, int32_t format,
                                  BuiltinTexture3DFill fill, int32_t colorSpace)
{
    Texture3D* volume = CreateBuiltinObject<Texture3D>(Texture3D::kClassID, colorSpace);
    if (volume == nullptr)
    {
        return nullptr;
    }
    if (!volume->InitTexture(width, height, depth, format, false))
    {
        DeleteObjectNow(volume);
        return nullptr;
    }
    volume->SetColorSpaceNoApply(colorSpace);
    if (name != nullptr)
    {
        volume->SetName(name);
    }
    uint8_t* texel = volume->GetData();
    const int32_t step = GetBytesPerPixel(TextureFormat(format));
    // With z outermost, texel (x, y, z) lies at (z * height + y) * width + x. FillDitherMask3D
    // indexes its table by the same formula.
    for (int32_t z = 0; z < depth; ++z)
    {
        for (int32_t y = 0; y < height; ++y)
        {
            for (int32_t x = 0; x < width; ++x)
            {
                fill(texel, x, y, z, width, height, depth);
                texel += step;
            }
        }
    }
    volume->UploadTexture(false);
    return volume;
}
