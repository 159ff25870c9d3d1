#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Corlib.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Component.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

// The script-side particle systems: ParticleSystem with its emitted-particle record, the simulation
// space, the collision event and its accessors, and the legacy particle record. Almost every member
// forwards to one internal call of the particle module, resolved once; playing, stopping, pausing and
// clearing may also walk the system's child systems.
namespace VorlaEngine
{
class Collider;
class GameObject;
class Transform;

enum class ParticleSystemSimulationSpace : int32_t
{
    Local = 0,
    World = 1,
};

class ParticleSystem : public Component
{
public:
    // One particle handed to the engine by reference; the native record's layout.
    struct Particle
    {
        Vector3 m_Position;
        Vector3 m_Velocity;
        Vector3 m_AnimatedVelocity;
        Vector3 m_AxisOfRotation;
        float m_Rotation;
        float m_AngularVelocity;
        float m_Size;
        Color32 m_Color;
        uint32_t m_RandomSeed;
        float m_Lifetime;
        float m_StartLifetime;
        float m_EmitAccumulator0;
        float m_EmitAccumulator1;

        void set_position(const Vector3& value) { m_Position = value; }

        void set_velocity(const Vector3& value) { m_Velocity = value; }

        void set_lifetime(float value) { m_Lifetime = value; }

        void set_startLifetime(float value) { m_StartLifetime = value; }

        void set_size(float value) { m_Size = value; }

        void set_color(const Color32& value) { m_Color = value; }

        void set_randomSeed(uint32_t value) { m_RandomSeed = value; }

        // Degrees in, radians stored.
        void set_rotation(float degrees) { m_Rotation = degrees * kDegreesToRadians; }

        void set_angularVelocity(float degrees) { m_AngularVelocity = degrees * kDegreesToRadians; }

        static constexpr float kDegreesToRadians = 0.017453292f;
    };

    bool get_isPlaying();
    void set_playOnAwake(bool value);
    float get_duration();
    int32_t get_particleCount();
    bool get_enableEmission();
    void set_enableEmission(bool value);
    float get_startSpeed();
    void set_startSpeed(float value);
    float get_startSize();
    void set_startSize(float value);
    Color get_startColor();
    float get_startLifetime();
    ParticleSystemSimulationSpace get_simulationSpace();
    void set_simulationSpace(ParticleSystemSimulationSpace value);

    // Without an argument, with the children.
    void Play();
    void Play(bool withChildren);
    void Stop();
    void Stop(bool withChildren);
    void Pause();
    void Pause(bool withChildren);
    void Clear();
    void Clear(bool withChildren);

    void Emit(const Vector3& position, const Vector3& velocity, float size, float lifetime, const Color32& color);

    // Root and the systems below it: each child carrying a system, then that child's children; a
    // child without a system ends its branch. Null for a null or gone root.
    static Managed::ArrayOf<ParticleSystem*>* GetParticleSystems(ParticleSystem* root);
    static void GetDirectParticleSystemChildrenRecursive(Transform* transform, Managed::List<ParticleSystem*>* systems);

    // Internal calls.
    void INTERNAL_get_startColor(Color* value);
    void Internal_Play();
    void Internal_Stop();
    void Internal_Pause();
    void Internal_Clear();
    void Internal_Emit(Particle* particle);
};

static_assert(sizeof(ParticleSystem::Particle) == 84, "the script particle is the native record");

// One collision of a particle: the native event without its owner.
struct ParticleCollisionEvent
{
    Vector3 m_Intersection;
    Vector3 m_Normal;
    Vector3 m_Velocity;
    int32_t m_ColliderInstanceID;

    Vector3 get_intersection() const { return m_Intersection; }

    Collider* get_collider() const;

    static Collider* InstanceIDToCollider(int32_t instanceID);
};

static_assert(sizeof(ParticleCollisionEvent) == 40, "the script event is the native event's leading fields");

class ParticleSystemExtensionsImpl
{
public:
    static int32_t GetSafeCollisionEventSize(ParticleSystem* system);
    static int32_t GetCollisionEvents(ParticleSystem* system, GameObject* gameObject,
                                      Managed::ArrayOf<ParticleCollisionEvent>* events);
};

// The extension-method forms of the collision-event calls, through the same resolved calls.
class ParticlePhysicsExtensions
{
public:
    static int32_t GetSafeCollisionEventSize(ParticleSystem* system);
    static int32_t GetCollisionEvents(ParticleSystem* system, GameObject* gameObject,
                                      Managed::ArrayOf<ParticleCollisionEvent>* events);
};

// The legacy particle record; its accessors read and write the fields unchanged.
struct Particle
{
    Vector3 m_Position;
    Vector3 m_Velocity;
    float m_Size;
    float m_Rotation;
    float m_AngularVelocity;
    float m_Energy;
    float m_StartEnergy;
    Color m_Color;

    Vector3 get_position() const { return m_Position; }

    void set_position(const Vector3& value) { m_Position = value; }

    Vector3 get_velocity() const { return m_Velocity; }

    void set_velocity(const Vector3& value) { m_Velocity = value; }

    float get_energy() const { return m_Energy; }

    void set_energy(float value) { m_Energy = value; }

    float get_startEnergy() const { return m_StartEnergy; }

    void set_startEnergy(float value) { m_StartEnergy = value; }

    float get_size() const { return m_Size; }

    void set_size(float value) { m_Size = value; }

    float get_rotation() const { return m_Rotation; }

    void set_rotation(float value) { m_Rotation = value; }

    float get_angularVelocity() const { return m_AngularVelocity; }

    void set_angularVelocity(float value) { m_AngularVelocity = value; }

    Color get_color() const { return m_Color; }

    void set_color(const Color& value) { m_Color = value; }
};
} // namespace VorlaEngine
