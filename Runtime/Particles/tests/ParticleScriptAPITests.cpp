// The script-side particle classes over the module's internal calls: the child-aware playback and
// the child collection, script emission, the particle record's setters and the collision events.
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

VORLA_TEST_SETUP(TestSetup::FileSystem, TestSetup::ScriptingRuntime, TestSetup::StartupCallbacks,
                 TestSetup::EngineClasses, TestSetup::ManagerTable, TestSetup::ScriptingManager);

namespace
{
using Script = VorlaEngine::ParticleSystem;

// The cast checks nothing, so T has to be the script class that belongs to the native object.
// Asking twice for the same object gives the same wrapper, which lets the tests compare pointers.
template <class T>
T* ScriptOf(Object* native)
{
    return reinterpret_cast<T*>(GetOrCreateScriptingWrapper(native));
}

// Gives the class and message of a raised managed exception as "Class: message", and an empty
// string when nothing was raised. An exception without a message still leaves the colon and space
// at the end.
std::string RaisedBy(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const Managed::ManagedException& e)
    {
        return Managed::GetObjectClass(e.GetObject())->name + ": " + Managed::GetExceptionMessage(e.GetObject());
    }
    return "";
}

class ParticleScriptAPITest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Children go with their parents, so only the roots are destroyed.
        for (int32_t id : m_Roots)
        {
            // The lookup goes by instance ID, so an object already gone is simply not found and is
            // skipped.
            if (auto* object = dynamic_cast<Vorla::GameObject*>(FindLoadedObject(id)))
            {
                DestroyGameObject(*object);
            }
        }
        m_Roots.clear();
    }

    // A game object under the parent (a root without one), with a particle system when asked.
    Vorla::GameObject& Make(const char* name, Vorla::GameObject* parent, bool withSystem)
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents(name, "Transform", nullptr);
        if (parent != nullptr)
        {
            static_cast<Transform*>(object.GetTransform())->SetParent(static_cast<Transform*>(parent->GetTransform()));
        }
        else
        {
            // Only parentless objects are recorded, by ID and not by pointer, so the list never
            // holds a dangling address.
            m_Roots.push_back(object.GetInstanceID());
        }
        if (withSystem)
        {
            AddComponentByName(object, "ParticleSystem", nullptr);
        }
        return object;
    }

    // The object must carry a particle system, as the lookup's result is dereferenced unchecked.
    static ParticleSystem& SystemOn(Vorla::GameObject& object)
    {
        return *static_cast<ParticleSystem*>(object.FindComponentOfExactClass(ParticleSystem::kClassID));
    }

private:
    std::vector<int32_t> m_Roots;
};
} // namespace

// The walk through the children stops at an object without a system, so c is out of reach although
// it has one itself. Play and Stop without an argument follow the same walk, and passing false
// limits a call to the one system.
TEST_F(ParticleScriptAPITest, ChildAwareCallsFollowOnlyChildrenThatCarryASystem)
{
    // a -> b (no system) -> c, and a -> d -> e.
    Vorla::GameObject& a = Make("a", nullptr, true);
    Vorla::GameObject& b = Make("b", &a, false);
    Vorla::GameObject& c = Make("c", &b, true);
    Vorla::GameObject& d = Make("d", &a, true);
    Vorla::GameObject& e = Make("e", &d, true);
    Script* root = ScriptOf<Script>(&SystemOn(a));

    auto* systems = Script::GetParticleSystems(root);
    ASSERT_NE(systems, nullptr);
    std::vector<Script*> collected;
    for (int32_t i = 0; i < systems->Length(); ++i)
    {
        collected.push_back((*systems)[i]);
    }
    // The root comes first and then its descendants, parent before child. The test compares the
    // order as well as the members.
    EXPECT_EQ(collected, (std::vector<Script*>{root, ScriptOf<Script>(&SystemOn(d)), ScriptOf<Script>(&SystemOn(e))}));

    // Systems added on an active game object start playing on their own.
    for (Vorla::GameObject* object : {&a, &c, &d, &e})
    {
        // Everything is paused first; otherwise a system already playing would pass the checks
        // below without Play having done anything.
        SystemOn(*object).Pause();
    }
    root->Play();
    EXPECT_TRUE(SystemOn(a).IsPlaying());
    EXPECT_TRUE(SystemOn(d).IsPlaying());
    EXPECT_TRUE(SystemOn(e).IsPlaying());
    EXPECT_FALSE(SystemOn(c).IsPlaying()) << "below a child without a system";
    // d has e as a child with a system, so e still playing shows that false really leaves the
    // children alone.
    ScriptOf<Script>(&SystemOn(d))->Pause(false);
    EXPECT_FALSE(SystemOn(d).IsPlaying());
    EXPECT_TRUE(SystemOn(e).IsPlaying()) << "without children only the system itself";
    root->Stop();
    EXPECT_TRUE(SystemOn(a).GetPlayback().stopEmitting);
    EXPECT_TRUE(SystemOn(e).GetPlayback().stopEmitting);
    // c was never reached by Stop either, so its emission flag is untouched.
    EXPECT_FALSE(SystemOn(c).GetPlayback().stopEmitting);
}

TEST_F(ParticleScriptAPITest, AGoneSystemRaisesAndCollectsNothing)
{
    Vorla::GameObject& a = Make("a", nullptr, true);
    ParticleSystem& native = SystemOn(a);
    Script* script = ScriptOf<Script>(&native);
    // Only the native component is destroyed. The script object stays and now refers to nothing,
    // which is the state under test.
    DestroyObjectChecked(&native, false);

    // The collection answers with null and does not raise, both for a gone system and for a null
    // reference.
    EXPECT_EQ(Script::GetParticleSystems(script), nullptr);
    EXPECT_EQ(Script::GetParticleSystems(nullptr), nullptr);
    // The collection's refusal and the internal call's own.
    EXPECT_EQ(RaisedBy([&] { script->Play(); }).rfind("NullReferenceException: ", 0), 0u);
    EXPECT_EQ(RaisedBy([&] { script->Play(false); }), "NullReferenceException: ");
    EXPECT_EQ(RaisedBy([&] { script->get_particleCount(); }), "NullReferenceException: ");
}

TEST_F(ParticleScriptAPITest, ScriptParticlesCarryTheFixedSeedAndRadians)
{
    Vorla::GameObject& a = Make("a", nullptr, true);
    ParticleSystem& native = SystemOn(a);
    Script* script = ScriptOf<Script>(&native);

    // The arguments are position, velocity, size, lifetime and colour, so 0.5 is the size and 2
    // the lifetime, as the native arrays confirm below.
    script->Emit(VorlaEngine::Vector3(1, 2, 3), VorlaEngine::Vector3(0, 1, 0), 0.5f, 2.0f,
                 VorlaEngine::Color32(10, 20, 30, 40));
    script->Emit(VorlaEngine::Vector3(0, 0, 0), VorlaEngine::Vector3(0, 0, 0), 1.0f, 0.0f,
                 VorlaEngine::Color32(0, 0, 0, 0));
    ASSERT_EQ(script->get_particleCount(), 1) << "a lifetime of 0 emits nothing";
    const ParticleArrays& particles = native.GetParticles();
    // Particles emitted from script with these arguments get the seed 5, so anything derived from
    // the seed is the same for each of them.
    EXPECT_EQ(particles.randomSeed[0], 5u);
    EXPECT_EQ(particles.lifetime[0], 2.0f);
    // The remaining and the starting lifetime begin equal, since the particle has not aged yet.
    EXPECT_EQ(particles.startLifetime[0], 2.0f);
    EXPECT_EQ(particles.size[0], 0.5f);
    EXPECT_EQ(particles.position[0], Vector3f(1, 2, 3));

    Script::Particle record{};
    record.set_rotation(180.0f);
    record.set_angularVelocity(90.0f);
    // The setters take degrees and store radians: 180 becomes pi and 90 becomes about 1.5708.
    EXPECT_EQ(record.m_Rotation, 3.1415927f);
    EXPECT_EQ(record.m_AngularVelocity, 90.0f * 0.017453292f);
    VorlaEngine::Particle legacy{};
    legacy.set_rotation(180.0f);
    EXPECT_EQ(legacy.get_rotation(), 180.0f) << "the legacy record keeps what it is given";

    // The script's start colour is read from maxColor, with each byte divided by 255, so 128 gives
    // about 0.502.
    native.GetInitialModule().startColor.maxColor = ColorRGBA32(255, 128, 0, 255);
    const VorlaEngine::Color color = script->get_startColor();
    EXPECT_EQ(color.r, 1.0f);
    EXPECT_EQ(color.g, 128.0f / 255.0f);
    EXPECT_EQ(color.b, 0.0f);
    EXPECT_EQ(color.a, 1.0f);
    script->set_simulationSpace(VorlaEngine::ParticleSystemSimulationSpace::World);
    EXPECT_EQ(script->get_simulationSpace(), VorlaEngine::ParticleSystemSimulationSpace::World);
    // World space on the script side is the native moveWithTransform set to false.
    EXPECT_FALSE(native.GetSettings().moveWithTransform);
}

TEST_F(ParticleScriptAPITest, BothExtensionFormsReadTheSameEvents)
{
    Vorla::GameObject& a = Make("a", nullptr, true);
    Vorla::GameObject& target = Make("target", nullptr, false);
    ParticleSystem& native = SystemOn(a);
    ParticleArrays& particles = native.GetParticles();
    CollisionEventEntry entry{};
    entry.intersection = Vector3f(4, 5, 6);
    // Both IDs are those of the target's transform, although the script side asks by game object.
    // As a transform is not a collider, the event's collider has to come back null.
    entry.colliderInstanceID = target.GetTransform()->GetInstanceID();
    entry.ownerInstanceID = target.GetTransform()->GetInstanceID();
    // Events are kept in two lists: collisionWriteIndex names the one being written, and the
    // script reads the other. No simulation runs here, so the entries go straight into the
    // readable list.
    particles.collisionEvents[1 - particles.collisionWriteIndex].push_back(entry);
    particles.collisionEvents[1 - particles.collisionWriteIndex].push_back(entry);

    Script* script = ScriptOf<Script>(&native);
    auto* targetScript = ScriptOf<VorlaEngine::GameObject>(&target);
    EXPECT_EQ(VorlaEngine::ParticleSystemExtensionsImpl::GetSafeCollisionEventSize(script), 2);
    EXPECT_EQ(VorlaEngine::ParticlePhysicsExtensions::GetSafeCollisionEventSize(script), 2);
    // The array has room for one event while two are waiting. The call fills what fits and returns
    // the number written, 1, not the number available.
    auto* events = reinterpret_cast<Managed::ArrayOf<VorlaEngine::ParticleCollisionEvent>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::ParticleCollisionEvent>(), 1));
    EXPECT_EQ(VorlaEngine::ParticlePhysicsExtensions::GetCollisionEvents(script, targetScript, events), 1);
    const VorlaEngine::ParticleCollisionEvent& event = (*events)[0];
    EXPECT_EQ(event.get_intersection().x, 4.0f);
    EXPECT_EQ(event.get_intersection().z, 6.0f);
    EXPECT_EQ(event.get_collider(), nullptr) << "a transform is no collider";
}
