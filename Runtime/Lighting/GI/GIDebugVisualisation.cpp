/*
 * Draws a debug view of GI data after a camera's render loop: a wire box around the selected
 * object and a framed texture of its system with the object's charts on top. Initialize installs
 * the camera hook, which calls Draw; Draw steps the selection on a timer, renews the texture when
 * its change hash differs, then calls DrawWireBox and DrawQuad. The settings, the shown texture's
 * id, the service table and the materials are file-wide state. Textures and materials are looked
 * up by instance id before reuse, because other code may have deleted them. Cleanup removes the
 * hook before it releases this state.
 */
#include "Runtime/Lighting/GI/GIDebugVisualisation.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CameraRenderServices.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Core/Utilities/TimeSinceStartup.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Lighting/EnlightenSceneMapping.h"
#include "Runtime/Lighting/GI/EnlightenRuntimeManager.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Modules/ITerrainManager.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

// Shared by the wire box and the charts.
const ColorRGBAf kGIDebugWireColor(125.0f / 255.0f, 176.0f / 255.0f, 250.0f / 255.0f, 95.0f / 255.0f);
const ColorRGBAf kGIDebugFrameWhite(1.0f, 1.0f, 1.0f, 1.0f);
// Frames a texture shown at its own size, that is with a scale of 0 or less; the charts are left
// out in that case.
const ColorRGBAf kGIDebugFrameOrange(242.0f / 255.0f, 184.0f / 255.0f, 68.0f / 255.0f, 1.0f);

namespace
{
constexpr int32_t kDebugTerrainClassID = 218;
constexpr HideFlags kDebugMaterialHideFlags = HideFlags(61);

constexpr const char* kTextureUVShaderName = "Hidden/GIDebug/TextureUV";
constexpr const char* kUV1sShaderName = "Hidden/GIDebug/UV1sAsPositions";
constexpr const char* kUnlitColorShaderName = "Unlit/Color";

std::unique_ptr<GIDebugVisualisationSettings> g_DebugSettings;
// The shown texture's id: an unload of every object may delete it behind the record's back.
InstanceID g_ShownTextureID = 0;
// Filled on first use by CurrentServices, or replaced through SetServices.
GIDebugVisualisation::Services g_DebugServices;

// The property names, interned once; interned again only when the name table was rebuilt since
// (a shader system's clean-up in tests), which would leave the kept ids naming other properties.
struct DebugPropertyNames
{
    FastPropertyName mainTex;
    FastPropertyName staticUV1;
    FastPropertyName decodeHDR;
    FastPropertyName convertToLinearSpace;
    FastPropertyName color;
};

constexpr const char* kDebugPropertyTexts[5] = {"_MainTex", "_StaticUV1", "_Decode_HDR", "_ConvertToLinearSpace",
                                                "_Color"};
DebugPropertyNames g_DebugNames;

// One stale or unset name is enough to intern all five again. The result refers to the global
// record, so a reference a caller already holds sees the renewed ids too.
const DebugPropertyNames& DebugNames()
{
    FastPropertyName* names[5] = {&g_DebugNames.mainTex, &g_DebugNames.staticUV1, &g_DebugNames.decodeHDR,
                                  &g_DebugNames.convertToLinearSpace, &g_DebugNames.color};
    for (int i = 0; i < 5; ++i)
    {
        // The unset test comes first so that GetName is not called on a name that was never
        // interned.
        if (names[i]->index == FastPropertyName::kNotInitialized ||
            std::strcmp(names[i]->GetName(), kDebugPropertyTexts[i]) != 0)
        {
            for (int j = 0; j < 5; ++j)
            {
                *names[j] = FastPropertyName(kDebugPropertyTexts[j]);
            }
            break;
        }
    }
    return g_DebugNames;
}

// The materials by instance id: an unload of every object (or a test) may destroy them, and then
// they are made again on the next use; a missing shader leaves the id 0 and is looked up again at
// the next call.
struct DebugMaterial
{
    const char* shaderName;
    InstanceID id = 0;
};

DebugMaterial g_TextureUVMaterial{kTextureUVShaderName};
DebugMaterial g_UV1sMaterial{kUV1sShaderName};
DebugMaterial g_UnlitColorMaterial{kUnlitColorShaderName};

// Finds the material by id or makes it. Null means the shader mapper or the shader is unavailable,
// and the callers then skip that part of the drawing.
Material* DebugMaterialFor(DebugMaterial& entry)
{
    // The cast also rejects an id that no longer belongs to a material.
    auto* material = entry.id != 0 ? dynamic_cast<Material*>(InstanceIDToObject(entry.id, false)) : nullptr;
    // A material that lost its shader is deleted here, before the entry's id is overwritten and
    // the object could no longer be found through it.
    if (material != nullptr && !material->HasShaderLoaded())
    {
        DeleteObjectNow(material);
        material = nullptr;
    }
    if (material == nullptr)
    {
        entry.id = 0;
        ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper != nullptr ? mapper->FindShaderByName(entry.shaderName) : nullptr;
        material = shader != nullptr ? Material::CreateWithShader(shader, kDebugMaterialHideFlags) : nullptr;
        entry.id = material != nullptr ? material->GetInstanceID() : 0;
    }
    return material;
}

// Goes through the ids, so a material already destroyed elsewhere is not deleted a second time.
// The zeroed ids let a later use create the materials again.
void ReleaseDebugMaterials()
{
    for (DebugMaterial* entry : {&g_TextureUVMaterial, &g_UV1sMaterial, &g_UnlitColorMaterial})
    {
        if (auto* material = entry->id != 0 ? dynamic_cast<Material*>(InstanceIDToObject(entry->id, false)) : nullptr)
        {
            DeleteObjectNow(material);
        }
        entry->id = 0;
    }
}

VorlaGI::Guid DebugGuidOfHash(const Hash128& hash)
{
    return VorlaGI::Guid::FromWords(hash.hashData.u64[0], hash.hashData.u64[1]);
}

// Without a runtime the result is a default hash. Draw compares it with its stored key, so against
// a cleared key no texture is requested.
Hash128 DebugRuntimeChangeHash(const Hash128& systemKey, int32_t textureType)
{
    EnlightenRuntimeManager* runtime = GetEnlightenRuntime();
    return runtime != nullptr ? runtime->GetDebugTextureChangeHash(DebugGuidOfHash(systemKey), textureType) : Hash128();
}

Texture2D* DebugRuntimeCreateTexture(const Hash128& systemKey, int32_t textureType)
{
    EnlightenRuntimeManager* runtime = GetEnlightenRuntime();
    return runtime != nullptr ? runtime->CreateDebugTexture(DebugGuidOfHash(systemKey), textureType) : nullptr;
}

const GIDebugVisualisation::Services& CurrentServices()
{
    // This one entry stands for the whole table: if it is null, all entries are replaced by the
    // defaults. A custom table must therefore set it, along with the other functions Draw calls,
    // which are not checked one by one.
    if (g_DebugServices.timeSinceStartup == nullptr)
    {
        g_DebugServices = GIDebugVisualisation::DefaultServices();
    }
    return g_DebugServices;
}

const EnlightenSceneMapping* DebugSceneMapping()
{
    const LightmapSettings* settings = GetLightmapSettingsManager();
    return settings != nullptr ? &settings->GetEnlightenSceneMapping() : nullptr;
}

const EnlightenRendererInformation* DebugMappingEntry(const EnlightenSceneMapping* mapping, int32_t instanceID)
{
    return mapping != nullptr ? mapping->FindRendererInformation(instanceID) : nullptr;
}

// Both vectors get the same value, so the result does not depend on which of the two a shader
// reads.
void SetDebugLightmapVectors(const Vector4f& scaleOffset)
{
    SetBuiltinVectorByName("vorla_LightmapST", scaleOffset);
    SetBuiltinVectorByName("vorla_DynamicLightmapST", scaleOffset);
}

void SetDebugViewport(GfxDevice& device, const PixelRect& rect)
{
    int32_t viewport[4] = {rect.x, rect.y, rect.width, rect.height};
    // Flips the array in place, so callers pass the rectangle unflipped.
    FlipViewportRectY(device, viewport);
    device.SetViewport(viewport);
}

// Every material slot's subset of the mesh with the charts pass, in wireframe where the device has it.
void DrawCharts(Mesh& mesh, Mesh* additionalStreams, const std::vector<int32_t>& subsets, const Vector4f& scaleOffset)
{
    Material* material = DebugMaterialFor(g_UV1sMaterial);
    if (material == nullptr || subsets.empty())
    {
        return;
    }
    const DebugPropertyNames& names = DebugNames();
    material->SetColor(names.color, kGIDebugWireColor);
    material->SetFloat(names.staticUV1, 0.0f);
    SetDebugLightmapVectors(scaleOffset);
    // The returned bindings serve every subset below, so the pass is set once per object.
    const ShaderChannelBindings* bindings = material->SetPass(0, GetGlobalKeywordState());
    if (bindings == nullptr)
    {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.SetWireframe(true);
    for (int32_t subset : subsets)
    {
        DrawMeshWithChannelBindings(*bindings, mesh, subset, additionalStreams);
    }
    // Wireframe is device state and would carry over into later draws. Both early returns lie
    // before it is switched on.
    device.SetWireframe(false);
}

// Handles mesh renderers and terrains by exact class id, which is what justifies the casts; other
// objects draw no charts. A mesh renderer needs a mapping entry, while a terrain can do without
// one.
void DrawObjectCharts(Object& object)
{
    const EnlightenSceneMapping* mapping = DebugSceneMapping();
    const EnlightenRendererInformation* entry = DebugMappingEntry(mapping, object.GetInstanceID());
    if (object.ClassIDOfInstance() == MeshRenderer::kClassID)
    {
        auto& renderer = static_cast<MeshRenderer&>(object);
        Mesh* mesh = renderer.GetCachedMesh();
        if (mesh == nullptr || entry == nullptr)
        {
            return;
        }
        std::vector<int32_t> subsets;
        // Collects one subset per material slot, so a renderer without materials yields an empty
        // list and DrawCharts returns at once.
        for (int32_t i = 0; i < renderer.GetMaterialCount(); ++i)
        {
            subsets.push_back(renderer.GetSubsetIndex(i));
        }
        DrawCharts(*mesh, renderer.GetAdditionalVertexStreams(), subsets,
                   CalculateDynamicLightmapST(&renderer, *entry));
    }
    else if (object.ClassIDOfInstance() == kDebugTerrainClassID)
    {
        const ITerrainManager* terrains = GetITerrainManager();
        // The quad is made on first request, which changes the terrain but not what it shows.
        auto& terrain = const_cast<Vorla::Component&>(static_cast<const Vorla::Component&>(object));
        Mesh* mesh = terrains != nullptr ? terrains->GetGIQuadMesh(terrain) : nullptr;
        const auto* renderer = dynamic_cast<const BaseRenderer*>(&object);
        if (mesh == nullptr)
        {
            return;
        }
        // Takes the mapping entry first, then the renderer's own value at index 1, and finally a
        // scale of 1 with no offset, which leaves the coordinates unchanged.
        const Vector4f scaleOffset = entry != nullptr      ? entry->dynamicLightmapSTInSystem
                                     : renderer != nullptr ? renderer->GetLightmapST(1)
                                                           : Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
        DrawCharts(*mesh, nullptr, {0}, scaleOffset);
    }
}
} // namespace

namespace GIDebugVisualisation
{
bool Exists()
{
    return g_DebugSettings != nullptr;
}

// May be called only while Exists() is true, that is between Initialize and Cleanup; the pointer
// is not checked.
GIDebugVisualisationSettings& Get()
{
    return *g_DebugSettings;
}

Services DefaultServices()
{
    Services services;
    services.timeSinceStartup = &GetTimeSinceStartup;
    services.isPlaying = &IsApplicationPlaying;
    services.hasRuntime = &HasEnlightenRuntime;
    services.changeHash = &DebugRuntimeChangeHash;
    services.createTexture = &DebugRuntimeCreateTexture;
    return services;
}

// Only looks up and never creates: the result is null for an unknown name, for a material not used
// yet and for one destroyed since.
Material* FindMaterial(const char* shaderName)
{
    for (DebugMaterial* entry : {&g_TextureUVMaterial, &g_UV1sMaterial, &g_UnlitColorMaterial})
    {
        if (std::strcmp(entry->shaderName, shaderName) == 0 && entry->id != 0)
        {
            return dynamic_cast<Material*>(InstanceIDToObject(entry->id, false));
        }
    }
    return nullptr;
}

void SetServices(const Services& services)
{
    g_DebugServices = services;
}

const Services& GetServices()
{
    return CurrentServices();
}

// Builds a list with one item per object from the mapping, then moves cycleIndex by n with
// wrap-around. An empty list leaves the settings as they are.
void StepSelection(GIDebugVisualisationSettings& settings, const EnlightenSceneMapping& mapping, int32_t n)
{
    struct Item
    {
        int32_t instanceID;
        Hash128 systemKey;
    };

    std::vector<Item> items;
    items.reserve(mapping.m_Renderers.size());
    for (size_t i = 0; i < mapping.m_Renderers.size(); ++i)
    {
        const EnlightenRendererInformation& entry = mapping.m_Renderers[i];
        const int32_t id = entry.renderer.GetInstanceID();
        int32_t firstSystem = -1;
        if (mapping.FindTerrainChunks(id, firstSystem, nullptr, nullptr))
        {
            // A terrain is listed once per chunk system: take it where its first system's range begins.
            const uint32_t start = firstSystem >= 0 && size_t(firstSystem) < mapping.m_Systems.size()
                                       ? mapping.m_Systems[size_t(firstSystem)].rendererIndex
                                       : uint32_t(-1);
            // For a terrain whose first system begins at entry 4, entry 4 is kept and its later
            // entries are skipped. If the first system is out of range, start is the largest
            // uint32_t and the terrain is left out.
            if (start != i)
            {
                continue;
            }
        }
        const bool hasSystem = entry.systemId >= 0 && size_t(entry.systemId) < mapping.m_Systems.size();
        // An entry without a valid system stays in the list with a default key, so its object can
        // still be selected.
        items.push_back({id, hasSystem ? mapping.m_Systems[size_t(entry.systemId)].inputSystemHash.hash : Hash128()});
    }
    if (items.empty())
    {
        return;
    }
    const int32_t count = int32_t(std::min<size_t>(items.size(), size_t(INT32_MAX)));
    // The remainder keeps the sum less than one count away from cycleIndex, so a single correction
    // is enough to wrap. With 5 items, index 4 and n = 3 give 7, then 2; index 1 and n = -3 give
    // -2, then 3.
    int32_t index = settings.cycleIndex + n % count;
    if (index >= count)
    {
        index -= count;
    }
    else if (index < 0)
    {
        index += count;
    }
    // Needed when cycleIndex dates from a longer list: 9 with n = 1 and 3 items gives 10, then 7,
    // and is clamped to 2.
    index = std::clamp(index, 0, count - 1);
    settings.cycleIndex = index;
    const Item& item = items[size_t(index)];
    // cycleIndex has already moved on, so an object that is not loaded keeps the old selection for
    // now and the next step goes past it.
    if (item.instanceID != 0 && FindLoadedObject(item.instanceID) != nullptr)
    {
        settings.selectedObject = item.instanceID;
        settings.systemKey = item.systemKey;
    }
}

// A positive scale fits the texture into the camera rectangle with its proportions kept; otherwise
// its own size is used. Callers must test drawn before using the rectangles, as it is set only for
// a usable size.
QuadLayout LayOutQuad(int32_t textureWidth, int32_t textureHeight, const Rectf& cameraRect, float scale)
{
    QuadLayout layout;
    int64_t width = textureWidth;
    int64_t height = textureHeight;
    if (scale > 0.0f)
    {
        // Rejected before the division: a zero width has no aspect, and a zero height would make
        // the aspect 0 and break the division further down.
        if (textureWidth < 1 || textureHeight < 1)
        {
            return layout;
        }
        const double aspect = double(textureHeight) / double(textureWidth);
        const double byHeight = std::trunc((double(cameraRect.height) - 10.0 + 0.5) * scale);
        const double byWidth = std::trunc(std::trunc(double(cameraRect.width) - 10.0 + 0.5) * scale) * aspect;
        // The tighter limit wins. A 512 x 256 texture in a 1920 x 1080 camera at scale 1 has
        // aspect 0.5, so byHeight is 1070 and byWidth is 1910 * 0.5 = 955. The height becomes 955
        // and the width 955 / 0.5 = 1910.
        height = int64_t(std::min(byHeight, byWidth));
        width = int64_t(std::trunc(double(height) / aspect));
    }
    // A camera rectangle of 10 pixels or less leaves no room: drawing it would set a negative viewport.
    if (width < 1 || height < 1 || width > INT32_MAX - 2 || height > INT32_MAX - 2)
    {
        return layout;
    }
    const int32_t x = int32_t(cameraRect.x);
    // The frame is one pixel larger than the quad on each side. Its two extra pixels are why the
    // size check stops at INT32_MAX - 2.
    layout.frame = {x + 4, 4, int32_t(width) + 2, int32_t(height) + 2};
    layout.quad = {x + 5, 5, int32_t(width), int32_t(height)};
    layout.drawn = true;
    return layout;
}

void DrawWireBox(const AABB& bounds)
{
    Material* material = DebugMaterialFor(g_UnlitColorMaterial);
    if (material == nullptr)
    {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // The corners below are already in world space, so the world matrix must be identity while
    // they are drawn. It is put back at the end even if the pass could not be set.
    const Matrix4x4f saved = device.GetWorldMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrix(identity);
    material->SetColor(DebugNames().color, kGIDebugWireColor);
    if (const ShaderChannelBindings* bindings = material->SetPass(0, GetGlobalKeywordState()))
    {
        // Growing the box by 1% keeps its lines off surfaces that touch the bounds: an extent of
        // 10 becomes 10.1.
        const Vector3f extent = bounds.m_Extent * 1.01f;
        const Vector3f lo = bounds.m_Center - extent;
        const Vector3f hi = bounds.m_Center + extent;
        // Corners 0 to 3 go round the low y face and 4 to 7 round the high one in the same order,
        // so i and i + 4 share a vertical edge. kEdges depends on this order.
        const Vector3f corners[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z},
                                     {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
        // The bottom face, the top face, then the verticals.
        constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                       {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        // Lines are independent pairs, so the 12 edges send 24 vertices.
        device.ImmediateBegin(kPrimitiveLines, bindings);
        for (const auto& edge : kEdges)
        {
            for (int end : edge)
            {
                device.ImmediateVertex(corners[end].x, corners[end].y, corners[end].z);
            }
        }
        device.ImmediateEnd();
    }
    device.SetWorldMatrix(saved);
}

// Draws the frame as a filled quad and then the texture over it in a viewport one pixel smaller on
// each side, so only a border of the frame remains. The charts must come last to lie on top.
void DrawQuad(Texture& texture, Object* object, int32_t textureType, float scale, const Rectf& cameraRect)
{
    const QuadLayout layout = LayOutQuad(texture.GetDataWidth(), texture.GetDataHeight(), cameraRect, scale);
    if (!layout.drawn)
    {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const DebugPropertyNames& names = DebugNames();
    int32_t savedViewport[4];
    device.GetViewport(savedViewport);
    DeviceMatrixScope matrices(device);
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    // Saved in either color space, so the restore at the end needs no condition.
    const bool savedSRGBWrite = device.GetSRGBWrite();
    if (linear)
    {
        device.SetSRGBWrite(true);
    }
    LoadFullScreenOrthoMatrix(kFullScreenOrthoNoHalfTexelOffset, device, -1.0f, 1.0f);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrix(identity);

    if (Material* frame = DebugMaterialFor(g_UnlitColorMaterial))
    {
        frame->SetColor(names.color, scale > 0.0f ? kGIDebugFrameWhite : kGIDebugFrameOrange);
        if (const ShaderChannelBindings* bindings = frame->SetPass(0, GetGlobalKeywordState()))
        {
            SetDebugViewport(device, layout.frame);
            DrawFullScreenQuad(device, *bindings, false, 1.0f, 1.0f);
        }
    }
    if (Material* quad = DebugMaterialFor(g_TextureUVMaterial))
    {
        const int32_t t = textureType;
        // Type 2 gets a decode factor of 97, types 3 and 5 get 5, and the others get -1.
        const float decode = t == 2 ? 97.0f : (t == 3 || t == 5) ? 5.0f : -1.0f;
        quad->SetTexture(names.mainTex, &texture);
        quad->SetFloat(names.staticUV1, t == 5 || t == 6 ? 1.0f : 0.0f);
        quad->SetColor(names.decodeHDR, ColorRGBAf(decode, 1.0f, 0.0f, 0.0f));
        // Set only for types 2 and 3, and only when the active color space is not linear.
        quad->SetFloat(names.convertToLinearSpace, (t == 2 || t == 3) && !linear ? 1.0f : 0.0f);
        // Scale 1 and offset 0 show the whole texture. DrawCharts later sets the object's own
        // values in the same two vectors.
        SetDebugLightmapVectors(Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
        if (const ShaderChannelBindings* bindings = quad->SetPass(0, GetGlobalKeywordState()))
        {
            SetDebugViewport(device, layout.quad);
            DrawFullScreenQuad(device, *bindings, false, 1.0f, 1.0f);
        }
    }
    if (scale > 0.0f && object != nullptr)
    {
        // Set again because the texture block may have been skipped, which would leave the frame's
        // viewport active. Sharing the quad's rectangle lines the charts up with the texture.
        SetDebugViewport(device, layout.quad);
        DrawObjectCharts(*object);
    }
    device.SetSRGBWrite(savedSRGBWrite);
    device.SetViewport(savedViewport);
}

// Draws nothing unless the application is playing and the runtime exists. The steps build on each
// other: selection first, then the texture for that selection, then the drawing.
void Draw(GIDebugVisualisationSettings& settings, Camera& camera)
{
    const Services& services = CurrentServices();
    if (!services.isPlaying() || !services.hasRuntime())
    {
        return;
    }
    const EnlightenSceneMapping* mapping = DebugSceneMapping();
    const double now = services.timeSinceStartup();
    if (settings.autoCycle && !settings.paused && now > settings.nextStepTime)
    {
        // Counted from now and not from the old deadline, so a long stall causes one step instead
        // of a burst: with an interval of 2, a step at time 10 sets the next to 12. The moved
        // deadline also keeps a second camera at the same time from stepping again.
        settings.nextStepTime = now + double(settings.cycleInterval);
        if (mapping != nullptr)
        {
            StepSelection(settings, *mapping, 1);
        }
    }
    Object* object = settings.selectedObject != 0 ? FindLoadedObject(settings.selectedObject) : nullptr;
    if (object == nullptr)
    {
        return;
    }
    // The stored pointer may dangle, so it is checked through its id before anything dereferences
    // it.
    if (settings.shownTexture != nullptr && FindLoadedObjectAt(g_ShownTextureID, settings.shownTexture) == nullptr)
    {
        // Deleted elsewhere: made again below.
        settings.shownTexture = nullptr;
        settings.shownChangeKey = Hash128();
    }
    const Hash128 changeKey = services.changeHash(settings.systemKey, settings.textureType);
    // The key is asked for the current system and texture type, so a difference means that the
    // texture shown no longer matches. Equal keys keep the existing texture and avoid making one
    // per frame.
    if (!(changeKey == settings.shownChangeKey))
    {
        settings.shownChangeKey = Hash128();
        if (settings.shownTexture != nullptr)
        {
            DeleteObjectNow(settings.shownTexture);
            settings.shownTexture = nullptr;
        }
        settings.shownTexture = services.createTexture(settings.systemKey, settings.textureType);
        // The id must change together with the pointer, since the check above and Cleanup compare
        // the two.
        g_ShownTextureID = settings.shownTexture != nullptr ? settings.shownTexture->GetInstanceID() : 0;
        // Stored even when no texture was made, so a failed creation is not repeated every frame
        // but waits for the key to change.
        settings.shownChangeKey = changeKey;
    }
    Texture2D* texture = settings.shownTexture;
    const int32_t ownFilterMode = texture != nullptr ? texture->GetSettings().m_FilterMode : 0;
    if (texture != nullptr)
    {
        // Changed for this draw only; the texture's own mode is put back after DrawQuad.
        texture->SetFilterMode(settings.filterMode);
    }
    // Covers every class derived from BaseRenderer. A terrain that is not one gets its bounds from
    // the terrain module, and no box if that module is absent or has no bounds.
    if (auto* renderer = dynamic_cast<BaseRenderer*>(object))
    {
        DrawWireBox(renderer->GetWorldAABB());
    }
    else if (object->ClassIDOfInstance() == kDebugTerrainClassID)
    {
        const ITerrainManager* terrains = GetITerrainManager();
        AABB bounds;
        if (terrains != nullptr && terrains->GetWorldBoundsForGI(static_cast<const Vorla::Component&>(*object), bounds))
        {
            DrawWireBox(bounds);
        }
    }
    if (texture != nullptr)
    {
        DrawQuad(*texture, object, settings.textureType, 1.0f, camera.GetPixelRect());
        texture->SetFilterMode(ownFilterMode);
    }
}

void Initialize()
{
    // A repeated call keeps the existing settings.
    if (g_DebugSettings == nullptr)
    {
        g_DebugSettings = std::make_unique<GIDebugVisualisationSettings>();
    }
    // The current table is read, changed in one entry and written back, so hooks set by others
    // survive.
    CameraRenderServices services = GetCameraRenderServices();
    services.drawAfterRenderLoop = [](Camera& camera)
    {
        if (Exists())
        {
            Draw(Get(), camera);
        }
    };
    SetCameraRenderServices(services);
}

void Cleanup()
{
    // The hook goes first, so no camera can draw with settings that are being destroyed.
    CameraRenderServices services = GetCameraRenderServices();
    services.drawAfterRenderLoop = nullptr;
    SetCameraRenderServices(services);
    if (g_DebugSettings != nullptr)
    {
        // A texture already deleted elsewhere fails this check and is not deleted twice.
        if (g_DebugSettings->shownTexture != nullptr &&
            FindLoadedObjectAt(g_ShownTextureID, g_DebugSettings->shownTexture) != nullptr)
        {
            DeleteObjectNow(g_DebugSettings->shownTexture);
        }
        g_DebugSettings.reset();
        g_ShownTextureID = 0;
    }
    ReleaseDebugMaterials();
}
} // namespace GIDebugVisualisation

namespace
{
// After the GI runtime's own pair, so the camera hook never runs without it.
const RegisterInitCallbacksOnLoad g_GIDebugRegistration(&GIDebugVisualisation::Initialize,
                                                        &GIDebugVisualisation::Cleanup, 1);
} // namespace
