// The internal calls of the script-side 3D physics, resolved by their names through the managed
// runtime on the scripting bindings' test environment, over the installed kit.
#include "Platform/Physics/VorlaPhysKit.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Modules/PhysicsCollision.h"
#include "Runtime/Physics3D/Components/BoxCollider.h"
#include "Runtime/Physics3D/Components/CharacterController.h"
#include "Runtime/Physics3D/PhysicsManager.h"
#include "Runtime/Scripting/Bindings/tests/BindingsTestSupport.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace BindingsTest
{
namespace
{
using Obj = ScriptingObjectPtr;
using Arr = ScriptingArrayPtr;

// Before the test environment starts the classes, so the module's start-up finds the kit.
const bool g_KitInstalled = []
{
    VorlaPhys::InstallVorlaPhys();
    return true;
}();

struct ScriptVector3
{
    float x;
    float y;
    float z;
};

// The memory the raycast call fills through a pointer, and the element layout of the array the
// all-hits call returns. The order and types of the fields matter, because the tests read both as
// raw bytes.
struct ScriptHit
{
    Vector3f point;
    Vector3f normal;
    int32_t faceID;
    float distance;
    Vector2f textureCoord;
    Obj collider;
};

// The class is registered while the program's statics are set up, before a test runs, with its
// field offsets taken from the C++ struct.
Managed::Class* const s_ScriptVector3 =
    Managed::ClassBuilder<ScriptVector3>("VorlaEngine.dll", "VorlaEngine", "Vector3")
        .Field<&ScriptVector3::x>("x")
        .Field<&ScriptVector3::y>("y")
        .Field<&ScriptVector3::z>("z")
        .Register();
Managed::Class* const s_ScriptHit = Managed::ClassBuilder<ScriptHit>("VorlaEngine.dll", "VorlaEngine", "RaycastHit")
                                        .Field<&ScriptHit::distance>("m_Distance", Managed::kFieldPrivate)
                                        .Field<&ScriptHit::collider>("m_Collider", Managed::kFieldPrivate)
                                        .Register();

// The script-side controller hit's fields in their order, after the object header.
struct ScriptControllerHit
{
    // The order here is what the factory test checks: it copies the object's bytes straight into
    // this struct, so moving a field would make the comparisons read the wrong values.
    Obj controller;
    Obj collider;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength;
    int32_t push;
};

Managed::Class* const s_ScriptControllerHit =
    Managed::ClassBuilder<ScriptControllerHit>("VorlaEngine.dll", "VorlaEngine", "ControllerColliderHit")
        .Field<&ScriptControllerHit::controller>("m_Controller", Managed::kFieldPrivate)
        .Field<&ScriptControllerHit::collider>("m_Collider", Managed::kFieldPrivate)
        .Field<&ScriptControllerHit::point>("m_Point", Managed::kFieldPrivate)
        .Field<&ScriptControllerHit::normal>("m_Normal", Managed::kFieldPrivate)
        .Field<&ScriptControllerHit::moveDirection>("m_MoveDirection", Managed::kFieldPrivate)
        .Field<&ScriptControllerHit::moveLength>("m_MoveLength", Managed::kFieldPrivate)
        .Field<&ScriptControllerHit::push>("m_Push", Managed::kFieldPrivate)
        .Register();

using RaycastCall = bool(Vector3f*, Vector3f*, ScriptHit*, float, int32_t);
using RaycastAllCall = Arr(Vector3f*, Vector3f*, float, int32_t);

// Puts a physics manager of its own into the manager slot for each test, so that the internal
// calls, which take no manager argument, find one. Tests may change its settings freely, since the
// manager is deleted afterwards.
class PhysicsBindingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        m_Manager = static_cast<PhysicsManager*>(CreateObjectByClassID(PhysicsManager::kClassID, 0, kMemBaseObject));
        ASSERT_NE(m_Manager, nullptr);
        m_Manager->Reset();
        // The manager takes its slot before AfterLoad, and the check below expects a physics scene
        // to exist once AfterLoad has run.
        SetManagerBySlot(kPhysicsManagerSlot, m_Manager);
        m_Manager->AfterLoad(0);
        ASSERT_NE(GetPhysicsScene(), nullptr);
    }

    void TearDown() override
    {
        // The base class cleans up while the manager is still in its slot. The slot is then
        // emptied before the manager is deleted, so it does not point at a deleted object.
        BindingsTest::TearDown();
        SetManagerBySlot(kPhysicsManagerSlot, nullptr);
        DeleteObjectNow(m_Manager);
    }

    ::BoxCollider& MakeBox(const Vector3f& position)
    {
        Vorla::GameObject& object = NewGameObject("box");
        static_cast<::Transform*>(object.GetTransform())->SetPosition(position);
        return static_cast<::BoxCollider&>(AddEngineComponent(object, "BoxCollider"));
    }

    PhysicsManager* m_Manager = nullptr;
};
} // namespace

TEST_F(PhysicsBindingsTest, EveryCallResolvesFromItsFullSignature)
{
    const char* const signatures[] = {
        "VorlaEngine.Physics::INTERNAL_get_gravity(VorlaEngine.Vector3&)",
        "VorlaEngine.Physics::INTERNAL_set_gravity(VorlaEngine.Vector3&)",
        "VorlaEngine.Physics::INTERNAL_CALL_Internal_Raycast(VorlaEngine.Vector3&,VorlaEngine.Vector3&,"
        "VorlaEngine.RaycastHit&,System.Single,System.Int32)",
        "VorlaEngine.Physics::INTERNAL_CALL_RaycastAll(VorlaEngine.Vector3&,VorlaEngine.Vector3&,System.Single,"
        "System.Int32)",
        "VorlaEngine.Collider::INTERNAL_get_bounds(VorlaEngine.Bounds&)",
    };
    // Each text gives the class, the method and the full parameter list, while the other tests
    // look the calls up by their short names. The signature is added to a failure so that the
    // missing call can be told apart.
    for (const char* signature : signatures)
    {
        EXPECT_NE(Managed::ResolveInternalCall(signature), nullptr) << signature;
    }
}

TEST_F(PhysicsBindingsTest, GravityRoundTripsThroughTheManager)
{
    Vector3f gravity;
    Icall<void(Vector3f*)>("Physics::INTERNAL_get_gravity")(&gravity);
    // This is the gravity the manager's Reset gave it in SetUp; no test code has set it yet.
    EXPECT_EQ(gravity, Vector3f(0.0f, -9.81f, 0.0f));
    Vector3f changed(1.0f, -2.0f, 3.0f);
    Icall<void(Vector3f*)>("Physics::INTERNAL_set_gravity")(&changed);
    // The value is read from the manager directly as well as through the getter, so a setter and
    // getter that agreed only with each other would still fail.
    EXPECT_EQ(m_Manager->GetGravity(), changed);
    Icall<void(Vector3f*)>("Physics::INTERNAL_get_gravity")(&gravity);
    EXPECT_EQ(gravity, changed);
}

TEST_F(PhysicsBindingsTest, RaysAnswerScriptCollidersAndRefuseShortOrBrokenDirections)
{
    ::BoxCollider& box = MakeBox(Vector3f(0, 0, 5));
    Vector3f origin(0, 0, 0);

    struct Case
    {
        const char* name;
        Vector3f direction;
        float maxDistance;
        bool hits;
    };

    const Case cases[] = {
        {"a direction of any length", {0, 0, 3}, 100.0f, true},
        {"zero", {0, 0, 0}, 100.0f, false},
        {"too short", {0, 0, 1e-6f}, 100.0f, false},
        {"NaN", {std::numeric_limits<float>::quiet_NaN(), 0, 1}, 100.0f, false},
        {"a NaN distance", {0, 0, 1}, std::numeric_limits<float>::quiet_NaN(), false},
        {"an infinite distance", {0, 0, 1}, std::numeric_limits<float>::infinity(), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vector3f direction = c.direction;
        ScriptHit hit{};
        // The hit starts out naming the box, so a miss passes only if the call clears the
        // collider.
        hit.collider = Wrap(&box);
        EXPECT_EQ(
            Icall<RaycastCall>("Physics::INTERNAL_CALL_Internal_Raycast")(&origin, &direction, &hit, c.maxDistance, -1),
            c.hits);
        EXPECT_EQ(hit.collider, c.hits ? Wrap(&box) : nullptr);
        if (c.hits)
        {
            // The box at z = 5 is one unit deep, so its near face is at 4.5. The direction (0, 0,
            // 3) must be normalised first, or the distance would come out as 1.5.
            EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
            // A box has no source triangles to name, so the face index is -1.
            EXPECT_EQ(hit.faceID, -1);
        }

        // The all-hits call gets the same input and must accept and refuse the same rays. The mask
        // of -1 has every bit set and so leaves no layer out.
        Arr all = Icall<RaycastAllCall>("Physics::INTERNAL_CALL_RaycastAll")(&origin, &direction, c.maxDistance, -1);
        ASSERT_NE(all, nullptr) << "an array, empty when nothing is hit";
        ASSERT_EQ(GetScriptingArrayLength(all), c.hits ? 1 : 0);
        if (c.hits)
        {
            ScriptHit first;
            // The element is copied out of the managed array as bytes, with the size of the C++
            // struct as the stride, so the two layouts must agree.
            std::memcpy(&first, GetScriptingArrayElementPtr(all, 0, int32_t(sizeof(ScriptHit))), sizeof(first));
            EXPECT_EQ(first.collider, Wrap(&box));
        }
    }
}

TEST_F(PhysicsBindingsTest, BoundsComeFromTheColliderAndADestroyedOneRaises)
{
    ::BoxCollider& box = MakeBox(Vector3f(1, 2, 3));
    Obj self = Wrap(&box);

    struct ScriptBounds
    {
        Vector3f center;
        Vector3f extents;
    } bounds{};

    Icall<void(Obj, ScriptBounds*)>("Collider::INTERNAL_get_bounds")(self, &bounds);
    EXPECT_NEAR(bounds.center.y, 2.0f, 1e-3f);
    // Extents are half sizes, so a box one unit wide gives 0.5.
    EXPECT_NEAR(bounds.extents.x, 0.5f, 0.05f);

    // The native collider goes but the script wrapper in self remains. A call through it must
    // raise the script exception, here with no text after the colon.
    DestroyObjectChecked(&box, false);
    EXPECT_EQ(RaisedBy([&] { Icall<void(Obj, ScriptBounds*)>("Collider::INTERNAL_get_bounds")(self, &bounds); }),
              "NullReferenceException: ");
}

TEST_F(PhysicsBindingsTest, TheBehavioursCollisionArgumentComesFromTheModule)
{
    ScriptPhysicsServices* services = GetMonoBehaviourServices().physics;
    ASSERT_NE(services, nullptr) << "installed at start-up";
    // A null collision gives a null script object and does not raise.
    EXPECT_EQ(services->ConvertCollision(nullptr), nullptr);
    PhysicsCollision collision{};
    EXPECT_EQ(services->ConvertCollision(&collision), nullptr) << "no script Collision class to make";
}

TEST_F(PhysicsBindingsTest, ControllerHitsBecomeScriptObjectsInTheirFieldOrder)
{
    ControllerHitScriptFactory factory = GetControllerHitScriptFactory();
    ASSERT_NE(factory, nullptr) << "installed at start-up";
    ::BoxCollider& wall = MakeBox(Vector3f(2, 0, 0));
    Vorla::GameObject& object = NewGameObject("walker");
    auto& controller = static_cast<::CharacterController&>(AddEngineComponent(object, "CharacterController"));
    // The record holds plain values and a native collider; the factory has to wrap both components
    // and copy the rest. No push is set here, and the script object must show 0 for it.
    ControllerHitRecord record;
    record.collider = &wall;
    record.point = Vector3f(1.5f, 0.25f, 0);
    record.normal = Vector3f(-1, 0, 0);
    record.moveDirection = Vector3f(1, 0, 0);
    record.moveLength = 2.0f;
    Obj made = factory(controller, record);
    ASSERT_NE(made, nullptr);
    ScriptControllerHit hit;
    // The fields start 16 bytes into the object, after its header, so the copy begins there.
    std::memcpy(&hit, reinterpret_cast<const char*>(made) + 16, sizeof(hit));
    EXPECT_EQ(hit.controller, Wrap(&controller));
    EXPECT_EQ(hit.collider, Wrap(&wall));
    EXPECT_EQ(hit.point, record.point);
    EXPECT_EQ(hit.normal, record.normal);
    EXPECT_EQ(hit.moveDirection, record.moveDirection);
    EXPECT_EQ(hit.moveLength, 2.0f);
    EXPECT_EQ(hit.push, 0);
}
} // namespace BindingsTest
