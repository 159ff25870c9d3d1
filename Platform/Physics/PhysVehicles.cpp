// No-drive vehicles: the suspension rays go through a batch query, and the update is ours
// (springs, dampers, tire forces from the engine's function, wheel spin), applied to the
// chassis body as forces for the next step.
#include "Platform/Physics/PhysVehicles.h"

#include "Platform/Physics/PhysActors.h"
#include "Platform/Physics/PhysJoints.h"
#include "Platform/Physics/PhysPhysics.h"
#include "Platform/Physics/PhysScene.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

namespace VorlaPhys
{
namespace Detail
{
namespace
{
// A table of friction values with one row per surface type and one column per tire type, every
// pair starting at 1. With 3 tire types, surface 1 and tire 2 sit at index 1 * 3 + 2 = 5. The
// object deletes itself in release, so it has to come from new, as FrictionPairsAllocate makes it.
class FrictionPairsImpl final : public VehicleDrivableSurfaceToTireFrictionPairs, public KitObject
{
public:
    FrictionPairsImpl(uint32_t tireTypes, uint32_t surfaceTypes)
        : m_TireTypes(tireTypes)
        , m_SurfaceTypes(surfaceTypes)
        , m_Values(size_t(tireTypes) * surfaceTypes, 1.0f)
    {
    }

    void setTypePairFriction(uint32_t surfaceType, uint32_t tireType, float value) override
    {
        if (surfaceType >= m_SurfaceTypes || tireType >= m_TireTypes || !IsFinite(value) || value < 0.0f)
        {
            VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                             "VehicleDrivableSurfaceToTireFrictionPairs::setTypePairFriction: no such pair or a "
                             "negative friction.");
            return;
        }
        m_Values[size_t(surfaceType) * m_TireTypes + tireType] = value;
    }

    float getTypePairFriction(uint32_t surfaceType, uint32_t tireType) const override
    {
        // An unknown pair reads as zero friction without a report, unlike the setter, which
        // reports and leaves the table as it was.
        if (surfaceType >= m_SurfaceTypes || tireType >= m_TireTypes)
        {
            return 0.0f;
        }
        return m_Values[size_t(surfaceType) * m_TireTypes + tireType];
    }

    uint32_t getMaxNbSurfaceTypes() const override { return m_SurfaceTypes; }

    uint32_t getMaxNbTireTypes() const override { return m_TireTypes; }

    void release() override { delete this; }

private:
    uint32_t m_TireTypes;
    uint32_t m_SurfaceTypes;
    KitVector<float> m_Values;
};

// A vehicle whose wheels exist only as data: Raycast queues a suspension ray for each enabled
// wheel, and Update turns the hits into forces on the chassis body and advances the wheel spin. It
// holds plain pointers to the chassis and to the caller's result buffer and owns neither, so both
// must outlive their use here.
class VehicleNoDriveImpl final : public VehicleNoDrive, public KitObject
{
public:
    explicit VehicleNoDriveImpl(uint32_t nbWheels)
        : m_NbWheels(nbWheels)
    {
        mWheelsSimData = VehicleWheelsSimData(nbWheels);
    }

    RigidDynamic* getRigidDynamicActor() const override { return m_Actor; }

    uint32_t getNbWheels() const override { return m_NbWheels; }

    bool setup(Physics* physics, RigidDynamic* vehicleActor, const VehicleWheelsSimData& wheelsData) override
    {
        // The wheel count is fixed at construction, so data for another count is refused. A
        // refused call returns before anything is assigned, so an earlier setup stays in force.
        if (physics == nullptr || vehicleActor == nullptr || wheelsData.getNbWheels() != m_NbWheels)
        {
            VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                             "VehicleNoDrive::setup: needs the physics object, a chassis and data for %u wheels.",
                             m_NbWheels);
            return false;
        }
        m_Actor = static_cast<RigidDynamicImpl*>(vehicleActor);
        mWheelsSimData = wheelsData;
        setToRestState();
        return true;
    }

    void setToRestState() override
    {
        mWheelsDynData.setToRestState();
        // Drops the hits of the last raycasts, so until new rays are cast Update treats every
        // wheel as airborne.
        m_Results = nullptr;
    }

    void free() override { delete this; }

    void Raycast(BatchQuery& batch, uint32_t& used, uint32_t capacity, RaycastQueryResult* results);
    void Update(float dt, const btVector3& gravity, const VehicleDrivableSurfaceToTireFrictionPairs& pairs,
                VehicleWheelQueryResult* out);

private:
    uint32_t m_NbWheels;
    RigidDynamicImpl* m_Actor = nullptr;
    // The last raycasts: where each wheel's result is (or -1 without a ray).
    const RaycastQueryResult* m_Results = nullptr;
    // The zeros set here would name result 0, but they are not read while m_Results is null, and
    // Raycast fills the array with -1 before it hands out slots.
    int32_t m_ResultIndex[kMaxNbWheels] = {};
};

// Bullet keeps a rigid body's world transform at its centre of mass, so the wheel and force
// offsets multiplied by this pose are measured from there.
btTransform ChassisPose(const ActorCore& actor)
{
    return actor.m_Body->getWorldTransform();
}

// Only queues the rays; the hits can be read once SuspensionRaycasts has executed the batch.
// `used` runs on across the vehicles of one call, and the nth ray queued is taken to fill the nth
// result. With two four-wheeled vehicles, the second one's wheels get slots 4 to 7. The buffer is
// remembered, not copied, so it must stay alive and unchanged until Update has read it.
void VehicleNoDriveImpl::Raycast(BatchQuery& batch, uint32_t& used, uint32_t capacity, RaycastQueryResult* results)
{
    m_Results = results;
    std::fill(std::begin(m_ResultIndex), std::end(m_ResultIndex), -1);
    if (m_Actor == nullptr)
    {
        return;
    }
    const btTransform pose = ChassisPose(*m_Actor);
    for (uint32_t i = 0; i < m_NbWheels; ++i)
    {
        if (mWheelsSimData.getIsWheelDisabled(i))
        {
            // A disabled wheel takes no result slot, so later wheels move up and a wheel's number
            // need not match its slot.
            continue;
        }
        if (used >= capacity)
        {
            VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                             "VehicleSuspensionRaycasts: more wheels than the %u results given.", capacity);
            // The wheels left over keep index -1 and count as airborne in Update, while the rays
            // already queued stay valid.
            return;
        }
        const VehicleSuspensionData& suspension = mWheelsSimData.getSuspensionData(i);
        const btVector3 dir = (pose.getBasis() * ToBullet(mWheelsSimData.getSuspTravelDirection(i))).normalized();
        // From the wheel's centre at full compression down through its lowest point at full droop.
        const btVector3 start =
            pose * ToBullet(mWheelsSimData.getWheelCentreOffset(i)) - dir * suspension.mMaxCompression;
        // With 0.3 of compression, 0.1 of droop and a radius of 0.5 the ray is 0.9 long. A hit at
        // 0.8 is then the wheel at its rest offset, and one at 0.9 is the wheel just touching at
        // full droop.
        const float length = suspension.mMaxCompression + suspension.mMaxDroop + mWheelsSimData.getWheelData(i).mRadius;
        QueryFilterData filter;
        filter.data = mWheelsSimData.getSceneQueryFilterData(i);
        batch.raycast(FromBullet(start), FromBullet(dir), length, 0, HitFlag::eDEFAULT, filter, nullptr);
        m_ResultIndex[i] = int32_t(used++);
    }
}

// Maps a load, given as a multiple of the rest load, through a clamped straight line. With the
// range 0 to 2 mapped to 0.2 to 1.2, a load of 1 gives t = 0.5 and a result of 0.7. The two early
// returns also keep the division below from meeting an empty range, since a load that passes both
// lies strictly between the limits.
float FilterLoad(const VehicleTireLoadFilterData& f, float load)
{
    if (load <= f.mMinNormalisedLoad)
    {
        return f.mMinFilteredNormalisedLoad;
    }
    if (load >= f.mMaxNormalisedLoad)
    {
        return f.mMaxFilteredNormalisedLoad;
    }
    const float t = (load - f.mMinNormalisedLoad) / (f.mMaxNormalisedLoad - f.mMinNormalisedLoad);
    return f.mMinFilteredNormalisedLoad + t * (f.mMaxFilteredNormalisedLoad - f.mMinFilteredNormalisedLoad);
}

// Runs after the rays have been executed. For each wheel it derives the compression from the hit
// distance, then the spring force, the slips and the tire force, and last the new spin and pose.
// The hits are not cleared afterwards, so a second update without new rays works from the same
// distances.
void VehicleNoDriveImpl::Update(float dt, const btVector3& gravityVector,
                                const VehicleDrivableSurfaceToTireFrictionPairs& pairs, VehicleWheelQueryResult* out)
{
    // Leaves before any force or wheel state changes, so a refused update has no partial effect;
    // `out` is not written either.
    if (m_Actor == nullptr || !m_Actor->CheckWritable("VehicleUpdates"))
    {
        return;
    }
    btRigidBody& body = *m_Actor->m_Body;
    const btTransform pose = ChassisPose(*m_Actor);
    const btVector3 centre = pose.getOrigin();
    const float gravity = float(gravityVector.length());
    const VehicleComputeTireForce shader = mWheelsDynData.getTireForceShaderFunction();
    bool pushed = false;
    for (uint32_t i = 0; i < m_NbWheels; ++i)
    {
        WheelQueryResult wheelResult;
        const VehicleWheelData& wheel = mWheelsSimData.getWheelData(i);
        const VehicleSuspensionData& suspension = mWheelsSimData.getSuspensionData(i);
        const btVector3 dir = (pose.getBasis() * ToBullet(mWheelsSimData.getSuspTravelDirection(i))).normalized();
        const RaycastQueryResult* ray =
            m_Results != nullptr && m_ResultIndex[i] >= 0 ? &m_Results[m_ResultIndex[i]] : nullptr;
        // Without a hit the wheel hangs at full droop, the lowest point of its travel.
        float jounce = -suspension.mMaxDroop;
        bool grounded = false;
        if (ray != nullptr && ray->hasBlock)
        {
            // Positive when the wheel is pushed up from its rest offset. With 0.3 of compression
            // and a radius of 0.5, a hit at 0.75 gives 0.3 - 0.25 = 0.05.
            jounce = suspension.mMaxCompression - (ray->block.distance - wheel.mRadius);
            // Tested before the clamp, which would lift any lower value to the droop limit and
            // make every hit count as ground.
            grounded = jounce >= -suspension.mMaxDroop;
            jounce = std::clamp(jounce, -suspension.mMaxDroop, suspension.mMaxCompression);
        }
        // The chassis's own speed along the travel at the wheel, not the rays' difference: the ray
        // distances carry the sweep's tolerance, which the damper would turn into jolts.
        const btVector3 wheelCentre = pose * ToBullet(mWheelsSimData.getWheelCentreOffset(i));
        // Positive while the chassis moves along the travel direction at this wheel, which
        // compresses the spring, so the damper term adds force then and takes it away on rebound.
        const float jounceSpeed = float(body.getVelocityInLocalPoint(wheelCentre - centre).dot(dir));
        float omega = mWheelsDynData.getWheelRotationSpeed(i);
        // Without a given moment of inertia the wheel counts as a solid disc: 20 kg at a radius of
        // 0.5 m gives 0.5 * 20 * 0.25 = 2.5.
        const float inertia = wheel.mMOI > 0.0f ? wheel.mMOI : 0.5f * wheel.mMass * wheel.mRadius * wheel.mRadius;
        // A disabled wheel gets no ray, but it may have been disabled since the rays were cast, so
        // it is checked again here.
        if (grounded && !mWheelsSimData.getIsWheelDisabled(i))
        {
            // The spring is preloaded with the weight it carries, so at zero jounce and zero speed
            // it balances its sprung mass exactly. For 400 kg and gravity 10 that is 4000; a
            // strength of 35000 at jounce 0.05 adds 1750, and a damper rate of 4500 at speed -0.2
            // takes off 900, leaving 4850. The floor at zero keeps a fast rebound from pulling the
            // chassis down to the ground.
            const float restLoad = suspension.mSprungMass * gravity;
            const float springForce = std::max(0.0f, restLoad + suspension.mSpringStrength * jounce +
                                                         suspension.mSpringDamperRate * jounceSpeed);
            // Bullet expects the point of a force relative to the centre of mass but in world
            // axes, hence the full pose followed by taking away the centre.
            body.applyForce(-dir * springForce, pose * ToBullet(mWheelsSimData.getSuspForceAppPointOffset(i)) - centre);
            pushed = true;

            const btVector3 normal = ToBullet(ray->block.normal);
            // The rolling direction is the chassis's local z axis for every wheel, laid into the
            // contact plane so that the tire force has no part along the normal. No steering angle
            // enters.
            btVector3 forward = pose.getBasis().getColumn(2);
            forward = (forward - normal * forward.dot(normal)).normalized();
            const btVector3 lateral = normal.cross(forward).normalized() * btScalar(-1);
            const btVector3 point = ToBullet(ray->block.position);
            const btVector3 velocity = body.getVelocityInLocalPoint(point - centre);
            const float longSpeed = float(velocity.dot(forward));
            const float latSpeed = float(velocity.dot(lateral));
            // The floor must be above zero, or a vehicle at rest would divide by zero. With a spin
            // of 20, a radius of 0.5, a speed of 8 and a floor of 4, the slip is (10 - 8) / 8 =
            // 0.25.
            const float denominator = std::max(std::fabs(longSpeed), mWheelsSimData.getMinLongSlipDenominator());
            const float longSlip = (omega * wheel.mRadius - longSpeed) / denominator;
            // Positive while sliding along the lateral axis, on which the force acts too: a tire
            // model resists with a force of the slip's opposite sign. Near rest the angle is taken
            // against the same floor as the longitudinal slip, or any creep would read as a full
            // sideways slide and the tire would chatter.
            const float latSlip = std::atan2(latSpeed, denominator);
            const VehicleTireData& tire = mWheelsSimData.getTireData(i);
            // Every surface is looked up as type 0, so only the first row of the friction table
            // has an effect, and the tire type picks the column.
            const float friction = pairs.getTypePairFriction(0, tire.mType);
            const float normalised = restLoad > 0.0f ? springForce / restLoad : 0.0f;
            float wheelTorque = 0.0f;
            float longForce = 0.0f;
            float latForce = 0.0f;
            float alignMoment = 0.0f;
            // The shader writes its answers into the four zeroed variables. Without one they stay
            // zero, and the wheel carries the chassis but has no grip.
            if (shader != nullptr)
            {
                shader(mWheelsDynData.getTireForceShaderData(i), friction, longSlip, latSlip, 0.0f, omega,
                       wheel.mRadius, wheel.mRadius > 0.0f ? 1.0f / wheel.mRadius : 0.0f, restLoad,
                       FilterLoad(mWheelsSimData.getTireLoadFilterData(), normalised), springForce, gravity,
                       gravity > 0.0f ? 1.0f / gravity : 0.0f, wheelTorque, longForce, latForce, alignMoment);
            }
            body.applyForce(forward * longForce + lateral * latForce,
                            pose * ToBullet(mWheelsSimData.getTireForceAppPointOffset(i)) - centre);
            if (inertia > 0.0f)
            {
                // The spin changes only through this tire torque and the damping below; no engine
                // or brake torque is added.
                omega += wheelTorque / inertia * dt;
            }
            wheelResult.isInAir = false;
            wheelResult.tireSurfaceType = 0;
            wheelResult.tireContactShape = ray->block.shape;
            wheelResult.tireContactActor = ray->block.actor;
            wheelResult.suspSpringForce = springForce;
            wheelResult.tireContactPoint = ray->block.position;
            wheelResult.tireContactNormal = ray->block.normal;
            wheelResult.tireFriction = friction;
            wheelResult.longitudinalSlip = longSlip;
            wheelResult.lateralSlip = latSlip;
        }
        if (inertia > 0.0f)
        {
            // Dividing instead of subtracting rate * omega * dt means that a large step or rate
            // slows the wheel towards zero but cannot reverse it. A rate of 0.25, a step of 0.02
            // and an inertia of 0.5 divide the spin by 1.01.
            omega /= 1.0f + wheel.mDampingRate * dt / inertia;
        }
        mWheelsDynData.setWheelRotationSpeed(i, omega);
        mWheelsDynData.setWheelRotationAngle(i, mWheelsDynData.getWheelRotationAngle(i) + omega * dt);
        wheelResult.suspJounce = jounce;
        const float angle = mWheelsDynData.getWheelRotationAngle(i);
        // Compression moves the wheel against the travel direction, and the quaternion turns it
        // about the local x axis by its accumulated angle.
        wheelResult.localPose =
            Transform(mWheelsSimData.getWheelCentreOffset(i) - mWheelsSimData.getSuspTravelDirection(i) * jounce,
                      Quaternionf(std::sin(angle / 2), 0.0f, 0.0f, std::cos(angle / 2)));
        // Wheels beyond the caller's buffer are still simulated; only their results are dropped.
        if (out != nullptr && i < out->nbWheelQueryResults)
        {
            out->wheelQueryResults[i] = wheelResult;
        }
    }
    if (pushed)
    {
        // Applying a force does not wake a sleeping Bullet body, so without this the forces would
        // not move it. It also means that a vehicle with a wheel on the ground does not fall
        // asleep while it is being updated.
        body.activate(true);
    }
}

VehicleNoDrive* VehicleNoDriveAllocate(uint32_t nbWheels)
{
    if (!VehiclesOpen())
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_OPERATION, "VehicleNoDriveAllocate: the vehicle SDK is not open.");
        return nullptr;
    }
    // The upper limit is the size of the vehicle's result index array. The caller owns the vehicle
    // and ends it with free().
    if (nbWheels == 0 || nbWheels > kMaxNbWheels)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "VehicleNoDriveAllocate: %u wheels (1 to %u allowed).",
                         nbWheels, kMaxNbWheels);
        return nullptr;
    }
    return new VehicleNoDriveImpl(nbWheels);
}

VehicleDrivableSurfaceToTireFrictionPairs* FrictionPairsAllocate(uint32_t maxNbTireTypes, uint32_t maxNbSurfaceTypes)
{
    if (maxNbTireTypes == 0 || maxNbSurfaceTypes == 0)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "VehicleDrivableSurfaceToTireFrictionPairsAllocate: needs a tire and a surface type.");
        return nullptr;
    }
    return new FrictionPairsImpl(maxNbTireTypes, maxNbSurfaceTypes);
}

// Splits the chassis mass among the wheels so that their weights balance about the centre of mass.
// The coordinates and the centre must share one frame, and gravityDirection is the axis index 0, 1
// or 2. Other values, or no wheels, leave `masses` unwritten.
void ComputeSprungMasses(uint32_t count, const Vector3f* coordinates, const Vector3f& centreOfMass, float totalMass,
                         uint32_t gravityDirection, float* masses)
{
    if (count == 0 || gravityDirection > 2)
    {
        return;
    }
    // The two axes across gravity: for gravity along y (1) they are x (0) and z (2).
    const int a = gravityDirection == 0 ? 1 : 0;
    const int b = gravityDirection == 2 ? 1 : 2;
    auto along = [&](uint32_t i, int axis)
    {
        return double((&coordinates[i].x)[axis] - (&centreOfMass.x)[axis]);
    };
    if (count == 1)
    {
        masses[0] = totalMass;
        return;
    }
    if (count == 2)
    {
        // On the line between the two: the lever rule.
        const double dx = along(1, a) - along(0, a);
        const double dz = along(1, b) - along(0, b);
        const double length2 = dx * dx + dz * dz;
        // The fraction of the way from wheel 0 to wheel 1 at which the centre lies. Offsets of -1
        // and 3 along one axis give t = 4 / 16 = 0.25, so 1200 kg splits into 900 and 300. Both
        // masses come out positive only if the centre projects between the wheels; coinciding
        // wheels share equally.
        const double t = length2 > 0 ? -(along(0, a) * dx + along(0, b) * dz) / length2 : 0.5;
        masses[0] = float(totalMass * (1 - t));
        masses[1] = float(totalMass * t);
        return;
    }
    // The masses of least norm that carry the total and balance about the centre in both axes
    // across gravity: m = Aᵀ (A Aᵀ)⁻¹ (M, 0, 0), A's rows being 1, the offsets along a and along b.
    double n[3][3] = {};
    // Sums A Aᵀ wheel by wheel; the matrix is symmetric and its top left entry is the wheel count.
    for (uint32_t i = 0; i < count; ++i)
    {
        const double row[3] = {1.0, along(i, a), along(i, b)};
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
            {
                n[r][c] += row[r] * row[c];
            }
        }
    }
    const double det = n[0][0] * (n[1][1] * n[2][2] - n[1][2] * n[2][1]) -
                       n[0][1] * (n[1][0] * n[2][2] - n[1][2] * n[2][0]) +
                       n[0][2] * (n[1][0] * n[2][1] - n[1][1] * n[2][0]);
    // Wheels that all stand on one line across gravity make the rows dependent, so there is no
    // inverse and the mass is shared equally.
    if (std::fabs(det) < 1e-12)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            masses[i] = totalMass / float(count);
        }
        return;
    }
    // The first column of the inverse, times M.
    const double y[3] = {(n[1][1] * n[2][2] - n[1][2] * n[2][1]) / det * totalMass,
                         -(n[1][0] * n[2][2] - n[1][2] * n[2][0]) / det * totalMass,
                         (n[1][0] * n[2][1] - n[1][1] * n[2][0]) / det * totalMass};
    for (uint32_t i = 0; i < count; ++i)
    {
        // Four wheels at -1 and 1 along a, two at 1 and two at -2 along b, with 1440 kg, give y =
        // (400, 0, 80): 480 for each wheel at 1 and 240 for each at -2. These add up to 1440 and
        // balance, as 960 * 1 = 480 * 2.
        masses[i] = float(y[0] + along(i, a) * y[1] + along(i, b) * y[2]);
    }
}

void SuspensionRaycasts(BatchQuery* batch, uint32_t nbVehicles, VehicleWheels** vehicles, uint32_t nbResults,
                        RaycastQueryResult* results)
{
    if (batch == nullptr || (nbVehicles > 0 && (vehicles == nullptr || results == nullptr)))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "VehicleSuspensionRaycasts: needs a batch query, the vehicles and the result buffer.");
        return;
    }
    uint32_t used = 0;
    for (uint32_t v = 0; v < nbVehicles; ++v)
    {
        // The casts are unchecked: each entry must be a non-null vehicle made by
        // VehicleNoDriveAllocate.
        static_cast<VehicleNoDriveImpl*>(static_cast<VehicleNoDrive*>(vehicles[v]))
            ->Raycast(*batch, used, nbResults, results);
    }
    // Executed once, after all vehicles have queued their rays, so the hits must not be read
    // before this returns.
    batch->execute();
}

void Updates(float timestep, const Vector3f& gravity, const VehicleDrivableSurfaceToTireFrictionPairs& pairs,
             uint32_t nbVehicles, VehicleWheels** vehicles, VehicleWheelQueryResult* wheelQueryResults)
{
    if (!IsFinite(timestep) || timestep <= 0.0f || !IsFinite(gravity))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "VehicleUpdates: the time step must be above zero and the gravity finite.");
        return;
    }
    for (uint32_t v = 0; v < nbVehicles; ++v)
    {
        // `wheelQueryResults` may be null; otherwise it needs one entry per vehicle, in the same
        // order as `vehicles`.
        static_cast<VehicleNoDriveImpl*>(static_cast<VehicleNoDrive*>(vehicles[v]))
            ->Update(timestep, ToBullet(gravity), pairs,
                     wheelQueryResults != nullptr ? &wheelQueryResults[v] : nullptr);
    }
}
} // namespace

// The entries are matched by position, so their order must follow the member order of
// VehicleEntries.
const VehicleEntries kVehicleEntries = {
    VehicleNoDriveAllocate, FrictionPairsAllocate, ComputeSprungMasses, SuspensionRaycasts, Updates,
};
} // namespace Detail
} // namespace VorlaPhys
