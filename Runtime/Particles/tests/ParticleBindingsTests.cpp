// The internal calls of the script-side particle systems, resolved by their names through the
// managed runtime on the scripting bindings' test environment.
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Scripting/Bindings/tests/BindingsTestSupport.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cstring>

namespace BindingsTest
{
namespace
{
using Obj = ScriptingObjectPtr;

// Stand-in of the script-side collision event the engine fills.
struct ScriptCollisionEvent
{
    // The tests read array memory back through this struct and pass its size as the element size,
    // so member order and size must match what GetCollisionEvents writes into each element.
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID;
};

// Registration runs during static initialisation, before a test starts. Only the collider id is
// registered by name, as a private field; the vectors are covered by the struct's layout alone.
// The returned class pointer is later cast to create the event arrays.
Managed::Class* const s_ScriptCollisionEvent =
    Managed::ClassBuilder<ScriptCollisionEvent>("VorlaEngine.dll", "VorlaEngine", "ParticleCollisionEvent")
        .Field<&ScriptCollisionEvent::colliderInstanceID>("m_ColliderInstanceID", Managed::kFieldPrivate)
        .Register();

// Gives the tests a particle system on a game object of its own and hand-made particle records;
// wrapping, call lookup and exception capture come from the base fixture.
class ParticleBindingsTest : public BindingsTest
{
protected:
    // The cast is unchecked and holds because the component is created by the class name
    // "ParticleSystem". A second call makes a second game object, so two systems don't share a
    // transform.
    ParticleSystem& MakeSystem(const char* name)
    {
        Vorla::GameObject& object = NewGameObject(name);
        return static_cast<ParticleSystem&>(AddEngineComponent(object, "ParticleSystem"));
    }

    // The first argument is the life still left, the second the full life. They may contradict
    // each other on purpose: the emit test passes 9 left of 2.
    static ParticleRecord Particle(float lifetime, float startLifetime)
    {
        ParticleRecord record;
        record.m_Size = 1.0f;
        record.m_Color = 0xffffffffu;
        record.m_RandomSeed = 5;
        record.m_Lifetime = lifetime;
        record.m_StartLifetime = startLifetime;
        return record;
    }
};
} // namespace

TEST_F(ParticleBindingsTest, EveryCallResolvesFromItsFullSignature)
{
    // Unlike the short names used in the other tests, these carry the parameter types: & marks a
    // by-reference argument, / a nested type and [] an array. The last entry is one string made of
    // two adjacent literals; the parentheses show that no comma is lacking between them.
    const char* const signatures[] = {
        "VorlaEngine.ParticleSystem::get_isPlaying()",
        "VorlaEngine.ParticleSystem::set_playOnAwake(System.Boolean)",
        "VorlaEngine.ParticleSystem::get_duration()",
        "VorlaEngine.ParticleSystem::get_particleCount()",
        "VorlaEngine.ParticleSystem::get_enableEmission()",
        "VorlaEngine.ParticleSystem::set_enableEmission(System.Boolean)",
        "VorlaEngine.ParticleSystem::get_startSpeed()",
        "VorlaEngine.ParticleSystem::set_startSpeed(System.Single)",
        "VorlaEngine.ParticleSystem::get_startSize()",
        "VorlaEngine.ParticleSystem::set_startSize(System.Single)",
        "VorlaEngine.ParticleSystem::INTERNAL_get_startColor(VorlaEngine.Color&)",
        "VorlaEngine.ParticleSystem::get_startLifetime()",
        "VorlaEngine.ParticleSystem::get_simulationSpace()",
        "VorlaEngine.ParticleSystem::set_simulationSpace(VorlaEngine.ParticleSystemSimulationSpace)",
        "VorlaEngine.ParticleSystem::Internal_Play()",
        "VorlaEngine.ParticleSystem::Internal_Stop()",
        "VorlaEngine.ParticleSystem::Internal_Pause()",
        "VorlaEngine.ParticleSystem::Internal_Clear()",
        "VorlaEngine.ParticleSystem::Internal_Emit(VorlaEngine.ParticleSystem/Particle&)",
        "VorlaEngine.ParticleCollisionEvent::InstanceIDToCollider(System.Int32)",
        "VorlaEngine.ParticleSystemExtensionsImpl::GetSafeCollisionEventSize(VorlaEngine.ParticleSystem)",
        ("VorlaEngine.ParticleSystemExtensionsImpl::GetCollisionEvents(VorlaEngine.ParticleSystem,VorlaEngine."
         "GameObject,VorlaEngine.ParticleCollisionEvent[])"),
    };
    for (const char* signature : signatures)
    {
        // An expectation, not an assertion, so one run reports all names that fail to resolve,
        // with the signature as the message.
        EXPECT_NE(Managed::ResolveInternalCall(signature), nullptr) << signature;
    }
}

TEST_F(ParticleBindingsTest, PlaybackAndSettingsReachTheSystem)
{
    ParticleSystem& system = MakeSystem("system");
    Obj self = Wrap(&system);

    Icall<void(Obj)>("ParticleSystem::Internal_Play")(self);
    EXPECT_TRUE(Icall<bool(Obj)>("ParticleSystem::get_isPlaying")(self));
    Icall<void(Obj)>("ParticleSystem::Internal_Pause")(self);
    // A paused system counts as not playing. It is then played again, so that the stop below acts
    // on a running system.
    EXPECT_FALSE(Icall<bool(Obj)>("ParticleSystem::get_isPlaying")(self));
    Icall<void(Obj)>("ParticleSystem::Internal_Play")(self);
    // Stopping ends the emission; the live particles play out.
    Icall<void(Obj)>("ParticleSystem::Internal_Stop")(self);
    // Checked on the playback state, since a stopped system may still have live particles to play
    // out.
    EXPECT_TRUE(system.GetPlayback().stopEmitting);

    // 7.5 and 0.25 are exact in binary floating point, so the value read back can be compared
    // without a tolerance.
    Icall<void(Obj, float)>("ParticleSystem::set_startSpeed")(self, 7.5f);
    EXPECT_EQ(Icall<float(Obj)>("ParticleSystem::get_startSpeed")(self), 7.5f);
    Icall<void(Obj, float)>("ParticleSystem::set_startSize")(self, 0.25f);
    EXPECT_EQ(Icall<float(Obj)>("ParticleSystem::get_startSize")(self), 0.25f);
    // Start lifetime and duration are not set here; the call has to agree with the engine's own
    // getter, whatever the default is.
    EXPECT_EQ(Icall<float(Obj)>("ParticleSystem::get_startLifetime")(self), system.GetStartLifetime());
    EXPECT_EQ(Icall<float(Obj)>("ParticleSystem::get_duration")(self), system.GetDuration());
    Icall<void(Obj, bool)>("ParticleSystem::set_enableEmission")(self, false);
    EXPECT_FALSE(Icall<bool(Obj)>("ParticleSystem::get_enableEmission")(self));

    // The space is stored as the inverse of "moveWithTransform".
    Icall<void(Obj, int32_t)>("ParticleSystem::set_simulationSpace")(self, 1);
    // Space 1 clears the flag and space 0 sets it. Checking the native flag as well as the getter
    // matters: if both calls forgot the inversion, the round trip alone would still pass.
    EXPECT_FALSE(system.GetSettings().moveWithTransform);
    EXPECT_EQ(Icall<int32_t(Obj)>("ParticleSystem::get_simulationSpace")(self), 1);
    Icall<void(Obj, int32_t)>("ParticleSystem::set_simulationSpace")(self, 0);
    EXPECT_TRUE(system.GetSettings().moveWithTransform);

    Icall<void(Obj, bool)>("ParticleSystem::set_playOnAwake")(self, false);
    EXPECT_FALSE(system.GetSettings().playOnAwake);

    // The byte channels come out as floats divided by 255, so 128 becomes 128 / 255, about 0.502,
    // and not 0.5.
    system.GetInitialModule().startColor.maxColor = ColorRGBA32(255, 128, 0, 255);
    // Four plain floats take the place of the by-reference Color argument, in the order red,
    // green, blue, alpha.
    float color[4] = {};
    Icall<void(Obj, float*)>("ParticleSystem::INTERNAL_get_startColor")(self, color);
    EXPECT_EQ(color[0], 1.0f);
    EXPECT_EQ(color[1], 128.0f / 255.0f);
    EXPECT_EQ(color[2], 0.0f);
    EXPECT_EQ(color[3], 1.0f);
}

TEST_F(ParticleBindingsTest, EmitKeepsOnlyParticlesWithLifetimeLeft)
{
    ParticleSystem& system = MakeSystem("system");
    Obj self = Wrap(&system);
    auto* emit = Icall<void(Obj, ParticleRecord*)>("ParticleSystem::Internal_Emit");

    // 9 seconds left of a 2 second life: the particle is kept, but with 2 seconds left.
    ParticleRecord longer = Particle(9.0f, 2.0f);
    emit(self, &longer);
    ASSERT_EQ(Icall<int32_t(Obj)>("ParticleSystem::get_particleCount")(self), 1);
    EXPECT_EQ(system.GetParticles().lifetime[0], 2.0f) << "lowered to the start lifetime";
    // Nothing left to live, so the count has to stay at 1.
    ParticleRecord dead = Particle(0.0f, 2.0f);
    emit(self, &dead);
    // The 3 seconds left look alive, but lowered to the start lifetime they become -1, so this one
    // is dropped as well.
    ParticleRecord unborn = Particle(3.0f, -1.0f);
    emit(self, &unborn);
    EXPECT_EQ(Icall<int32_t(Obj)>("ParticleSystem::get_particleCount")(self), 1);

    Icall<void(Obj)>("ParticleSystem::Internal_Clear")(self);
    EXPECT_EQ(Icall<int32_t(Obj)>("ParticleSystem::get_particleCount")(self), 0);
}

TEST_F(ParticleBindingsTest, ADeadOrNullSystemRaisesBeforeAnyWork)
{
    // The wrapper has to be made before the system is destroyed: it then outlives its native
    // object, which is the state under test. The reference `system` is dangling after the
    // destruction and is not used again.
    ParticleSystem& system = MakeSystem("doomed");
    Obj self = Wrap(&system);
    Vorla::GameObject& other = NewGameObject("other");
    DestroyObjectChecked(&system, false);

    EXPECT_EQ(RaisedBy([&] { Icall<void(Obj)>("ParticleSystem::Internal_Play")(self); }), "NullReferenceException: ");
    EXPECT_EQ(RaisedBy([] { Icall<bool(Obj)>("ParticleSystem::get_isPlaying")(nullptr); }), "NullReferenceException: ");
    // The nines are markers. If the call wrote its result before checking the system, the first
    // one would have changed.
    float color[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    EXPECT_EQ(RaisedBy([&] { Icall<void(Obj, float*)>("ParticleSystem::INTERNAL_get_startColor")(self, color); }),
              "NullReferenceException: ");
    EXPECT_EQ(color[0], 9.0f);
    // A script object of another class is no system either.
    EXPECT_EQ(
        RaisedBy([&] { Icall<int32_t(Obj)>("ParticleSystemExtensionsImpl::GetSafeCollisionEventSize")(Wrap(&other)); }),
        "NullReferenceException: ");
}

TEST_F(ParticleBindingsTest, CollisionEventsReachScriptsWithoutTheirOwner)
{
    ParticleSystem& system = MakeSystem("system");
    Obj self = Wrap(&system);
    Vorla::GameObject& target = NewGameObject("target");
    // Events name their owner by a component's id, here the transform's, while scripts ask by game
    // object. The call therefore has to get from the owner to its game object.
    const int32_t owner = target.GetTransform()->GetInstanceID();
    ParticleArrays& particles = system.GetParticles();
    // There are two event buffers and the write index is 0 or 1, so 1 minus the index is the side
    // scripts read. Filling it directly saves a simulated collision and a flip.
    auto& readable = particles.collisionEvents[1 - particles.collisionWriteIndex];
    // The values differ per event so that a mix-up shows: event 2 has x 2, velocity -2 and
    // collider 102.
    for (int32_t i = 0; i < 3; ++i)
    {
        CollisionEventEntry entry{};
        entry.intersection = Vector3f(float(i), 0.0f, 0.0f);
        entry.normal = Vector3f(0.0f, 1.0f, 0.0f);
        entry.velocity = Vector3f(0.0f, -float(i), 0.0f);
        entry.colliderInstanceID = 100 + i;
        entry.ownerInstanceID = owner;
        readable.push_back(entry);
    }

    EXPECT_EQ(Icall<int32_t(Obj)>("ParticleSystemExtensionsImpl::GetSafeCollisionEventSize")(self), 3);
    auto* get = Icall<int32_t(Obj, Obj, ScriptingArrayPtr)>("ParticleSystemExtensionsImpl::GetCollisionEvents");
    // A short array gets exactly its length, field for field.
    ScriptingArrayPtr shorter = NewScriptingArray(reinterpret_cast<ScriptingClassPtr>(s_ScriptCollisionEvent),
                                                  int32_t(sizeof(ScriptCollisionEvent)), 2);
    // Three events match but the array holds two, so the return value is the number written, not
    // the number available.
    EXPECT_EQ(get(self, Wrap(&target), shorter), 2);
    const auto* written = static_cast<const ScriptCollisionEvent*>(
        GetScriptingArrayElementPtr(shorter, 0, int32_t(sizeof(ScriptCollisionEvent))));
    // Element 1 is checked because event 0 has a zero intersection and velocity and would look
    // like an unwritten element.
    EXPECT_EQ(written[1].intersection, Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(written[1].velocity, Vector3f(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(written[1].colliderInstanceID, 101);

    ScriptingArrayPtr longer = NewScriptingArray(reinterpret_cast<ScriptingClassPtr>(s_ScriptCollisionEvent),
                                                 int32_t(sizeof(ScriptCollisionEvent)), 5);
    // Now the events are the limit: 3 of the 5 elements are filled.
    EXPECT_EQ(get(self, Wrap(&target), longer), 3);
    const auto* full = static_cast<const ScriptCollisionEvent*>(
        GetScriptingArrayElementPtr(longer, 0, int32_t(sizeof(ScriptCollisionEvent))));
    // Index 3 is the first element after the three events. A new array starts zeroed, and the ids
    // in use begin at 100, so 0 means nothing was written there.
    EXPECT_EQ(full[3].colliderInstanceID, 0) << "past the events the array is untouched";
    // Another game object, a null one and a null array get nothing.
    EXPECT_EQ(get(self, Wrap(system.GetGameObjectPtr()), longer), 0);
    EXPECT_EQ(get(self, nullptr, longer), 0);
    EXPECT_EQ(get(self, Wrap(&target), nullptr), 0);
}

TEST_F(ParticleBindingsTest, OnlyCollidersAreHandedOutAsColliders)
{
    auto* toCollider = Icall<Obj(int32_t)>("ParticleCollisionEvent::InstanceIDToCollider");
    Vorla::GameObject& object = NewGameObject("body");
    ParticleSystem& system = static_cast<ParticleSystem&>(AddEngineComponent(object, "ParticleSystem"));
    // Id 0 stands for no object and has to give null, not raise an exception.
    EXPECT_EQ(toCollider(0), nullptr);
    EXPECT_EQ(toCollider(987654), nullptr) << "no object carries the id";
    // These three ids belong to live objects, so finding the object is not enough: its class must
    // be checked before it is handed out.
    EXPECT_EQ(toCollider(object.GetInstanceID()), nullptr);
    EXPECT_EQ(toCollider(system.GetInstanceID()), nullptr);
    EXPECT_EQ(toCollider(object.GetTransform()->GetInstanceID()), nullptr);
    Object& collider = AddEngineComponent(NewGameObject("wall"), "BoxCollider");
    // The result is compared with the wrapper of the same native object, so the call must return
    // that very script object and not a second one for the collider.
    EXPECT_EQ(toCollider(collider.GetInstanceID()), Wrap(&collider));
}
} // namespace BindingsTest
