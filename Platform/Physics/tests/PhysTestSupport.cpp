/*
 * Backs the kit's tests with recorders and a fixture that builds a live world and takes it down
 * again. SetUp creates the foundation, the physics object and the scene in that order and hands
 * them the recorders; Step then drives the scene, and what the kit reports collects in plain
 * vectors for a test to read. The `insideFetch` flag links the two sides: Step raises it around
 * the fetch, and the contact, trigger and break callbacks check it.
 */
#include "Platform/Physics/tests/PhysTestSupport.h"

#include "Platform/Physics/VorlaPhysTestSetup.h"
#include "Runtime/Testing/TestSetup.h"

#include <cstdlib>

VORLA_TEST_SETUP(VorlaPhys::KitSetup);

namespace PhysTest
{
void* CountingAllocator::allocate(size_t size, const char*, const char*, int)
{
    ++live;
    ++total;
    // std::aligned_alloc wants a size that is a multiple of the alignment, so 20 bytes are rounded
    // up to 32.
    return std::aligned_alloc(16, (size + 15) & ~size_t(15));
}

void CountingAllocator::deallocate(void* ptr)
{
    if (ptr != nullptr)
    {
        // Only a real block lowers `live`, so freeing null does not upset the balance that
        // TearDown checks.
        --live;
        std::free(ptr);
    }
}

void RecordingErrors::reportError(VorlaPhys::ErrorCode::Enum code, const char* message, const char*, int)
{
    errors.push_back(ReportedError{code, message});
}

void RecordingEvents::onContact(const VorlaPhys::ContactPairHeader& header, const VorlaPhys::ContactPair* pairs,
                                uint32_t count)
{
    if (insideFetch != nullptr && !insideFetch->load())
    {
        ++callsOutsideFetch;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        RecordedContact contact{header, pairs[i], {}};
        contact.points.resize(pointBufferSize);
        // The first resize gives the extraction room to write; this one trims to the count it
        // returns, so 3 points extracted into a buffer of 64 leave 3.
        contact.points.resize(pairs[i].extractContacts(contact.points.data(), pointBufferSize));
        contact.pair.contactPoints = nullptr;
        contacts.push_back(contact);
    }
}

void RecordingEvents::onTrigger(VorlaPhys::TriggerPair* pairs, uint32_t count)
{
    if (insideFetch != nullptr && !insideFetch->load())
    {
        ++callsOutsideFetch;
    }
    triggers.insert(triggers.end(), pairs, pairs + count);
}

void RecordingEvents::onConstraintBreak(VorlaPhys::ConstraintInfo* constraints, uint32_t count)
{
    if (insideFetch != nullptr && !insideFetch->load())
    {
        ++callsOutsideFetch;
    }
    breaks.insert(breaks.end(), constraints, constraints + count);
}

const VorlaPhys::KitEntries& KitTest::kit()
{
    return *VorlaPhys::GetKit();
}

void KitTest::SetUp()
{
    foundation = kit().CreateFoundation(VorlaPhys::kPhysicsVersion, allocator, errors);
    ASSERT_NE(foundation, nullptr);
    physics = kit().CreatePhysics(VorlaPhys::kPhysicsVersion, *foundation, VorlaPhys::TolerancesScale());
    ASSERT_NE(physics, nullptr);
    VorlaPhys::SceneDesc desc(physics->getTolerancesScale());
    desc.gravity = Vector3f(0.0f, -9.81f, 0.0f);
    desc.filterShader = shader != nullptr ? shader : kit().DefaultSimulationFilterShader;
    desc.cpuDispatcher = &dispatcher;
    desc.simulationEventCallback = &events;
    desc.flags = sceneFlags;
    scene = physics->createScene(desc);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(physics->getMaterials(&material, 1, 0), 1u);
    events.insideFetch = &insideFetch;
}

void KitTest::TearDown()
{
    // gtest runs TearDown even after a failed ASSERT in SetUp, so any of these pointers may still
    // be null. Release goes in the reverse order of creation, and the count of live blocks is read
    // last, once the foundation is gone.
    if (scene != nullptr)
    {
        scene->release();
    }
    if (physics != nullptr)
    {
        physics->release();
    }
    if (foundation != nullptr)
    {
        foundation->release();
    }
    EXPECT_EQ(allocator.live.load(), 0);
}

VorlaPhys::RigidStatic* KitTest::AddStaticBox(const Vector3f& position, const Vector3f& halfExtents)
{
    VorlaPhys::RigidStatic* actor = physics->createRigidStatic(VorlaPhys::Transform(position));
    actor->createShape(VorlaPhys::BoxGeometry(halfExtents), *material);
    scene->addActor(*actor);
    return actor;
}

VorlaPhys::RigidDynamic* KitTest::AddDynamicBox(const Vector3f& position, const Vector3f& halfExtents)
{
    VorlaPhys::RigidDynamic* actor = physics->createRigidDynamic(VorlaPhys::Transform(position));
    actor->createShape(VorlaPhys::BoxGeometry(halfExtents), *material);
    scene->addActor(*actor);
    return actor;
}

void KitTest::Step(int count, float dt)
{
    for (int i = 0; i < count; ++i)
    {
        scene->simulate(dt);
        // InlineDispatcher runs a task inside the call that submits it, so a callback fired from
        // simulate finds the flag down and is counted.
        insideFetch = true;
        scene->fetchResults(true);
        insideFetch = false;
    }
}

std::vector<VorlaPhys::ErrorCode::Enum> KitTest::TakeCodes()
{
    std::vector<VorlaPhys::ErrorCode::Enum> codes;
    for (const ReportedError& error : errors.errors)
    {
        codes.push_back(error.code);
    }
    errors.errors.clear();
    return codes;
}
} // namespace PhysTest
