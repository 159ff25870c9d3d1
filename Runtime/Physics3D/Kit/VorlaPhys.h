#pragma once

// The 3D physics kit's call surface as the engine sees it: abstract objects, the host callbacks
// the engine implements, and the table of the global calls. Platform/Physics implements it;
// Classes/ installs it and test set-ups install the same kit. Creation calls answer null on
// failure after reporting through the foundation's error callback.
//
// Every write to a scene, its actors or their shapes between simulate and fetchResults is refused
// with eINVALID_PARAMETER and changes nothing; so is a NaN or infinite pose, velocity or size.
#include "Runtime/Physics3D/Kit/VorlaPhysTasks.h"
#include "Runtime/Physics3D/Kit/VorlaPhysTypes.h"

#include <cfloat>

namespace VorlaPhys
{
class Actor;
class BatchQuery;
class Cloth;
class ClothFabric;
struct ClothMeshDesc;
struct ClothParticle;
class ControllerManager;
class HeightField;
class ConvexMesh;
class D6Joint;
class DistanceJoint;
class FixedJoint;
class RevoluteJoint;
class Material;
class RigidActor;
class RigidDynamic;
class RigidStatic;
class Scene;
class Shape;
class TriangleMesh;
struct VehicleEntries;

// The host's memory: every block the kit or its solver takes comes from here, 16-byte aligned.
class AllocatorCallback
{
public:
    virtual ~AllocatorCallback() = default;
    virtual void* allocate(size_t size, const char* typeName, const char* filename, int line) = 0;
    virtual void deallocate(void* ptr) = 0;
};

class ErrorCallback
{
public:
    virtual ~ErrorCallback() = default;
    virtual void reportError(ErrorCode::Enum code, const char* message, const char* file, int line) = 0;
};

// Geometry records; each knows its type. Meshes are borrowed: they outlive every shape made from them.
class Geometry
{
public:
    GeometryType::Enum getType() const { return m_Type; }

protected:
    explicit Geometry(GeometryType::Enum type)
        : m_Type(type)
    {
    }

private:
    GeometryType::Enum m_Type;
};

class BoxGeometry : public Geometry
{
public:
    explicit BoxGeometry(const Vector3f& extents = Vector3f::zero)
        : Geometry(GeometryType::eBOX)
        , halfExtents(extents)
    {
    }

    Vector3f halfExtents;
};

class SphereGeometry : public Geometry
{
public:
    explicit SphereGeometry(float r = 0.0f)
        : Geometry(GeometryType::eSPHERE)
        , radius(r)
    {
    }

    float radius;
};

// Along the local x axis: a cylinder of 2 halfHeight between two half spheres.
class CapsuleGeometry : public Geometry
{
public:
    explicit CapsuleGeometry(float r = 0.0f, float h = 0.0f)
        : Geometry(GeometryType::eCAPSULE)
        , radius(r)
        , halfHeight(h)
    {
    }

    float radius;
    float halfHeight;
};

class ConvexMeshGeometry : public Geometry
{
public:
    explicit ConvexMeshGeometry(ConvexMesh* mesh = nullptr, const Vector3f& meshScale = Vector3f::one)
        : Geometry(GeometryType::eCONVEXMESH)
        , scale(meshScale)
        , convexMesh(mesh)
    {
    }

    Vector3f scale;
    ConvexMesh* convexMesh;
};

class TriangleMeshGeometry : public Geometry
{
public:
    explicit TriangleMeshGeometry(TriangleMesh* mesh = nullptr, const Vector3f& meshScale = Vector3f::one)
        : Geometry(GeometryType::eTRIANGLEMESH)
        , scale(meshScale)
        , triangleMesh(mesh)
    {
    }

    Vector3f scale;
    TriangleMesh* triangleMesh;
};

// Rows run along x, columns along z: sample (row, column) lies at (row × rowScale,
// height × heightScale, column × columnScale) in the shape's frame.
class HeightFieldGeometry : public Geometry
{
public:
    explicit HeightFieldGeometry(HeightField* field = nullptr, float height = 1.0f, float row = 1.0f,
                                 float column = 1.0f)
        : Geometry(GeometryType::eHEIGHTFIELD)
        , heightField(field)
        , heightScale(height)
        , rowScale(row)
        , columnScale(column)
    {
    }

    HeightField* heightField;
    float heightScale;
    float rowScale;
    float columnScale;
};

// A height field sample: the height, then two material indices; the top bit of the first is the
// tessellation flag (which diagonal splits the cell).
struct HeightFieldSample
{
    int16_t height = 0;
    uint8_t materialIndex0 = 0;
    uint8_t materialIndex1 = 0;

    bool tessFlag() const { return (materialIndex0 & 0x80) != 0; }
};

struct HeightFieldFormat
{
    enum Enum
    {
        eS16_TM = 1,
    };
};

struct StridedData
{
    const void* data = nullptr;
    uint32_t stride = 0;
};

// `samples` holds nbRows × nbColumns samples, row by row.
struct HeightFieldDesc
{
    bool isValid() const
    {
        return nbRows >= 2 && nbColumns >= 2 && format == HeightFieldFormat::eS16_TM && samples.data != nullptr &&
               samples.stride >= sizeof(HeightFieldSample) && thickness == thickness &&
               convexEdgeThreshold == convexEdgeThreshold;
    }

    uint32_t nbRows = 0;
    uint32_t nbColumns = 0;
    HeightFieldFormat::Enum format = HeightFieldFormat::eS16_TM;
    StridedData samples;
    float thickness = -1.0f;
    float convexEdgeThreshold = 0.0f;
    uint16_t flags = 0;
};

// The kit's shareable objects (meshes and height fields) that their owner releases through one
// call whatever their kind; each is its own kind's first and only base, so a pointer to the object
// and to its base are the same address.
class Base
{
public:
    virtual void release() = 0;

protected:
    ~Base() = default;
};

class HeightField : public Base
{
public:
    void release() override = 0;
    virtual uint32_t getNbRows() const = 0;
    virtual uint32_t getNbColumns() const = 0;
    virtual HeightFieldSample getSample(uint32_t row, uint32_t column) const = 0;
    virtual float getThickness() const = 0;
    virtual float getConvexEdgeThreshold() const = 0;

protected:
    ~HeightField() = default;
};

// Mesh sources: `points` holds `pointCount` positions; `triangles` three indices a triangle.
// Physics::createConvexMesh always computes the hull; cooking does with eCOMPUTE_CONVEX and
// otherwise takes the points as the hull's corners. Cooking reduces a hull to `vertexLimit` corners.
struct ConvexMeshDesc
{
    const Vector3f* points = nullptr;
    uint32_t pointCount = 0;
    ConvexFlags flags = 0;
    uint16_t vertexLimit = 256;
};

// With e16_BIT_INDICES the triangles are read from `triangles16`; eFLIPNORMALS reverses each
// triangle's winding.
struct TriangleMeshDesc
{
    const Vector3f* points = nullptr;
    uint32_t pointCount = 0;
    const uint32_t* triangles = nullptr;
    uint32_t triangleCount = 0;
    const uint16_t* triangles16 = nullptr;
    MeshFlags flags = 0;
    float convexEdgeThreshold = 0.001f;
};

// Byte streams of cooked meshes: each call answers how many bytes it moved.
class OutputStream
{
public:
    virtual uint32_t write(const void* src, uint32_t count) = 0;

protected:
    virtual ~OutputStream() = default;
};

class InputStream
{
public:
    virtual uint32_t read(void* dest, uint32_t count) = 0;

protected:
    virtual ~InputStream() = default;
};

class ConvexMesh : public Base
{
public:
    void release() override = 0;
    // The hull's corners.
    virtual uint32_t getNbVertices() const = 0;
    virtual const Vector3f* getVertices() const = 0;
    virtual Bounds3 getLocalBounds() const = 0;

protected:
    ~ConvexMesh() = default;
};

class TriangleMesh : public Base
{
public:
    void release() override = 0;
    virtual uint32_t getNbVertices() const = 0;
    virtual const Vector3f* getVertices() const = 0;
    virtual uint32_t getNbTriangles() const = 0;
    virtual const uint32_t* getTriangles() const = 0;
    // For each kept triangle the index of its source triangle (degenerate ones are dropped).
    virtual const uint32_t* getTrianglesRemap() const = 0;
    virtual Bounds3 getLocalBounds() const = 0;

protected:
    ~TriangleMesh() = default;
};

class Material
{
public:
    virtual void release() = 0;
    virtual void setDynamicFriction(float coefficient) = 0;
    virtual float getDynamicFriction() const = 0;
    virtual void setStaticFriction(float coefficient) = 0;
    virtual float getStaticFriction() const = 0;
    virtual void setRestitution(float restitution) = 0;
    virtual float getRestitution() const = 0;
    // Of two touching materials the larger mode wins.
    virtual void setFrictionCombineMode(CombineMode::Enum mode) = 0;
    virtual CombineMode::Enum getFrictionCombineMode() const = 0;
    virtual void setRestitutionCombineMode(CombineMode::Enum mode) = 0;
    virtual CombineMode::Enum getRestitutionCombineMode() const = 0;

    void* userData = nullptr;

protected:
    ~Material() = default;
};

class Shape
{
public:
    // Detaches the shape from its actor and frees it.
    virtual void release() = 0;
    virtual RigidActor* getActor() const = 0;
    virtual GeometryType::Enum getGeometryType() const = 0;
    // A geometry of another type is refused with eINVALID_PARAMETER. The getters answer false
    // when the shape's type differs.
    virtual void setGeometry(const Geometry& geometry) = 0;
    virtual bool getBoxGeometry(BoxGeometry& geometry) const = 0;
    virtual bool getSphereGeometry(SphereGeometry& geometry) const = 0;
    virtual bool getCapsuleGeometry(CapsuleGeometry& geometry) const = 0;
    virtual bool getConvexMeshGeometry(ConvexMeshGeometry& geometry) const = 0;
    virtual bool getTriangleMeshGeometry(TriangleMeshGeometry& geometry) const = 0;
    virtual bool getHeightFieldGeometry(HeightFieldGeometry& geometry) const = 0;
    // Relative to the actor's frame.
    virtual void setLocalPose(const Transform& pose) = 0;
    virtual Transform getLocalPose() const = 0;
    virtual void setMaterials(Material* const* materials, uint16_t count) = 0;
    virtual uint16_t getNbMaterials() const = 0;
    virtual uint32_t getMaterials(Material** buffer, uint32_t bufferSize) const = 0;
    virtual void setFlag(ShapeFlag::Enum flag, bool value) = 0;
    virtual void setFlags(ShapeFlags flags) = 0;
    virtual ShapeFlags getFlags() const = 0;
    virtual void setSimulationFilterData(const FilterData& data) = 0;
    virtual FilterData getSimulationFilterData() const = 0;
    virtual void setQueryFilterData(const FilterData& data) = 0;
    virtual FilterData getQueryFilterData() const = 0;
    virtual void setContactOffset(float offset) = 0;
    virtual float getContactOffset() const = 0;
    // The shape's axis-aligned box in the world, scaled about its centre by `inflation`.
    virtual Bounds3 getWorldBounds(float inflation = 1.01f) const = 0;

    void* userData = nullptr;

protected:
    ~Shape() = default;
};

class Actor
{
public:
    // Removes the actor from its scene and frees it with its shapes.
    virtual void release() = 0;
    virtual ActorType::Enum getType() const = 0;
    virtual Scene* getScene() const = 0;
    virtual Bounds3 getWorldBounds(float inflation = 1.01f) const = 0;

    void* userData = nullptr;

protected:
    ~Actor() = default;
};

class RigidActor : public Actor
{
public:
    virtual Transform getGlobalPose() const = 0;
    virtual void setGlobalPose(const Transform& pose, bool autowake = true) = 0;
    virtual Shape* createShape(const Geometry& geometry, Material* const* materials, uint16_t materialCount,
                               const Transform& localPose = Transform()) = 0;
    virtual uint32_t getNbShapes() const = 0;
    virtual uint32_t getShapes(Shape** buffer, uint32_t bufferSize, uint32_t startIndex = 0) const = 0;

    Shape* createShape(const Geometry& geometry, Material& material, const Transform& localPose = Transform())
    {
        Material* materials[1] = {&material};
        return createShape(geometry, materials, 1, localPose);
    }

protected:
    ~RigidActor() = default;
};

class RigidStatic : public RigidActor
{
protected:
    ~RigidStatic() = default;
};

class RigidDynamic : public RigidActor
{
public:
    virtual void setRigidBodyFlag(RigidBodyFlag::Enum flag, bool value) = 0;
    virtual RigidBodyFlags getRigidBodyFlags() const = 0;
    // eDISABLE_GRAVITY: the scene's gravity no longer accelerates the actor.
    virtual void setActorFlag(ActorFlag::Enum flag, bool value) = 0;
    virtual ActorFlags getActorFlags() const = 0;
    // Kinematic actors only: the pose reached at the end of the next step.
    virtual void setKinematicTarget(const Transform& destination) = 0;
    virtual bool getKinematicTarget(Transform& target) const = 0;
    virtual void setLinearVelocity(const Vector3f& velocity, bool autowake = true) = 0;
    virtual Vector3f getLinearVelocity() const = 0;
    virtual void setAngularVelocity(const Vector3f& velocity, bool autowake = true) = 0;
    virtual Vector3f getAngularVelocity() const = 0;
    virtual void addForce(const Vector3f& force, ForceMode::Enum mode = ForceMode::eFORCE, bool autowake = true) = 0;
    virtual void addTorque(const Vector3f& torque, ForceMode::Enum mode = ForceMode::eFORCE, bool autowake = true) = 0;
    virtual void setMass(float mass) = 0;
    virtual float getMass() const = 0;
    // The centre of mass and the frame of the inertia tensor, relative to the actor's frame.
    virtual void setCMassLocalPose(const Transform& pose) = 0;
    virtual Transform getCMassLocalPose() const = 0;
    virtual void setMassSpaceInertiaTensor(const Vector3f& inertia) = 0;
    virtual Vector3f getMassSpaceInertiaTensor() const = 0;
    virtual void setLinearDamping(float damping) = 0;
    virtual float getLinearDamping() const = 0;
    virtual void setAngularDamping(float damping) = 0;
    virtual float getAngularDamping() const = 0;
    // Mass-normalised kinetic energy below which the actor may sleep.
    virtual void setSleepThreshold(float threshold) = 0;
    virtual float getSleepThreshold() const = 0;
    virtual bool isSleeping() const = 0;

    // A hint only: the pose, velocities and sleep state are about to be read, and their memory may
    // be asked for now.
    virtual void prefetchState() const {}

    virtual void wakeUp() = 0;
    virtual void putToSleep() = 0;
    virtual void setSolverIterationCounts(uint32_t positionIterations, uint32_t velocityIterations = 1) = 0;
    virtual void getSolverIterationCounts(uint32_t& positionIterations, uint32_t& velocityIterations) const = 0;

protected:
    ~RigidDynamic() = default;
};

// Event records; pointers stay valid until the callback returns. A shape or actor that was
// removed is still named, flagged removed, and must not be used.
struct ContactPairHeader
{
    RigidActor* actors[2] = {nullptr, nullptr};
    ContactPairHeaderFlags flags = 0;
};

struct ContactPairPoint
{
    Vector3f position;
    float separation = 0.0f;
    // From the second shape towards the first.
    Vector3f normal;
    uint32_t internalFaceIndex0 = 0;
    Vector3f impulse;
    uint32_t internalFaceIndex1 = 0;
};

struct ContactPair
{
    Shape* shapes[2] = {nullptr, nullptr};
    // Exactly the pair flags the filter shader returned for this pair.
    PairFlags requestedFlags = 0;
    // The notifications of this step (touch found, persists or lost).
    PairFlags events = 0;
    ContactPairFlags flags = 0;
    uint32_t contactCount = 0;
    const ContactPairPoint* contactPoints = nullptr;

    // Copies at most `bufferSize` points; answers how many.
    uint32_t extractContacts(ContactPairPoint* userBuffer, uint32_t bufferSize) const
    {
        const uint32_t count = contactCount < bufferSize ? contactCount : bufferSize;
        for (uint32_t i = 0; i < count; ++i)
        {
            userBuffer[i] = contactPoints[i];
        }
        return count;
    }
};

struct TriggerPair
{
    Shape* triggerShape = nullptr;
    RigidActor* triggerActor = nullptr;
    Shape* otherShape = nullptr;
    RigidActor* otherActor = nullptr;
    // eNOTIFY_TOUCH_FOUND or eNOTIFY_TOUCH_LOST.
    PairFlag::Enum status = PairFlag::eNOTIFY_TOUCH_FOUND;
    TriggerPairFlags flags = 0;
};

// A broken joint: `constraint` is its Constraint, `externalReference` the Joint itself and `type` its
// JointConcreteType (VorlaPhysJoints.h).
struct ConstraintInfo
{
    void* constraint = nullptr;
    void* externalReference = nullptr;
    uint32_t type = 0;
};

// Called only inside Scene::fetchResults, on its caller's thread.
class SimulationEventCallback
{
public:
    virtual void onConstraintBreak(ConstraintInfo* constraints, uint32_t count) = 0;
    virtual void onWake(Actor** actors, uint32_t count) = 0;
    virtual void onSleep(Actor** actors, uint32_t count) = 0;
    virtual void onContact(const ContactPairHeader& pairHeader, const ContactPair* pairs, uint32_t nbPairs) = 0;
    virtual void onTrigger(TriggerPair* pairs, uint32_t count) = 0;

protected:
    virtual ~SimulationEventCallback() = default;
};

struct RaycastHit
{
    Shape* shape = nullptr;
    RigidActor* actor = nullptr;
    // Triangle meshes: the source triangle; otherwise 0.
    uint32_t faceIndex = 0;
    HitFlags flags = 0;
    Vector3f position;
    Vector3f normal;
    float distance = 0.0f;
    // Barycentric coordinates of the hit on a mesh triangle.
    float u = 0.0f;
    float v = 0.0f;
};

struct OverlapHit
{
    Shape* shape = nullptr;
    RigidActor* actor = nullptr;
    uint32_t faceIndex = 0;
};

// A query's result: one blocking hit and touching hits in a caller's buffer. processTouches runs
// whenever the buffer fills and once at the end for what is left; answering false stops the query.
template <class Hit>
class HitCallback
{
public:
    HitCallback(Hit* touchBuffer, uint32_t touchBufferSize)
        : touches(touchBuffer)
        , maxNbTouches(touchBufferSize)
    {
    }

    virtual ~HitCallback() = default;
    virtual bool processTouches(const Hit* buffer, uint32_t nbHits) = 0;

    virtual void finalizeQuery() {}

    bool hasAnyHits() const { return hasBlock || nbTouches > 0; }

    Hit block;
    bool hasBlock = false;
    Hit* touches;
    uint32_t maxNbTouches;
    uint32_t nbTouches = 0;
};

// Keeps the block and the first touches that fit; nothing is called back.
template <class Hit, uint32_t N = 0>
class HitBuffer : public HitCallback<Hit>
{
public:
    HitBuffer(Hit* touchBuffer = nullptr, uint32_t touchBufferSize = 0)
        : HitCallback<Hit>(touchBuffer, touchBufferSize)
    {
    }

    bool processTouches(const Hit*, uint32_t) override { return false; }
};

using RaycastCallback = HitCallback<RaycastHit>;
using RaycastBuffer = HitBuffer<RaycastHit>;
using OverlapCallback = HitCallback<OverlapHit>;
using OverlapBuffer = HitBuffer<OverlapHit>;

struct QueryFilterData
{
    FilterData data;
    QueryFlags flags = QueryFlag::eSTATIC | QueryFlag::eDYNAMIC;
};

// Asked before the exact test (with ePREFILTER) and after it (with ePOSTFILTER).
class QueryFilterCallback
{
public:
    virtual QueryHitType::Enum preFilter(const FilterData& filterData, const Shape* shape, const RigidActor* actor,
                                         HitFlags& queryFlags) = 0;
    virtual QueryHitType::Enum postFilter(const FilterData& filterData, const RaycastHit& hit) = 0;

protected:
    virtual ~QueryFilterCallback() = default;
};

// Batch queries: raycasts queued by one thread and run together by execute(). The pre-filter
// shader sees the query's and the shape's query filter words; answering eNONE skips the shape.
using BatchQueryPreFilterShader = QueryHitType::Enum (*)(FilterData queryFilterData, FilterData objectFilterData,
                                                         const void* constantBlock, uint32_t constantBlockSize,
                                                         HitFlags& hitFlags);

struct BatchQueryStatus
{
    enum Enum : uint8_t
    {
        ePENDING = 0,
        eSUCCESS = 1,
        // The touch buffer had no room for every touch of this query.
        eOVERFLOW = 2,
    };
};

struct RaycastQueryResult
{
    RaycastHit block;
    // Inside the description's touch buffer.
    RaycastHit* touches = nullptr;
    uint32_t nbTouches = 0;
    void* userData = nullptr;
    uint8_t queryStatus = BatchQueryStatus::ePENDING;
    bool hasBlock = false;
};

struct BatchQueryDesc
{
    explicit BatchQueryDesc(uint32_t maxRaycasts = 0, uint32_t maxRaycastTouches = 0)
        : maxRaycastsQueries(maxRaycasts)
        , maxRaycastsTouches(maxRaycastTouches)
    {
    }

    // A result buffer of at least one entry a query, and a touch buffer when touches are kept.
    bool isValid() const
    {
        return userRaycastResultBuffer != nullptr && maxRaycastsQueries > 0 &&
               (maxRaycastsTouches == 0 || userRaycastTouchBuffer != nullptr);
    }

    RaycastQueryResult* userRaycastResultBuffer = nullptr;
    RaycastHit* userRaycastTouchBuffer = nullptr;
    uint32_t maxRaycastsQueries;
    uint32_t maxRaycastsTouches;
    BatchQueryPreFilterShader preFilterShader = nullptr;
    const void* filterShaderData = nullptr;
    uint32_t filterShaderDataSize = 0;
};

class BatchQuery
{
public:
    // Runs every queued query into the result buffer in the order they came, then empties the queue.
    virtual void execute() = 0;
    // Queues a raycast; beyond the description's query count it is refused with eINVALID_OPERATION.
    virtual void raycast(const Vector3f& origin, const Vector3f& unitDir, float distance = FLT_MAX,
                         uint16_t maxTouchHits = 0, HitFlags hitFlags = HitFlag::eDEFAULT,
                         const QueryFilterData& filterData = QueryFilterData(), void* userData = nullptr) = 0;
    virtual BatchQueryPreFilterShader getPreFilterShader() const = 0;
    virtual void release() = 0;

protected:
    ~BatchQuery() = default;
};

struct SceneDesc
{
    // The defaults for a scale: no gravity, no shader or dispatcher (both must be given), a bounce
    // threshold of 0.2 speed units.
    explicit SceneDesc(const TolerancesScale& scale)
        : bounceThresholdVelocity(0.2f * scale.speed)
        , tolerancesScale(scale)
    {
    }

    bool isValid() const { return filterShader != nullptr && cpuDispatcher != nullptr; }

    Vector3f gravity = Vector3f::zero;
    SimulationEventCallback* simulationEventCallback = nullptr;
    SimulationFilterShader filterShader = nullptr;
    const void* filterShaderData = nullptr;
    uint32_t filterShaderDataSize = 0;
    CpuDispatcher* cpuDispatcher = nullptr;
    SceneFlags flags = 0;
    float bounceThresholdVelocity;
    TolerancesScale tolerancesScale;
    void* userData = nullptr;
};

class Scene
{
public:
    // Frees the scene and every actor still in it.
    virtual void release() = 0;
    virtual void setGravity(const Vector3f& gravity) = 0;
    virtual Vector3f getGravity() const = 0;
    virtual void setBounceThresholdVelocity(float velocity) = 0;
    virtual float getBounceThresholdVelocity() const = 0;
    virtual void setSimulationEventCallback(SimulationEventCallback* callback) = 0;
    virtual SimulationEventCallback* getSimulationEventCallback() const = 0;
    virtual SceneFlags getFlags() const = 0;
    virtual void addActor(Actor& actor) = 0;
    virtual void removeActor(Actor& actor, bool wakeOnLostTouch = true) = 0;
    virtual uint32_t getNbActors(ActorTypeFlags types) const = 0;
    virtual uint32_t getActors(ActorTypeFlags types, Actor** buffer, uint32_t bufferSize,
                               uint32_t startIndex = 0) const = 0;
    // One step of `elapsedTime` seconds, run as kit tasks on the scene's dispatcher. The completion
    // task, when given, is released after the step's work.
    virtual void simulate(float elapsedTime, BaseTask* completionTask = nullptr) = 0;
    // Ends the step: delivers the step's events, then accepts writes again. Without `block` it
    // answers false while the step still runs.
    virtual bool fetchResults(bool block = false) = 0;
    virtual TaskManager* getTaskManager() const = 0;
    // The union of every actor's world bounds; empty (minimum above maximum) without actors.
    virtual Bounds3 getWorldBounds() const = 0;

    virtual bool raycast(const Vector3f& origin, const Vector3f& unitDir, float distance, RaycastCallback& hitCall,
                         HitFlags hitFlags = HitFlag::eDEFAULT, const QueryFilterData& filterData = QueryFilterData(),
                         QueryFilterCallback* filterCall = nullptr) const = 0;
    // Touching shapes only (every overlap is a touch).
    virtual bool overlap(const Geometry& geometry, const Transform& pose, OverlapCallback& hitCall,
                         const QueryFilterData& filterData = QueryFilterData(),
                         QueryFilterCallback* filterCall = nullptr) const = 0;
    // Null with a report for a description that is not valid. Released before the scene.
    virtual BatchQuery* createBatchQuery(const BatchQueryDesc& desc) = 0;
    // The collision of actors whose shapes, mass frame or kind changed is rebuilt lazily, once for
    // many changes; the step and every query bring it up to date first. This does it now.
    virtual void flushQueryUpdates() = 0;

    void* userData = nullptr;

protected:
    ~Scene() = default;
};

class Physics
{
public:
    // Needs every scene, actor, mesh and material but the default one released first.
    virtual void release() = 0;
    virtual const TolerancesScale& getTolerancesScale() const = 0;
    virtual Scene* createScene(const SceneDesc& desc) = 0;
    virtual uint32_t getNbScenes() const = 0;
    // Null without a report when 65535 materials (the default one included) exist.
    virtual Material* createMaterial(float staticFriction, float dynamicFriction, float restitution) = 0;
    virtual uint32_t getNbMaterials() const = 0;
    // Index 0 is the scenes' default material.
    virtual uint32_t getMaterials(Material** buffer, uint32_t bufferSize, uint32_t startIndex = 0) const = 0;
    virtual RigidStatic* createRigidStatic(const Transform& pose) = 0;
    virtual RigidDynamic* createRigidDynamic(const Transform& pose) = 0;
    virtual ConvexMesh* createConvexMesh(const ConvexMeshDesc& desc) = 0;
    virtual TriangleMesh* createTriangleMesh(const TriangleMeshDesc& desc) = 0;
    // From cooked bytes (Cooking). Bytes of another kind, version or size, or naming a point that
    // is not there, give null and one eINVALID_PARAMETER report; nothing is read past the stream's
    // end and nothing allocated beyond what its bytes hold.
    // With the height-field module registered; null with a report for a description that is not valid.
    virtual HeightField* createHeightField(const HeightFieldDesc& desc) = 0;
    virtual ConvexMesh* createConvexMesh(InputStream& stream) = 0;
    virtual TriangleMesh* createTriangleMesh(InputStream& stream) = 0;

protected:
    ~Physics() = default;
};

class Foundation
{
public:
    // Last of all: every other kit object must be gone.
    virtual void release() = 0;
    virtual ErrorCallback& getErrorCallback() const = 0;
    virtual AllocatorCallback& getAllocatorCallback() const = 0;

protected:
    ~Foundation() = default;
};

struct CookingPlatform
{
    enum Enum
    {
        ePC = 0,
        eARM = 1,
    };
};

struct CookingParams
{
    explicit CookingParams(const TolerancesScale& scale)
        : tolerancesScale(scale)
    {
    }

    TolerancesScale tolerancesScale;
    // Recorded; the bytes are the same for every platform.
    CookingPlatform::Enum targetPlatform = CookingPlatform::ePC;
};

// Mesh cooking into our own format of bytes.
class Cooking
{
public:
    virtual void release() = 0;
    // The mesh as Physics::createConvexMesh or createTriangleMesh would make it, in bytes; false
    // with a report when the description is refused or the stream takes less than written.
    virtual bool cookConvexMesh(const ConvexMeshDesc& desc, OutputStream& stream) = 0;
    virtual bool cookTriangleMesh(const TriangleMeshDesc& desc, OutputStream& stream) = 0;
    virtual void setParams(const CookingParams& params) = 0;
    virtual const CookingParams& getParams() const = 0;

protected:
    ~Cooking() = default;
};

// The kit's global calls. Every creation call checks `version` against kPhysicsVersion.
struct KitEntries
{
    Foundation* (*CreateFoundation)(uint32_t version, AllocatorCallback& allocator, ErrorCallback& errorCallback);
    Physics* (*CreatePhysics)(uint32_t version, Foundation& foundation, const TolerancesScale& scale);
    // The optional modules; their work belongs to the height-field and cloth calls.
    void (*RegisterHeightFields)(Physics& physics);
    void (*RegisterCloth)(Physics& physics);
    bool (*InitExtensions)(Physics& physics);
    void (*CloseExtensions)();
    Cooking* (*CreateCooking)(uint32_t version, Foundation& foundation, const CookingParams& params);
    bool (*InitVehicleSDK)(Physics& physics);
    void (*CloseVehicleSDK)();
    // Pairs that touch a trigger get eTRIGGER_DEFAULT, every other pair eCONTACT_DEFAULT.
    SimulationFilterShader DefaultSimulationFilterShader;
    // One geometry at a pose: at most `maxHits` hits of a ray from `origin`.
    uint32_t (*RaycastGeometry)(const Vector3f& origin, const Vector3f& unitDir, const Geometry& geometry,
                                const Transform& pose, float maxDist, HitFlags hitFlags, uint32_t maxHits,
                                RaycastHit* rayHits);
    Bounds3 (*GetGeometryWorldBounds)(const Geometry& geometry, const Transform& pose, float inflation);
    // The joints (VorlaPhysJoints.h), with the extensions open: actors of one physics object, at
    // most one of them none (the world), each frame relative to its actor (to the world for none).
    D6Joint* (*D6JointCreate)(Physics& physics, RigidActor* actor0, const Transform& localFrame0, RigidActor* actor1,
                              const Transform& localFrame1);
    RevoluteJoint* (*RevoluteJointCreate)(Physics& physics, RigidActor* actor0, const Transform& localFrame0,
                                          RigidActor* actor1, const Transform& localFrame1);
    FixedJoint* (*FixedJointCreate)(Physics& physics, RigidActor* actor0, const Transform& localFrame0,
                                    RigidActor* actor1, const Transform& localFrame1);
    DistanceJoint* (*DistanceJointCreate)(Physics& physics, RigidActor* actor0, const Transform& localFrame0,
                                          RigidActor* actor1, const Transform& localFrame1);
    // The scene's one character-controller manager (VorlaPhysCharacter.h), released before it; null
    // with a report while the scene has one.
    ControllerManager* (*CreateControllerManager)(Scene& scene);
    // The no-drive vehicles and their calls (VorlaPhysVehicles.h), for use between InitVehicleSDK and
    // CloseVehicleSDK.
    const VehicleEntries* Vehicles;
    // Cloth (VorlaPhysCloth.h), with the cloth module registered. The fabric's phases follow the
    // mesh's edges (along `gravityDir` vertical, across it horizontal) and the bends over shared
    // edges; tethers tie each particle to its nearest fixed one, along the mesh with
    // `useGeodesicTether`. Null with a code-4 report for a bad mesh.
    ClothFabric* (*CookClothFabric)(Physics& physics, const ClothMeshDesc& desc, const Vector3f& gravityDir,
                                    bool useGeodesicTether);
    // A cloth of the fabric's particles in the frame `globalPose`, added to a scene like an actor.
    Cloth* (*CreateCloth)(Physics& physics, const Transform& globalPose, ClothFabric& fabric,
                          const ClothParticle* particles, uint16_t flags);
};

// The installed kit, or null before Classes/ or a test set-up installed one.
const KitEntries* GetKit();
// Null uninstalls.
void SetKit(const KitEntries* kit);
} // namespace VorlaPhys
