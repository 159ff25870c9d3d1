/*
 * Holds what both deferred paths consult while lighting: the installed light manager or an empty
 * default, the interned lighting property names, the ids of the volume meshes and the mapping from
 * layers to stencil bits. A start-up callback zeroes the mesh ids and interns the names; the
 * meshes are looked up later, by LoadLightVolumeMeshes. For the stencil, GetLayersExcludedByLights
 * yields a layer mask, BuildLayerStencilTable gives its layers bits, and GetLightLayerStencilBits
 * turns one light's culling mask into the bits of the layers it leaves out.
 */
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Renderers/Mesh/Mesh.h"

namespace
{
const IDeferredLightManager gDeferredLightManagerDefault;
const IDeferredLightManager* gDeferredLightManager = nullptr;

constexpr const char* kLightVolumeMeshNames[kLightVolumeMeshCount] = {"icosahedron.fbx", "icosphere.fbx",
                                                                      "pyramid.fbx"};
int32_t gLightVolumeMeshIDs[kLightVolumeMeshCount] = {};

DeferredLightProperties gDeferredLightProperties;

void InitDeferredLighting()
{
    InitDeferredCommonStatics();
    InitPrePassLightProperties();
    InitDeferredLightProperties();
}

void CleanupDeferredLighting() {}

const RegisterInitCallbacksOnLoad g_DeferredLightingRegistration(InitDeferredLighting, CleanupDeferredLighting, 1);
} // namespace

void LoadLightVolumeMeshes()
{
    for (int32_t i = 0; i < kLightVolumeMeshCount; ++i)
    {
        const int32_t id = gLightVolumeMeshIDs[i];
        // The id is resolved again on every call, so a mesh destroyed since the last one is
        // fetched anew, and a 0 left by a failed lookup is tried again.
        if (id != 0 && dynamic_cast<Mesh*>(DereferenceInstanceID(id)) != nullptr)
        {
            continue;
        }
        Object* mesh = GetBuiltinResourceManager().GetResource(Mesh::kClassID, kLightVolumeMeshNames[i]);
        gLightVolumeMeshIDs[i] = mesh != nullptr ? mesh->GetInstanceID() : 0;
    }
}

int32_t GetLightVolumeMeshID(LightVolumeMesh mesh)
{
    // An out-of-range value, kLightVolumeMeshCount included, gives the same 0 as a mesh that was
    // not found.
    return mesh >= 0 && mesh < kLightVolumeMeshCount ? gLightVolumeMeshIDs[mesh] : 0;
}

const DeferredLightProperties& GetDeferredLightProperties()
{
    return gDeferredLightProperties;
}

void InitDeferredCommonStatics()
{
    for (int32_t& id : gLightVolumeMeshIDs)
    {
        id = 0;
    }
    gDeferredLightProperties.lightTexture0.Init("_LightTexture0");
}

void InitPrePassLightProperties()
{
    DeferredLightProperties& p = gDeferredLightProperties;
    p.lightPos.Init("_LightPos");
    p.lightDir.Init("_LightDir");
    p.lightColor.Init("_LightColor");
    p.lightAsQuad.Init("_LightAsQuad");
    p.lightTextureB0.Init("_LightTextureB0");
    p.shadowMapTexture.Init("_ShadowMapTexture");
    p.lightBuffer.Init("_LightBuffer");
}

void InitDeferredLightProperties()
{
    DeferredLightProperties& p = gDeferredLightProperties;
    p.srcBlend.Init("_SrcBlend");
    p.dstBlend.Init("_DstBlend");
    p.stencilNonBackground.Init("_StencilNonBackground");
}

std::vector<uint32_t> IDeferredLightManager::GetLightCullingMasks() const
{
    return {};
}

int32_t IDeferredLightManager::GetDefaultSpotCookie() const
{
    return 0;
}

ColorRGBAf IDeferredLightManager::GetAmbientColor() const
{
    return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
}

const IDeferredLightManager& GetDeferredLightManager()
{
    return gDeferredLightManager != nullptr ? *gDeferredLightManager : gDeferredLightManagerDefault;
}

void SetDeferredLightManager(const IDeferredLightManager* manager)
{
    gDeferredLightManager = manager;
}

uint32_t GetLayersExcludedByLights()
{
    // All bits set, so the first mask passes through the AND unchanged. Masks 0xFFFFFFFF and
    // 0xFFFFFEFF leave 0xFFFFFEFF, whose complement 0x100 reports layer 8.
    uint32_t litEverywhere = ~0u;
    bool anyLight = false;
    for (uint32_t mask : GetDeferredLightManager().GetLightCullingMasks())
    {
        // A light of no layer lights nothing and excludes nothing.
        if (mask != 0)
        {
            litEverywhere &= mask;
            anyLight = true;
        }
    }
    return anyLight ? ~litEverywhere : 0u;
}

void BuildLayerStencilTable(LayerStencilTable& table, uint32_t layerMask)
{
    table.layerMask = layerMask;
    table.layersInMask = 0;
    for (int32_t layer = 0; layer < LayerStencilTable::kLayerCount; ++layer)
    {
        table.bitOfLayer[layer] = -1;
        if ((layerMask & (1u << layer)) == 0)
        {
            continue;
        }
        if (table.layersInMask < LayerStencilTable::kStencilBitCount)
        {
            // Bits are handed out downwards from 3: with layerMask 0x500, layer 8 gets bit 3 and
            // layer 10 gets bit 2.
            table.bitOfLayer[layer] = LayerStencilTable::kStencilBitCount - 1 - table.layersInMask;
        }
        // Counts on past four, so layersInMask can exceed the number of layers that hold a bit.
        ++table.layersInMask;
    }
}

uint32_t GetLightLayerStencilBits(const ActiveLight& light, const LayerStencilTable& table)
{
    if (light.cullingMask == ~0u)
    {
        return 0;
    }
    uint32_t bits = 0;
    for (int32_t layer = 0; layer < LayerStencilTable::kLayerCount; ++layer)
    {
        const int32_t bit = table.bitOfLayer[layer];
        // With bit 2 given to layer 10, a light whose mask lacks only that layer ends with 4.
        if ((light.cullingMask & (1u << layer)) == 0 && bit >= 0)
        {
            bits |= 1u << bit;
        }
    }
    return bits;
}
