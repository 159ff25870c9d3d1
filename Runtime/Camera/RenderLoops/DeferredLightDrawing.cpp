/*
 * Draws one light of a deferred render at a time into a shared light target. DrawDeferredLight
 * sets the light's keywords, matrix, cookie and global values, obtains its shadow map, and then
 * draws its shape once or twice under a stencil test that picks the pixels to light. A point or
 * spot light is drawn as a mesh; one that crosses both the near and far planes, and a light of
 * another type, becomes a screen rectangle. State passes through the device's built-in values, the
 * global property sheet, the lighting material and the caller's keyword state, so it must all be
 * in place before the material pass is set.
 */
#include "Runtime/Camera/RenderLoops/DeferredLightDrawing.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/RenderLoopServices.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"

#include <cmath>
#include <limits>

namespace
{
// Stencil bits of the deferred paths beside the four layer bits.
constexpr uint32_t kStencilLightVolume = 16;
// Tested in the second pass of a light with lightmapping mode 1, which skips pixels that carry
// this bit.
constexpr uint32_t kStencilBeyondShadowDistance = 32;
// Splits the two passes of a light with lightmapping mode 1: the first needs the bit set, the
// second needs it clear.
constexpr uint32_t kStencilNotLightmapped = 64;
// Part of the reference value of every lighting pass, so pixels without this bit receive no light.
constexpr uint32_t kStencilDrawn = 128;

constexpr int32_t kLightKindKeywordCount = 5;
constexpr int32_t kLightBufferColorFormat = 0;
constexpr int32_t kPointFilter = 0;

// Built-in value positions, looked up once: the tables are fixed.
struct DeferredLightValueIndexes
{
    int lightMatrix = 0;
    int world2Shadow = 0;
    int lightmapFade = 0;
    int lightShadowData = 0;
    // Kept in the order SetDeferredShadowValues fills them: left and right at -y, then left and
    // right at +y.
    int offsets[4] = {};

    DeferredLightValueIndexes()
    {
        GetBuiltinMatrixIndex("_LightMatrix0", &lightMatrix);
        GetBuiltinMatrixIndex("_World2Shadow", &world2Shadow);
        GetBuiltinVectorIndex("vorla_LightmapFade", &lightmapFade);
        GetBuiltinVectorIndex("_LightShadowData", &lightShadowData);
        GetBuiltinVectorIndex("_ShadowOffsets0", &offsets[0]);
        GetBuiltinVectorIndex("_ShadowOffsets1", &offsets[1]);
        GetBuiltinVectorIndex("_ShadowOffsets2", &offsets[2]);
        GetBuiltinVectorIndex("_ShadowOffsets3", &offsets[3]);
    }
};

// The lookup runs on the first call, not at program start, and later calls share the same constant
// result.
const DeferredLightValueIndexes& ValueIndexes()
{
    static const DeferredLightValueIndexes indexes;
    return indexes;
}

// Gives null for an id of zero, an object that cannot be found or one that is not a Mesh;
// DrawLightGeometry then draws nothing.
Mesh* FindLightVolumeMesh(LightVolumeMesh which)
{
    const int32_t id = GetLightVolumeMeshID(which);
    return id != 0 ? dynamic_cast<Mesh*>(DereferenceInstanceID(id)) : nullptr;
}

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

Matrix4x4f Scaling(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

// Takes its left side by value so that the in-place multiply leaves the caller's matrix alone. The
// result is a times b, so in a chain of products the rightmost matrix acts on the point first.
Matrix4x4f Product(Matrix4x4f a, const Matrix4x4f& b)
{
    a *= b;
    return a;
}

// Where the light's cookie, attenuation and shadow lookups are taken from a world position.
bool ComputeLightMatrix(const ActiveLight& light, Matrix4x4f& out)
{
    switch (light.type)
    {
        case kLightPoint:
            out = light.worldToLocal;
            return true;
        case kLightDirectional:
        {
            // Maps one cookie width, centered on the light's axis, to 0..1. With a cookie size of
            // 10, local x = 5 gives 5 / 10 + 0.5 = 1 and x = -5 gives 0. Depth is flattened to
            // zero. A size of zero puts every point at 0.5 instead of dividing by zero.
            const float inverseSize = light.cookieSize != 0.0f ? 1.0f / light.cookieSize : 0.0f;
            out = Product(Product(Translation(0.5f, 0.5f, 0.0f), Scaling(inverseSize, inverseSize, 0.0f)),
                          light.worldToLocal);
            return true;
        }
        case kLightSpot:
        {
            // A projection from the apex with near 0 and far at the range.
            Matrix4x4f perspective;
            perspective.SetZero();
            const float n = 0.0f;
            const float f = light.range;
            perspective.Get(0, 0) = light.spotCotangent;
            perspective.Get(1, 1) = light.spotCotangent;
            perspective.Get(2, 2) = n - f != 0.0f ? (n + f) / (n - f) : 0.0f;
            perspective.Get(2, 3) = n - f != 0.0f ? 2.0f * n * f / (n - f) : 0.0f;
            perspective.Get(3, 2) = -1.0f;
            // The scale is negative because w is minus the local depth, and the two signs cancel
            // in the divide. With a cotangent of 1, the local point (2, 0, 4) gives x = -0.5 * 2 +
            // 0.5 * -4 = -3 and w = -4, so u = 0.75; a point on the axis gives 0.5.
            out = Product(Product(Product(Translation(0.5f, 0.5f, 0.0f), Scaling(-0.5f, -0.5f, 1.0f)), perspective),
                          light.worldToLocal);
            return true;
        }
        default:
            return false; // area lights keep the previous matrix
    }
}

// Recognizes bounds that nothing was added to, where the minimum is still +infinity or the maximum
// still -infinity on all three axes. One infinite axis is not enough. SetupLightShadows uses this
// to skip the shadow map when there is nothing to receive it.
bool ReceiverBoundsEmpty(const MinMaxAABB& bounds)
{
    const float inf = std::numeric_limits<float>::infinity();
    const bool minEmpty = bounds.m_Min.x == inf && bounds.m_Min.y == inf && bounds.m_Min.z == inf;
    const bool maxEmpty = bounds.m_Max.x == -inf && bounds.m_Max.y == -inf && bounds.m_Max.z == -inf;
    return minEmpty || maxEmpty;
}

// Without a target, the color surface of the depth owner is used, so color and depth come from the
// same texture. The flags say what becomes of the old contents: callers that go on adding lights
// pass 0, and the one that clears at once passes the don't-care flag.
void BindLightTarget(RenderTexture* target, RenderTexture* depthOwner, uint32_t flags)
{
    RenderSurfaceRef color = target != nullptr       ? target->GetColorSurface()
                             : depthOwner != nullptr ? depthOwner->GetColorSurface()
                                                     : nullptr;
    RenderSurfaceRef depth = depthOwner != nullptr ? depthOwner->GetDepthSurface() : nullptr;
    SetRenderTargets(1, &color, depth, target != nullptr ? target : depthOwner, 0, -1, flags);
}

// The pre-pass light buffer, made by the first light of a render.
void MakeLightBuffer(const DeferredLightSetup& setup)
{
    RenderTexture* buffer = GetRenderBufferManager().GetTempBuffer(
        -1, -1, 0, setup.hdr ? RenderTexture::kFormatDefaultHDR : kLightBufferColorFormat, 0, 1, 1);
    if (buffer == nullptr)
    {
        // The caller's target stays null here, so the next pre-pass light tries again.
        return;
    }
    buffer->SetName("Light Buffer");
    buffer->Create();
    buffer->SetFilterMode(kPointFilter);
    *setup.lightTarget = buffer;
    BindLightTarget(buffer, setup.depthOwner, RenderTexture::kFlagDontCareColor);
    // The start value must leave the first light unchanged: zero when lights are added (HDR), one
    // when they are multiplied in. The shading path in DrawDeferredLight picks its blend factors
    // by the same rule.
    const float clear[4] = {setup.hdr ? 0.0f : 1.0f, setup.hdr ? 0.0f : 1.0f, setup.hdr ? 0.0f : 1.0f,
                            setup.hdr ? 0.0f : 1.0f};
    GetGfxDevice().Clear(kClearColor, clear, 1.0f, 0);
}

// Keeps the light kind keywords 0 to 4 exclusive by clearing all five before setting one. An index
// outside that range, such as -1, leaves them all off.
void SetLightKindKeyword(ShaderKeywordState& keywords, int32_t keywordIndex)
{
    for (int32_t k = 0; k < kLightKindKeywordCount; ++k)
    {
        keywords.mask.Disable(k);
    }
    if (keywordIndex >= 0 && keywordIndex < kLightKindKeywordCount)
    {
        keywords.mask.Enable(keywordIndex);
    }
}

// A map rendered for this light alone is returned to the pool when it is not kept.
struct FreshShadowMap
{
    RenderTexture* map = nullptr;

    FreshShadowMap() = default;
    // Not copyable, since two owners of one map would return it to the pool twice.
    FreshShadowMap(const FreshShadowMap&) = delete;
    FreshShadowMap& operator=(const FreshShadowMap&) = delete;

    ~FreshShadowMap()
    {
        if (map != nullptr)
        {
            GetRenderBufferManager().ReleaseTempBuffer(map);
        }
    }
};

void SetDeferredShadowValues(const ActiveLight& light, const ShadowMapResult& result, Material& material)
{
    const DeferredLightValueIndexes& at = ValueIndexes();
    BuiltinShaderValues& values = GetGfxDevice().GetBuiltinValues();
    // Holds the light left in full shadow: a strength of 0.8 gives 0.2. Only x is written here;
    // DrawDeferredLight writes the whole vector again for each pass, with the same x.
    values.vectors[at.lightShadowData].x = 1.0f - light.shadowStrength;
    if ((light.type == kLightSpot || light.type == kLightDirectional) && result.matrixCount > 0)
    {
        values.matrices[at.world2Shadow] = result.matrices[0];
    }
    // Half a texel of the shadow map, so the four offsets sit around the sample point: a width of
    // 1024 gives 0.5 / 1024, about 0.00049. The size stays that of the shadow map even when a
    // screen-space texture replaces it for sampling. An unknown size gives zero offsets.
    const float hx = result.width > 0 ? 0.5f / float(result.width) : 0.0f;
    const float hy = result.height > 0 ? 0.5f / float(result.height) : 0.0f;
    values.vectors[at.offsets[0]] = Vector4f(-hx, -hy, 0.0f, 0.0f);
    values.vectors[at.offsets[1]] = Vector4f(hx, -hy, 0.0f, 0.0f);
    values.vectors[at.offsets[2]] = Vector4f(-hx, hy, 0.0f, 0.0f);
    values.vectors[at.offsets[3]] = Vector4f(hx, hy, 0.0f, 0.0f);
    material.SetTexture(GetDeferredLightProperties().shadowMapTexture, result.map);
}

// The light's shadow map from the cache or freshly rendered, with its values and keywords; the
// shadows-off keyword when the light gets none.
void SetupLightShadows(const DeferredLightSetup& setup, const ActiveLight& light, FreshShadowMap& fresh)
{
    const IRenderLoopShadows& shadows = GetRenderLoopShadows();
    ShaderKeywordState& keywords = *setup.keywords;
    GfxDevice& device = GetGfxDevice();
    // Leaves before any device state is touched, so nothing has to be restored on this path.
    if (light.shadowType == 0 || ReceiverBoundsEmpty(setup.receiverBounds) || setup.qualityShadows == 0)
    {
        shadows.ClearShadowKeywords(keywords);
        return;
    }
    // The lowered shadow type lives in a copy that serves the keywords alone; the cache and the
    // map rendering get the light as it came.
    ActiveLight shadowed = light;
    if (setup.qualityShadows == 1)
    {
        shadowed.shadowType = 1;
    }
    shadows.SetShadowKeywords(keywords, shadowed, false, shadowed.shadowType == 2);
    // Rendering a map starts from the loop's own view and with the stencil test off. The saved
    // view and projection are put back at the end, whether or not a map was obtained.
    device.SetViewMatrix(setup.loop->viewMatrix);
    device.SetStencilState(setup.disabledStencil, 0);

    ShadowMapResult result;
    // The cache is asked first, and a map is rendered only on a miss. If that fails too, the map
    // is cleared so that the light is drawn with the shadow keywords off.
    const bool cached = setup.shadowMapCache != nullptr && setup.shadowMapCache->FindShadowMap(light, result);
    if (!cached && !shadows.RenderShadowMap(light, setup.receiverBounds.ToAABB(), result))
    {
        result.map = nullptr;
    }
    if (result.map == nullptr)
    {
        shadows.ClearShadowKeywords(keywords);
    }
    else
    {
        // A copy, so that the collected screen-space texture can stand in for sampling while
        // `result` keeps the real map, which is the one stored or released below.
        ShadowMapResult drawn = result;
        if (light.type == kLightDirectional)
        {
            // The cascade values come with the keywords once the map's matrices exist; a fresh
            // map is sampled in screen space.
            shadows.SetShadowKeywords(keywords, shadowed, false, shadowed.shadowType == 2);
            if (!cached)
            {
                if (RenderTexture* collected = shadows.CollectScreenSpaceShadows(light, result))
                {
                    drawn.map = collected;
                }
            }
        }
        SetDeferredShadowValues(light, drawn, *setup.lightingMaterial);
        if (!cached)
        {
            // Directional maps are never kept: no device here can keep them.
            if (setup.keepShadowMaps && light.type != kLightDirectional && setup.shadowMapCache != nullptr)
            {
                // The cache takes the map over and `fresh` stays empty; filling both would return
                // a map to the pool that the cache still hands out.
                setup.shadowMapCache->StoreShadowMap(light, result);
            }
            else
            {
                // Released when the caller's FreshShadowMap goes out of scope, after the light's
                // passes have sampled it.
                fresh.map = result.map;
            }
            if (setup.path == kDeferredLightPrePass)
            {
                // Rendering the map moved the device to another target. The flags are 0 because
                // the buffer already holds the light of earlier draws. The shading path does its
                // own rebinding in DrawDeferredLight.
                BindLightTarget(*setup.lightTarget, setup.depthOwner, 0);
            }
        }
    }
    device.SetProjectionMatrix(setup.savedProjection);
    device.SetViewMatrix(setup.savedView);
    UpdateDeviceFrustumPlanes(device);
    device.SetOddNegativeScale(false);
}

// Applies the same test and operations to front and back faces. Mind the argument order: pass,
// stencil fail, then depth fail. Both masks are cut to eight bits.
void SetStencil(GfxDevice& device, uint32_t readMask, uint32_t writeMask, uint8_t compare, uint8_t passOp,
                uint8_t failOp, uint8_t depthFailOp, int32_t reference)
{
    StencilStateDesc desc;
    desc.stencilEnable = 1;
    desc.readMask = uint8_t(readMask);
    desc.writeMask = uint8_t(writeMask);
    desc.stencilFuncFront = desc.stencilFuncBack = compare;
    desc.stencilPassOpFront = desc.stencilPassOpBack = passOp;
    desc.stencilFailOpFront = desc.stencilFailOpBack = failOp;
    desc.stencilZFailOpFront = desc.stencilZFailOpBack = depthFailOp;
    device.SetStencilState(device.CreateStencilState(desc), reference);
}

void SetRasterAndDepth(GfxDevice& device, int32_t cull, uint8_t depthFunc)
{
    RasterStateDesc raster;
    raster.cullMode = cull;
    device.SetRasterState(device.CreateRasterState(raster));
    DepthStateDesc depth;
    // Light shapes must not write depth, because later lights are tested against the same scene
    // depth.
    depth.depthWrite = 0;
    depth.depthFunc = depthFunc;
    device.SetDepthState(device.CreateDepthState(depth));
}

// The mask has one bit per channel: 0 draws to the stencil alone, 15 writes all four channels.
void SetColorWrites(GfxDevice& device, uint32_t mask)
{
    BlendStateDesc blend;
    blend.renderTargetWriteMask = mask;
    device.SetBlendState(device.CreateBlendState(blend), 0.0f);
}

bool IsVolumeLight(const ActiveLight& light)
{
    return light.type == kLightPoint || light.type == kLightSpot;
}
} // namespace

// Draws the light's shape with whatever pass, stencil, raster and depth state is current, so all
// of these must be set beforehand. It serves both the stencil marking and the lighting passes.
void DrawLightGeometry(const RenderLoop& loop, const ActiveLight& light, const Vector3f& position,
                       const Matrix4x4f& localToWorld, bool asQuad)
{
    GfxDevice& device = GetGfxDevice();
    if (asQuad || !IsVolumeLight(light))
    {
        if (loop.camera == nullptr)
        {
            return;
        }
        Camera& camera = *loop.camera;
        const float nearPlane = camera.GetProjectionNear();
        // Puts the device's view and projection back on return, so the orthographic matrix below
        // does not leak into the next draw.
        DeviceViewProjectionScope scope(device);
        const Rectf& r = light.screenRect;
        const float corners[4][2] = {
            {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
        Vector3f rays[4];
        for (int i = 0; i < 4; ++i)
        {
            // Taken slightly beyond the near plane, by a factor of 1.001. The corners run around
            // the rectangle in the order the quad needs.
            rays[i] = camera.ViewportToCameraPoint(Vector3f(corners[i][0], corners[i][1], nearPlane * 1.001f));
        }
        LoadFullScreenOrthoMatrix(kFullScreenOrthoNoHalfTexelOffset, device, 0.0f, camera.GetProjectionFar());
        // The shader reads the normal as the view ray through the corner.
        device.ImmediateBegin(kPrimitiveQuads, nullptr);
        for (int i = 0; i < 4; ++i)
        {
            // In immediate mode a normal belongs to the vertex that follows it, so it must come
            // first.
            device.ImmediateNormal(rays[i].x, rays[i].y, rays[i].z);
            device.ImmediateVertex(corners[i][0], corners[i][1], 0.0f);
        }
        device.ImmediateEnd();
        return;
    }

    ShaderChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, 0);
    bindings.Bind(kShaderChannelNormal, 2);
    Matrix4x4f world;
    Mesh* mesh = nullptr;
    if (light.type == kLightPoint)
    {
        world.SetTranslate(position);
        // Only position and range matter for a sphere, so the light's rotation is left out.
        world.Get(0, 0) = world.Get(1, 1) = world.Get(2, 2) = light.range;
        // The finer sphere is used once the light covers more than a quarter of the view's height,
        // where a coarse outline would show.
        mesh = FindLightVolumeMesh(light.screenRect.height > 0.25f ? kLightVolumeFineSphere : kLightVolumeCoarseSphere);
    }
    else
    {
        // Half the width of the cone at full range: a range of 10 with a cotangent of 2 gives 5.
        // The pyramid is stretched by this sideways and by the range along the light's axis. It
        // relies on a light matrix without scale, or the range would be scaled twice.
        const float e = light.spotCotangent != 0.0f ? light.range / light.spotCotangent : 0.0f;
        world = localToWorld;
        world.Scale(Vector3f(e, e, light.range));
        mesh = FindLightVolumeMesh(kLightVolumePyramid);
    }
    if (mesh == nullptr)
    {
        return; // the built-in resources reported the missing mesh
    }
    DrawMeshNow(bindings, *mesh, world, -1, 1);
}

// A spot light without a cookie gets the default one. Other lights without a cookie return early,
// and the material keeps the texture it had. An id that does not lead to a Texture sets the slot
// to null.
void SetLightCookie(const ActiveLight& light, Material& material)
{
    int32_t cookie = light.cookie;
    if (cookie == 0 && light.type == kLightSpot)
    {
        cookie = GetDeferredLightManager().GetDefaultSpotCookie();
    }
    if (cookie == 0)
    {
        return;
    }
    material.SetTexture(GetDeferredLightProperties().lightTexture0,
                        dynamic_cast<Texture*>(DereferenceInstanceID(cookie)));
}

void DrawDeferredLight(const DeferredLightSetup& setup, const ActiveLight& light)
{
    if (setup.loop == nullptr || setup.lightingMaterial == nullptr || setup.keywords == nullptr ||
        setup.layerTable == nullptr || setup.lightTarget == nullptr)
    {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    Material& material = *setup.lightingMaterial;
    const DeferredLightProperties& names = GetDeferredLightProperties();
    const DeferredLightValueIndexes& at = ValueIndexes();
    const int32_t lightmapClass = light.lightmappingMode;
    const Matrix4x4f& localToWorld = light.localToWorldNoScale;
    const Vector3f position = localToWorld.GetPosition();
    const Vector3f direction = localToWorld.GetAxis(2);

    // Made on demand, so a pre-pass render without lights allocates no buffer.
    if (setup.path == kDeferredLightPrePass && *setup.lightTarget == nullptr)
    {
        MakeLightBuffer(setup);
    }
    SetLightKindKeyword(*setup.keywords, light.keywordIndex);
    Matrix4x4f lightMatrix;
    // For a light type without a matrix, the built-in value keeps what an earlier light left
    // there.
    if (ComputeLightMatrix(light, lightMatrix))
    {
        device.GetBuiltinValues().matrices[at.lightMatrix] = lightMatrix;
    }
    SetLightCookie(light, material);

    // A volume that crosses the near plane loses front faces and one that crosses the far plane
    // loses back faces. With both cut, neither side covers all the pixels, so the light's screen
    // rectangle is drawn instead.
    const bool quad = (light.intersectsNearPlane && light.intersectsFarPlane) || light.type == kLightDirectional;
    if (Prismark::PropertySheet* globals = Prismark::GetGlobalPropertySheet())
    {
        // The w of the light position carries one over the range squared, so a range of 10 gives
        // 0.01. A zero range gives zero.
        const float inverseRangeSquared = light.range != 0.0f ? 1.0f / (light.range * light.range) : 0.0f;
        globals->SetFloat(names.lightAsQuad, quad ? 1.0f : 0.0f);
        globals->SetVector(names.lightPos, Vector4f(position.x, position.y, position.z, inverseRangeSquared));
        globals->SetVector(names.lightDir, Vector4f(direction.x, direction.y, direction.z, 0.0f));
        const ColorRGBAf& c = light.finalColor;
        globals->SetVector(names.lightColor, Vector4f(c.r, c.g, c.b, c.a));
    }
    material.SetTexture(names.lightTextureB0, GetBuiltinAttenuationTexture());

    // Declared at function scope so that the map outlives the draws below; in an inner scope it
    // would go back to the pool while still in use.
    FreshShadowMap fresh;
    SetupLightShadows(setup, light, fresh);

    if (setup.path == kDeferredLightShading && *setup.lightTarget != nullptr &&
        RenderTexture::GetActive() != *setup.lightTarget)
    {
        // Needed when a shadow map was rendered for this light, and skipped when the target is
        // still active. Flags of 0 keep the light gathered so far.
        BindLightTarget(*setup.lightTarget, setup.depthOwner, 0);
    }

    const int32_t references[2] = {lightmapClass == 0 ? 0 : int32_t(kStencilNotLightmapped), 0};
    // Lightmapping mode 0 takes one pass, mode 1 takes a second pass only when the lightmaps mode
    // is 1, and other modes take two.
    const int32_t passCount = lightmapClass == 0 ? 1 : lightmapClass == 1 ? (setup.lightmapsMode == 1 ? 2 : 1) : 2;
    const uint32_t layerBits = GetLightLayerStencilBits(light, *setup.layerTable);

    // Marking counts faces, so it needs the whole closed volume; a face clipped at the near or far
    // plane would upset the count. It is also limited to the lightmapping mode with a single pass,
    // because that pass wipes the marks.
    const bool marked =
        IsVolumeLight(light) && lightmapClass == 0 && !light.intersectsNearPlane && !light.intersectsFarPlane;
    if (marked)
    {
        if (Material* marker = Material::GetDefaultMaterial())
        {
            marker->SetPass(0, *setup.keywords);
        }
        SetColorWrites(device, 0);
        SetRasterAndDepth(device, kCullOff, kFuncLessEqual);
        // Every face in front of the scene's surface toggles the volume bit, which ends up set
        // exactly where a surface lies inside the volume.
        SetStencil(device, 255, kStencilLightVolume, layerBits != 0 ? kFuncNotEqual : kFuncAlways, kStencilOpKeep,
                   kStencilOpKeep, kStencilOpInvert, int32_t(layerBits | kStencilDrawn | kStencilNotLightmapped));
        // The bit flips on depth failure, for each face behind the surface. A surface inside the
        // volume has just the back face behind it: one flip, bit set. A surface nearer than the
        // volume has both behind it: two flips, bit clear. A surface beyond it has none. The write
        // mask confines the flips to the volume bit.
        DrawLightGeometry(*setup.loop, light, position, localToWorld, false);
        SetColorWrites(device, 15);
    }

    const bool throughNearOnly = IsVolumeLight(light) && light.intersectsNearPlane && !light.intersectsFarPlane;
    const Vector4f& fade = setup.lightmapFade;
    for (int32_t pass = 0; pass < passCount; ++pass)
    {
        const bool first = lightmapClass == 0 || pass == 0;
        BuiltinShaderValues& values = device.GetBuiltinValues();
        // The last two fade values go to the shadow data in the first pass and to the lightmap
        // fade in the second, with zeros in the other vector each time.
        values.vectors[at.lightmapFade] = Vector4f(fade.x, fade.y, first ? 0.0f : fade.z, first ? 0.0f : fade.w);
        values.vectors[at.lightShadowData] =
            Vector4f(1.0f - light.shadowStrength, fade.y, first ? fade.z : 0.0f, first ? fade.w : 0.0f);

        // The strong negative bias keeps the cookie at its sharpest mip levels. Neighboring pixels
        // at an object's edge can have far apart lookup positions, which would otherwise select a
        // tiny mip and leave a visible seam.
        if (const Prismark::PropertySheet* sheet = material.GetOrBuildProperties())
        {
            const auto& textures = sheet->GetTextures();
            const auto slot = textures.find(names.lightTexture0);
            if (slot != textures.end())
            {
                // The sheet is the material's own; only the slot's sampling changes.
                const_cast<Prismark::TexEnv&>(slot->second.texEnv).SetMipBias(-8.0f);
            }
        }
        if (setup.path == kDeferredLightPrePass)
        {
            material.SetPass(setup.hdr ? 1 : 0, *setup.keywords);
        }
        else
        {
            // HDR adds the light to the target (one, one), while the other mode multiplies the
            // target by it (destination color, zero). The factors are material properties, so they
            // must be set before SetPass.
            material.SetFloat(names.srcBlend, setup.hdr ? float(kBlendOne) : float(kBlendDstColor));
            material.SetFloat(names.dstBlend, setup.hdr ? float(kBlendOne) : float(kBlendZero));
            material.SetPass(0, *setup.keywords);
        }

        // The layer bits are in the read mask but not in the reference, so a pixel passes only
        // where they are clear. In lightmapping mode 1 without layer bits, the first pass reads
        // 128 + 64 and expects 192; the second reads 128 + 64 + 32 and expects 128.
        uint32_t readMask = kStencilDrawn | layerBits;
        if (lightmapClass == 1)
        {
            readMask |= kStencilNotLightmapped;
            if (pass == 1)
            {
                readMask |= kStencilBeyondShadowDistance;
            }
        }
        if (marked)
        {
            readMask |= kStencilLightVolume;
        }
        // A marked light zeroes the volume bit on every outcome of the test, through a write mask
        // of 16, so the next light starts with the bit clear. An unmarked light keeps the stencil,
        // which makes its write mask of 255 harmless.
        const uint8_t op = marked ? kStencilOpZero : kStencilOpKeep;
        SetStencil(device, readMask, marked ? kStencilLightVolume : 255, kFuncEqual, op, op, op,
                   int32_t(kStencilDrawn) + references[pass] + (marked ? int32_t(kStencilLightVolume) : 0));
        if (throughNearOnly)
        {
            // The volume's back faces, drawn where they lie behind the scene.
            SetRasterAndDepth(device, kCullFront, kFuncGreater);
        }
        else
        {
            // Front faces at or before the scene's surface; this also serves the screen rectangle.
            SetRasterAndDepth(device, kCullBack, kFuncLessEqual);
        }
        DrawLightGeometry(*setup.loop, light, position, localToWorld, quad);
    }
}
