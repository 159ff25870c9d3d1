#pragma once

// What the light pre-pass and deferred shading loops share inside the render-loop library: their
// constants, interned names, temporaries, per-object set-up, the geometry pass both draw their
// nodes with and the light drawing of one render.

#include "Runtime/Camera/RenderLoops/RenderLoopDispatch.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"

#include <cstdint>

class GfxDevice;
class ReflectionProbeTracker;
class RenderTexture;
class Shader;
class SphericalHarmonicsTracker;
class Texture2D;
struct DeferredLightSetup;
struct LayerStencilTable;
struct RenderLoop;
struct RenderNode;

namespace DeferredLoopSteps
{
constexpr int32_t kPointFilter = 0;
constexpr int32_t kColorFormatARGB32 = 0;
constexpr int32_t kColorFormat10Bit = 8;
constexpr int32_t kDepthWithStencil = 2;
constexpr uint32_t kClearFlagsNothing = 4;
constexpr uint32_t kGeometryStencilWriteMask = 0xEF;
constexpr int32_t kRendererGLES20 = 8;
constexpr int32_t kRendererGLES30 = 11;
constexpr int32_t kNoLightmap = 0xFFFE;

// Names interned on first use, and again once the shader globals were cleaned up since.
struct DeferredLoopNames
{
    DeferredLoopNames();

    FastPropertyName cameraDepthTexture;
    FastPropertyName cameraNormalsTexture;
    FastPropertyName cameraDepthNormalsTexture;
    FastPropertyName gBuffer[4];
    int ambient = 0;
    int lightmapFade = 0;
    int shadowFadeCenterAndType = 0;
};

// Looked up again whenever the kept ids have gone stale.
const DeferredLoopNames& Names();

void ExecuteCameraEvent(RenderLoop& loop, int32_t event);
// The render settings' ambient colour into "vorla_Ambient", from sRGB in linear colour space.
void SetDeferredAmbient();
// Begins the shadow system's run on the loop's cull results (none outside a camera's render), then
// the shadow fade centre and type and the lightmap fade vector into the device; the vector back.
Vector4f SetShadowFades(const RenderLoop& loop);
// The whole vector in lightmaps mode 1, else with 1 in z and w.
void SetLightmapFadeForMode(const Vector4f& fade, int32_t lightmapsMode);
// A named, created, point-filtered temporary without anti-aliasing; none when the pool refuses.
RenderTexture* TakeTarget(int32_t width, int32_t height, int32_t depthFormat, int32_t colorFormat, uint32_t flags,
                          int32_t readWrite, const char* name);
void ClearTarget(uint32_t flags, float r, float g, float b, float a);
int32_t PathSubShader(const Shader* shader, bool prePass);
bool PassHasLightMode(const Shader& shader, int32_t subShader, int32_t pass, int32_t lightMode);
int32_t SubShaderPassCount(const Shader& shader, int32_t subShader);
int32_t NodeSubShader(const RenderNode& node, bool prePass);
const InternedStencilState* DisabledStencilState(GfxDevice& device);
// "_CameraDepthTexture" with the target's size, where the device has depth textures.
void SetDepthTextureGlobal(RenderTexture* target, int32_t depthTextureID);
bool MainLightIsShadowedDirectional(const ActiveLights& lights);
void SetGlobalTextureOrDefault(FastPropertyName name, RenderTexture* texture, Texture2D* fallback);
void SetObjectLighting(const RenderNode& node, SphericalHarmonicsTracker& harmonics, ReflectionProbeTracker* probes);
void BindNodeLightmaps(const RenderNode& node);

// What the base pass and the G-buffer pass share: the nodes' subshaders, the leftovers and the
// receiver bounds, the stencil reference per node and the batching.
struct GeometryPass
{
    RenderLoop& loop;
    const LayerStencilTable& table;
    RenderNodeList& leftovers;
    bool& keepShadowMaps;
    MinMaxAABB& receiverBounds;
    bool prePass;
};

void DrawGeometryPass(GeometryPass& pass, RenderNodeList& opaque, int32_t lightMode);
// Every visible light but the main one, then the main light.
void DrawLights(DeferredLightSetup& setup, const ActiveLights& lights);
void PrepareLightSetup(DeferredLightSetup& setup, RenderLoop& loop, RenderTexture* target, const Vector4f& fade,
                       const LayerStencilTable& table, const MinMaxAABB& receiverBounds, bool keepShadowMaps);
} // namespace DeferredLoopSteps
