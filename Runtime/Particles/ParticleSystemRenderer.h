#pragma once

// The renderer a particle system adds to its game object. It is a real renderer, so the messages
// every renderer receives (transform and layer changes) reach an object of the right type; it has
// the renderer's stored fields and draws nothing yet.
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>

class Mesh;
class ParticleSystem;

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

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void Reset() override;
    // "m_MaxParticleSize" at least 0, "m_NormalDirection" into 0..1.
    void CheckConsistency() override;

    void Render(int32_t subset, const ShaderChannelBindings& channels) override;

    // Quads batch; meshes do not.
    bool CanBatch() const override { return m_RenderMode != kRenderModeMesh; }

    float GetSortingFudge() const override { return m_SortingFudge; }

    void SetSortingFudge(float fudge) { m_SortingFudge = fudge; }

    float GetMaxParticleSize() const { return m_MaxParticleSize; }

    void SetMaxParticleSize(float size) { m_MaxParticleSize = size; }

    float GetNormalDirection() const { return m_NormalDirection; }

    void SetNormalDirection(float direction) { m_NormalDirection = direction; }

    float GetLengthScale() const { return m_LengthScale; }

    int32_t GetSortMode() const { return m_SortMode; }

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
};
