#pragma once

// The renderer that draws the particles of the particle system beside it, together with those of
// descendant systems that have no renderer of their own: camera-facing quads in four modes, or a
// copy of one of up to four meshes per particle. It sorts the particles when asked, batches small
// systems into one draw and holds the bounds the render loop culls with. Main thread only.
#include "Runtime/BaseClasses/ObjectUserList.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstddef>
#include <cstdint>

class Mesh;
class ParticleSystem;
struct ParticleQuadVertex;

enum ParticleRenderMode : int32_t
{
    kRenderModeBillboard = 0,
    kRenderModeStretched = 1,
    kRenderModeHorizontal = 2,
    kRenderModeVertical = 3,
    kRenderModeMesh = 4,
};

enum ParticleSortMode : int32_t
{
    kParticleSortNone = 0,
    kParticleSortByDepth = 1,       // farthest first
    kParticleSortYoungestFirst = 2, // the oldest ends in front
    kParticleSortOldestFirst = 3,
};

class ParticleSystemRenderer : public Renderer
{
public:
    static constexpr int32_t kClassID = 199;

    explicit ParticleSystemRenderer(MemLabelIdentifier label);

    // Class hook: the mesh-deletion message.
    static void PostInitializeClass();

    int32_t ClassIDOfInstance() const override { return kClassID; }

    // Leaves the meshes' user lists first.
    void CleanupBeforeDelete() override;
    // Caches the meshes after the base step.
    void AfterLoad(int32_t mode) override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    void Reset() override;
    // "m_MaxParticleSize" at least 0, "m_NormalDirection" into 0..1.
    void CheckConsistency() override;

    // Waits for the particle jobs, then draws the system beside it with its renderer-less
    // descendants; nothing without a system or particles.
    void Render(int32_t subset, const ShaderChannelBindings& channels) override;

    // Quads batch; meshes do not.
    bool CanBatch() const override { return m_RenderMode != kRenderModeMesh; }

    // Draws the particle renderers of the entries in runs that share one chunk while together they
    // hold at most 5333 particles.
    void RenderBatch(const BatchRenderObject* objects, int32_t count, bool allowDynamicBatching,
                     const ShaderChannelBindings& channels) override;

    // Draws `total` particles of the system and its renderer-less descendants with this renderer's
    // mode: into `out` when given (four vertices each, nothing drawn), else through the device's
    // dynamic buffer in chunks. False when nothing could be written or drawn.
    bool DrawParticleSystem(ParticleSystem& system, const ShaderChannelBindings& channels, ParticleQuadVertex* out,
                            size_t total);

    // In the scene only while a particle system sits beside it.
    void UpdateSceneRegistration() override;
    // The world bounds take the transform's position and rotation, not its scale.
    void UpdateTransformInfo() override;
    AABB GetWorldAABB() const;

    float GetSortingFudge() const override { return m_SortingFudge; }

    void SetSortingFudge(float fudge) { m_SortingFudge = fudge; }

    float GetMaxParticleSize() const { return m_MaxParticleSize; }

    void SetMaxParticleSize(float size) { m_MaxParticleSize = size; }

    float GetNormalDirection() const { return m_NormalDirection; }

    void SetNormalDirection(float direction) { m_NormalDirection = direction; }

    float GetLengthScale() const { return m_LengthScale; }

    void SetLengthScale(float scale) { m_LengthScale = scale; }

    float GetVelocityScale() const { return m_VelocityScale; }

    void SetVelocityScale(float scale) { m_VelocityScale = scale; }

    float GetCameraVelocityScale() const { return m_CameraVelocityScale; }

    void SetCameraVelocityScale(float scale) { m_CameraVelocityScale = scale; }

    // A ParticleSortMode; a stored value outside the table is kept and sorts nothing.
    int32_t GetSortMode() const { return m_SortMode; }

    void SetSortMode(int32_t mode) { m_SortMode = mode; }

    // Field `index` (0 "m_Mesh" to 3 "m_Mesh3"); takes effect at the next CacheMeshes.
    void SetMesh(int index, PPtr<Mesh> mesh) { m_Meshes[index] = mesh; }

    // Resolves the four mesh fields into the cached list, in order of acceptance: only meshes with
    // exactly one submesh are taken, each with its triangles as a list.
    void CacheMeshes();
    // Forgets every cached slot that holds `mesh` and leaves its user list; the slot stays empty
    // until the next CacheMeshes.
    void ForgetMesh(const Mesh* mesh);

    // Cached slot `index`; null when empty.
    Mesh* GetCachedMesh(int index) const { return m_CachedMeshes[index]; }

    const dynamic_array<uint16_t>& GetMeshTriangles(int index) const { return m_MeshTriangles[index]; }

    // The particle bounds in the frame of the transform's world position and rotation.
    const AABB& GetParticleBounds() const { return m_ParticleBounds; }

    // Stores the bounds the particle system's update produced; the scene refreshes them.
    void SetLocalBounds(const AABB& bounds);
    void UpdateLocalAABB() override;

    // A ParticleRenderMode; a stored value outside the table is kept.
    int32_t GetRenderMode() const { return m_RenderMode; }

    // Also tells a particle system beside it, whose closed-form simulation the stretched mode rules out.
    void SetRenderMode(int32_t mode);

    // The renderer's own handling, then the particle system beside it is told.
    void BecameVisible() override;
    void BecameInvisible() override;

protected:
    ~ParticleSystemRenderer() override = default;

private:
    ParticleSystem* GetParticleSystem() const;
    // One run of RenderBatch: the entries share one chunk.
    void DrawParticleRun(const BatchRenderObject* objects, int32_t count, size_t total,
                         const ShaderChannelBindings& channels);
    void ReleaseMeshUsers();

    int32_t m_RenderMode = kRenderModeBillboard;
    float m_MaxParticleSize = 0.5f;
    float m_CameraVelocityScale = 0.0f;
    float m_VelocityScale = 0.0f;
    float m_LengthScale = 2.0f;
    float m_SortingFudge = 0.0f;
    float m_NormalDirection = 1.0f;
    int32_t m_SortMode = kParticleSortNone;
    PPtr<Mesh> m_Meshes[4];
    AABB m_ParticleBounds;
    Mesh* m_CachedMeshes[4] = {};
    dynamic_array<uint16_t> m_MeshTriangles[4];
    ObjectUserListNode m_MeshUsers[4] = {ObjectUserListNode(this), ObjectUserListNode(this), ObjectUserListNode(this),
                                         ObjectUserListNode(this)};
};

// The particles this system's renderer draws: its own and, in child order, those of descendant
// systems without a renderer of their own (a descendant with one is skipped with its subtree).
size_t CountRenderedParticles(const ParticleSystem& system);

// The axis-of-rotation arrays of the system and its renderer-less descendants, both particle sets.
void EnableAxisOfRotation(ParticleSystem& system);

// Grows (or, for the root, sets) the min-max box by the system's particle bounds in the frame of the
// root renderer's transform's world position and rotation, then recurses into child systems. A
// non-root system with its own renderer adds nothing.
void MergeParticleBounds(const ParticleSystem& system, MinMaxAABB& box, bool isRoot);
