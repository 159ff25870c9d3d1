// The internal calls of the script-side particle systems. Each converts the script system object
// to the native system first (null or gone: the null-reference exception before anything else),
// waits for the particle jobs so no update runs over the system while it is read or changed, then
// acts on that one system. The two collision-event calls and the collider look-up read only what
// the main thread owns and do not wait.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticlesModule.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <algorithm>
#include <cstring>

namespace
{
// VorlaEngine.ParticleCollisionEvent: the first four fields of the native event.
struct ScriptCollisionEvent
{
    // The copy in ParticleSystemExtensionsImpl_GetCollisionEvents moves these fields as raw bytes,
    // so their order and types have to follow the native event. Adding, removing or reordering one
    // here means the same change to the script struct.
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID;
};

// Three vectors of 12 bytes and a 4-byte id make 36 + 4 = 40 bytes with no padding. The same size
// serves as the element size of the script array, so a change here would shift the events after
// the first.
static_assert(sizeof(ScriptCollisionEvent) == 40, "the script event is the native event without its owner");
// Both ids have to sit at byte 36, right behind the three vectors. The check compares the id's
// offset alone; two vectors swapped in one of the structs would still compile, so their order has
// to be matched by hand.
static_assert(offsetof(CollisionEventEntry, colliderInstanceID) == offsetof(ScriptCollisionEvent, colliderInstanceID),
              "the script event shares the native event's leading layout");

// The 3D collider and the 2D collider classes.
constexpr int32_t kColliderClassID = 56;
constexpr int32_t kCollider2DClassID = 53;

void WaitForParticleJobs()
{
    // Without a module there is nothing to wait for, and the call returns at once.
    if (ParticlesModule* module = GetParticlesModule())
    {
        module->WaitForJobs();
    }
}

// The live system of the script object, with the particle jobs finished.
ParticleSystem& SystemOf(ScriptingObjectPtr self)
{
    // Resolving comes before the wait, so a call on a destroyed object raises its exception
    // without first stalling on running jobs.
    ParticleSystem& system = ResolveSelfAs<ParticleSystem>(self);
    WaitForParticleJobs();
    return system;
}

bool ParticleSystem_get_isPlaying(ScriptingObjectPtr self)
{
    // SystemOf is evaluated before the member call, so the wait is over by the time the system is
    // read. The getters and setters below rely on the same order.
    return SystemOf(self).IsPlaying();
}

void ParticleSystem_set_playOnAwake(ScriptingObjectPtr self, bool value)
{
    SystemOf(self).SetPlayOnAwake(value);
}

float ParticleSystem_get_duration(ScriptingObjectPtr self)
{
    return SystemOf(self).GetDuration();
}

int32_t ParticleSystem_get_particleCount(ScriptingObjectPtr self)
{
    return SystemOf(self).GetParticleCount();
}

bool ParticleSystem_get_enableEmission(ScriptingObjectPtr self)
{
    return SystemOf(self).GetEnableEmission();
}

void ParticleSystem_set_enableEmission(ScriptingObjectPtr self, bool value)
{
    SystemOf(self).SetEnableEmission(value);
}

float ParticleSystem_get_startSpeed(ScriptingObjectPtr self)
{
    return SystemOf(self).GetStartSpeed();
}

// The script's number goes on unchanged, without a range test at this level. Any limit on it has
// to come from the native setter.
void ParticleSystem_set_startSpeed(ScriptingObjectPtr self, float value)
{
    SystemOf(self).SetStartSpeed(value);
}

float ParticleSystem_get_startSize(ScriptingObjectPtr self)
{
    return SystemOf(self).GetStartSize();
}

void ParticleSystem_set_startSize(ScriptingObjectPtr self, float value)
{
    SystemOf(self).SetStartSize(value);
}

float ParticleSystem_get_startLifetime(ScriptingObjectPtr self)
{
    return SystemOf(self).GetStartLifetime();
}

// The colour goes back through the pointer instead of as a return value, so the caller must
// provide room for what GetStartColor writes.
void ParticleSystem_INTERNAL_get_startColor(ScriptingObjectPtr self, float* color)
{
    SystemOf(self).GetStartColor(color);
}

int32_t ParticleSystem_get_simulationSpace(ScriptingObjectPtr self)
{
    return SystemOf(self).GetSimulationSpace();
}

// The space travels as a plain integer in both directions and is not checked against a list of
// valid values here.
void ParticleSystem_set_simulationSpace(ScriptingObjectPtr self, int32_t space)
{
    SystemOf(self).SetSimulationSpace(space);
}

void ParticleSystem_Internal_Play(ScriptingObjectPtr self)
{
    SystemOf(self).Play(true);
}

void ParticleSystem_Internal_Stop(ScriptingObjectPtr self)
{
    SystemOf(self).Stop();
}

void ParticleSystem_Internal_Pause(ScriptingObjectPtr self)
{
    SystemOf(self).Pause();
}

void ParticleSystem_Internal_Clear(ScriptingObjectPtr self)
{
    SystemOf(self).Clear(true);
}

void ParticleSystem_Internal_Emit(ScriptingObjectPtr self, ParticleRecord* particle)
{
    // The system is resolved before the record is looked at, so a dead system raises even when the
    // record is null.
    ParticleSystem& system = SystemOf(self);
    // A null record emits nothing and raises nothing.
    if (particle != nullptr)
    {
        system.EmitParticle(*particle);
    }
}

// Only colliders: any other object carrying the id (a texture, say) would reach the script typed
// as a collider.
ScriptingObjectPtr ParticleCollisionEvent_InstanceIDToCollider(int32_t instanceID)
{
    // Id 0 answers null without a look-up, so an event that names no collider gives the script a
    // null reference.
    if (instanceID == 0)
    {
        return nullptr;
    }
    Object* object = DereferenceInstanceID(instanceID);
    // The null test has to stay first, because both class tests dereference the object. Two tests
    // are needed since 2D colliders are matched by their own base class, 53, and not by 56.
    if (object == nullptr || !(ClassOfInstanceDerivesFrom(*object, kColliderClassID) ||
                               ClassOfInstanceDerivesFrom(*object, kCollider2DClassID)))
    {
        return nullptr;
    }
    // The wrapper is requested last, so an object turned away above does not get one from this
    // call.
    return GetOrCreateScriptingWrapper(object);
}

// ParticleSystemExtensionsImpl_GetCollisionEvents limits itself by the same number, so a script
// that sizes its array with this answer has room for the events readable at that moment.
int32_t ParticleSystemExtensionsImpl_GetSafeCollisionEventSize(ScriptingObjectPtr system)
{
    return GetSafeCollisionEventSize(ResolveSelfAs<ParticleSystem>(system));
}

// The native events carry their owner past the script event's fields, so they are gathered apart
// and copied field for field into the array's elements.
int32_t ParticleSystemExtensionsImpl_GetCollisionEvents(ScriptingObjectPtr system, ScriptingObjectPtr gameObject,
                                                        ScriptingArrayPtr events)
{
    // A null or destroyed system raises here, even if the array is empty and nothing would be
    // copied.
    const ParticleSystem& particles = ResolveSelfAs<ParticleSystem>(system);
    // No more room than there are readable events, so a huge array asks for no huge buffer.
    const int32_t capacity = std::min(GetScriptingArrayLength(events), GetSafeCollisionEventSize(particles));
    // Leaving here keeps a zero or negative capacity from reaching the size_t conversion below,
    // where -1 would become an enormous size.
    if (capacity <= 0)
    {
        return 0;
    }
    // Unlike the system, the game object may be null: it is resolved without an exception and
    // passed on as a null owner.
    const auto* owner = ResolveOrNullAs<Vorla::GameObject>(gameObject);
    dynamic_array<CollisionEventEntry> gathered(kMemTempAlloc);
    // The entries hold garbage until GetCollisionEvents fills them, so nothing at or past `count`
    // may be read.
    gathered.resize_uninitialized(size_t(capacity));
    const int32_t count = GetCollisionEvents(particles, owner, gathered.data(), capacity);
    for (int32_t i = 0; i < count; ++i)
    {
        // The first 40 bytes of a native entry are the script event, and stopping there leaves the
        // owner behind. The fields are plain numbers, the collider among them as an id, so a byte
        // copy is enough. Element 2 starts at byte 80 of the array's data, which holds only if the
        // array has 40-byte elements.
        std::memcpy(GetScriptingArrayElementPtr(events, i, int32_t(sizeof(ScriptCollisionEvent))), &gathered[size_t(i)],
                    sizeof(ScriptCollisionEvent));
    }
    // Array elements from this index on keep what they held before, so the script has to go by the
    // returned count and not by the array's length.
    return count;
}

// These objects exist for their constructors, which run during static initialisation and receive
// the script method's full name with the function behind it. The compiler cannot compare the
// string with the script side, so renaming a script method or changing its signature means editing
// both places.
const InternalCallRegistration s_GetIsPlaying("VorlaEngine.ParticleSystem::get_isPlaying",
                                              &ParticleSystem_get_isPlaying);
const InternalCallRegistration s_SetPlayOnAwake("VorlaEngine.ParticleSystem::set_playOnAwake",
                                                &ParticleSystem_set_playOnAwake);
const InternalCallRegistration s_GetDuration("VorlaEngine.ParticleSystem::get_duration", &ParticleSystem_get_duration);
const InternalCallRegistration s_GetParticleCount("VorlaEngine.ParticleSystem::get_particleCount",
                                                  &ParticleSystem_get_particleCount);
const InternalCallRegistration s_GetEnableEmission("VorlaEngine.ParticleSystem::get_enableEmission",
                                                   &ParticleSystem_get_enableEmission);
const InternalCallRegistration s_SetEnableEmission("VorlaEngine.ParticleSystem::set_enableEmission",
                                                   &ParticleSystem_set_enableEmission);
const InternalCallRegistration s_GetStartSpeed("VorlaEngine.ParticleSystem::get_startSpeed",
                                               &ParticleSystem_get_startSpeed);
const InternalCallRegistration s_SetStartSpeed("VorlaEngine.ParticleSystem::set_startSpeed",
                                               &ParticleSystem_set_startSpeed);
const InternalCallRegistration s_GetStartSize("VorlaEngine.ParticleSystem::get_startSize",
                                              &ParticleSystem_get_startSize);
const InternalCallRegistration s_SetStartSize("VorlaEngine.ParticleSystem::set_startSize",
                                              &ParticleSystem_set_startSize);
const InternalCallRegistration s_GetStartLifetime("VorlaEngine.ParticleSystem::get_startLifetime",
                                                  &ParticleSystem_get_startLifetime);
// The name has to carry the INTERNAL_ prefix, because the script method it binds takes the colour
// pointer as an argument.
const InternalCallRegistration s_GetStartColor("VorlaEngine.ParticleSystem::INTERNAL_get_startColor",
                                               &ParticleSystem_INTERNAL_get_startColor);
const InternalCallRegistration s_GetSimulationSpace("VorlaEngine.ParticleSystem::get_simulationSpace",
                                                    &ParticleSystem_get_simulationSpace);
const InternalCallRegistration s_SetSimulationSpace("VorlaEngine.ParticleSystem::set_simulationSpace",
                                                    &ParticleSystem_set_simulationSpace);
const InternalCallRegistration s_Play("VorlaEngine.ParticleSystem::Internal_Play", &ParticleSystem_Internal_Play);
const InternalCallRegistration s_Stop("VorlaEngine.ParticleSystem::Internal_Stop", &ParticleSystem_Internal_Stop);
const InternalCallRegistration s_Pause("VorlaEngine.ParticleSystem::Internal_Pause", &ParticleSystem_Internal_Pause);
const InternalCallRegistration s_Clear("VorlaEngine.ParticleSystem::Internal_Clear", &ParticleSystem_Internal_Clear);
const InternalCallRegistration s_Emit("VorlaEngine.ParticleSystem::Internal_Emit", &ParticleSystem_Internal_Emit);
// This name and the two after it belong to other script classes than ParticleSystem, so the class
// part of the string differs as well.
const InternalCallRegistration s_InstanceIDToCollider("VorlaEngine.ParticleCollisionEvent::InstanceIDToCollider",
                                                      &ParticleCollisionEvent_InstanceIDToCollider);
const InternalCallRegistration
    s_GetSafeCollisionEventSize("VorlaEngine.ParticleSystemExtensionsImpl::GetSafeCollisionEventSize",
                                &ParticleSystemExtensionsImpl_GetSafeCollisionEventSize);
const InternalCallRegistration s_GetCollisionEvents("VorlaEngine.ParticleSystemExtensionsImpl::GetCollisionEvents",
                                                    &ParticleSystemExtensionsImpl_GetCollisionEvents);
} // namespace
