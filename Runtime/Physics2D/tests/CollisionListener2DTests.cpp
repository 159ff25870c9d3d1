// The contact listener's records and the collision and trigger messages its dispatch sends: the
// pair's life from Enter to Exit, the receivers and their order, triggers, and what disabling or
// rebuilding a collider does to a touching pair.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/tests/Physics2DTestSupport.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
struct SentMessage
{
    Vorla::Component* receiver;
    const MessageIdentifier* message;
    Collision2DReport report; // the collision argument as the receiver saw it
    Object* argument;         // the trigger argument
};

std::vector<SentMessage> g_Sent;
// Runs after each message is recorded: what a script handler would do.
std::function<void(const SentMessage&)> g_Handler;

void RecordMessage(Vorla::Component& receiver, const MessageIdentifier& message, MessageData& data)
{
    SentMessage sent{&receiver, &message, {}, nullptr};
    if (data.typeID == 100007)
    {
        sent.report = *data.GetPointer<Collision2DReport>();
    }
    else
    {
        sent.argument = data.GetPointer<Object>();
    }
    g_Sent.push_back(sent);
    if (g_Handler)
    {
        g_Handler(sent);
    }
}

class CollisionListener2DTest : public Physics2DTest
{
protected:
    void SetUp() override
    {
        g_Sent.clear();
        g_Handler = nullptr;
        GetPhysics2DCollisionListener().SetMessageSink(&RecordMessage);
    }

    void TearDown() override
    {
        GetPhysics2DCollisionListener().SetMessageSink(nullptr);
        g_Handler = nullptr;
        Settings().EditSettings().changeStopsCallbacks = false;
        Physics2DTest::TearDown();
    }

    template <class T>
    T& Add(Vorla::GameObject& object)
    {
        EngineString error;
        return *static_cast<T*>(AddComponentWithRequirements(object, T::kClassID, nullptr, error));
    }

    BoxCollider2D& Ground(const Vector2f& size = Vector2f(10, 1))
    {
        BoxCollider2D& ground = Add<BoxCollider2D>(MakeObject("ground"));
        ground.SetSize(size);
        return ground;
    }

    // The messages sent since the last call, as (receiver, message) pairs.
    std::vector<std::pair<Vorla::Component*, const MessageIdentifier*>> Take()
    {
        std::vector<std::pair<Vorla::Component*, const MessageIdentifier*>> taken;
        for (const SentMessage& sent : g_Sent)
        {
            taken.emplace_back(sent.receiver, sent.message);
        }
        g_Sent.clear();
        return taken;
    }

    static size_t Count(const std::vector<std::pair<Vorla::Component*, const MessageIdentifier*>>& taken,
                        const MessageIdentifier& message)
    {
        size_t count = 0;
        for (const auto& entry : taken)
        {
            count += entry.second == &message ? 1 : 0;
        }
        return count;
    }
};
} // namespace

TEST_F(CollisionListener2DTest, APairOfManyPiecesSendsOneEnterStaysAndOneExit)
{
    BoxCollider2D& ground = Ground();
    // A body of two square pieces side by side, just above the ground.
    Rigidbody2D& body = MakeBody("body", Vector3f(0, 1.1f, 0));
    PolygonCollider2D& pieces = Add<PolygonCollider2D>(*body.GetGameObjectPtr());
    const std::vector<Vector2f> left = {{-2, -0.5f}, {-2, 0.5f}, {-1, 0.5f}, {-1, -0.5f}};
    const std::vector<Vector2f> right = {{1, -0.5f}, {1, 0.5f}, {2, 0.5f}, {2, -0.5f}};
    pieces.EditPaths().SetPathCount(2);
    pieces.EditPaths().SetPath(0, left.data(), left.size());
    pieces.EditPaths().SetPath(1, right.data(), right.size());
    pieces.RebuildFixtures(true, nullptr);
    ASSERT_EQ(pieces.GetFixtures().size(), 2u);

    Step(30);
    auto taken = Take();
    // The collider sits on the body's own object, so the body's object hears each message once.
    ASSERT_EQ(Count(taken, kCollisionEnter2D), 2u);
    EXPECT_EQ(Count(taken, kCollisionExit2D), 0u);
    EXPECT_GT(Count(taken, kCollisionStay2D), 0u);
    EXPECT_EQ(Count(taken, kCollisionStay2D) % 2, 0u);
    for (const auto& entry : taken)
    {
        EXPECT_TRUE(entry.first == &body || entry.first == &ground);
    }
    const Collision2DReport* report = GetPhysics2DCollisionListener().FindReport(&ground, &pieces);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->touchCount, 2);
    EXPECT_EQ(report->state, Collision2DReport::kTouching);
    EXPECT_GT(report->pointCount, 0);

    // A resting pair with a static side keeps getting Stay, however long the body sleeps.
    Step(200);
    taken = Take();
    EXPECT_EQ(Count(taken, kCollisionStay2D), 400u);

    body.SetVelocity(Vector2f(0, 40));
    Step(5);
    taken = Take();
    EXPECT_EQ(Count(taken, kCollisionExit2D), 2u);
    EXPECT_EQ(Count(taken, kCollisionEnter2D), 0u);
    EXPECT_EQ(GetPhysics2DCollisionListener().FindReport(&ground, &pieces), nullptr);
}

TEST_F(CollisionListener2DTest, ReportsCarryTheContactAndEachSideHearsItsOwnHalf)
{
    BoxCollider2D& ground = Ground();
    Rigidbody2D& body = MakeBody("body", Vector3f(0, 1.0f, 0));
    BoxCollider2D& box = Add<BoxCollider2D>(*body.GetGameObjectPtr());
    body.SetVelocity(Vector2f(0, -5));
    Step();
    ASSERT_EQ(g_Sent.size(), 2u);
    for (const SentMessage& sent : g_Sent)
    {
        EXPECT_EQ(sent.message, &kCollisionEnter2D);
        const Collision2DReport& report = sent.report;
        // Side A's receivers see the side flag set.
        const bool sideA = sent.receiver == report.rigidbodyA || sent.receiver == report.colliderA;
        EXPECT_EQ(report.sideA, sideA ? 1 : 0);
        EXPECT_EQ(report.state, Collision2DReport::kEnterPending);
        EXPECT_EQ(report.pointCount, 2);
        EXPECT_FALSE(report.trigger);
        EXPECT_TRUE(report.enabled);
        // The normal points from A to B and the velocity is B's relative to A's.
        const float towardsBox = report.colliderA == &ground ? 1.0f : -1.0f;
        EXPECT_NEAR(report.normal.y, towardsBox, 1e-4f);
        EXPECT_LT(report.relativeVelocity.y * towardsBox, -1.0f);
        EXPECT_NEAR(report.points[0].y, 0.5f, 0.05f);
        EXPECT_TRUE((report.colliderA == &ground && report.colliderB == &box) ||
                    (report.colliderA == &box && report.colliderB == &ground));
    }
}

TEST_F(CollisionListener2DTest, ReceiversComeInSideOrderAndAChangeCanStopTheRest)
{
    struct Case
    {
        bool changeStops;
        size_t expected;
    };

    for (const Case& test : {Case{true, 1}, Case{false, 4}})
    {
        SCOPED_TRACE(test.changeStops);
        Settings().EditSettings().changeStopsCallbacks = test.changeStops;
        // Two bodies, each with its collider on a child: four receivers.
        Rigidbody2D& lower = MakeBody("lower", Vector3f(0, 0, 0));
        lower.SetIsKinematic(true);
        BoxCollider2D& lowerBox =
            Add<BoxCollider2D>(MakeObject("lowerBox", Vector3f(0, 0, 0), Quaternionf::identity(), &TransformOf(lower)));
        Rigidbody2D& upper = MakeBody("upper", Vector3f(0, 1.0f, 0));
        BoxCollider2D& upperBox = Add<BoxCollider2D>(
            MakeObject("upperBox", Vector3f(0, 1.0f, 0), Quaternionf::identity(), &TransformOf(upper)));
        upper.SetVelocity(Vector2f(0, -5));
        // The first receiver's handler disables side B's collider.
        g_Handler = [](const SentMessage& sent)
        {
            if (sent.message == &kCollisionEnter2D && sent.receiver == sent.report.rigidbodyA)
            {
                sent.report.colliderB->SetEnabled(false);
            }
        };
        Step();
        g_Handler = nullptr;
        ASSERT_EQ(g_Sent.size(), test.expected);
        const Collision2DReport& report = g_Sent[0].report;
        const Vorla::Component* order[] = {report.rigidbodyA, report.colliderA, report.rigidbodyB, report.colliderB};
        for (size_t i = 0; i < g_Sent.size(); ++i)
        {
            EXPECT_EQ(g_Sent[i].receiver, order[i]);
            EXPECT_EQ(g_Sent[i].message, &kCollisionEnter2D);
        }
        EXPECT_TRUE(report.rigidbodyA == &lower || report.rigidbodyA == &upper);
        EXPECT_TRUE(report.colliderB == &lowerBox || report.colliderB == &upperBox);
        // The disabled collider's pair ends without an Exit.
        g_Sent.clear();
        Step(3);
        EXPECT_TRUE(g_Sent.empty());
        TearDown();
        SetUp();
        Settings().EditSettings().changeStopsCallbacks = false;
    }
}

TEST_F(CollisionListener2DTest, DisablingEndsAPairSilentlyAndEnablingStartsANewOne)
{
    BoxCollider2D& ground = Ground();
    Rigidbody2D& body = MakeBody("body", Vector3f(0, 1.0f, 0));
    Add<BoxCollider2D>(*body.GetGameObjectPtr());
    Step(10);
    ASSERT_EQ(Count(Take(), kCollisionEnter2D), 2u);

    ground.SetEnabled(false);
    Step(2);
    auto taken = Take();
    EXPECT_TRUE(taken.empty());
    // Re-enabled while the body, barely fallen, still overlaps the ground: a new Enter.
    ground.SetEnabled(true);
    Step(2);
    taken = Take();
    EXPECT_EQ(Count(taken, kCollisionEnter2D), 2u);
    EXPECT_EQ(Count(taken, kCollisionExit2D), 0u);
}

TEST_F(CollisionListener2DTest, RebuildingATouchingColliderKeepsThePairUntilItNoLongerTouches)
{
    BoxCollider2D& ground = Ground();
    Rigidbody2D& body = MakeBody("body", Vector3f(0, 1.0f, 0));
    Add<BoxCollider2D>(*body.GetGameObjectPtr());
    Step(20);
    ASSERT_EQ(Count(Take(), kCollisionEnter2D), 2u);

    ground.SetSize(Vector2f(12, 1));
    Step();
    auto taken = Take();
    EXPECT_EQ(taken.size(), 2u);
    EXPECT_EQ(Count(taken, kCollisionStay2D), 2u);

    // A thin ground no longer reaches the box resting on it: Exit, without a new Enter, while the
    // box starts to fall.
    ground.SetSize(Vector2f(10, 0.1f));
    Step();
    taken = Take();
    EXPECT_EQ(Count(taken, kCollisionExit2D), 2u);
    EXPECT_EQ(Count(taken, kCollisionEnter2D), 0u);
    Step();
    EXPECT_TRUE(Take().empty());
}

TEST_F(CollisionListener2DTest, TriggerPairsNameTheOtherCollider)
{
    BoxCollider2D& ground = Ground();
    ground.SetIsTrigger(true);
    Rigidbody2D& body = MakeBody("body", Vector3f(0, 1.0f, 0));
    BoxCollider2D& box = Add<BoxCollider2D>(*body.GetGameObjectPtr());
    body.SetVelocity(Vector2f(0, -5));
    Step();
    ASSERT_EQ(g_Sent.size(), 2u);
    for (const SentMessage& sent : g_Sent)
    {
        EXPECT_EQ(sent.message, &kTriggerEnter2D);
        EXPECT_EQ(sent.argument, sent.receiver == &body ? static_cast<Object*>(&ground) : &box);
    }
    // The body falls through: Stay while it overlaps, then one Exit each.
    Step(60);
    auto taken = Take();
    EXPECT_GT(Count(taken, kTriggerStay2D), 0u);
    EXPECT_EQ(Count(taken, kTriggerExit2D), 2u);
    EXPECT_EQ(Count(taken, kCollisionEnter2D), 0u);
}

TEST_F(CollisionListener2DTest, APairOfSleepingBodiesSendsNoStayUntilOneWakes)
{
    BoxCollider2D& ground = Ground();
    Rigidbody2D& lower = MakeBody("lower", Vector3f(0, 1.0f, 0));
    BoxCollider2D& lowerBox = Add<BoxCollider2D>(*lower.GetGameObjectPtr());
    Rigidbody2D& upper = MakeBody("upper", Vector3f(0, 2.0f, 0));
    BoxCollider2D& upperBox = Add<BoxCollider2D>(*upper.GetGameObjectPtr());
    Step(300);
    ASSERT_FALSE(lower.GetBody()->IsAwake());
    ASSERT_FALSE(upper.GetBody()->IsAwake());
    ASSERT_NE(GetPhysics2DCollisionListener().FindReport(&lowerBox, &upperBox), nullptr);
    g_Sent.clear();

    // Only the pair with the static ground goes on hearing Stay.
    Step();
    auto taken = Take();
    ASSERT_EQ(taken.size(), 2u);
    for (const auto& entry : taken)
    {
        EXPECT_EQ(entry.second, &kCollisionStay2D);
        EXPECT_TRUE(entry.first == &lower || entry.first == &ground);
    }

    // Woken, the upper body's pair is heard again.
    upper.SetVelocity(Vector2f(0.01f, 0));
    Step();
    EXPECT_EQ(Count(Take(), kCollisionStay2D), 4u);
}

namespace
{
// The library's contact between the two colliders; none when they have none.
b2Contact* ContactBetween(const Collider2D& a, const Collider2D& b)
{
    for (b2Contact* contact = GetPhysics2DWorld()->GetContactList(); contact != nullptr; contact = contact->GetNext())
    {
        const auto* first = reinterpret_cast<const Collider2D*>(contact->GetFixtureA()->GetUserData().pointer);
        const auto* second = reinterpret_cast<const Collider2D*>(contact->GetFixtureB()->GetUserData().pointer);
        if ((first == &a && second == &b) || (first == &b && second == &a))
        {
            return contact;
        }
    }
    return nullptr;
}

std::vector<std::string> g_Errors;

void RecordError(const char* message, const char*, int32_t)
{
    g_Errors.emplace_back(message);
}
} // namespace

// A pair that stops touching and touches again before its Exit goes out goes on as it was: the
// next dispatch sends Stay, neither the pending Exit nor a second Enter.
TEST_F(CollisionListener2DTest, APairTouchingAgainBeforeItsExitWentOutGoesOnTouching)
{
    BoxCollider2D& ground = Ground();
    Rigidbody2D& body = MakeBody("body", Vector3f(0, 1.0f, 0));
    BoxCollider2D& box = Add<BoxCollider2D>(*body.GetGameObjectPtr());
    Step(10);
    ASSERT_EQ(Count(Take(), kCollisionEnter2D), 2u);
    b2Contact* contact = ContactBetween(ground, box);
    ASSERT_NE(contact, nullptr);

    CollisionListener2D& listener = GetPhysics2DCollisionListener();
    listener.EndContact(*contact);
    const Collision2DReport* report = listener.FindReport(&ground, &box);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->state, Collision2DReport::kExitPending);
    listener.BeginContact(*contact);
    report = listener.FindReport(&ground, &box);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->state, Collision2DReport::kTouching);
    EXPECT_EQ(report->touchCount, 1);
    EXPECT_EQ(report->reported, 1);

    Step();
    const auto taken = Take();
    EXPECT_EQ(Count(taken, kCollisionStay2D), 2u);
    EXPECT_EQ(Count(taken, kCollisionEnter2D), 0u);
    EXPECT_EQ(Count(taken, kCollisionExit2D), 0u);
}

// A handler that destroys a collider of the pair it hears about is refused (immediate destruction
// is not allowed while reports go out) and the rest of the pair's receivers still hear it; the
// destruction that follows the window, as a script's deferred destroy does, ends the pair with no
// Exit and no message about the gone collider.
TEST_F(CollisionListener2DTest, AColliderDestroyedFromAHandlerEndsItsPairWithoutAnExit)
{
    BoxCollider2D& ground = Ground();
    Rigidbody2D& body = MakeBody("body", Vector3f(0, 1.0f, 0));
    BoxCollider2D& box = Add<BoxCollider2D>(*body.GetGameObjectPtr());
    const InstanceID boxID = box.GetInstanceID();
    g_Errors.clear();
    SetManagedLogCallback(&RecordError, false);
    g_Handler = [&box](const SentMessage& sent)
    {
        if (sent.message == &kCollisionEnter2D && g_Errors.empty())
        {
            DestroyObjectChecked(&box, false);
        }
    };
    Step(10);
    g_Handler = nullptr;
    SetManagedLogCallback(nullptr, false);
    ASSERT_EQ(g_Errors.size(), 1u);
    EXPECT_NE(g_Errors[0].find("Destroying components immediately is not permitted"), std::string::npos);
    ASSERT_EQ(DereferenceInstanceID(boxID), &box);
    EXPECT_EQ(Count(Take(), kCollisionEnter2D), 2u);
    ASSERT_NE(GetPhysics2DCollisionListener().FindReport(&ground, &box), nullptr);

    DestroyObjectChecked(&box, false);
    EXPECT_EQ(DereferenceInstanceID(boxID), nullptr);
    EXPECT_EQ(GetPhysics2DCollisionListener().GetRecordCount(), 0u);
    Step(3);
    EXPECT_TRUE(Take().empty());
}

namespace
{
// The listener holds one record for each touching collider pair and none other, each touching and
// reported (called after a step).
void ExpectRecordsOfTheTouchingPairs(int step)
{
    SCOPED_TRACE(step);
    std::set<std::pair<const Collider2D*, const Collider2D*>> touching;
    for (b2Contact* contact = GetPhysics2DWorld()->GetContactList(); contact != nullptr; contact = contact->GetNext())
    {
        if (contact->IsTouching())
        {
            auto* a = reinterpret_cast<const Collider2D*>(contact->GetFixtureA()->GetUserData().pointer);
            auto* b = reinterpret_cast<const Collider2D*>(contact->GetFixtureB()->GetUserData().pointer);
            touching.insert(a < b ? std::make_pair(a, b) : std::make_pair(b, a));
        }
    }
    const CollisionListener2D& listener = GetPhysics2DCollisionListener();
    EXPECT_EQ(listener.GetRecordCount(), touching.size());
    for (const auto& [a, b] : touching)
    {
        const Collision2DReport* report = listener.FindReport(a, b);
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->state, Collision2DReport::kTouching);
        EXPECT_EQ(report->reported, 1);
    }
}
} // namespace

// With the default delivery and no class that receives a stay message, the dispatch visits only the
// records that changed since the last one. The records must still match the touching pairs after
// every step, through a table that grows while a pile settles and empties when it is thrown apart.
TEST_F(CollisionListener2DTest, WithoutStayReceiversTheRecordsStillFollowEveryTouchingPair)
{
    const MessageHandlerTable& table = GetMessageHandlerTable();
    for (int32_t classID = 0; classID < table.GetClassCount(); ++classID)
    {
        ASSERT_FALSE(table.HasSupport(classID, kCollisionStay2D.messageID)) << classID;
        ASSERT_FALSE(table.HasSupport(classID, kTriggerStay2D.messageID)) << classID;
    }
    GetPhysics2DCollisionListener().SetMessageSink(nullptr);
    Settings().SetGravity(Vector2f(0.0f, -9.81f));
    Ground(Vector2f(8, 1));
    std::vector<Rigidbody2D*> bodies;
    for (int i = 0; i < 48; ++i)
    {
        Rigidbody2D& body = MakeBody("box", Vector3f(float(i % 8) * 0.8f - 2.8f, 1.0f + float(i / 8) * 0.9f, 0));
        Add<BoxCollider2D>(*body.GetGameObjectPtr()).SetSize(Vector2f(0.8f, 0.8f));
        bodies.push_back(&body);
    }
    const auto checkRecords = [](int step)
    {
        ExpectRecordsOfTheTouchingPairs(step);
    };
    size_t most = 0;
    for (int step = 0; step < 90; ++step)
    {
        Step();
        checkRecords(step);
        most = std::max(most, GetPhysics2DCollisionListener().GetRecordCount());
    }
    // The table starts with 64 slots and grows once half of them are in use.
    EXPECT_GT(most, 32u);
    for (size_t i = 0; i < bodies.size(); ++i)
    {
        bodies[i]->SetVelocity(Vector2f(float(i % 8) - 3.5f, 20.0f + float(i)));
    }
    for (int step = 0; step < 30; ++step)
    {
        Step();
        checkRecords(90 + step);
    }
    EXPECT_EQ(GetPhysics2DCollisionListener().GetRecordCount(), 0u);
}

// Boxes taken out of a settled pile the ways a game takes them (destroyed, collider disabled, object
// deactivated, collider resized and so rebuilt), with and without stay receivers, leave exactly the
// records of the pairs still touching; so does tearing the rest down one object at a time.
TEST_F(CollisionListener2DTest, BoxesTakenOutOfAPileLeaveTheRecordsOfTheTouchingPairs)
{
    for (const bool stays : {false, true})
    {
        SCOPED_TRACE(stays);
        GetPhysics2DCollisionListener().SetMessageSink(stays ? &RecordMessage : nullptr);
        Settings().SetGravity(Vector2f(0.0f, -9.81f));
        BoxCollider2D& ground = Ground(Vector2f(8, 1));
        std::vector<Rigidbody2D*> bodies;
        std::vector<BoxCollider2D*> boxes;
        for (int i = 0; i < 48; ++i)
        {
            Rigidbody2D& body = MakeBody("box", Vector3f(float(i % 8) * 0.8f - 2.8f, 1.0f + float(i / 8) * 0.9f, 0));
            boxes.push_back(&Add<BoxCollider2D>(*body.GetGameObjectPtr()));
            boxes.back()->SetSize(Vector2f(0.8f, 0.8f));
            bodies.push_back(&body);
        }
        Step(60);
        ExpectRecordsOfTheTouchingPairs(0);
        for (size_t i = 1; i < bodies.size(); i += 3)
        {
            switch ((i / 3) % 4)
            {
                case 0:
                    DestroyObjectChecked(bodies[i]->GetGameObjectPtr(), false);
                    bodies[i] = nullptr;
                    break;
                case 1:
                    boxes[i]->SetEnabled(false);
                    break;
                case 2:
                    bodies[i]->GetGameObjectPtr()->SetActive(false);
                    break;
                default:
                    // Rebuilt a hair larger: its pairs go on touching.
                    boxes[i]->SetSize(Vector2f(0.8001f, 0.8001f));
                    break;
            }
            Take();
            Step();
            ExpectRecordsOfTheTouchingPairs(int(i));
            // A box taken out ends its pairs without an Exit, and a rebuilt one's pairs go on as Stay.
            for (const SentMessage& sent : g_Sent)
            {
                if (sent.message == &kCollisionExit2D || sent.message == &kCollisionEnter2D)
                {
                    EXPECT_NE(sent.report.colliderA, boxes[i]) << i;
                    EXPECT_NE(sent.report.colliderB, boxes[i]) << i;
                }
            }
        }
        for (Rigidbody2D* body : bodies)
        {
            if (body != nullptr)
            {
                DestroyObjectChecked(body->GetGameObjectPtr(), false);
            }
        }
        EXPECT_EQ(GetPhysics2DCollisionListener().GetRecordCount(), 0u);
        DestroyObjectChecked(ground.GetGameObjectPtr(), false);
        Take();
    }
}
