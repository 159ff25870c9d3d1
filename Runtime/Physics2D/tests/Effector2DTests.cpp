// The 2D effectors and the constant force: the forces and impulses of each kind in a stepped world,
// one-way platforms, collider masks, the repairs and old records, and the constant force's bodies.
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/Effectors2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DUnits.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/tests/Physics2DTestSupport.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
// Old records: only the fields a test looks at; the checked read passes over the missing ones.
struct OldAreaRecord
{
    // The value differs from the default angle, which is 0 as the other area tests push along x
    // without setting one, so a field that was passed over cannot look like one that was read.
    float forceDirection = 45.0f;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        // The version tells the reader that this is an old record: it holds no field for global
        // angles, yet the test expects useGlobalAngle to come out true.
        transfer.DeclareVersion(1);
        transfer.Transfer(forceDirection, "m_ForceDirection");
    }
};

struct OldPlatformRecord
{
    // The two switches hold opposite values, so a read that mixed up their names would fail the
    // test.
    bool oneWay = false;
    bool sideFriction = true;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(oneWay, "m_OneWay");
        transfer.Transfer(sideFriction, "m_SideFriction");
        transfer.Align();
    }
};

// Stores a record and reads it into an object of another type. The bytes and the type tree both
// come from the record's own Transfer, so they agree on the layout, and the object then has to
// find its fields by the names in that tree. The tree carries the real class name, not that of the
// record struct.
template <class Record, class T>
void ReadRecord(Record& record, const char* className, T& object)
{
    const std::vector<uint8_t> bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { record.Transfer(t); });
    TypeTree tree;
    GenerateTypeTree(record, className, tree, 0);
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { object.Transfer_SafeRead(t); });
}

// Makes an effector without a game object, for cases that only repair or read settings. The caller
// has to end it with DeleteObjectNow.
template <class T>
T* NewEffector()
{
    auto* effector = static_cast<T*>(CreateObjectByClassID(T::kClassID, 0, kMemBaseObject));
    effector->Reset();
    return effector;
}

// With gravity at zero and movers of mass 1, a velocity change over one step is just force times
// Dt(), and the expected values are built on that.
class Effector2DTest : public Physics2DTest
{
protected:
    void SetUp() override { Settings().SetGravity(Vector2f(0.0f, 0.0f)); }

    // An effector on a game object without a rigid body, using one box collider of the size.
    template <class T>
    T& MakeEffector(const Vector2f& size, bool trigger, const Vector3f& position = Vector3f(0, 0, 0),
                    const Quaternionf& rotation = Quaternionf::identity())
    {
        Vorla::GameObject& object = MakeObject("effector", position, rotation);
        T& effector = AddComponentOf<T>(object);
        BoxCollider2D& box = AddComponentOf<BoxCollider2D>(object);
        box.SetUsedByEffector(true);
        // Area and point tests pass true, so movers float inside the box without being stopped.
        // Platform and surface tests pass false, because bodies have to rest on the box there.
        box.SetIsTrigger(trigger);
        box.SetSize(size);
        return effector;
    }

    // A dynamic body of mass 1 with a 0.2 box (or `boxes` of them) on the layer.
    Rigidbody2D& MakeMover(const Vector3f& position, uint32_t layer = 0, int boxes = 1)
    {
        Vorla::GameObject& object = MakeObject("mover", position);
        object.SetLayer(layer);
        Rigidbody2D& body = AddComponentOf<Rigidbody2D>(object);
        // The boxes lie on top of each other, so with two of them one body meets an effector
        // through two colliders. The mass must stay 1 all the same, or the doubled push could not
        // be compared with a single one.
        for (int i = 0; i < boxes; ++i)
        {
            AddComponentOf<BoxCollider2D>(object).SetSize(Vector2f(0.2f, 0.2f));
        }
        return body;
    }

    // The velocity change of each body over one step.
    static std::vector<Vector2f> VelocityChanges(const std::vector<Rigidbody2D*>& bodies)
    {
        // All velocities are read before the one shared step, so the results belong to the same
        // step and come back in the order of the bodies. Callers step once beforehand, so that the
        // contacts already exist.
        std::vector<Vector2f> before;
        for (Rigidbody2D* body : bodies)
        {
            before.push_back(body->GetVelocity());
        }
        Step();
        std::vector<Vector2f> changes;
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            changes.push_back(bodies[i]->GetVelocity() - before[i]);
        }
        return changes;
    }

    static float Length(const Vector2f& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

    static float Dt() { return GetPhysics2DFixedDeltaTime(); }

    // Between the cases of a table: everything taken down, the fixture's world set up again.
    void Restart()
    {
        // The framework calls TearDown once more after the test body, so the last Restart has to
        // leave a world that is set up. SetUp is virtual: the falling fixture keeps its gravity
        // here. References to objects of the previous case are dead afterwards.
        TearDown();
        SetUp();
    }
};

// The empty SetUp replaces the one that zeroes gravity, so bodies fall in these tests.
class Effector2DFalling : public Effector2DTest
{
protected:
    void SetUp() override {}
};
} // namespace

TEST_F(Effector2DTest, AnAreaEffectorGivesEveryBodyOfAStepTheSameDrawnMagnitude)
{
    auto& area = MakeEffector<AreaEffector2D>(Vector2f(8, 8), true);
    // The generator is looked at before the first step, because drawing changes its state. The
    // fixed start also makes the drawn sequence the same on each run.
    const RandomGenerator& random = area.GetRandom();
    EXPECT_EQ(random.x, 0u);
    EXPECT_EQ(random.y, 1u);
    EXPECT_EQ(random.z, 0x6C078966u);
    EXPECT_EQ(random.w, 0x714ACB3Fu);
    AreaEffector2D::Settings settings;
    settings.forceMagnitude = 10.0f;
    settings.forceVariation = 5.0f;
    area.SetSettings(settings);

    Rigidbody2D& left = MakeMover(Vector3f(-1, 0, 0));
    Rigidbody2D& right = MakeMover(Vector3f(1, 2, 0));
    // The first step only creates the contact records; the push starts with the step after it.
    // Measuring this step too would give a change of zero.
    Step();
    ASSERT_EQ(area.GetContacts().size(), 2u);
    std::vector<float> magnitudes;
    for (int i = 0; i < 5; ++i)
    {
        const std::vector<Vector2f> changes = VelocityChanges({&left, &right});
        EXPECT_NEAR(changes[0].x, changes[1].x, 1e-6f);
        EXPECT_NEAR(changes[0].y, 0.0f, 1e-6f);
        // With mass 1, dividing by the step length gives back the force. Magnitude 10 and
        // variation 5 allow results from 10 to 15, so a step that draws 12 changes both velocities
        // by 12 x Dt().
        const float magnitude = changes[0].x / Dt();
        EXPECT_GE(magnitude, 10.0f - 1e-3f);
        EXPECT_LE(magnitude, 15.0f + 1e-3f);
        magnitudes.push_back(magnitude);
    }
    EXPECT_NE(magnitudes[0], magnitudes[1]) << "each step draws again";
}

// The effector is turned by a quarter turn about z and keeps its default angle of 0. A local angle
// turns with the object and pushes along +y, a global one ignores the turn and pushes along +x.
// The box is square, so the turn does not change what it covers.
TEST_F(Effector2DTest, AnAreaEffectorPushesAlongItsLocalOrGlobalAngle)
{
    struct Case
    {
        bool useGlobalAngle;
        Vector2f direction;
    };

    for (const Case& c : {Case{false, Vector2f(0, 1)}, Case{true, Vector2f(1, 0)}})
    {
        auto& area = MakeEffector<AreaEffector2D>(Vector2f(8, 8), true, Vector3f(0, 0, 0),
                                                  AboutAxis(Vector3f(0, 0, 1), 1.5707964f));
        AreaEffector2D::Settings settings;
        settings.useGlobalAngle = c.useGlobalAngle;
        area.SetSettings(settings);
        Rigidbody2D& body = MakeMover(Vector3f(0.5f, 0, 0));
        Step();
        const Vector2f change = VelocityChanges({&body})[0];
        EXPECT_NEAR(change.x, c.direction.x * 10.0f * Dt(), 1e-4f);
        EXPECT_NEAR(change.y, c.direction.y * 10.0f * Dt(), 1e-4f);
        Restart();
    }
}

// Records are kept per pair of colliders, not per body: one for the single mover and two for the
// doubled one make three. Each record applies the full force, so the doubled body gains 2 x 10 x
// Dt().
TEST_F(Effector2DTest, ABodyTouchingWithTwoCollidersIsPushedTwice)
{
    auto& area = MakeEffector<AreaEffector2D>(Vector2f(8, 8), true);
    Rigidbody2D& single = MakeMover(Vector3f(-1, 0, 0));
    Rigidbody2D& doubled = MakeMover(Vector3f(1, 0, 0), 0, 2);
    Step();
    EXPECT_EQ(area.GetContacts().size(), 3u);
    const std::vector<Vector2f> changes = VelocityChanges({&single, &doubled});
    EXPECT_NEAR(changes[0].x, 10.0f * Dt(), 1e-4f);
    EXPECT_NEAR(changes[1].x, 2.0f * changes[0].x, 1e-4f);
}

TEST_F(Effector2DTest, AnInverseSquaredPointEffectorFallsOffBeyondOneScaledUnit)
{
    auto& point = MakeEffector<PointEffector2D>(Vector2f(6, 6), true);
    PointEffector2D::Settings settings;
    // At distance 0.5 a plain inverse square would give 10 / 0.25 = 40, but the near mover must
    // get 10, as distances below one count as one. At distance 2 the far mover gets 10 / 4 = 2.5.
    settings.forceMagnitude = 10.0f;
    settings.forceMode = kEffectorForceInverseSquared;
    point.SetSettings(settings);
    Rigidbody2D& near = MakeMover(Vector3f(0.5f, 0, 0));
    Rigidbody2D& far = MakeMover(Vector3f(0, 2, 0));
    Step();
    const std::vector<Vector2f> changes = VelocityChanges({&near, &far});
    // Pushed away from the effector's position: full strength within one unit, a quarter at two.
    EXPECT_NEAR(changes[0].x, 10.0f * Dt(), 1e-4f);
    EXPECT_NEAR(changes[0].y, 0.0f, 1e-5f);
    EXPECT_NEAR(changes[1].x, 0.0f, 1e-5f);
    EXPECT_NEAR(changes[1].y, 2.5f * Dt(), 1e-4f);
}

TEST_F(Effector2DTest, StoredSettingsAreRepairedAndOldNamesRead)
{
    struct Case
    {
        const char* what;
        std::function<void()> check;
    };

    // Repairs differ by field. Force mode 7 goes to the last mode, while a bad target or source
    // falls back to the rigid body. Numbers are clamped, not wrapped: an angle of 400 becomes
    // 359.9999 and not 40, a drag of -1 becomes 0, a variance of 100 becomes 89.9999 and a force
    // scale of 3 becomes 1.
    const Case cases[] = {
        {"a force mode past the last becomes inverse squared",
         []
         {
             auto* point = NewEffector<PointEffector2D>();
             PointEffector2D::Settings settings;
             settings.forceMode = 7;
             settings.forceTarget = 5;
             settings.forceSource = 9;
             settings.distanceScale = 0.0f;
             point->SetSettings(settings);
             point->CheckConsistency();
             EXPECT_EQ(point->GetSettings().forceMode, kEffectorForceInverseSquared);
             EXPECT_EQ(point->GetSettings().forceTarget, kEffectorForceRigidbody);
             EXPECT_EQ(point->GetSettings().forceSource, kEffectorForceRigidbody);
             EXPECT_FLOAT_EQ(point->GetSettings().distanceScale, 0.0001f);
             DeleteObjectNow(point);
         }},
        {"area target and angle",
         []
         {
             auto* area = NewEffector<AreaEffector2D>();
             AreaEffector2D::Settings settings;
             settings.forceTarget = 5;
             settings.forceAngle = 400.0f;
             settings.drag = -1.0f;
             area->SetSettings(settings);
             area->CheckConsistency();
             EXPECT_EQ(area->GetSettings().forceTarget, kEffectorForceRigidbody);
             EXPECT_FLOAT_EQ(area->GetSettings().forceAngle, 359.9999f);
             EXPECT_EQ(area->GetSettings().drag, 0.0f);
             DeleteObjectNow(area);
         }},
        {"platform variance and surface force scale",
         []
         {
             auto* platform = NewEffector<PlatformEffector2D>();
             platform->SetSettings({true, false, false, 100.0f});
             platform->CheckConsistency();
             EXPECT_FLOAT_EQ(platform->GetSettings().sideAngleVariance, 89.9999f);
             DeleteObjectNow(platform);
             auto* surface = NewEffector<SurfaceEffector2D>();
             surface->SetSettings({1.0f, 0.0f, 3.0f, false, true, true});
             surface->CheckConsistency();
             EXPECT_EQ(surface->GetSettings().forceScale, 1.0f);
             DeleteObjectNow(surface);
         }},
        {"version-1 area data: the old direction name, global angles",
         []
         {
             auto* area = NewEffector<AreaEffector2D>();
             OldAreaRecord old;
             ReadRecord(old, "AreaEffector2D", *area);
             EXPECT_EQ(area->GetSettings().forceAngle, 45.0f);
             EXPECT_TRUE(area->GetSettings().useGlobalAngle);
             DeleteObjectNow(area);
         }},
        {"old platform switch names",
         []
         {
             auto* platform = NewEffector<PlatformEffector2D>();
             OldPlatformRecord old;
             ReadRecord(old, "PlatformEffector2D", *platform);
             EXPECT_FALSE(platform->GetSettings().useOneWay);
             EXPECT_TRUE(platform->GetSettings().useSideFriction);
             DeleteObjectNow(platform);
         }},
    };
    for (const Case& c : cases)
    {
        // Names the running case in a failure message, since the checks all sit in one test.
        SCOPED_TRACE(c.what);
        c.check();
    }
}

// One-way is decided for a whole contact, not anew in each step: a body that came in from below
// keeps passing even after it turns round, and only a new contact from above can catch it.
TEST_F(Effector2DFalling, AOneWayPlatformLetsBodiesUpThroughAndCatchesFallingOnes)
{
    struct Case
    {
        const char* what;
        float startY;
        float velocityY;
        bool endsOnTop;
    };

    // The platform spans y -0.5 to 0.5; a resting mover's centre sits 0.1 above its top.
    const Case cases[] = {
        {"jumping up from below passes, then lands on its way down", -1.5f, 12.0f, true},
        {"turning back while still inside goes on passing until the contact ends", 0.1f, 1.0f, false},
        {"a body lying on it stays", 0.61f, 0.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto& platform = MakeEffector<PlatformEffector2D>(Vector2f(6, 1), false);
        Rigidbody2D& body = MakeMover(Vector3f(0, c.startY, 0));
        body.SetVelocity(Vector2f(0, c.velocityY));
        float highest = c.startY;
        // The peak is followed step by step, because the final height cannot show whether the body
        // first went up through the platform or how far.
        for (int i = 0; i < 200; ++i)
        {
            Step();
            highest = std::max(highest, body.GetBody()->GetPosition().y);
        }
        const float y = body.GetBody()->GetPosition().y;
        if (c.endsOnTop)
        {
            EXPECT_NEAR(y, 0.6f, 0.05f);
            EXPECT_NEAR(body.GetVelocity().y, 0.0f, 0.05f);
        }
        else
        {
            // A centre below -1 puts the mover's top edge below -0.9, clear of the platform's
            // underside at -0.5, so the body has left and is not stuck inside.
            EXPECT_LT(y, -1.0f);
        }
        // Only the first case, with speed 12, gets here. A solid underside would have stopped its
        // centre near -0.6, so a peak above 3 proves that it passed.
        if (c.velocityY > 5.0f)
        {
            EXPECT_GT(highest, 3.0f);
        }
        EXPECT_TRUE(platform.GetContacts().empty()) << "a platform keeps no records";
        Restart();
    }
}

TEST_F(Effector2DFalling, ASurfaceEffectorDrivesARestingBodyTowardsItsSpeed)
{
    auto& surface = MakeEffector<SurfaceEffector2D>(Vector2f(20, 1), false);
    SurfaceEffector2D::Settings settings;
    settings.speed = 1.0f;
    settings.forceScale = 0.1f;
    // Contact friction would also act along the surface and disturb the impulse that is measured
    // below.
    settings.useFriction = false;
    surface.SetSettings(settings);
    Rigidbody2D& body = MakeMover(Vector3f(0, 0.6f, 0));
    // The body starts at its resting height. These steps let the contact form and the drive begin,
    // but leave the body well short of its speed, so that the next step still has a change to
    // measure.
    Step(10);
    ASSERT_EQ(surface.GetContacts().size(), 1u);
    const float before = body.GetVelocity().x;
    Step();
    // One step's impulse is 0.1 x mass x (1 - v.x) along the surface.
    EXPECT_NEAR(body.GetVelocity().x - before, 0.1f * (1.0f - before), 1e-3f);
    // Each step closes a tenth of the gap to speed 1: at 0.6 the change is 0.04. A hundred steps
    // leave 0.9 to the power of 100 of the gap, far less than the tolerance of 0.01.
    Step(100);
    EXPECT_NEAR(body.GetVelocity().x, 1.0f, 0.01f);
    EXPECT_NEAR(body.GetBody()->GetPosition().y, 0.6f, 0.05f);
}

TEST_F(Effector2DTest, TheColliderMaskDecidesWhatTheEffectorTouches)
{
    struct Case
    {
        bool useColliderMask;
        bool maskedBodyPushed;
    };

    for (const Case& c : {Case{true, false}, Case{false, true}})
    {
        auto& area = MakeEffector<AreaEffector2D>(Vector2f(8, 8), true);
        area.SetUseColliderMask(c.useColliderMask);
        // The mask holds each layer except 8, the layer of the masked mover. It is set in both
        // cases, so only the switch decides: with it on, one contact is recorded, with it off,
        // two. Both are set before the first step, when the contacts form.
        area.SetColliderMask(~(1u << 8));
        Rigidbody2D& masked = MakeMover(Vector3f(-1, 0, 0), 8);
        Rigidbody2D& other = MakeMover(Vector3f(1, 0, 0), 0);
        Step();
        EXPECT_EQ(area.GetContacts().size(), c.maskedBodyPushed ? 2u : 1u);
        const std::vector<Vector2f> changes = VelocityChanges({&masked, &other});
        EXPECT_NEAR(changes[0].x, c.maskedBodyPushed ? 10.0f * Dt() : 0.0f, 1e-4f);
        EXPECT_NEAR(changes[1].x, 10.0f * Dt(), 1e-4f);
        Restart();
    }
}

TEST_F(Effector2DTest, AConstantForceMovesOnlyDynamicBodiesAndWakesThem)
{
    struct Case
    {
        const char* what;
        bool kinematic;
        bool asleep;
    };

    const Case cases[] = {
        {"kinematic", true, false},
        {"sleeping dynamic", false, true},
        {"awake dynamic", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Vorla::GameObject& object = MakeObject("pushed");
        auto& constant = AddComponentOf<ConstantForce2D>(object);
        // The test adds no rigid body itself; adding the constant force has to create one on the
        // same object.
        auto* body = static_cast<Rigidbody2D*>(object.FindComponentOfExactClass(Rigidbody2D::kClassID));
        ASSERT_NE(body, nullptr) << "the constant force brings its rigid body";
        EXPECT_TRUE(constant.IsInFixedUpdateList());
        ConstantForce2D::Settings settings;
        settings.force = Vector2f(1.0f, 0.0f);
        settings.relativeForce = Vector2f(0.0f, 2.0f);
        settings.torque = 90.0f;
        constant.SetSettings(settings);
        body->SetIsKinematic(c.kinematic);
        if (c.asleep)
        {
            // Box2D clears a body's velocity and its pending forces when it is put to sleep, so
            // this has to come before FixedUpdate.
            body->GetBody()->SetAwake(false);
        }
        // Called by hand and before the step, which then uses up the force. The expected velocity
        // is that of a single application, so a second call in the same step would double it.
        constant.FixedUpdate();
        Step();
        EXPECT_EQ(body->GetBody()->IsAwake(), true);
        if (c.kinematic)
        {
            EXPECT_EQ(body->GetVelocity(), Vector2f(0, 0));
            EXPECT_EQ(body->GetAngularVelocity(), 0.0f);
        }
        else
        {
            // The object is not turned when the force is applied, so the relative force points
            // along world y and the two forces stay apart: 1 on x and 2 on y. For the torque only
            // the sign is checked, as its effect also depends on the body's inertia.
            EXPECT_NEAR(body->GetVelocity().x, 1.0f * Dt(), 1e-5f);
            EXPECT_NEAR(body->GetVelocity().y, 2.0f * Dt(), 1e-5f);
            EXPECT_GT(body->GetAngularVelocity(), 0.0f);
        }
        constant.SetEnabled(false);
        EXPECT_FALSE(constant.IsInFixedUpdateList());
        Restart();
    }
}

TEST_F(Effector2DTest, RecordsEndWithTheirBodiesAndAnEffectorGoesWithoutTrace)
{
    auto& area = MakeEffector<AreaEffector2D>(Vector2f(8, 8), true);
    Rigidbody2D& leaving = MakeMover(Vector3f(-1, 0, 0));
    Rigidbody2D& staying = MakeMover(Vector3f(1, 0, 0));
    Step();
    ASSERT_EQ(area.GetContacts().size(), 2u);
    // A destroyed body's contacts end before the library frees them, and their records with them.
    DestroyGameObject(*leaving.GetGameObjectPtr());
    // The count is checked before any further step, so the record has to go during the destruction
    // itself. The assert also guards the index on the next line.
    ASSERT_EQ(area.GetContacts().size(), 1u);
    EXPECT_EQ(area.GetContacts()[0].otherBody, staying.GetBody());
    Step();

    // Two steps have run, but the first only made the records, so the body has been pushed once.
    EXPECT_NEAR(staying.GetVelocity().x, 10.0f * Dt(), 1e-4f);

    // The game object is fetched first, because the effector cannot be asked for it once
    // destroyed. Only the component goes; the object and its box live on, and the box must have
    // dropped its link.
    Vorla::GameObject& effectorObject = *area.GetGameObjectPtr();
    DestroyObjectChecked(&area, false);
    auto* box = static_cast<Collider2D*>(effectorObject.FindComponentOfExactClass(BoxCollider2D::kClassID));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetEffector(), nullptr);
    // The contact ending later reaches no effector.
    TransformOf(staying).SetPosition(Vector3f(20, 0, 0));
    // Moving the body out of the box ends a contact that began while the effector still existed.
    // With no gravity and no push, the velocity must stay at that of the one earlier push.
    Step(2);
    EXPECT_NEAR(staying.GetVelocity().x, 10.0f * Dt(), 1e-4f) << "nothing pushes any more";
}
