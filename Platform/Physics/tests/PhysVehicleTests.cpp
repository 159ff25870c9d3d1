/*
 * Tests the kit's vehicle support: how a mass is shared out over the wheels, and whether a vehicle
 * without a drive, dropped on flat ground, settles on its springs. The drop test repeats a fixed
 * cycle of suspension raycasts, vehicle update and scene step, while a tire function of its own
 * logs each call through a global pointer. The fixture opens the vehicle SDK on top of the live
 * physics object and points that global at its own vector for the length of a test.
 */
#include "Platform/Physics/tests/PhysTestSupport.h"
#include "Runtime/Physics3D/Kit/VorlaPhysVehicles.h"

#include <map>

using namespace VorlaPhys;
using PhysTest::KitTest;

namespace
{
struct TireCall
{
    const void* shaderData;
    float tireLoad;
};

// The tire function is a plain function pointer with no slot for a recorder, so it finds the
// vector here. It must be set whenever a vehicle using RecordingTire is updated.
std::vector<TireCall>* g_TireCalls = nullptr;

// Records each call; a soft tire that only resists sliding sideways and along.
void RecordingTire(const void* shaderData, float, float longSlip, float latSlip, float, float, float, float, float,
                   float, float tireLoad, float, float, float& wheelTorque, float& longForce, float& latForce,
                   float& alignMoment)
{
    g_TireCalls->push_back(TireCall{shaderData, tireLoad});
    wheelTorque = 0.0f;
    longForce = 0.0f * longSlip;
    // The sign sets the force against the slip, and it grows with the load: a load of 2500 and a
    // slip of 0.1 give -75.
    latForce = -0.3f * tireLoad * latSlip;
    alignMoment = 0.0f;
}

TEST(VehicleSprungMasses, SplitByTheWheelsSupport)
{
    const VehicleEntries& vehicles = *GetKit()->Vehicles;
    const Vector3f corners[4] = {{1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1}};
    float masses[4] = {};
    // The 1 names the gravity axis, y, so only the x and z offsets matter here. The centre is in
    // the middle, and each wheel gets 1000 / 4.
    vehicles.VehicleComputeSprungMasses(4, corners, Vector3f::zero, 1000.0f, 1, masses);
    for (float mass : masses)
    {
        EXPECT_NEAR(mass, 250.0f, 1e-3f);
    }
    // A centre towards the front wheels loads them more; the masses still carry the whole and balance.
    vehicles.VehicleComputeSprungMasses(4, corners, Vector3f(0.0f, 0.0f, 0.5f), 1000.0f, 1, masses);
    // The centre at z 0.5 lies three quarters of the way from the rear pair (-1) to the front pair
    // (1), so the front carries 750 and the rear 250, halved per wheel.
    EXPECT_NEAR(masses[0] + masses[1] + masses[2] + masses[3], 1000.0f, 1e-2f);
    EXPECT_NEAR(masses[0], 375.0f, 1e-2f);
    EXPECT_NEAR(masses[2], 125.0f, 1e-2f);
    // Outside the support some wheel must pull down.
    vehicles.VehicleComputeSprungMasses(4, corners, Vector3f(3.0f, 0.0f, 0.0f), 1000.0f, 1, masses);
    // Balance at x 3 needs 2000 on the pair at x 1 and -1000 on the pair at x -1.
    EXPECT_LT(*std::min_element(masses, masses + 4), 0.0f);
    // With gravity along z the wheels' x and y offsets count.
    const Vector3f upright[2] = {{0, -1, 0}, {0, 3, 0}};
    vehicles.VehicleComputeSprungMasses(2, upright, Vector3f::zero, 100.0f, 2, masses);
    // The total is 100 and the moments about the centre cancel: 75 * -1 + 25 * 3 = 0. Only the
    // first two entries of `masses` are written for this call.
    EXPECT_NEAR(masses[0], 75.0f, 1e-3f);
    EXPECT_NEAR(masses[1], 25.0f, 1e-3f);
}

class VehicleTest : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        ASSERT_TRUE(kit().InitVehicleSDK(*physics));
        g_TireCalls = &tireCalls;
    }

    void TearDown() override
    {
        // The vector dies with the fixture, so the global must not keep pointing at it. The
        // vehicle SDK was opened on `physics` and is closed before the base class releases that
        // object.
        g_TireCalls = nullptr;
        kit().CloseVehicleSDK();
        KitTest::TearDown();
    }

    std::vector<TireCall> tireCalls;
};

TEST_F(VehicleTest, DroppedVehicleRestsOnItsSuspensions)
{
    const VehicleEntries& vehicles = *kit().Vehicles;
    AddStaticBox(Vector3f(0.0f, -0.5f, 0.0f), Vector3f(50.0f, 0.5f, 50.0f));
    // The ground's top is at y 0. Wheel centres hang 0.5 below the chassis centre with a radius of
    // 0.4, so the tires start 0.6 above the ground and the first updates run in the air.
    RigidDynamic* chassis = AddDynamicBox(Vector3f(0.0f, 1.5f, 0.0f), Vector3f(0.7f, 0.3f, 1.5f));
    chassis->setMass(1000.0f);
    chassis->setMassSpaceInertiaTensor(Vector3f(1000.0f, 1200.0f, 400.0f));

    const Vector3f offsets[4] = {{1, -0.5f, 1}, {-1, -0.5f, 1}, {1, -0.5f, -1}, {-1, -0.5f, -1}};
    float sprung[4];
    vehicles.VehicleComputeSprungMasses(4, offsets, Vector3f::zero, 1000.0f, 1, sprung);
    VehicleWheelsSimData data(4);
    int shaderData[4];
    for (uint32_t i = 0; i < 4; ++i)
    {
        VehicleWheelData wheel;
        wheel.mRadius = 0.4f;
        // 0.16 is the radius squared, which makes the moment 1.6; a new radius must be carried
        // into this line too.
        wheel.mMOI = 0.5f * 20.0f * 0.16f;
        data.setWheelData(i, wheel);
        VehicleSuspensionData suspension;
        suspension.mSpringStrength = 35000.0f;
        suspension.mSpringDamperRate = 4500.0f;
        suspension.mSprungMass = sprung[i];
        data.setSuspensionData(i, suspension);
        data.setTireData(i, VehicleTireData());
        data.setWheelCentreOffset(i, offsets[i]);
        data.setSuspForceAppPointOffset(i, offsets[i]);
        data.setTireForceAppPointOffset(i, offsets[i]);
    }
    VehicleNoDrive* vehicle = vehicles.VehicleNoDriveAllocate(4);
    ASSERT_NE(vehicle, nullptr);
    ASSERT_TRUE(vehicle->setup(physics, chassis, data));
    vehicle->setToRestState();
    for (uint32_t i = 0; i < 4; ++i)
    {
        // Only the addresses serve, as a tag for each wheel; the ints are never read. The array
        // must outlive the updates.
        vehicle->mWheelsDynData.setTireForceShaderData(i, &shaderData[i]);
    }
    vehicle->mWheelsDynData.setTireForceShaderFunction(RecordingTire);
    VehicleDrivableSurfaceToTireFrictionPairs* pairs = vehicles.VehicleDrivableSurfaceToTireFrictionPairsAllocate(1, 1);
    ASSERT_NE(pairs, nullptr);

    RaycastQueryResult rays[4];
    BatchQueryDesc desc(4, 0);
    desc.userRaycastResultBuffer = rays;
    BatchQuery* batch = scene->createBatchQuery(desc);
    ASSERT_NE(batch, nullptr);
    WheelQueryResult wheels[4];
    VehicleWheelQueryResult wheelResults{wheels, 4};
    VehicleWheels* list[1] = {vehicle};
    const float dt = 1.0f / 60.0f;
    int updates = 0;
    for (int step = 0; step < 400; ++step)
    {
        // The rays must see the pose the update works on, and the update must add its forces
        // before Step integrates them.
        vehicles.VehicleSuspensionRaycasts(batch, 1, list, 4, rays);
        const size_t before = tireCalls.size();
        vehicles.VehicleUpdates(dt, scene->getGravity(), *pairs, 1, list, &wheelResults);
        bool grounded = true;
        for (const WheelQueryResult& wheel : wheels)
        {
            grounded = grounded && !wheel.isInAir;
        }
        if (grounded)
        {
            // Once a wheel, each with its own shader data.
            ++updates;
            ASSERT_EQ(tireCalls.size() - before, 4u);
            std::map<const void*, int> seen;
            for (size_t k = before; k < tireCalls.size(); ++k)
            {
                ++seen[tireCalls[k].shaderData];
            }
            // By reference, because the key is the element's own address; a copy would never be
            // found. Four calls alone would not show that two wheels had shared one entry.
            for (int& d : shaderData)
            {
                EXPECT_EQ(seen[&d], 1);
            }
        }
        Step(1, dt);
    }
    // The checks above run only with all four wheels down, so without this a vehicle that never
    // landed would skip them unnoticed.
    EXPECT_GT(updates, 100);
    kit().CloseVehicleSDK();
    // Drops what was reported so far, so that the next comparison sees the refused allocation
    // alone.
    TakeCodes();
    EXPECT_EQ(vehicles.VehicleNoDriveAllocate(4), nullptr) << "the vehicle SDK is closed";
    EXPECT_EQ(TakeCodes(), std::vector<ErrorCode::Enum>{ErrorCode::eINVALID_OPERATION});
    float total = 0.0f;
    for (const WheelQueryResult& wheel : wheels)
    {
        EXPECT_FALSE(wheel.isInAir);
        EXPECT_EQ(wheel.tireSurfaceType, 0);
        EXPECT_NEAR(wheel.tireContactNormal.y, 1.0f, 1e-3f);
        total += wheel.suspSpringForce;
    }
    // At rest the four springs together carry the weight, 9810, here within 2 percent.
    EXPECT_NEAR(total, 1000.0f * 9.81f, 0.02f * 1000.0f * 9.81f);
    EXPECT_LT(Magnitude(chassis->getLinearVelocity()), 0.05f);
    // These must go before TearDown, which releases the scene and physics object and then expects
    // no live allocation.
    batch->release();
    pairs->release();
    vehicle->free();
}
} // namespace
