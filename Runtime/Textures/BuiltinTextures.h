#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class Texture;
class Texture2D;
class Cubemap;
class Texture3D;
struct Vector3f;

// Fill functions: each is called once per texel with the texel's address.
using BuiltinTexture2DFill = void (*)(Texture2D* texture, uint8_t* texel, int32_t x, int32_t y, int32_t width,
                                      int32_t height);
using BuiltinTexture2D16Fill = void (*)(Texture2D* texture, uint16_t* texel, int32_t x, int32_t y, int32_t width,
                                        int32_t height);
using BuiltinCubemapFill = void (*)(uint8_t* texel, const Vector3f& direction);
using BuiltinTexture3DFill = void (*)(uint8_t* texel, int32_t x, int32_t y, int32_t z, int32_t width, int32_t height,
                                      int32_t depth);

// The one way the engine makes its own small textures (hide flags 61, kept for the process): one
// image of the size, format and mip flag, the colour space stored without applying settings, the
// name, the fill once per texel row by row from row 0, then the upload (mip levels rebuilt when
// asked). None when the texture cannot be initialised.
Texture2D* CreateBuiltinTexture2D(const char* name, int32_t width, int32_t height, int32_t format,
                                  BuiltinTexture2DFill fill, int32_t colorSpace, bool mipMaps);
// The same for 16-bit formats: the texel pointer steps by two bytes.
Texture2D* CreateBuiltinTexture2D16(const char* name, int32_t width, int32_t height, int32_t format,
                                    BuiltinTexture2D16Fill fill, int32_t colorSpace, bool mipMaps);
// Six faces of size x size; each texel gets the direction it stands for. Clamped, no mip maps.
Cubemap* CreateBuiltinCubemap(const char* name, int32_t size, int32_t format, BuiltinCubemapFill fill,
                              int32_t colorSpace);
// Filled slice by slice, uploaded without mip maps.
Texture3D* CreateBuiltinTexture3D(const char* name, int32_t width, int32_t height, int32_t depth, int32_t format,
                                  BuiltinTexture3DFill fill, int32_t colorSpace);

// Makes every built-in texture, fills the default texture ids per dimension and binds the built-in
// texture slots. Does nothing without a device (the graphics start-up runs it again once the device
// exists); after a run that made the textures, later calls return at once.
void InitBuiltinTextures();
// Destroys the built-in textures and clears the once-flag and the random state; for tests.
void DestroyBuiltinTexturesForTests();

Texture2D* GetBuiltinWhiteTexture();
Texture2D* GetBuiltinBlackTexture();
Texture2D* GetBuiltinAttenuationTexture();
Texture2D* GetBuiltinHaloTexture();
Cubemap* GetBuiltinBlackCubeTexture();
TextureID GetBuiltinBlackTextureID();
TextureID GetBuiltinBlackCubeTextureID();

// The random-rotation texture's generator: four words, advanced once per texel while it is filled.
struct BuiltinRandomState
{
    uint32_t x;
    uint32_t y;
    uint32_t z;
    uint32_t w;
};

// The state the program starts with.
constexpr BuiltinRandomState kBuiltinRandomStart = {0u, 1u, 0x6C078966u, 0x714ACB3Fu};
// Advances the state and answers its new last word.
uint32_t NextBuiltinRandomWord(BuiltinRandomState& state);
// A light's attenuation at a normalised distance, 1 / (1 + 25 d); the lighting code uses the same.
float LightAttenuationForDistance(float distance);
// What the attenuation texture stores: that attenuation, faded to 0 from 0.64 to 1.
float BuiltinAttenuationForDistance(float distance);
