/*
 * Checks how a native 2D collision report becomes the managed object a script handler receives. A
 * report is built by hand, converted through the physics service table or by a direct call to the
 * converter, and the result is viewed as the managed collision class so its accessors can be
 * compared with the report. The converter sits behind a getter and setter that the whole
 * executable shares, so the case that takes it out has to put it back for later conversions to
 * work.
 */
#include "Platform/Managed/Invocation.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DScripting.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Testing/TestSetup.h"
#include "ScriptAPI/Engine/Collision2D.h"

#include <gtest/gtest.h>

// The managed runtime with the engine's script classes and the scripting manager, the module's
// manager made as start-up makes it; the start-up callbacks install the scripting part.
VORLA_TEST_SETUP(TestSetup::FileSystem, TestSetup::ScriptingRuntime, TestSetup::StartupCallbacks,
                 TestSetup::EngineClasses, TestSetup::ManagerTable, TestSetup::ScriptingManager);

namespace
{
// Both points are filled whatever pointCount says, so the count alone decides how many contacts
// may come out: with 0, two valid points are present and must be ignored. The report names no body
// or collider, which is why the cases expect null for both.
Collision2DReport TouchingReport(uint8_t sideA, int32_t pointCount)
{
    Collision2DReport report;
    report.pointCount = pointCount;
    report.touchCount = 1;
    report.normal = Vector2f(0.0f, 1.0f);
    report.points[0] = Vector2f(-0.5f, 0.25f);
    report.points[1] = Vector2f(0.5f, 0.25f);
    report.relativeVelocity = Vector2f(1.5f, -2.0f);
    report.state = Collision2DReport::kTouching;
    report.sideA = sideA;
    report.enabled = 1;
    return report;
}

ScriptingObjectPtr ConvertThroughServices(Collision2DReport& report)
{
    ScriptPhysicsServices* services = GetMonoBehaviourServices().physics2D;
    // EXPECT notes a missing table but carries on, and ASSERT cannot be used in a function that
    // returns a value, so the return below tests the pointer again.
    EXPECT_NE(services, nullptr);
    return services != nullptr ? services->ConvertCollision(&report) : nullptr;
}

class Physics2DScriptingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager outlives a single case, so it is made only when none is installed yet.
        if (GetPhysics2DManager() == nullptr)
        {
            CreatePhysics2DManager();
        }
        ASSERT_NE(GetPhysics2DManager(), nullptr);
    }
};
} // namespace

// The handler's argument as each side sees it: the normal and the relative velocity turn round for
// side A, one contact per manifold point, the enabled flag carried over.
TEST_F(Physics2DScriptingTest, ACollisionMessageArgumentIsTheReportSeenFromTheReceiversSide)
{
    struct Case
    {
        uint8_t sideA;
        int32_t pointCount;
        // Factor applied to the normal and the velocity. For side A the velocity (1.5, -2) is
        // expected as (-1.5, 2) and the normal (0, 1) as (0, -1).
        float sign;
    };

    for (const Case& c : {Case{1, 2, -1.0f}, Case{0, 2, 1.0f}, Case{1, 1, -1.0f}, Case{0, 0, 1.0f}})
    {
        SCOPED_TRACE(testing::Message() << "side A " << int(c.sideA) << ", points " << c.pointCount);
        Collision2DReport report = TouchingReport(c.sideA, c.pointCount);
        ScriptingObjectPtr object = ConvertThroughServices(report);
        ASSERT_NE(object, nullptr);
        // The reinterpret_cast below checks nothing itself, so the object's class is compared
        // first.
        EXPECT_EQ(GetScriptingObjectClass(object), GetScriptingManager().GetCommonClasses().collision2D);

        auto* collision = reinterpret_cast<VorlaEngine::Collision2D*>(object);
        EXPECT_FLOAT_EQ(collision->get_relativeVelocity().x, 1.5f * c.sign);
        EXPECT_FLOAT_EQ(collision->get_relativeVelocity().y, -2.0f * c.sign);
        EXPECT_TRUE(collision->m_Enabled);
        EXPECT_EQ(collision->get_collider(), nullptr);
        EXPECT_EQ(collision->m_Rigidbody, nullptr);
        Managed::ArrayOf<VorlaEngine::ContactPoint2D>* contacts = collision->get_contacts();
        ASSERT_NE(contacts, nullptr);
        // A fatal check, because the loop indexes the managed array up to pointCount.
        ASSERT_EQ(contacts->Length(), c.pointCount);
        for (int32_t index = 0; index < c.pointCount; ++index)
        {
            const VorlaEngine::ContactPoint2D& contact = (*contacts)[index];
            // Contact points are positions and stay the same for both sides; only the normal takes
            // the sign.
            EXPECT_FLOAT_EQ(contact.point().x, report.points[index].x);
            EXPECT_FLOAT_EQ(contact.point().y, 0.25f);
            EXPECT_FLOAT_EQ(contact.normal().x, 0.0f);
            EXPECT_FLOAT_EQ(contact.normal().y, c.sign);
        }
    }
}

TEST_F(Physics2DScriptingTest, ADisabledContactAMissingGameObjectAndAMissingConverter)
{
    Collision2DReport report = TouchingReport(0, 1);
    report.enabled = 0;
    // Calls the converter directly, so this part does not depend on which converter is installed.
    ScriptingObjectPtr object = CreateManagedCollision2D(report);
    ASSERT_NE(object, nullptr);
    auto* collision = reinterpret_cast<VorlaEngine::Collision2D*>(object);
    EXPECT_FALSE(collision->m_Enabled);
    // Neither a body nor a collider to take the game object from.
    EXPECT_THROW(collision->get_gameObject(), Managed::ManagedException);

    // Without the scripting part's converter the manager makes no script record.
    const Collision2DScriptConverter converter = GetCollision2DScriptConverter();
    EXPECT_EQ(converter, &CreateManagedCollision2D);
    // The checks between removal and restoring are EXPECTs, which do not leave the test, so the
    // converter is put back even when one of them fails.
    SetCollision2DScriptConverter(nullptr);
    EXPECT_EQ(ConvertThroughServices(report), nullptr);
    SetCollision2DScriptConverter(converter);
    EXPECT_NE(ConvertThroughServices(report), nullptr);
}
