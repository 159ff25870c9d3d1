/*
 * Builds the live scene that shows the precomputed room: a camera, a sun, one mesh object per
 * quad, the light probes, and the lightmap settings that tie the renderers to the GI data.
 * MakeGISampleSceneContent makes the room again and walks it in step with the GISample that
 * BuildGISampleFiles filled, so the files must be built first and from the same room. Each quad
 * gets its mesh, its colour's material, its place in the atlas and an entry in the scene mapping
 * in one pass. The finished mapping and the probes then go into the settings, and the lists of
 * objects to store are filled last. The content owns the objects and frees them, after a failed
 * build as well.
 */
#include "tools/databuilder/GISampleScene.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbeCells.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/SampleSceneParts.h"

#include <array>
#include <cstring>
#include <map>
#include <string>

namespace
{
// Has to differ from the managers' ids, 1 to 18, and from those StoreSceneObjects gives out, since
// all of them are stored in one file.
constexpr int64_t kLightmapSettingsLocalID = 190;
// The renderers' real-time lightmap slot.
constexpr int kDynamicLightmapSlot = 1;
constexpr int32_t kRenderingPathForward = 1;

// The quad in world space, wound so that its front faces along cross(edgeU, edgeV) as the
// precompute lights it; texture coordinates 0 and 1 run 0..1 along the two edges.
void BuildRoomQuad(Mesh& mesh, const VorlaGI::PrecomputeQuad& quad)
{
    // The corners run round the quad, so the triangles 0 1 2 and 0 2 3 below share the diagonal
    // from corner 0 to corner 2 and wind the same way.
    const Vector3f corners[4] = {quad.origin, quad.origin + quad.edgeU, quad.origin + quad.edgeU + quad.edgeV,
                                 quad.origin + quad.edgeV};
    const Vector2f uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Vector3f normal = Normalize(Cross(quad.edgeU, quad.edgeV));
    mesh.Clear(false);
    mesh.SetVertices(corners, 4);
    mesh.SetUv(0, uv, 4);
    // The same 0..1 coordinates serve every quad; the renderer's lightmap scale and offset later
    // move them onto the quad's own texels.
    mesh.SetUv(1, uv, 4);
    // The normal channel is added to the present mask, so the positions and both coordinate sets
    // stay. This has to come before the channel's pointer is asked for.
    mesh.SetVertexCountAndChannels(4, mesh.GetChannelMask() | ChannelBit(kShaderChannelNormal));
    MeshChannelPointer normals = mesh.GetChannelPointer(kShaderChannelNormal, kChannelFormatFloat, 3);
    for (size_t v = 0; v < 4; ++v)
    {
        // The four vertices share one flat normal. Stepping by the stride is needed because other
        // channels may lie between one normal and the next.
        std::memcpy(normals.pointer + v * normals.stride, &normal, sizeof(Vector3f));
    }
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    mesh.SetTriangles(triangles, 6, 0, kMeshTopologyTriangles);
    mesh.RecalculateBounds();
}

// The sample's probe set, its positions in the order the precompute took them, cut into the cells
// of the box they span.
LightProbes* MakeSampleProbes(const GISampleProbeSet& set, GISampleSceneContent& content)
{
    auto* probes = dynamic_cast<LightProbes*>(CreateObjectByClassID(LightProbes::kClassID, 0, kMemBaseObject));
    if (probes == nullptr || set.positions.empty())
    {
        return probes;
    }
    // From here the content owns the probes, so the null returns below need not delete them.
    content.assets.push_back(probes);
    probes->SetName("GI Sample Light Probes");
    // Starting from a real position, not from zero, keeps the origin out of the box. The sample's
    // probes give low (1, 1, 1) and high (3, 2, 3).
    Vector3f low = set.positions[0];
    Vector3f high = set.positions[0];
    for (const Vector3f& p : set.positions)
    {
        low = Min(low, p);
        high = Max(high, p);
    }
    dynamic_array<Vector3f> grid;
    std::vector<std::array<int32_t, 4>> tetrahedra;
    // Two points along each axis of a box sized (2, 1, 2) make eight grid points, and the
    // tetrahedra name their corners by index into that grid.
    MakeProbeGrid(low, high - low, 2, 2, 2, grid, tetrahedra);
    // The grid's corners are the set's positions in another order.
    std::vector<int32_t> toSet(grid.size(), -1);
    // Finds for each grid point the probe at the same position; -1 marks a point without one. The
    // table is needed because the tetrahedra count in grid order, while the probe data counts in
    // the set's order.
    for (size_t g = 0; g < grid.size(); ++g)
    {
        for (size_t s = 0; s < set.positions.size(); ++s)
        {
            if (grid[g] == set.positions[s])
            {
                toSet[g] = int32_t(s);
            }
        }
        // A grid point without a probe, or a probe count other than the grid's, gives null;
        // otherwise cells would carry an index of -1 or leave probes out.
        if (toSet[g] < 0 || set.positions.size() != grid.size())
        {
            return nullptr;
        }
    }
    for (std::array<int32_t, 4>& cell : tetrahedra)
    {
        for (int32_t& index : cell)
        {
            // Rewrites each corner in place from a grid index to a probe index, before the cells
            // are built over positions in the set's order.
            index = toSet[size_t(index)];
        }
    }
    LightProbeData& data = probes->GetData();
    data.m_Positions.clear();
    for (const Vector3f& p : set.positions)
    {
        data.m_Positions.push_back(p);
    }
    if (!BuildProbeCells(data.m_Positions, tetrahedra, data.m_Tetrahedralization))
    {
        return nullptr;
    }
    data.m_ProbeSets.clear();
    // One entry covers all the probes: it starts at 0, counts 8 for the sample, and carries the
    // hash that names the set's core file.
    data.m_ProbeSets.push_back(ProbeSetIndex{set.hash, 0, int32_t(set.positions.size())});
    // No baked light: what the probes hold comes from the real-time runtime.
    SphericalHarmonicsL2 dark;
    dark.Clear();
    dynamic_array<SphericalHarmonicsL2>& baked = probes->GetBakedCoefficients();
    baked.clear();
    // One cleared entry per probe keeps this list as long as the positions.
    for (size_t p = 0; p < set.positions.size(); ++p)
    {
        baked.push_back(dark);
    }
    return probes;
}
} // namespace

GISampleSceneContent::~GISampleSceneContent()
{
    // Users go before what they use: the renderers before their meshes and materials, then the
    // settings, which name the probes, then the assets from the newest to the oldest.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    {
        DestroyObjectChecked(*it, false);
    }
    if (lightmapSettings != nullptr)
    {
        DeleteObjectNow(lightmapSettings);
    }
    for (auto it = assets.rbegin(); it != assets.rend(); ++it)
    {
        DeleteObjectNow(*it);
    }
}

bool MakeGISampleSceneContent(const GISample& sample, GISampleSceneContent& content)
{
    const VorlaGI::PrecomputeScene room = MakeGISampleScene();
    // The loops below index the sample by the room's systems, so a sample that was never filled,
    // with 0 systems against 2, has to be refused here.
    if (room.systems.size() != sample.systems.size() || sample.probeSets.size() != 1)
    {
        ErrorString("Data builder: the GI sample's files do not match its room");
        return false;
    }
    Shader* standard = MakeStoredShader("Standard.shader", "Standard", content.assets);
    if (standard == nullptr)
    {
        return false;
    }

    Vorla::GameObject& cameraObject = CreateGameObjectWithComponents("Main Camera", "Transform", "Camera", nullptr);
    content.objects.push_back(&cameraObject);
    cameraObject.SetTag(uint16_t(TagManager::kMainCameraTag));
    auto* camera = dynamic_cast<Camera*>(cameraObject.FindComponentOfExactClass(Camera::kClassID));
    Vorla::GameObject& lightObject = CreateGameObjectWithComponents("Sun", "Transform", "Light", nullptr);
    content.objects.push_back(&lightObject);
    auto* light = dynamic_cast<Light*>(lightObject.FindComponentOfExactClass(Light::kClassID));
    auto* settings =
        dynamic_cast<LightmapSettings*>(CreateObjectByClassID(LightmapSettings::kClassID, 0, kMemBaseObject));
    // Stored before the null check, which is why the destructor tests this pointer.
    content.lightmapSettings = settings;
    LightProbes* probes = MakeSampleProbes(sample.probeSets[0], content);
    // The four are checked together, after the camera and light objects are in the content's list,
    // so one missing class still leaves the others to be freed.
    if (camera == nullptr || light == nullptr || settings == nullptr || probes == nullptr)
    {
        ErrorString("Data builder: the GI sample's camera, light, settings or probes could not be made");
        return false;
    }
    // Inside the open side of the room, at half its height, looking along +z at the back wall.
    TransformOf(cameraObject).SetLocalPosition(Vector3f(2.0f, 1.5f, 0.5f));
    camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    // The forward path, whose base pass adds the real-time lightmap.
    camera->SetRenderingPath(kRenderingPathForward);
    TransformOf(lightObject).SetLocalEulerAngles(GISampleSceneContent::kLightEulerAngles);
    light->SetType(Light::kTypeDirectional);
    light->SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    light->SetIntensity(1.0f);
    // Goes with the settings below, which turn real-time lightmaps on and baked ones off.
    light->SetLightmapping(Light::kLightmappingRealtimeOnly);

    // One material a colour, one mesh object a quad; each renderer's real-time lightmap texture
    // coordinates land on its quad's texels, which sit side by side in its system's output.
    EnlightenSceneMapping mapping;
    // Keyed by the exact albedo values. That works because quads of one colour copy the same
    // constants: five quads end up with three materials, white, red and green.
    std::map<std::array<float, 3>, Material*> materials;
    const float atlasSize = float(GISample::kAtlasSize);
    for (size_t s = 0; s < room.systems.size(); ++s)
    {
        const GISampleSystem& system = sample.systems[s];
        EnlightenSystemInformation record;
        // The system's renderers form one run in the mapping's list: start 0 and size 2 for the
        // first system, start 2 and size 3 for the second. This holds only while each quad below
        // adds exactly one renderer, in order.
        record.rendererIndex = uint32_t(mapping.m_Renderers.size());
        record.rendererSize = uint32_t(room.systems[s].quads.size());
        record.atlasIndex = 0;
        record.atlasOffsetX = system.atlasOffsetX;
        record.atlasOffsetY = system.atlasOffsetY;
        record.inputSystemHash.hash = system.inputSystemHash;
        record.radiositySystemHash.hash = system.radiositySystemHash;
        mapping.m_Systems.push_back(record);
        int32_t column = 0;
        for (size_t q = 0; q < room.systems[s].quads.size(); ++q)
        {
            const VorlaGI::PrecomputeQuad& quad = room.systems[s].quads[q];
            const std::array<float, 3> colour = {quad.albedo.x, quad.albedo.y, quad.albedo.z};
            // The lookup inserts a null entry for a new colour, and the reference lets the
            // material be filled in place, so the next quad of that colour finds it.
            Material*& material = materials[colour];
            if (material == nullptr)
            {
                // The new entry is already counted by size(), so the names run from 1.
                const std::string name = "GI Sample Wall " + std::to_string(materials.size());
                material = MakeBareMaterial(*standard, name.c_str(), content.assets);
                if (material == nullptr)
                {
                    ErrorString("Data builder: the GI sample's materials could not be made");
                    return false;
                }
                // Into the stored properties: without a parsed shader the material has no sheet.
                material->GetWritableSavedProperties().m_Colors[FastPropertyName("_Color")] =
                    ColorRGBAf(colour[0], colour[1], colour[2], 1.0f);
            }
            const std::string name = "Room System " + std::to_string(s) + " Quad " + std::to_string(q);
            Mesh* mesh = MakeNamedMesh(name.c_str(), content.assets);
            Vorla::GameObject* object =
                mesh != nullptr ? MakeMeshObject(name.c_str(), *mesh, *material, content.objects) : nullptr;
            auto* renderer =
                object != nullptr
                    ? dynamic_cast<MeshRenderer*>(object->FindComponentOfExactClass(MeshRenderer::kClassID))
                    : nullptr;
            if (renderer == nullptr)
            {
                ErrorString("Data builder: the GI sample's quads could not be made");
                return false;
            }
            BuildRoomQuad(*mesh, quad);
            const float systemWidth = float(system.outputWidth);
            const float systemHeight = float(system.outputHeight);
            renderer->SetLightmapIndex(record.atlasIndex, kDynamicLightmapSlot);
            // Scale first, then offset, as parts of the whole atlas. The green wall, 8 texels wide
            // at column 24 of the system at 32, gets scale (8/64, 32/64) = (0.125, 0.5) and offset
            // (56/64, 0) = (0.875, 0).
            renderer->SetLightmapST(Vector4f(float(quad.outputWidth) / atlasSize, float(quad.outputHeight) / atlasSize,
                                             float(system.atlasOffsetX + column) / atlasSize,
                                             float(system.atlasOffsetY) / atlasSize),
                                    kDynamicLightmapSlot);
            EnlightenRendererInformation information;
            information.renderer = PPtr<Object>(renderer->GetInstanceID());
            // The same place measured within the system's own output, so the atlas offset is left
            // out: the green wall gets scale (8/32, 32/32) = (0.25, 1) and offset (24/32, 0) =
            // (0.75, 0).
            information.dynamicLightmapSTInSystem =
                Vector4f(float(quad.outputWidth) / systemWidth, float(quad.outputHeight) / systemHeight,
                         float(column) / systemWidth, 0.0f);
            information.systemId = int32_t(s);
            // The name holds the system and quad numbers, so it differs for each quad and repeats
            // from build to build, which makes the hash do the same.
            SpookyHashInto(name.data(), name.size(), information.instanceHash.hash);
            mapping.m_Renderers.push_back(information);
            // Must advance just as MakeTexels does, or the quads would show each other's texels.
            column += quad.outputWidth;
        }
    }
    EnlightenSystemAtlasInformation atlas;
    // The single atlas is entry 0, the index that the system records and the renderers use above.
    atlas.atlasSize = GISample::kAtlasSize;
    atlas.atlasHash.hash = sample.atlasHash;
    atlas.firstSystemId = 0;
    mapping.m_SystemAtlases.push_back(atlas);

    // Comes before the setters, so that resetting cannot undo what they store.
    settings->Reset();
    GISettings gi;
    gi.m_EnableRealtimeLightmaps = true;
    gi.m_EnableBakedLightmaps = false;
    settings->SetGISettings(gi);
    settings->SetEnlightenSceneMapping(std::move(mapping));
    settings->SetLightProbes(probes->GetInstanceID());

    StoreSceneObjects(content.objects, content.scene);
    // The settings are not a game object and are missing from content.objects, so their entry is
    // added by hand.
    content.scene.sceneObjects.push_back({kLightmapSettingsLocalID, settings});
    StoreSharedAssets(content.assets, nullptr, content.scene);
    return true;
}
