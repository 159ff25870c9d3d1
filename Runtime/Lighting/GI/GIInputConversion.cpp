/*
 * Turns engine lights into GI input lights and the ambient surroundings into a cube of six faces
 * of RGBA floats. Converted lights point to one falloff table, built on first use and shared until
 * it is released, so they must not be used beyond that release. The environment is either a skybox
 * rendered face by face, three ambient colours or one flat colour. The first two pass through a
 * pixel buffer and ConvertGIEnvironmentFace, while the flat colour is written straight into the
 * cube.
 */
#include "Runtime/Lighting/GI/GIInputConversion.h"

#include "Platform/GIKit/InputLight.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/SkyboxDrawing.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Distances on a scale where the falloff ends at 1, from far to near; they fill table entries 2 to
// 14. GIFalloff takes squares, so each is squared before use.
const float kGIFalloffSampleDistances[13] = {0.68138516f, 0.53452247f, 0.44320264f, 0.37796447f, 0.32732683f,
                                             0.2857143f,  0.25f,       0.21821789f, 0.18898223f, 0.1611646f,
                                             0.13363062f, 0.10482848f, 0.07142857f};

namespace
{
VorlaGI::FalloffTable* g_FalloffTable = nullptr;

constexpr float kDegreesToRadians = 2.0f * 3.1415927f / 360.0f;

// The render-texture formats the capture renders into.
constexpr int32_t kCaptureTargetARGB32 = 0;
constexpr int32_t kCaptureTargetARGBHalf = 2;

// Right, up and back rows of each face's view, +X, -X, +Y, -Y, +Z, -Z.
const Vector3f kFaceAxes[6][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

// The six-sided pass that faces each capture direction.
constexpr int32_t kSixSidedPassOfFace[6] = {2, 3, 4, 5, 0, 1};

void FillFace(float* cube, int32_t resolution, int32_t face, const float rgba[4])
{
    // The faces lie one after another: at resolution 4, face 2 starts at float 2 x 16 x 4 = 128.
    // Widening to size_t before multiplying keeps large cubes from overflowing int32.
    float* texel = cube + size_t(face) * size_t(resolution) * size_t(resolution) * 4;
    for (int64_t i = 0; i < int64_t(resolution) * resolution; ++i, texel += 4)
    {
        std::memcpy(texel, rgba, sizeof(float) * 4);
    }
}

// The byte a colour becomes in an 8-bit face: clamped, times 255, rounded.
uint8_t ToByte(float value)
{
    // Clamping comes first so that the rounded value fits a byte: 0.5 becomes 127.5 + 0.5 = 128,
    // and 1.6 becomes 255.
    return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// The colour goes through an 8-bit image, so a scaled channel above 1 is cut to 1: 0.8 at
// intensity 2 is stored as 255.
bool ConvertFlatColour(const ColorRGBAf& colour, float intensity, int32_t resolution, int32_t face, float* cube)
{
    PixelBuffer pixels(resolution, resolution, TextureFormat::ARGB32);
    if (!pixels.HasData())
    {
        return false;
    }
    const ColorRGBAf scaled = colour * intensity;
    // Alpha comes first because ConvertGIEnvironmentFace reads red, green and blue from bytes 1 to
    // 3.
    const uint8_t argb[4] = {ToByte(scaled.a), ToByte(scaled.r), ToByte(scaled.g), ToByte(scaled.b)};
    for (int32_t y = 0; y < resolution; ++y)
    {
        uint8_t* row = pixels.data + size_t(y) * size_t(pixels.rowBytes);
        for (int32_t x = 0; x < resolution; ++x)
        {
            std::memcpy(row + size_t(x) * 4, argb, 4);
        }
    }
    // The intensity is already in the bytes; passing it again here would apply it twice.
    return ConvertGIEnvironmentFace(pixels, 1.0f, face, resolution, cube);
}

// The sun as the capture lights the sky: its direction, no colour.
void SetupCaptureSun(GfxDevice& device, const RenderSettings& settings)
{
    SetupSkyboxSun(device);
    Vector3f direction(0.0f, 0.0f, -1.0f);
    if (const Light* sun = settings.GetSun())
    {
        const Vorla::GameObject* object = sun->GetGameObjectPtr();
        if (const Transform* transform = object != nullptr ? GetTransformOf(*object) : nullptr)
        {
            direction = transform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
        }
    }
    // Set after SetupSkyboxSun so that these two values are the ones in force when the sky is
    // drawn. The zero w marks a direction rather than a position.
    SetBuiltinVectorByName("_WorldSpaceLightPos0", Vector4f(direction.x, direction.y, direction.z, 0.0f));
    SetBuiltinVectorByName("_LightColor0", Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
}

bool CaptureSkybox(Material& skybox, const RenderSettings& settings, int32_t resolution, float* cube)
{
    if (!HasGfxDevice())
    {
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    // A frame is opened only when none is running, and only a frame opened here is ended, so a
    // capture inside a caller's frame leaves that frame open.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            device.EndFrame();
            return false;
        }
    }
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    const int32_t readWrite = linear ? 2 : 1;
    RenderTexture* target = nullptr;
    TextureFormat readFormat = TextureFormat::ARGB32;
    // A half-float target keeps sky values above 1, and is read back as four 32-bit floats. The
    // 8-bit target is the fallback when the format is unsupported or no buffer was obtained. The
    // read format must be changed along with the target, since it decides how the texels are
    // decoded.
    if (GetGraphicsCaps().supportsRenderTextureFormat[kCaptureTargetARGBHalf])
    {
        target =
            GetRenderBufferManager().GetTempBuffer(resolution, resolution, 1, kCaptureTargetARGBHalf, 0, readWrite, 1);
        readFormat = TextureFormat::ARGBFloat128;
    }
    if (target == nullptr)
    {
        target =
            GetRenderBufferManager().GetTempBuffer(resolution, resolution, 1, kCaptureTargetARGB32, 0, readWrite, 1);
        readFormat = TextureFormat::ARGB32;
    }
    bool captured = target != nullptr;
    if (captured)
    {
        // The target, sRGB write and front-face flip are put back in reverse order after the loop.
        // A failed face only ends the loop, so the restoring and the release of the buffer still
        // run.
        RenderTexture* previousTarget = RenderTexture::GetActive();
        const bool previousSRGB = device.GetSRGBWrite();
        const bool previousFlip = device.GetFrontFaceFlip();
        {
            DeviceMatrixScope savedMatrices(device);
            RenderTexture::SetActive(target, 0, -1);
            device.SetSRGBWrite(target->GetSRGB());
            device.SetFrontFaceFlip(!previousFlip);
            Matrix4x4f projection;
            // A 90 degree view with a square aspect covers exactly one cube face, so the six views
            // meet without gaps or overlap.
            projection.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
            device.SetProjectionMatrix(projection);
            SetupCaptureSun(device, settings);
            const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            PixelBuffer pixels(resolution, resolution, readFormat);
            const bool sixSided = IsSixSidedSkybox(skybox);
            for (int32_t face = 0; face < 6 && captured; ++face)
            {
                Matrix4x4f view;
                // The view looks against its back row: face 0 has the back row (-1, 0, 0) and so
                // looks along +X.
                view.SetBasisTransposed(kFaceAxes[face][0], kFaceAxes[face][1], kFaceAxes[face][2]);
                device.SetViewMatrix(view);
                Matrix4x4f world;
                world.SetIdentity();
                device.SetWorldMatrix(world);
                // One target serves all six faces, so the previous face has to be cleared away
                // before the next is drawn.
                device.Clear(kClearAll, clear, 1.0f, 0);
                if (sixSided)
                {
                    DrawSkyboxFacePass(skybox, kSixSidedPassOfFace[face]);
                }
                else
                {
                    DrawSkyboxAllPasses(skybox);
                }
                GfxReadbackImage image;
                image.pixels = pixels.data;
                image.width = resolution;
                image.height = resolution;
                image.rowBytes = pixels.rowBytes;
                image.bytesPerPixel = GetBytesPerPixel(readFormat);
                image.format = int32_t(readFormat);
                // The target and the pixel buffer are reused, so each face is read back and
                // converted before the next is drawn. The first failure stops the capture and
                // leaves the earlier faces already written, so the cube is incomplete when the
                // result is false.
                captured = pixels.HasData() && device.ReadbackTexture(image, 0, 0, resolution, resolution, 0, 0) &&
                           ConvertGIEnvironmentFace(pixels, settings.m_AmbientIntensity, face, resolution, cube);
            }
        }
        device.SetFrontFaceFlip(previousFlip);
        device.SetSRGBWrite(previousSRGB);
        RenderTexture::SetActive(previousTarget, 0, -1);
        GetRenderBufferManager().ReleaseTempBuffer(target);
    }
    if (beganFrame)
    {
        device.EndFrame();
    }
    return captured;
}
} // namespace

// The curve is 1 / (1 + 25 s) for a squared distance s, giving 1 at the light and about 0.138 at
// half range (s = 0.25).
float GIFalloff(float squaredDistance)
{
    constexpr float kFadeStart = 0.64000005f;
    if (squaredDistance > 1.0f)
    {
        return 0.0f;
    }
    float value = 1.0f / (1.0f + 25.0f * squaredDistance);
    // The plain curve would still be 1/26 at the edge. From distance 0.8 (s = 0.64) a linear
    // factor takes it down to 0 at s = 1, so the light ends without a step: at s = 0.82 the factor
    // is about 0.5 and the result about 0.023.
    if (squaredDistance >= kFadeStart)
    {
        value *= 1.0f - (squaredDistance - kFadeStart) / 0.35999995f;
    }
    return value;
}

// Later calls return the same table until ReleaseGIFalloffTable. The caller does not own it. When
// creation fails the result is null, and the next call tries again.
const VorlaGI::FalloffTable* GetGIFalloffTable()
{
    if (g_FalloffTable == nullptr)
    {
        g_FalloffTable = VorlaGI::CreateFalloffTable();
        if (g_FalloffTable == nullptr)
        {
            return nullptr;
        }
        g_FalloffTable->values[0] = 0.0f;
        g_FalloffTable->values[1] = 0.0f;
        for (int i = 0; i < 13; ++i)
        {
            const float s = kGIFalloffSampleDistances[i];
            // The samples run from far to near, so the values rise from about 0.079 in entry 2 to
            // about 0.887 in entry 14.
            g_FalloffTable->values[2 + i] = GIFalloff(s * s);
        }
    }
    return g_FalloffTable;
}

// Lights converted earlier keep the old pointer in their falloff field, so they must be out of use
// by now. Clearing the global makes the next GetGIFalloffTable build a new table.
void ReleaseGIFalloffTable()
{
    VorlaGI::ReleaseFalloffTable(g_FalloffTable);
    g_FalloffTable = nullptr;
}

// False means the light adds nothing to GI. In that case only the type has been written (-1 for an
// unsupported kind) and the other fields keep their old content, so the result must be checked
// before they are used.
bool ConvertLightForGI(const Light& light, VorlaGI::InputLight& input)
{
    int32_t type = -1;
    switch (light.GetType())
    {
        case Light::kTypeSpot:
            type = VorlaGI::kInputLightSpot;
            break;
        case Light::kTypePoint:
            type = VorlaGI::kInputLightPoint;
            break;
        case Light::kTypeDirectional:
            type = VorlaGI::kInputLightDirectional;
            break;
        default:
            input.type = -1;
            return false;
    }
    input.type = type;
    if (light.GetBounceIntensity() == 0.0f)
    {
        return false;
    }
    const Vector3f position = light.GetWorldPosition();
    input.position = Vector4f(position.x, position.y, position.z, 1.0f);
    // This is the way the light shines, along its +z. SetupCaptureSun uses -z instead, because it
    // needs the direction towards the sun.
    Vector3f direction(0.0f, 0.0f, 1.0f);
    if (const Vorla::GameObject* object = light.GetGameObjectPtr())
    {
        if (const Transform* transform = GetTransformOf(*object))
        {
            direction = transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
        }
    }
    input.direction = type == VorlaGI::kInputLightPoint ? Vector4f(0.0f, 0.0f, 0.0f, 0.0f)
                                                        : Vector4f(direction.x, direction.y, direction.z, 0.0f);
    const ColorRGBAf& colour = light.GetColor();
    const float scale = light.GetIntensity() * light.GetBounceIntensity();
    // The intensities are multiplied in before the conversion, so they are treated as gamma-space
    // values like the colour. Scaling afterwards would give a different brightness. Alpha is
    // scaled but not converted.
    input.colour = Vector4f(GammaToLinearSpace(scale * colour.r), GammaToLinearSpace(scale * colour.g),
                            GammaToLinearSpace(scale * colour.b), scale * colour.a);
    input.flags = 0;
    input.range = light.GetRange();
    if (type == VorlaGI::kInputLightSpot)
    {
        // The full cone angle, from degrees to radians.
        const float angle = light.GetSpotAngle() / 360.0f * 2.0f * 3.1415927f;
        input.outerAngle = angle;
        // The tangent works on half the cone, hence the halving and doubling. At any distance the
        // inner cone's radius is 0.71875 of the outer one's: an outer angle of 90 degrees gives 2
        // x atan(0.71875), about 71.4 degrees.
        input.innerAngle = 2.0f * std::atan(std::tan(angle * 0.5f) * 0.71875f);
    }
    else
    {
        input.outerAngle = 0.0f;
        input.innerAngle = 0.0f;
    }
    input.falloff = GetGIFalloffTable();
    return true;
}

bool ConvertGIEnvironmentFace(const PixelBufferRef& pixels, float intensity, int32_t face, int32_t resolution,
                              float* cube)
{
    const bool bytes = pixels.format == TextureFormat::ARGB32;
    const bool floats = pixels.format == TextureFormat::ARGBFloat128;
    // All checks come before the first write, so a rejected face leaves the cube as it was. The
    // image must be square and exactly the face's size, since nothing is resampled.
    if (cube == nullptr || !pixels.HasData() || (!bytes && !floats) || face < 0 || face > 5 || resolution < 1 ||
        pixels.width != resolution || pixels.height != resolution)
    {
        return false;
    }
    const float k = GammaToLinearSpace(intensity);
    // Bytes are treated as gamma-encoded in either colour space. Float texels are already linear
    // when the project renders in linear space, and converting them again would darken the sky.
    const bool convert = bytes || GetActiveColorSpace() != kLinearColorSpace;
    float* out = cube + size_t(face) * size_t(resolution) * size_t(resolution) * 4;
    for (int32_t y = 0; y < resolution; ++y)
    {
        // Rows are found through rowBytes, which may be larger than the width times the texel
        // size.
        const uint8_t* row = pixels.data + size_t(y) * size_t(pixels.rowBytes);
        for (int32_t x = 0; x < resolution; ++x, out += 4)
        {
            float rgb[3];
            if (bytes)
            {
                const uint8_t* texel = row + size_t(x) * 4;
                for (int c = 0; c < 3; ++c)
                {
                    // The factor is 1/255, so byte 255 becomes 1; the offset of 1 skips alpha.
                    rgb[c] = float(texel[1 + c]) * 0.003921569f;
                }
            }
            else
            {
                float texel[4];
                std::memcpy(texel, row + size_t(x) * 16, sizeof(texel));
                rgb[0] = texel[1];
                rgb[1] = texel[2];
                rgb[2] = texel[3];
            }
            for (int c = 0; c < 3; ++c)
            {
                // The intensity was converted on its own, so the product is taken between linear
                // values.
                out[c] = (convert ? GammaToLinearSpace(rgb[c]) : rgb[c]) * k;
            }
            out[3] = 1.0f;
        }
    }
    return true;
}

// The cube must hold 6 x resolution x resolution x 4 floats, for example 98304 at resolution 64.
// Its content counts only when the result is true.
bool CaptureGIEnvironment(int32_t resolution, float* cube)
{
    const RenderSettings* settings = GetRenderSettings();
    if (cube == nullptr || settings == nullptr || resolution < 1)
    {
        return false;
    }
    if (settings->m_AmbientMode == RenderSettings::kAmbientSkybox)
    {
        if (Material* skybox = settings->GetSkyboxMaterial())
        {
            // A failed skybox capture is returned as a failure and does not fall back to the
            // ambient colours. Only a missing material leads on to the flat sky colour.
            return CaptureSkybox(*skybox, *settings, resolution, cube);
        }
    }
    if (settings->m_AmbientMode == RenderSettings::kAmbientTrilight)
    {
        // In the face order +X, -X, +Y, -Y, +Z, -Z, the sky colour goes up, the ground colour down
        // and the equator colour to the four sides.
        const ColorRGBAf* colours[6] = {&settings->m_AmbientEquatorColor, &settings->m_AmbientEquatorColor,
                                        &settings->m_AmbientSkyColor,     &settings->m_AmbientGroundColor,
                                        &settings->m_AmbientEquatorColor, &settings->m_AmbientEquatorColor};
        for (int32_t face = 0; face < 6; ++face)
        {
            if (!ConvertFlatColour(*colours[face], settings->m_AmbientIntensity, resolution, face, cube))
            {
                return false;
            }
        }
        return true;
    }
    // No byte image is involved here, so a product above 1 is kept, unlike in the three-colour
    // case. The sky's scaled alpha is also kept, where ConvertGIEnvironmentFace writes 1.
    const ColorRGBAf sky = settings->m_AmbientSkyColor * settings->m_AmbientIntensity;
    const float texel[4] = {GammaToLinearSpace(sky.r), GammaToLinearSpace(sky.g), GammaToLinearSpace(sky.b), sky.a};
    for (int32_t face = 0; face < 6; ++face)
    {
        FillFace(cube, resolution, face, texel);
    }
    return true;
}
