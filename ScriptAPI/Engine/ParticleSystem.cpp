/*
 * Carries script calls on particle systems and particle collision events to native code, and
 * registers the script classes behind them. Each native entry point has a call site, declared
 * first by its script signature; a method fetches the typed function from its site and calls it,
 * passing the system explicitly as the first argument. Play, Stop, Pause and Clear go through one
 * helper that either calls a single system or first collects the systems below it into an array.
 * Emit builds a particle record locally and passes its address. The registrations at the end run
 * as static initializers and bind the methods above to their script names.
 */
#include "ScriptAPI/Engine/ParticleSystem.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/EnumSupport.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics.h"
#include "ScriptAPI/Engine/Transform.h"

namespace VorlaEngine
{
namespace
{
using Managed::InternalCallSite;

// clang-format off
constinit InternalCallSite s_GetIsPlaying("VorlaEngine.ParticleSystem::get_isPlaying()");
// The signature text here and the C++ function type given to Get at the point of use are written
// separately, so a change to one needs the same change to the other: System.Boolean pairs with
// bool, System.Single with float, System.Int32 with int32_t. constinit guarantees that the sites
// are constructed without run-time initialization, so they are ready before the registrations
// below run.
constinit InternalCallSite s_SetPlayOnAwake("VorlaEngine.ParticleSystem::set_playOnAwake(System.Boolean)");
constinit InternalCallSite s_GetDuration("VorlaEngine.ParticleSystem::get_duration()");
constinit InternalCallSite s_GetParticleCount("VorlaEngine.ParticleSystem::get_particleCount()");
constinit InternalCallSite s_GetEnableEmission("VorlaEngine.ParticleSystem::get_enableEmission()");
constinit InternalCallSite s_SetEnableEmission("VorlaEngine.ParticleSystem::set_enableEmission(System.Boolean)");
constinit InternalCallSite s_GetStartSpeed("VorlaEngine.ParticleSystem::get_startSpeed()");
constinit InternalCallSite s_SetStartSpeed("VorlaEngine.ParticleSystem::set_startSpeed(System.Single)");
constinit InternalCallSite s_GetStartSize("VorlaEngine.ParticleSystem::get_startSize()");
constinit InternalCallSite s_SetStartSize("VorlaEngine.ParticleSystem::set_startSize(System.Single)");
// The trailing & marks a by-reference parameter, which the C++ side passes as Color*.
constinit InternalCallSite s_GetStartColor("VorlaEngine.ParticleSystem::INTERNAL_get_startColor(VorlaEngine.Color&)");
constinit InternalCallSite s_GetStartLifetime("VorlaEngine.ParticleSystem::get_startLifetime()");
constinit InternalCallSite s_GetSimulationSpace("VorlaEngine.ParticleSystem::get_simulationSpace()");
// The script signature names the enum, while the C++ call passes its int32_t underlying type.
constinit InternalCallSite s_SetSimulationSpace("VorlaEngine.ParticleSystem::set_simulationSpace(VorlaEngine.ParticleSystemSimulationSpace)");
constinit InternalCallSite s_Play("VorlaEngine.ParticleSystem::Internal_Play()");
constinit InternalCallSite s_Stop("VorlaEngine.ParticleSystem::Internal_Stop()");
constinit InternalCallSite s_Pause("VorlaEngine.ParticleSystem::Internal_Pause()");
constinit InternalCallSite s_Clear("VorlaEngine.ParticleSystem::Internal_Clear()");
// The slash separates the nested record from its outer class, the same spelling under which the
// record is registered further down.
constinit InternalCallSite s_Emit("VorlaEngine.ParticleSystem::Internal_Emit(VorlaEngine.ParticleSystem/Particle&)");
// A static script method, so unlike the sites above its function takes no system as first
// argument.
constinit InternalCallSite s_InstanceIDToCollider("VorlaEngine.ParticleCollisionEvent::InstanceIDToCollider(System.Int32)");
constinit InternalCallSite s_GetSafeCollisionEventSize("VorlaEngine.ParticleSystemExtensionsImpl::GetSafeCollisionEventSize(VorlaEngine.ParticleSystem)");
constinit InternalCallSite s_GetCollisionEvents("VorlaEngine.ParticleSystemExtensionsImpl::GetCollisionEvents(VorlaEngine.ParticleSystem,VorlaEngine.GameObject,VorlaEngine.ParticleCollisionEvent[])");
// clang-format on

// The seed of every particle a script emits, so equal calls draw the same module randomness.
constexpr uint32_t kScriptEmitSeed = 5;

// The call on this system alone, or on it and its child systems in the collected order.
void ForEachSystem(ParticleSystem* self, bool withChildren, void (ParticleSystem::*call)())
{
    // This path makes no liveness test of its own: a system whose native object is gone goes
    // straight to the internal call, whereas the path with children raises a null reference for
    // it.
    if (!withChildren)
    {
        (self->*call)();
        return;
    }
    // The whole list is collected before the first call, so whatever a call changes in the
    // hierarchy does not alter which systems this loop visits.
    Managed::ArrayOf<ParticleSystem*>* systems = ParticleSystem::GetParticleSystems(self);
    if (systems == nullptr)
    {
        // GetParticleSystems answers null for a null or gone root, which surfaces here as a script
        // exception. The loop below relies on the raise not returning.
        Managed::RaiseNullReference();
    }
    for (int32_t i = 0; i < systems->Length(); ++i)
    {
        // Element 0 is self, and a parent's system comes before those of its children, so the call
        // reaches the hierarchy from the top down.
        ParticleSystem* system = (*systems)[i];
        if (system == nullptr)
        {
            // Tests the reference only. A system whose native object goes away during the loop
            // still has a non-null script object and would pass on to the call.
            Managed::RaiseNullReference();
        }
        (system->*call)();
    }
}
} // namespace

bool ParticleSystem::get_isPlaying()
{
    // Get supplies the function under the type written here and the second pair of parentheses
    // calls it. No liveness test happens on this side; the same holds for the other plain
    // accessors.
    return s_GetIsPlaying.Get<bool(ParticleSystem*)>()(this);
}

void ParticleSystem::set_playOnAwake(bool value)
{
    s_SetPlayOnAwake.Get<void(ParticleSystem*, bool)>()(this, value);
}

float ParticleSystem::get_duration()
{
    return s_GetDuration.Get<float(ParticleSystem*)>()(this);
}

int32_t ParticleSystem::get_particleCount()
{
    return s_GetParticleCount.Get<int32_t(ParticleSystem*)>()(this);
}

bool ParticleSystem::get_enableEmission()
{
    return s_GetEnableEmission.Get<bool(ParticleSystem*)>()(this);
}

void ParticleSystem::set_enableEmission(bool value)
{
    s_SetEnableEmission.Get<void(ParticleSystem*, bool)>()(this, value);
}

float ParticleSystem::get_startSpeed()
{
    return s_GetStartSpeed.Get<float(ParticleSystem*)>()(this);
}

void ParticleSystem::set_startSpeed(float value)
{
    s_SetStartSpeed.Get<void(ParticleSystem*, float)>()(this, value);
}

float ParticleSystem::get_startSize()
{
    return s_GetStartSize.Get<float(ParticleSystem*)>()(this);
}

void ParticleSystem::set_startSize(float value)
{
    s_SetStartSize.Get<void(ParticleSystem*, float)>()(this, value);
}

Color ParticleSystem::get_startColor()
{
    // A colour is returned through a pointer rather than as a result, so it needs storage here.
    // Starting from four zeros gives a defined value even if the call writes nothing.
    Color value(0.0f, 0.0f, 0.0f, 0.0f);
    INTERNAL_get_startColor(&value);
    return value;
}

float ParticleSystem::get_startLifetime()
{
    return s_GetStartLifetime.Get<float(ParticleSystem*)>()(this);
}

ParticleSystemSimulationSpace ParticleSystem::get_simulationSpace()
{
    // The integer is converted without a range check, so a value other than 0 or 1 would come back
    // as an enum value with no named member.
    return ParticleSystemSimulationSpace(s_GetSimulationSpace.Get<int32_t(ParticleSystem*)>()(this));
}

void ParticleSystem::set_simulationSpace(ParticleSystemSimulationSpace value)
{
    // Converted to the integer type the function expects: World travels as 1, and an unnamed value
    // is passed on unchanged.
    s_SetSimulationSpace.Get<void(ParticleSystem*, int32_t)>()(this, int32_t(value));
}

void ParticleSystem::Play()
{
    Play(true);
}

void ParticleSystem::Play(bool withChildren)
{
    // With two collected systems below this one, Play(true) makes three Internal_Play calls, this
    // system's first; Play(false) makes one.
    ForEachSystem(this, withChildren, &ParticleSystem::Internal_Play);
}

void ParticleSystem::Stop()
{
    Stop(true);
}

void ParticleSystem::Stop(bool withChildren)
{
    // Uses the same collection as Play, so both reach the same systems as long as the hierarchy is
    // unchanged. A system sitting below a child that has none is not stopped.
    ForEachSystem(this, withChildren, &ParticleSystem::Internal_Stop);
}

void ParticleSystem::Pause()
{
    Pause(true);
}

void ParticleSystem::Pause(bool withChildren)
{
    ForEachSystem(this, withChildren, &ParticleSystem::Internal_Pause);
}

void ParticleSystem::Clear()
{
    Clear(true);
}

void ParticleSystem::Clear(bool withChildren)
{
    ForEachSystem(this, withChildren, &ParticleSystem::Internal_Clear);
}

void ParticleSystem::Emit(const Vector3& position, const Vector3& velocity, float size, float lifetime,
                          const Color32& color)
{
    // The empty braces zero the whole record, which matters for the fields not assigned below: the
    // animated velocity, the rotation axis and the two emit accumulators. Without them those
    // fields would carry stack garbage into native code.
    Particle particle{};
    particle.m_Position = position;
    particle.m_Velocity = velocity;
    particle.m_Size = size;
    particle.m_Lifetime = lifetime;
    // Both lifetimes take the same argument: a lifetime of 2.5 stores 2.5 in each, so the particle
    // is handed over with the two equal.
    particle.m_StartLifetime = lifetime;
    particle.m_Color = color;
    particle.m_RandomSeed = kScriptEmitSeed;
    // Written to the fields directly, bypassing the setters that convert degrees to radians; zero
    // is the same in both units.
    particle.m_Rotation = 0.0f;
    particle.m_AngularVelocity = 0.0f;
    // The record lives on this stack frame and its address is invalid once Emit returns, so the
    // callee may use it only during the call.
    Internal_Emit(&particle);
}

// Builds a growing list first because the number of systems is unknown until the walk ends, then
// copies it to an array of exactly that length. A live root without child systems gives an array
// of length 1, never an empty one.
Managed::ArrayOf<ParticleSystem*>* ParticleSystem::GetParticleSystems(ParticleSystem* root)
{
    // The null test must come first, since IsNativeObjectAlive raises a null reference exception
    // for a null argument.
    if (root == nullptr || !IsNativeObjectAlive(root))
    {
        return nullptr;
    }
    Managed::List<ParticleSystem*>* systems = Managed::NewList<ParticleSystem*>();
    // The root is added here because the recursive walk looks only at the children of the
    // transform it is given.
    systems->Add(root);
    // Suppose the root has children A and C, A has child B, C has child D, and only C lacks a
    // system. The walk adds A, then B, skips C and so never looks at D: the list ends as root, A,
    // B, with a count of 3.
    GetDirectParticleSystemChildrenRecursive(root->get_transform(), systems);
    // NewArray takes the element class at run time and returns an untyped array, so the cast is
    // correct only while the class passed and the cast's element type name the same type.
    auto* array = reinterpret_cast<Managed::ArrayOf<ParticleSystem*>*>(
        Managed::NewArray(Managed::ClassOf<ParticleSystem>(), systems->Count()));
    for (int32_t i = 0; i < systems->Count(); ++i)
    {
        (*array)[i] = (*systems)[i];
    }
    return array;
}

// The child enumerator is a script object the collector owns; it holds nothing native, so leaving
// the walk early, by an exception too, needs no release beyond dropping it.
void ParticleSystem::GetDirectParticleSystemChildrenRecursive(Transform* transform,
                                                              Managed::List<ParticleSystem*>* systems)
{
    // Each level of the recursion gets its own enumerator, so walking a child's children does not
    // disturb the position among its siblings.
    Transform::Enumerator* children = transform->GetEnumerator();
    while (children->MoveNext())
    {
        Transform* child = children->get_Current();
        // Neither the child nor its game object is tested for null; only the component lookup is
        // expected to come back empty.
        ParticleSystem* system = child->get_gameObject()->GetComponent<ParticleSystem>();
        // A non-null component may still have lost its native object, so both tests are needed,
        // again with null first. A child whose system is gone is treated like one without a
        // system.
        if (system != nullptr && IsNativeObjectAlive(system))
        {
            // Adding before descending is what puts a parent ahead of its children in the result.
            systems->Add(system);
            // Being inside the condition, the recursion ends a branch at the first child without a
            // live system. Moving it out would make Play, Stop, Pause and Clear reach more
            // systems. Its depth follows the depth of the chain of nested systems.
            GetDirectParticleSystemChildrenRecursive(child, systems);
        }
    }
}

void ParticleSystem::INTERNAL_get_startColor(Color* value)
{
    // The pointer is passed on untested; get_startColor supplies the address of a local.
    s_GetStartColor.Get<void(ParticleSystem*, Color*)>()(this, value);
}

void ParticleSystem::Internal_Play()
{
    s_Play.Get<void(ParticleSystem*)>()(this);
}

void ParticleSystem::Internal_Stop()
{
    s_Stop.Get<void(ParticleSystem*)>()(this);
}

void ParticleSystem::Internal_Pause()
{
    s_Pause.Get<void(ParticleSystem*)>()(this);
}

void ParticleSystem::Internal_Clear()
{
    s_Clear.Get<void(ParticleSystem*)>()(this);
}

void ParticleSystem::Internal_Emit(Particle* particle)
{
    // The function reads the record by its native layout, so the particle's field order and size
    // are part of this call's contract.
    s_Emit.Get<void(ParticleSystem*, Particle*)>()(this, particle);
}

Collider* ParticleCollisionEvent::get_collider() const
{
    // The event stores an instance id instead of a reference, and the lookup runs again on each
    // call because nothing is kept in the event.
    return InstanceIDToCollider(m_ColliderInstanceID);
}

Collider* ParticleCollisionEvent::InstanceIDToCollider(int32_t instanceID)
{
    return s_InstanceIDToCollider.Get<Collider*(int32_t)>()(instanceID);
}

int32_t ParticleSystemExtensionsImpl::GetSafeCollisionEventSize(ParticleSystem* system)
{
    return s_GetSafeCollisionEventSize.Get<int32_t(ParticleSystem*)>()(system);
}

int32_t ParticleSystemExtensionsImpl::GetCollisionEvents(ParticleSystem* system, GameObject* gameObject,
                                                         Managed::ArrayOf<ParticleCollisionEvent>* events)
{
    // System, game object and array are forwarded without checks, and the integer result is
    // returned as received, so this side neither sizes nor trims the array.
    return s_GetCollisionEvents.Get<int32_t(ParticleSystem*, GameObject*, Managed::ArrayOf<ParticleCollisionEvent>*)>()(
        system, gameObject, events);
}

int32_t ParticlePhysicsExtensions::GetSafeCollisionEventSize(ParticleSystem* system)
{
    // Goes through the Impl class instead of declaring a call site of its own, so the signature
    // text exists in one place.
    return ParticleSystemExtensionsImpl::GetSafeCollisionEventSize(system);
}

int32_t ParticlePhysicsExtensions::GetCollisionEvents(ParticleSystem* system, GameObject* gameObject,
                                                      Managed::ArrayOf<ParticleCollisionEvent>* events)
{
    return ParticleSystemExtensionsImpl::GetCollisionEvents(system, gameObject, events);
}

namespace
{
// The values come from the enum itself, so renumbering a member needs no change here, but a new
// member needs a new row to be registered under its name.
Detail::EnumMember<ParticleSystemSimulationSpace> s_SimulationSpaceMembers[] = {
    {"Local", ParticleSystemSimulationSpace::Local},
    {"World", ParticleSystemSimulationSpace::World},
};

// Registration happens as a side effect of initializing this pointer. Within this file the
// initializers run from top to bottom, so the enum and the particle record are registered before
// ParticleSystem.
Managed::Class* const s_SimulationSpace =
    Detail::RegisterEnum("VorlaEngine", "ParticleSystemSimulationSpace", s_SimulationSpaceMembers);

using P = ParticleSystem;
using Record = ParticleSystem::Particle;

// The 13 fields follow the C++ declaration order and account for the 84 bytes: four vectors make
// 48, three floats bring it to 60, the colour and seed to 68, and the last four floats to 84. Only
// setters are registered as methods. The two angle setters convert, so set_rotation(180) stores
// about 3.14159.
Managed::Class* const s_ParticleRecord =
    Managed::ClassBuilder<Record>(kEngineImage, "VorlaEngine", "ParticleSystem/Particle")
        .Field<&Record::m_Position>("m_Position", Managed::kFieldPrivate)
        .Field<&Record::m_Velocity>("m_Velocity", Managed::kFieldPrivate)
        .Field<&Record::m_AnimatedVelocity>("m_AnimatedVelocity", Managed::kFieldPrivate)
        .Field<&Record::m_AxisOfRotation>("m_AxisOfRotation", Managed::kFieldPrivate)
        .Field<&Record::m_Rotation>("m_Rotation", Managed::kFieldPrivate)
        .Field<&Record::m_AngularVelocity>("m_AngularVelocity", Managed::kFieldPrivate)
        .Field<&Record::m_Size>("m_Size", Managed::kFieldPrivate)
        .Field<&Record::m_Color>("m_Color", Managed::kFieldPrivate)
        .Field<&Record::m_RandomSeed>("m_RandomSeed", Managed::kFieldPrivate)
        .Field<&Record::m_Lifetime>("m_Lifetime", Managed::kFieldPrivate)
        .Field<&Record::m_StartLifetime>("m_StartLifetime", Managed::kFieldPrivate)
        .Field<&Record::m_EmitAccumulator0>("m_EmitAccumulator0", Managed::kFieldPrivate)
        .Field<&Record::m_EmitAccumulator1>("m_EmitAccumulator1", Managed::kFieldPrivate)
        .Method<&Record::set_position>("set_position")
        .Method<&Record::set_velocity>("set_velocity")
        .Method<&Record::set_lifetime>("set_lifetime")
        .Method<&Record::set_startLifetime>("set_startLifetime")
        .Method<&Record::set_size>("set_size")
        .Method<&Record::set_color>("set_color")
        .Method<&Record::set_randomSeed>("set_randomSeed")
        .Method<&Record::set_rotation>("set_rotation")
        .Method<&Record::set_angularVelocity>("set_angularVelocity")
        .Register();

// Play, Stop, Pause and Clear each have two overloads, so the bare member address would be
// ambiguous and the casts choose one. Both are registered under one name and differ only in their
// parameters. The collecting helpers and internal calls are marked private, while C++ code can
// still call them directly.
Managed::Class* const s_ParticleSystem =
    Managed::ClassBuilder<P>(kEngineImage, "VorlaEngine", "ParticleSystem")
        .Parent<Component>()
        .Method<&P::get_isPlaying>("get_isPlaying")
        .Method<&P::set_playOnAwake>("set_playOnAwake")
        .Method<&P::get_duration>("get_duration")
        .Method<&P::get_particleCount>("get_particleCount")
        .Method<&P::get_enableEmission>("get_enableEmission")
        .Method<&P::set_enableEmission>("set_enableEmission")
        .Method<&P::get_startSpeed>("get_startSpeed")
        .Method<&P::set_startSpeed>("set_startSpeed")
        .Method<&P::get_startSize>("get_startSize")
        .Method<&P::set_startSize>("set_startSize")
        .Method<&P::get_startColor>("get_startColor")
        .Method<&P::get_startLifetime>("get_startLifetime")
        .Method<&P::get_simulationSpace>("get_simulationSpace")
        .Method<&P::set_simulationSpace>("set_simulationSpace")
        .Method<static_cast<void (P::*)()>(&P::Play)>("Play")
        .Method<static_cast<void (P::*)(bool)>(&P::Play)>("Play")
        .Method<static_cast<void (P::*)()>(&P::Stop)>("Stop")
        .Method<static_cast<void (P::*)(bool)>(&P::Stop)>("Stop")
        .Method<static_cast<void (P::*)()>(&P::Pause)>("Pause")
        .Method<static_cast<void (P::*)(bool)>(&P::Pause)>("Pause")
        .Method<static_cast<void (P::*)()>(&P::Clear)>("Clear")
        .Method<static_cast<void (P::*)(bool)>(&P::Clear)>("Clear")
        .Method<&P::Emit>("Emit")
        .Method<&P::GetParticleSystems>("GetParticleSystems", Managed::kMethodPrivate)
        .Method<&P::GetDirectParticleSystemChildrenRecursive>("GetDirectParticleSystemChildrenRecursive",
                                                              Managed::kMethodPrivate)
        .Method<&P::INTERNAL_get_startColor>("INTERNAL_get_startColor", Managed::kMethodPrivate)
        .Method<&P::Internal_Play>("Internal_Play", Managed::kMethodPrivate)
        .Method<&P::Internal_Stop>("Internal_Stop", Managed::kMethodPrivate)
        .Method<&P::Internal_Pause>("Internal_Pause", Managed::kMethodPrivate)
        .Method<&P::Internal_Clear>("Internal_Clear", Managed::kMethodPrivate)
        .Method<&P::Internal_Emit>("Internal_Emit", Managed::kMethodPrivate)
        .Register();

using E = ParticleCollisionEvent;
// All four fields are registered, although only the intersection and the collider have an
// accessor: together they form the 40-byte record, three vectors of 12 bytes plus the 4-byte id.
// Leaving out the normal or the velocity would make the registered fields disagree with that
// layout.
Managed::Class* const s_CollisionEvent =
    Managed::ClassBuilder<E>(kEngineImage, "VorlaEngine", "ParticleCollisionEvent")
        .Field<&E::m_Intersection>("m_Intersection", Managed::kFieldPrivate)
        .Field<&E::m_Normal>("m_Normal", Managed::kFieldPrivate)
        .Field<&E::m_Velocity>("m_Velocity", Managed::kFieldPrivate)
        .Field<&E::m_ColliderInstanceID>("m_ColliderInstanceID", Managed::kFieldPrivate)
        .Method<&E::get_intersection>("get_intersection")
        .Method<&E::get_collider>("get_collider")
        .Method<&E::InstanceIDToCollider>("InstanceIDToCollider", Managed::kMethodPrivate)
        .Register();

using X = ParticleSystemExtensionsImpl;
// The class has no fields; its two methods are static and take the system as an ordinary
// parameter.
Managed::Class* const s_ExtensionsImpl =
    Managed::ClassBuilder<X>(kEngineImage, "VorlaEngine", "ParticleSystemExtensionsImpl")
        .Method<&X::GetSafeCollisionEventSize>("GetSafeCollisionEventSize")
        .Method<&X::GetCollisionEvents>("GetCollisionEvents")
        .Register();

using Px = ParticlePhysicsExtensions;
// Exposes the same two method names as the Impl class, each bound to the forwarding function in
// this class.
Managed::Class* const s_PhysicsExtensions =
    Managed::ClassBuilder<Px>(kEngineImage, "VorlaEngine", "ParticlePhysicsExtensions")
        .Method<&Px::GetSafeCollisionEventSize>("GetSafeCollisionEventSize")
        .Method<&Px::GetCollisionEvents>("GetCollisionEvents")
        .Register();

using L = Particle;
// At namespace scope the alias means the standalone Particle, not the record nested in
// ParticleSystem, and the two are registered under different names. Their angles differ too:
// set_rotation(90) stores 90 here, while the nested record stores about 1.5708.
Managed::Class* const s_LegacyParticle = Managed::ClassBuilder<L>(kEngineImage, "VorlaEngine", "Particle")
                                             .Field<&L::m_Position>("m_Position", Managed::kFieldPrivate)
                                             .Field<&L::m_Velocity>("m_Velocity", Managed::kFieldPrivate)
                                             .Field<&L::m_Size>("m_Size", Managed::kFieldPrivate)
                                             .Field<&L::m_Rotation>("m_Rotation", Managed::kFieldPrivate)
                                             .Field<&L::m_AngularVelocity>("m_AngularVelocity", Managed::kFieldPrivate)
                                             .Field<&L::m_Energy>("m_Energy", Managed::kFieldPrivate)
                                             .Field<&L::m_StartEnergy>("m_StartEnergy", Managed::kFieldPrivate)
                                             .Field<&L::m_Color>("m_Color", Managed::kFieldPrivate)
                                             .Method<&L::get_position>("get_position")
                                             .Method<&L::set_position>("set_position")
                                             .Method<&L::get_velocity>("get_velocity")
                                             .Method<&L::set_velocity>("set_velocity")
                                             .Method<&L::get_energy>("get_energy")
                                             .Method<&L::set_energy>("set_energy")
                                             .Method<&L::get_startEnergy>("get_startEnergy")
                                             .Method<&L::set_startEnergy>("set_startEnergy")
                                             .Method<&L::get_size>("get_size")
                                             .Method<&L::set_size>("set_size")
                                             .Method<&L::get_rotation>("get_rotation")
                                             .Method<&L::set_rotation>("set_rotation")
                                             .Method<&L::get_angularVelocity>("get_angularVelocity")
                                             .Method<&L::set_angularVelocity>("set_angularVelocity")
                                             .Method<&L::get_color>("get_color")
                                             .Method<&L::set_color>("set_color")
                                             .Register();
} // namespace
} // namespace VorlaEngine
