// The wheel collider and its body's vehicle over the installed kit: settings and their clamps, the
// vehicle's slots, the manager's vehicle list, sprung masses, the suspension rays' filter and the
// tire model.
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Physics3D/Components/BoxCollider.h"
#include "Runtime/Physics3D/Components/PhysicMaterial.h"
#include "Runtime/Physics3D/Components/Rigidbody.h"
#include "Runtime/Physics3D/Components/WheelCollider.h"
#include "Runtime/Physics3D/tests/PhysicsTestSupport.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
class WheelColliderTest : public PhysicsSceneTest
{
protected:
    // A 1,000 kg box chassis at `position`, with its wheels to come on children.
    Rigidbody& MakeChassis(const Vector3f& position)
    {
        // The box is centred on `position` and is 0.5 high, so the underside of the chassis is
        // 0.25 below that point.
        Vorla::GameObject& object = MakeObject(position);
        auto& box = Add<BoxCollider>(object, "BoxCollider");
        box.SetSize(Vector3f(2, 0.5f, 4));
        auto& body = Add<Rigidbody>(object, "Rigidbody");
        body.SetMass(1000.0f);
        return body;
    }

    // The wheel's object is parented before the collider is added, so the collider can find the
    // body above it as it is created and take a slot in the body's vehicle.
    WheelCollider& AddWheel(Vorla::Component& parent, const Vector3f& localPosition)
    {
        Transform& parentTransform = TransformOf(parent);
        // MakeObject takes a world position, so the local point is converted first. With a chassis
        // at (0, 5, 0), local (1, -0.5, 1) becomes (1, 4.5, 1).
        Vorla::GameObject& object = MakeObject(parentTransform.TransformPoint(localPosition), &parentTransform);
        return Add<WheelCollider>(object, "WheelCollider");
    }

    // Four wheels at the corners, half a metre under the chassis centre.
    std::vector<WheelCollider*> AddCornerWheels(Rigidbody& body)
    {
        std::vector<WheelCollider*> wheels;
        for (const Vector3f corner : {Vector3f(-1, -0.5f, 1.5f), Vector3f(1, -0.5f, 1.5f), Vector3f(-1, -0.5f, -1.5f),
                                      Vector3f(1, -0.5f, -1.5f)})
        {
            wheels.push_back(&AddWheel(body, corner));
        }
        return wheels;
    }

    // `slot` is a wheel's GetWheelIndex. The body must have a vehicle, so at least one wheel has
    // to be attached before this is called.
    static float SprungMass(const Rigidbody& body, uint32_t slot)
    {
        return body.GetVehicle()->mWheelsSimData.getSuspensionData(slot).mSprungMass;
    }
};
} // namespace

// A plain TEST without the fixture: the curves and the static force function work from their
// arguments alone and need no manager or scene.
TEST(WheelTireModel, CurvesEllipseAndTorque)
{
    const WheelFrictionCurve forward{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};

    struct Case
    {
        float slip;
        float value;
    };

    // Slip 0.2 is halfway to the extremum and gives 0.625, above the 0.5 of a straight line. Slip
    // 0.6 is midway between 0.4 and 0.8 and gives the mean of 1 and 0.5. Slip 1.0 lies past the
    // asymptote and stays at 0.5. A negative slip gives the same value as its positive twin, so
    // the curve itself carries no sign.
    for (const Case c :
         {Case{0.2f, 0.625f}, Case{0.4f, 1.0f}, Case{0.6f, 0.75f}, Case{1.0f, 0.5f}, Case{-0.2f, 0.625f}})
    {
        SCOPED_TRACE(c.slip);
        EXPECT_NEAR(forward.Evaluate(c.slip), c.value, 1e-6f);
    }

    // Forward then sideways, as the vehicle hands them over.
    const WheelFrictionCurve curves[2] = {{0.4f, 1.0f, 0.8f, 0.5f, 2.0f}, {0.2f, 1.0f, 0.5f, 0.75f, 3.0f}};
    float torque = 0;
    float longForce = 0;
    float latForce = 0;
    // Starts at 1, so the zero expected below has to be written by the call.
    float align = 1;
    // Inside the ellipse: F = 0.625, L = -0.625 (k = 0.78).
    WheelCollider::ComputeTireForces(curves, 1, 0.2f, 0.1f, 0, 0, 0.5f, 2, 0, 0, 100, 9.81f, 0.1f, torque, longForce,
                                     latForce, align);
    // The load is 100, and the last field of each curve scales its own direction: 0.625 * 100 * 2
    // = 125 forward and -0.625 * 100 * 3 = -187.5 sideways. The torque is the forward force times
    // the 0.5 radius with its sign turned, -62.5.
    EXPECT_NEAR(longForce, 0.625f * 100 * 2, 1e-3f);
    EXPECT_NEAR(latForce, -0.625f * 100 * 3, 1e-3f);
    EXPECT_NEAR(torque, -longForce * 0.5f, 1e-3f);
    EXPECT_EQ(align, 0.0f);
    // Both at their extremum (k = 2): scaled back by the square root of 2, signs kept.
    WheelCollider::ComputeTireForces(curves, 1, -0.4f, -0.2f, 0, 0, 0.5f, 2, 0, 0, 100, 9.81f, 0.1f, torque, longForce,
                                     latForce, align);
    // Each direction alone would give 1, and 1 + 1 = 2 leaves the ellipse, so both shrink to about
    // 0.707. That makes about -141.4 forward, 212.1 sideways and a torque of 70.7.
    EXPECT_NEAR(longForce, -100 / std::sqrt(2.0f) * 2, 1e-2f);
    EXPECT_NEAR(latForce, 100 / std::sqrt(2.0f) * 3, 1e-2f);
    EXPECT_NEAR(torque, -longForce * 0.5f, 1e-3f);
    // Without curves the wheel gets nothing.
    WheelCollider::ComputeTireForces(nullptr, 1, 1, 1, 0, 0, 0.5f, 2, 0, 0, 100, 9.81f, 0.1f, torque, longForce,
                                     latForce, align);
    // Both variables still hold the non-zero results of the call before, so these zeros must be
    // written and not merely left alone.
    EXPECT_EQ(longForce, 0.0f);
    EXPECT_EQ(torque, 0.0f);
}

TEST_F(WheelColliderTest, SettingsClampAndReachTheLiveSlot)
{
    ReportRecorder recorder;
    Vorla::GameObject& lone = MakeObject(Vector3f(0, 0, 0));
    auto& orphan = Add<WheelCollider>(lone, "WheelCollider");
    // Adding the component may already have reported the lack of a body. Clearing here means the
    // count of one belongs to the explicit Create below.
    g_Logged.clear();
    orphan.Create(nullptr);
    EXPECT_EQ(recorder.Count("WheelCollider requires an attached Rigidbody to function.", kReportError), 1u);
    EXPECT_EQ(orphan.GetWheelIndex(), -1);
    EXPECT_EQ(orphan.GetRigidbody(), nullptr);
    orphan.SetMaterial(PPtr<PhysicMaterial>());
    EXPECT_EQ(recorder.Count("Setting the Material property is not supported for Colliders of type WheelCollider.",
                             kReportError),
              1u);
    orphan.SetMass(0.0f);
    EXPECT_FLOAT_EQ(orphan.GetMass(), 0.00001f);
    orphan.SetWheelDampingRate(0.0f);
    EXPECT_FLOAT_EQ(orphan.GetWheelDampingRate(), 0.001f);
    // The target position is a fraction of the suspension travel, and 1.5 is out of range on
    // purpose. CheckConsistency brings it down to 1.
    orphan.SetSuspensionSpring(JointSpring{1, 2, 1.5f});
    orphan.CheckConsistency();
    EXPECT_FLOAT_EQ(orphan.GetSuspensionSpring().targetPosition, 1.0f);

    Rigidbody& body = MakeChassis(Vector3f(0, 5, 0));
    WheelCollider& wheel = AddWheel(body, Vector3f(1, -0.5f, 1));
    ASSERT_EQ(wheel.GetWheelIndex(), 0);
    EXPECT_EQ(wheel.GetRigidbody(), &body);
    // A reference into the live vehicle, never fetched again in this test. The later checks
    // therefore show that the setters write into the existing slot and do not build a new vehicle.
    const VorlaPhys::VehicleWheelsSimData& sim = body.GetVehicle()->mWheelsSimData;
    EXPECT_FLOAT_EQ(sim.getWheelData(0).mRadius, 0.5f);
    EXPECT_FLOAT_EQ(sim.getWheelData(0).mMaxBrakeTorque, 1500.0f);
    EXPECT_EQ(sim.getSuspTravelDirection(0), Vector3f(0, -1, 0));
    // Rest in the middle of 0.3: centre 0.15 below the wheel's point, forces at the wheel's bottom.
    ExpectNear(sim.getWheelCentreOffset(0), Vector3f(1, -0.65f, 1) - body.GetCenterOfMass());
    // With the default radius of 0.5 the forces act at y = -0.65 - 0.5 = -1.15 in the body's
    // space, before the centre of mass is subtracted.
    ExpectNear(sim.getTireForceAppPointOffset(0), sim.getWheelCentreOffset(0) + Vector3f(0, -0.5f, 0));

    wheel.SetSuspensionSpring(JointSpring{100, 10, 0});
    // A target of 0 puts the rest point at the very bottom of the travel: no droop is left and all
    // of the 0.3 is compression. The default target in the middle splits it into 0.15 and 0.15.
    EXPECT_FLOAT_EQ(sim.getSuspensionData(0).mMaxDroop, 0.0f);
    EXPECT_FLOAT_EQ(sim.getSuspensionData(0).mMaxCompression, 0.3f);
    EXPECT_FLOAT_EQ(sim.getSuspensionData(0).mSpringStrength, 100.0f);
    // The same limits as on the lone wheel, but now the limited value, not the 0 passed in, has to
    // arrive in the slot.
    wheel.SetMass(0.0f);
    EXPECT_FLOAT_EQ(sim.getWheelData(0).mMass, 0.00001f);
    wheel.SetWheelDampingRate(0.0f);
    EXPECT_FLOAT_EQ(sim.getWheelData(0).mDampingRate, 0.001f);
    wheel.SetRadius(0.25f);
    EXPECT_FLOAT_EQ(sim.getWheelData(0).mRadius, 0.25f);
    wheel.GetGameObjectPtr()->SetLayer(6);
    EXPECT_EQ(sim.getSceneQueryFilterData(0).word0, 6u);
    // The upper sixteen bits of word2 hold the vehicle's index plus one. The first vehicle, index
    // 0, is therefore marked 1 and can be told from a zero.
    EXPECT_EQ(sim.getSceneQueryFilterData(0).word2 >> 16, uint32_t(body.GetVehicleIndex() + 1));
}

TEST_F(WheelColliderTest, SlotsAreReusedAndTheVehicleGoesWithItsLastWheel)
{
    ReportRecorder recorder;
    Rigidbody& body = MakeChassis(Vector3f(0, 5, 0));
    std::vector<WheelCollider*> wheels;
    for (int i = 0; i < 3; ++i)
    {
        wheels.push_back(&AddWheel(body, Vector3f(float(i), -0.5f, 0)));
        EXPECT_EQ(wheels.back()->GetWheelIndex(), i);
    }
    const VorlaPhys::VehicleNoDrive* vehicle = body.GetVehicle();
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(vehicle->getNbWheels(), 3u);
    EXPECT_EQ(body.GetVehicleIndex(), 0);

    // Switching a wheel off frees its slot but does not renumber the others, so wheels 0 and 2
    // keep their indices and the vehicle object stays the same.
    wheels[1]->SetEnabled(false);
    EXPECT_EQ(wheels[1]->GetWheelIndex(), -1);
    EXPECT_EQ(body.GetVehicle(), vehicle);
    EXPECT_TRUE(vehicle->mWheelsSimData.getIsWheelDisabled(1));
    WheelCollider& next = AddWheel(body, Vector3f(0, -0.5f, 2));
    // The new wheel fills the gap at 1 instead of being appended as slot 3.
    EXPECT_EQ(next.GetWheelIndex(), 1);
    EXPECT_EQ(body.GetVehicle(), vehicle);

    // `next` stands in for wheels[1], which is already off. The vehicle goes with the third of
    // these, so `vehicle` must not be dereferenced after the loop.
    for (WheelCollider* wheel : {wheels[0], &next, wheels[2]})
    {
        wheel->SetEnabled(false);
    }
    EXPECT_EQ(body.GetVehicle(), nullptr);
    EXPECT_EQ(body.GetVehicleIndex(), -1);
    EXPECT_TRUE(GetPhysicsVehicleState().vehicles.empty());

    // Twenty slots at most.
    Rigidbody& crowded = MakeChassis(Vector3f(20, 5, 0));
    for (int i = 0; i < 20; ++i)
    {
        AddWheel(crowded, Vector3f(float(i) * 0.1f, -0.5f, 0));
    }
    const VorlaPhys::VehicleNoDrive* full = crowded.GetVehicle();
    ASSERT_EQ(full->getNbWheels(), 20u);
    WheelCollider& extra = AddWheel(crowded, Vector3f(0, -0.5f, 1));
    // AddWheel has already tried to create this wheel. The list is cleared so that the single
    // report counted comes from the Create that follows.
    g_Logged.clear();
    extra.Create(nullptr);
    EXPECT_EQ(
        recorder.Count("Could not create wheel collider.  Maximum number of wheels per actor is 20.", kReportError),
        1u);
    EXPECT_EQ(extra.GetWheelIndex(), -1);
    // The refused wheel leaves the full vehicle untouched: same object, same twenty slots.
    EXPECT_EQ(crowded.GetVehicle(), full);
    EXPECT_EQ(full->getNbWheels(), 20u);
}

TEST_F(WheelColliderTest, RemovingAVehicleMovesTheLastIntoItsPlace)
{
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 3; ++i)
    {
        Rigidbody& body = MakeChassis(Vector3f(float(i) * 10, 5, 0));
        AddWheel(body, Vector3f(0, -0.5f, 0));
        bodies.push_back(&body);
        EXPECT_EQ(body.GetVehicleIndex(), i);
    }
    PhysicsVehicleState& state = GetPhysicsVehicleState();
    // The update works off the dirty list, which is how a changed vehicle index reaches the filter
    // words. Index 2 shows up as 3 << 16.
    m_Manager->UpdateVehicles(0.02f);
    EXPECT_TRUE(state.dirty.empty());
    EXPECT_EQ(bodies[2]->GetVehicle()->mWheelsSimData.getSceneQueryFilterData(0).word2, 3u << 16);

    // Index 0 becomes free and the last vehicle, index 2, moves into it, which keeps the list
    // dense without shifting index 1. Since the number of the moved vehicle changed, index 0 is
    // put on the dirty list.
    DestroyGameObject(*bodies[0]->GetGameObjectPtr());
    ASSERT_EQ(state.vehicles.size(), 2u);
    EXPECT_EQ(state.vehicles[0], bodies[2]->GetVehicle());
    EXPECT_EQ(bodies[2]->GetVehicleIndex(), 0);
    EXPECT_EQ(state.dirty, std::vector<uint32_t>{0});
    m_Manager->UpdateVehicles(0.02f);
    const VorlaPhys::VehicleNoDrive& moved = *bodies[2]->GetVehicle();
    EXPECT_EQ(moved.mWheelsSimData.getSceneQueryFilterData(0).word2, 1u << 16);
    auto* chassis = bodies[2]->GetGameObjectPtr()->FindComponentOfExactClass(BoxCollider::kClassID);
    // The chassis shape has to carry the same new number as the wheel's query. If only one of them
    // changed, the suspension rays could no longer recognise the body's own shapes.
    EXPECT_EQ(static_cast<BoxCollider*>(chassis)->GetShape()->getQueryFilterData().word2, 1u << 16);
    // Two vehicles with one wheel each remain, yet the total is 8, which is four for each vehicle,
    // so it does not count the wheels in use.
    EXPECT_EQ(state.wheelTotal, 8u);
}

TEST_F(WheelColliderTest, FourCornerWheelsCarryTheBodyOnFlatGround)
{
    Vorla::GameObject& ground = MakeObject(Vector3f(0, -0.5f, 0));
    // The box is 1 high and centred at -0.5, which puts the top of the ground at y = 0.
    Add<BoxCollider>(ground, "BoxCollider").SetSize(Vector3f(50, 1, 50));
    Rigidbody& body = MakeChassis(Vector3f(0, 1.2f, 0));
    const std::vector<WheelCollider*> wheels = AddCornerWheels(body);
    for (uint32_t slot = 0; slot < 4; ++slot)
    {
        // 1000 kg over four symmetric wheels is 250 each. This already holds before the first
        // step, so adding the wheels is enough to share out the mass.
        EXPECT_NEAR(SprungMass(body, slot), 250.0f, 1e-2f);
    }
    // 150 steps of 0.02 make 3 seconds, time for the body to settle before its height and speed
    // are read.
    for (int step = 0; step < 150; ++step)
    {
        m_Manager->FixedStep(0.02f);
    }
    const float y = TransformOf(body).GetPosition().y;
    // Above the ground on its springs: the chassis never sinks onto the wheels' bottoms or the ground.
    EXPECT_GT(y, 0.5f);
    // A wheel hangs at most 0.5 + 0.3 + 0.5 = 1.3 below the chassis centre: mounting point,
    // suspension travel and radius. Below 1.3 the wheels can reach the ground, and the start at
    // 1.2 is already within reach.
    EXPECT_LT(y, 1.3f);
    EXPECT_NEAR(body.GetVelocity().y, 0.0f, 0.1f);
    const VorlaPhys::WheelQueryResult* results = body.GetWheelQueryResults();
    for (uint32_t slot = 0; slot < 4; ++slot)
    {
        EXPECT_FALSE(results[slot].isInAir);
    }

    // A centre of mass outside the wheels: an even split.
    body.SetCenterOfMass(Vector3f(0, 0, 10));
    // A centre at z = 10 lies beyond wheels at 1.5 and -1.5, so no set of positive masses could
    // balance around it. Each slot gets 1000 / 4 instead, and without a step in between.
    for (uint32_t slot = 0; slot < 4; ++slot)
    {
        EXPECT_NEAR(SprungMass(body, slot), 250.0f, 1e-2f);
    }
}

TEST_F(WheelColliderTest, SuspensionRaysPassOwnShapesTriggersAndSwitchedOffShapes)
{
    Rigidbody& body = MakeChassis(Vector3f(0, 5, 0));
    WheelCollider& wheel = AddWheel(body, Vector3f(0, -0.5f, 0));
    Vorla::GameObject& other = MakeObject(Vector3f(0, 0, 0));
    BoxCollider& trigger = Add<BoxCollider>(other, "BoxCollider");
    Vorla::GameObject& solidObject = MakeObject(Vector3f(5, 0, 0));
    BoxCollider& solid = Add<BoxCollider>(solidObject, "BoxCollider");
    trigger.SetIsTrigger(true);

    // A copy taken once and used for all the answers below. Later changes must therefore show
    // through the shape's own data or through state the filter looks up.
    const VorlaPhys::FilterData query = body.GetVehicle()->mWheelsSimData.getSceneQueryFilterData(0);
    VorlaPhys::FilterData own = query;
    VorlaPhys::HitFlags flags = 0;
    const auto answer = [&](const VorlaPhys::FilterData& shape)
    {
        // The shape pointer is null, so the answer has to come from the two sets of filter words.
        return VehicleRaycastPreFilter(query, shape, nullptr, 0, flags);
    };
    // A shape with the query's own words has the same vehicle number, which is what marks it as
    // part of the vehicle.
    EXPECT_EQ(answer(own), VorlaPhys::QueryHitType::eNONE);
    EXPECT_EQ(answer(trigger.GetShape()->getQueryFilterData()), VorlaPhys::QueryHitType::eNONE);
    EXPECT_EQ(answer(solid.GetShape()->getQueryFilterData()), VorlaPhys::QueryHitType::eBLOCK);
    VorlaPhys::FilterData off = solid.GetShape()->getQueryFilterData();
    // The bit is set on a local copy, so the solid box itself still blocks in the steps that
    // follow.
    off.word2 |= 0x10;
    EXPECT_EQ(answer(off), VorlaPhys::QueryHitType::eNONE);
    wheel.IgnoreCollision(solid, true);
    EXPECT_EQ(answer(solid.GetShape()->getQueryFilterData()), VorlaPhys::QueryHitType::eNONE);
    // Lifted again so that the next eNONE can only come from the layer pair.
    wheel.IgnoreCollision(solid, false);
    m_Manager->IgnoreLayerCollision(0, 7, true);
    // The shape's words are read again after the move because the layer is stored in them. The
    // wheel's object stays on the layer it was created with, which the ignored pair (0, 7) takes
    // to be 0.
    solidObject.SetLayer(7);
    EXPECT_EQ(answer(solid.GetShape()->getQueryFilterData()), VorlaPhys::QueryHitType::eNONE);

    // A shape added to the body later carries the vehicle's number at once.
    Vorla::GameObject& extra = MakeObject(Vector3f(0, 5, 1), &TransformOf(body));
    BoxCollider& added = Add<BoxCollider>(extra, "BoxCollider");
    EXPECT_EQ(answer(added.GetShape()->getQueryFilterData()), VorlaPhys::QueryHitType::eNONE);
}

TEST_F(WheelColliderTest, AParentChangeMovesTheWheelToTheNewBodysVehicle)
{
    Rigidbody& first = MakeChassis(Vector3f(0, 5, 0));
    Rigidbody& second = MakeChassis(Vector3f(10, 5, 0));
    WheelCollider& wheel = AddWheel(first, Vector3f(0, -0.5f, 0));
    // A second wheel keeps the first body's vehicle alive once `wheel` has left. Without it the
    // vehicle would go with its last wheel and the check on its slot 0 would have nothing to read.
    AddWheel(first, Vector3f(1, -0.5f, 0));
    const VorlaPhys::VehicleNoDrive* vehicle = first.GetVehicle();

    // A new parent under the same body keeps the wheel where it is.
    Vorla::GameObject& holder = MakeObject(Vector3f(0, 5, 0), &TransformOf(first));
    TransformOf(wheel).SetParent(&TransformOf(*holder.GetTransform()), true);
    EXPECT_EQ(wheel.GetRigidbody(), &first);
    EXPECT_EQ(wheel.GetWheelIndex(), 0);
    EXPECT_EQ(first.GetVehicle(), vehicle);

    TransformOf(wheel).SetParent(&TransformOf(second), true);
    EXPECT_EQ(wheel.GetRigidbody(), &second);
    EXPECT_EQ(wheel.GetWheelIndex(), 0);
    ASSERT_NE(second.GetVehicle(), nullptr);
    // The wheel had index 0 in the old vehicle too, so the index alone proves little. The slot's
    // user data points back at its wheel and shows that the new vehicle really holds it.
    EXPECT_EQ(second.GetVehicle()->mWheelsDynData.getUserData(0), &wheel);
    EXPECT_TRUE(first.GetVehicle()->mWheelsSimData.getIsWheelDisabled(0));

    // A body that goes takes its wheels out of its vehicle.
    DestroyGameObject(*second.GetGameObjectPtr());
    // The wheel is a child of the destroyed object and goes with it. The one vehicle left is that
    // of `first`, held by its second wheel.
    EXPECT_EQ(GetPhysicsVehicleState().vehicles.size(), 1u);
}

TEST_F(WheelColliderTest, TheRecordHasNoMaterialOrTriggerAndLoadsIntoTheLiveSlot)
{
    Rigidbody& body = MakeChassis(Vector3f(0, 5, 0));
    // A stored damping rate reaches a new slot without its setter.
    Vorla::GameObject& loose = MakeObject(Vector3f(0, 0, 0));
    auto& loaded = Add<WheelCollider>(loose, "WheelCollider");
    loaded.SetWheelDampingRate(3.0f);
    TransformOf(loaded).SetParent(&TransformOf(body), true);
    ASSERT_EQ(loaded.GetWheelIndex(), 0);
    EXPECT_FLOAT_EQ(body.GetVehicle()->mWheelsSimData.getWheelData(0).mDampingRate, 3.0f);
    // This was the only wheel, so its vehicle goes too. The wheel added next starts a fresh one
    // and takes slot 0, which the checks at the end read.
    loaded.SetEnabled(false);

    WheelCollider& wheel = AddWheel(body, Vector3f(1, -0.5f, 1));
    wheel.SetRadius(0.4f);
    wheel.SetWheelDampingRate(2.0f);
    wheel.SetForwardFriction(WheelFrictionCurve{0.5f, 2, 1, 1, 3});
    TypeTree tree;
    GenerateTypeTree(wheel, "WheelCollider", tree, 0);
    const std::string dump = TransferTest::DumpTree(tree);
    EXPECT_EQ(dump.find("m_Material"), std::string::npos);
    EXPECT_EQ(dump.find("m_IsTrigger"), std::string::npos);
    const size_t center = dump.find("m_Center"), radius = dump.find("m_Radius"),
                 spring = dump.find("m_SuspensionSpring"), sideways = dump.find("m_SidewaysFriction"),
                 enabled = dump.find("m_Enabled");
    ASSERT_NE(center, std::string::npos);
    // A name that is not found gives npos, the largest size_t, so a missing radius, spring or
    // sideways curve would fail the comparison with the field after it.
    EXPECT_LT(center, radius);
    EXPECT_LT(radius, spring);
    EXPECT_LT(spring, sideways);
    EXPECT_LT(sideways, enabled);

    const std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { wheel.Transfer_BinaryWrite(t); });
    auto* copy = static_cast<WheelCollider*>(CreateObjectByClassID(WheelCollider::kClassID, 0, kMemBaseObject));
    // The copy starts from its defaults and has no game object, so the values set on `wheel` can
    // only reach it through the bytes.
    copy->Reset();
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { copy->Transfer_SafeRead(t); });
    EXPECT_FLOAT_EQ(copy->GetRadius(), 0.4f);
    EXPECT_FLOAT_EQ(copy->GetWheelDampingRate(), 2.0f);
    EXPECT_FLOAT_EQ(copy->GetForwardFriction().m_Stiffness, 3.0f);
    EXPECT_FLOAT_EQ(copy->GetSidewaysFriction().m_AsymptoteValue, 0.75f);
    // Not made by MakeObject, so the fixture does not know of it and the test has to delete it.
    DeleteObjectNow(copy);

    // The slot follows the settings; reset with context sends the defaults into it.
    const VorlaPhys::VehicleWheelsSimData& sim = body.GetVehicle()->mWheelsSimData;
    EXPECT_FLOAT_EQ(sim.getWheelData(0).mRadius, 0.4f);
    EXPECT_FLOAT_EQ(sim.getWheelData(0).mDampingRate, 2.0f);
    wheel.ResetWithContext();
    EXPECT_FLOAT_EQ(sim.getWheelData(0).mRadius, 0.5f);
    EXPECT_FLOAT_EQ(sim.getWheelData(0).mDampingRate, 0.25f);
    EXPECT_FLOAT_EQ(wheel.GetForwardFriction().m_Stiffness, 1.0f);
}

TEST_F(WheelColliderTest, ANewSceneLeavesNoWheelInAFreedVehicle)
{
    Rigidbody& body = MakeChassis(Vector3f(0, 5, 0));
    const std::vector<WheelCollider*> wheels = AddCornerWheels(body);
    ASSERT_NE(body.GetVehicle(), nullptr);
    PhysicsManager::DestroyScene();
    PhysicsManager::CreateScene(false);
    EXPECT_EQ(body.GetVehicle(), nullptr);
    EXPECT_EQ(body.GetVehicleIndex(), -1);
    EXPECT_TRUE(GetPhysicsVehicleState().vehicles.empty());
    for (WheelCollider* wheel : wheels)
    {
        // Each wheel must forget its slot and body along with the scene, or the next setter would
        // write into a vehicle that is gone.
        EXPECT_EQ(wheel->GetWheelIndex(), -1);
        EXPECT_EQ(wheel->GetRigidbody(), nullptr);
        // Setters only store now; a new creation joins a vehicle in the new scene.
        wheel->SetMass(30.0f);
        // The first wheel to get here makes the new vehicle and the other three join it, which
        // gives the four slots counted below.
        wheel->Create(nullptr);
    }
    ASSERT_NE(body.GetVehicle(), nullptr);
    EXPECT_EQ(body.GetVehicle()->getNbWheels(), 4u);
    // Nothing is compared after this step; it only has to run through with the rebuilt vehicle.
    m_Manager->FixedStep(0.02f);
}
