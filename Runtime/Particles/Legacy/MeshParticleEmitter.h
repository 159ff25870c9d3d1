#pragma once

// The emitter that places new particles on the vertices or inside the triangles of a mesh, scaled by
// its game object, and can push them along the mesh normals.
#include "Runtime/Particles/Legacy/ParticleEmitter.h"
#include "Runtime/Serialize/PPtr.h"

class Mesh;

class MeshParticleEmitter final : public ParticleEmitter
{
public:
    static constexpr int32_t kClassID = 87;
    // Draws of a strip triangle before a particle takes the last one drawn, degenerate or not.
    static constexpr int kStripDrawLimit = 64;

    explicit MeshParticleEmitter(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    // Interpolation, systematic walk and normal speeds back to off and 0.
    void Reset() override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    // The class's generator, seeded 4, re-seeded after every scene load.
    static XorshiftRand& GetRandom();
    static void InitializeClass();
    static void CleanupClass();

    // How a mesh filter on the game object hands over its mesh.
    static void SetMeshFromFilter(Vorla::Component& emitter, PPtr<Mesh> mesh, bool onlyWhenDifferent);

    int32_t GetVertexCursor() const { return m_VertexCursor; }

    // False emits from vertices, true from points inside triangles.
    bool m_InterpolateTriangles = false;
    // Walks the vertices in order instead of picking them at random; wins over interpolation.
    bool m_Systematic = false;
    float m_MinNormalVelocity = 0.0f;
    float m_MaxNormalVelocity = 0.0f;
    PPtr<Mesh> m_Mesh;

protected:
    ~MeshParticleEmitter() override = default;

    void SetupParticles(LegacyParticleArray& particles, const Vector3f& velocity, const Matrix3x3f& rotation,
                        size_t first) override;

private:
    // The next vertex of systematic emission; never stored, 0 after creation and load.
    int32_t m_VertexCursor = 0;
};
