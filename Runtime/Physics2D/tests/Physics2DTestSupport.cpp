/*
 * Brings the 2D physics module up for a test executable and keeps its shared world clean between
 * cases. The module step installs the physics manager and fills the settings and time slots; its
 * destructor empties them again. MakeObject records the instance id of each object it creates, and
 * TearDown uses that list to destroy them, then strips the ground body and applies default
 * settings. Objects made by other means are not on the list and have to be removed by the case
 * itself.
 */
#include "Runtime/Physics2D/tests/Physics2DTestSupport.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/box2d.h>

// The module step is listed after the engine classes and the manager table, since its constructor
// creates managers and stores them in slots.
VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::EngineClasses, TestSetup::ManagerTable, Physics2DModuleStep);

Physics2DModuleStep::Physics2DModuleStep()
{
    CreatePhysics2DManager();
    for (int32_t slot : {int32_t(kPhysics2DSettingsSlot), int32_t(kTimeManagerSlot)})
    {
        // A manager already in its slot is kept; replacing it would leave the old one without an
        // owner.
        if (GetManagerBySlot(slot) == nullptr)
        {
            SetManagerBySlot(slot, CreateManagerFromCode(slot));
        }
    }
    EXPECT_NE(GetPhysics2DManager(), nullptr);
    EXPECT_NE(GetPhysics2DSettings(), nullptr);
}

Physics2DModuleStep::~Physics2DModuleStep()
{
    for (int32_t slot : {int32_t(kPhysics2DSettingsSlot), int32_t(kTimeManagerSlot)})
    {
        if (GameManager* manager = GetManagerBySlot(slot))
        {
            DeleteObjectNow(manager);
        }
    }
    // Goes last, the reverse of the constructor, so the physics manager still exists while the
    // slot managers are deleted.
    DestroyPhysics2DManager();
}

void Physics2DTest::TearDown()
{
    // Children first, so that no parent's destruction takes a listed child with it.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
    {
        // The list holds ids and not pointers, so an object that is already gone is looked up as
        // null and skipped.
        auto* object = dynamic_cast<Vorla::GameObject*>(FindLoadedObject(*it));
        if (object != nullptr && !object->IsBeingDestroyed())
        {
            DestroyGameObject(*object);
        }
    }
    m_Objects.clear();
    b2Body* ground = GetPhysics2DGroundBody();
    // Destroying the first fixture moves the list's head on, so the loop ends when the list is
    // empty. The ground body itself stays.
    while (ground != nullptr && ground->GetFixtureList() != nullptr)
    {
        ground->DestroyFixture(ground->GetFixtureList());
    }
    Physics2DSettings& settings = Settings();
    settings.Reset();
    settings.AfterLoad(0);
    // Only the ground body may remain. A body left behind is reported in the case that left it and
    // not in a later one.
    EXPECT_EQ(GetPhysics2DWorld()->GetBodyCount(), 1);
}

Vorla::GameObject& Physics2DTest::MakeObject(const char* name, const Vector3f& position, const Quaternionf& rotation,
                                             Transform* parent)
{
    Vorla::GameObject& object = CreateGameObjectWithComponents(name, "Transform", nullptr);
    m_Objects.push_back(object.GetInstanceID());
    Transform& transform = TransformOf(object);
    if (parent != nullptr)
    {
        // The parent is set before the pose, so position and rotation are applied with the
        // transform already in its final place in the hierarchy.
        transform.SetParent(parent, false);
    }
    transform.SetPositionAndRotation(position, rotation);
    return object;
}

Rigidbody2D& Physics2DTest::AddBody(Vorla::GameObject& object)
{
    auto* body = static_cast<Rigidbody2D*>(AddComponentByName(object, "Rigidbody2D", nullptr));
    EXPECT_NE(body, nullptr);
    EXPECT_NE(body->GetBody(), nullptr);
    return *body;
}

Rigidbody2D& Physics2DTest::MakeBody(const char* name, const Vector3f& position, Transform* parent)
{
    return AddBody(MakeObject(name, position, Quaternionf::identity(), parent));
}

void Physics2DTest::AddBox(b2Body& body, float halfWidth, float halfHeight, const Vector2f& centre, bool sensor)
{
    b2PolygonShape box;
    box.SetAsBox(halfWidth, halfHeight, b2Vec2(centre.x, centre.y), 0.0f);
    b2FixtureDef definition;
    definition.shape = &box;
    definition.density = 1.0f;
    definition.isSensor = sensor;
    // Box2D copies the shape into the fixture, so the local box may go out of scope. Creating a
    // fixture with a density also recomputes the body's mass, which is why the mass rule has to be
    // applied afterwards.
    body.CreateFixture(&definition);
    ApplyRigidbody2DMassRule(body);
}

void Physics2DTest::AddGroundBox(float halfWidth, float halfHeight, const Vector2f& centre)
{
    AddBox(*GetPhysics2DGroundBody(), halfWidth, halfHeight, centre);
}

Transform& Physics2DTest::TransformOf(Vorla::GameObject& object)
{
    return *static_cast<Transform*>(object.GetTransform());
}

Transform& Physics2DTest::TransformOf(Rigidbody2D& body)
{
    return *body.GetTransform();
}

Physics2DManager& Physics2DTest::Manager()
{
    return *GetPhysics2DManager();
}

Physics2DSettings& Physics2DTest::Settings()
{
    return *GetPhysics2DSettings();
}

void Physics2DTest::Step(int count)
{
    for (int i = 0; i < count; ++i)
    {
        Manager().FixedStep();
    }
}
