#pragma once

// The kit's scene over one Bullet dynamics world: the step as one task on the scene's
// dispatcher, the pair cache that turns Bullet's manifolds and ghost overlaps into touch events,
// and the scene queries.
#include "Platform/Physics/PhysObjects.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

#include <atomic>
#include <memory>

class btBroadphaseInterface;
class btCollisionObject;
struct btCollisionObjectWrapper;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btDiscreteDynamicsWorld;
class btOverlapFilterCallback;
class btOverlappingPairCallback;
class btSequentialImpulseConstraintSolver;

namespace VorlaPhys
{
namespace Detail
{
class ClothImpl;
class JointCore;
class SceneImpl;

// The actor of a rigid body, null for ghosts and foreign objects.
ActorCore* BodyActor(const btCollisionObject* object);
// The kit shape a Bullet collision callback is about: the first shape up the wrapper chain with a
// user pointer (a compound child, a ghost's shape, the mesh above a triangle).
ShapeImpl* ShapeOfWrapper(const btCollisionObjectWrapper* wrapper);

// Whether a shape takes part in a query before its exact test: the actor kinds, the filter words
// (any word in common when the query has any) and the pre-filter.
QueryHitType::Enum PreFilterShape(const ShapeImpl& shape, const QueryFilterData& filterData,
                                  QueryFilterCallback* filterCall, HitFlags& hitFlags);

// Every shape a test object touches (distance at most zero), each once.
struct TouchCollector : btCollisionWorld::ContactResultCallback
{
    explicit TouchCollector(const btCollisionObject* self)
        : m_Self(self)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int partId0, int index0,
                             const btCollisionObjectWrapper* wrapper1, int partId1, int index1) override;

    const btCollisionObject* m_Self;
    KitVector<ShapeImpl*> shapes;
};

class StepTask final : public LightCpuTask
{
public:
    explicit StepTask(SceneImpl& scene)
        : m_Scene(scene)
    {
    }

    void run() override;

    const char* getName() const override { return "VorlaPhys.Step"; }

private:
    SceneImpl& m_Scene;
};

class SceneTaskManager final : public TaskManager
{
public:
    explicit SceneTaskManager(CpuDispatcher* dispatcher)
        : m_Dispatcher(dispatcher)
    {
    }

    CpuDispatcher* getCpuDispatcher() const override { return m_Dispatcher; }

private:
    CpuDispatcher* m_Dispatcher;
};

// One pair of shapes the filter shader has seen. Contact pairs keep their shapes in serial order,
// trigger pairs the trigger first.
struct PairRecord
{
    uint64_t id = 0;
    ShapeImpl* shapes[2] = {nullptr, nullptr};
    PairFlags flags = 0;
    bool suppressed = false;
    bool trigger = false;
    bool touching = false;
    bool touchingNow = false;
    // Trigger pairs: the last step whose overlap tests found the pair.
    uint32_t seenStep = 0;
    float impulseSum = 0.0f;
};

class SceneImpl final : public Scene, public KitObject
{
public:
    SceneImpl(PhysicsImpl& physics, const SceneDesc& desc);
    ~SceneImpl();

    void release() override;
    void setGravity(const Vector3f& gravity) override;

    Vector3f getGravity() const override { return m_Gravity; }

    void setBounceThresholdVelocity(float velocity) override;
    float getBounceThresholdVelocity() const override;
    void setSimulationEventCallback(SimulationEventCallback* callback) override;

    SimulationEventCallback* getSimulationEventCallback() const override { return m_EventCallback; }

    SceneFlags getFlags() const override { return m_Flags; }

    void addActor(Actor& actor) override;
    void removeActor(Actor& actor, bool wakeOnLostTouch) override;
    uint32_t getNbActors(ActorTypeFlags types) const override;
    uint32_t getActors(ActorTypeFlags types, Actor** buffer, uint32_t bufferSize, uint32_t startIndex) const override;
    void simulate(float elapsedTime, BaseTask* completionTask) override;
    bool fetchResults(bool block) override;

    TaskManager* getTaskManager() const override { return const_cast<SceneTaskManager*>(&m_TaskManager); }

    Bounds3 getWorldBounds() const override;
    bool raycast(const Vector3f& origin, const Vector3f& unitDir, float distance, RaycastCallback& hitCall,
                 HitFlags hitFlags, const QueryFilterData& filterData, QueryFilterCallback* filterCall) const override;
    bool overlap(const Geometry& geometry, const Transform& pose, OverlapCallback& hitCall,
                 const QueryFilterData& filterData, QueryFilterCallback* filterCall) const override;
    BatchQuery* createBatchQuery(const BatchQueryDesc& desc) override;

    void flushQueryUpdates() override { RefreshStaleActors(); }

    bool IsSimulating() const { return m_Simulating; }

    bool HasNotifyingPairs() const { return !m_NotifyRecords.empty(); }

    // Bullet dropped the broadphase pair of two bodies: their shapes' pairs end with it.
    void OnBodyPairRemoved(const btCollisionObject* a, const btCollisionObject* b);

    // Reports code 4 naming `call` while the scene simulates.
    bool CheckWritable(const char* call) const;
    void AddToWorld(ActorCore& actor);
    void RemoveFromWorld(ActorCore& actor);
    // An actor of this scene whose collision went out of date: it is rebuilt with the others by
    // RefreshStaleActors, which the step and every query call first.
    void NoteStaleActor(ActorCore& actor);
    void RefreshStaleActors();
    // Queues the removed-touch reports of every touching pair of `shape` for the next fetch and
    // forgets its pairs.
    void ForgetShape(ShapeImpl& shape, bool actorRemoved);
    void RemoveActorCore(ActorCore& actor);
    void RefreshMaterialCombinations();
    // Continuous collision for a moving body whose pair asked for it.
    void EnableContinuousCollision(ActorCore& actor) const;

    void RunStep();
    // Called by Bullet's child-pair callback during the step: false keeps the pair out.
    bool FilterContactPair(ShapeImpl& a, ShapeImpl& b);

    // The pair's record, made (and the filter shader asked) when the pair is new.
    const PairRecord* FindOrFilterPair(ShapeImpl& a, ShapeImpl& b) { return GetOrCreatePair(a, b, false); }

    uint64_t PairIdOf(const ShapeImpl& a, const ShapeImpl& b) const;
    // False when a pair of shapes of the two actors asked not to be solved.
    bool ActorPairSolves(const ActorCore& a, const ActorCore& b) const;

    bool HasUnsolvedActorPairs() const { return !m_UnsolvedActorPairs.empty(); }

    // Keeps the count of the scene's actors with ghosts, which follow their actors after each step.
    void CountGhostActor(bool had, bool has);
    // What a step would otherwise visit every actor for: the dynamic actors by their position
    // iteration count, and the kinematic targets waiting for the step.
    void CountDynamicActor(uint32_t positionIterations, bool joins);
    void CountKinematicTarget(bool set);

    btDiscreteDynamicsWorld* GetWorld() const { return m_World; }

    PhysicsImpl& m_Physics;
    // Set while the scene's character-controller manager lives.
    bool m_HasControllerManager = false;

private:
    struct RayScratch;
    friend class RayScratchLease;

    struct OutContact
    {
        ContactPairHeader header;
        ContactPair pair;
        uint32_t firstPoint = 0;
        uint64_t actorKey = 0;
    };

    PairRecord* GetOrCreatePair(ShapeImpl& a, ShapeImpl& b, bool trigger);
    void ErasePair(KitMap<uint64_t, PairRecord>::iterator it);
    void ProcessContacts();
    void ProcessTriggers();
    void DeliverEvents();
    // The points of a pair with a triangle mesh, one or more a touched triangle (Bullet's manifold
    // keeps four); the pair's impulse is shared among them. Answers how many were added.
    uint32_t CollectMeshPoints(const PairRecord& record);
    void AddTrigger(const PairRecord& record, PairFlag::Enum status, TriggerPairFlags flags);
    void AddContact(const PairRecord& record, PairFlags events, ContactPairFlags pairFlags,
                    ContactPairHeaderFlags headerFlags, uint32_t firstPoint, uint32_t pointCount);

    btCollisionConfiguration* m_Configuration = nullptr;
    btCollisionDispatcher* m_Dispatcher = nullptr;
    btBroadphaseInterface* m_Broadphase = nullptr;
    btSequentialImpulseConstraintSolver* m_Solver = nullptr;
    btDiscreteDynamicsWorld* m_World = nullptr;
    btOverlapFilterCallback* m_OverlapFilter = nullptr;
    btOverlappingPairCallback* m_PairWatcher = nullptr;

    Vector3f m_Gravity;
    SimulationEventCallback* m_EventCallback;
    SimulationFilterShader m_FilterShader;
    KitVector<uint8_t> m_FilterShaderData;
    SceneFlags m_Flags;
    SceneTaskManager m_TaskManager;
    StepTask m_StepTask;
    float m_ElapsedTime = 0.0f;
    bool m_Simulating = false;
    std::atomic<bool> m_StepDone{false};
    uint32_t m_StepIndex = 0;

    KitVector<ActorCore*> m_Actors;
    // Actors out of the world until their collision is rebuilt, in the order they left it.
    KitVector<ActorCore*> m_StaleActors;
    // A ray's working lists, reused while one cast at a time holds them.
    std::unique_ptr<RayScratch> m_RayScratch;
    std::atomic<bool> m_RayScratchBusy{false};
    KitMap<uint64_t, PairRecord> m_Pairs;
    // The same records by their shapes' serials; map nodes stay put until erased.
    KitHashMap<uint64_t, PairRecord*> m_PairIds;
    uint64_t m_NextPairId = 1;
    // Contact pairs asking for any notification, oldest first; without them the manifolds are not
    // read. Trigger pairs likewise.
    KitVector<PairRecord*> m_NotifyRecords;
    KitVector<PairRecord*> m_TriggerRecords;
    // Set while an actor leaves the world to be put back: its pairs are kept.
    bool m_KeepPairs = false;
    uint32_t m_TriggerShapes = 0;
    uint32_t m_GhostActors = 0;
    uint32_t m_ActorsByIterations[256] = {};
    uint32_t m_IterationCounts = 0;
    uint32_t m_KinematicTargets = 0;
    // Pairs of actors with a pair of shapes that is detected but not solved, by pair key.
    KitHashMap<uint64_t, uint32_t> m_UnsolvedActorPairs;

    // The joints whose constraints are in the world for this step, and those that broke in it.
    KitVector<JointCore*> m_ActiveJoints;
    KitVector<ClothImpl*> m_Cloths;

    KitVector<JointCore*> m_BrokenJoints;

    KitVector<OutContact> m_OutContacts;
    KitVector<ContactPairPoint> m_OutPoints;
    KitVector<TriggerPair> m_OutTriggers;
    KitVector<std::pair<uint64_t, ContactPairPoint>> m_ManifoldPoints;

    friend class StepTask;
};
} // namespace Detail
} // namespace VorlaPhys
