#pragma once

// No-drive vehicles: a chassis actor with up to 20 wheels, each a suspension raycast, a spring
// and damper, and a tire whose forces come from the engine's tire force function. Nothing drives,
// brakes or steers the wheels. The chassis frame is x right, y up, z forward.
#include "Runtime/Physics3D/Kit/VorlaPhys.h"

namespace VorlaPhys
{
constexpr uint32_t kMaxNbWheels = 20;

struct VehicleWheelData
{
    float mRadius = 0.0f;
    float mWidth = 0.0f;
    float mMass = 20.0f;
    float mMOI = 0.0f;
    float mDampingRate = 0.25f;
    float mMaxBrakeTorque = 0.0f;
    float mMaxHandBrakeTorque = 0.0f;
    float mMaxSteer = 0.0f;
    float mToeAngle = 0.0f;
};

struct VehicleTireData
{
    float mLatStiffX = 2.0f;
    float mLatStiffY = 17.90493f;
    float mLongitudinalStiffnessPerUnitGravity = 1000.0f;
    float mCamberStiffnessPerUnitGravity = 5.729578f;
    // Friction against longitudinal slip: (slip, friction) at three points.
    float mFrictionVsSlipGraph[3][2] = {{0.0f, 1.0f}, {0.1f, 1.0f}, {1.0f, 1.0f}};
    uint32_t mType = 0;
};

struct VehicleSuspensionData
{
    float mSpringStrength = 0.0f;
    float mSpringDamperRate = 0.0f;
    float mMaxCompression = 0.3f;
    float mMaxDroop = 0.1f;
    float mSprungMass = 0.0f;
    float mCamberAtRest = 0.0f;
    float mCamberAtMaxCompression = 0.0f;
    float mCamberAtMaxDroop = 0.0f;
};

struct VehicleTireLoadFilterData
{
    float mMinNormalisedLoad = 0.0f;
    float mMinFilteredNormalisedLoad = 0.2308f;
    float mMaxNormalisedLoad = 3.0f;
    float mMaxFilteredNormalisedLoad = 3.0f;
};

// The wheels' simulation data, copied into a vehicle when it is set up.
class VehicleWheelsSimData
{
public:
    explicit VehicleWheelsSimData(uint32_t nbWheels = 0)
        : m_NbWheels(nbWheels < kMaxNbWheels ? nbWheels : kMaxNbWheels)
    {
        for (uint32_t i = 0; i < kMaxNbWheels; ++i)
        {
            m_Wheels[i].shapeMapping = -1;
        }
    }

    uint32_t getNbWheels() const { return m_NbWheels; }

    // Index checks are the caller's; indices past the count are ignored.
    void setWheelData(uint32_t id, const VehicleWheelData& data) { At(id).wheel = data; }

    const VehicleWheelData& getWheelData(uint32_t id) const { return m_Wheels[id].wheel; }

    void setTireData(uint32_t id, const VehicleTireData& data) { At(id).tire = data; }

    const VehicleTireData& getTireData(uint32_t id) const { return m_Wheels[id].tire; }

    void setSuspensionData(uint32_t id, const VehicleSuspensionData& data) { At(id).suspension = data; }

    const VehicleSuspensionData& getSuspensionData(uint32_t id) const { return m_Wheels[id].suspension; }

    // Along which the wheel drops, in the chassis frame (usually down).
    void setSuspTravelDirection(uint32_t id, const Vector3f& dir) { At(id).travelDirection = dir; }

    const Vector3f& getSuspTravelDirection(uint32_t id) const { return m_Wheels[id].travelDirection; }

    // The wheel's centre at rest, relative to the chassis centre of mass.
    void setWheelCentreOffset(uint32_t id, const Vector3f& offset) { At(id).centreOffset = offset; }

    const Vector3f& getWheelCentreOffset(uint32_t id) const { return m_Wheels[id].centreOffset; }

    void setSuspForceAppPointOffset(uint32_t id, const Vector3f& offset) { At(id).suspensionForcePoint = offset; }

    const Vector3f& getSuspForceAppPointOffset(uint32_t id) const { return m_Wheels[id].suspensionForcePoint; }

    void setTireForceAppPointOffset(uint32_t id, const Vector3f& offset) { At(id).tireForcePoint = offset; }

    const Vector3f& getTireForceAppPointOffset(uint32_t id) const { return m_Wheels[id].tireForcePoint; }

    void setSceneQueryFilterData(uint32_t id, const FilterData& data) { At(id).queryFilter = data; }

    const FilterData& getSceneQueryFilterData(uint32_t id) const { return m_Wheels[id].queryFilter; }

    // The chassis shape that shows the wheel, or -1.
    void setWheelShapeMapping(uint32_t id, int32_t shapeId) { At(id).shapeMapping = shapeId; }

    int32_t getWheelShapeMapping(uint32_t id) const { return m_Wheels[id].shapeMapping; }

    void enableWheel(uint32_t id) { At(id).disabled = false; }

    void disableWheel(uint32_t id) { At(id).disabled = true; }

    bool getIsWheelDisabled(uint32_t id) const { return m_Wheels[id].disabled; }

    void setTireLoadFilterData(const VehicleTireLoadFilterData& data) { m_TireLoadFilter = data; }

    const VehicleTireLoadFilterData& getTireLoadFilterData() const { return m_TireLoadFilter; }

    void setMinLongSlipDenominator(float value) { m_MinLongSlipDenominator = value; }

    float getMinLongSlipDenominator() const { return m_MinLongSlipDenominator; }

private:
    struct Wheel
    {
        VehicleWheelData wheel;
        VehicleTireData tire;
        VehicleSuspensionData suspension;
        Vector3f travelDirection = Vector3f(0.0f, -1.0f, 0.0f);
        Vector3f centreOffset = Vector3f::zero;
        Vector3f suspensionForcePoint = Vector3f::zero;
        Vector3f tireForcePoint = Vector3f::zero;
        FilterData queryFilter;
        int32_t shapeMapping = -1;
        bool disabled = false;
    };

    Wheel& At(uint32_t id) { return m_Wheels[id < kMaxNbWheels ? id : kMaxNbWheels - 1]; }

    Wheel m_Wheels[kMaxNbWheels];
    uint32_t m_NbWheels;
    VehicleTireLoadFilterData m_TireLoadFilter;
    float m_MinLongSlipDenominator = 4.0f;
};

// The engine's tire model, once a wheel on the ground and update: from the wheel's shader data,
// the surface friction, the slips and the loads to the wheel torque and the tire forces. Each slip
// is positive along the axis its force acts on (forward, and left across the tire), so a force
// that resists sliding has the lateral slip's opposite sign.
using VehicleComputeTireForce = void (*)(const void* shaderData, float tireFriction, float longSlip, float latSlip,
                                         float camber, float wheelOmega, float wheelRadius, float recipWheelRadius,
                                         float restTireLoad, float normalisedTireLoad, float tireLoad, float gravity,
                                         float recipGravity, float& wheelTorque, float& tireLongForceMag,
                                         float& tireLatForceMag, float& tireAlignMoment);

class VehicleWheelsDynData
{
public:
    void setToRestState()
    {
        for (uint32_t i = 0; i < kMaxNbWheels; ++i)
        {
            m_Speed[i] = 0.0f;
            m_Angle[i] = 0.0f;
        }
    }

    void setWheelRotationSpeed(uint32_t id, float speed) { m_Speed[Clamp(id)] = speed; }

    float getWheelRotationSpeed(uint32_t id) const { return m_Speed[Clamp(id)]; }

    void setWheelRotationAngle(uint32_t id, float angle) { m_Angle[Clamp(id)] = angle; }

    float getWheelRotationAngle(uint32_t id) const { return m_Angle[Clamp(id)]; }

    void setUserData(uint32_t id, void* data) { m_UserData[Clamp(id)] = data; }

    void* getUserData(uint32_t id) const { return m_UserData[Clamp(id)]; }

    void setTireForceShaderData(uint32_t id, const void* data) { m_ShaderData[Clamp(id)] = data; }

    const void* getTireForceShaderData(uint32_t id) const { return m_ShaderData[Clamp(id)]; }

    void setTireForceShaderFunction(VehicleComputeTireForce function) { m_Shader = function; }

    VehicleComputeTireForce getTireForceShaderFunction() const { return m_Shader; }

private:
    static uint32_t Clamp(uint32_t id) { return id < kMaxNbWheels ? id : kMaxNbWheels - 1; }

    float m_Speed[kMaxNbWheels] = {};
    float m_Angle[kMaxNbWheels] = {};
    void* m_UserData[kMaxNbWheels] = {};
    const void* m_ShaderData[kMaxNbWheels] = {};
    VehicleComputeTireForce m_Shader = nullptr;
};

class VehicleWheels
{
public:
    virtual RigidDynamic* getRigidDynamicActor() const = 0;
    virtual uint32_t getNbWheels() const = 0;

    VehicleWheelsSimData mWheelsSimData;
    VehicleWheelsDynData mWheelsDynData;

protected:
    ~VehicleWheels() = default;
};

class VehicleNoDrive : public VehicleWheels
{
public:
    // Takes the chassis (a dynamic actor of this physics object) and a copy of the wheels' data.
    virtual bool setup(Physics* physics, RigidDynamic* vehicleActor, const VehicleWheelsSimData& wheelsData) = 0;
    virtual void setToRestState() = 0;
    virtual void free() = 0;

protected:
    ~VehicleNoDrive() = default;
};

struct WheelQueryResult
{
    bool isInAir = true;
    // -1 in the air.
    int32_t tireSurfaceType = -1;
    Shape* tireContactShape = nullptr;
    RigidActor* tireContactActor = nullptr;
    // The wheel's pose relative to the chassis.
    Transform localPose;
    float suspJounce = 0.0f;
    float suspSpringForce = 0.0f;
    Vector3f tireContactPoint = Vector3f::zero;
    Vector3f tireContactNormal = Vector3f::zero;
    float tireFriction = 0.0f;
    float longitudinalSlip = 0.0f;
    float lateralSlip = 0.0f;
    float steerAngle = 0.0f;
};

struct VehicleWheelQueryResult
{
    WheelQueryResult* wheelQueryResults = nullptr;
    uint32_t nbWheelQueryResults = 0;
};

// Friction of each tire type on each drivable surface type; 1 until set.
class VehicleDrivableSurfaceToTireFrictionPairs
{
public:
    virtual void setTypePairFriction(uint32_t surfaceType, uint32_t tireType, float value) = 0;
    virtual float getTypePairFriction(uint32_t surfaceType, uint32_t tireType) const = 0;
    virtual uint32_t getMaxNbSurfaceTypes() const = 0;
    virtual uint32_t getMaxNbTireTypes() const = 0;
    virtual void release() = 0;

protected:
    ~VehicleDrivableSurfaceToTireFrictionPairs() = default;
};

// The vehicle calls, reached through KitEntries::Vehicles.
struct VehicleEntries
{
    VehicleNoDrive* (*VehicleNoDriveAllocate)(uint32_t nbWheels);
    VehicleDrivableSurfaceToTireFrictionPairs* (*VehicleDrivableSurfaceToTireFrictionPairsAllocate)(
        uint32_t maxNbTireTypes, uint32_t maxNbSurfaceTypes);
    // The share of the total mass each wheel carries, from the wheels' offsets about the centre of
    // mass; gravity is along axis 0, 1 or 2. Negative masses mean the centre lies outside the wheels.
    void (*VehicleComputeSprungMasses)(uint32_t nbSprungMasses, const Vector3f* sprungMassCoordinates,
                                       const Vector3f& centreOfMass, float totalMass, uint32_t gravityDirection,
                                       float* sprungMasses);
    // One ray a wheel into `sceneQueryResults` (the batch query's result buffer), vehicle by vehicle.
    void (*VehicleSuspensionRaycasts)(BatchQuery* batchQuery, uint32_t nbVehicles, VehicleWheels** vehicles,
                                      uint32_t nbSceneQueryResults, RaycastQueryResult* sceneQueryResults);
    // Springs, tires and wheel spin from the last raycasts; forces go to the chassis for the next step.
    void (*VehicleUpdates)(float timestep, const Vector3f& gravity,
                           const VehicleDrivableSurfaceToTireFrictionPairs& frictionPairs, uint32_t nbVehicles,
                           VehicleWheels** vehicles, VehicleWheelQueryResult* vehicleWheelQueryResults);
};
} // namespace VorlaPhys
