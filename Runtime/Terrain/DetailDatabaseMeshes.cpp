// The detail database's work that needs meshes, renderers and textures: prototype geometry, the
// atlas (packed ahead on the loading thread when it can be) and the patch meshes.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/PerlinNoise.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr HideFlags kTerrainHideFlags = 61;
constexpr int32_t kWrapClamp = 1;

// Ordered dithering of the counts by density, row x & 7, column y & 7.
constexpr uint8_t kDither[8][8] = {
    {1, 49, 13, 61, 4, 52, 16, 64},   {33, 17, 45, 29, 36, 20, 48, 32}, {9, 57, 5, 53, 12, 60, 8, 56},
    {41, 25, 37, 21, 44, 28, 40, 24}, {3, 51, 15, 63, 2, 50, 14, 62},   {35, 19, 47, 31, 34, 18, 46, 30},
    {11, 59, 7, 55, 10, 58, 6, 54},   {43, 27, 39, 23, 42, 26, 38, 22},
};

const CachedPropertyName g_MainTex{"_MainTex"};

// Looks up an object by instance id and checks its class before the cast. Id 0, an id with no
// object and an object of another class all give null, so callers need just one test.
// AwakeThreadedStep passes threadSafe to take the other lookup, as it runs on the loading thread.
template <class T>
T* Resolve(int32_t id, int32_t classID, bool threadSafe = false)
{
    if (id == 0)
    {
        return nullptr;
    }
    Object* object = threadSafe ? InstanceIDToObject(id, true) : DereferenceInstanceID(id);
    // static_cast checks nothing at run time, so IsDerivedFrom must come first: a reference may
    // name an object of another class.
    return object != nullptr && object->IsDerivedFrom(classID) ? static_cast<T*>(object) : nullptr;
}

// Empties the five run-time arrays together. Empty vertices are the mark of an unusable prototype:
// Usable rejects it, and BuildPatchMesh then skips its layers.
void ClearGeometry(DetailPrototype& prototype)
{
    prototype.vertices.clear();
    prototype.normals.clear();
    prototype.uvs.clear();
    prototype.colors.clear();
    prototype.triangles.clear();
}

// The geometry of a mesh prototype; false (and the prototype left to be cleared) when its object
// lacks a one-material renderer, a mesh filter with a mesh, positions, uvs or triangles.
bool TakeMeshGeometry(DetailPrototype& prototype, Vorla::GameObject& object, Texture2D*& slot)
{
    auto* renderer = static_cast<Renderer*>(object.FindComponentDerivedFrom(Renderer::kClassID));
    if (renderer == nullptr || renderer->GetMaterialCount() != 1)
    {
        // All rejections in this function come before the first write to the prototype, so a false
        // return leaves its old arrays as they were, and RefreshPrototypes clears them.
        return false;
    }
    auto* material = Resolve<Material>(renderer->GetMaterial(0), Material::kClassID);
    auto* filter = static_cast<MeshFilter*>(object.FindComponentDerivedFrom(MeshFilter::kClassID));
    if (material == nullptr || filter == nullptr)
    {
        return false;
    }
    auto* mesh = Resolve<Mesh>(filter->GetSharedMeshRef().GetInstanceID(), Mesh::kClassID);
    if (mesh == nullptr)
    {
        return false;
    }
    const uint32_t count = mesh->GetVertexCount();
    const uint32_t channels = mesh->GetChannelMask();
    // Indices are narrowed to 16 bits, so larger meshes cannot be drawn from them.
    if (count == 0 || count > 0xFFFFu || (channels & ChannelBit(kShaderChannelVertex)) == 0 ||
        (channels & ChannelBit(kShaderChannelTexCoord0)) == 0)
    {
        return false;
    }
    dynamic_array<int32_t> indices(kMemTerrain);
    mesh->GetTriangles(indices);
    if (indices.empty())
    {
        return false;
    }
    // Each index is checked against the vertex count before the cast to 16 bits. With 4 vertices,
    // index 4 or -1 rejects the whole mesh. Since count is at most 65535, the largest index that
    // passes is 65534, which uint16_t holds.
    for (int32_t index : indices)
    {
        if (index < 0 || uint32_t(index) >= count)
        {
            return false;
        }
    }

    prototype.vertices.resize_uninitialized(count);
    mesh->ExtractPositions(prototype.vertices.data());
    prototype.uvs.resize_uninitialized(count);
    mesh->ExtractTexCoords(0, &prototype.uvs[0].x, 2);
    // White is the neutral value here: BuildPatchMesh multiplies these colors into the healthy/dry
    // tint, so a mesh without a color channel takes the plain tint.
    prototype.colors.resize_initialized(count, ColorRGBA32(255, 255, 255, 255));
    if ((channels & ChannelBit(kShaderChannelColor)) != 0)
    {
        mesh->GetColors32(prototype.colors.data());
    }
    // Up normals stand in when the mesh has no float normal channel. The array therefore has one
    // entry per vertex for a mesh prototype, which is what BuildPatchMesh tests before it uses a
    // prototype's own normals.
    prototype.normals.resize_initialized(count, Vector3f(0.0f, 1.0f, 0.0f));
    const MeshChannelPointerConst normals = mesh->GetChannelPointerConst(kShaderChannelNormal, kChannelFormatFloat, 3);
    if (normals.pointer != nullptr)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            // Vertices are stepped by the channel's stride, since normals may be interleaved with
            // other channels and not lie packed one after another.
            std::memcpy(&prototype.normals[i], normals.pointer + size_t(i) * normals.stride, sizeof(Vector3f));
        }
    }
    prototype.triangles.resize_uninitialized(indices.size());
    for (size_t i = 0; i < indices.size(); ++i)
    {
        prototype.triangles[i] = uint16_t(indices[i]);
    }
    // The property is tested before it is read, as a shader need not have _MainTex. Without a
    // Texture2D there the slot stays null, but the geometry is still accepted.
    Texture* texture = material->HasProperty(g_MainTex.Get()) ? material->GetTexture(g_MainTex.Get()) : nullptr;
    slot =
        texture != nullptr && texture->IsDerivedFrom(Texture2D::kClassID) ? static_cast<Texture2D*>(texture) : nullptr;
    return true;
}

// Fills in a unit quad for a texture prototype: x runs from -0.5 to 0.5 and y from 0 to 1, so
// scaling by width and height keeps it centred and standing on its root. The corner order is
// shared with the corner offsets in BuildPatchMesh, which pairs them by index.
void TakeQuadGeometry(DetailPrototype& prototype)
{
    const Vector3f vertices[4] = {{-0.5f, 0.0f, 0.0f}, {-0.5f, 1.0f, 0.0f}, {0.5f, 1.0f, 0.0f}, {0.5f, 0.0f, 0.0f}};
    const Vector2f uvs[4] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    // The root corners are darker and have alpha 0, the tips are white with alpha 255. These
    // values are multiplied into each object's tint, so a full tint of 255 leaves 160 at the root
    // and 255 at the tip.
    const ColorRGBA32 bottom(160, 160, 160, 0);
    const ColorRGBA32 top(255, 255, 255, 255);
    const ColorRGBA32 colors[4] = {bottom, top, top, bottom};
    const uint16_t triangles[6] = {0, 1, 2, 2, 3, 0};
    prototype.vertices.assign(vertices, vertices + 4);
    prototype.uvs.assign(uvs, uvs + 4);
    prototype.colors.assign(colors, colors + 4);
    prototype.triangles.assign(triangles, triangles + 6);
    // Left empty on purpose of the size test in BuildPatchMesh: without one normal per vertex, the
    // quad takes the terrain's normal. The clear also drops normals kept from a time when the
    // prototype used a mesh.
    prototype.normals.clear();
}

// One atlas has one color space for all its textures, so a single texture with a nonzero stored
// color space makes the result 1. Null slots are skipped, and an empty list gives 0.
int32_t SlotColorSpace(Texture2D* const* textures, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (textures[i] != nullptr && textures[i]->GetStoredColorSpace() != 0)
        {
            return 1;
        }
    }
    return 0;
}

// Calls the class factory directly with instance id 0. That id is what RefreshPrototypes later
// reads as the sign of an atlas packed ahead, so nothing may give the texture an id before then.
Texture2D* CreateUnregisteredTexture()
{
    const ClassRecord* record = FindClassRecord(Texture2D::kClassID);
    if (record == nullptr || record->factory == nullptr)
    {
        return nullptr;
    }
    return static_cast<Texture2D*>(record->factory(kMemTexture, 0));
}

// The loading thread's step: the atlas is packed ahead when every listed texture is loaded.
void AwakeThreadedStep(DetailDatabase& database)
{
    const auto& list = database.m_PreloadTextureAtlasData;
    // An atlas that already exists is left alone, and the list size must fit the int32_t count
    // that PackTextures takes.
    if (list.empty() || database.m_AtlasTexture != nullptr || list.size() > size_t(INT32_MAX))
    {
        return;
    }
    std::vector<Texture2D*> textures(list.size());
    for (size_t i = 0; i < list.size(); ++i)
    {
        textures[i] = Resolve<Texture2D>(list[i].GetInstanceID(), Texture2D::kClassID, true);
        if (textures[i] == nullptr)
        {
            // One texture that cannot be resolved ends the attempt with the database unchanged;
            // RefreshPrototypes then packs the atlas itself.
            return;
        }
    }
    Texture2D* atlas = CreateUnregisteredTexture();
    if (atlas == nullptr)
    {
        return;
    }
    atlas->Reset();
    atlas->AfterRead();
    atlas->SetHideFlags(kTerrainHideFlags);
    atlas->SetColorSpaceNoApply(SlotColorSpace(textures.data(), textures.size()));
    // One rectangle per listed texture, in list order. RefreshPrototypes applies rectangle i to
    // prototype i, so the list has to follow the order of the prototypes.
    auto rects = std::make_unique<std::vector<Rectf>>(textures.size());
    if (!PackTextures(atlas, DetailDatabase::kMaxAtlasSize, int32_t(textures.size()), textures.data(), rects->data(), 0,
                      false, false))
    {
        DeleteObjectNow(atlas);
        return;
    }
    // The atlas and its rectangles are published together and only after packing succeeded, so the
    // database never holds a half-packed atlas from this step.
    database.m_AtlasTexture = atlas;
    database.m_PendingAtlasRects = std::move(rects);
}

void AwakeStep(DetailDatabase& database)
{
    database.RefreshPrototypes();
}

void DestroyAtlasStep(DetailDatabase& database)
{
    DeleteObjectNow(database.m_AtlasTexture);
    // A null pointer makes the next RefreshPrototypes create a new atlas instead of packing into
    // the deleted one.
    database.m_AtlasTexture = nullptr;
}

// The table is handed over by address, so it has static storage and lives as long as the program.
const DetailDatabaseSteps kSteps{&AwakeThreadedStep, &AwakeStep, &DestroyAtlasStep};

// The initializer runs the installation as a side effect of loading this library; the bool exists
// just to give the call a place. It stands below kSteps because the variables of one source file
// are initialized from top to bottom.
const bool g_StepsInstalled = []
{
    SetDetailDatabaseSteps(&kSteps);
    return true;
}();

// Moves each prototype's uvs from the 0..1 range of its own texture into its atlas rectangle. With
// a rectangle at (0.5, 0) of size 0.25 by 0.5, uv (1, 1) becomes (0.75, 0.5). A second pass over
// the same uvs would shrink them again, so the caller must take fresh geometry before each remap.
// There must be a rectangle for each prototype.
void RemapUVs(std::vector<DetailPrototype>& prototypes, const Rectf* rects)
{
    for (size_t i = 0; i < prototypes.size(); ++i)
    {
        const Rectf& rect = rects[i];
        for (Vector2f& uv : prototypes[i].uvs)
        {
            uv = Vector2f(rect.x + rect.width * uv.x, rect.y + rect.height * uv.y);
        }
    }
}

// Counts below this many vertices never meet the budget; a float of a count stays exact.
int32_t DitheredCount(int32_t count, float density, int32_t x, int32_t y)
{
    // The offset runs from 0.5/64 to 63.5/64, so it is always below 1: density 1 keeps the full
    // count and density 0 gives none. In between, the cell's threshold decides the rounding. For
    // count 1 at density 0.5, threshold 33 gives 0.5 + 0.508, which is 1 object, and threshold 32
    // gives 0.5 + 0.492, which is 0, so half the cells of each 8 by 8 block keep their object.
    return int32_t(float(count) * density + (float(kDither[x & 7][y & 7]) - 0.5f) / 64.0f);
}

// Decides whether a layer takes part in a patch mesh of this mode. Each prototype has one render
// mode, so its objects appear in the mesh of that mode alone.
bool Usable(const DetailPrototype& prototype, int32_t mode)
{
    if (prototype.renderMode != mode || prototype.vertices.empty())
    {
        return false;
    }
    // Billboards expand the four corners of a quad; nothing else has corners to expand.
    return mode != DetailDatabase::kBillboardGrass ||
           (prototype.usePrototypeMesh == 0 && prototype.vertices.size() == 4);
}
} // namespace

// Works in two stages: it takes every prototype's geometry with 0..1 uvs and notes its texture in
// the slot of the same index, then moves the uvs into atlas rectangles. Geometry has to be taken
// anew on every call, because the remap overwrites the uvs. The atlas is either the one
// AwakeThreadedStep packed or one packed here.
void DetailDatabase::RefreshPrototypes()
{
    std::vector<Texture2D*> slots(m_DetailPrototypes.size(), nullptr);
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
    {
        DetailPrototype& prototype = m_DetailPrototypes[i];
        if (prototype.usePrototypeMesh != 0)
        {
            auto* object = Resolve<Vorla::GameObject>(prototype.prototype.GetInstanceID(), Vorla::GameObject::kClassID);
            if (object == nullptr || !TakeMeshGeometry(prototype, *object, slots[i]))
            {
                ClearGeometry(prototype);
                // TakeMeshGeometry could have set the slot, so it is reset to keep a prototype
                // without geometry out of the atlas.
                slots[i] = nullptr;
            }
            continue;
        }
        Texture2D* texture = Resolve<Texture2D>(prototype.prototypeTexture.GetInstanceID(), Texture2D::kClassID);
        if (texture == nullptr)
        {
            ClearGeometry(prototype);
            continue;
        }
        TakeQuadGeometry(prototype);
        slots[i] = texture;
    }

    // Instance id 0 tells an atlas packed ahead from one that an earlier refresh created or took
    // over. The branch is taken once per such atlas, since it gets an id just below.
    if (m_AtlasTexture != nullptr && m_AtlasTexture->GetInstanceID() == 0)
    {
        // Packed ahead on the loading thread; its rectangles hold when they still match the list.
        std::unique_ptr<std::vector<Rectf>> rects = std::move(m_PendingAtlasRects);
        Object::AssignNewInstanceID(*m_AtlasTexture);
        m_AtlasTexture->SetWrapMode(kWrapClamp);
        // Only the count is compared. If it differs, the code falls through and packs into the
        // same texture again, which by now has an id.
        if (rects != nullptr && rects->size() == m_DetailPrototypes.size())
        {
            RemapUVs(m_DetailPrototypes, rects->data());
            // AwakeThreadedStep called neither Apply nor AfterLoad on the atlas, so both are done
            // here.
            m_AtlasTexture->Apply(true, false);
            m_AtlasTexture->AfterLoad(kAfterLoadCreatedFromCode);
            m_PrototypesDirty = false;
            return;
        }
    }
    m_PendingAtlasRects.reset();
    if (m_AtlasTexture == nullptr)
    {
        Texture2D* atlas = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
        if (atlas == nullptr)
        {
            // The dirty flag is still set on this return, so UpdateIfChanged tries again on its
            // next call.
            return;
        }
        // The 2 by 2 size is just a start; PackTextures writes the atlas into this texture.
        atlas->InitTexture(2, 2, int32_t(TextureFormat::ARGB32), Texture2D::kMipMapFlag, 1, 0);
        atlas->SetHideFlags(kTerrainHideFlags);
        atlas->SetWrapMode(kWrapClamp);
        m_AtlasTexture = atlas;
    }
    m_AtlasTexture->SetColorSpaceNoApply(SlotColorSpace(slots.data(), slots.size()));
    std::vector<Rectf> rects(slots.size());
    // With no prototypes there is nothing to pack, and the atlas keeps its present content. The
    // uvs are remapped only after a successful pack, since the rectangles mean nothing otherwise.
    if (!slots.empty() &&
        PackTextures(m_AtlasTexture, kMaxAtlasSize, int32_t(slots.size()), slots.data(), rects.data(), 0, true, false))
    {
        RemapUVs(m_DetailPrototypes, rects.data());
    }
    m_PrototypesDirty = false;
}

// Makes two passes over the patch. The first counts objects per layer and cuts them to the vertex
// budget, so all buffers can be allocated once; the second places the objects and fills the
// buffers. Both use DitheredCount, so they agree on which cells are thinned. The prototypes must
// already be refreshed, because empty ones are skipped.
Mesh* DetailDatabase::BuildPatchMesh(int32_t px, int32_t pz, int32_t renderMode, const Vector3f& terrainSize,
                                     float density)
{
    if (px < 0 || pz < 0 || px >= m_PatchCount || pz >= m_PatchCount)
    {
        return nullptr;
    }
    const size_t patchIndex = size_t(px) + size_t(pz) * size_t(m_PatchCount);
    // The patch list is stored apart from the patch count and may be shorter, so the index is
    // checked as well. The sample limits keep cells above 0 for the division below.
    if (patchIndex >= m_Patches.size() || m_PatchSamples < 1 || m_PatchSamples > kMaxPatchSamples)
    {
        return nullptr;
    }
    const DetailPatch& patch = m_Patches[patchIndex];
    const int32_t S = m_PatchSamples;
    const size_t cells = size_t(S) * size_t(S);
    // A layer counts only if its whole block of cells is present. With 8 samples a block is 64
    // bytes, so 150 bytes give 2 layers even if three indices are listed.
    const size_t layers = std::min(patch.layerIndices.size(), patch.numberOfObjects.size() / cells);
    density = density >= 0.0f ? std::min(density, 1.0f) : 0.0f; // NaN becomes 0 as well

    // The counting pass: each layer's allowance, which the filling pass never exceeds.
    std::vector<int32_t> allowance(layers, 0);
    int32_t V = 0;
    int32_t I = 0;
    for (size_t k = 0; k < layers; ++k)
    {
        const uint8_t layer = patch.layerIndices[k];
        // The layer byte comes from stored data and may be past the prototype list, so it is
        // checked before it is used as an index.
        if (layer >= m_DetailPrototypes.size() || !Usable(m_DetailPrototypes[layer], renderMode))
        {
            continue;
        }
        const DetailPrototype& prototype = m_DetailPrototypes[layer];
        const int32_t n = int32_t(prototype.vertices.size());
        const uint8_t* counts = patch.numberOfObjects.data() + k * cells;
        int64_t sum = 0;
        for (int32_t y = 0; y < S; ++y)
        {
            for (int32_t x = 0; x < S; ++x)
            {
                const uint8_t c = counts[size_t(y) * size_t(S) + size_t(x)];
                if (c > 0)
                {
                    sum += DitheredCount(c, density, x, y);
                }
            }
        }
        // Cuts the layer to the vertices still free. With V at 49990 and 4 vertices an object, 10
        // / 4 leaves room for 2 objects; a prototype of more than 50000 vertices gets none.
        // Earlier layers therefore take the budget first. The cap also keeps every vertex index
        // within 16 bits.
        sum = std::min<int64_t>(sum, (kMaxPatchVertices - V) / n);
        allowance[k] = int32_t(sum);
        V += n * int32_t(sum);
        I += int32_t(prototype.triangles.size()) * int32_t(sum);
    }
    if (V == 0 || I == 0)
    {
        return nullptr;
    }

    const Heightmap* heightmap = m_Owner != nullptr ? &m_Owner->GetHeightmap() : nullptr;
    const bool billboard = renderMode == kBillboardGrass;
    dynamic_array<Vector3f> positions(size_t(V), kMemTerrain);
    dynamic_array<Vector3f> normals(size_t(V), kMemTerrain);
    dynamic_array<ColorRGBA32> colors(size_t(V), kMemTerrain);
    dynamic_array<Vector2f> uvs(size_t(V), kMemTerrain);
    dynamic_array<Vector2f> uvs2(size_t(V), kMemTerrain);
    // Only billboards carry tangents, which hold the corner offsets; the other modes allocate
    // none.
    dynamic_array<Vector4f> tangents(billboard ? size_t(V) : 0, kMemTerrain);
    dynamic_array<uint16_t> indices(size_t(I), kMemTerrain);
    int32_t g = 0;
    size_t indexCount = 0;
    float largestHalfWidth = 0.0f;
    float largestHeight = 0.0f;
    const float patches = float(m_PatchCount);

    for (size_t k = 0; k < layers; ++k)
    {
        if (allowance[k] == 0)
        {
            continue;
        }
        const DetailPrototype& prototype = m_DetailPrototypes[patch.layerIndices[k]];
        const int32_t n = int32_t(prototype.vertices.size());
        const size_t triangleCount = prototype.triangles.size();
        // True for mesh prototypes, false for quads, whose normals array is empty.
        const bool ownNormals = prototype.normals.size() == size_t(n);
        const uint8_t* counts = patch.numberOfObjects.data() + k * cells;
        int32_t left = allowance[k];
        for (int32_t y = 0; y < S && left > 0; ++y)
        {
            for (int32_t x = 0; x < S && left > 0; ++x)
            {
                const int32_t c = counts[size_t(y) * size_t(S) + size_t(x)];
                if (c == 0)
                {
                    continue;
                }
                // The generator is seeded anew for each cell and layer, so a cell's objects don't
                // depend on how many were placed before it. In a 16 by 16 grid with 8 samples,
                // patch (1, 2), k = 1, cell (3, 0) gives 18 * 1013 + 64 + 3 = 18301. When density
                // lowers a cell's count, the remaining objects keep their places.
                m_Random.SetSeed(uint32_t((uint32_t(px) * uint32_t(m_PatchCount) + uint32_t(pz)) * 1013u +
                                          uint32_t(k * cells) + uint32_t(y) * uint32_t(S) + uint32_t(x)));
                // The count is cut to the free vertices before dithering, so near the budget the
                // result can be lower than in the counting pass. That is why g and indexCount, not
                // V and I, give the final sizes.
                int32_t objects = DitheredCount(std::min(c, (kMaxPatchVertices - g) / n), density, x, y);
                objects = std::min(objects, left);
                left -= std::max(objects, 0);
                for (int32_t o = 0; o < objects; ++o)
                {
                    // The order of draws is part of the result: x offset, then z offset, then,
                    // outside billboard mode, the angle. Adding or moving a draw would shift every
                    // later object in the cell.
                    const float r1 = m_Random.GetFloat();
                    const float r2 = m_Random.GetFloat();
                    // Position as a fraction of the terrain. With 16 patches, 8 samples, px = 2, x
                    // = 4 and r1 = 0.5 it is (2 + 4.5 / 8) / 16 = 0.160.
                    const float u = (float(px) + (float(x) + r1) / float(S)) / patches;
                    const float v = (float(pz) + (float(y) + r2) / float(S)) / patches;
                    const float h = heightmap != nullptr ? heightmap->GetInterpolatedHeight(u, v) : 0.0f;
                    // The height is used as the heightmap returns it, so terrainSize.y plays no
                    // part.
                    const Vector3f p(u * terrainSize.x, h, v * terrainSize.z);
                    const Vector3f terrainNormal =
                        heightmap != nullptr ? heightmap->GetInterpolatedNormal(u, v) : Vector3f(0.0f, 1.0f, 0.0f);
                    const float q = PerlinNoise2D(prototype.noiseSpread * p.x, prototype.noiseSpread * p.z);
                    // Maps noise from -0.69..0.793 onto 0..1 without a clamp; noise 0 gives about
                    // 0.465. The same t sets tint, width and height, so at t = 1 an object is
                    // healthy in color and at its largest size, and at t = 0 dry and at its
                    // smallest.
                    const float t = (q + 0.69f) / 1.483f;
                    const ColorRGBAf tint = prototype.healthyColor * t + prototype.dryColor * (1.0f - t);
                    const ColorRGBA32 object = ColorRGBA32::FromColorRGBAf(tint);

                    for (int32_t i = 0; i < n; ++i)
                    {
                        const ColorRGBA32 vertex = prototype.colors[size_t(i)];
                        uvs2[size_t(g + i)] = Vector2f(u, v);
                        uvs[size_t(g + i)] = prototype.uvs[size_t(i)];
                        // Adding 1 before the shift makes 255 a true one: 256 * v >> 8 is v. A
                        // tint of 127 on vertex value 160 gives 128 * 160 >> 8 = 80.
                        colors[size_t(g + i)] = ColorRGBA32(
                            uint8_t(((object.r + 1) * vertex.r) >> 8), uint8_t(((object.g + 1) * vertex.g) >> 8),
                            uint8_t(((object.b + 1) * vertex.b) >> 8), uint8_t(((object.a + 1) * vertex.a) >> 8));
                    }
                    for (size_t i = 0; i < triangleCount; ++i)
                    {
                        // The prototype's indices start at 0, so they are moved by the vertices
                        // already written. The sum stays below the vertex budget and fits 16 bits.
                        indices[indexCount + i] = uint16_t(prototype.triangles[i] + g);
                    }
                    indexCount += triangleCount;

                    if (billboard)
                    {
                        // Halved because the corners lie at -w and +w; e is the full height,
                        // measured up from the root.
                        const float w = (prototype.minWidth + (prototype.maxWidth - prototype.minWidth) * t) * 0.5f;
                        const float e = prototype.minHeight + (prototype.maxHeight - prototype.minHeight) * t;
                        largestHalfWidth = std::max(largestHalfWidth, w);
                        largestHeight = std::max(largestHeight, e);
                        const Vector4f corners[4] = {
                            {-w, 0.0f, 0.0f, 0.0f}, {-w, e, 0.0f, 0.0f}, {w, e, 0.0f, 0.0f}, {w, 0.0f, 0.0f, 0.0f}};
                        for (int32_t i = 0; i < 4; ++i)
                        {
                            // All four vertices sit at the root point and the offsets travel in
                            // the tangents, so without an expansion at draw time the quad has no
                            // area.
                            positions[size_t(g + i)] = p;
                            normals[size_t(g + i)] = terrainNormal;
                            tangents[size_t(g + i)] = corners[i];
                        }
                    }
                    else
                    {
                        const float angle = m_Random.GetFloat() * 2.0f * 3.14159265358979f;
                        const float cosine = std::cos(angle);
                        const float sine = std::sin(angle);
                        const float a = prototype.minWidth * (1.0f - t) + prototype.maxWidth * t;
                        const float b = prototype.minHeight * (1.0f - t) + prototype.maxHeight * t;
                        for (int32_t i = 0; i < n; ++i)
                        {
                            const Vector3f& local = prototype.vertices[size_t(i)];
                            const float sx = local.x * a;
                            const float sz = local.z * a;
                            // Scales first, then turns about the vertical axis and moves to p. x
                            // and z share one scale so that the turn doesn't skew the shape.
                            positions[size_t(g + i)] = Vector3f(p.x + cosine * sx + sine * sz, p.y + local.y * b,
                                                                p.z - sine * sx + cosine * sz);
                            if (renderMode == kVertexLit && ownNormals)
                            {
                                const Vector3f& own = prototype.normals[size_t(i)];
                                // The normal gets the same turn as the position but no scale.
                                // Waving grass takes the terrain's normal even when the mesh has
                                // its own.
                                normals[size_t(g + i)] =
                                    Vector3f(cosine * own.x + sine * own.z, own.y, -sine * own.x + cosine * own.z);
                            }
                            else
                            {
                                normals[size_t(g + i)] = terrainNormal;
                            }
                        }
                    }
                    g += n;
                }
            }
        }
    }
    if (g == 0)
    {
        return nullptr;
    }

    auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
    if (mesh == nullptr)
    {
        return nullptr;
    }
    mesh->Reset();
    mesh->AfterLoad(kAfterLoadCreatedFromCode);
    mesh->SetHideFlags(kTerrainHideFlags);
    mesh->Clear(true);
    uint32_t mask = ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelNormal) |
                    ChannelBit(kShaderChannelColor) | ChannelBit(kShaderChannelTexCoord0) |
                    ChannelBit(kShaderChannelTexCoord1);
    if (billboard)
    {
        mask |= ChannelBit(kShaderChannelTangent);
    }
    // Sized by g, the vertices really written, which can be fewer than the V allocated.
    mesh->SetVertexCountAndChannels(uint32_t(g), mask);
    // Copies one attribute into the mesh. The mesh may interleave its channels, so one block copy
    // is possible only when the stride equals the element size; otherwise each vertex is copied on
    // its own. A channel without a pointer is skipped.
    const auto write = [&](int channel, uint8_t format, uint8_t dimension, const void* source, size_t size)
    {
        const MeshChannelPointer target = mesh->GetChannelPointer(channel, format, dimension);
        if (target.pointer == nullptr)
        {
            return;
        }
        const auto* from = static_cast<const uint8_t*>(source);
        if (target.stride == size)
        {
            std::memcpy(target.pointer, from, size * size_t(g));
            return;
        }
        for (int32_t i = 0; i < g; ++i)
        {
            std::memcpy(target.pointer + size_t(i) * target.stride, from + size_t(i) * size, size);
        }
    };
    write(kShaderChannelVertex, kChannelFormatFloat, 3, positions.data(), sizeof(Vector3f));
    write(kShaderChannelNormal, kChannelFormatFloat, 3, normals.data(), sizeof(Vector3f));
    write(kShaderChannelColor, kChannelFormatColor, 4, colors.data(), sizeof(ColorRGBA32));
    write(kShaderChannelTexCoord0, kChannelFormatFloat, 2, uvs.data(), sizeof(Vector2f));
    write(kShaderChannelTexCoord1, kChannelFormatFloat, 2, uvs2.data(), sizeof(Vector2f));
    if (billboard)
    {
        write(kShaderChannelTangent, kChannelFormatFloat, 4, tangents.data(), sizeof(Vector4f));
    }
    mesh->SetSubMeshCount(1, false);
    mesh->SetTriangles(indices.data(), uint32_t(indexCount), 0, kMeshTopologyTriangles);
    mesh->MarkDataChanged(mask, true);
    // The bounds from the positions at hand: the mesh's own recalculation reads them back again.
    Vector3f low = positions[0];
    Vector3f high = positions[0];
    for (int32_t i = 1; i < g; ++i)
    {
        const Vector3f& p = positions[size_t(i)];
        low = Vector3f(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = Vector3f(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    AABB bounds((low + high) * 0.5f, (high - low) * 0.5f);
    if (billboard)
    {
        // The positions of billboards are bare root points, so the box must be widened by the
        // offsets held in the tangents. For half width 1 and height 2, x and z grow by 2 on each
        // side; y gains 1 in extent and 1 in center, so the bottom stays and the top rises by 2.
        const float grow = std::max(largestHalfWidth, largestHeight);
        bounds.m_Extent.x += grow;
        bounds.m_Extent.z += grow;
        bounds.m_Extent.y += largestHeight * 0.5f;
        bounds.m_Center.y += largestHeight * 0.5f;
    }
    mesh->SetBounds(bounds);
    return mesh;
}
