#pragma once

// Character controllers: capsules moved by sweeps against the scene's query shapes and slid along
// what they meet, with step-up and step-down passes and a slope limit. Each controller has a
// kinematic actor with one capsule shape in the scene, so other bodies and queries meet it.
// Hit reports are called inside move, on the calling thread.
#include "Runtime/Physics3D/Kit/VorlaPhys.h"

namespace VorlaPhys
{
class Controller;
class ControllerManager;

// A position kept in double precision, far from the origin.
struct ExtendedVec3
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    ExtendedVec3() = default;

    ExtendedVec3(double px, double py, double pz)
        : x(px)
        , y(py)
        , z(pz)
    {
    }
};

using ControllerCollisionFlags = uint8_t;

struct ControllerCollisionFlag
{
    enum Enum : uint8_t
    {
        eCOLLISION_SIDES = 1,
        eCOLLISION_UP = 2,
        eCOLLISION_DOWN = 4,
    };
};

struct ControllerNonWalkableMode
{
    enum Enum
    {
        // Too steep a slope cannot be walked up.
        ePREVENT_CLIMBING = 0,
        // And a controller standing on one slides down it.
        ePREVENT_CLIMBING_AND_FORCE_SLIDING = 1,
    };
};

struct CapsuleClimbingMode
{
    enum Enum
    {
        eEASY = 0,
        eCONSTRAINED = 1,
    };
};

struct ControllerHit
{
    Controller* controller = nullptr;
    ExtendedVec3 worldPos;
    Vector3f worldNormal;
    // The direction and length of the move that met it.
    Vector3f dir;
    float length = 0.0f;
};

struct ControllerShapeHit : ControllerHit
{
    Shape* shape = nullptr;
    RigidActor* actor = nullptr;
    uint32_t triangleIndex = 0;
};

struct ControllersHit : ControllerHit
{
    Controller* other = nullptr;
};

class UserControllerHitReport
{
public:
    // Once a move for each shape the controller touched.
    virtual void onShapeHit(const ControllerShapeHit& hit) = 0;
    // Once a move for each other controller it touched.
    virtual void onControllerHit(const ControllersHit& hit) = 0;

protected:
    virtual ~UserControllerHitReport() = default;
};

class ControllerFilterCallback
{
public:
    // False lets the two controllers pass through each other.
    virtual bool filter(const Controller& a, const Controller& b) = 0;

protected:
    virtual ~ControllerFilterCallback() = default;
};

struct ControllerFilters
{
    explicit ControllerFilters(const FilterData* filterData = nullptr, QueryFilterCallback* callback = nullptr,
                               ControllerFilterCallback* controllerFilter = nullptr)
        : mFilterData(filterData)
        , mFilterCallback(callback)
        , mCCTFilterCallback(controllerFilter)
    {
    }

    // The query words shapes are matched against; none matches every shape.
    const FilterData* mFilterData;
    QueryFilterCallback* mFilterCallback;
    QueryFlags mFilterFlags = QueryFlag::eSTATIC | QueryFlag::eDYNAMIC | QueryFlag::ePREFILTER;
    ControllerFilterCallback* mCCTFilterCallback;
};

// A capsule standing along the up direction: a cylinder of `height` between two half spheres.
struct CapsuleControllerDesc
{
    // Radius and height positive and finite, a positive contact offset, a step offset of at most
    // the whole capsule's height, a slope limit (a cosine) in [0, 1], and a finite unit up direction.
    bool isValid() const;

    ExtendedVec3 position;
    Vector3f upDirection = Vector3f(0.0f, 1.0f, 0.0f);
    float slopeLimit = 0.707f;
    float invisibleWallHeight = 0.0f;
    float maxJumpHeight = 0.0f;
    float contactOffset = 0.1f;
    float stepOffset = 0.5f;
    float density = 10.0f;
    float scaleCoeff = 0.8f;
    float volumeGrowth = 1.5f;
    UserControllerHitReport* reportCallback = nullptr;
    ControllerNonWalkableMode::Enum nonWalkableMode = ControllerNonWalkableMode::ePREVENT_CLIMBING;
    // The capsule shape's material; the physics object's default one when none.
    Material* material = nullptr;
    void* userData = nullptr;
    float radius = 0.0f;
    float height = 0.0f;
    CapsuleClimbingMode::Enum climbingMode = CapsuleClimbingMode::eEASY;
};

class Controller
{
public:
    virtual void release() = 0;
    // Moves by `disp` as far as the scene lets it; a remaining move shorter than `minDist` ends it.
    virtual ControllerCollisionFlags move(const Vector3f& disp, float minDist, float elapsedTime,
                                          const ControllerFilters& filters) = 0;
    // Places the capsule's centre without a test.
    virtual bool setPosition(const ExtendedVec3& position) = 0;
    virtual const ExtendedVec3& getPosition() const = 0;
    virtual RigidDynamic* getActor() const = 0;
    virtual Shape* getShape() const = 0;
    virtual Vector3f getUpDirection() const = 0;
    virtual void setStepOffset(float offset) = 0;
    virtual float getStepOffset() const = 0;
    virtual void setSlopeLimit(float slopeLimit) = 0;
    virtual float getSlopeLimit() const = 0;
    virtual void setContactOffset(float offset) = 0;
    virtual float getContactOffset() const = 0;
    virtual ControllerManager& getManager() const = 0;

    void* userData = nullptr;

protected:
    ~Controller() = default;
};

class CapsuleController : public Controller
{
public:
    virtual bool setRadius(float radius) = 0;
    virtual float getRadius() const = 0;
    virtual bool setHeight(float height) = 0;
    virtual float getHeight() const = 0;
    virtual CapsuleClimbingMode::Enum getClimbingMode() const = 0;

protected:
    ~CapsuleController() = default;
};

// One a scene; released before it, with every controller still in it.
class ControllerManager
{
public:
    virtual void release() = 0;
    virtual Scene& getScene() const = 0;
    virtual uint32_t getNbControllers() const = 0;
    virtual Controller* getController(uint32_t index) = 0;
    // Null with a report when the description is not valid.
    virtual Controller* createController(const CapsuleControllerDesc& desc) = 0;
    virtual void purgeControllers() = 0;

protected:
    ~ControllerManager() = default;
};
} // namespace VorlaPhys
