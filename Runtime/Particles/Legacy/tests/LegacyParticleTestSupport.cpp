/*
 * Implements the fixture behind the legacy emitter tests, plus a builder for small meshes. It sets
 * a known time step and fixed random seeds before a test, so results repeat from run to run.
 * Emitters are made on game objects whose IDs are listed; TearDown destroys those still loaded,
 * then clears the time source and restores the module slots saved by SetUp.
 */
#include "Runtime/Particles/Legacy/tests/LegacyParticleTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Particles/Legacy/LegacyParticlesModule.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Mesh/VertexData.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cstring>

VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::EngineClasses, TestSetup::ManagerTable);

namespace
{
float g_DeltaTime = 0.016f;

// Handed to the emitters by address. It reads the global on each call, so SetDeltaTime also takes
// effect in the middle of a test.
float TestDeltaTime()
{
    return g_DeltaTime;
}
} // namespace

void LegacyEmitterTest::SetUp()
{
    SetDeltaTime(0.016f);
    ParticleEmitter::SetDeltaTimeSource(&TestDeltaTime);
    ReseedGenerators();
    m_Slots = GetLegacyParticleSlots();
}

void LegacyEmitterTest::TearDown()
{
    while (!m_GameObjects.empty())
    {
        // Looked up by ID because a test may already have destroyed the object; the cast then
        // yields null and the entry is just dropped.
        if (auto* gameObject = dynamic_cast<Vorla::GameObject*>(FindLoadedObject(m_GameObjects.back())))
        {
            DestroyGameObject(*gameObject);
        }
        m_GameObjects.pop_back();
    }
    ParticleEmitter::SetDeltaTimeSource(nullptr);
    GetLegacyParticleSlots() = m_Slots;
}

void LegacyEmitterTest::SetDeltaTime(float dt)
{
    g_DeltaTime = dt;
}

void LegacyEmitterTest::ReseedGenerators()
{
    // These generators are shared by all emitters and keep their state between tests, so without
    // new seeds a result would depend on what ran before.
    ParticleEmitter::GetRandom().SetSeed(5);
    EllipsoidParticleEmitter::GetRandom().SetSeed(3);
    MeshParticleEmitter::GetRandom().SetSeed(4);
    GetParticleAnimatorRandom().SetSeed(2);
}

ParticleEmitter& LegacyEmitterTest::MakeEmitter(int32_t classID, bool active)
{
    Vorla::GameObject& gameObject =
        NewGameObjectWithComponents("Emitter", active, HideFlags(0), "Transform", ClassIDToName(classID), nullptr);
    m_GameObjects.push_back(gameObject.GetInstanceID());
    return *static_cast<ParticleEmitter*>(gameObject.FindComponentOfExactClass(classID));
}

Vorla::Component& LegacyEmitterTest::AddComponent(ParticleEmitter& emitter, int32_t classID)
{
    Vorla::Component* component = AddComponentByName(*emitter.GetGameObjectPtr(), ClassIDToName(classID), nullptr);
    EXPECT_NE(component, nullptr) << ClassIDToName(classID);
    return *component;
}

Transform& LegacyEmitterTest::TransformOf(ParticleEmitter& emitter)
{
    return *static_cast<Transform*>(emitter.GetGameObjectPtr()->GetTransform());
}

void LegacyEmitterTest::Destroy(ParticleEmitter& emitter)
{
    Vorla::GameObject* gameObject = emitter.GetGameObjectPtr();
    // The emitter's game object must still be in the list, since erase needs a valid position. Its
    // ID is read before the object is destroyed.
    m_GameObjects.erase(std::find(m_GameObjects.begin(), m_GameObjects.end(), gameObject->GetInstanceID()));
    DestroyGameObject(*gameObject);
}

// The fixture does not track this mesh, so its lifetime is up to the caller. Normals are optional:
// an empty list leaves their channel out.
Mesh& MakeEmitterMesh(const std::vector<Vector3f>& positions, const std::vector<Vector3f>& normals,
                      const std::vector<uint16_t>& indices, int32_t topology)
{
    auto& mesh = *static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
    const uint32_t count = uint32_t(positions.size());
    uint32_t channels = ChannelBit(kShaderChannelVertex);
    if (!normals.empty())
    {
        channels |= ChannelBit(kShaderChannelNormal);
    }
    mesh.SetVertexCountAndChannels(count, channels);
    const auto write = [&](int channel, const std::vector<Vector3f>& values)
    {
        const MeshChannelPointer to = mesh.GetChannelPointer(channel, kChannelFormatFloat, 3);
        // Stops at the shorter of the vertex count and the list, so a short list of normals is not
        // read past its end.
        for (uint32_t i = 0; i < count && i < values.size(); ++i)
        {
            // Steps by the channel's stride, as the values of one channel need not lie next to
            // each other.
            std::memcpy(to.pointer + size_t(i) * to.stride, &values[i], sizeof(Vector3f));
        }
    };
    write(kShaderChannelVertex, positions);
    if (!normals.empty())
    {
        write(kShaderChannelNormal, normals);
    }
    mesh.SetTriangles(indices.data(), uint32_t(indices.size()), 0, topology);
    return mesh;
}
