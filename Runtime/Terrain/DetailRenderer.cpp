/*
 * Draws the grass and detail meshes of one terrain for a camera, with one cache of patch meshes
 * and one material per render mode. Each render refreshes the detail database if it is dirty,
 * visits the patches, builds meshes that are not cached yet and marks those within distance and
 * frustum as visible. It then fills one property block per mode and adds a one-frame renderer to
 * the camera's list for each visible entry. Cached meshes belong to the cache and stay as built
 * until they are dropped, so a caller that changes detail data must drop or reload them.
 */
#include "Runtime/Terrain/DetailRenderer.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Pools/MemoryPool.h"
#include "Runtime/GfxDevice/DeviceMatrixScope.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Renderers/Intermediate/IntermediateRenderer.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/RendererPropertyBlock.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Time/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
// clang-format off
// Kept whole, so it reads as the one line it is.
constexpr const char* kDetailShadersNotFound = "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.";
// clang-format on
constexpr HideFlags kMaterialHideFlags = 61;
constexpr float kCutoff = 0.375f;
// Large enough for one map node holding a CacheEntry; the constructor asserts this. A larger node
// would bypass the pool and go to the heap.
constexpr int kCacheBlockBytes = 64;
constexpr int kCacheChunkBytes = 32768;
constexpr int kCacheAlignment = 16;

// Scale 1 and offset 0, which leave lightmap coordinates unchanged.
const Vector4f kNoScaleOffset(1.0f, 1.0f, 0.0f, 0.0f);

// Indexed by render mode, so the order must follow the modes: billboard, vertex lit, waving.
constexpr const char* kDetailShaderNames[DetailRenderer::kModeCount] = {
    "Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
    "Hidden/TerrainEngine/Details/Vertexlit",
    "Hidden/TerrainEngine/Details/WavingDoublePass",
};

struct DetailPropertyNames
{
    CachedPropertyName cutoff{"_Cutoff"};
    CachedPropertyName mainTex{"_MainTex"};
    CachedPropertyName maxDistanceSqr{"_maxDistanceSqr"};
    CachedPropertyName cameraPosition{"_CameraPosition"};
    CachedPropertyName waveAndDistance{"_WaveAndDistance"};
    CachedPropertyName wavingTint{"_WavingTint"};
    CachedPropertyName cameraRight{"_CameraRight"};
    CachedPropertyName cameraUp{"_CameraUp"};
};

const DetailPropertyNames g_DetailNames;

// The blocks every detail renderer's cache nodes come from: made on first use, registered with the
// process-wide pools, which free it at shutdown.
MemoryPool& CachePool()
{
    // A function-local static is initialized once, on the first call, even when threads race for
    // it.
    static MemoryPool* pool = []
    {
        void* memory = MemAllocLabelled(sizeof(MemoryPool), kMemPoolAlloc, alignof(MemoryPool), "", __LINE__);
        auto* made = new (memory)
            MemoryPool(true, "mempoolalloc", kCacheBlockBytes, kCacheChunkBytes, kMemPoolAlloc, kCacheAlignment);
        RegisterMemoryPool(made);
        return made;
    }();
    return *pool;
}

// Single nodes come from the pool; anything else (a map never asks) from the heap.
template <class T>
struct CachePoolAllocator
{
    using value_type = T;

    CachePoolAllocator() = default;

    // The map needs this conversion to turn the allocator of its value type into one for its
    // internal node type.
    template <class U>
    CachePoolAllocator(const CachePoolAllocator<U>&)
    {
    }

    T* allocate(size_t n)
    {
        if (n == 1 && sizeof(T) <= size_t(kCacheBlockBytes) && alignof(T) <= size_t(kCacheAlignment))
        {
            if (void* block = CachePool().Allocate(sizeof(T)))
            {
                return static_cast<T*>(block);
            }
            // Containers expect an allocator to throw on failure and don't test for null.
            throw std::bad_alloc();
        }
        return std::allocator<T>().allocate(n);
    }

    void deallocate(T* p, size_t n)
    {
        // Must be the same test as in allocate, or a block would be returned to the wrong place.
        if (n == 1 && sizeof(T) <= size_t(kCacheBlockBytes) && alignof(T) <= size_t(kCacheAlignment))
        {
            CachePool().Deallocate(p);
            return;
        }
        std::allocator<T>().deallocate(p, n);
    }

    template <class U>
    bool operator==(const CachePoolAllocator<U>&) const
    {
        // All instances share one pool, so memory taken through one may be released through
        // another.
        return true;
    }
};

// What is cached for one patch in one mode. A fresh entry has built false; after the build, a null
// mesh sets empty, so a patch with no objects of this mode is not built again on each render. The
// entry holds a raw pointer and has no destructor, so DeleteMesh must run before an entry is
// erased.
struct CacheEntry
{
    Mesh* mesh = nullptr;
    int32_t lastUsedFrame = 0;
    // Kept beside the map key so that a patch can be found without the grid width the key was made
    // with.
    int32_t px = 0;
    int32_t pz = 0;
    bool visible = false;
    bool empty = false;
    bool built = false;
};

using PatchCache =
    std::map<int32_t, CacheEntry, std::less<int32_t>, CachePoolAllocator<std::pair<const int32_t, CacheEntry>>>;

void DeleteMesh(CacheEntry& entry)
{
    if (entry.mesh != nullptr)
    {
        DeleteObjectNow(entry.mesh);
        // The reset makes a second call on the same entry harmless to the deleted mesh.
        entry.mesh = nullptr;
    }
}

// A vector too short to give a direction becomes zero, which avoids a division by nearly 0. Render
// relies on this when the camera looks straight up or down.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// Floors and clamps to low..high: 5.3 in 0..16 gives 5, and infinity gives high. The limits are
// tested as floats before the cast, because casting an out-of-range float to int is undefined.
int32_t FloorToInt(float value, int32_t low, int32_t high)
{
    // NaN is the one value unequal to itself. It needs its own exit, since both range tests below
    // would be false for it.
    if (!(value == value))
    {
        return low;
    }
    const float floored = std::floor(value);
    if (floored <= float(low))
    {
        return low;
    }
    if (floored >= float(high))
    {
        return high;
    }
    return int32_t(floored);
}
} // namespace

struct DetailRenderer::Caches
{
    PatchCache modes[kModeCount];
    MaterialPropertyBlock blocks[kModeCount];
    // What the one-frame renderers of the last render read; they live until the camera's list is
    // cleared, within this renderer's lifetime.
    ShaderPropertyValues values[kModeCount];
};

DetailRenderer::DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position)
    : m_TerrainData(terrainData)
    , m_Position(position)
    , m_LightmapIndex{0xFFFF, 0xFFFF}
    , m_LightmapScaleOffset{kNoScaleOffset, kNoScaleOffset}
    , m_Caches(std::make_unique<Caches>())
{
    // Checks that key, entry and 32 bytes allowed for the tree links fit one pool block. With
    // 8-byte pointers that is 24 + 4 + 32 = 60 of 64, so there is little room for new fields in
    // CacheEntry.
    static_assert(sizeof(CacheEntry) + sizeof(int32_t) + 32 <= size_t(kCacheBlockBytes));
    ScriptMapper* mapper = GetScriptMapper();
    bool fellBack = false;
    for (int32_t mode = 0; mode < kModeCount; ++mode)
    {
        Shader* shader = mapper != nullptr ? mapper->FindShaderByName(kDetailShaderNames[mode]) : nullptr;
        if (shader == nullptr)
        {
            // A missing detail shader is replaced by Diffuse, and the flag makes the error appear
            // once however many modes fell back.
            shader = mapper != nullptr ? mapper->FindShaderByName("Diffuse") : nullptr;
            fellBack = true;
        }
        m_Materials[mode] = Material::CreateWithShader(shader, kMaterialHideFlags);
        // The material can be null, and later uses in this class test for it too.
        if (m_Materials[mode] != nullptr)
        {
            m_Materials[mode]->SetFloat(g_DetailNames.cutoff.Get(), kCutoff);
        }
    }
    if (fellBack)
    {
        ErrorString(kDetailShadersNotFound);
    }
}

DetailRenderer::~DetailRenderer()
{
    for (Material*& material : m_Materials)
    {
        DeleteObjectNow(material);
        material = nullptr;
    }
    ReloadAllDetails();
}

// Resolves the reference on every call instead of keeping a pointer, so terrain data that has gone
// away shows up as null.
TerrainData* DetailRenderer::GetTerrainData() const
{
    Object* object = DereferenceInstanceID(m_TerrainData.GetInstanceID());
    return object != nullptr && object->IsDerivedFrom(TerrainData::kClassID) ? static_cast<TerrainData*>(object)
                                                                             : nullptr;
}

// Deletes every cached mesh in all modes; the next render builds what it needs. The meshes go
// before the clear, since erasing an entry doesn't delete its mesh.
void DetailRenderer::ReloadAllDetails()
{
    for (PatchCache& cache : m_Caches->modes)
    {
        for (auto& [key, entry] : cache)
        {
            DeleteMesh(entry);
        }
        cache.clear();
    }
}

// Drops the entries of patches marked dirty, in every mode, and leaves the dirty marks as they
// are. It does nothing when the terrain data is gone.
void DetailRenderer::DropChangedPatches()
{
    TerrainData* data = GetTerrainData();
    if (data == nullptr)
    {
        return;
    }
    const DetailDatabase& details = data->GetDetailDatabase();
    for (PatchCache& cache : m_Caches->modes)
    {
        for (auto it = cache.begin(); it != cache.end();)
        {
            if (details.IsPatchChanged(it->second.px, it->second.pz))
            {
                DeleteMesh(it->second);
                // erase returns the next entry, so the iterator is advanced in just one of the two
                // branches.
                it = cache.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }
}

void DetailRenderer::Render(Camera& camera, int32_t layer, bool nearOnly, float distance, float density)
{
    density = density >= 0.0f ? std::min(density, 1.0f) : 0.0f; // NaN becomes 0 as well
    TerrainData* data = GetTerrainData();
    const float strength = data != nullptr ? data->GetDetailDatabase().m_WavingGrassStrength : 0.0f;
    if (IsApplicationPlaying())
    {
        const TimeManager* time = GetTimeManager();
        // Time advances by the scaled frame time and only in play mode: 0.02 s at strength 0.5
        // adds 0.0005. The sum is kept, so a change of strength alters the speed without a jump in
        // the wave.
        m_WaveTime += (time != nullptr ? time->GetDeltaTime() : 0.0f) * strength * 0.05f;
    }
    // Marks this render. Entries fetched below take the number, and the near-only clean-up
    // compares against it.
    ++m_FrameCounter;
    if (data == nullptr)
    {
        return;
    }
    DetailDatabase& details = data->GetDetailDatabase();
    m_TerrainSize = data->GetHeightmap().GetSize();
    const int32_t P = details.m_PatchCount;
    if (P <= 0)
    {
        return;
    }
    // Has to come before the atlas is set and any patch is built, because it may replace both the
    // atlas and the prototype geometry.
    details.UpdateIfChanged();
    for (Material* material : m_Materials)
    {
        if (material != nullptr && material->HasProperty(g_DetailNames.mainTex.Get()))
        {
            material->SetTexture(g_DetailNames.mainTex.Get(), details.GetAtlasTexture());
        }
    }

    // The camera relative to the terrain's origin, the space in which patch meshes and their
    // bounds are stored.
    const Vector3f r = camera.GetPosition() - m_Position;
    const float sx = m_TerrainSize.x;
    const float sz = m_TerrainSize.z;
    // A flat or empty terrain size gives an unbounded reach, clamped to the whole grid.
    const float P_f = float(P);
    // The patch border nearest to the camera. With 16 patches over 1000 units and r.x = 300, 4.8 +
    // 0.5 floors to 5. The limits -P and 2P keep the sums below small for a camera far away.
    const int32_t cx = FloorToInt(P_f * r.x / sx + 0.5f, -P, 2 * P);
    const int32_t cz = FloorToInt(P_f * r.z / sz + 0.5f, -P, 2 * P);
    // The reach in whole patches plus one, which makes up for the rounding of the center. At
    // distance 80 in the same terrain, 1.28 rounds up to 2 and gives 3, so the window is patches 2
    // to 8.
    const int32_t kx = FloorToInt(std::ceil(P_f * distance / sx), 0, P) + 1;
    const int32_t kz = FloorToInt(std::ceil(P_f * distance / sz), 0, P) + 1;
    // Both ends are clamped into the grid, so a camera outside it still gets the border patches;
    // the distance test then rejects those too far off.
    const int32_t minX = std::min(P - 1, std::max(0, cx - kx));
    const int32_t maxX = std::min(P - 1, std::max(0, cx + kx));
    const int32_t minZ = std::min(P - 1, std::max(0, cz - kz));
    const int32_t maxZ = std::min(P - 1, std::max(0, cz + kz));

    Plane planes[kPlaneFrustumCount];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);
    bool drawn[kModeCount];
    for (int32_t mode = 0; mode < kModeCount; ++mode)
    {
        Shader* shader = m_Materials[mode] != nullptr ? m_Materials[mode]->GetShader() : nullptr;
        // Only billboards depend on shader support; the other modes are always handled.
        drawn[mode] = mode != kBillboardGrass || (shader != nullptr && shader->IsSupported());
    }

    // Returns the cache entry of a patch, building it on first use. operator[] inserts an unbuilt
    // entry when the key is new, and map references stay valid as more are inserted.
    const auto fetch = [&](int32_t px, int32_t pz, int32_t mode) -> CacheEntry&
    {
        CacheEntry& entry = m_Caches->modes[mode][px + pz * P];
        // Density and terrain size count only at this moment. An entry already built keeps its
        // mesh when they change, until it is dropped.
        if (!entry.built)
        {
            entry.mesh = details.BuildPatchMesh(px, pz, mode, m_TerrainSize, density);
            entry.empty = entry.mesh == nullptr;
            entry.px = px;
            entry.pz = pz;
            entry.built = true;
            ++m_BuildCount;
        }
        entry.lastUsedFrame = m_FrameCounter;
        return entry;
    };
    const float distanceSqr = distance * distance;
    // Handles one patch in every drawn mode. The mesh is fetched before the range test, so a patch
    // out of range is still built and kept, but marked not visible.
    const auto visit = [&](int32_t x, int32_t z, bool inRange)
    {
        if (details.IsPatchEmpty(x, z))
        {
            return;
        }
        for (int32_t mode = 0; mode < kModeCount; ++mode)
        {
            if (!drawn[mode])
            {
                continue;
            }
            CacheEntry& entry = fetch(x, z, mode);
            entry.visible = false;
            if (entry.empty || !inRange || entry.mesh == nullptr)
            {
                continue;
            }
            const AABB& bounds = entry.mesh->GetLocalAABB();
            // Distance is measured in terrain space, where both r and the bounds live; the frustum
            // planes are in world space, so the box is moved by the terrain's position for that
            // test.
            if (SqrDistancePointAABB(r, bounds) > distanceSqr)
            {
                continue;
            }
            const AABB world(bounds.m_Center + m_Position, bounds.m_Extent);
            entry.visible = IntersectAABBFrustum(world, planes);
        }
    };
    if (nearOnly)
    {
        for (int32_t z = minZ; z <= maxZ; ++z)
        {
            for (int32_t x = minX; x <= maxX; ++x)
            {
                visit(x, z, true);
            }
        }
    }
    else
    {
        // The full pass walks the whole grid and uses the window only as the range flag, so all
        // patches with details are built ahead. The near-only pass builds just the window.
        for (int32_t z = 0; z < P; ++z)
        {
            for (int32_t x = 0; x < P; ++x)
            {
                visit(x, z, x >= minX && x <= maxX && z >= minZ && z <= maxZ);
            }
        }
    }

    const Matrix4x4f& worldToCamera = camera.GetWorldToCameraMatrix();
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    // World up is taken into camera space, loses its depth part and is turned back, which gives
    // the up direction within the view plane. A level camera gets (0, 1, 0). One looking straight
    // down has nothing left, so up and right are both zero.
    Vector3f upInCamera = worldToCamera.MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f));
    upInCamera.z = 0.0f;
    const Vector3f up = NormalizeOrZero(cameraToWorld.MultiplyVector3(upInCamera));
    // The camera looks along its negative z axis. For a level camera, forward (0, 0, -1) crossed
    // with up (0, 1, 0) gives right (1, 0, 0).
    const Vector3f forward = cameraToWorld.MultiplyVector3(Vector3f(0.0f, 0.0f, -1.0f));
    const Vector3f right = NormalizeOrZero(Cross(forward, up));

    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);
    const float inverseDistanceSqr = 1.0f / distanceSqr;
    for (int32_t mode = 0; mode < kModeCount; ++mode)
    {
        MaterialPropertyBlock& block = m_Caches->blocks[mode];
        block.Clear();
        block.AddPropertyFloat(g_DetailNames.maxDistanceSqr.Get(), distanceSqr);
        block.AddPropertyVector(g_DetailNames.cameraPosition.Get(), Vector4f(r.x, r.y, r.z, inverseDistanceSqr));
        // Vertex-lit details get a wave amount of 0, so that mode receives no sway.
        block.AddPropertyVector(g_DetailNames.waveAndDistance.Get(),
                                Vector4f(m_WaveTime, details.m_WavingGrassSpeed * 0.4f,
                                         mode == kVertexLit ? 0.0f : details.m_WavingGrassAmount * 6.0f, distanceSqr));
        block.AddPropertyColor(g_DetailNames.wavingTint.Get(), details.m_WavingGrassTint);
        block.AddPropertyVector(g_DetailNames.cameraRight.Get(), Vector4f(right.x, right.y, right.z, 0.0f));
        block.AddPropertyVector(g_DetailNames.cameraUp.Get(), Vector4f(up.x, up.y, up.z, 0.0f));
        // The hash must follow the last property added, and the values are taken from the finished
        // block.
        block.ComputeHash();
        m_Caches->values[mode] = GetPropertyValues(block);
        if (m_Materials[mode] == nullptr)
        {
            continue;
        }
        const int32_t material = m_Materials[mode]->GetInstanceID();
        for (auto& [key, entry] : m_Caches->modes[mode])
        {
            if (!entry.visible)
            {
                continue;
            }
            MeshIntermediateRenderer* renderer = MeshIntermediateRenderer::Create(
                matrix, entry.mesh, material, layer, 0, true, 0, &camera.GetIntermediateRenderers());
            if (renderer == nullptr)
            {
                // Ends the loop for this mode only; the next mode still tries.
                break;
            }
            renderer->SetCustomProperties(&m_Caches->values[mode]);
            renderer->SetLightmap(m_LightmapIndex[0], m_LightmapScaleOffset[0], 0);
            renderer->SetLightmap(m_LightmapIndex[1], m_LightmapScaleOffset[1], 1);
        }
    }

    // A near-only render drops the entries it did not fetch, which bounds the cache to the window
    // around the camera. A full render drops none.
    if (nearOnly)
    {
        for (PatchCache& cache : m_Caches->modes)
        {
            for (auto it = cache.begin(); it != cache.end();)
            {
                if (it->second.lastUsedFrame < m_FrameCounter)
                {
                    DeleteMesh(it->second);
                    it = cache.erase(it);
                }
                else
                {
                    ++it;
                }
            }
        }
    }
}

void DetailRenderer::SetLightmapIndex(int32_t slot, uint16_t index)
{
    // Only slots 0 and 1 exist; other numbers are ignored.
    if (slot == 0 || slot == 1)
    {
        m_LightmapIndex[slot] = index;
    }
}

void DetailRenderer::SetLightmapScaleOffset(int32_t slot, const Vector4f& scaleOffset)
{
    if (slot == 0 || slot == 1)
    {
        m_LightmapScaleOffset[slot] = scaleOffset;
    }
}

Material* DetailRenderer::GetMaterial(int32_t mode) const
{
    return mode >= 0 && mode < kModeCount ? m_Materials[mode] : nullptr;
}

const MaterialPropertyBlock& DetailRenderer::GetProperties(int32_t mode) const
{
    // A reference can't be null, so a mode out of range is clamped: -1 gives the block of mode 0.
    return m_Caches->blocks[std::clamp(mode, 0, kModeCount - 1)];
}

// Counts entries, including those whose patch has no objects in this mode.
size_t DetailRenderer::GetCachedPatchCount(int32_t mode) const
{
    return mode >= 0 && mode < kModeCount ? m_Caches->modes[mode].size() : 0;
}

bool DetailRenderer::IsPatchCached(int32_t mode, int32_t px, int32_t pz) const
{
    if (mode < 0 || mode >= kModeCount)
    {
        return false;
    }
    // Searches by stored coordinates, as the key would need the grid width. An entry without a
    // mesh counts as cached.
    for (const auto& [key, entry] : m_Caches->modes[mode])
    {
        if (entry.px == px && entry.pz == pz)
        {
            return true;
        }
    }
    return false;
}

// Null means either not cached or cached without objects; IsPatchCached tells the two apart. The
// cache keeps ownership, so the pointer is good only until the entry is dropped.
Mesh* DetailRenderer::GetCachedMesh(int32_t mode, int32_t px, int32_t pz) const
{
    if (mode < 0 || mode >= kModeCount)
    {
        return nullptr;
    }
    for (const auto& [key, entry] : m_Caches->modes[mode])
    {
        if (entry.px == px && entry.pz == pz)
        {
            return entry.mesh;
        }
    }
    return nullptr;
}
