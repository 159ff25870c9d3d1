/*
 * Makes the engine's fixed set of small textures once a graphics device exists, then publishes
 * them as per-dimension defaults and in the named built-in shader slots. Two start-up hooks lead
 * to InitBuiltinTextures, and a flag lets just the first call that finds a device do the work. The
 * textures are kept as instance ids in one global record and looked up on each use, with 0 for one
 * that was not made. Fill functions compute the texels; the one for random rotations also advances
 * a shared generator state. DestroyBuiltinTexturesForTests puts all of this back, so that the set
 * can be made again.
 */
#include "Runtime/Textures/BuiltinTextures.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/DefaultTextureSlots.h"
#include "Runtime/Shaders/Properties/TexEnv.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int32_t kRenderSettingsClassID = 104;

// The built-in textures by instance id; 0 for one not made.
struct BuiltinTextureIDs
{
    // DestroyBuiltinTexturesForTests walks this struct as an array that starts at this member. A
    // new member must be an InstanceID too, and this one has to stay first.
    InstanceID normalMap = 0;
    InstanceID white = 0;
    InstanceID black = 0;
    InstanceID randomRotation = 0;
    InstanceID red = 0;
    InstanceID grey = 0;
    InstanceID grayscaleRamp = 0;
    InstanceID halo = 0;
    InstanceID attenuation = 0;
    InstanceID blackCube = 0;
    InstanceID default2D = 0;
    InstanceID default3D = 0;
    InstanceID defaultCube = 0;
    InstanceID ditherMask2D = 0;
    InstanceID ditherMask3D = 0;
    InstanceID nhxRoughness = 0;
};

BuiltinTextureIDs g_BuiltinIDs;
// Set when creation starts, and cleared again by the test tear-down alone.
bool g_BuiltinTexturesMade = false;
BuiltinRandomState g_RandomState = kBuiltinRandomStart;

// The cast is unchecked, so T has to be the class the id was made with, or a base of it.
template <class T>
T* ResolveBuiltin(InstanceID id)
{
    return id != 0 ? static_cast<T*>(InstanceIDToObject(id, false)) : nullptr;
}

void FillRGBA(uint8_t* texel, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    texel[0] = r;
    texel[1] = g;
    texel[2] = b;
    texel[3] = a;
}

// Read as value / 255 * 2 - 1, 127 is about -0.004 and 255 is 1, so the normal points almost
// straight out of the surface.
void FillNormalMap(Texture2D*, uint8_t* texel, int32_t, int32_t, int32_t, int32_t)
{
    FillRGBA(texel, 127, 127, 255, 127);
}

void FillWhite(Texture2D*, uint8_t* texel, int32_t, int32_t, int32_t, int32_t)
{
    FillRGBA(texel, 255, 255, 255, 255);
}

void FillBlack(Texture2D*, uint8_t* texel, int32_t, int32_t, int32_t, int32_t)
{
    FillRGBA(texel, 0, 0, 0, 0);
}

void FillRed(Texture2D*, uint8_t* texel, int32_t, int32_t, int32_t, int32_t)
{
    FillRGBA(texel, 255, 0, 0, 0);
}

void FillGrey(Texture2D*, uint8_t* texel, int32_t, int32_t, int32_t, int32_t)
{
    FillRGBA(texel, 127, 127, 127, 127);
}

// The per-dimension defaults use 128, while the texture behind the "grey" slot uses 127; the two
// are not interchangeable byte for byte.
void FillMidGrey(Texture2D*, uint8_t* texel, int32_t, int32_t, int32_t, int32_t)
{
    FillRGBA(texel, 128, 128, 128, 128);
}

// The texture is 256 wide, so x covers 0 to 255 and fits a byte exactly; in a wider one the ramp
// would start over.
void FillGrayscaleRamp(Texture2D*, uint8_t* texel, int32_t x, int32_t, int32_t, int32_t)
{
    FillRGBA(texel, uint8_t(x), uint8_t(x), uint8_t(x), uint8_t(x));
}

void FillRandomRotation(Texture2D*, uint8_t* texel, int32_t, int32_t, int32_t, int32_t)
{
    const uint32_t word = NextBuiltinRandomWord(g_RandomState);
    // The low 23 bits, scaled by about 1 / 2^23, give a fraction from 0 to 1, which becomes an
    // angle of up to a full turn.
    const float angle = float(word & 0x7FFFFFu) * 1.192093e-7f * 6.2831855f;
    const float c = std::cos(angle) * 0.5f + 0.5f;
    const float s = std::sin(angle) * 0.5f;
    // Packs the rotation matrix (cos, -sin, sin, cos) from the range -1 to 1 into 0 to 1. A
    // quarter turn gives (0.5, 0, 1, 0.5), which value * 2 - 1 turns back into (0, -1, 1, 0).
    const ColorRGBA32 color = ColorRGBA32::FromColorRGBAf(ColorRGBAf(c, -s + 0.5f, s + 0.5f, c));
    FillRGBA(texel, color.r, color.g, color.b, color.a);
}

void FillHalo(Texture2D*, uint8_t* texel, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Brightness falls with the squared distance from the centre. At 64 x 64, texel (32, 32) gets
    // 255, (48, 32) has r2 = 0.25 and gets 191, and from r2 = 1 outwards the value is 0. Both
    // sizes must be at least 2, as half of each is a divisor.
    const int32_t cx = width / 2;
    const int32_t cy = height / 2;
    const float dx = float(x - cx) / float(cx);
    const float dy = float(y - cy) / float(cy);
    const float r2 = dx * dx + dy * dy;
    *texel = r2 > 1.0f ? 0 : uint8_t((1.0f - r2) * 255.0f + 0.5f);
}

// Column x stands for the distance x / 1024: x = 0 gives 255, and x = 256 gives 1 / 7.25 = 0.138,
// stored as 35. Adding 0.5 makes the cast round to nearest.
void FillAttenuation8(Texture2D*, uint8_t* texel, int32_t x, int32_t, int32_t, int32_t)
{
    *texel = uint8_t(BuiltinAttenuationForDistance(float(x) / 1024.0f) * 255.0f + 0.5f);
}

// The same curve with finer steps: the last column, x = 1023, still stores 7 here, where the 8-bit
// form stores 0.
void FillAttenuation16(Texture2D*, uint16_t* texel, int32_t x, int32_t, int32_t, int32_t)
{
    *texel = uint16_t(BuiltinAttenuationForDistance(float(x) / 1024.0f) * 65535.0f + 0.5f);
}

// The sRGB curve: a straight piece near zero, then a power, so 0.5 becomes about 0.735. An input
// of exactly 1 takes the last line and stays 1.
float LinearToGammaForLookup(float v)
{
    if (v <= 0.0f)
    {
        return 0.0f;
    }
    if (v <= 0.0031308f)
    {
        return v * 12.92f;
    }
    if (v < 1.0f)
    {
        return 1.055f * std::pow(v, 0.41666f) - 0.055f;
    }
    return std::pow(v, 0.45454547f);
}

// The specular term by N.H (across) and roughness (down), gamma-encoded.
float SpecularLookup(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Columns are spaced by the fourth power of N.H, which puts more of them near 1: column 128 of
    // 0 to 255 stands for about 0.842, not 0.5.
    const float nh = std::pow(float(x) / float(width - 1), 0.25f);
    // The half texel keeps r below 1: the last of 64 rows gives 63 / 63.5 = 0.992.
    const float r = float(y) / (float(height) - 0.5f);
    // The logarithm's argument lies between 0.03 and 0.998, so the result is never 0 or infinite.
    // It is negative, but squaring removes the sign: the exponent n is about 3 million in the
    // first row and about 1.1 in the last.
    const float base = 10.0f / std::log2((1.0f - r) * 0.968f + 0.03f);
    const float n = base * base * 0.25f;
    float v = (n + 2.0f) / 6.2831855f * std::pow(nh, n) / 445.72195f;
    // Smooth rows go far beyond 1: the first row reaches about 1070 at N.H = 1 before this clamp.
    v = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
    v = LinearToGammaForLookup(v);
    // In the last column the smoothest rows fade to 0. With 64 rows this covers y = 0 to 3: y = 0
    // gives 0, and y = 1 keeps 0.0157 / 0.05 = 0.31 of its value. The scaling works on the encoded
    // value.
    if (r <= 0.05f && x >= width - 1)
    {
        v = v * r / 0.05f;
    }
    return v;
}

void FillSpecular8(Texture2D*, uint8_t* texel, int32_t x, int32_t y, int32_t width, int32_t height)
{
    *texel = uint8_t(SpecularLookup(x, y, width, height) * 255.0f + 0.5f);
}

void FillSpecular16(Texture2D*, uint16_t* texel, int32_t x, int32_t y, int32_t width, int32_t height)
{
    *texel = uint16_t(SpecularLookup(x, y, width, height) * 65535.0f + 0.5f);
}

// 16 cells of 4 x 4 bytes; cell k has k bytes set below 8 and k + 1 from 8 on.
void MakeDitherCells(uint8_t cells[256])
{
    // The values 0 to 7 occur once each, in the order in which bytes switch on; the 9s never fall
    // below i, so they stay clear in the first eight cells. Cell 15 - i is the complement of cell
    // i: cell 3 sets the bytes with order 0, 1 and 2, and cell 12 sets the other 13.
    static constexpr int32_t kOrder[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    for (int32_t i = 0; i < 8; ++i)
    {
        for (int32_t j = 0; j < 16; ++j)
        {
            cells[i * 16 + j] = kOrder[j] < i ? 255 : 0;
            cells[(15 - i) * 16 + j] = kOrder[j] >= i ? 255 : 0;
        }
    }
}

// The cells are stacked downwards, which works for a width of 4 and a height of 64. Texel (2, 9)
// reads byte 9 * 4 + 2 = 38, byte 6 of cell 2.
void FillDitherMask2D(Texture2D*, uint8_t* texel, int32_t x, int32_t y, int32_t width, int32_t)
{
    uint8_t cells[256];
    MakeDitherCells(cells);
    *texel = cells[y * width + x];
}

// Here z picks the cell in a 4 x 4 x 16 volume: (2, 1, 2) reads (2 * 4 + 1) * 4 + 2 = 38, the byte
// that the 2D mask has at (2, 9).
void FillDitherMask3D(uint8_t* texel, int32_t x, int32_t y, int32_t z, int32_t width, int32_t height, int32_t)
{
    uint8_t cells[256];
    MakeDitherCells(cells);
    *texel = cells[(z * height + y) * width + x];
}

void FillMidGrey3D(uint8_t* texel, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    FillRGBA(texel, 128, 128, 128, 128);
}

void FillBlackCube(uint8_t* texel, const Vector3f&)
{
    FillRGBA(texel, 0, 0, 0, 0);
}

void FillMidGreyCube(uint8_t* texel, const Vector3f&)
{
    FillRGBA(texel, 128, 128, 128, 128);
}

void SetClamp(Texture& texture)
{
    texture.GetSettings().m_WrapMode = 1;
    texture.ApplySettings();
}

// Meant for the dither masks: they hold just 0 and 255, and filtering would blend values in
// between.
void SetPointFilter(Texture& texture)
{
    texture.GetSettings().m_FilterMode = 0;
    texture.GetSettings().m_Aniso = 0;
    texture.ApplySettings();
}

// The built-in 2D textures sample without anisotropy.
Texture2D* WithoutAniso(Texture2D* texture)
{
    if (texture != nullptr)
    {
        texture->SetAnisoLevel(0);
    }
    return texture;
}

// Turns a failed creation into id 0, so the code below can store the result without a check and
// later lookups give null.
InstanceID IDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

TextureID DeviceIDOf(InstanceID id)
{
    const Texture* texture = ResolveBuiltin<Texture>(id);
    return texture != nullptr ? texture->GetTextureID() : 0;
}

struct BuiltinBinding
{
    const char* slot;
    // A pointer to a member and not an id, so the table can be constant while the ids are filled
    // in at run time.
    InstanceID BuiltinTextureIDs::*texture;
    const char* texelSize;
    const char* decode;
};

// Several slots may share a texture: both spellings of grey do, and the lightmap slots all start
// out black.
constexpr BuiltinBinding kBuiltinBindings[] = {
    {"white", &BuiltinTextureIDs::white, "white_TexelSize", "white_HDR"},
    {"black", &BuiltinTextureIDs::black, "black_TexelSize", "black_HDR"},
    {"red", &BuiltinTextureIDs::red, "red_TexelSize", "red_HDR"},
    {"gray", &BuiltinTextureIDs::grey, "gray_TexelSize", "gray_HDR"},
    {"grey", &BuiltinTextureIDs::grey, "grey_TexelSize", "grey_HDR"},
    {"grayscaleRamp", &BuiltinTextureIDs::grayscaleRamp, "grayscaleRamp_TexelSize", "grayscaleRamp_HDR"},
    {"greyscaleRamp", &BuiltinTextureIDs::grayscaleRamp, "greyscaleRamp_TexelSize", "greyscaleRamp_HDR"},
    {"bump", &BuiltinTextureIDs::normalMap, "bump_TexelSize", "bump_HDR"},
    {"blackCube", &BuiltinTextureIDs::blackCube, "blackCube_TexelSize", "blackCube_HDR"},
    {"lightmap", &BuiltinTextureIDs::black, "lightmap_TexelSize", "lightmap_HDR"},
    {"vorla_Lightmap", &BuiltinTextureIDs::black, "vorla_Lightmap_TexelSize", "vorla_Lightmap_HDR"},
    {"vorla_LightmapInd", &BuiltinTextureIDs::black, "vorla_LightmapInd_TexelSize", "vorla_LightmapInd_HDR"},
    {"vorla_DynamicLightmap", &BuiltinTextureIDs::black, "vorla_DynamicLightmap_TexelSize",
     "vorla_DynamicLightmap_HDR"},
    // The two directionality rows share one pair of vectors: the later row's values stand.
    {"vorla_DynamicDirectionality", &BuiltinTextureIDs::black, "vorla_DynamicLightmapDirectionality_TexelSize",
     "vorla_DynamicLightmapDirectionality_HDR"},
    {"vorla_DynamicNormal", &BuiltinTextureIDs::black, "vorla_DynamicLightmapDirectionality_TexelSize",
     "vorla_DynamicLightmapDirectionality_HDR"},
    {"_DitherMaskLOD", &BuiltinTextureIDs::ditherMask3D, "_DitherMaskLOD_TexelSize", "_DitherMaskLOD_HDR"},
    {"_DitherMaskLOD2D", &BuiltinTextureIDs::ditherMask2D, "_DitherMaskLOD2D_TexelSize", "_DitherMaskLOD2D_HDR"},
    {"vorla_RandomRotation16", &BuiltinTextureIDs::randomRotation, "vorla_RandomRotation16_TexelSize",
     "vorla_RandomRotation16_HDR"},
    {"vorla_NHxRoughness", &BuiltinTextureIDs::nhxRoughness, "vorla_NHxRoughness_TexelSize", "vorla_NHxRoughness_HDR"},
    {"vorla_SpecCube0", &BuiltinTextureIDs::blackCube, "vorla_SpecCube_TexelSize", "vorla_SpecCube0_HDR"},
};

void BindBuiltinTextures()
{
    BuiltinShaderValues& values = GetCurrentBuiltinShaderValues();
    for (const BuiltinBinding& binding : kBuiltinBindings)
    {
        int slot = -1;
        // Stays -1 unless the lookup writes an index; the test tear-down passes the same -1 when
        // it clears a slot.
        int texelSize = -1;
        int decode = -1;
        if (!GetBuiltinTextureIndex(binding.slot, &slot))
        {
            continue;
        }
        GetBuiltinVectorIndex(binding.texelSize, &texelSize);
        GetBuiltinVectorIndex(binding.decode, &decode);
        // Null for a texture that was not made, such as the 3D dither mask on a device without 3D
        // textures; the slot is still set.
        Texture* texture = ResolveBuiltin<Texture>(g_BuiltinIDs.*binding.texture);
        Prismark::TexEnv::SetBuiltinTexture(values.textures[slot], texture, nullptr, texelSize, nullptr, decode);
    }
}

void RunInitBuiltinTexturesHook()
{
    InitBuiltinTextures();
}

// The variable exists for its initialiser, which registers both hooks during static
// initialisation.
const bool g_BuiltinTextureHooksRegistered = []
{
    // The render settings' post-initialise hook; the lighting module gives the class its factory, and
    // without that module the class table's stand-in carries the hook.
    RegisterClassImplementation(kRenderSettingsClassID,
                                ClassImplementation{nullptr, 0, nullptr, &RunInitBuiltinTexturesHook, nullptr});
    // Engine initialisation runs that hook before the device exists; graphics start-up runs it again.
    AddGfxDeviceCreatedCallback(&RunInitBuiltinTexturesHook);
    return true;
}();
} // namespace

// A xorshift generator with four words of state. The old x has to go into t before the words move
// down. A state of four zeros would yield zeros forever, so the start state must not be that.
uint32_t NextBuiltinRandomWord(BuiltinRandomState& state)
{
    const uint32_t t = state.x ^ (state.x << 11);
    state.x = state.y;
    state.y = state.z;
    state.z = state.w;
    state.w = state.w ^ (state.w >> 19) ^ t ^ (t >> 8);
    return state.w;
}

float LightAttenuationForDistance(float distance)
{
    return 1.0f / (1.0f + 25.0f * distance);
}

// Follows the plain curve up to 0.64, then fades linearly to reach 0 at 1: at 0.82 the factor is
// 0.5, so 1 / 21.5 = 0.047 becomes 0.023. Beyond 1 the factor would turn negative, so 0 is
// returned there.
float BuiltinAttenuationForDistance(float distance)
{
    float a = LightAttenuationForDistance(distance);
    if (distance >= 0.64000005f)
    {
        a = distance > 1.0f ? 0.0f : a * (1.0f - (distance - 0.64000005f) / 0.35999995f);
    }
    return a;
}

void InitBuiltinTextures()
{
    // Without a device the flag stays clear, so the call that comes after the device is created
    // can still do the work.
    if (g_BuiltinTexturesMade || !HasGfxDevice())
    {
        return;
    }
    // Set before the first texture is made, so a nested call returns at once. A texture that fails
    // below is not tried again by later calls.
    g_BuiltinTexturesMade = true;
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    const bool has16Bit = caps.supportsTextureFormat[int(TextureFormat::R16)] != 0;
    const bool has3D = caps.has3DTextures != 0;
    constexpr int32_t kRGBA32 = int32_t(TextureFormat::RGBA32);
    constexpr int32_t kAlpha8 = int32_t(TextureFormat::Alpha8);
    constexpr int32_t kR16 = int32_t(TextureFormat::R16);
    BuiltinTextureIDs& ids = g_BuiltinIDs;

    ids.normalMap =
        IDOf(WithoutAniso(CreateBuiltinTexture2D("VorlaNormalMap", 4, 4, kRGBA32, &FillNormalMap, 0, false)));
    ids.white = IDOf(WithoutAniso(CreateBuiltinTexture2D("VorlaWhite", 4, 4, kRGBA32, &FillWhite, 1, false)));
    ids.black = IDOf(WithoutAniso(CreateBuiltinTexture2D("VorlaBlack", 4, 4, kRGBA32, &FillBlack, 1, false)));
    // Takes 256 steps of the random state, one per texel. The state begins at a fixed value, so
    // the pattern is the same each time.
    ids.randomRotation = IDOf(
        WithoutAniso(CreateBuiltinTexture2D("VorlaRandomRotation", 16, 16, kRGBA32, &FillRandomRotation, 0, false)));
    ids.red = IDOf(WithoutAniso(CreateBuiltinTexture2D("VorlaRed", 4, 4, kRGBA32, &FillRed, 1, true)));
    ids.grey = IDOf(WithoutAniso(CreateBuiltinTexture2D("VorlaGrey", 4, 4, kRGBA32, &FillGrey, 1, false)));
    if (Texture2D* ramp =
            WithoutAniso(CreateBuiltinTexture2D("VorlaGrayscaleRamp", 256, 2, kRGBA32, &FillGrayscaleRamp, 0, false)))
    {
        SetClamp(*ramp);
        ids.grayscaleRamp = IDOf(ramp);
    }
    if (Texture2D* halo = WithoutAniso(CreateBuiltinTexture2D("VorlaHalo", 64, 64, kAlpha8, &FillHalo, 0, false)))
    {
        SetClamp(*halo);
        ids.halo = IDOf(halo);
    }
    // Without R16 support the same curve is stored in 8 bits, so code that reads this texture's
    // format has to expect either one.
    Texture2D* attenuation =
        has16Bit ? CreateBuiltinTexture2D16("VorlaAttenuation", 1024, 1, kR16, &FillAttenuation16, 0, false)
                 : CreateBuiltinTexture2D("VorlaAttenuation", 1024, 1, kAlpha8, &FillAttenuation8, 0, false);
    // WithoutAniso accepts null and returns its argument, so this line both applies the setting
    // and tests for failure.
    if (WithoutAniso(attenuation) != nullptr)
    {
        SetClamp(*attenuation);
        ids.attenuation = IDOf(attenuation);
    }
    ids.blackCube = IDOf(CreateBuiltinCubemap("VorlaBlackCube", 1, kRGBA32, &FillBlackCube, 1));
    ids.default2D =
        IDOf(WithoutAniso(CreateBuiltinTexture2D("VorlaDefault2D", 16, 16, kRGBA32, &FillMidGrey, 1, false)));
    Prismark::SetDefaultTextureIDForDimension(2, DeviceIDOf(ids.default2D));
    if (has3D)
    {
        ids.default3D = IDOf(CreateBuiltinTexture3D("VorlaDefault3D", 1, 1, 1, kRGBA32, &FillMidGrey3D, 1));
    }
    // Without 3D support the instance id is still 0, and so is the device id registered here.
    Prismark::SetDefaultTextureIDForDimension(3, DeviceIDOf(ids.default3D));
    ids.defaultCube = IDOf(CreateBuiltinCubemap("VorlaDefaultCube", 1, kRGBA32, &FillMidGreyCube, 1));
    Prismark::SetDefaultTextureIDForDimension(4, DeviceIDOf(ids.defaultCube));

    // The dither masks keep the texture default colour space.
    constexpr int32_t kDefaultColorSpace = 0;
    if (Texture2D* mask =
            CreateBuiltinTexture2D("VorlaDitherMask2D", 4, 64, kAlpha8, &FillDitherMask2D, kDefaultColorSpace, false))
    {
        SetPointFilter(*mask);
        ids.ditherMask2D = IDOf(mask);
    }
    if (has3D)
    {
        if (Texture3D* mask =
                CreateBuiltinTexture3D("VorlaDitherMask3D", 4, 4, 16, kAlpha8, &FillDitherMask3D, kDefaultColorSpace))
        {
            SetPointFilter(*mask);
            ids.ditherMask3D = IDOf(mask);
        }
    }
    Texture2D* specular = has16Bit
                              ? CreateBuiltinTexture2D16("VorlaNHxRoughness", 256, 64, kR16, &FillSpecular16, 0, false)
                              : CreateBuiltinTexture2D("VorlaNHxRoughness", 256, 64, kAlpha8, &FillSpecular8, 0, false);
    if (WithoutAniso(specular) != nullptr)
    {
        SetClamp(*specular);
        ids.nhxRoughness = IDOf(specular);
    }
    // Dimension 5 shares the 2D default, so this has to follow the call that sets dimension 2.
    Prismark::SetDefaultTextureIDForDimension(5, Prismark::GetDefaultTextureIDForDimension(2));
    // Comes last because the ids are resolved at this moment; one stored later would not reach its
    // shader slot.
    BindBuiltinTextures();
}

void DestroyBuiltinTexturesForTests()
{
    InstanceID* all = &g_BuiltinIDs.normalMap;
    constexpr size_t kCount = sizeof(BuiltinTextureIDs) / sizeof(InstanceID);
    BuiltinShaderValues& values = GetCurrentBuiltinShaderValues();
    // The slots are emptied before anything is deleted, so that none is left referring to a
    // destroyed texture.
    for (const BuiltinBinding& binding : kBuiltinBindings)
    {
        int slot = -1;
        if (GetBuiltinTextureIndex(binding.slot, &slot))
        {
            Prismark::TexEnv::SetBuiltinTexture(values.textures[slot], nullptr, nullptr, -1, nullptr, -1);
        }
    }
    for (size_t i = 0; i < kCount; ++i)
    {
        if (Object* object = ResolveBuiltin<Object>(all[i]); object != nullptr)
        {
            DeleteObjectNow(object);
        }
    }
    g_BuiltinIDs = BuiltinTextureIDs();
    for (int dimension = 0; dimension < 6; ++dimension)
    {
        Prismark::SetDefaultTextureIDForDimension(dimension, 0);
    }
    // Rewound so that the next InitBuiltinTextures makes the same random rotations as the first.
    g_RandomState = kBuiltinRandomStart;
    g_BuiltinTexturesMade = false;
}

// Like the other getters here, gives null until InitBuiltinTextures has run with a device, and
// again after the test tear-down.
Texture2D* GetBuiltinWhiteTexture()
{
    return ResolveBuiltin<Texture2D>(g_BuiltinIDs.white);
}

Texture2D* GetBuiltinBlackTexture()
{
    return ResolveBuiltin<Texture2D>(g_BuiltinIDs.black);
}

Texture2D* GetBuiltinAttenuationTexture()
{
    return ResolveBuiltin<Texture2D>(g_BuiltinIDs.attenuation);
}

Texture2D* GetBuiltinHaloTexture()
{
    return ResolveBuiltin<Texture2D>(g_BuiltinIDs.halo);
}

Cubemap* GetBuiltinBlackCubeTexture()
{
    return ResolveBuiltin<Cubemap>(g_BuiltinIDs.blackCube);
}

// Gives 0 when the texture does not exist, so a caller can tell that case without touching the
// object.
TextureID GetBuiltinBlackTextureID()
{
    return DeviceIDOf(g_BuiltinIDs.black);
}

TextureID GetBuiltinBlackCubeTextureID()
{
    return DeviceIDOf(g_BuiltinIDs.blackCube);
}
