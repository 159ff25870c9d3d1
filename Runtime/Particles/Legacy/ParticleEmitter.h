#pragma once

// The abstract owner of a legacy particle effect: its particles, the state it shares with the
// animator, world collider and renderer of its game object, its stored settings, the timing of
// emission and the global list of emitters that the frame's update walks. The shapes place the new
// particles (SetupParticles). Main thread only.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Particles/Legacy/LegacyParticle.h"

#include <cstddef>
#include <cstdint>

class Transform;

// The stored settings every emitter shares, under their stored names; degrees for the angular
// settings, particles per second (continuous) or per burst (one-shot) for the emission.
struct ParticleEmitterSettings
{
    bool m_Enabled = true;
    bool m_Emit = true;
    float minSize = 0.1f;
    float maxSize = 0.1f;
    float minEnergy = 3.0f;
    float maxEnergy = 3.0f;
    float minEmission = 50.0f;
    float maxEmission = 50.0f;
    Vector3f worldVelocity;
    Vector3f localVelocity;
    Vector3f rndVelocity;
    // The share of the emitter's own velocity new particles inherit, in world space only.
    float emitterVelocityScale = 0.05f;
    Vector3f tangentVelocity;
    float angularVelocity = 0.0f;
    float rndAngularVelocity = 0.0f;
    bool rndRotation = false;
    bool m_SimulateInWorldspace = true; // stored as "Simulate in Worldspace?"
    bool m_OneShot = false;
};

// The pieces of the pipeline that live beside the emitter on its game object, reached through
// these slots; while a slot is empty its step does nothing. Each component is the one the game
// object's look-up by class id found.
struct LegacyParticleSlots
{
    bool (*ShouldAutodestruct)(Vorla::Component& animator) = nullptr;
    void (*UpdateAnimator)(Vorla::Component& animator, LegacyParticleArray& particles, ParticleEmitterState& state,
                           float dt) = nullptr;
    void (*UpdateParticleCollider)(Vorla::Component& collider, LegacyParticleArray& particles,
                                   ParticleEmitterState& state, float dt) = nullptr;
    // Queues the renderer for the next scene-registration pass.
    void (*SetSceneUpdatePending)(Vorla::Component& renderer, bool pending) = nullptr;
};

LegacyParticleSlots& GetLegacyParticleSlots();

class ParticleEmitter : public Vorla::Component
{
public:
    static constexpr int32_t kClassID = 88;
    static constexpr int32_t kAnimatorClassID = 12;
    static constexpr int32_t kRendererClassID = 26;
    static constexpr int32_t kColliderClassID = 76;
    static constexpr int32_t kDataVersion = 2;
    static constexpr size_t kMaxParticles = 16250;

    explicit ParticleEmitter(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;
    void HandleDeactivation(int32_t operation) override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    // The class's generator, seeded 5, re-seeded after every scene load.
    static XorshiftRand& GetRandom();
    // The class hooks: the generator's re-seeding joins the scene-loaded callbacks and leaves them.
    static void InitializeClass();
    static void CleanupClass();

    // Read and changed in place by the animator and collider, read by the renderer.
    LegacyParticleArray& GetParticles() { return m_Particles; }

    const LegacyParticleArray& GetParticles() const { return m_Particles; }

    ParticleEmitterState& GetState() { return m_State; }

    const ParticleEmitterState& GetState() const { return m_State; }

    ParticleEmitterSettings& GetSettings() { return m_Settings; }

    const ParticleEmitterSettings& GetSettings() const { return m_Settings; }

    const Vector3f& GetEmitterPosition() const { return m_EmitterPosition; }

    const Vector3f& GetPrevEmitterPosition() const { return m_PrevEmitterPosition; }

    float GetEmissionRemainder() const { return m_EmissionRemainder; }

    // One lifetime draw from `random`: startEnergy the draw clamped to [0, 1e20], energy that plus dt
    // and 0.001, so a particle keeps its whole lifetime after the animator's update of its frame.
    void InitParticleEnergy(LegacyParticle& particle, XorshiftRand& random, float dt) const;

    // Once per frame and after each scene load: every listed emitter in join order, with the time
    // manager's delta time; nothing at all below 0.0001 s.
    static void UpdateAllEmitters();
    void UpdateEmitter(float dt);
    void TimedEmit(float dt);
    void EmitParticles(uint32_t count, float invDt);
    // The base velocity of new particles and the rotation their shape is turned by.
    void CalcEmitterVelocity(float invDt, Vector3f& velocity, Matrix3x3f& rotation);
    void ResetEmitterPosition();
    // Empties the particles (capacity kept) and lists the emitter by its game object's activity.
    void ClearParticles();
    // Joining appends at the end of the list; a walk in progress may lose or gain members.
    void SetInUpdateList(bool on);

    bool IsInUpdateList() const { return m_Node.linked; }

    // The listed emitters in join order, for inspection.
    static size_t CollectUpdateList(ParticleEmitter** out, size_t capacity);

    // Where the update's delta time comes from: by default the time manager's (0 without one).
    using DeltaTimeSource = float (*)();
    static void SetDeltaTimeSource(DeltaTimeSource source);
    static float FrameDeltaTime();

protected:
    static constexpr float kTwoPi = 6.2831855f;

    ~ParticleEmitter() override;

    // Sets up every particle from `first` to the end of the array and widens the state's bounds by
    // each new position. `velocity` is the base velocity, `rotation` the emitter's world rotation in
    // world space and the identity in local space.
    virtual void SetupParticles(LegacyParticleArray& particles, const Vector3f& velocity, const Matrix3x3f& rotation,
                                size_t first) = 0;

    // The random parts every shape ends a particle with: velocity, rotation, angular velocity.
    void ApplyRandomTail(LegacyParticle& particle, XorshiftRand& random, const Matrix3x3f& rotation) const;
    // The start of a position: the previous emitter position, moved for a random part of the frame
    // and spread along the emitter's path.
    Vector3f DrawPathPosition(XorshiftRand& random, const Vector3f& velocity, float dt) const;
    void FinishParticle(LegacyParticle& particle, XorshiftRand& random);

    const Transform* GetEmitterTransform() const;

    // A checked read that finds the record corrupt puts these back.
    struct StoredSettings
    {
        Vorla::GameObject* gameObject;
        ParticleEmitterSettings settings;
    };

    StoredSettings SaveSettings() const;
    void RestoreSettings(const StoredSettings& stored);

    Vector3f m_EmitterPosition;
    Vector3f m_PrevEmitterPosition;
    LegacyParticleArray m_Particles;
    ParticleEmitterState m_State;
    float m_EmissionRemainder = 0.0f;
    ParticleEmitterSettings m_Settings;
    bool m_FirstFrame = true;

private:
    struct ListNode
    {
        ParticleEmitter* previous = nullptr;
        ParticleEmitter* next = nullptr;
        bool linked = false;
    };

    ListNode m_Node;
};
