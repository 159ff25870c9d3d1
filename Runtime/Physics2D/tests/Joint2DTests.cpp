// The 2D joints: which bodies a joint ties and when it is built, its scaled anchors, the repairs
// and old records of the kinds, what each kind hands the library and how it behaves in a stepped
// world.
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Joints2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DUnits.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/tests/Physics2DTestSupport.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// T::Settings is not deduced from the call, so callers can pass a braced list such as {1.0f,
// false}. The build is asked for explicitly with the reset flag set, which for a hinge also takes
// a new rest angle instead of the one it kept.
template <class T>
void Rebuild(T& joint, const typename T::Settings& settings)
{
    joint.SetSettings(settings);
    joint.ReCreateJoint(true);
}

// Measures between the world positions of the two anchors as the bodies stand now, so it shows
// what the solver achieved and not the length the joint was asked for. The casts are there because
// the library's anchor getters are not const; nothing is written through them.
float AnchorDistance(const b2Joint& joint)
{
    return (const_cast<b2Joint&>(joint).GetAnchorB() - const_cast<b2Joint&>(joint).GetAnchorA()).Length();
}

// Old records: only the fields a test looks at; the checked read passes over the missing ones.
struct OldSliderRecord
{
    bool collideConnected = true;
    float angle = 0.0f;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        // The version is what makes the reader treat the angle as measured from the y axis, so
        // that a stored 0 comes out as 90.
        transfer.DeclareVersion(1);
        transfer.Transfer(collideConnected, "m_CollideConnected");
        // The flag takes one byte, so the stream is padded before the float. The bytes and the
        // type tree both come from this record, which keeps the padding the same in both.
        transfer.Align();
        transfer.Transfer(angle, "m_Angle");
    }
};

struct OldSuspension
{
    float dampingRatio = 0.5f;
    float frequency = 3.0f;
    // Older suspensions stored a direction where the present settings hold an angle in degrees.
    // The test fills it in before each write.
    Vector2f localAxis;

    // This struct sits as a field inside another record, so it brings its own type name for the
    // tree, while the outer record is given its class name by ReadOld.
    static const char* GetTypeString() { return "JointSuspension2D"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.DeclareVersion(1);
        transfer.Transfer(dampingRatio, "m_DampingRatio");
        transfer.Transfer(frequency, "m_Frequency");
        transfer.Transfer(localAxis, "m_LocalAxis");
    }
};

struct OldWheelRecord
{
    OldSuspension suspension;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(suspension, "m_Suspension");
    }
};

struct AnchorRecord
{
    Vector2f anchor;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(anchor, "m_Anchor");
    }
};

// Plays an old file through the checked read: the record writes its bytes, a type tree is made
// from the same record under the real class name, and the object reads those bytes with the tree
// as guide. Just the transfer runs on the object; a test that wants the repair as well must call
// CheckConsistency itself.
template <class Record, class T>
void ReadOld(Record& record, const char* className, T& object)
{
    const std::vector<uint8_t> bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { record.Transfer(t); });
    TypeTree tree;
    GenerateTypeTree(record, className, tree, 0);
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { object.Transfer_SafeRead(t); });
}

// The joint starts without a game object. Reset gives it its defaults, which stand wherever an old
// record has no field to read. The caller must either attach the joint to a game object or delete
// it with DeleteObjectNow.
template <class T>
T* NewJoint()
{
    auto* joint = static_cast<T*>(CreateObjectByClassID(T::kClassID, 0, kMemBaseObject));
    joint->Reset();
    return joint;
}

class Joint2DTest : public Physics2DTest
{
protected:
    // A dynamic body with a solid box, so that it turns and weighs as a real one does.
    Rigidbody2D& MakeSolidBody(const char* name, const Vector3f& position)
    {
        Rigidbody2D& body = MakeBody(name, position);
        // The box goes straight onto the library body and no collider component is involved, so
        // the body must already exist, which is why MakeBody comes first.
        AddBox(*body.GetBody(), 0.1f, 0.1f);
        return body;
    }
};

// Components as a scene file hands them over: on their game object, read, not yet after-loaded.
template <class T>
T& AttachAsLoaded(Vorla::GameObject& object)
{
    auto* component = static_cast<T*>(CreateObjectByClassID(T::kClassID, 0, kMemBaseObject));
    component->Reset();
    // The link is made by hand in both directions: the component learns its object here and the
    // object lists the component on the next line. AfterLoad is left to the test, which can then
    // choose the order the components wake in.
    component->SetGameObjectInternal(&object);
    object.GetComponentEntriesInternal().push_back(Vorla::ComponentEntry{T::kClassID, component});
    return *component;
}

class Joint2DWeightless : public Joint2DTest
{
protected:
    // Without gravity the spring is what moves the bob, so the measured period and length belong
    // to the joint alone.
    void SetUp() override { Settings().SetGravity(Vector2f(0.0f, 0.0f)); }
};
} // namespace

TEST_F(Joint2DTest, AJointConnectedToItsOwnBodyWarnsAndBuildsOnceTheReferenceChanges)
{
    Rigidbody2D& body = MakeBody("Looped");
    Vorla::GameObject& object = *body.GetGameObjectPtr();
    auto& hinge = AddComponentOf<HingeJoint2D>(object);
    ASSERT_NE(hinge.GetJoint(), nullptr) << "an empty reference joins the ground body";
    EXPECT_EQ(hinge.GetJoint()->GetBodyB(), GetPhysics2DGroundBody());

    hinge.SetConnectedRigidBody(PPtr<Rigidbody2D>(body.GetInstanceID()));
    // The build is run inside the capture so that its message can be counted; exactly one is
    // expected for one refused build.
    const std::string reports = CaptureReports([&] { hinge.ReCreateJoint(false); });
    EXPECT_EQ(CountOccurrences(reports, "Cannot create 2D joint on 'Looped' as it connects to itself."), 1u);
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    // The hinge was tied to the ground body a moment ago. That joint must be gone as well, or the
    // count would be 1 although the component holds no joint.
    EXPECT_EQ(GetPhysics2DWorld()->GetJointCount(), 0);

    // A disabled joint takes new anchors without building.
    hinge.SetConnectedRigidBody(PPtr<Rigidbody2D>());
    hinge.SetEnabled(false);
    hinge.SetConnectedAnchor(Vector2f(3.0f, 4.0f));
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    // Enabling is itself a trigger that builds the joint, so no ReCreateJoint is needed here, and
    // the anchor set while disabled must be picked up by this build.
    hinge.SetEnabled(true);
    ASSERT_NE(hinge.GetJoint(), nullptr);
    // On the ground body the connected anchor is a world point and is not scaled.
    TransformOf(object).SetLocalScale(Vector3f(2.0f, 2.0f, 1.0f));
    hinge.ReCreateJoint(false);
    ASSERT_NE(hinge.GetJoint(), nullptr);
    const auto* revolute = static_cast<const b2RevoluteJoint*>(hinge.GetJoint());
    // With the object's scale of 2 applied by mistake this would read (6, 8). The values pass
    // through unchanged, so they can be compared exactly.
    EXPECT_EQ(revolute->GetLocalAnchorB(), b2Vec2(3.0f, 4.0f));
}

// A joint made in the load builds the bodies it ties; colliders made before that still end on those
// bodies, not on the ground body, whatever order the load runs its components in.
TEST_F(Joint2DTest, APlainLoadPutsTheCollidersOfJointBodiesOnThoseBodies)
{
    struct Case
    {
        const char* what;
        bool connected; // the collider sits on the joint's connected body rather than its own
    };

    for (const Case c : {Case{"the joint's own body", false}, Case{"the connected body", true}})
    {
        SCOPED_TRACE(c.what);
        Vorla::GameObject& jointObject = MakeObject("Door", Vector3f(0, 0, 0));
        Vorla::GameObject& other = MakeObject("Frame", Vector3f(3, 0, 0));
        Vorla::GameObject& carrier = c.connected ? other : jointObject;
        // The collider is attached ahead of the rigidbody on its object, so when it wakes there is
        // no library body for it to sit on yet.
        auto& box = AttachAsLoaded<BoxCollider2D>(carrier);
        auto& hinge = AttachAsLoaded<HingeJoint2D>(jointObject);
        auto& ownBody = AttachAsLoaded<Rigidbody2D>(jointObject);
        auto& otherBody = AttachAsLoaded<Rigidbody2D>(other);
        // The reference is stored as an instance ID and must be set before the hinge's AfterLoad,
        // since that call looks the other body up and builds it.
        hinge.SetConnectedRigidBody(PPtr<Rigidbody2D>(otherBody.GetInstanceID()));
        Rigidbody2D& carrierBody = c.connected ? otherBody : ownBody;

        // In file order: the collider finds no body yet, the joint builds both, then the bodies wake.
        box.AfterLoad(0);
        EXPECT_EQ(box.GetBody(), GetPhysics2DGroundBody());
        hinge.AfterLoad(0);
        ASSERT_NE(hinge.GetJoint(), nullptr);
        ownBody.AfterLoad(0);
        otherBody.AfterLoad(0);

        EXPECT_EQ(box.GetAttachedRigidbody(), &carrierBody);
        EXPECT_EQ(box.GetBody(), carrierBody.GetBody());
        // The box was first made on the ground body. An empty fixture list shows that its shape
        // was moved and that no copy stayed behind to collide at the old place.
        EXPECT_EQ(GetPhysics2DGroundBody()->GetFixtureList(), nullptr);
        // Compared after both rigidbodies have run their own AfterLoad. Waking must keep the
        // library bodies the joint built early, because destroying a library body destroys the
        // joints tied to it.
        EXPECT_EQ(hinge.GetJoint()->GetBodyA(), ownBody.GetBody());
        EXPECT_EQ(hinge.GetJoint()->GetBodyB(), otherBody.GetBody());
        // Both objects go before the next case, so that its colliders and joint are checked
        // against a world without these.
        DestroyGameObject(jointObject);
        DestroyGameObject(other);
    }
}

TEST_F(Joint2DTest, AnchorsAreScaledByTheirGameObjectsLossyScale)
{
    struct Case
    {
        Vector3f ownScale;
        Vector3f connectedScale;
        b2Vec2 anchorA;
        b2Vec2 anchorB;
    };

    // Each anchor is multiplied by the scale of its own side, axis by axis. In the second case (1,
    // 1) by (-2, 3) gives (-2, 3), and (1, -2) by (4, 0.5) gives (4, -1). The sign is kept, so a
    // mirrored object mirrors its anchor.
    const Case cases[] = {
        {Vector3f(2, 3, 1), Vector3f(1, 1, 1), b2Vec2(2, 3), b2Vec2(1, -2)},
        {Vector3f(-2, 3, 1), Vector3f(4, 0.5f, 1), b2Vec2(-2, 3), b2Vec2(4, -1)},
    };
    for (const Case& c : cases)
    {
        Rigidbody2D& own = MakeBody("own");
        Rigidbody2D& other = MakeBody("other", Vector3f(5, 0, 0));
        // Scales are set before the hinge exists, so the result does not rest on a later scale
        // change reaching the joint.
        TransformOf(own).SetLocalScale(c.ownScale);
        TransformOf(other).SetLocalScale(c.connectedScale);
        auto& hinge = AddComponentOf<HingeJoint2D>(*own.GetGameObjectPtr());
        hinge.SetConnectedRigidBody(PPtr<Rigidbody2D>(other.GetInstanceID()));
        hinge.SetAnchor(Vector2f(1.0f, 1.0f));
        // No ReCreateJoint follows: the setters themselves must bring the new reference and
        // anchors to the library joint.
        hinge.SetConnectedAnchor(Vector2f(1.0f, -2.0f));
        ASSERT_NE(hinge.GetJoint(), nullptr);
        const auto* revolute = static_cast<const b2RevoluteJoint*>(hinge.GetJoint());
        EXPECT_EQ(hinge.GetJoint()->GetBodyB(), other.GetBody());
        EXPECT_EQ(revolute->GetLocalAnchorA(), c.anchorA);
        EXPECT_EQ(revolute->GetLocalAnchorB(), c.anchorB);
        // The fixture's cleanup is called by hand between cases, and the test framework calls it
        // once more at the end, so it has to cope with being run repeatedly.
        TearDown();
    }
}

TEST_F(Joint2DTest, TheConnectedBodyGoingAwayTakesTheJointWithIt)
{
    Rigidbody2D& own = MakeBody("own");
    Rigidbody2D& other = MakeBody("other", Vector3f(2, 0, 0));
    auto& distance = AddComponentOf<DistanceJoint2D>(*own.GetGameObjectPtr());
    distance.SetConnectedRigidBody(PPtr<Rigidbody2D>(other.GetInstanceID()));
    distance.ReCreateJoint(false);
    ASSERT_NE(distance.GetJoint(), nullptr);

    other.GetGameObjectPtr()->SetActive(false);
    // The library destroys a body's joints along with the body. The component must have dropped
    // its pointer by now, or it would be left pointing at freed memory.
    EXPECT_EQ(distance.GetJoint(), nullptr);
    // Built while the connected game object is inactive: nothing, and no message.
    const std::string reports = CaptureReports([&] { distance.ReCreateJoint(false); });
    EXPECT_EQ(distance.GetJoint(), nullptr);
    EXPECT_TRUE(reports.empty()) << reports;
    other.GetGameObjectPtr()->SetActive(true);
    EXPECT_EQ(distance.GetJoint(), nullptr) << "only the joint's own triggers rebuild it";
    distance.ReCreateJoint(false);
    ASSERT_NE(distance.GetJoint(), nullptr);

    // A destroyed connected body: the joint goes with it, and the next build joins the ground body.
    DestroyGameObject(*other.GetGameObjectPtr());
    EXPECT_EQ(distance.GetJoint(), nullptr);
    EXPECT_EQ(GetPhysics2DWorld()->GetJointCount(), 0);
    distance.ReCreateJoint(false);
    ASSERT_NE(distance.GetJoint(), nullptr);
    // The stored ID no longer finds a body, and this counts as an empty reference. An inactive
    // connected object is different: its body may come back, so the build above made nothing
    // instead of falling back to the ground.
    EXPECT_EQ(distance.GetJoint()->GetBodyB(), GetPhysics2DGroundBody());
    // A step after the destruction makes the solver walk the world's joints, which would trip over
    // one still tied to the dead body.
    Step();
}

TEST_F(Joint2DTest, TheKindsRepairTheirStoredSettings)
{
    struct Case
    {
        const char* what;
        // Receives a game object that already has a rigidbody and adds the joint kind it wants to
        // test.
        std::function<void(Vorla::GameObject&)> check;
    };

    const Case cases[] = {
        {"hinge limits stay as stored and reach the library in order",
         [](Vorla::GameObject& object)
         {
             auto& hinge = AddComponentOf<HingeJoint2D>(object);
             HingeJoint2D::Settings settings;
             settings.useLimits = true;
             settings.angleLimits = {90.0f, -90.0f};
             settings.motor = {2e6f, -5.0f};
             Rebuild(hinge, settings);
             // The joint has already been built when the repair is called. The component keeps 90
             // and -90 in the order they were given, while the build hands the library the smaller
             // one as the lower limit.
             hinge.CheckConsistency();
             EXPECT_EQ(hinge.GetSettings().angleLimits.lowerAngle, 90.0f);
             EXPECT_EQ(hinge.GetSettings().angleLimits.upperAngle, -90.0f);
             // Of the motor's {2e6, -5}, the speed is cut to 1e6 and the negative force is raised
             // to 0.
             EXPECT_EQ(hinge.GetSettings().motor.motorSpeed, 1e6f);
             EXPECT_EQ(hinge.GetSettings().motor.maximumMotorForce, 0.0f);
             const auto* revolute = static_cast<const b2RevoluteJoint*>(hinge.GetJoint());
             // The stored degrees reach the library as radians: 90 degrees is 1.5707963.
             EXPECT_NEAR(revolute->GetLowerLimit(), -1.5707963f, 1e-6f);
             EXPECT_NEAR(revolute->GetUpperLimit(), 1.5707963f, 1e-6f);
         }},
        {"slider upper limit is raised to the lower one",
         [](Vorla::GameObject& object)
         {
             auto& slider = AddComponentOf<SliderJoint2D>(object);
             SliderJoint2D::Settings settings;
             // Unlike the hinge's angles, reversed translation limits are not swapped: {5, 2}
             // becomes {5, 5}, which pins the slider at 5.
             settings.translationLimits = {5.0f, 2.0f};
             slider.SetSettings(settings);
             slider.CheckConsistency();
             EXPECT_EQ(slider.GetSettings().translationLimits.lowerTranslation, 5.0f);
             EXPECT_EQ(slider.GetSettings().translationLimits.upperTranslation, 5.0f);
         }},
        {"distance 0 becomes the shortest distance",
         [](Vorla::GameObject& object)
         {
             auto& distance = AddComponentOf<DistanceJoint2D>(object);
             distance.SetSettings({0.0f, false});
             distance.CheckConsistency();
             EXPECT_FLOAT_EQ(distance.GetSettings().distance, 0.005f);
         }},
        {"spring damping ratio to 1 and a NaN frequency to its default",
         [](Vorla::GameObject& object)
         {
             auto& spring = AddComponentOf<SpringJoint2D>(object);
             // The fields are distance, damping ratio and frequency. The ratio 3 is cut to 1. The
             // NaN needs a test of its own in the repair, because it compares false with both ends
             // of a range, and it takes the default frequency 1.
             spring.SetSettings({2.0f, 3.0f, kNaN});
             spring.CheckConsistency();
             EXPECT_EQ(spring.GetSettings().dampingRatio, 1.0f);
             EXPECT_EQ(spring.GetSettings().frequency, 1.0f);
         }},
        {"wheel suspension",
         [](Vorla::GameObject& object)
         {
             auto& wheel = AddComponentOf<WheelJoint2D>(object);
             WheelJoint2D::Settings settings;
             // The fields are damping ratio, frequency and angle: -1 is raised to 0, 2e6 is cut to
             // 1e6, and the NaN angle falls back to 90 degrees, which is straight up in the body's
             // own frame.
             settings.suspension = {-1.0f, 2e6f, kNaN};
             wheel.SetSettings(settings);
             wheel.CheckConsistency();
             EXPECT_EQ(wheel.GetSettings().suspension.dampingRatio, 0.0f);
             EXPECT_EQ(wheel.GetSettings().suspension.frequency, 1e6f);
             EXPECT_EQ(wheel.GetSettings().suspension.angle, 90.0f);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.check(*MakeBody("repaired").GetGameObjectPtr());
        TearDown();
    }
}

TEST_F(Joint2DTest, OldRecordsAndNonFiniteAnchorsLoadRepaired)
{
    // Version-1 sliders measured from the body's y axis; the collide flag had another name.
    auto* slider = NewJoint<SliderJoint2D>();
    OldSliderRecord oldSlider;
    ReadOld(oldSlider, "SliderJoint2D", *slider);
    EXPECT_EQ(slider->GetSettings().angle, 90.0f);
    // The flag was written as m_CollideConnected, so it can arrive here only if the reader still
    // knows the old name.
    EXPECT_TRUE(slider->GetJointFields().enableCollision);

    Rigidbody2D& body = MakeBody("slider");
    // Attaching hands the slider over to the game object, so it is not deleted at the end as the
    // wheels and the hinge are.
    body.GetGameObjectPtr()->AttachComponent(*slider);
    slider->ReCreateJoint(false);
    ASSERT_NE(slider->GetJoint(), nullptr);
    // An angle of 90 degrees gives the axis (cos 90, sin 90), which is (0, 1). The cosine comes
    // out as a tiny number rather than 0 in float, hence the tolerance.
    const b2Vec2 axis = static_cast<const b2PrismaticJoint*>(slider->GetJoint())->GetLocalAxisA();
    EXPECT_NEAR(axis.x, 0.0f, 1e-6f);
    EXPECT_NEAR(axis.y, 1.0f, 1e-6f);
    EXPECT_TRUE(slider->GetJoint()->GetCollideConnected());

    struct AxisCase
    {
        Vector2f axis;
        float angle;
    };

    // The angle is that of the old axis from the x axis: (0, 1) gives 90, (1, 0) gives 0 and (-1,
    // 0) gives 180. An axis with a NaN must still end at a usable angle, here 90.
    for (const AxisCase& c : {AxisCase{Vector2f(0, 1), 90.0f}, AxisCase{Vector2f(1, 0), 0.0f},
                              AxisCase{Vector2f(-1, 0), 180.0f}, AxisCase{Vector2f(kNaN, 1), 90.0f}})
    {
        auto* wheel = NewJoint<WheelJoint2D>();
        OldWheelRecord old;
        old.suspension.localAxis = c.axis;
        ReadOld(old, "WheelJoint2D", *wheel);
        EXPECT_NEAR(wheel->GetSettings().suspension.angle, c.angle, 1e-4f);
        // The conversion of the axis must leave the rest of the suspension as it was read.
        EXPECT_EQ(wheel->GetSettings().suspension.frequency, 3.0f);
        DeleteObjectNow(wheel);
    }

    auto* hinge = NewJoint<HingeJoint2D>();
    AnchorRecord anchors;
    anchors.anchor = Vector2f(kNaN, 0.0f);
    ReadOld(anchors, "HingeJoint2D", *hinge);
    // The read alone is not expected to mend the anchor, so the repair is called here; it turns
    // (NaN, 0) into (0, 0).
    hinge->CheckConsistency();
    EXPECT_EQ(hinge->GetAnchors().anchor, Vector2f(0, 0));
    DeleteObjectNow(hinge);
}

TEST_F(Joint2DTest, MotorsTakeDegreesPerSecond)
{
    // Gravity is off so that the motor is the one thing turning the wheel.
    Settings().SetGravity(Vector2f(0.0f, 0.0f));
    Rigidbody2D& wheel = MakeSolidBody("wheel", Vector3f(0, 0, 0));
    auto& hinge = AddComponentOf<HingeJoint2D>(*wheel.GetGameObjectPtr());
    HingeJoint2D::Settings settings;
    settings.useMotor = true;
    // The speed of 180 degrees per second is 3.1415927 radians per second, and the force is ample
    // for bringing so small a box to that speed within the ten steps.
    settings.motor = {180.0f, 10000.0f};
    Rebuild(hinge, settings);
    Step(10);
    // The motor drives the ground relative to the wheel, so the wheel itself turns backwards.
    EXPECT_NEAR(wheel.GetBody()->GetAngularVelocity(), -3.1415927f, 1e-3f);

    // Placed 3 units away so that the carriage does not touch the turning wheel.
    Rigidbody2D& carriage = MakeSolidBody("carriage", Vector3f(3, 0, 0));
    auto& slider = AddComponentOf<SliderJoint2D>(*carriage.GetGameObjectPtr());
    SliderJoint2D::Settings sliding;
    sliding.useMotor = true;
    sliding.motor = {100.0f, 10000.0f};
    Rebuild(slider, sliding);
    ASSERT_NE(slider.GetJoint(), nullptr);
    // The slider's speed goes through the same conversion as the hinge's, although it moves along
    // a line: 100 times pi / 180 is 1.7453292.
    EXPECT_NEAR(static_cast<const b2PrismaticJoint*>(slider.GetJoint())->GetMotorSpeed(), 1.7453292f, 1e-5f);
}

TEST_F(Joint2DTest, AHingeKeepsItsFirstRestAngleAcrossRebuilds)
{
    Rigidbody2D& body = MakeSolidBody("door", Vector3f(0, 0, 0));
    auto& hinge = AddComponentOf<HingeJoint2D>(*body.GetGameObjectPtr());
    ASSERT_NE(hinge.GetJoint(), nullptr);
    EXPECT_FLOAT_EQ(static_cast<const b2RevoluteJoint*>(hinge.GetJoint())->GetReferenceAngle(), 0.0f);

    // Turned from outside while playing: rebuilt, keeping the angle it was first built with.
    TransformOf(body).SetRotation(AboutAxis(Vector3f(0, 0, 1), 0.5f));
    // The library measures the joint angle, and so the limits, from the reference angle. Had this
    // rebuild taken the present pose as rest, a door turned by half a radian would have its limits
    // shifted by as much.
    ASSERT_NE(hinge.GetJoint(), nullptr);
    EXPECT_FLOAT_EQ(static_cast<const b2RevoluteJoint*>(hinge.GetJoint())->GetReferenceAngle(), 0.0f);
    hinge.SetEnabled(false);
    hinge.SetEnabled(true);
    ASSERT_NE(hinge.GetJoint(), nullptr);
    // Disabling destroys the library joint, so the first angle has to be kept in the component to
    // outlive it.
    EXPECT_FLOAT_EQ(static_cast<const b2RevoluteJoint*>(hinge.GetJoint())->GetReferenceAngle(), 0.0f);
    // A rebuild that asks for a reset takes the bodies' present relative angle.
    hinge.ReCreateJoint(true);
    // The reference is the angle of body B minus that of body A. B is the ground at 0 and A is the
    // door at 0.5, which gives -0.5.
    EXPECT_NEAR(static_cast<const b2RevoluteJoint*>(hinge.GetJoint())->GetReferenceAngle(), -0.5f, 1e-5f);
}

TEST_F(Joint2DTest, AWheelIsOnlyBuiltAgainstAConnectedBody)
{
    Rigidbody2D& car = MakeSolidBody("car", Vector3f(0, 0, 0));
    Rigidbody2D& tyre = MakeSolidBody("tyre", Vector3f(0, -1, 0));
    auto& wheel = AddComponentOf<WheelJoint2D>(*tyre.GetGameObjectPtr());
    // The other kinds join the ground body when the reference is empty. A wheel builds nothing
    // then, and does so silently, since an unset reference is not reported.
    std::string reports = CaptureReports([&] { wheel.ReCreateJoint(false); });
    EXPECT_EQ(wheel.GetJoint(), nullptr);
    EXPECT_TRUE(reports.empty()) << reports;

    wheel.SetConnectedRigidBody(PPtr<Rigidbody2D>(car.GetInstanceID()));
    wheel.ReCreateJoint(false);
    ASSERT_NE(wheel.GetJoint(), nullptr);
    const auto* joint = static_cast<const b2WheelJoint*>(wheel.GetJoint());
    // The default suspension angle of 90 degrees becomes the axis (0, 1) of the tyre, which is
    // body A because it carries the component.
    EXPECT_NEAR(joint->GetLocalAxisA().y, 1.0f, 1e-6f);
    EXPECT_GT(joint->GetStiffness(), 0.0f) << "the suspension's frequency becomes a stiffness";
}

TEST_F(Joint2DTest, DistanceJointsHoldOrLimitTheDistance)
{
    struct Case
    {
        const char* what;
        bool maxDistanceOnly;
        Vector3f start;
        float firstStepBelow; // the distance after one step stays below this
    };

    // The anchor on the ground is at the origin, so the start position gives the first distance.
    // The pendulum starts at its full length of 1. The other bob starts at 0.5 and must still be
    // below 0.6 after one step, where a rigid joint would already have pushed it out towards 1.
    const Case cases[] = {
        {"rigid: a pendulum keeps its length", false, Vector3f(1, 0, 0), 1.01f},
        {"max only: a body starting closer falls freely, then hangs", true, Vector3f(0, -0.5f, 0), 0.6f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rigidbody2D& bob = MakeSolidBody("bob", c.start);
        auto& joint = AddComponentOf<DistanceJoint2D>(*bob.GetGameObjectPtr());
        Rebuild(joint, {1.0f, c.maxDistanceOnly});
        ASSERT_NE(joint.GetJoint(), nullptr);
        Step();
        EXPECT_LT(AnchorDistance(*joint.GetJoint()), c.firstStepBelow);
        // Both start outside what the bob can reach, so the first pass of the loop replaces them.
        float longest = 0.0f;
        float shortest = 10.0f;
        for (int i = 0; i < 100; ++i)
        {
            Step();
            longest = std::max(longest, AnchorDistance(*joint.GetJoint()));
            shortest = std::min(shortest, AnchorDistance(*joint.GetJoint()));
        }
        EXPECT_LT(longest, 1.01f);
        // Without this check a bob that never came to the end of its reach would pass as well.
        EXPECT_GT(longest, 0.99f);
        // A joint with just a maximum starts at about half the length and may be shorter at will,
        // so the lower bound is checked for the rigid one alone.
        if (!c.maxDistanceOnly)
        {
            EXPECT_GT(shortest, 0.99f);
        }
        TearDown();
    }
}

TEST_F(Joint2DWeightless, ASpringOscillatesAtItsFrequencyAndIsRigidAtZero)
{
    Rigidbody2D& bob = MakeSolidBody("bob", Vector3f(1.5f, 0, 0));
    auto& spring = AddComponentOf<SpringJoint2D>(*bob.GetGameObjectPtr());
    // Rest length 1, no damping, 2 swings per second. The bob starts at 1.5, so the spring is
    // stretched by 0.5 and the swing begins inwards.
    Rebuild(spring, {1.0f, 0.0f, 2.0f});
    ASSERT_NE(spring.GetJoint(), nullptr);
    // Time between the first two passes through the rest length going outwards.
    std::vector<int> outwardPasses;
    float previous = AnchorDistance(*spring.GetJoint()) - 1.0f;
    // Stops at the second outward pass or after 100 steps, so a spring that does not swing fails
    // the size check below instead of looping for ever.
    for (int i = 1; i <= 100 && outwardPasses.size() < 2; ++i)
    {
        Step();
        const float now = AnchorDistance(*spring.GetJoint()) - 1.0f;
        // Counts a change from shorter to at least the rest length. The inward passes have the
        // opposite sign change and are left out, so two entries are one whole period apart.
        if (previous < 0.0f && now >= 0.0f)
        {
            outwardPasses.push_back(i);
        }
        previous = now;
    }
    ASSERT_EQ(outwardPasses.size(), 2u);
    const float period = float(outwardPasses[1] - outwardPasses[0]) * GetPhysics2DFixedDeltaTime();
    // At 2 swings per second the period is 0.5 s. Passes are noted in whole steps, so the measured
    // time can be off by up to about a step either way.
    EXPECT_NEAR(period, 0.5f, 0.06f);

    // A frequency of 0 asks for a rigid rod instead of a spring without force.
    Rebuild(spring, {1.0f, 0.0f, 0.0f});
    // The swing's leftover speed is removed and 20 steps are given to bring the bob to length 1,
    // wherever in its swing the loop above stopped.
    bob.SetVelocity(Vector2f(0.0f, 0.0f));
    Step(20);
    // Pushes both along the rod and across it; the bob may circle, but its distance must not give.
    bob.SetVelocity(Vector2f(3.0f, 1.0f));
    for (int i = 0; i < 30; ++i)
    {
        Step();
        EXPECT_NEAR(AnchorDistance(*spring.GetJoint()), 1.0f, 0.02f);
    }
}

// A spring this weak once made the library's soft constraint divide by an underflowed product: its
// impulses came out NaN and reached the ground body, which every later joint without a connected
// body then shared.
TEST_F(Joint2DTest, SpringsTooWeakToActAreLeftOutAndTheGroundStaysWhereItIs)
{
    // Its square is about 1.1e-39, below the smallest normal float of about 1.18e-38, and a
    // spring's stiffness goes with the square of its frequency.
    constexpr float kTiny = 3.37e-20f;

    struct Case
    {
        const char* what;
        // Returns the base type, so that one loop can check springs and wheels alike.
        std::function<Joint2D&(Rigidbody2D& body, Rigidbody2D& other)> make;
    };

    const Case cases[] = {
        {"a spring to the ground",
         [](Rigidbody2D& body, Rigidbody2D&) -> Joint2D&
         {
             auto& spring = AddComponentOf<SpringJoint2D>(*body.GetGameObjectPtr());
             Rebuild(spring, {1.0f, kTiny, kTiny});
             return spring;
         }},
        {"a spring to a body",
         [](Rigidbody2D& body, Rigidbody2D& other) -> Joint2D&
         {
             auto& spring = AddComponentOf<SpringJoint2D>(*body.GetGameObjectPtr());
             spring.SetConnectedRigidBody(PPtr<Rigidbody2D>(other.GetInstanceID()));
             Rebuild(spring, {1.0f, kTiny, kTiny});
             return spring;
         }},
        {"a wheel's suspension",
         [](Rigidbody2D& body, Rigidbody2D& other) -> Joint2D&
         {
             auto& wheel = AddComponentOf<WheelJoint2D>(*body.GetGameObjectPtr());
             wheel.SetConnectedRigidBody(PPtr<Rigidbody2D>(other.GetInstanceID()));
             WheelJoint2D::Settings settings;
             settings.suspension.frequency = kTiny;
             settings.suspension.dampingRatio = kTiny;
             Rebuild(wheel, settings);
             return wheel;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rigidbody2D& body = MakeSolidBody("body", Vector3f(1.5f, 0, 0));
        Rigidbody2D& other = MakeSolidBody("other", Vector3f(0, 0.5f, 0));
        Joint2D& joint = c.make(body, other);
        ASSERT_NE(joint.GetJoint(), nullptr);
        // A spring is built as the library's distance joint and a wheel as its wheel joint. Each
        // has its own GetStiffness, so the type must be known before the cast.
        const b2JointType type = joint.GetJoint()->GetType();
        const float stiffness = type == e_distanceJoint
                                    ? static_cast<b2DistanceJoint*>(joint.GetJoint())->GetStiffness()
                                    : static_cast<b2WheelJoint*>(joint.GetJoint())->GetStiffness();
        // Exactly 0, not merely small: the joint is still built, but its soft part is left out, so
        // the solver has no tiny product to divide by.
        EXPECT_EQ(stiffness, 0.0f);
        Step(10);
        const b2Body* ground = GetPhysics2DGroundBody();
        // Compared exactly because the ground body has no reason to move at all. A NaN fails here
        // too, since it equals nothing.
        EXPECT_EQ(ground->GetPosition().x, 0.0f);
        EXPECT_EQ(ground->GetPosition().y, 0.0f);
        EXPECT_EQ(ground->GetAngle(), 0.0f);
        for (const Rigidbody2D* moving : {&body, &other})
        {
            EXPECT_TRUE(std::isfinite(moving->GetBody()->GetPosition().x));
            EXPECT_TRUE(std::isfinite(moving->GetBody()->GetPosition().y));
        }
        TearDown();
    }
}

namespace
{
// Rebuilds the joint from inside the world step, where the library refuses to make or destroy joints.
class RebuildInsideStep final : public b2ContactListener
{
public:
    // The listener holds a reference and does not own the joint, so it must not outlive the
    // component.
    explicit RebuildInsideStep(Joint2D& joint)
        : m_Joint(joint)
    {
    }

    void BeginContact(b2Contact*) override
    {
        // The library calls this while it is stepping and the world is locked, so the rebuild can
        // neither destroy the old joint nor create a new one.
        m_Joint.ReCreateJoint(false);
        // Lets the test prove that the rebuild was really tried inside a step; with no contact the
        // joint would be unchanged for the wrong reason.
        ++calls;
    }

    int calls = 0;

private:
    Joint2D& m_Joint;
};
} // namespace

TEST_F(Joint2DTest, ALockedWorldLeavesTheJointAsItWasForTheNextTrigger)
{
    Rigidbody2D& body = MakeSolidBody("falling", Vector3f(0, 0.3f, 0));
    AddGroundBox(2.0f, 0.2f, Vector2f(0, 0));
    auto& hinge = AddComponentOf<HingeJoint2D>(*body.GetGameObjectPtr());
    // Joined bodies only touch when the joint lets them collide.
    hinge.SetEnableCollision(true);
    hinge.SetAnchor(Vector2f(0.0f, 5.0f));
    // Taken after the two setters, since they may replace the library joint and the comparison
    // below is by pointer.
    const b2Joint* built = hinge.GetJoint();
    ASSERT_NE(built, nullptr);

    RebuildInsideStep listener(hinge);
    GetPhysics2DWorld()->SetContactListener(&listener);
    Step();
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(hinge.GetJoint(), built) << "the joint the step could not destroy is still the component's";
    EXPECT_EQ(GetPhysics2DWorld()->GetJointCount(), 1);

    // Without a joint, a build inside the step is refused and the next trigger builds it.
    hinge.DestroyJoint(false);
    // The library reports a contact when it begins, not while it lasts. Moving the body away for
    // one step ends the contact, so bringing it back starts a second one and the callback runs
    // again.
    TransformOf(body).SetPosition(Vector3f(10, 10, 0));
    Step();
    TransformOf(body).SetPosition(Vector3f(0, 0.3f, 0));
    Step();
    EXPECT_EQ(listener.calls, 2);
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    EXPECT_EQ(GetPhysics2DWorld()->GetJointCount(), 0);
    // The world keeps just a pointer to its listener, and this one is a local variable. The
    // regular listener is put back before it goes out of scope.
    GetPhysics2DWorld()->SetContactListener(&GetPhysics2DCollisionListener().GetLibraryListener());
    hinge.ReCreateJoint(false);
    EXPECT_NE(hinge.GetJoint(), nullptr);
}

TEST_F(Joint2DTest, AnAnchorBeyondTheShapeRangeBuildsNoJoint)
{
    Rigidbody2D& body = MakeSolidBody("far", Vector3f(0, 0, 0));
    auto& hinge = AddComponentOf<HingeJoint2D>(*body.GetGameObjectPtr());
    // Still a finite float, whose largest value is about 3.4e38, so it is the range check and not
    // a test for NaN or infinity that must refuse it.
    hinge.SetAnchor(Vector2f(3e38f, 1.0f));
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    hinge.SetAnchor(Vector2f(1.0f, 1.0f));
    hinge.ReCreateJoint(false);
    ASSERT_NE(hinge.GetJoint(), nullptr);
    // The anchor (1, 1) becomes (1e30, 1) when scaled. Range has to be judged after scaling, as
    // the stored anchor is an ordinary one.
    TransformOf(body).SetLocalScale(Vector3f(1e30f, 1.0f, 1.0f));
    EXPECT_EQ(hinge.GetJoint(), nullptr) << "a rescale rebuilds the joint with the scaled anchors";
}

// Sliders built far from what their settings ask: anchors off the axis, limits far past the present
// translation, equal limits away from 0, the largest values the repair keeps. The bodies come onto
// the slider step by step and every pose stays finite.
TEST_F(Joint2DTest, ASliderBuiltFarFromItsLimitsComesOntoThemStepByStep)
{
    enum class Connected
    {
        Ground,
        Dynamic,
        Kinematic
    };

    struct Case
    {
        const char* what;
        Vector2f anchor;
        Vector2f connectedAnchor;
        float angle;
        JointTranslationLimits2D limits;
        Connected connected;
        bool useMotor;
        bool reachable; // within 60 steps
    };

    // The first slider starts with a translation of 0.4, the offset between the bodies along x,
    // and must reach 2, which 60 steps allow. The second starts at 2.1 - 1 = 1.1 with a lower
    // limit of 1000, so for this one and the two after it the test asks just for finite, bounded
    // motion.
    const Case cases[] = {
        {"equal limits hold the translation at their value",
         Vector2f(0, 0),
         Vector2f(0, 0),
         0.0f,
         {2.0f, 2.0f},
         Connected::Dynamic,
         false,
         true},
        {"a limit a kilometre away",
         Vector2f(1, -3),
         Vector2f(2.1f, 1),
         0.0f,
         {1000.0f, 1e6f},
         Connected::Ground,
         false,
         false},
        {"anchors a hundred metres off the axis",
         Vector2f(-100, 1),
         Vector2f(0, -100),
         33.0f,
         {0.0f, 1.0f},
         Connected::Kinematic,
         false,
         false},
        {"the largest anchors and equal limits at the largest value, with the fastest motor",
         Vector2f(1e6f, -1e6f),
         Vector2f(-1e6f, -1),
         33.0f,
         {-1e6f, -1e6f},
         Connected::Dynamic,
         true,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rigidbody2D& own = MakeBody("own", Vector3f(0, 0, 0));
        AddBox(*own.GetBody(), 0.5f, 0.5f);
        Rigidbody2D& other = MakeBody("other", Vector3f(0.4f, 0.3f, 0));
        AddBox(*other.GetBody(), 0.5f, 0.5f);
        // The second body is made in each case, also where the slider is tied to the ground; there
        // it is stepped and checked as a free body.
        other.SetIsKinematic(c.connected == Connected::Kinematic);
        auto& slider = AddComponentOf<SliderJoint2D>(*own.GetGameObjectPtr());
        if (c.connected != Connected::Ground)
        {
            slider.SetConnectedRigidBody(PPtr<Rigidbody2D>(other.GetInstanceID()));
        }
        slider.SetAnchor(c.anchor);
        slider.SetConnectedAnchor(c.connectedAnchor);
        SliderJoint2D::Settings settings;
        settings.angle = c.angle;
        settings.useLimits = true;
        settings.translationLimits = c.limits;
        settings.useMotor = c.useMotor;
        // Set in each case but acting only where useMotor is true.
        settings.motor = {1e6f, 1e6f};
        Rebuild(slider, settings);
        for (int step = 0; step < 60; ++step)
        {
            Step();
            ASSERT_NE(slider.GetJoint(), nullptr) << "step " << step;
            // A diverging library body is put back at the origin by the write-back, so the poses are
            // also held to a sane distance.
            for (const Rigidbody2D* body : {&own, &other})
            {
                const b2Body& b2 = *body->GetBody();
                ASSERT_TRUE(std::isfinite(b2.GetAngle()) && std::isfinite(b2.GetLinearVelocity().x) &&
                            std::isfinite(b2.GetLinearVelocity().y) && std::isfinite(b2.GetAngularVelocity()))
                    << "step " << step;
                // The bound lies far below the 1e6 of the largest anchors and limits, so a solver
                // that tried to close such a gap at once would be caught here.
                ASSERT_LT(b2.GetPosition().Length(), 1e4f) << "step " << step;
            }
            const auto& joint = *static_cast<const b2PrismaticJoint*>(slider.GetJoint());
            ASSERT_TRUE(std::isfinite(joint.GetJointTranslation())) << "step " << step;
            // Read from the library joint and not from the settings, so the order must hold for
            // whatever limits the component has handed over at this step.
            EXPECT_LE(joint.GetLowerLimit(), joint.GetUpperLimit());
        }
        if (c.reachable)
        {
            const auto& joint = *static_cast<const b2PrismaticJoint*>(slider.GetJoint());
            EXPECT_TRUE(joint.IsLimitEnabled());
            // For the reachable case both limits are 2, so the translation must lie between 1.98
            // and 2.02.
            EXPECT_GE(joint.GetJointTranslation(), c.limits.lowerTranslation - 0.02f);
            EXPECT_LE(joint.GetJointTranslation(), c.limits.upperTranslation + 0.02f);
        }
        TearDown();
    }
}
