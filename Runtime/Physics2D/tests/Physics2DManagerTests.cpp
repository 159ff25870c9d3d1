// The manager's fixed step and write-back, the per-frame interpolation, world re-creation, the
// ignored pairs, the limit count and the module's start-up pieces.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DUnits.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/tests/Physics2DTestSupport.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/box2d.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
float Twist(const Quaternionf& q)
{
    return 2.0f * std::atan2(q.z, q.w);
}

Vector3f WorldPosition(Transform& transform)
{
    return transform.GetPosition();
}

class Physics2DManagerTest : public Physics2DTest
{
protected:
    void SetUp() override { Settings().SetGravity(Vector2f(0.0f, 0.0f)); }
};

// Counts the "OnTransformChanged" its game object gets and runs the one action given for the next
// it hears. It takes the class id of the halo, which this binary does not link.
class WriteListener final : public Vorla::Component
{
public:
    static constexpr int32_t kClassID = 122;

    explicit WriteListener(MemLabelIdentifier label)
        : Vorla::Component(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return kClassID; }

    static std::function<void()>& NextAction()
    {
        static std::function<void()> action;
        return action;
    }

    int heard = 0;
};

const bool g_WriteListenerRegistered = []
{
    RegisterClassImplementation(WriteListener::kClassID,
                                ClassImplementation{&ProduceObject<WriteListener>, int32_t(sizeof(WriteListener)),
                                                    []
                                                    {
                                                        RegisterMessageHandler(
                                                            WriteListener::kClassID, kTransformChanged,
                                                            [](Object* receiver, int32_t, MessageData&)
                                                            {
                                                                ++static_cast<WriteListener*>(receiver)->heard;
                                                                std::function<void()> action =
                                                                    std::move(WriteListener::NextAction());
                                                                WriteListener::NextAction() = nullptr;
                                                                if (action)
                                                                {
                                                                    action();
                                                                }
                                                            },
                                                            kMessageParamInt);
                                                    },
                                                    nullptr, nullptr});
    return true;
}();

bool WrittenFromItsBody(Rigidbody2D& body, Transform& transform)
{
    const b2Vec2 own = body.GetBody()->GetPosition();
    const Vector3f written = transform.GetPosition();
    return std::fabs(written.x - own.x) < 1e-5f && std::fabs(written.y - own.y) < 1e-5f;
}
} // namespace

// Depth lists order the write-back by hierarchy depth; inside the shared last list, by joining order.
// When a parent is written after its child, the parent's move drags the child's Transform away from
// the pose the child's own body computed.
TEST_F(Physics2DManagerTest, ParentsAreWrittenBeforeTheirChildBodies)
{
    struct Case
    {
        const char* what;
        int parentDepth;
        bool parentBodyFirst;
        bool childMatchesItsBody;
    };

    const Case cases[] = {
        {"root and child, child body made first", 0, false, true},
        {"depth 63 and 64 share the last list, parent joined first", 63, true, true},
        {"depth 63 and 64 share the last list, child joined first", 63, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Transform* parent = nullptr;
        for (int depth = 0; depth < c.parentDepth; ++depth)
        {
            parent = &TransformOf(MakeObject("link", Vector3f(0, 0, 0), Quaternionf::identity(), parent));
        }
        Vorla::GameObject& parentObject = MakeObject("parent", Vector3f(0, 0, 0), Quaternionf::identity(), parent);
        Vorla::GameObject& childObject =
            MakeObject("child", Vector3f(1, 0, 0), Quaternionf::identity(), &TransformOf(parentObject));
        Rigidbody2D* parentBody = nullptr;
        Rigidbody2D* childBody = nullptr;
        if (c.parentBodyFirst)
        {
            parentBody = &AddBody(parentObject);
            childBody = &AddBody(childObject);
        }
        else
        {
            childBody = &AddBody(childObject);
            parentBody = &AddBody(parentObject);
        }
        EXPECT_EQ(Manager().GetDepthListOf(*parentBody), std::min(c.parentDepth, 63));
        EXPECT_EQ(Manager().GetDepthListOf(*childBody), std::min(c.parentDepth + 1, 63));
        parentBody->SetVelocity(Vector2f(5.0f, 0.0f));
        childBody->SetVelocity(Vector2f(0.0f, 5.0f));

        Step();

        const b2Vec2 own = childBody->GetBody()->GetPosition();
        const Vector3f written = WorldPosition(TransformOf(*childBody));
        const bool matches = std::fabs(written.x - own.x) < 1e-4f && std::fabs(written.y - own.y) < 1e-4f;
        EXPECT_EQ(matches, c.childMatchesItsBody) << written.x << "," << written.y << " body " << own.x << "," << own.y;
        TearDown();
        Settings().SetGravity(Vector2f(0.0f, 0.0f));
    }
}

// The write-back's change message passes over the written body itself but still reaches the bodies
// below it: a kinematic child is carried along with its parent, a dynamic one keeps its own motion.
TEST_F(Physics2DManagerTest, BodiesBelowAWrittenBodyHearItsMove)
{
    Vorla::GameObject& parentObject = MakeObject("parent", Vector3f(0, 0, 0));
    Vorla::GameObject& carriedObject =
        MakeObject("carried", Vector3f(1, 0, 0), Quaternionf::identity(), &TransformOf(parentObject));
    Vorla::GameObject& freeObject =
        MakeObject("free", Vector3f(-1, 0, 0), Quaternionf::identity(), &TransformOf(parentObject));
    Rigidbody2D& parent = AddBody(parentObject);
    Rigidbody2D& carried = AddBody(carriedObject);
    Rigidbody2D& free = AddBody(freeObject);
    carried.SetIsKinematic(true);
    parent.SetVelocity(Vector2f(5.0f, 0.0f));

    Step(3);

    EXPECT_NEAR(parent.GetBody()->GetPosition().x, 0.3f, 1e-5f);
    EXPECT_NEAR(carried.GetBody()->GetPosition().x, 1.3f, 1e-5f);
    EXPECT_NEAR(TransformOf(carriedObject).GetPosition().x, 1.3f, 1e-5f);
    // The free body did not move itself, so its Transform, dragged by the parent, is not followed.
    EXPECT_NEAR(free.GetBody()->GetPosition().x, -1.0f, 1e-5f);
}

// The write-back keeps the body's Transform and the classes that could hear it from one step to the
// next; a component change on the game object must be seen. Here a RectTransform, which hears
// moves (its anchored position follows), takes the place of the plain Transform the body was
// written into before.
TEST_F(Physics2DManagerTest, WriteBackFollowsTheGameObjectsComponentChanges)
{
    Vorla::GameObject& object = MakeObject("body", Vector3f(0, 0, 0));
    Rigidbody2D& body = AddBody(object);
    body.SetVelocity(Vector2f(5.0f, 0.0f));
    Step();
    EXPECT_NEAR(TransformOf(object).GetPosition().x, 0.1f, 1e-5f);

    UI::RectTransform& rect = AddComponentOf<UI::RectTransform>(object);
    ASSERT_EQ(&TransformOf(object), &rect);
    const float anchoredBefore = rect.GetAnchoredPosition().x;
    Step();

    EXPECT_NEAR(rect.GetPosition().x, 0.2f, 1e-5f);
    EXPECT_NEAR(rect.GetAnchoredPosition().x - anchoredBefore, 0.1f, 1e-5f);
}

// The body angle replaces only the twist about z; a tilt about x stays.
TEST_F(Physics2DManagerTest, WriteBackKeepsTheTiltAndTurnsTheTwist)
{
    const Quaternionf tilted = AboutAxis(Vector3f(0, 0, 1), 0.3f) * AboutAxis(Vector3f(1, 0, 0), 0.5f);
    Vorla::GameObject& object = MakeObject("tilted", Vector3f(0, 0, 4), tilted);
    Rigidbody2D& body = AddBody(object);
    EXPECT_NEAR(body.GetBody()->GetAngle(), Twist(tilted), 1e-5f);
    body.SetAngularVelocity(90.0f);

    Step();

    const Quaternionf written = TransformOf(object).GetRotation();
    const float angle = body.GetBody()->GetAngle();
    EXPECT_NEAR(Twist(written), angle, 1e-4f);
    EXPECT_GT(angle, 0.3f);
    // Untwisted, both rotations are the same tilt.
    const Quaternionf tiltBefore = AboutAxis(Vector3f(0, 0, 1), -Twist(tilted)) * tilted;
    const Quaternionf tiltAfter = AboutAxis(Vector3f(0, 0, 1), -Twist(written)) * written;
    EXPECT_NEAR(std::fabs(Dot(tiltBefore, tiltAfter)), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(TransformOf(object).GetPosition().z, 4.0f);
}

// A body nobody hears is written the short way, one with a listener beside it the full way; the
// two must leave the same Transform and pose records behind. The bodies have no fixtures, so the
// two move alike without touching.
TEST_F(Physics2DManagerTest, BodiesNobodyHearsAreWrittenAsHeardOnesAre)
{
    struct Case
    {
        const char* what;
        Quaternionf rotation;
        uint8_t interpolation;
    };

    const Case cases[] = {
        {"flat", AboutAxis(Vector3f(0, 0, 1), 0.4f), kRigidbody2DNoInterpolation},
        {"tilted", AboutAxis(Vector3f(0, 0, 1), 0.3f) * AboutAxis(Vector3f(1, 0, 0), 0.5f),
         kRigidbody2DNoInterpolation},
        {"interpolated", Quaternionf::identity(), kRigidbody2DInterpolate},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Vorla::GameObject& heardObject = MakeObject("heard", Vector3f(1.5f, -2.25f, 3.0f), c.rotation);
        Vorla::GameObject& quietObject = MakeObject("quiet", Vector3f(1.5f, -2.25f, 3.0f), c.rotation);
        WriteListener& listener = AddComponentOf<WriteListener>(heardObject);
        Rigidbody2D* bodies[] = {&AddBody(heardObject), &AddBody(quietObject)};
        for (Rigidbody2D* body : bodies)
        {
            body->SetInterpolation(c.interpolation);
            body->SetVelocity(Vector2f(3.7f, -1.3f));
            body->SetAngularVelocity(123.0f);
        }
        listener.heard = 0;
        const uint64_t changesBefore = Transform::GetChangeCount();

        Step(5);

        EXPECT_EQ(listener.heard, 5);
        EXPECT_GE(Transform::GetChangeCount() - changesBefore, 10u);
        Transform& heard = TransformOf(heardObject);
        Transform& quiet = TransformOf(quietObject);
        EXPECT_EQ(heard.GetLocalPosition(), quiet.GetLocalPosition());
        EXPECT_EQ(heard.GetLocalRotation(), quiet.GetLocalRotation());
        EXPECT_FALSE(quiet.IsMatrixCacheValid());
        EXPECT_EQ(quiet.GetPendingChangeMask(), 0);
        const Rigidbody2DInterpolation& heardRecord = bodies[0]->GetInterpolation();
        const Rigidbody2DInterpolation& quietRecord = bodies[1]->GetInterpolation();
        EXPECT_EQ(heardRecord.lastWritten.position, quietRecord.lastWritten.position);
        EXPECT_EQ(heardRecord.lastWritten.rotation, quietRecord.lastWritten.rotation);
        EXPECT_EQ(heardRecord.current.position, quietRecord.current.position);
        EXPECT_EQ(heardRecord.current.rotation, quietRecord.current.rotation);
        EXPECT_EQ(heardRecord.previous.position, quietRecord.previous.position);
        EXPECT_TRUE(WrittenFromItsBody(*bodies[1], quiet));
        TearDown();
        Settings().SetGravity(Vector2f(0.0f, 0.0f));
    }
}

// The first body's listener changes the bodies while the write-back runs. Whatever it did, the
// rest of the step meets the bodies as they are then: a body gone is passed over, a new listener is
// heard and a new pending move ended in the same step, a body that joined a later list is written
// there, and the bodies after them are still written.
TEST_F(Physics2DManagerTest, ChangesMadeDuringTheWriteBackAreFollowedInTheSameStep)
{
    struct Case
    {
        const char* what;
        std::function<void(Vorla::GameObject& later)> action;
        std::function<void(int32_t laterID)> check;
    };

    const Case cases[] = {
        {"a later body is destroyed", [](Vorla::GameObject& later) { DestroyGameObject(later); },
         [](int32_t laterID)
         {
             EXPECT_EQ(FindLoadedObject(laterID), nullptr);
         }},
        {"a later body gets a listener",
         [](Vorla::GameObject& later) { AddComponentOf<WriteListener>(later).heard = 0; },
         [](int32_t laterID)
         {
             auto& later = *dynamic_cast<Vorla::GameObject*>(FindLoadedObject(laterID));
             EXPECT_EQ(static_cast<WriteListener*>(later.FindComponentOfExactClass(WriteListener::kClassID))->heard, 1);
         }},
        {"a later body is moved",
         [](Vorla::GameObject& later)
         {
             static_cast<Rigidbody2D*>(later.FindComponentOfExactClass(Rigidbody2D::kClassID))
                 ->MovePosition(Vector2f(4.0f, 4.0f));
         },
         [](int32_t laterID)
         {
             auto& later = *dynamic_cast<Vorla::GameObject*>(FindLoadedObject(laterID));
             EXPECT_FALSE(static_cast<Rigidbody2D*>(later.FindComponentOfExactClass(Rigidbody2D::kClassID))
                              ->GetInterpolation()
                              .pendingLinearDrag);
         }},
        {"a body joins", [this](Vorla::GameObject&) { MakeBody("joined", Vector3f(7, 7, 0)); },
         [](int32_t) {
         }},
        {"a later body becomes a child",
         [this](Vorla::GameObject& later)
         {
             static_cast<Rigidbody2D*>(later.FindComponentOfExactClass(Rigidbody2D::kClassID))->SetIsKinematic(true);
             Vorla::GameObject& parent = MakeObject("parent");
             TransformOf(later).SetParent(&TransformOf(parent), true);
         },
         [](int32_t laterID)
         {
             auto& later = *dynamic_cast<Vorla::GameObject*>(FindLoadedObject(laterID));
             auto* body = static_cast<Rigidbody2D*>(later.FindComponentOfExactClass(Rigidbody2D::kClassID));
             EXPECT_EQ(Manager().GetDepthListOf(*body), 1);
             EXPECT_TRUE(WrittenFromItsBody(*body, TransformOf(later)));
         }},
        {"an awake later body becomes a child",
         [this](Vorla::GameObject& later)
         {
             // It does not follow its new parent's pose while the poses are written, but it does
             // move to the list of its new depth.
             Vorla::GameObject& parent = MakeObject("parent");
             TransformOf(later).SetParent(&TransformOf(parent), true);
         },
         [](int32_t laterID)
         {
             auto& later = *dynamic_cast<Vorla::GameObject*>(FindLoadedObject(laterID));
             auto* body = static_cast<Rigidbody2D*>(later.FindComponentOfExactClass(Rigidbody2D::kClassID));
             EXPECT_EQ(Manager().GetDepthListOf(*body), 1);
             EXPECT_TRUE(WrittenFromItsBody(*body, TransformOf(later)));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Vorla::GameObject& first = MakeObject("first", Vector3f(0, 0, 0));
        WriteListener& listener = AddComponentOf<WriteListener>(first);
        Rigidbody2D& firstBody = AddBody(first);
        Rigidbody2D& laterBody = MakeBody("later", Vector3f(2, 0, 0));
        Rigidbody2D& lastBody = MakeBody("last", Vector3f(4, 0, 0));
        for (Rigidbody2D* body : {&firstBody, &laterBody, &lastBody})
        {
            body->SetVelocity(Vector2f(1.0f, 2.0f));
        }
        Step();
        Vorla::GameObject& later = *laterBody.GetGameObjectPtr();
        const int32_t laterID = later.GetInstanceID();
        listener.heard = 0;
        WriteListener::NextAction() = [&]
        {
            c.action(later);
        };

        Step();

        EXPECT_EQ(listener.heard, 1);
        EXPECT_EQ(WriteListener::NextAction(), nullptr);
        c.check(laterID);
        EXPECT_NEAR(lastBody.GetBody()->GetPosition().x, 4.04f, 1e-5f);
        EXPECT_TRUE(WrittenFromItsBody(lastBody, TransformOf(lastBody)));
        // The next step starts from a table made anew.
        Step();
        EXPECT_TRUE(WrittenFromItsBody(lastBody, TransformOf(lastBody)));
        TearDown();
        Settings().SetGravity(Vector2f(0.0f, 0.0f));
        WriteListener::NextAction() = nullptr;
    }
}

// A body that joins a list the write-back has already walked is not met in that step; it is
// interpolated from the next step on, as one that joins between steps.
TEST_F(Physics2DManagerTest, AnInterpolatedBodyJoiningBehindTheWriteBackIsInterpolatedFromTheNextStep)
{
    Vorla::GameObject& parent = MakeObject("parent");
    Vorla::GameObject& child = MakeObject("child", Vector3f(0, 0, 0));
    TransformOf(child).SetParent(&TransformOf(parent), true);
    AddComponentOf<WriteListener>(child);
    AddBody(child).SetVelocity(Vector2f(1.0f, 0.0f));
    Step();
    Rigidbody2D* joined = nullptr;
    WriteListener::NextAction() = [&]
    {
        joined = &MakeBody("joined", Vector3f(5, 5, 0));
        joined->SetInterpolation(kRigidbody2DInterpolate);
    };
    Step();
    ASSERT_NE(joined, nullptr);
    ASSERT_EQ(Manager().GetDepthListOf(*joined), 0);
    Step();
    EXPECT_EQ(Manager().GetInterpolationCount(), 1u);
    WriteListener::NextAction() = nullptr;
}

TEST_F(Physics2DManagerTest, NonFinitePoseIsResetAndWrittenInTheSameStep)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        const char* what;
        b2Vec2 position;
        float angle;
    };

    const Case cases[] = {
        {"angle", b2Vec2(3.0f, 4.0f), nan},
        {"position", b2Vec2(nan, 4.0f), 0.5f},
        {"infinite position", b2Vec2(3.0f, std::numeric_limits<float>::infinity()), 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rigidbody2D& body = MakeBody("broken", Vector3f(3, 4, 1));
        body.GetBody()->SetTransform(c.position, c.angle);
        body.SetVelocity(Vector2f(1.0f, 1.0f));

        Step();

        EXPECT_EQ(body.GetBody()->GetPosition(), b2Vec2(0.0f, 0.0f));
        EXPECT_EQ(body.GetBody()->GetAngle(), 0.0f);
        EXPECT_EQ(body.GetVelocity(), Vector2f(0.0f, 0.0f));
        const Vector3f position = TransformOf(body).GetPosition();
        EXPECT_EQ(position, Vector3f(0.0f, 0.0f, 1.0f));
        EXPECT_NEAR(Twist(TransformOf(body).GetRotation()), 0.0f, 1e-6f);
        TearDown();
        Settings().SetGravity(Vector2f(0.0f, 0.0f));
    }
}

TEST_F(Physics2DManagerTest, SleepingBodyIsNotWrittenBack)
{
    Rigidbody2D& body = MakeBody("sleeper", Vector3f(1, 2, 0));
    body.GetBody()->SetAwake(false);
    TransformOf(body).SetPositionSilently(Vector3f(5, 5, 0));

    Step(3);

    EXPECT_EQ(TransformOf(body).GetPosition(), Vector3f(5, 5, 0));
    EXPECT_EQ(body.GetBody()->GetPosition(), b2Vec2(1.0f, 2.0f));
}

// One body moving at 1 unit per second: after two steps its previous pose is x 0.02 and its
// current x 0.04.
TEST_F(Physics2DManagerTest, InterpolationBlendsTheLastTwoStepsAndExtrapolationRunsOn)
{
    constexpr float kDelta = 0.02f;
    Rigidbody2D& body = MakeBody("smooth");
    body.SetInterpolation(kRigidbody2DInterpolate);
    body.SetVelocity(Vector2f(1.0f, 0.0f));

    // Without a previous pose the body is not interpolated.
    Step();
    EXPECT_EQ(Manager().GetInterpolationCount(), 1u);
    Manager().InterpolateBodiesAt(0.03, 0.02, kDelta);
    EXPECT_NEAR(TransformOf(body).GetPosition().x, 0.02f, 1e-6f);

    Step();
    const double lastStep = 0.04;

    struct Case
    {
        const char* what;
        uint8_t mode;
        double frameTime;
        float expectedX;
    };

    const Case cases[] = {
        {"before the last step: the previous pose", kRigidbody2DInterpolate, 0.03, 0.02f},
        {"half a step after: halfway", kRigidbody2DInterpolate, 0.05, 0.03f},
        {"more than a step after: the current pose", kRigidbody2DInterpolate, 0.1, 0.04f},
        {"extrapolated three steps on, not clamped", kRigidbody2DExtrapolate, 0.1, 0.04f + 0.06f},
        {"extrapolated before the last step", kRigidbody2DExtrapolate, 0.03, 0.03f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        body.SetInterpolation(c.mode);
        Manager().InterpolateBodiesAt(c.frameTime, lastStep, kDelta);
        EXPECT_NEAR(TransformOf(body).GetPosition().x, c.expectedX, 1e-5f);
        // The module's own write does not move the body.
        EXPECT_NEAR(body.GetBody()->GetPosition().x, 0.04f, 1e-6f);
    }
    EXPECT_TRUE(GetMessageHandlerTable().HasSupport(Rigidbody2D::kClassID, kTransformChanged.messageID));
    EXPECT_TRUE(Manager().GetColliderTransformMessages());
}

// A switch the frame hook turned off and on again would come back on; with nothing to
// interpolate it stays as it was left.
TEST_F(Physics2DManagerTest, FrameHookWithoutInterpolatingBodiesTouchesNoSwitch)
{
    MakeBody("plain");
    Step();
    ASSERT_EQ(Manager().GetInterpolationCount(), 0u);
    MessageHandlerTable& table = GetMessageHandlerTable();
    SetMessageSupported(table, Rigidbody2D::kClassID, kTransformChanged.messageID, false);
    Manager().InterpolateBodiesAt(1.0, 0.5, 0.02f);
    EXPECT_FALSE(table.HasSupport(Rigidbody2D::kClassID, kTransformChanged.messageID));
    SetMessageSupported(table, Rigidbody2D::kClassID, kTransformChanged.messageID, true);
}

TEST_F(Physics2DManagerTest, WorldIsRecreatedOnlyWhenNothingSurvivedTheUnload)
{
    Settings().EditSettings().gravity = Vector2f(1.0f, -2.0f);

    Rigidbody2D& survivor = MakeBody("survivor");
    RecreatePhysics2DWorld();
    EXPECT_EQ(survivor.GetBody()->GetWorld(), GetPhysics2DWorld());
    EXPECT_EQ(GetPhysics2DWorld()->GetGravity(), b2Vec2(0.0f, 0.0f));
    TearDown();
    Settings().SetGravity(Vector2f(0.0f, 0.0f));

    AddGroundBox(1.0f, 1.0f, Vector2f(0, 0));
    RecreatePhysics2DWorld();
    EXPECT_EQ(GetPhysics2DWorld()->GetGravity(), b2Vec2(0.0f, 0.0f)) << "the ground body held a fixture";
    TearDown();
    Settings().SetGravity(Vector2f(0.0f, 0.0f));

    Settings().EditSettings().gravity = Vector2f(1.0f, -2.0f);
    RecreatePhysics2DWorld();
    ASSERT_NE(GetPhysics2DWorld(), nullptr);
    EXPECT_EQ(GetPhysics2DWorld()->GetGravity(), b2Vec2(1.0f, -2.0f));
    EXPECT_EQ(GetPhysics2DWorld()->GetBodyCount(), 1);
    EXPECT_EQ(GetPhysics2DManager(), &Manager());
}

TEST_F(Physics2DManagerTest, IgnoredPairsAreOrderFreeAndForgotten)
{
    Vorla::GameObject& a = MakeObject("a");
    Vorla::GameObject& b = MakeObject("b");
    Vorla::GameObject& c = MakeObject("c");
    EXPECT_FALSE(Manager().IsCollisionIgnored(&a, &b));
    Manager().SetCollisionIgnored(b, a, true);
    Manager().SetCollisionIgnored(a, c, true);
    EXPECT_TRUE(Manager().IsCollisionIgnored(&a, &b));
    EXPECT_TRUE(Manager().IsCollisionIgnored(&b, &a));
    EXPECT_FALSE(Manager().IsCollisionIgnored(&b, &c));
    EXPECT_FALSE(Manager().IsCollisionIgnored(&a, &a));
    EXPECT_FALSE(Manager().IsCollisionIgnored(nullptr, &a));

    Manager().ForgetIgnoredPairs(&a);
    EXPECT_FALSE(Manager().IsCollisionIgnored(&a, &b));
    EXPECT_FALSE(Manager().IsCollisionIgnored(&c, &a));
}

// The library cuts a body's motion at 2 units and 90 degrees per step; bodies that reach the cut
// are counted and the first is named once.
TEST_F(Physics2DManagerTest, BodiesAtTheLibrarysSpeedLimitAreCountedAndReportedOnce)
{
    struct Case
    {
        const char* what;
        Vector2f velocity;
        float spin; // degrees per second
        uint32_t counted;
    };

    const Case cases[] = {
        {"50 units per second", Vector2f(50.0f, 0.0f), 0.0f, 0u},
        {"150 units per second, 3 units per step", Vector2f(0.0f, 150.0f), 0.0f, 1u},
        {"just below 2 units per step", Vector2f(99.0f, 0.0f), 0.0f, 0u},
        {"4000 degrees per second", Vector2f(0.0f, 0.0f), 4000.0f, 0u},
        {"6000 degrees per second, 120 per step", Vector2f(0.0f, 0.0f), 6000.0f, 1u},
    };
    std::string reports;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rigidbody2D& body = MakeBody("launched");
        body.SetAngularDrag(0.0f);
        body.SetVelocity(c.velocity);
        body.SetAngularVelocity(c.spin);
        const uint32_t before = Manager().GetSpeedLimitCount();
        reports += CaptureReports([] { Step(); });
        EXPECT_EQ(Manager().GetSpeedLimitCount() - before, c.counted);
        TearDown();
        Settings().SetGravity(Vector2f(0.0f, 0.0f));
    }
    EXPECT_EQ(CountOccurrences(reports, "The 2D body of 'launched' reached the physics library's limit"), 1u)
        << reports;
}

TEST_F(Physics2DManagerTest, ModuleInstallsItsHooksAndEntry)
{
    EngineLifecycleHooks hooks{};
    RegisterPhysics2DModule(hooks);
    const auto slot = [&](int list)
    {
        return hooks.slots[list * EngineLifecycleHooks::kSlotsPerList];
    };
    EXPECT_EQ(slot(EngineLifecycleHooks::kInitialize), &CreatePhysics2DManager);
    EXPECT_EQ(slot(EngineLifecycleHooks::kShutdown), &DestroyPhysics2DManager);
    EXPECT_NE(slot(EngineLifecycleHooks::kPostInitialize), nullptr);
    EXPECT_EQ(slot(EngineLifecycleHooks::kFirstRun), nullptr);
    EXPECT_EQ(GetEngineModuleEntry(kEngineModulePhysics2D).installHooks, &RegisterPhysics2DModule);
    EXPECT_EQ(GetIPhysics2D(), &Manager());

    // The world's creation installed the player loop's hooks, which step the recorded manager.
    Rigidbody2D& body = MakeBody("hooked");
    body.SetVelocity(Vector2f(1.0f, 0.0f));
    ASSERT_NE(GetPlayerLoopHooks().physics2DFixedStep, nullptr);
    ASSERT_NE(GetPlayerLoopHooks().physics2DFrameStep, nullptr);
    CallPlayerLoopHook(GetPlayerLoopHooks().physics2DFixedStep);
    EXPECT_NEAR(TransformOf(body).GetPosition().x, 0.02f, 1e-6f);
    EXPECT_EQ(GetGlobalCallbacks().didUnloadScene.CountRegistered(), 1);
}

// Engine units per library unit: set only while the world is empty, it keeps fast level motion under
// the library's per-step cut, and every value crosses back in engine units.
class Physics2DWorldScaleTest : public Physics2DTest
{
protected:
    void TearDown() override
    {
        Physics2DTest::TearDown();
        SetPhysics2DWorldScale(1.0f);
    }

    // Speed-limit hits of a box dropped from rest for 1.2 s under gravity 1000: a fall of 720 units.
    uint32_t LimitHitsOfAFall()
    {
        Settings().SetGravity(Vector2f(0.0f, -1000.0f));
        Vorla::GameObject& object = MakeObject("faller", Vector3f(0.0f, 1000.0f, 0.0f));
        Rigidbody2D& body = AddBody(object);
        AddComponentOf<BoxCollider2D>(object).SetSize(Vector2f(40.0f, 40.0f));
        const uint32_t before = Manager().GetSpeedLimitCount();
        Step(60);
        const Vector2f velocity = body.GetVelocity();
        const float fallen = 1000.0f - TransformOf(body).GetPosition().y;
        EXPECT_GT(fallen, 0.0f);
        m_Velocity = velocity;
        m_Fallen = fallen;
        return Manager().GetSpeedLimitCount() - before;
    }

    Vector2f m_Velocity;
    float m_Fallen = 0.0f;
};

TEST_F(Physics2DWorldScaleTest, TheFactorIsOneUntilSetAndChangesOnlyInAnEmptyWorld)
{
    EXPECT_EQ(GetPhysics2DWorldScale(), 1.0f);
    EXPECT_TRUE(SetPhysics2DWorldScale(64.0f));
    EXPECT_EQ(GetPhysics2DWorldScale(), 64.0f);
    MakeBody("present");
    std::string reports = CaptureReports([] { EXPECT_FALSE(SetPhysics2DWorldScale(1.0f)); });
    EXPECT_NE(reports.find("world-unit scale"), std::string::npos) << reports;
    EXPECT_EQ(GetPhysics2DWorldScale(), 64.0f);
    for (const float bad : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        CaptureReports([bad] { EXPECT_FALSE(SetPhysics2DWorldScale(bad)); });
    }
    EXPECT_EQ(GetPhysics2DWorldScale(), 64.0f);
}

TEST_F(Physics2DWorldScaleTest, ALevelFallIsCutAtTheFactorOneAndFreeAt64WithEngineUnitsOnBothSides)
{
    struct Case
    {
        float scale;
        bool cut;
    };

    for (const Case c : {Case{1.0f, true}, Case{64.0f, false}})
    {
        SCOPED_TRACE(c.scale);
        ASSERT_TRUE(SetPhysics2DWorldScale(c.scale));
        uint32_t hits = 0;
        CaptureReports([&] { hits = LimitHitsOfAFall(); });
        EXPECT_EQ(hits > 0, c.cut);
        if (!c.cut)
        {
            // v = g t and d = g t^2 / 2 in engine units, whatever the library holds.
            EXPECT_NEAR(m_Velocity.y, -1000.0f * 1.2f, 25.0f);
            EXPECT_NEAR(m_Fallen, 0.5f * 1000.0f * 1.2f * 1.2f, 25.0f);
            EXPECT_EQ(Settings().GetGravity(), Vector2f(0.0f, -1000.0f)) << "the stored gravity is the engine's";
        }
        Physics2DTest::TearDown();
        SetPhysics2DWorldScale(1.0f);
    }
}
