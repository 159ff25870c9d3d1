/*
 * Makes, records and destroys the game objects that the particle tests run on. Make stores a
 * pointer to each object, Destroy removes one early, and the destructor takes down the rest, so a
 * system reference is good only while its holder lives.
 */
#include "Runtime/Particles/tests/ParticleTestSupport.h"

#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Testing/TestSetup.h"

#include <algorithm>

VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::EngineClasses, TestSetup::ManagerTable);

ParticleTestObjects::~ParticleTestObjects()
{
    while (!m_GameObjects.empty())
    {
        DestroyGameObject(*m_GameObjects.back());
        m_GameObjects.pop_back();
    }
}

ParticleSystem& ParticleTestObjects::Make(bool active)
{
    // The component names are a variable argument list, which the nullptr ends.
    Vorla::GameObject& gameObject =
        NewGameObjectWithComponents("Particles", active, HideFlags(0), "Transform", "ParticleSystem", nullptr);
    m_GameObjects.push_back(&gameObject);
    return *static_cast<ParticleSystem*>(gameObject.FindComponentOfExactClass(ParticleSystem::kClassID));
}

void ParticleTestObjects::Destroy(ParticleSystem& system)
{
    Vorla::GameObject* gameObject = system.GetGameObjectPtr();
    // Has to leave the vector before the object goes, or the destructor would destroy it a second
    // time. The object must be one this holder made, since the result of find is erased unchecked.
    m_GameObjects.erase(std::find(m_GameObjects.begin(), m_GameObjects.end(), gameObject));
    DestroyGameObject(*gameObject);
}

ParticleRecord TestParticle(float lifetime, float startLifetime)
{
    ParticleRecord record;
    record.m_Position = Vector3f(1, 2, 3);
    record.m_Velocity = Vector3f(0, 1, 0);
    record.m_Size = 0.5f;
    record.m_Color = 0xFF00FF00u;
    record.m_RandomSeed = 42;
    record.m_Lifetime = lifetime;
    record.m_StartLifetime = startLifetime;
    return record;
}

ParticleSystemRenderer& RendererOf(ParticleSystem& system)
{
    return *dynamic_cast<ParticleSystemRenderer*>(
        system.GetGameObjectPtr()->FindComponentDerivedFrom(ParticleSystem::kRendererClassID));
}
