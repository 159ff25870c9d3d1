#pragma once

// What the two deferred paths share when they light the screen one light at a time: the light
// manager's answers they need and the stencil bits that keep a light off the layers it leaves out.
#include "Runtime/Camera/Culling/ObjectLightLists.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"

#include <cstdint>
#include <vector>

// The scene's lights as the deferred paths ask for them. The default has no lights, no spot cookie
// and a black ambient colour.
class IDeferredLightManager
{
public:
    virtual ~IDeferredLightManager() = default;

    // The culling mask of every light of the scene, whether visible this frame or not.
    virtual std::vector<uint32_t> GetLightCullingMasks() const;
    // The instance id of the texture a spot light without a cookie samples; 0 for none.
    virtual int32_t GetDefaultSpotCookie() const;
    virtual ColorRGBAf GetAmbientColor() const;
};

// The installed manager, or the default.
const IDeferredLightManager& GetDeferredLightManager();
// Null restores the default. Not owned.
void SetDeferredLightManager(const IDeferredLightManager* manager);

// The layers some light leaves out, each with the stencil bit the geometry passes write for it.
// Only four bits exist: the first four such layers get bits 3, 2, 1 and 0 in layer order, and any
// further one gets none, so every light lights it.
struct LayerStencilTable
{
    static constexpr int32_t kLayerCount = 32;
    static constexpr int32_t kStencilBitCount = 4;

    uint32_t layerMask = 0;
    int32_t bitOfLayer[kLayerCount] = {};
    int32_t layersInMask = 0;
};

// The complement of the AND of every non-zero light culling mask; 0 without such a light.
uint32_t GetLayersExcludedByLights();
void BuildLayerStencilTable(LayerStencilTable& table, uint32_t layerMask);
// The bits of the layers the light leaves out that have one; 0 for a light of every layer.
uint32_t GetLightLayerStencilBits(const ActiveLight& light, const LayerStencilTable& table);

// The built-in meshes a light's volume is drawn with, each enclosing its unit shape.
enum LightVolumeMesh : int32_t
{
    kLightVolumeCoarseSphere = 0, // "icosahedron.fbx"
    kLightVolumeFineSphere,       // "icosphere.fbx"
    kLightVolumePyramid,          // "pyramid.fbx", apex at the origin, opening along +z
    kLightVolumeMeshCount
};

// Looks up again every mesh whose remembered instance id no longer names a live mesh.
void LoadLightVolumeMeshes();
// The remembered instance id of a volume mesh; 0 until looked up or when the resources lack it.
int32_t GetLightVolumeMeshID(LightVolumeMesh mesh);

// The lighting shader properties, interned once at start-up.
struct DeferredLightProperties
{
    // Shared: the cookie the lighting material samples.
    FastPropertyName lightTexture0;
    // The light pre-pass.
    FastPropertyName lightPos;
    FastPropertyName lightDir;
    FastPropertyName lightColor;
    FastPropertyName lightAsQuad;
    FastPropertyName lightTextureB0;
    FastPropertyName shadowMapTexture;
    FastPropertyName lightBuffer;
    // Deferred shading's blend factors and its final pass's stencil value.
    FastPropertyName srcBlend;
    FastPropertyName dstBlend;
    FastPropertyName stencilNonBackground;
};

const DeferredLightProperties& GetDeferredLightProperties();

// Start-up steps, run once before any rendering.
void InitDeferredCommonStatics();
void InitPrePassLightProperties();
void InitDeferredLightProperties();
