/*
 * Draws a list of renderers flat into an off-screen target, placed by their lightmap coordinates,
 * and delivers the pixels as albedo or emission texels. RenderGIAlbedo and RenderGIEmission have
 * RenderGIPass fill a temporary image, which Deliver then copies or post-processes into the
 * caller's buffer. RenderGIPass borrows the target, sets up the view, lets RenderGIObjects draw
 * the entries and reads the result back. It works on the shared graphics device, so it puts back
 * the sRGB-write flag and matrices it changes and ends a frame only if it began it. The meta
 * uniforms stay set in the global property sheet afterwards.
 */
#include "Runtime/Lighting/GI/GIMetaPass.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/GI/GIAlbedoPostProcess.h"
#include "Runtime/Lighting/GI/GIImage.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Modules/ITerrainManager.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/Properties/BuiltinShaderValues.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

#include <cstring>
#include <utility>
#include <vector>

namespace
{
constexpr int32_t kTerrainClassID = 218;
// clang-format off
constexpr const char* kNoMetaPassLine = "GI: material does not have Meta pass, and could not find default material. Object will not be affecting GI.\n";
// clang-format on
constexpr int32_t kMetaTargetARGB32 = 0;

// Interned at each draw of the entries: the name table can be rebuilt between passes (a shader
// system's clean-up), which would leave ids kept from an earlier one naming other properties.
struct MetaUniforms
{
    FastPropertyName vertexControl{"vorla_MetaVertexControl"};
    FastPropertyName fragmentControl{"vorla_MetaFragmentControl"};
    FastPropertyName oneOverOutputBoost{"vorla_OneOverOutputBoost"};
    FastPropertyName maxOutputValue{"vorla_MaxOutputValue"};
    FastPropertyName useLinearSpace{"vorla_UseLinearSpace"};
};

// One draw of an entry: a material, not owned, and the submesh it covers. The list of slots is
// rebuilt for each entry, so the pointers need to live only through that entry's draws.
struct MaterialSlot
{
    Material* material = nullptr;
    int32_t submesh = 0;
};

// Last step of both public calls. A failed render or a null destination returns before the image
// is read, because its texels may then be uninitialised. The raw copy writes width x height x 4
// bytes, so a 64 x 32 image needs 8192 bytes at the destination.
bool Deliver(bool rendered, dynamic_array<uint32_t>& image, int32_t width, int32_t height, uint32_t* destination,
             int32_t downsampleCount, int32_t dilationPasses, bool postProcess, const GIImage* chartMap)
{
    if (!rendered || destination == nullptr)
    {
        return false;
    }
    if (postProcess)
    {
        return GIAlbedoPostProcess::PostProcess(image.data(), width, height, downsampleCount, dilationPasses,
                                                destination, chartMap);
    }
    std::memcpy(destination, image.data(), image.size() * sizeof(uint32_t));
    return true;
}

// Draws one slot, falling back to the default standard material when the slot's own has no meta
// pass. If neither has one, the slot is logged and skipped, and the entry's other slots still
// draw.
void DrawSlot(const MaterialSlot& slot, Mesh& mesh, Mesh* additionalStreams, int32_t passFlags, int32_t kind)
{
    Material* material = slot.material;
    int32_t passIndex = -1;
    Prismark::Pass* pass = FindMetaPass(*material, passIndex);
    if (pass == nullptr)
    {
        // The fallback replaces the local material as well as the pass, so the emission test and
        // SetPass below use the default material's flags and pass index, not those of the slot's
        // material.
        material = Material::GetDefaultStandardMaterial();
        pass = material != nullptr ? FindMetaPass(*material, passIndex) : nullptr;
    }
    if (pass == nullptr)
    {
        LogToConsole("%s", kNoMetaPassLine);
        return;
    }
    // Only an emission pass filters by material; an albedo pass draws materials whatever their GI
    // flags. A rejected material leaves its area at the clear colour unless something else covers
    // it.
    if (kind == kGIMetaPassEmission && !IsMaterialAdmittedToEmission(material->GetLightmapFlags(), passFlags))
    {
        return;
    }
    // SetPass yields the channel bindings the mesh draw needs; when it returns null, nothing is
    // drawn for this slot.
    if (const ShaderChannelBindings* bindings = material->SetPass(passIndex, GetGlobalKeywordState()))
    {
        DrawMeshWithChannelBindings(*bindings, mesh, slot.submesh, additionalStreams);
    }
}
} // namespace

// Bit 4 of the material flags vetoes both kinds of emission. Flags 1 pass with
// kGIMetaRealtimeEmissive, flags 3 pass with either emissive pass flag, but flags 5 never pass.
// Pass flags with neither emissive bit admit no material.
bool IsMaterialAdmittedToEmission(uint32_t lightmapFlags, int32_t passFlags)
{
    const bool realtime = (lightmapFlags & 1u) != 0 && (lightmapFlags & 4u) == 0;
    const bool baked = (lightmapFlags & 2u) != 0 && (lightmapFlags & 4u) == 0;
    return ((passFlags & kGIMetaRealtimeEmissive) != 0 && realtime) ||
           ((passFlags & kGIMetaBakedEmissive) != 0 && baked);
}

Prismark::Pass* FindMetaPass(Material& material, int32_t& passIndex)
{
    // Reset first so that each early return leaves -1 and not an index from an earlier call.
    passIndex = -1;
    Shader* shader = material.GetShader();
    if (shader == nullptr)
    {
        shader = Shader::GetErrorShader();
    }
    const Prismark::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    // The chosen subshader index is checked at both ends before use, since a negative or too large
    // value would index outside the shader's list.
    if (runtime == nullptr || runtime->usedSubShader < 0 || runtime->usedSubShader >= runtime->GetSubShaderCount())
    {
        return nullptr;
    }
    const Prismark::SubShader& subShader = runtime->GetSubShader(runtime->usedSubShader);
    // Searching from the back makes the last meta pass win: with meta passes at 0 and 2, the
    // result is 2. Null pass entries are skipped.
    for (int32_t i = subShader.GetPassCount() - 1; i >= 0; --i)
    {
        Prismark::Pass* pass = subShader.passes[size_t(i)];
        if (pass != nullptr && pass->lightMode == Prismark::kLightModeMeta)
        {
            passIndex = i;
            return pass;
        }
    }
    return nullptr;
}

// Sets the uniforms once for the whole list, then resolves each entry to a mesh and material
// slots. An entry whose object is not loaded, has another class or yields no mesh draws nothing
// and does not stop the rest.
void RenderGIObjects(int32_t passFlags, const GIRenderEntries& entries, int32_t kind)
{
    const MetaUniforms names;
    Prismark::PropertySheet* globals = Prismark::GetGlobalPropertySheet();
    const LightmapSettings* settings = GetLightmapSettingsManager();
    const float boost = settings != nullptr ? settings->GetGISettings().m_AlbedoBoost : 1.0f;
    const bool first = (passFlags & kGIMetaVertexControlFirst) != 0;
    // The albedo kind switches the albedo output on even without its flag, while emission depends
    // on the flags alone. Flags 2 give a fragment control of (1, 1, 0, 0) in an albedo pass and
    // (0, 1, 0, 0) in an emission pass.
    const float albedo = (passFlags & kGIMetaAlbedo) != 0 || kind == kGIMetaPassAlbedo ? 1.0f : 0.0f;
    const float emission = (passFlags & (kGIMetaRealtimeEmissive | kGIMetaBakedEmissive)) != 0 ? 1.0f : 0.0f;
    if (globals != nullptr)
    {
        globals->SetVector(names.vertexControl, first ? Vector4f(1, 0, 0, 0) : Vector4f(0, 1, 0, 0));
        globals->SetVector(names.fragmentControl, Vector4f(albedo, emission, 0, 0));
        globals->SetFloat(names.oneOverOutputBoost, 1.0f / boost);
        globals->SetFloat(names.maxOutputValue, 0.97f);
        globals->SetFloat(names.useLinearSpace, GetActiveColorSpace() == kLinearColorSpace ? 1.0f : 0.0f);
    }

    std::vector<MaterialSlot> slots;
    for (const GIRenderEntry& entry : entries)
    {
        // Emptied per entry, so that a renderer never inherits the slots of the one before it.
        slots.clear();
        Mesh* mesh = nullptr;
        Mesh* additionalStreams = nullptr;
        Material* terrainMaterial = nullptr;
        FastPropertyName terrainTexture;
        Object* object = FindLoadedObject(entry.instanceID);
        const int32_t classID = object != nullptr ? object->ClassIDOfInstance() : 0;
        if (classID == MeshRenderer::kClassID)
        {
            auto* renderer = static_cast<MeshRenderer*>(object);
            for (int32_t i = 0; i < renderer->GetMaterialCount(); ++i)
            {
                // Material references that are not loaded or are not materials are left out. The
                // submesh comes from the renderer's own index i, so a gap does not shift the
                // submeshes of the materials after it.
                if (auto* material = dynamic_cast<Material*>(FindLoadedObject(renderer->GetMaterial(i))))
                {
                    slots.push_back({material, renderer->GetSubsetIndex(i)});
                }
            }
            mesh = renderer->GetCachedMesh();
            additionalStreams = renderer->GetAdditionalVertexStreams();
        }
        else if (classID == kTerrainClassID)
        {
            const ITerrainManager* terrains = GetITerrainManager();
            auto* terrain = static_cast<Vorla::Component*>(object);
            terrainMaterial = terrains != nullptr ? terrains->GetBaseMapMaterial(*terrain) : nullptr;
            if (terrainMaterial != nullptr)
            {
                // The terrain material carries this entry's scale and offset only while it draws.
                // The property name is kept outside this block because the reset after the draw
                // needs it again.
                terrainTexture = FastPropertyName::FromIndex(terrains->GetMainTexturePropertyName());
                terrainMaterial->SetTextureScale(terrainTexture, entry.terrainScale);
                terrainMaterial->SetTextureOffset(terrainTexture, entry.terrainOffset);
                slots.push_back({terrainMaterial, 0});
                mesh = terrains->GetGIQuadMesh(*terrain);
            }
        }
        if (!slots.empty() && mesh != nullptr)
        {
            // Both lightmap names get the same placement, so a meta pass lands at the same spot in
            // the atlas whichever of the two it reads.
            SetBuiltinVectorByName("vorla_LightmapST", entry.lightmapST);
            SetBuiltinVectorByName("vorla_DynamicLightmapST", entry.lightmapST);
            for (const MaterialSlot& slot : slots)
            {
                DrawSlot(slot, *mesh, additionalStreams, passFlags, kind);
            }
        }
        // Outside the draw condition on purpose: the material was already changed above, so it
        // must be reset even when the terrain had no mesh. It goes back to scale 1 and offset 0,
        // not to the values it held before.
        if (terrainMaterial != nullptr)
        {
            terrainMaterial->SetTextureScale(terrainTexture, Vector2f(1.0f, 1.0f));
            terrainMaterial->SetTextureOffset(terrainTexture, Vector2f(0.0f, 0.0f));
        }
    }
}

// Leaves a usable image only when it returns true. The caller's image is resized without being
// cleared, and a failed target or read-back leaves its contents undefined.
bool RenderGIPass(int32_t kind, int32_t width, int32_t height, const GIRenderEntries& entries, int32_t passFlags,
                  dynamic_array<uint32_t>& image)
{
    if (width < 1 || height < 1 || width > GIAlbedoPostProcess::kMaxSide || height > GIAlbedoPostProcess::kMaxSide ||
        !HasGfxDevice())
    {
        return false;
    }
    image.resize_uninitialized(size_t(width) * size_t(height));
    GfxDevice& device = GetGfxDevice();
    // A frame is begun only when none is open, and the flag makes each later exit close just that
    // frame, never one the caller is still inside.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
    {
        device.BeginFrame();
    }
    const int32_t readWrite = kind == kGIMetaPassEmission ? 1 : 2;
    RenderTexture* target =
        GetRenderBufferManager().GetTempBuffer(width, height, 0, kMetaTargetARGB32, 0, readWrite, 1);
    if (target == nullptr)
    {
        if (beganFrame)
        {
            device.EndFrame();
        }
        return false;
    }
    RenderTexture::SetActive(target, 0, -1);
    // The device state kept across the pass: its sRGB-write flag.
    const bool savedSRGB = device.GetSRGBWrite();
    device.SetSRGBWrite(target->GetSRGB());
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device.Clear(kClearAll, clear, 1.0f, 0);
    bool read = false;
    {
        DeviceMatrixScope savedMatrices(device);
        Matrix4x4f projection;
        // Maps the square from 0 to 1 onto the whole target, matching atlas coordinates: an x of
        // 0.5 falls at column 32 of a target 64 wide.
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
        device.SetProjectionMatrix(projection);
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetViewMatrix(identity);
        device.SetWorldMatrix(identity);

        RenderGIObjects(passFlags, entries, kind);
        // The second draw runs with sRGB write on; the flag in force before it is restored before
        // the read-back.
        const bool srgbWrite = device.GetSRGBWrite();
        device.SetSRGBWrite(true);
        RenderGIObjects(passFlags, entries, kind);
        device.SetSRGBWrite(srgbWrite);

        GfxReadbackImage readback;
        readback.pixels = reinterpret_cast<uint8_t*>(image.data());
        readback.width = width;
        readback.height = height;
        // Rows are packed without padding, four bytes to a texel, which matches the image's size
        // of width x height 32-bit values.
        readback.rowBytes = width * 4;
        readback.bytesPerPixel = 4;
        readback.format = int32_t(TextureFormat::ARGB32);
        read = device.ReadbackTexture(readback, 0, 0, width, height, 0, 0);
    }
    GetRenderBufferManager().ReleaseTempBuffer(target);
    if (beganFrame)
    {
        device.EndFrame();
    }
    // The read-back delivers ARGB32 bytes, while callers are promised RGBA8, so the channels are
    // reordered in place before the image leaves.
    GIAlbedoPostProcess::Reorder(reinterpret_cast<uint8_t*>(image.data()), width, height);
    RenderTexture::SetActive(nullptr);
    device.SetSRGBWrite(savedSRGB);
    return read;
}

bool RenderGIAlbedo(int32_t width, int32_t height, const GIRenderEntries& entries, uint32_t* destination,
                    int32_t downsampleCount, int32_t dilationPasses, int32_t passFlags, bool postProcess,
                    const GIImage* chartMap)
{
    // HasGfxDevice is tested first because GetGfxDevice is only called once a device is known to
    // exist.
    if (!HasGfxDevice() || GetGfxDevice().GetRenderer() == kGfxRendererNone)
    {
        ErrorString("Error: Global Illumination requires a graphics device to render albedo.");
        return false;
    }
    dynamic_array<uint32_t> image(kMemTempAlloc);
    const bool rendered = RenderGIPass(kGIMetaPassAlbedo, width, height, entries, passFlags, image);
    return Deliver(rendered, image, width, height, destination, downsampleCount, dilationPasses, postProcess, chartMap);
}

bool RenderGIEmission(int32_t width, int32_t height, const GIRenderEntries& entries, uint32_t* destination,
                      int32_t downsampleCount, int32_t dilationPasses, int32_t passFlags, bool postProcess,
                      const GIImage* chartMap)
{
    // Without a device this returns false through RenderGIPass and, unlike the albedo call, prints
    // no error.
    dynamic_array<uint32_t> image(kMemTempAlloc);
    const bool rendered = RenderGIPass(kGIMetaPassEmission, width, height, entries, passFlags, image);
    return Deliver(rendered, image, width, height, destination, downsampleCount, dilationPasses, postProcess, chartMap);
}
