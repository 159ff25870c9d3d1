/*
 * Makes the terrain sample's shaders, materials, meshes, textures, tree prefab and terrain data,
 * then the camera, light, wind zone, terrain and spheres that use them, and stores it all in the
 * content's scene. The parts refer to each other by instance id, so an asset has to exist before
 * the recipe, renderer or collider that names it is filled in. Assets join the content's list as
 * soon as they are made, and its destructor releases them in reverse order. The scene's objects
 * are gathered in a list of their own, which keeps the tree prefab out of the scene.
 */
#include "tools/databuilder/TerrainSampleScene.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Physics3D/Components/SphereCollider.h"
#include "Runtime/Renderers/Mesh/BuiltinMeshes.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/Physics/TerrainCollider.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/SampleSceneParts.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace
{
constexpr int kSplatTextureSide = 64;

// A small fixed sequence for the textures' speckle.
class Scatter
{
public:
    // Gives a value from 0 up to but not including 1: the state's upper 24 bits divided by 2^24,
    // which a float holds exactly, so no rounding can bring the result up to 1.
    float Next()
    {
        // The unsigned arithmetic wraps at 2^32 by definition, so the sequence is the same on
        // every platform.
        m_State = m_State * 1664525u + 1013904223u;
        return float(m_State >> 8) / float(1u << 24);
    }

private:
    // Each texture makes its own Scatter and so starts from this seed: the grass and the rock
    // share one speckle pattern and differ only in their colours.
    uint32_t m_State = 54321u;
};

// Null when the class is missing or the pixels cannot be set up. In the second case the texture is
// already in the content's assets, so the caller has nothing to delete.
Texture2D* MakeTexture(int side, const char* name, const ColorRGBAf& a, const ColorRGBAf& b,
                       TerrainSampleContent& content)
{
    auto* texture = dynamic_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    if (texture == nullptr)
    {
        return nullptr;
    }
    content.assets.push_back(texture);
    if (!texture->InitTexture(side, side, int32_t(TextureFormat::RGBA32), 0, 1, 0))
    {
        return nullptr;
    }
    // A speckle of the two colours, so the tiling shows.
    Scatter scatter;
    for (int y = 0; y < side; ++y)
    {
        for (int x = 0; x < side; ++x)
        {
            // One draw serves all four channels, so a texel lies on the straight line between the
            // two colours: 0.25 gives three quarters of `a` and one quarter of `b`.
            const float t = scatter.Next();
            texture->SetPixel(0, x, y, a * (1.0f - t) + b * t);
        }
    }
    texture->SetName(name);
    return texture;
}

// Bakes the recipe's layer weights into a texture. It reads only the recipe's weights and alpha
// map resolution, so it can run before the recipe's texture references are filled in.
Texture2D* MakeAlphamap(const TerrainRecipe& recipe, TerrainSampleContent& content)
{
    auto* texture = dynamic_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
    if (texture == nullptr)
    {
        return nullptr;
    }
    content.assets.push_back(texture);
    const int side = recipe.alphamapResolution;
    if (!texture->InitTexture(side, side, int32_t(TextureFormat::RGBA32), 0, 1, 0))
    {
        return nullptr;
    }
    // Takes the first map alone, which holds layers 0 to 3. The recipe needs at least one splat
    // layer, as with none the returned list is empty and has no element 0.
    const std::vector<ColorRGBA32> texels = TerrainRecipeAlphamaps(recipe)[0];
    for (int y = 0; y < side; ++y)
    {
        for (int x = 0; x < side; ++x)
        {
            // The texels lie row by row with x running fastest, the order in which
            // TerrainRecipeAlphamaps writes them. Dividing by 255 turns the bytes back into
            // weights from 0 to 1.
            const ColorRGBA32 c = texels[size_t(y) * side + x];
            texture->SetPixel(0, x, y, ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f));
        }
    }
    texture->SetName("SplatAlpha 0");
    return texture;
}

// A trunk box 2 m high (submesh 0, the bark) under a crown of eight faces reaching 5 m (submesh 1,
// the leaves).
Mesh* MakeTreeMesh(TerrainSampleContent& content)
{
    Mesh* mesh = MakeNamedMesh("Sample Tree Mesh", content.assets);
    if (mesh == nullptr)
    {
        return nullptr;
    }
    // Half the trunk's width, so the trunk is 0.4 m square.
    const float t = 0.2f;
    // Vertices 0 to 3 are the trunk's foot and 4 to 7 its top; 8 is the crown's lower tip, 9 to 12
    // its widest ring at 3 m and 13 its peak. The normals below rely on the trunk holding exactly
    // the first eight.
    const Vector3f positions[14] = {
        {-t, 0, -t}, {t, 0, -t},   {t, 0, t},    {-t, 0, t},   {-t, 2, -t},   {t, 2, -t},    {t, 2, t},
        {-t, 2, t},  {0, 1.5f, 0}, {1.5f, 3, 0}, {0, 3, 1.5f}, {-1.5f, 3, 0}, {0, 3, -1.5f}, {0, 5, 0},
    };
    // Two triangles for each of the four sides and none for the ends. The open top does not show:
    // at 2 m the crown already reaches 0.5 m out along each axis, which encloses the trunk's
    // corners.
    const uint16_t trunk[] = {0, 4, 5, 0, 5, 1, 1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 7, 3, 3, 7, 4, 3, 4, 0};
    // Four faces run from the lower tip to the ring and four from the peak to the ring.
    const uint16_t crown[] = {8, 9, 12, 8, 10, 9, 8, 11, 10, 8, 12, 11, 13, 12, 9, 13, 9, 10, 13, 10, 11, 13, 11, 12};
    mesh->SetVertices(positions, 14);
    // The tree shaders light by the normal: the trunk's point away from its axis, the crown's away
    // from its middle, 3 m up.
    mesh->SetVertexCountAndChannels(14, mesh->GetChannelMask() | ChannelBit(kShaderChannelNormal));
    // Fetched only after the normal channel has been added, and stepped by its stride, since a
    // vertex's channels need not be packed tightly.
    MeshChannelPointer normals = mesh->GetChannelPointer(kShaderChannelNormal, kChannelFormatFloat, 3);
    for (uint32_t v = 0; v < 14; ++v)
    {
        const Vector3f& p = positions[v];
        // Neither case can give a zero vector to normalize: the trunk's corners are off its axis
        // and the crown's vertices lie at least 1.5 m from its middle. Corner 1 at (0.2, 0, -0.2)
        // gets about (0.71, 0, -0.71), and the lower tip gets (0, -1, 0).
        const Vector3f away = v < 8 ? Vector3f(p.x, 0.0f, p.z) : p - Vector3f(0.0f, 3.0f, 0.0f);
        const Vector3f normal = Normalize(away);
        std::memcpy(normals.pointer + size_t(v) * normals.stride, &normal, sizeof(Vector3f));
    }
    // Two submeshes over one shared set of vertices; their order has to match the prefab's
    // materials, bark at 0 and leaves at 1.
    mesh->SetSubMeshCount(2, false);
    mesh->SetTriangles(trunk, uint32_t(std::size(trunk)), 0, kMeshTopologyTriangles);
    mesh->SetTriangles(crown, uint32_t(std::size(crown)), 1, kMeshTopologyTriangles);
    mesh->RecalculateBounds();
    return mesh;
}

} // namespace

// Game objects go before the assets they refer to, and each list is walked backwards, so the
// terrain data, added last, goes before its textures, and the materials go before their shaders.
TerrainSampleContent::~TerrainSampleContent()
{
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    {
        DestroyObjectChecked(*it, false);
    }
    for (auto it = assets.rbegin(); it != assets.rend(); ++it)
    {
        DeleteObjectNow(*it);
    }
}

// Fills `content` step by step. On false the lists keep what was put into them so far, for the
// content's destructor to release.
bool MakeTerrainSampleContent(TerrainSampleContent& content)
{
    Shader* standard = MakeStoredShader("Standard.shader", "Standard", content.assets);
    if (standard == nullptr)
    {
        return false;
    }
    // The imposter first: the tree shaders name it as their billboard shader.
    Shader* imposter =
        MakeStoredShader("TerrainEngine-TreeImposter.shader", "Hidden/TerrainEngine/TreeImposter", content.assets);
    Shader* barkShader =
        MakeStoredShader("Nature-SoftOcclusionBark.shader", "Nature/Soft Occlusion Bark", content.assets);
    Shader* leavesShader =
        MakeStoredShader("Nature-SoftOcclusionLeaves.shader", "Nature/Soft Occlusion Leaves", content.assets);
    // No message here, nor for the standard shader above, because MakeStoredShader reports its own
    // failures. The check must precede the materials, which take their shaders by reference.
    if (imposter == nullptr || barkShader == nullptr || leavesShader == nullptr)
    {
        return false;
    }
    // Stored shaders find their dependencies in the list they carry.
    for (Shader* tree : {barkShader, leavesShader})
    {
        // Replaces the whole list with the imposter's id, so the imposter has to be made before
        // this point.
        tree->GetDependencies() = {imposter->GetInstanceID()};
        tree->SetShaderIsBaked(true);
    }
    Material* bark = MakeBareMaterial(*barkShader, "Sample Tree Bark", content.assets);
    Material* leaves = MakeBareMaterial(*leavesShader, "Sample Tree Leaves", content.assets);
    Material* stone = MakeBareMaterial(*standard, "Sample Sphere", content.assets);
    Mesh* treeMesh = MakeTreeMesh(content);
    Mesh* sphereMesh = MakeNamedMesh("Sample Sphere", content.assets);
    Texture2D* grass = MakeTexture(kSplatTextureSide, "Sample Grass", ColorRGBAf(0.2f, 0.5f, 0.15f, 1.0f),
                                   ColorRGBAf(0.3f, 0.65f, 0.2f, 1.0f), content);
    Texture2D* rock = MakeTexture(kSplatTextureSide, "Sample Rock", ColorRGBAf(0.45f, 0.42f, 0.4f, 1.0f),
                                  ColorRGBAf(0.6f, 0.58f, 0.55f, 1.0f), content);
    // The seven results are checked together, since none of the calls above uses another's result.
    if (bark == nullptr || leaves == nullptr || stone == nullptr || treeMesh == nullptr || sphereMesh == nullptr ||
        grass == nullptr || rock == nullptr)
    {
        ErrorString("Data builder: the terrain sample's assets could not be made");
        return false;
    }
    // Into the stored properties: without a parsed shader the material has no sheet to set it in.
    bark->GetWritableSavedProperties().m_Colors[FastPropertyName("_Color")] = TerrainSampleContent::kBarkColor;
    leaves->GetWritableSavedProperties().m_Colors[FastPropertyName("_Color")] = TerrainSampleContent::kLeavesColor;
    // Fills the empty mesh in place, so the spheres can all refer to this one mesh by its instance
    // id.
    BuildBuiltinIcosphereMesh(*sphereMesh);
    sphereMesh->SetName("Sample Sphere");

    // The prefab is an asset, never activated: stored with the shared assets, not in the scene.
    Vorla::GameObject* tree = &NewGameObjectWithComponents("Sample Tree", false, HideFlags(0), "Transform",
                                                           "MeshFilter", "MeshRenderer", nullptr);
    // Listed at once so that the destructor destroys it, but never added to the scene's objects
    // below: it is stored with the shared assets instead.
    content.objects.push_back(tree);
    auto* treeFilter = dynamic_cast<MeshFilter*>(tree->FindComponentOfExactClass(MeshFilter::kClassID));
    auto* treeRenderer = dynamic_cast<MeshRenderer*>(tree->FindComponentOfExactClass(MeshRenderer::kClassID));
    if (treeFilter == nullptr || treeRenderer == nullptr)
    {
        ErrorString("Data builder: the terrain sample's tree could not be made");
        return false;
    }
    treeFilter->SetSharedMesh(PPtr<Mesh>(treeMesh->GetInstanceID()));
    // One slot per submesh of the tree mesh.
    treeRenderer->SetMaterialCount(2);
    treeRenderer->SetMaterial(0, PPtr<Material>(bark->GetInstanceID()));
    treeRenderer->SetMaterial(1, PPtr<Material>(leaves->GetInstanceID()));

    // The recipe comes with its weights and trees but with empty texture and prefab references.
    // Those are filled in below, before MakeTerrainData copies them into the terrain data; a later
    // change to the recipe would not reach it.
    TerrainRecipe recipe = TerrainSampleRecipe();
    Texture2D* alphamap = MakeAlphamap(recipe, content);
    if (alphamap == nullptr)
    {
        ErrorString("Data builder: the terrain sample's alpha map could not be made");
        return false;
    }
    // The order follows the alpha map's channels: layer 0, the low ground, is in red and layer 1,
    // the high ground, in green.
    recipe.splats[0].prototype.texture = TerrainTexturePPtr(grass->GetInstanceID());
    recipe.splats[1].prototype.texture = TerrainTexturePPtr(rock->GetInstanceID());
    recipe.alphaTextures = {TerrainTexturePPtr(alphamap->GetInstanceID())};
    // The waving grass reuses the ground's grass texture.
    recipe.details[0].prototype.prototypeTexture = TerrainTexturePPtr(grass->GetInstanceID());
    recipe.treePrototypes[0].prefab = PPtr<Vorla::GameObject>(tree->GetInstanceID());
    content.terrain = MakeTerrainData(recipe);
    if (content.terrain == nullptr)
    {
        ErrorString("Data builder: the terrain sample's terrain data could not be made");
        return false;
    }
    content.assets.push_back(content.terrain);

    // The order here decides the local ids: with ten ids per object from 100 up, the camera starts
    // at 100, the light at 110, the wind zone at 120, the terrain at 130 and the spheres at 140,
    // 150 and 160.
    std::vector<Vorla::GameObject*> sceneObjects;
    Vorla::GameObject& cameraObject = CreateGameObjectWithComponents("Main Camera", "Transform", "Camera", nullptr);
    sceneObjects.push_back(&cameraObject);
    cameraObject.SetTag(uint16_t(TagManager::kMainCameraTag));
    Vorla::GameObject& sunObject = CreateGameObjectWithComponents("Directional Light", "Transform", "Light", nullptr);
    sceneObjects.push_back(&sunObject);
    auto* sun = dynamic_cast<Light*>(sunObject.FindComponentOfExactClass(Light::kClassID));
    Vorla::GameObject& windObject = CreateGameObjectWithComponents("Wind Zone", "Transform", "WindZone", nullptr);
    sceneObjects.push_back(&windObject);
    auto* wind = dynamic_cast<WindZone*>(windObject.FindComponentOfExactClass(WindZone::kClassID));
    // Stored active but not woken, as the spheres below: the builder makes no splat materials.
    Vorla::GameObject& terrainObject =
        NewGameObjectWithComponents("Terrain", false, HideFlags(0), "Transform", "Terrain", "TerrainCollider", nullptr);
    // The bit has to be set before Activate to have its effect, and is cleared straight after
    // because the object is not in a file yet.
    terrainObject.SetPersistentBit(true);
    terrainObject.Activate();
    terrainObject.SetPersistentBit(false);
    sceneObjects.push_back(&terrainObject);
    auto* terrain = dynamic_cast<Terrain*>(terrainObject.FindComponentOfExactClass(Terrain::kClassID));
    if (terrain == nullptr)
    {
        ErrorString("Data builder: the terrain sample's terrain could not be made");
        return false;
    }
    terrain->SetTerrainData(PPtr<TerrainData>(content.terrain->GetInstanceID()));
    // The spheres land on it; without a physics scene here it makes no shape yet.
    auto* collider = dynamic_cast<TerrainCollider*>(terrainObject.FindComponentOfExactClass(TerrainCollider::kClassID));
    if (collider == nullptr)
    {
        ErrorString("Data builder: the terrain sample's terrain collider could not be made");
        return false;
    }
    // The same terrain data as the Terrain component draws, so what the spheres land on matches
    // what is seen.
    collider->SetTerrainData(PPtr<TerrainData>(content.terrain->GetInstanceID()));
    bool spheresMade = true;
    const std::vector<Vector3f> hollows = TerrainSampleHollows();
    for (size_t i = 0; i < hollows.size(); ++i)
    {
        // Stored active, but never woken here: the builder has no physics manager to make bodies in. An
        // object counted as stored in a file takes the flag without its components waking.
        Vorla::GameObject* sphere =
            &NewGameObjectWithComponents("Falling Sphere", false, HideFlags(0), "Transform", "MeshFilter",
                                         "MeshRenderer", "Rigidbody", "SphereCollider", nullptr);
        sphere->SetPersistentBit(true);
        sphere->Activate();
        sphere->SetPersistentBit(false);
        // Added before its components are checked, so that an incomplete sphere also reaches the
        // content's objects and is destroyed with them.
        sceneObjects.push_back(sphere);
        auto* filter = dynamic_cast<MeshFilter*>(sphere->FindComponentOfExactClass(MeshFilter::kClassID));
        auto* renderer = dynamic_cast<MeshRenderer*>(sphere->FindComponentOfExactClass(MeshRenderer::kClassID));
        if (filter == nullptr || renderer == nullptr ||
            sphere->FindComponentOfExactClass(Rigidbody::kClassID) == nullptr)
        {
            // Only noted here; the failure is reported after the loop, once the objects have been
            // handed to the content.
            spheresMade = false;
            continue;
        }
        filter->SetSharedMesh(PPtr<Mesh>(sphereMesh->GetInstanceID()));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, PPtr<Material>(stone->GetInstanceID()));
        auto* collider = dynamic_cast<SphereCollider*>(sphere->FindComponentOfExactClass(SphereCollider::kClassID));
        if (collider != nullptr)
        {
            collider->SetRadius(TerrainSampleContent::kSphereRadius);
        }
        // A hollow lies at 3.2 m, so the sphere's centre starts at 15.2 m and its underside at
        // 14.2 m, clear of the highest hills at 11.2 m.
        TransformOf(*sphere).SetLocalPosition(hollows[i] + Vector3f(0.0f, TerrainSampleContent::kDropHeight, 0.0f));
    }
    // Placed after the tree prefab, so the reverse walk in the destructor destroys the scene's
    // objects first. This comes before the check below so that a failure there still leaves them
    // to the destructor.
    content.objects.insert(content.objects.end(), sceneObjects.begin(), sceneObjects.end());
    if (sun == nullptr || wind == nullptr || !spheresMade)
    {
        ErrorString("Data builder: the terrain sample's objects could not be made");
        return false;
    }

    TransformOf(cameraObject).SetLocalPosition(TerrainSampleContent::kCameraPosition);
    TransformOf(cameraObject).SetLocalEulerAngles(Vector3f(TerrainSampleContent::kCameraPitch, 0.0f, 0.0f));
    // A directional light acts through its rotation alone, so its position is left as created.
    TransformOf(sunObject).SetLocalEulerAngles(Vector3f(50.0f, -30.0f, 0.0f));
    sun->SetType(Light::kTypeDirectional);
    sun->SetIntensity(1.0f);
    TransformOf(windObject).SetLocalEulerAngles(Vector3f(0.0f, 45.0f, 0.0f));
    wind->SetMode(kWindZoneDirectional);

    StoreSceneObjects(sceneObjects, content.scene);
    // The prefab and its components join the assets after everything else.
    std::vector<Object*> stored = content.assets;
    // Added to a copy of the list: the prefab is already among the content's objects, and listing
    // it among the assets too would have the destructor delete it twice.
    stored.push_back(tree);
    for (size_t i = 0; i < tree->GetComponentCount(); ++i)
    {
        stored.push_back(tree->GetComponentAtIndex(i));
    }
    // Null leaves no asset out.
    StoreSharedAssets(stored, nullptr, content.scene);
    return true;
}
