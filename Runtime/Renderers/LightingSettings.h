#pragma once

// What renderers and the render loops read of the lighting data that the lighting module owns:
// lightmaps, light probes and reflection probes, through small read-only interfaces. Until the
// lighting module installs its own, the defaults answer that there are no lightmaps and no probes.

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstdint>
#include <limits>

class BaseRenderer;
class ShaderTextureSource;

// Third-order spherical harmonics, three colour channels.
constexpr int kLightProbeCoefficientCount = 27;

// A static lightmap: its colour and directional textures.
struct LightmapPair
{
    ShaderTextureSource* color = nullptr;
    ShaderTextureSource* directional = nullptr;
};

// A real-time lightmap with its directionality and normal textures.
struct DynamicLightmapSet
{
    ShaderTextureSource* lightmap = nullptr;
    ShaderTextureSource* directionality = nullptr;
    ShaderTextureSource* normal = nullptr;
};

class ILightmapSettings
{
public:
    virtual ~ILightmapSettings() = default;

    virtual int32_t GetLightmapsMode() const { return 0; }

    // The mode the lightmaps are drawn with, which the quality or the platform may lower.
    virtual int32_t GetLightmapsModeForRendering() const { return 0; }

    virtual int32_t GetDirectionalMode() const { return 0; }

    virtual int32_t GetLightmapCount() const { return 0; }

    // `index` is below the count.
    virtual LightmapPair GetLightmap(int32_t) const { return {}; }

    virtual LightmapPair GetDefaultLightmap() const { return {}; }

    virtual int32_t GetDynamicLightmapCount() const { return 0; }

    virtual DynamicLightmapSet GetDynamicLightmap(int32_t) const { return {}; }

    virtual DynamicLightmapSet GetDefaultDynamicLightmap() const { return {}; }

    // The light-probe asset holds at least one probe.
    virtual bool HasLightProbes() const { return false; }

    // The second block of probe data is present.
    virtual bool HasSecondProbeData() const { return false; }

    // The probes interpolated at `position`; `tetrahedron` is the caller's cached start and is
    // updated. False when there is nothing to interpolate.
    virtual bool InterpolateLightProbes(const Vector3f& /*position*/, int32_t& /*tetrahedron*/,
                                        float* /*coefficients*/) const
    {
        return false;
    }

    // The stored coefficients of probe `index`; false for an index without them.
    virtual bool GetProbeCoefficients(int32_t /*index*/, float* /*coefficients*/) const { return false; }

    // The decode values of the first lightmap in `colorSpace`; zero without lightmaps.
    virtual Vector4f GetFirstLightmapDecodeValues(ColorSpace) const { return Vector4f(0.0f, 0.0f, 0.0f, 0.0f); }
};

// One probe as the shaders receive it: its influence box, its cube map and the decode values of
// that map, the point the map was captured from and whether lookups project onto the box.
struct ReflectionProbeData
{
    Vector3f boxCenter = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f boxExtents = Vector3f(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                                   std::numeric_limits<float>::infinity());
    // The device id of the map; `source` is what the render loops bind.
    uint64_t texture = 0;
    ShaderTextureSource* source = nullptr;
    Vector4f hdrDecodeValues = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    Vector3f probePosition = Vector3f(0.0f, 0.0f, 0.0f);
    // 1.0 when lookups project onto the box, else 0.0.
    float boxProjection = 0.0f;
};

// The two reflection probes that light a renderer and the weight of the first.
struct ReflectionProbeBlendInfo
{
    ReflectionProbeData probes[2];
    float blend = 0.0f;
};

class IReflectionProbes
{
public:
    virtual ~IReflectionProbes() = default;

    // Fills `out` for the renderer, its world bounds, its probe anchor (a transform's instance id,
    // 0 for none) and its probe usage.
    virtual void GetRendererProbes(const BaseRenderer& renderer, const AABB& worldBounds, int32_t anchor, int32_t usage,
                                   ReflectionProbeBlendInfo& out) const = 0;

    // What a renderer that uses no probes receives; false leaves the render loop's own default.
    virtual bool GetDefaultProbes(ReflectionProbeBlendInfo& /*out*/) const { return false; }
};

// The installed settings, or the defaults when none is installed.
const ILightmapSettings& GetLightmapSettings();
// Null restores the defaults. Not owned.
void SetLightmapSettings(const ILightmapSettings* settings);
// Null until the lighting module installs its manager.
const IReflectionProbes* GetReflectionProbes();
void SetReflectionProbes(const IReflectionProbes* probes);
