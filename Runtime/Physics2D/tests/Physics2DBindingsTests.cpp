// The internal calls of the script-side 2D physics, resolved by their names through the managed
// runtime on the scripting bindings' test environment.
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/Bindings/tests/BindingsTestSupport.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace BindingsTest
{
namespace
{
using Obj = ScriptingObjectPtr;
using Arr = ScriptingArrayPtr;

// Passed as the cast length and as both ends of the last float range, so neither limit keeps a
// collider out of the queries below.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Stand-ins of the script-side value types the calls fill.
struct ScriptVector2
{
    float x;
    float y;
};

// The queries write through a raw pointer to this struct and fill arrays whose elements are read
// back at a stride of sizeof(ScriptHit), so field order and sizes are part of the contract. With
// 8-byte pointers, three vectors take 24 bytes, the two floats end at 32 and the collider brings
// the total to 40.
struct ScriptHit
{
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    float distance;
    float fraction;
    Obj collider;
};

// Registered during static initialisation, before a test body runs. The class pointer is needed
// again later as the element type of the point array handed to the edge collider.
Managed::Class* const s_ScriptVector2 =
    Managed::ClassBuilder<ScriptVector2>("VorlaEngine.dll", "VorlaEngine", "Vector2")
        .Field<&ScriptVector2::x>("x")
        .Field<&ScriptVector2::y>("y")
        .Register();
// Two members are registered by name, with private access. The other members are reached through
// the struct's layout alone.
Managed::Class* const s_ScriptHit = Managed::ClassBuilder<ScriptHit>("VorlaEngine.dll", "VorlaEngine", "RaycastHit2D")
                                        .Field<&ScriptHit::distance>("m_Distance", Managed::kFieldPrivate)
                                        .Field<&ScriptHit::collider>("m_Collider", Managed::kFieldPrivate)
                                        .Register();

// The cast is unchecked, so T and className must name the same class. A mismatch compiles and then
// gives a reference of the wrong type.
template <class T>
T& Add(Vorla::GameObject& object, const char* className)
{
    return static_cast<T&>(AddEngineComponent(object, className));
}

// Tests reach native code through Icall with a wrapped object, then compare the result with the
// native component itself, so a getter and setter that are wrong in the same way cannot hide each
// other. The manager and the settings are shared by the tests and stay alive between them, which
// is why SetUp creates them on demand and TearDown restores what a test may have changed.
class Physics2DBindingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        // Created only when absent, because TearDown leaves the manager in place and a later test
        // in the same process finds it again.
        if (GetPhysics2DManager() == nullptr)
        {
            CreatePhysics2DManager();
        }
        if (GetManagerBySlot(kPhysics2DSettingsSlot) == nullptr)
        {
            SetManagerBySlot(kPhysics2DSettingsSlot, CreateManagerFromCode(kPhysics2DSettingsSlot));
        }
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can
        // dereference both pointers without checking them.
        ASSERT_NE(GetPhysics2DSettings(), nullptr);
        ASSERT_NE(GetPhysics2DManager(), nullptr);
    }

    void TearDown() override
    {
        BindingsTest::TearDown();
        // Gravity lives in the settings, which outlast the test. Without this reset, the (2, -3)
        // set by the gravity test would leak into later tests and break its own starting
        // expectation when repeated.
        GetPhysics2DSettings()->SetGravity(Vector2f(0.0f, -9.81f));
    }

    // A collider of the class on a new game object at x, with a rigid body when asked.
    template <class T>
    T& MakeCollider(const char* className, float x, bool withBody)
    {
        Vorla::GameObject& object = NewGameObject("collider");
        // The position is set before a body or collider is added, so both are added to an object
        // already standing at x.
        static_cast<::Transform*>(object.GetTransform())->SetPosition(Vector3f(x, 0, 0));
        if (withBody)
        {
            // The body goes on before the collider, so it is already present when the collider is
            // added.
            Add<Rigidbody2D>(object, "Rigidbody2D");
        }
        return Add<T>(object, className);
    }
};
} // namespace

TEST_F(Physics2DBindingsTest, EveryCallResolvesFromItsFullSignature)
{
    // Adjacent literals join with nothing between them: "System." followed by "Int32," gives
    // "System.Int32,". A stray space or lost comma at a split would change the name looked up.
    // Instance members leave the receiver out of the parameter list, while INTERNAL_CALL_ entries
    // on Rigidbody2D name it as the first parameter; the native function takes it first in both
    // cases.
    const char* const signatures[] = {
        "VorlaEngine.Physics2D::INTERNAL_get_gravity(VorlaEngine.Vector2&)",
        "VorlaEngine.Physics2D::INTERNAL_set_gravity(VorlaEngine.Vector2&)",
        "VorlaEngine.Physics2D::INTERNAL_CALL_Internal_Linecast(VorlaEngine.Vector2&,VorlaEngine.Vector2&,System.Int32,"
        "System.Single,System.Single,VorlaEngine.RaycastHit2D&)",
        "VorlaEngine.Physics2D::INTERNAL_CALL_LinecastAll(VorlaEngine.Vector2&,VorlaEngine.Vector2&,System.Int32,"
        "System."
        "Single,System.Single)",
        "VorlaEngine.Physics2D::INTERNAL_CALL_Internal_Raycast(VorlaEngine.Vector2&,VorlaEngine.Vector2&,System.Single,"
        "System.Int32,System.Single,System.Single,VorlaEngine.RaycastHit2D&)",
        "VorlaEngine.Physics2D::INTERNAL_CALL_RaycastAll(VorlaEngine.Vector2&,VorlaEngine.Vector2&,System.Single,"
        "System."
        "Int32,System.Single,System.Single)",
        "VorlaEngine.Physics2D::INTERNAL_CALL_Internal_BoxCast(VorlaEngine.Vector2&,VorlaEngine.Vector2&,System.Single,"
        "VorlaEngine.Vector2&,System.Single,System.Int32,System.Single,System.Single,VorlaEngine.RaycastHit2D&)",
        "VorlaEngine.Rigidbody2D::INTERNAL_CALL_MovePosition(VorlaEngine.Rigidbody2D,VorlaEngine.Vector2&)",
        "VorlaEngine.Rigidbody2D::INTERNAL_get_velocity(VorlaEngine.Vector2&)",
        "VorlaEngine.Rigidbody2D::INTERNAL_set_velocity(VorlaEngine.Vector2&)",
        "VorlaEngine.Rigidbody2D::get_angularVelocity()",
        "VorlaEngine.Rigidbody2D::set_angularVelocity(System.Single)",
        "VorlaEngine.Rigidbody2D::set_mass(System.Single)",
        "VorlaEngine.Rigidbody2D::get_gravityScale()",
        "VorlaEngine.Rigidbody2D::set_gravityScale(System.Single)",
        "VorlaEngine.Rigidbody2D::get_isKinematic()",
        "VorlaEngine.Rigidbody2D::set_isKinematic(System.Boolean)",
        "VorlaEngine.Rigidbody2D::set_fixedAngle(System.Boolean)",
        "VorlaEngine.Rigidbody2D::INTERNAL_CALL_AddForce(VorlaEngine.Rigidbody2D,VorlaEngine.Vector2&,VorlaEngine."
        "ForceMode2D)",
        "VorlaEngine.Collider2D::get_isTrigger()",
        "VorlaEngine.Collider2D::set_isTrigger(System.Boolean)",
        "VorlaEngine.Collider2D::INTERNAL_get_offset(VorlaEngine.Vector2&)",
        "VorlaEngine.Collider2D::INTERNAL_set_offset(VorlaEngine.Vector2&)",
        "VorlaEngine.Collider2D::get_attachedRigidbody()",
        "VorlaEngine.Collider2D::INTERNAL_get_bounds(VorlaEngine.Bounds&)",
        "VorlaEngine.Collider2D::get_sharedMaterial()",
        "VorlaEngine.Collider2D::set_sharedMaterial(VorlaEngine.PhysicsMaterial2D)",
        "VorlaEngine.CircleCollider2D::get_radius()",
        "VorlaEngine.CircleCollider2D::set_radius(System.Single)",
        "VorlaEngine.BoxCollider2D::INTERNAL_get_size(VorlaEngine.Vector2&)",
        "VorlaEngine.BoxCollider2D::INTERNAL_set_size(VorlaEngine.Vector2&)",
        "VorlaEngine.EdgeCollider2D::get_points()",
        "VorlaEngine.EdgeCollider2D::set_points(VorlaEngine.Vector2[])",
        "VorlaEngine.PhysicsMaterial2D::get_bounciness()",
        "VorlaEngine.PhysicsMaterial2D::get_friction()",
    };
    for (const char* signature : signatures)
    {
        // A non-fatal check lets the loop go on, so one run lists each signature that does not
        // resolve.
        EXPECT_NE(Managed::ResolveInternalCall(signature), nullptr) << signature;
    }
}

TEST_F(Physics2DBindingsTest, GravityReadsAndSetsTheSettings)
{
    // Starts from a value other than the expected one, so a call that wrote nothing would fail the
    // comparison.
    Vector2f gravity(1.0f, 1.0f);
    Icall<void(Vector2f*)>("Physics2D::INTERNAL_get_gravity")(&gravity);
    EXPECT_EQ(gravity, Vector2f(0.0f, -9.81f));
    Vector2f changed(2.0f, -3.0f);
    Icall<void(Vector2f*)>("Physics2D::INTERNAL_set_gravity")(&changed);
    EXPECT_EQ(GetPhysics2DSettings()->GetGravity(), changed);
}

TEST_F(Physics2DBindingsTest, RigidBodyMembersReachTheBody)
{
    Vorla::GameObject& object = NewGameObject("body");
    Obj self = Wrap(&Add<Rigidbody2D>(object, "Rigidbody2D"));
    auto& body = *static_cast<Rigidbody2D*>(object.FindComponentOfExactClass(Rigidbody2D::kClassID));

    // A mass of zero is raised to the lower bound of 0.0001 instead of being stored or refused.
    Icall<void(Obj, float)>("Rigidbody2D::set_mass")(self, 0.0f);
    EXPECT_FLOAT_EQ(body.GetMass(), 0.0001f);
    Icall<void(Obj, float)>("Rigidbody2D::set_mass")(self, 2.0f);
    Icall<void(Obj, float)>("Rigidbody2D::set_angularVelocity")(self, 90.0f);
    // Compared with a tolerance because the rate is given in degrees per second while Box2D works
    // in radians, so the value is converted on the way in and out.
    EXPECT_NEAR(Icall<float(Obj)>("Rigidbody2D::get_angularVelocity")(self), 90.0f, 1e-3f);
    Vector2f velocity(3.0f, 4.0f);
    Icall<void(Obj, Vector2f*)>("Rigidbody2D::INTERNAL_set_velocity")(self, &velocity);
    Vector2f impulse(2.0f, 0.0f);
    // Mode 1 applies the vector as an impulse, which changes the velocity at once by impulse over
    // mass: 3 + 2 / 2 = 4 in x, with y still 4. It relies on the mass of 2 set above, and no step
    // runs in between, so gravity adds nothing.
    Icall<void(Obj, Vector2f*, int32_t)>("Rigidbody2D::INTERNAL_CALL_AddForce")(self, &impulse, 1);
    Vector2f read;
    Icall<void(Obj, Vector2f*)>("Rigidbody2D::INTERNAL_get_velocity")(self, &read);
    EXPECT_EQ(read, Vector2f(4.0f, 4.0f)) << "an impulse of 2 on mass 2";

    // The scale is capped at 1e6, so 2e7 comes back as exactly that bound.
    Icall<void(Obj, float)>("Rigidbody2D::set_gravityScale")(self, 2e7f);
    EXPECT_EQ(Icall<float(Obj)>("Rigidbody2D::get_gravityScale")(self), 1e6f);
    Icall<void(Obj, bool)>("Rigidbody2D::set_isKinematic")(self, true);
    EXPECT_TRUE(Icall<bool(Obj)>("Rigidbody2D::get_isKinematic")(self));
    Icall<void(Obj, bool)>("Rigidbody2D::set_fixedAngle")(self, true);
    EXPECT_TRUE(body.GetSettings().fixedAngle);
    Vector2f target(1.5f, 0.0f);
    // The move is carried out by the next fixed step, not by the call, so the Transform is read
    // only after FixedStep. One step covers the whole distance from 0 to 1.5.
    Icall<void(Obj, Vector2f*)>("Rigidbody2D::INTERNAL_CALL_MovePosition")(self, &target);
    GetPhysics2DManager()->FixedStep();
    EXPECT_NEAR(static_cast<::Transform*>(object.GetTransform())->GetPosition().x, 1.5f, 1e-4f);
}

TEST_F(Physics2DBindingsTest, ADeadOrNullObjectRaisesBeforeAnyWork)
{
    Vorla::GameObject& object = NewGameObject("doomed");
    Rigidbody2D& body = Add<Rigidbody2D>(object, "Rigidbody2D");
    Obj self = Wrap(&body);
    // Only the native body goes away here. The script object in self remains a non-null reference,
    // which makes this a different case from the null receiver passed further down.
    DestroyObjectChecked(&body, false);

    bool unwound = false;

    // Its destructor sets the flag, which shows that the raised exception unwinds the C++ frame
    // holding the guard instead of jumping over it.
    struct Unwinds
    {
        bool& flag;

        ~Unwinds() { flag = true; }
    };

    // The expected text ends right after the colon and space, so the exception must carry an empty
    // message.
    EXPECT_EQ(RaisedBy(
                  [&]
                  {
                      Unwinds guard{unwound};
                      Icall<float(Obj)>("Rigidbody2D::get_angularVelocity")(self);
                  }),
              "NullReferenceException: ");
    EXPECT_TRUE(unwound) << "the C++ frames the exception crossed ran their destructors";
    Vector2f velocity(1.0f, 1.0f);
    EXPECT_EQ(RaisedBy([&] { Icall<void(Obj, Vector2f*)>("Rigidbody2D::INTERNAL_get_velocity")(nullptr, &velocity); }),
              "NullReferenceException: ");
    // The output still holds its initial (1, 1), so the receiver was checked before anything was
    // written.
    EXPECT_EQ(velocity, Vector2f(1.0f, 1.0f));
    EXPECT_EQ(RaisedBy([] { Icall<float(Obj)>("PhysicsMaterial2D::get_friction")(nullptr); }),
              "NullReferenceException: ");
}

TEST_F(Physics2DBindingsTest, ColliderMembersReadAndChangeTheCollider)
{
    auto& box = MakeCollider<BoxCollider2D>("BoxCollider2D", 0.0f, false);
    Obj self = Wrap(&box);
    EXPECT_EQ(Icall<Obj(Obj)>("Collider2D::get_attachedRigidbody")(self), nullptr) << "no rigid body";

    Vector2f size(2.0f, 4.0f);
    Icall<void(Obj, Vector2f*)>("BoxCollider2D::INTERNAL_set_size")(self, &size);
    Vector2f offset(1.0f, 0.0f);
    Icall<void(Obj, Vector2f*)>("Collider2D::INTERNAL_set_offset")(self, &offset);
    Vector2f read;
    Icall<void(Obj, Vector2f*)>("BoxCollider2D::INTERNAL_get_size")(self, &read);
    EXPECT_EQ(read, size);
    Icall<void(Obj, Vector2f*)>("Collider2D::INTERNAL_get_offset")(self, &read);
    EXPECT_EQ(read, offset);

    // Receives the bounds as six consecutive floats, centre first and then half sizes. It crosses
    // the call as an untyped pointer, so this order must agree with what the call writes.
    struct
    {
        Vector3f center;
        Vector3f extents;
    } bounds;

    Icall<void(Obj, void*)>("Collider2D::INTERNAL_get_bounds")(self, &bounds);
    // The object stands at x 0 and the offset is 1, so the centre lies at 1. Extents are half the
    // size: a height of 4 gives 2.
    EXPECT_NEAR(bounds.center.x, 1.0f, 1e-4f);
    EXPECT_NEAR(bounds.extents.y, 2.0f, 1e-4f);
    Icall<void(Obj, bool)>("Collider2D::set_isTrigger")(self, true);
    EXPECT_TRUE(Icall<bool(Obj)>("Collider2D::get_isTrigger")(self));

    auto& circle = MakeCollider<CircleCollider2D>("CircleCollider2D", 10.0f, true);
    Obj round = Wrap(&circle);
    Icall<void(Obj, float)>("CircleCollider2D::set_radius")(round, 0.5f);
    EXPECT_EQ(Icall<float(Obj)>("CircleCollider2D::get_radius")(round), 0.5f);
    EXPECT_EQ(Icall<Obj(Obj)>("Collider2D::get_attachedRigidbody")(round), Wrap(circle.GetAttachedRigidbody()));
    // Rules out the case where the comparison above passes merely because both sides are null.
    EXPECT_NE(circle.GetAttachedRigidbody(), nullptr);
    // The rigid body component is still on the object, but the attachment is found through the
    // collider's fixtures, and those go with deactivation.
    circle.GetGameObjectPtr()->SetActive(false);
    EXPECT_EQ(Icall<Obj(Obj)>("Collider2D::get_attachedRigidbody")(round), nullptr) << "inactive: no fixtures";

    auto* material =
        static_cast<PhysicsMaterial2D*>(CreateObjectByClassID(PhysicsMaterial2D::kClassID, 0, kMemBaseObject));
    // Reset comes before the setters so that the defaults cannot overwrite the friction and
    // bounciness chosen here.
    material->Reset();
    material->SetFriction(0.25f);
    material->SetBounciness(0.75f);
    Obj scriptMaterial = Wrap(material);
    Icall<void(Obj, Obj)>("Collider2D::set_sharedMaterial")(self, scriptMaterial);
    EXPECT_EQ(Icall<Obj(Obj)>("Collider2D::get_sharedMaterial")(self), scriptMaterial);
    EXPECT_EQ(Icall<float(Obj)>("PhysicsMaterial2D::get_friction")(scriptMaterial), 0.25f);
    EXPECT_EQ(Icall<float(Obj)>("PhysicsMaterial2D::get_bounciness")(scriptMaterial), 0.75f);
    // Null is a valid argument that clears the material. It also takes the collider's reference
    // away before the material is deleted below.
    Icall<void(Obj, Obj)>("Collider2D::set_sharedMaterial")(self, nullptr);
    EXPECT_EQ(Icall<Obj(Obj)>("Collider2D::get_sharedMaterial")(self), nullptr);
    // The material belongs to no game object, so the test deletes it itself.
    DeleteObjectNow(material);
}

TEST_F(Physics2DBindingsTest, RefusedEdgePointsAreReportedAndKept)
{
    auto& edge = MakeCollider<EdgeCollider2D>("EdgeCollider2D", 0.0f, false);
    Obj self = Wrap(&edge);
    const Vector2f points[] = {{0, 0}, {1, 0}, {2, 1}};
    // Three valid points are set natively first, so that a refused assignment has something to
    // preserve.
    ASSERT_TRUE(edge.SetPoints(points, 3));

    // A single point cannot form an edge, so this array is refused just as null is.
    Arr one = NewScriptingArray(reinterpret_cast<ScriptingClassPtr>(s_ScriptVector2), int32_t(sizeof(Vector2f)), 1);
    for (Arr refused : {Arr(nullptr), one})
    {
        const std::string reports =
            CaptureReports([&] { Icall<void(Obj, Arr)>("EdgeCollider2D::set_points")(self, refused); });
        EXPECT_EQ(CountOccurrences(reports, "Invalid points assigned to 2D edge collider."), 1u);
        EXPECT_EQ(edge.GetPoints().size(), 3u);
    }
    Arr read = Icall<Arr(Obj)>("EdgeCollider2D::get_points")(self);
    ASSERT_EQ(GetScriptingArrayLength(read), 3);
    // Element 2 starts 16 bytes into the data, at two strides of 8, and holds the last point set
    // natively.
    EXPECT_EQ(*static_cast<Vector2f*>(GetScriptingArrayElementPtr(read, 2, int32_t(sizeof(Vector2f)))), Vector2f(2, 1));
}

TEST_F(Physics2DBindingsTest, QueriesFillTheCallersHitOnlyOnAHitAndReturnArraysNeverNull)
{
    // The box keeps its default size of 1, so at x 3 it spans 2.5 to 3.5. The distances and points
    // expected below follow from its left face at 2.5.
    auto& box = MakeCollider<BoxCollider2D>("BoxCollider2D", 3.0f, false);
    Obj collider = Wrap(&box);
    using SingleCast = void(Vector2f*, Vector2f*, float, int32_t, float, float, ScriptHit*);
    using AllCast = Arr(Vector2f*, Vector2f*, int32_t, float, float);

    Vector2f origin(0.0f, 0.0f);
    Vector2f up(0.0f, 1.0f);
    ScriptHit hit{};
    // A negative distance cannot come from a real cast, so finding it again after the miss proves
    // the record was not written.
    hit.distance = -7.0f;
    // The mask -1 has all bits set and so admits each layer. The ray runs up along x 0 and never
    // reaches the box.
    Icall<SingleCast>("Physics2D::INTERNAL_CALL_Internal_Raycast")(&origin, &up, kInfinity, -1, -kInfinity, kInfinity,
                                                                   &hit);
    EXPECT_EQ(hit.distance, -7.0f) << "a miss leaves the caller's record as it was";

    Vector2f right(1.0f, 0.0f);
    Icall<SingleCast>("Physics2D::INTERNAL_CALL_Internal_Raycast")(&origin, &right, kInfinity, -1, -kInfinity,
                                                                   kInfinity, &hit);
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    EXPECT_EQ(hit.collider, collider);

    Vector2f end(0.0f, 5.0f);
    Arr none = Icall<AllCast>("Physics2D::INTERNAL_CALL_LinecastAll")(&origin, &end, -1, -kInfinity, kInfinity);
    // No hit gives an empty array, so script code can read its length without a null test.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(GetScriptingArrayLength(none), 0);
    Vector2f across(6.0f, 0.0f);
    // The segment from 0 to 6 enters and leaves the box, yet the collider is listed once, with the
    // entry point at 2.5.
    Arr all = Icall<AllCast>("Physics2D::INTERNAL_CALL_LinecastAll")(&origin, &across, -1, -kInfinity, kInfinity);
    ASSERT_EQ(GetScriptingArrayLength(all), 1);
    const auto* first = static_cast<const ScriptHit*>(GetScriptingArrayElementPtr(all, 0, int32_t(sizeof(ScriptHit))));
    EXPECT_EQ(first->collider, collider);
    EXPECT_NEAR(first->point.x, 2.5f, 1e-3f);

    using RaycastAll = Arr(Vector2f*, Vector2f*, float, int32_t, float, float);
    // ~1 clears bit 0 alone, the layer of the box. The same ray hit it with the full mask above,
    // so the empty result comes from the mask.
    Arr masked =
        Icall<RaycastAll>("Physics2D::INTERNAL_CALL_RaycastAll")(&origin, &right, kInfinity, ~1, -kInfinity, kInfinity);
    EXPECT_EQ(GetScriptingArrayLength(masked), 0) << "layer 0 is masked out";

    using BoxCast = void(Vector2f*, Vector2f*, float, Vector2f*, float, int32_t, float, float, ScriptHit*);
    Vector2f size(0.5f, 0.5f);
    ScriptHit boxHit{};
    Icall<BoxCast>("Physics2D::INTERNAL_CALL_Internal_BoxCast")(&origin, &size, 0.0f, &right, kInfinity, -1, -kInfinity,
                                                                kInfinity, &boxHit);
    EXPECT_EQ(boxHit.collider, collider);
    // The centroid is where the cast box's centre stops: its half width of 0.25 before the face at
    // 2.5, hence 2.25.
    EXPECT_NEAR(boxHit.centroid.x, 2.25f, 1e-2f);
    ScriptHit lineHit{};
    using Linecast = void(Vector2f*, Vector2f*, int32_t, float, float, ScriptHit*);
    Icall<Linecast>("Physics2D::INTERNAL_CALL_Internal_Linecast")(&origin, &across, -1, -kInfinity, kInfinity,
                                                                  &lineHit);
    EXPECT_EQ(lineHit.collider, collider);
}
} // namespace BindingsTest
