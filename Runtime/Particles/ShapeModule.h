#pragma once

// Where a new particle starts relative to its emitter and in which direction it leaves: one of
// thirteen shapes sampled with the module's own generator.
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystemModule.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstddef>
#include <cstdint>

class Mesh;
class ObjectUserListNode;
class ParticleArrays;
class ParticleSystem;
struct Matrix4x4f;
struct MinMaxAABB;
struct ParticleSystemPlayback;
struct ParticleSystemSettings;

enum ParticleShapeType : int32_t
{
    kShapeSphere = 0,
    kShapeSphereShell = 1,
    kShapeHemisphere = 2,
    kShapeHemisphereShell = 3,
    kShapeCone = 4,
    kShapeBox = 5,
    kShapeMesh = 6,
    kShapeConeShell = 7,
    kShapeConeVolume = 8,
    kShapeConeVolumeShell = 9,
    kShapeCircle = 10,
    kShapeCircleEdge = 11,
    kShapeSingleSidedEdge = 12,
    kShapeTypeCount = 13,
};

enum ParticleMeshPlacement : int32_t
{
    kPlaceOnVertices = 0,
    kPlaceOnEdges = 1,
    kPlaceOnTriangles = 2,
};

// One vertex of the emission mesh as the mesh shape samples it.
struct ShapeMeshVertex
{
    Vector3f position;
    Vector3f normal; // zero when the mesh has no normals
    uint32_t color;  // opaque white when the mesh has no colours
};

struct ShapeMeshTriangle
{
    float area;
    uint16_t indices[3];
};

class ShapeModule : public ParticleSystemModule
{
public:
    ShapeModule();

    static const char* GetTypeString() { return "ShapeModule"; }

    // Data version 2; version 1 data of a cone turns "randomDirection" on.
    template <class TransferT>
    void Transfer(TransferT& transfer);

    // Type into 0..12, radius at least 0.01, angle into 0..90, length and box sizes at least 0, arc
    // into 0..360, placement into 0..2.
    void CheckConsistency();

    // Places the particles from `first` to the end and turns their velocities to the sampled
    // directions, keeping their lengths; `emitter` is the emission matrix of the birth.
    void Emit(const ParticleSystemSettings& settings, const ParticleSystemPlayback& playback, ParticleArrays& particles,
              const Matrix4x4f& emitter, size_t first);
    // Widens `box` by the shape's extent at the emitter scale, with the near and far travel
    // distances a and b along the shape's directions.
    void GetBoundsContribution(MinMaxAABB& box, const Vector3f& scale, float a, float b) const;

    // The owner's after-load step: leaves the old mesh's users, records the owner, joins the mesh's
    // users through the owner's node, rebuilds the caches and reseeds.
    void Prepare(ParticleSystem& owner, ObjectUserListNode& meshUser, const ParticleSystemSettings& settings);
    void Reseed(const ParticleSystemSettings& settings);
    // "OnDidModifyMeshDelete": no mesh emission until the next preparation.
    void ClearMesh();
    // "OnDidModifyMesh": the caches from the mesh's first submesh (triangles, or a strip as triangles;
    // any other topology, or indices outside the vertices, leave them empty), triangles largest first.
    void BuildMeshCache();
    // Before the owner is deleted.
    void ReleaseMesh();

    // The emission mesh, looked up by "m_Mesh" at each use (no pointer is kept that its deletion
    // could leave dangling); none after ClearMesh until the next preparation.
    Mesh* GetResolvedMesh() const;

    const ParticleRandom& GetRandom() const { return m_Random; }

    const dynamic_array<ShapeMeshVertex>& GetMeshVertices() const { return m_Vertices; }

    const dynamic_array<ShapeMeshTriangle>& GetMeshTriangles() const { return m_Triangles; }

    int32_t type = kShapeCone;
    float radius = 1.0f;
    float angle = 25.0f;
    float length = 5.0f;
    float boxX = 1.0f;
    float boxY = 1.0f;
    float boxZ = 1.0f;
    float arc = 360.0f;
    int32_t placementMode = kPlaceOnVertices;
    PPtr<Mesh> mesh;
    bool randomDirection = false;

private:
    void PlaceParticle(const ParticleSystemPlayback& playback, ParticleArrays& particles, const Matrix4x4f& emitter,
                       size_t i, const Vector3f& position, Vector3f direction, bool random);

    // The mesh shape's sample (p, d) and colour for particle i; false without caches.
    bool SampleMesh(Vector3f& p, Vector3f& d, uint32_t& color);

    ParticleSystem* m_Owner = nullptr;
    ObjectUserListNode* m_MeshUser = nullptr;
    bool m_MeshUsable = false;
    dynamic_array<ShapeMeshVertex> m_Vertices{kMemParticles};
    dynamic_array<ShapeMeshTriangle> m_Triangles{kMemParticles};
    float m_TotalArea = 0.0f;
    ParticleRandom m_Random;
};
