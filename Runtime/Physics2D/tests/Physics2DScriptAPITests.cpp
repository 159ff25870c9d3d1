// The script-side 2D physics classes over the module's internal calls: the queries' default
// arguments and hit members, the rigid body and collider members, and the wrappers' classes.
#include "Platform/Managed/Invocation.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Engine/Physics.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Gives the script object that stands for a native one, creating it on first use. The cast is
// unchecked, so Script must fit the native object's class. Later calls return the same wrapper,
// which lets the tests compare pointers.
template <class Script>
Script* ScriptOf(Object* native)
{
    return reinterpret_cast<Script*>(GetOrCreateScriptingWrapper(native));
}

// Takes an untyped pointer so that it works for any script class. It reads the class from the
// object itself, not from the pointer's static type.
const char* ScriptClassName(const void* script)
{
    return GetScriptingClassName(
        GetScriptingObjectClass(reinterpret_cast<ScriptingObjectPtr>(const_cast<void*>(script))));
}

// Supplies the 2D physics managers and removes the game objects a test made. The managers are not
// torn down, so a setting changed by a test stays changed until it is put back.
class Physics2DScriptAPITest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Created only when absent, because an earlier test may already have made it. The settings
        // manager below is handled the same way.
        if (GetPhysics2DManager() == nullptr)
        {
            CreatePhysics2DManager();
        }
        if (GetManagerBySlot(kPhysics2DSettingsSlot) == nullptr)
        {
            SetManagerBySlot(kPhysics2DSettingsSlot, CreateManagerFromCode(kPhysics2DSettingsSlot));
        }
        ASSERT_NE(GetPhysics2DSettings(), nullptr);
    }

    void TearDown() override
    {
        // Objects are kept by ID, not by pointer, because a test may destroy them itself. For an
        // ID that no longer finds a game object the cast gives null, and it is skipped.
        for (int32_t id : m_Made)
        {
            if (auto* object = dynamic_cast<Vorla::GameObject*>(FindLoadedObject(id)))
            {
                DestroyGameObject(*object);
            }
        }
        m_Made.clear();
    }

    // A box collider of size 1 at (x, y) on the layer, with a rigid body when asked.
    BoxCollider2D& MakeBox(float x, float y, uint32_t layer, bool withBody)
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents("box", "Transform", nullptr);
        // Recorded before any component is added, so the teardown covers the object from here on.
        m_Made.push_back(object.GetInstanceID());
        object.SetLayer(layer);
        static_cast<Transform*>(object.GetTransform())->SetPosition(Vector3f(x, y, 0));
        // The body is added before the collider, so it is already on the object when the collider
        // is created.
        if (withBody)
        {
            AddComponentByName(object, "Rigidbody2D", nullptr);
        }
        return *static_cast<BoxCollider2D*>(AddComponentByName(object, "BoxCollider2D", nullptr));
    }

private:
    std::vector<int32_t> m_Made;
};
} // namespace

TEST_F(Physics2DScriptAPITest, HitsNameTheirColliderBodyAndTransformOnlyWhileLive)
{
    using VorlaEngine::Physics2D;
    using VorlaEngine::RaycastHit2D;
    using VorlaEngine::Vector2;

    // No collider exists yet, so this is a miss. It comes back as a hit with distance 0 whose
    // members answer null.
    const RaycastHit2D missed = Physics2D::Raycast(Vector2(0, 0), Vector2(0, 1), 10.0f, -1);
    EXPECT_EQ(missed.get_collider(), nullptr);
    EXPECT_EQ(missed.get_rigidbody(), nullptr);
    EXPECT_EQ(missed.get_transform(), nullptr);
    EXPECT_EQ(missed.m_Distance, 0.0f);
    EXPECT_NE(Physics2D::m_LastDisabledRigidbody2D, nullptr) << "made by the first static member";

    // With size 1 the boxes span x 2.5 to 3.5 and x 5.5 to 6.5, so a ray from the origin along +x
    // meets the first at x 2.5.
    BoxCollider2D& still = MakeBox(3, 0, 0, false);
    BoxCollider2D& moving = MakeBox(6, 0, 0, true);
    auto* stillScript = ScriptOf<VorlaEngine::Collider2D>(&still);
    EXPECT_STREQ(ScriptClassName(stillScript), "BoxCollider2D");
    const RaycastHit2D hit = Physics2D::Raycast(Vector2(0, 0), Vector2(1, 0), 10.0f, -1);
    EXPECT_EQ(hit.get_collider(), stillScript);
    EXPECT_EQ(hit.get_rigidbody(), nullptr);
    // Without a body the hit's transform is the collider's own. With one, as checked further down,
    // it is the body's.
    EXPECT_EQ(hit.get_transform(), stillScript->get_transform());
    EXPECT_NEAR(hit.get_point().x, 2.5f, 1e-3f);

    // Starts at x 4.5, past the first box's far face at 3.5, so that the box with the body is the
    // nearest hit.
    const RaycastHit2D onBody = Physics2D::Raycast(Vector2(4.5f, 0), Vector2(1, 0), 10.0f, -1);
    auto* body = ScriptOf<VorlaEngine::Rigidbody2D>(moving.GetAttachedRigidbody());
    EXPECT_STREQ(ScriptClassName(body), "Rigidbody2D");
    EXPECT_EQ(onBody.get_rigidbody(), body);
    EXPECT_EQ(onBody.get_transform(), body->get_transform());

    // A destroyed collider answers null rather than raising.
    RaycastHit2D stale = hit;
    DestroyObjectChecked(&still, false);
    EXPECT_EQ(stale.get_rigidbody(), nullptr);
    EXPECT_EQ(stale.get_transform(), nullptr);
}

TEST_F(Physics2DScriptAPITest, TheTwoArgumentLinecastAllLeavesOutLayerTwoOnly)
{
    using VorlaEngine::Physics2D;
    using VorlaEngine::Vector2;

    // Layer 31 uses the top bit of the mask, the sign bit of a signed 32-bit integer, so it checks
    // that the default mask keeps that bit.
    for (uint32_t layer : {0u, 1u, 2u, 3u, 31u})
    {
        // Each box gets its own row at y = layer * 2. The rows are 2 apart and the boxes 1 high,
        // so a line along one row cannot touch the next. Layer 31 lands at x 5.1, y 62, within the
        // line's reach of x 10.
        MakeBox(2.0f + float(layer) * 0.1f, float(layer) * 2.0f, layer, false);
    }
    for (uint32_t layer : {0u, 1u, 2u, 3u, 31u})
    {
        SCOPED_TRACE(layer);
        const Vector2 start(0.0f, float(layer) * 2.0f);
        const Vector2 end(10.0f, float(layer) * 2.0f);
        auto* hits = Physics2D::LinecastAll(start, end);
        ASSERT_NE(hits, nullptr);
        EXPECT_EQ(GetScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(hits)), layer == 2 ? 0 : 1);
        // The same line with an explicit mask of -1 finds the box on layer 2 too, so its absence
        // above comes from the default mask and not from its placement.
        auto* all = Physics2D::LinecastAll(start, end, -1);
        EXPECT_EQ(GetScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(all)), 1);
    }
    // The lowest box reaches down to y -0.5, so nothing lies at y -5. The answer is then an empty
    // array, not null.
    auto* none = Physics2D::LinecastAll(Vector2(0, -5), Vector2(10, -5));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(GetScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(none)), 0);
}

TEST_F(Physics2DScriptAPITest, MembersReachTheNativeBodyAndColliders)
{
    using VorlaEngine::Vector2;

    BoxCollider2D& box = MakeBox(0, 0, 0, true);
    Rigidbody2D& native = *box.GetAttachedRigidbody();
    auto* body = ScriptOf<VorlaEngine::Rigidbody2D>(&native);
    body->set_angularVelocity(90.0f);
    EXPECT_NEAR(body->get_angularVelocity(), 90.0f, 1e-3f);
    // The setter raises a mass of 0 to the floor of 0.0001, which is read back from the native
    // body.
    body->set_mass(0.0f);
    EXPECT_FLOAT_EQ(native.GetMass(), 0.0001f);
    // The mass must be 1 again before the impulse. The velocity gains impulse / mass, so x goes
    // from 1 to 1 + 1 / 1 = 2 at once, with no simulation step. At 0.0001 the gain would be 10000.
    body->set_mass(1.0f);
    body->set_velocity(Vector2(1, 2));
    body->AddForce(Vector2(1, 0), VorlaEngine::ForceMode2D::Impulse);
    EXPECT_FLOAT_EQ(body->get_velocity().x, 2.0f);
    // Made kinematic only after the impulse, since a kinematic body does not respond to forces.
    body->set_isKinematic(true);
    EXPECT_TRUE(body->get_isKinematic());

    auto* collider = ScriptOf<VorlaEngine::BoxCollider2D>(&box);
    EXPECT_EQ(collider->get_attachedRigidbody(), body);
    collider->set_size(Vector2(2, 3));
    // Written through the script member and read from the native collider, so the value must have
    // crossed over. The line below reads it back the other way.
    EXPECT_EQ(box.GetSize(), Vector2f(2, 3));
    EXPECT_FLOAT_EQ(collider->get_size().y, 3.0f);
    collider->set_offset(Vector2(0.5f, 0));
    EXPECT_FLOAT_EQ(collider->get_offset().x, 0.5f);
    // Extents are half sizes: a height of 3 gives 1.5. The offset moves the box along x only and
    // leaves this value alone.
    EXPECT_NEAR(collider->get_bounds().m_Extents.y, 1.5f, 1e-3f);

    VorlaEngine::Physics2D::set_gravity(Vector2(0, -1));
    EXPECT_FLOAT_EQ(VorlaEngine::Physics2D::get_gravity().y, -1.0f);
    // Gravity is a shared setting that outlives this test, so it is set back for the tests that
    // follow.
    VorlaEngine::Physics2D::set_gravity(Vector2(0, -9.81f));
}

namespace
{
// Set by the stand-alone gravity getter below, to show that the call reached it.
bool g_TestGravityCalled = false;

// Answers through the pointer, as the internal call it is registered for does. Its y of -2 differs
// from the gravities set through the 2D class, so the value can be traced to this function.
void TestGetGravity(VorlaEngine::Vector3* value)
{
    g_TestGravityCalled = true;
    *value = VorlaEngine::Vector3(0.0f, -2.0f, 0.0f);
}

// "<exception class>: <message>" of the managed exception the action raised; empty when none.
std::string RaisedBy(const std::function<void()>& action)
{
    // Only managed exceptions are turned into text; any other kind passes through to the test. An
    // action that raises nothing gives an empty string, which cannot match an expected message.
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
} // namespace

// The 3D physics layer registers these calls; without it each member raises the missing method.
TEST_F(Physics2DScriptAPITest, ThreeDimensionalMembersResolveTheirCallsOnceRegistered)
{
    using VorlaEngine::Physics;
    using VorlaEngine::Vector3;

    // Entry i is the call that calls[i] is expected to miss, so both lists must keep the same
    // order. The names carry the full parameter list, with & marking values passed by reference.
    const char* const missing[] = {
        "VorlaEngine.Physics::INTERNAL_set_gravity(VorlaEngine.Vector3&)",
        "VorlaEngine.Physics::INTERNAL_CALL_Internal_Raycast(VorlaEngine.Vector3&,VorlaEngine.Vector3&,VorlaEngine."
        "RaycastHit&,System.Single,System.Int32)",
        "VorlaEngine.Physics::INTERNAL_CALL_RaycastAll(VorlaEngine.Vector3&,VorlaEngine.Vector3&,System.Single,System."
        "Int32)",
    };
    const std::function<void()> calls[] = {
        [] { Physics::set_gravity(Vector3(0, 1, 0)); },
        []
        {
            // Only there to give the call a place for its result. The exception comes first, so it
            // is not read.
            VorlaEngine::RaycastHit hit;
            Physics::Raycast(VorlaEngine::Ray(Vector3(0, 0, 0), Vector3(0, 0, 1)), &hit, 10.0f, -1);
        },
        [] { Physics::RaycastAll(Vector3(0, 0, 0), Vector3(0, 0, 1), 10.0f, -1); },
    };
    for (size_t i = 0; i < std::size(calls); ++i)
    {
        EXPECT_EQ(RaisedBy(calls[i]), std::string("MissingMethodException: Internal call not found: ") + missing[i]);
    }

    // The name is registered without a parameter list, unlike the names in the messages above. The
    // cast drops the function's type, so the compiler cannot check that TestGetGravity has the
    // signature the caller uses.
    Managed::RegisterInternalCall("VorlaEngine.Physics::INTERNAL_get_gravity",
                                  reinterpret_cast<Managed::InternalCallFunction>(&TestGetGravity));
    EXPECT_EQ(Physics::get_gravity().y, -2.0f);
    EXPECT_TRUE(g_TestGravityCalled);
}
