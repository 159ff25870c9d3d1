#pragma once

// Where a new particle starts relative to its emitter and in which direction it leaves: one of
// thirteen shapes sampled with the module's own generator.
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystemModule.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>

class Mesh;
class ParticleSystem;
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

    // The owner's after-load step: records the owner, resolves the mesh and reseeds.
    void Prepare(ParticleSystem& owner, const ParticleSystemSettings& settings);
    void Reseed(const ParticleSystemSettings& settings);
    // "OnDidModifyMeshDelete": no mesh emission until the next preparation.
    void ClearMesh();
    // "OnDidModifyMesh": the mesh is usable again.
    void BuildMeshCache();
    // Before the owner is deleted.
    void ReleaseMesh();

    // The emission mesh, looked up by "m_Mesh" at each use (no pointer is kept that its deletion
    // could leave dangling); none after ClearMesh until the next preparation.
    Mesh* GetResolvedMesh() const;

    const ParticleRandom& GetRandom() const { return m_Random; }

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
    ParticleSystem* m_Owner = nullptr;
    bool m_MeshUsable = false;
    ParticleRandom m_Random;
};
