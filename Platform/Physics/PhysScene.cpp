/*
 * Runs a rigid-body scene on Bullet and answers ray and overlap queries against it. Control goes
 * from simulate, which settles deferred changes and queues a StepTask, to RunStep on whichever
 * thread runs the task, and back to fetchResults, which waits for the step, moves ghosts after
 * their actors and then handles contacts, triggers and events. Because Bullet's contact hooks are
 * global functions, RunStep publishes its scene in a thread-local that the hooks read to reach the
 * filter and the pair records. Dispatcher, overlap filter, pair watcher and world are subclasses
 * of Bullet's own, plugged in by the constructor. Queries go straight to the broadphase or to a
 * contact test, then through PreFilterShape and DeliverHits.
 */
#include "Platform/Physics/PhysScene.h"

#include "Platform/Physics/PhysActors.h"
#include "Platform/Physics/PhysCloth.h"
#include "Platform/Physics/PhysJoints.h"
#include "Platform/Physics/PhysPhysics.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btPoolAllocator.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace VorlaPhys
{
namespace Detail
{
// The type check must come before the cast: a rigid body's user pointer is an ActorCore, while a
// ghost object's is a ShapeImpl. Ghosts and other object kinds therefore give null, which callers
// have to handle.
ActorCore* BodyActor(const btCollisionObject* object)
{
    return object->getInternalType() == btCollisionObject::CO_RIGID_BODY
               ? static_cast<ActorCore*>(object->getUserPointer())
               : nullptr;
}

// Walks from the innermost wrapper outwards and stops at the first shape with a user pointer, so a
// compound's child is found before the compound itself. A temporary shape with no user pointer,
// such as one triangle of a mesh, resolves to the shape that encloses it.
ShapeImpl* ShapeOfWrapper(const btCollisionObjectWrapper* wrapper)
{
    for (; wrapper != nullptr; wrapper = wrapper->m_parent)
    {
        if (void* user = wrapper->getCollisionShape()->getUserPointer())
        {
            return static_cast<ShapeImpl*>(user);
        }
    }
    return nullptr;
}

// A hit of a ray with the kind its filter gave it.
struct RayQueryHit
{
    RaycastHit hit;
    QueryHitType::Enum type;
};

namespace
{
// The scene whose step runs on this thread: Bullet's pair and contact callbacks are global.
thread_local SceneImpl* t_SteppingScene = nullptr;

// Bullet asks this for two overlapping child shapes, and true lets their narrow phase go ahead.
// Outside a step t_SteppingScene is null, so contact tests made for queries are not cut down by
// the simulation filter.
bool ChildPairCallback(const btCollisionShape* shape0, const btCollisionShape* shape1)
{
    SceneImpl* scene = t_SteppingScene;
    ShapeImpl* a = static_cast<ShapeImpl*>(shape0->getUserPointer());
    ShapeImpl* b = static_cast<ShapeImpl*>(shape1->getUserPointer());
    if (scene == nullptr || a == nullptr || b == nullptr)
    {
        return true;
    }
    return scene->FilterContactPair(*a, *b);
}

bool ContactAddedCallback(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int, int,
                          const btCollisionObjectWrapper* wrapper1, int, int)
{
    const ShapeImpl* a = ShapeOfWrapper(wrapper0);
    const ShapeImpl* b = ShapeOfWrapper(wrapper1);
    if (a == nullptr || b == nullptr)
    {
        return false;
    }
    // The materials are combined here by the scene's own rule and written over the values Bullet
    // had put in the point. When either shape has no first material, Bullet's values stay.
    const MaterialImpl* materialA = a->GetFirstMaterial();
    const MaterialImpl* materialB = b->GetFirstMaterial();
    if (materialA != nullptr && materialB != nullptr)
    {
        float friction = 0.0f;
        float restitution = 0.0f;
        MaterialImpl::Combine(*materialA, *materialB, friction, restitution);
        point.m_combinedFriction = friction;
        point.m_combinedRestitution = restitution;
    }
    // Pair ids are read only when a pair asks for notifications, and only for compounds' points.
    SceneImpl* scene = t_SteppingScene;
    if (scene != nullptr && scene->HasNotifyingPairs() &&
        (wrapper0->getCollisionObject()->getCollisionShape()->isCompound() ||
         wrapper1->getCollisionObject()->getCollisionShape()->isCompound()))
    {
        // The id is stored as a number in a pointer-sized field. It must not be dereferenced or
        // freed, and it has to be cast back through uintptr_t to be read.
        point.m_userPersistentData = reinterpret_cast<void*>(static_cast<uintptr_t>(scene->PairIdOf(*a, *b)));
    }
    return true;
}

// Pairs of bodies that are not compounds meet the filter here; compounds meet it per child pair.
// Such a pair of bodies has one pair of shapes, whose record is kept in Bullet's pair: the record
// lives as long as the broadphase pair (it ends with it, and shapes change only while their body
// is out of the world).
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    // The record's address with bit 0 set when the filter suppressed the pair, which never changes.
    constexpr uintptr_t kSuppressedBit = 1;
    SceneImpl* scene = t_SteppingScene;
    if (scene != nullptr)
    {
        uintptr_t known = reinterpret_cast<uintptr_t>(pair.m_internalInfo1);
        // Zero means that no record has been noted for this pair. Pairs that fail the conditions
        // below, such as those with a compound, stay at zero and come through here again in later
        // steps.
        if (known == 0)
        {
            const btCollisionObject* object0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
            const btCollisionObject* object1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
            const btCollisionShape* shape0 = object0->getCollisionShape();
            const btCollisionShape* shape1 = object1->getCollisionShape();
            ShapeImpl* a = static_cast<ShapeImpl*>(shape0->getUserPointer());
            ShapeImpl* b = static_cast<ShapeImpl*>(shape1->getUserPointer());
            // needsCollision is asked before the filter, so a pair that Bullet itself refuses gets
            // no record here. It keeps its zero, and a later step can still filter it if Bullet's
            // answer changes.
            if (!shape0->isCompound() && !shape1->isCompound() && a != nullptr && b != nullptr &&
                dispatcher.needsCollision(object0, object1))
            {
                const PairRecord* record = scene->FindOrFilterPair(*a, *b);
                known = reinterpret_cast<uintptr_t>(record) | (record->suppressed ? kSuppressedBit : 0);
                pair.m_internalInfo1 = reinterpret_cast<void*>(known);
            }
        }
        if ((known & kSuppressedBit) != 0)
        {
            // Returning before the default callback means that no collision algorithm is run and
            // no contacts are made for a suppressed pair.
            return;
        }
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Sets Bullet's process-wide hooks, which all scenes share. The hooks hold no scene themselves and
// find the stepping one through t_SteppingScene.
struct CallbackInstaller
{
    CallbackInstaller()
    {
        gCompoundCompoundChildShapePairCallback = ChildPairCallback;
        gCompoundChildShapePairCallback = ChildPairCallback;
        gContactAddedCallback = ContactAddedCallback;
    }
};

// Only pairs with a body the solver moves, never ghosts (triggers are tested after the step) and
// never bodies without simulation shapes.
struct KitOverlapFilter final : btOverlapFilterCallback
{
    // Once installed, this replaces the pair cache's own group and mask test. BodyActor gives null
    // for ghosts, which is how they are kept out, and two bodies that do not move are refused
    // because the solver could change neither.
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        const ActorCore* a = BodyActor(static_cast<const btCollisionObject*>(proxy0->m_clientObject));
        const ActorCore* b = BodyActor(static_cast<const btCollisionObject*>(proxy1->m_clientObject));
        if (a == nullptr || b == nullptr || !a->m_HasSimulationShapes || !b->m_HasSimulationShapes)
        {
            return false;
        }
        return a->IsMoving() || b->IsMoving();
    }
};

// Tells the scene when Bullet drops a pair of bodies from its broadphase.
class PairWatcher final : public btOverlappingPairCallback
{
public:
    explicit PairWatcher(SceneImpl& scene)
        : m_Scene(scene)
    {
    }

    btBroadphasePair* addOverlappingPair(btBroadphaseProxy*, btBroadphaseProxy*) override { return nullptr; }

    void* removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1, btDispatcher*) override
    {
        m_Scene.OnBodyPairRemoved(static_cast<const btCollisionObject*>(proxy0->m_clientObject),
                                  static_cast<const btCollisionObject*>(proxy1->m_clientObject));
        return nullptr;
    }

    // Left empty because the cache removes the pairs of a proxy one by one, and each of those
    // removals already arrives through removeOverlappingPair.
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) override {}

private:
    SceneImpl& m_Scene;
};

// The boxes of moving objects are brought up to date when a step ends (so queries and triggers see
// them) and whenever an object is placed, so the step's own pass before its collision detection
// has nothing left to do.
class KitWorld final : public btDiscreteDynamicsWorld
{
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // RunStep raises m_InStep just around stepSimulation, so Bullet's own call inside the step is
    // skipped. Whatever moves a body by hand shortly before the step must update that body's box
    // itself, as the kinematic targets in RunStep do.
    void updateAabbs() override
    {
        if (!m_InStep)
        {
            btDiscreteDynamicsWorld::updateAabbs();
        }
    }

    bool m_InStep = false;
};

// Past its fixed pools Bullet takes each manifold and collision algorithm from the heap, where the
// scene's own pair records, made in the same pass, land between them; the step then walks them
// scattered. Overflow comes from slabs instead, so it lies in a row as the pools do.
class KitDispatcher final : public btCollisionDispatcher
{
public:
    KitDispatcher(btCollisionConfiguration* configuration, const SceneImpl& scene)
        : btCollisionDispatcher(configuration)
        , m_Scene(scene)
        , m_ManifoldSlab(sizeof(btPersistentManifold))
        , m_AlgorithmSlab(size_t(configuration->getCollisionAlgorithmPool()->getElementSize()))
    {
    }

    // Uses Bullet's pool while it has a free slot, so the slab is touched only on overflow. The
    // slab path has to do the base class's bookkeeping by hand: construct the manifold, record its
    // index and append it to the list.
    btPersistentManifold* getNewManifold(const btCollisionObject* body0, const btCollisionObject* body1) override
    {
        if (m_persistentManifoldPoolAllocator->getFreeCount() > 0)
        {
            return btCollisionDispatcher::getNewManifold(body0, body1);
        }
        // As the base class computes them.
        const btScalar breaking =
            (m_dispatcherFlags & CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD) != 0
                ? btMin(body0->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold),
                        body1->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold))
                : gContactBreakingThreshold;
        const btScalar processing =
            btMin(body0->getContactProcessingThreshold(), body1->getContactProcessingThreshold());
        auto* manifold = new (m_ManifoldSlab.Take()) btPersistentManifold(body0, body1, 0, breaking, processing);
        // The manifold remembers its own place in the list, which lets releaseManifold take it out
        // without a search.
        manifold->m_index1a = m_manifoldsPtr.size();
        m_manifoldsPtr.push_back(manifold);
        return manifold;
    }

    // The pool's address range tells where the manifold came from. Memory must go back to the
    // allocator that gave it, since pool and slab each keep their own list of free slots.
    void releaseManifold(btPersistentManifold* manifold) override
    {
        if (m_persistentManifoldPoolAllocator->validPtr(manifold))
        {
            btCollisionDispatcher::releaseManifold(manifold);
            return;
        }
        clearManifold(manifold);
        const int index = manifold->m_index1a;
        // Removes in constant time by moving the last manifold into the gap. With five manifolds,
        // releasing index 1 moves number 4 into slot 1, sets its index to 1 and drops the end. If
        // the released one is itself last, the swap changes nothing and the same lines still hold.
        m_manifoldsPtr.swap(index, m_manifoldsPtr.size() - 1);
        m_manifoldsPtr[index]->m_index1a = index;
        m_manifoldsPtr.pop_back();
        // The manifold was built with placement new, so its destructor is called by hand before
        // the slab takes the raw memory back.
        manifold->~btPersistentManifold();
        m_ManifoldSlab.Give(manifold);
    }

    // Memory comes from one of three places: the heap for oversized requests, Bullet's pool while
    // it has room, and the slab after that. freeCollisionAlgorithm has to tell them apart from the
    // address alone, which is why heap blocks are noted in m_HeapAlgorithms.
    void* allocateCollisionAlgorithm(int size) override
    {
        if (size > m_collisionAlgorithmPoolAllocator->getElementSize())
        {
            // Larger than any algorithm the configuration makes; the pool could not hold it either.
            void* memory = btAlignedAlloc(size_t(size), 16);
            m_HeapAlgorithms.emplace(memory, true);
            return memory;
        }
        if (m_collisionAlgorithmPoolAllocator->getFreeCount() > 0)
        {
            return btCollisionDispatcher::allocateCollisionAlgorithm(size);
        }
        return m_AlgorithmSlab.Take();
    }

    void freeCollisionAlgorithm(void* memory) override
    {
        // The base class returns pool addresses to the pool and frees other addresses with
        // btAlignedFree, so it serves both pool and heap blocks. Erasing the heap entry in the
        // test also forgets the address, which a later allocation may reuse. What remains came
        // from the slab.
        if (m_collisionAlgorithmPoolAllocator->validPtr(memory) || m_HeapAlgorithms.erase(memory) != 0)
        {
            btCollisionDispatcher::freeCollisionAlgorithm(memory);
            return;
        }
        m_AlgorithmSlab.Give(memory);
    }

    // Asked for every manifold of every step: without unsolved pairs it is Bullet's answer alone.
    bool needsResponse(const btCollisionObject* body0, const btCollisionObject* body1) override
    {
        if (!btCollisionDispatcher::needsResponse(body0, body1))
        {
            return false;
        }
        if (!m_Scene.HasUnsolvedActorPairs())
        {
            return true;
        }
        const ActorCore* a = BodyActor(body0);
        const ActorCore* b = BodyActor(body1);
        // An object without an actor keeps Bullet's answer, which was yes by this point. Only a
        // pair of two actors can be turned down by the scene, and its contacts then exist without
        // being solved.
        return a == nullptr || b == nullptr || m_Scene.ActorPairSolves(*a, *b);
    }

private:
    const SceneImpl& m_Scene;
    KitSlab m_ManifoldSlab;
    KitSlab m_AlgorithmSlab;
    KitHashMap<void*, bool> m_HeapAlgorithms;
};

// Collects the objects whose broadphase boxes the ray may cross. These are candidates, not hits,
// and they come in tree order, so the exact test and the sorting are left to raycast. The list is
// held by reference and must outlive this object.
struct RayCandidates final : btBroadphaseRayCallback
{
    RayCandidates(const btVector3& from, const btVector3& to, KitVector<btCollisionObject*>& into)
        : objects(into)
    {
        btVector3 direction = to - from;
        const btScalar length = direction.length();
        // A ray of length zero has no direction, so an arbitrary unit axis stands in to avoid
        // dividing by zero. m_lambda_max is then zero too, which keeps the test at the starting
        // point.
        direction = length > 0 ? direction / length : btVector3(1, 0, 0);
        for (int i = 0; i < 3; ++i)
        {
            // These are the inputs of Bullet's slab test for boxes. A zero component gets a huge
            // inverse instead of a division by zero, and the sign picks which side of the box the
            // ray enters. For direction (0, 0, -1) the inverses are (large, large, -1) and the
            // signs 0, 0, 1.
            m_rayDirectionInverse[i] = direction[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = length;
    }

    bool process(const btBroadphaseProxy* proxy) override
    {
        objects.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
        // True asks the broadphase to carry on, so candidates behind a nearer one are collected as
        // well.
        return true;
    }

    KitVector<btCollisionObject*>& objects;
};

// Nearest first, equal distances in the order found. A ray meets a few shapes: insertion sorts them
// without the temporary buffer the library's stable sort allocates.
void SortByDistance(KitVector<RayQueryHit>& hits)
{
    constexpr size_t kInsertionLimit = 32;
    if (hits.size() > kInsertionLimit)
    {
        std::stable_sort(hits.begin(), hits.end(),
                         [](const RayQueryHit& a, const RayQueryHit& b) { return a.hit.distance < b.hit.distance; });
        return;
    }
    for (size_t i = 1; i < hits.size(); ++i)
    {
        const RayQueryHit moving = hits[i];
        size_t j = i;
        // The comparison is strict, so a hit never moves past one at the same distance. Distances
        // 5, 2, 5 become 2, 5, 5 with the two fives still in the order they were found.
        for (; j > 0 && moving.hit.distance < hits[j - 1].hit.distance; --j)
        {
            hits[j] = hits[j - 1];
        }
        hits[j] = moving;
    }
}

} // namespace

// Whether a shape takes part in a query before its exact test: the actor kinds, the filter words
// (any word in common when the query has any) and the pre-filter.
QueryHitType::Enum PreFilterShape(const ShapeImpl& shape, const QueryFilterData& filterData,
                                  QueryFilterCallback* filterCall, HitFlags& hitFlags)
{
    if (!shape.IsQuery())
    {
        return QueryHitType::eNONE;
    }
    const QueryFlags kind = shape.IsOnDynamicActor() ? QueryFlag::eDYNAMIC : QueryFlag::eSTATIC;
    if ((filterData.flags & kind) == 0)
    {
        return QueryHitType::eNONE;
    }
    const FilterData& q = filterData.data;
    // A query with all four words zero skips this test and meets each shape. Otherwise one shared
    // bit in one word is enough: a query word0 of 6 passes a shape with 4, since 6 & 4 is 4, but
    // refuses a shape with 1 when the other words share nothing.
    if ((q.word0 | q.word1 | q.word2 | q.word3) != 0)
    {
        const FilterData s = shape.getQueryFilterData();
        if (((q.word0 & s.word0) | (q.word1 & s.word1) | (q.word2 & s.word2) | (q.word3 & s.word3)) == 0)
        {
            return QueryHitType::eNONE;
        }
    }
    if (filterCall != nullptr && (filterData.flags & QueryFlag::ePREFILTER) != 0)
    {
        return filterCall->preFilter(q, &shape, &shape.GetActorCore().Face(), hitFlags);
    }
    // Without a pre-filter, a shape that passed the tests blocks.
    return QueryHitType::eBLOCK;
}

namespace
{
template <class Hit>
void DeliverHits(HitCallback<Hit>& callback, const Hit* block, const KitVector<Hit>& touches)
{
    if (block != nullptr)
    {
        callback.block = *block;
        callback.hasBlock = true;
    }
    for (const Hit& touch : touches)
    {
        // A caller without a touch buffer still gets its blocking hit; its touches are dropped.
        if (callback.maxNbTouches == 0 || callback.touches == nullptr)
        {
            break;
        }
        // The full buffer is flushed only when another touch needs room. A last batch that fits
        // exactly is therefore left to the call after the loop and is not delivered twice.
        if (callback.nbTouches == callback.maxNbTouches)
        {
            // A false answer ends the delivery: the remaining touches are dropped, but
            // finalizeQuery still runs.
            if (!callback.processTouches(callback.touches, callback.nbTouches))
            {
                callback.finalizeQuery();
                return;
            }
            callback.nbTouches = 0;
        }
        callback.touches[callback.nbTouches++] = touch;
    }
    if (callback.nbTouches > 0)
    {
        callback.processTouches(callback.touches, callback.nbTouches);
    }
    callback.finalizeQuery();
}

} // namespace

// Replaces Bullet's group and mask test for this query, so bodies and ghosts are both considered
// and only the query's own object is left out.
bool TouchCollector::needsCollision(btBroadphaseProxy* proxy) const
{
    return proxy->m_clientObject != m_Self;
}

btScalar TouchCollector::addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int, int,
                                         const btCollisionObjectWrapper* wrapper1, int, int)
{
    // Bullet also reports points of shapes that are near but still apart, with a positive
    // distance. A distance of exactly zero counts as touching.
    if (point.getDistance() > 0)
    {
        return 0;
    }
    const btCollisionObjectWrapper* other = wrapper0->getCollisionObject() == m_Self ? wrapper1 : wrapper0;
    ShapeImpl* shape = ShapeOfWrapper(other);
    // One pair of shapes can give several points, so a shape already in the list is not added
    // again.
    if (shape != nullptr && std::find(shapes.begin(), shapes.end(), shape) == shapes.end())
    {
        shapes.push_back(shape);
    }
    return 0;
}

void InstallBulletCallbacks()
{
    // A function-local static is constructed once, on the first call, even if several threads
    // create scenes together. Later calls do nothing.
    static CallbackInstaller installer;
}

void StepTask::run()
{
    m_Scene.RunStep();
}

// Builds Bullet's parts in the order they depend on each other: the dispatcher needs the
// configuration's pools, and the world needs dispatcher, broadphase, solver and configuration. The
// scene owns all of them, and the destructor deletes them by hand.
SceneImpl::SceneImpl(PhysicsImpl& physics, const SceneDesc& desc)
    : m_Physics(physics)
    , m_Gravity(desc.gravity)
    , m_EventCallback(desc.simulationEventCallback)
    , m_FilterShader(desc.filterShader)
    , m_Flags(desc.flags)
    , m_TaskManager(desc.cpuDispatcher)
    , m_StepTask(*this)
{
    InstallBulletCallbacks();
    userData = desc.userData;
    if (desc.filterShaderData != nullptr && desc.filterShaderDataSize > 0)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(desc.filterShaderData);
        // The filter data is copied, so the caller's block need not outlive this constructor.
        m_FilterShaderData.assign(bytes, bytes + desc.filterShaderDataSize);
    }
    m_Configuration = new btDefaultCollisionConfiguration();
    m_Dispatcher = new KitDispatcher(m_Configuration, *this);
    m_Dispatcher->setNearCallback(NearCallback);
    m_Broadphase = new btDbvtBroadphase();
    m_OverlapFilter = new KitOverlapFilter();
    m_Broadphase->getOverlappingPairCache()->setOverlapFilterCallback(m_OverlapFilter);
    m_PairWatcher = new PairWatcher(*this);
    m_Broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(m_PairWatcher);
    m_Solver = new btSequentialImpulseConstraintSolver();
    m_World = new KitWorld(m_Dispatcher, m_Broadphase, m_Solver, m_Configuration);
    m_World->setGravity(ToBullet(m_Gravity));
    // Boxes of resting bodies are not moved; the step refreshes the moving ones when it ends.
    m_World->setForceUpdateAllAabbs(false);
    m_World->getSolverInfo().m_restitutionVelocityThreshold = desc.bounceThresholdVelocity;
    // A starting value only; RunStep sets the iteration count again before each step.
    m_World->getSolverInfo().m_numIterations = 4;
}

SceneImpl::~SceneImpl()
{
    // Nothing is reported any more: the pairs go first, so the actors leave without looking.
    m_NotifyRecords.clear();
    m_TriggerRecords.clear();
    for (ActorCore* actor : m_Actors)
    {
        for (ShapeImpl* shape : actor->m_Shapes)
        {
            shape->m_PairRecords.clear();
        }
    }
    m_PairIds.clear();
    m_Pairs.clear();
    m_UnsolvedActorPairs.clear();
    for (ClothImpl* cloth : m_Cloths)
    {
        delete cloth;
    }
    m_Cloths.clear();
    // RemoveActorCore takes the actor out of m_Actors, which is what makes this loop end. The
    // actor is deleted after that because the removal still reads its shapes and body.
    while (!m_Actors.empty())
    {
        ActorCore* actor = m_Actors.back();
        RemoveActorCore(*actor);
        delete actor;
    }
    // The world goes first, since it uses the other parts while it is torn down. The configuration
    // goes last because the dispatcher works with pools that the configuration owns.
    delete m_World;
    delete m_Solver;
    delete m_Broadphase;
    delete m_OverlapFilter;
    delete m_PairWatcher;
    delete m_Dispatcher;
    delete m_Configuration;
}

void SceneImpl::release()
{
    if (m_Simulating)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_OPERATION, "Scene::release: the scene still simulates.");
        return;
    }
    m_Physics.ForgetScene(*this);
    delete this;
}

// The guard for calls that change the scene. m_Simulating stays true from simulate until the end
// of fetchResults, so such calls are also refused from event callbacks and in the time between a
// finished step and its fetch.
bool SceneImpl::CheckWritable(const char* call) const
{
    if (m_Simulating)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "%s: not allowed while the scene simulates.", call);
        return false;
    }
    return true;
}

void SceneImpl::setGravity(const Vector3f& gravity)
{
    if (!CheckWritable("Scene::setGravity"))
    {
        return;
    }
    if (!IsFinite(gravity))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "Scene::setGravity: the gravity is not finite.");
        return;
    }
    m_Gravity = gravity;
    m_World->setGravity(ToBullet(gravity));
    // Bullet hands the new gravity to awake bodies only.
    for (ActorCore* actor : m_Actors)
    {
        if (actor->IsMoving())
        {
            actor->m_Body->setGravity(ToBullet(gravity));
        }
    }
}

void SceneImpl::setBounceThresholdVelocity(float velocity)
{
    if (!CheckWritable("Scene::setBounceThresholdVelocity"))
    {
        return;
    }
    if (!IsFinite(velocity) || velocity < 0.0f)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "Scene::setBounceThresholdVelocity: the velocity must be finite and not negative.");
        return;
    }
    m_World->getSolverInfo().m_restitutionVelocityThreshold = velocity;
}

float SceneImpl::getBounceThresholdVelocity() const
{
    return m_World->getSolverInfo().m_restitutionVelocityThreshold;
}

void SceneImpl::setSimulationEventCallback(SimulationEventCallback* callback)
{
    if (CheckWritable("Scene::setSimulationEventCallback"))
    {
        m_EventCallback = callback;
    }
}

// Puts the body and then the ghosts of its shapes into the broadphase. Trigger shapes are counted
// as their ghosts enter, and RemoveFromWorld counts them down under the matching condition, so
// m_TriggerShapes follows what is in the world.
void SceneImpl::AddToWorld(ActorCore& actor)
{
    if (actor.IsMoving())
    {
        actor.m_Body->setGravity(ToBullet(m_Gravity));
    }
    m_World->addRigidBody(actor.m_Body, 1, -1);
    for (ShapeImpl* shape : actor.m_Shapes)
    {
        if (shape->m_Ghost != nullptr)
        {
            m_World->addCollisionObject(shape->m_Ghost, 2, -1);
            if (shape->IsTrigger())
            {
                ++m_TriggerShapes;
            }
        }
    }
}

void SceneImpl::RemoveFromWorld(ActorCore& actor)
{
    // An object without a broadphase handle is not in the world. The checks here and below make a
    // second removal harmless and keep the trigger count from dropping twice.
    if (actor.m_Body->getBroadphaseHandle() != nullptr)
    {
        // Removing a body makes the broadphase drop its pairs, which calls OnBodyPairRemoved
        // through the pair watcher. The flag is up for just that span, marking those drops as
        // caused by the removal and not by bodies moving apart.
        m_KeepPairs = true;
        m_World->removeRigidBody(actor.m_Body);
        m_KeepPairs = false;
    }
    for (ShapeImpl* shape : actor.m_Shapes)
    {
        if (shape->m_Ghost != nullptr && shape->m_Ghost->getBroadphaseHandle() != nullptr)
        {
            m_World->removeCollisionObject(shape->m_Ghost);
            if (shape->IsTrigger())
            {
                --m_TriggerShapes;
            }
        }
    }
}

void SceneImpl::CountGhostActor(bool had, bool has)
{
    // The unsigned sum relies on wrap-around: had true and has false add 0xFFFFFFFF, which is
    // minus one. When both are equal, the count stays as it is.
    m_GhostActors += uint32_t(has) - uint32_t(had);
}

// Keeps a histogram of dynamic actors by iteration count, and in m_IterationCounts how many
// different counts are in use. Two actors at 4 and one at 8 give 2; when the one at 8 leaves, its
// slot falls to zero and the number drops to 1, which lets RunStep avoid its walk over the actors.
// A leave must use the same count as the join did.
void SceneImpl::CountDynamicActor(uint32_t positionIterations, bool joins)
{
    uint32_t& actors = m_ActorsByIterations[positionIterations & 0xFFu];
    if (joins)
    {
        m_IterationCounts += actors == 0 ? 1 : 0;
        ++actors;
    }
    else
    {
        --actors;
        m_IterationCounts -= actors == 0 ? 1 : 0;
    }
}

void SceneImpl::CountKinematicTarget(bool set)
{
    m_KinematicTargets += set ? 1 : uint32_t(-1);
}

// Queues an actor for a later rebuild instead of rebuilding at once. The list holds plain
// pointers, so RemoveActorCore has to take an actor out before it can be deleted.
void SceneImpl::NoteStaleActor(ActorCore& actor)
{
    m_StaleActors.push_back(&actor);
}

void SceneImpl::RefreshStaleActors()
{
    // A rebuild never marks another actor, so the list does not grow while it is walked.
    for (ActorCore* actor : m_StaleActors)
    {
        actor->RefreshCollision();
    }
    m_StaleActors.clear();
}

void SceneImpl::addActor(Actor& actor)
{
    if (!CheckWritable("Scene::addActor"))
    {
        return;
    }
    if (actor.getType() == ActorType::eCLOTH)
    {
        // The cast goes through Cloth first and then to its implementation; the type test above is
        // what makes these unchecked casts valid.
        ClothImpl& cloth = static_cast<ClothImpl&>(static_cast<Cloth&>(actor));
        if (cloth.m_Scene != nullptr)
        {
            VORLAPHYS_REPORT(ErrorCode::eINVALID_OPERATION, "Scene::addActor: the cloth is already in a scene.");
            return;
        }
        cloth.m_Scene = this;
        m_Cloths.push_back(&cloth);
        return;
    }
    ActorCore* core = CoreOf(&actor);
    if (core->m_Scene != nullptr)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_OPERATION, "Scene::addActor: the actor is already in a scene.");
        return;
    }
    // The actor is entered in the scene's books before its collision is rebuilt or placed. Ghost
    // and dynamic counts are taken here and given back in RemoveActorCore, so both places must
    // change together.
    core->m_Scene = this;
    CountGhostActor(false, core->m_HasGhosts);
    if (core->IsDynamic())
    {
        CountDynamicActor(core->m_PositionIterations, true);
    }
    m_Actors.push_back(core);
    // A stale actor is handed over to the rebuild, and the lines below do not run for it.
    if (core->IsCollisionStale())
    {
        core->RefreshCollision();
        return;
    }
    // Ghosts get their current pose before AddToWorld, so their broadphase boxes are right from
    // the moment they enter.
    core->SyncGhosts();
    core->RefreshMaterialCombination();
    AddToWorld(*core);
}

void SceneImpl::removeActor(Actor& actor, bool wakeOnLostTouch)
{
    if (!CheckWritable("Scene::removeActor"))
    {
        return;
    }
    if (actor.getType() == ActorType::eCLOTH)
    {
        ClothImpl& cloth = static_cast<ClothImpl&>(static_cast<Cloth&>(actor));
        const auto it = std::find(m_Cloths.begin(), m_Cloths.end(), &cloth);
        if (it == m_Cloths.end())
        {
            VORLAPHYS_REPORT(ErrorCode::eINVALID_OPERATION, "Scene::removeActor: the cloth is not in this scene.");
            return;
        }
        m_Cloths.erase(it);
        cloth.m_Scene = nullptr;
        return;
    }
    ActorCore* core = CoreOf(&actor);
    if (core->m_Scene != this)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_OPERATION, "Scene::removeActor: the actor is not in this scene.");
        return;
    }
    // This has to happen before RemoveActorCore, which makes the scene forget the shapes and their
    // pair records. Suppressed pairs are passed over because they made no contacts that could be
    // lost.
    if (wakeOnLostTouch)
    {
        for (const ShapeImpl* shape : core->m_Shapes)
        {
            for (const PairRecord* record : shape->m_PairRecords)
            {
                // A record holds its two shapes in either order, so the partner is at index 1 when
                // this shape is at 0, and at 0 otherwise.
                ActorCore& other = record->shapes[record->shapes[0] == shape ? 1 : 0]->GetActorCore();
                if (!record->suppressed && other.IsMoving())
                {
                    other.m_Body->activate(true);
                }
            }
        }
    }
    RemoveActorCore(*core);
}

void SceneImpl::RefreshMaterialCombinations()
{
    for (ActorCore* actor : m_Actors)
    {
        actor->RefreshMaterialCombination();
    }
}

// The shared way out for removeActor and the destructor. Shapes are forgotten before the body
// leaves the world, so the pair bookkeeping is settled by the time the broadphase drops the pairs.
// The actor is not deleted here; after this call it belongs to no scene.
void SceneImpl::RemoveActorCore(ActorCore& actor)
{
    m_Physics.OnActorLeftScene(actor);
    for (ShapeImpl* shape : actor.m_Shapes)
    {
        ForgetShape(*shape, true);
    }
    RemoveFromWorld(actor);
    // The test is needed because erasing the end iterator of a failed search is undefined. It
    // relies on an actor of this scene being marked stale exactly while it is in m_StaleActors.
    if (actor.IsCollisionStale())
    {
        m_StaleActors.erase(std::find(m_StaleActors.begin(), m_StaleActors.end(), &actor));
    }
    m_Actors.erase(std::find(m_Actors.begin(), m_Actors.end(), &actor));
    CountGhostActor(actor.m_HasGhosts, false);
    if (actor.IsDynamic())
    {
        CountDynamicActor(actor.m_PositionIterations, false);
    }
    // The count is lowered while the flag still tells whether a target was waiting; the flag is
    // cleared below.
    if (actor.m_HasKinematicTarget)
    {
        CountKinematicTarget(false);
    }
    actor.m_Scene = nullptr;
    actor.m_HasKinematicTarget = false;
}

uint32_t SceneImpl::getNbActors(ActorTypeFlags types) const
{
    uint32_t count = 0;
    for (const ActorCore* actor : m_Actors)
    {
        const ActorTypeFlags kind = actor->IsDynamic() ? ActorTypeFlag::eRIGID_DYNAMIC : ActorTypeFlag::eRIGID_STATIC;
        count += (types & kind) != 0 ? 1 : 0;
    }
    if ((types & ActorTypeFlag::eCLOTH) != 0)
    {
        count += static_cast<uint32_t>(m_Cloths.size());
    }
    return count;
}

// Pages through the matching actors, rigid ones first and cloths after them. startIndex counts
// only actors of the wanted types: with 3 matching rigid actors, 2 cloths, startIndex 2 and room
// for 2, the third rigid actor and the first cloth are written.
uint32_t SceneImpl::getActors(ActorTypeFlags types, Actor** buffer, uint32_t bufferSize, uint32_t startIndex) const
{
    uint32_t seen = 0;
    uint32_t written = 0;
    for (ActorCore* actor : m_Actors)
    {
        const ActorTypeFlags kind = actor->IsDynamic() ? ActorTypeFlag::eRIGID_DYNAMIC : ActorTypeFlag::eRIGID_STATIC;
        if ((types & kind) == 0)
        {
            continue;
        }
        if (seen++ >= startIndex)
        {
            if (written == bufferSize)
            {
                break;
            }
            buffer[written++] = &actor->Face();
        }
    }
    if ((types & ActorTypeFlag::eCLOTH) != 0)
    {
        for (ClothImpl* cloth : m_Cloths)
        {
            if (seen++ >= startIndex)
            {
                if (written == bufferSize)
                {
                    break;
                }
                buffer[written++] = cloth;
            }
        }
    }
    return written;
}

void SceneImpl::simulate(float elapsedTime, BaseTask* completionTask)
{
    if (m_Simulating)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_OPERATION, "Scene::simulate: the previous step was not fetched.");
        return;
    }
    if (!IsFinite(elapsedTime) || elapsedTime <= 0.0f)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "Scene::simulate: the elapsed time must be above zero.");
        return;
    }
    // Deferred rebuilds and joint changes are settled on the calling thread before the step is
    // queued, so the step starts with current bodies and a fixed list of active joints.
    RefreshStaleActors();
    m_Physics.SyncJoints(*this, m_ActiveJoints);
    m_ElapsedTime = elapsedTime;
    // Both flags must be set before the task is released, since the step may start on another
    // thread at once. If m_StepDone were cleared later, it could wipe out the mark of a step that
    // had already finished.
    m_Simulating = true;
    m_StepDone.store(false, std::memory_order_release);
    m_StepTask.setContinuation(m_TaskManager, completionTask);
    m_StepTask.removeReference();
}

// Does the whole step on the task's thread: choose the solver iterations, apply kinematic targets,
// step the bodies, step the cloths, collect broken joints and refresh the boxes. Events are not
// sent from here; fetchResults does that on the caller's thread.
void SceneImpl::RunStep()
{
    // Must be set before stepSimulation, because Bullet's callbacks find the filter and the pair
    // records through it.
    t_SteppingScene = this;
    ++m_StepIndex;
    uint32_t iterations = 0;
    if (m_KinematicTargets == 0 && m_IterationCounts <= 1)
    {
        // With one count for all dynamic actors the step takes it without asking which of them are
        // awake: with none awake the solver has nothing to iterate.
        for (uint32_t count = 1; m_IterationCounts == 1 && iterations == 0 && count < 256; ++count)
        {
            iterations = m_ActorsByIterations[count] != 0 ? count : 0;
        }
    }
    else
    {
        for (ActorCore* actor : m_Actors)
        {
            if (!actor->IsDynamic())
            {
                continue;
            }
            if (actor->m_Kinematic && actor->m_HasKinematicTarget)
            {
                // The target is the actor's pose, while Bullet's body sits at the centre of mass,
                // so the local mass pose is applied on the right.
                const btTransform bodyPose = ToBullet(actor->m_KinematicTarget) * ToBullet(actor->m_CMassLocalPose);
                actor->m_Body->setWorldTransform(bodyPose);
                // KitWorld skips the box update inside the step, so without this call collision
                // detection would use the box from before the move.
                m_World->updateSingleAabb(actor->m_Body);
                actor->m_HasKinematicTarget = false;
            }
            // One iteration count serves the whole world, so the highest among awake actors wins:
            // awake actors at 4 and 8 are all solved with 8. A sleeping actor does not raise it.
            if (actor->m_Body->isActive())
            {
                iterations = std::max(iterations, actor->m_PositionIterations);
            }
        }
        m_KinematicTargets = 0;
    }
    m_World->getSolverInfo().m_numIterations = static_cast<int>(iterations > 0 ? iterations : 4);
    KitWorld* world = static_cast<KitWorld*>(m_World);
    world->m_InStep = true;
    // Zero substeps makes Bullet take the elapsed time as one step of that length, without
    // splitting it into fixed steps or interpolating.
    m_World->stepSimulation(m_ElapsedTime, 0);
    world->m_InStep = false;
    for (ClothImpl* cloth : m_Cloths)
    {
        cloth->Step(m_ElapsedTime, m_Gravity);
    }
    // Feedback can be read only after the solver has run. Broken joints are collected in
    // m_BrokenJoints and not dealt with on this thread.
    for (JointCore* joint : m_ActiveJoints)
    {
        if (joint->ReadFeedback())
        {
            m_BrokenJoints.push_back(joint);
        }
    }
    // With m_InStep down again, this call does the real update, so queries and trigger tests see
    // the boxes of the new poses.
    m_World->updateAabbs();
    t_SteppingScene = nullptr;
    // This must stay the last write of the step. It pairs with the acquiring load in fetchResults,
    // so a thread that sees true also sees the results written above.
    m_StepDone.store(true, std::memory_order_release);
}

// Ends the step that simulate began. Without blocking it returns false while the step still runs
// and changes nothing, so it can be polled. It also returns false when no step was started.
bool SceneImpl::fetchResults(bool block)
{
    if (!m_Simulating)
    {
        return false;
    }
    // A blocking fetch runs the dispatcher's waiting tasks itself: with no free worker, nobody else
    // would run the step.
    CpuDispatcher* dispatcher = m_TaskManager.getCpuDispatcher();
    while (!m_StepDone.load(std::memory_order_acquire))
    {
        if (!block)
        {
            return false;
        }
        if (dispatcher == nullptr || !dispatcher->runPendingTask())
        {
            std::this_thread::yield();
        }
    }
    // With no ghost actors in the scene the condition fails at once and the actors are not walked.
    // Sleeping actors are skipped because their ghosts are already in place.
    for (size_t i = 0; m_GhostActors > 0 && i < m_Actors.size(); ++i)
    {
        ActorCore* actor = m_Actors[i];
        if (!actor->m_HasGhosts || !actor->IsAwake())
        {
            continue;
        }
        actor->SyncGhosts();
        for (ShapeImpl* shape : actor->m_Shapes)
        {
            if (shape->m_Ghost != nullptr && shape->m_Ghost->getBroadphaseHandle() != nullptr)
            {
                // Moving a ghost does not move its broadphase box. The box is updated here, before
                // ProcessTriggers looks for overlaps.
                m_World->updateSingleAabb(shape->m_Ghost);
            }
        }
    }
    ProcessContacts();
    ProcessTriggers();
    DeliverEvents();
    // Lowered only after the events are delivered, so callbacks cannot add or remove actors or
    // start another step.
    m_Simulating = false;
    return true;
}

// Sets the sweep limits once per body: a threshold already above zero is kept. The box is taken at
// the identity pose, so the body's rotation does not enlarge it.
void SceneImpl::EnableContinuousCollision(ActorCore& actor) const
{
    if ((m_Flags & SceneFlag::eENABLE_CCD) == 0 || !actor.IsMoving() || actor.m_Body->getCcdMotionThreshold() > 0)
    {
        return;
    }
    btVector3 minimum;
    btVector3 maximum;
    actor.m_Body->getCollisionShape()->getAabb(btTransform::getIdentity(), minimum, maximum);
    const btVector3 size = maximum - minimum;
    const btScalar smallest = std::min({size.x(), size.y(), size.z()});
    // For a shape of 2 by 1 by 4 the smallest side is 1, so a move above 0.5 in one step is swept
    // with a sphere of radius 0.4. That radius is less than half the thinnest side, so the sphere
    // stays within the box's thickness.
    actor.m_Body->setCcdMotionThreshold(0.5f * smallest);
    actor.m_Body->setCcdSweptSphereRadius(0.4f * smallest);
}

// Unites the bounds of the rigid actors; cloths are not included. A scene without rigid actors
// gives the empty bounds.
Bounds3 SceneImpl::getWorldBounds() const
{
    Bounds3 bounds = EmptyBounds();
    for (const ActorCore* actor : m_Actors)
    {
        UniteBounds(bounds, actor->GetWorldBounds(1.0f));
    }
    return bounds;
}

struct SceneImpl::RayScratch
{
    KitVector<btCollisionObject*> objects;
    KitVector<RayQueryHit> hits;
    KitVector<RaycastHit> touches;
};

// The scene's ray lists for one cast, so that a cast allocates nothing once they have grown. A cast
// made while they are held (from another thread, or from a filter or touch callback inside a cast)
// takes lists of its own.
class RayScratchLease
{
public:
    explicit RayScratchLease(const SceneImpl& scene)
        : m_Scene(const_cast<SceneImpl&>(scene))
    {
        // The exchange returns the old value, so only the cast that found false holds the scene's
        // lists. It also makes the creation below single-threaded. The flag never makes a cast
        // wait.
        m_Leased = !m_Scene.m_RayScratchBusy.exchange(true, std::memory_order_acquire);
        if (m_Leased && m_Scene.m_RayScratch == nullptr)
        {
            m_Scene.m_RayScratch = std::make_unique<SceneImpl::RayScratch>();
        }
        m_Scratch = m_Leased ? m_Scene.m_RayScratch.get() : &m_Own;
        m_Scratch->objects.clear();
        m_Scratch->hits.clear();
        m_Scratch->touches.clear();
    }

    ~RayScratchLease()
    {
        if (m_Leased)
        {
            // Releasing publishes the grown lists to the next holder. Only the cast that took them
            // may lower the flag; one using its own lists must leave it alone.
            m_Scene.m_RayScratchBusy.store(false, std::memory_order_release);
        }
    }

    RayScratchLease(const RayScratchLease&) = delete;
    RayScratchLease& operator=(const RayScratchLease&) = delete;

    SceneImpl::RayScratch& Get() { return *m_Scratch; }

private:
    SceneImpl& m_Scene;
    SceneImpl::RayScratch m_Own;
    SceneImpl::RayScratch* m_Scratch = nullptr;
    bool m_Leased = false;
};

// Finds candidates by box, tests each shape exactly, sorts the hits by distance and delivers the
// touches up to the first blocking hit. The result fields are reset before the arguments are
// checked, so a refused call leaves no old hits behind.
bool SceneImpl::raycast(const Vector3f& origin, const Vector3f& unitDir, float distance, RaycastCallback& hitCall,
                        HitFlags hitFlags, const QueryFilterData& filterData, QueryFilterCallback* filterCall) const
{
    hitCall.hasBlock = false;
    hitCall.nbTouches = 0;
    // The direction's length may be off by a thousandth: 1.0005 is accepted and 1.002 is not. A
    // distance of zero is allowed.
    if (!IsFinite(origin) || !IsFinite(unitDir) || std::fabs(Magnitude(unitDir) - 1.0f) > 1e-3f ||
        !IsFinite(distance) || distance < 0.0f)
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER,
                         "Scene::raycast: the origin, unit direction or distance is not valid.");
        return false;
    }
    // A query sees every change made before it: the lazy rebuild is not observable.
    const_cast<SceneImpl*>(this)->RefreshStaleActors();
    const btVector3 from = ToBullet(origin);
    const btVector3 to = from + ToBullet(unitDir) * distance;
    RayScratchLease lease(*this);
    RayScratch& scratch = lease.Get();
    RayCandidates candidates(from, to, scratch.objects);
    m_Broadphase->rayTest(from, to, candidates);
    KitVector<RayQueryHit>& hits = scratch.hits;
    // `bodyPose`: the shape is where its body is, as a body's only shape at its own frame is.
    const auto testShape = [&](btCollisionObject* object, ShapeImpl* shape, bool bodyPose)
    {
        // Each shape starts from the caller's flags, so what the pre-filter changes for one shape
        // does not carry over to the next.
        HitFlags flags = hitFlags;
        QueryHitType::Enum type = PreFilterShape(*shape, filterData, filterCall, flags);
        if (type == QueryHitType::eNONE)
        {
            return;
        }
        const ActorCore& actor = shape->GetActorCore();
        const btTransform pose = bodyPose ? object->getWorldTransform() : actor.ShapeWorldPose(*shape);
        ShapeRayHit shapeHit;
        if (!RayTestShape(from, to, object, shape->GetBulletShape(), pose, shapeHit))
        {
            return;
        }
        RayQueryHit query;
        query.hit.shape = shape;
        query.hit.actor = &actor.Face();
        const btVector3 point = from.lerp(to, shapeHit.fraction);
        query.hit.position = FromBullet(point);
        // A near-zero normal is reported as zero, since normalizing it would divide by almost
        // nothing.
        query.hit.normal = FromBullet(shapeHit.normal.fuzzyZero() ? btVector3(0, 0, 0) : shapeHit.normal.normalized());
        // The fraction runs from 0 at the origin to 1 at the end: 0.25 on a ray of 40 gives a
        // distance of 10.
        query.hit.distance = shapeHit.fraction * distance;
        query.hit.flags = flags & (HitFlag::ePOSITION | HitFlag::eDISTANCE | HitFlag::eNORMAL | HitFlag::eUV);
        DescribeMeshHit(shape->GetGeometry(), pose, shapeHit.triangleIndex, point, query.hit);
        if (filterCall != nullptr && (filterData.flags & QueryFlag::ePOSTFILTER) != 0)
        {
            // The post-filter sees the finished hit, and its answer replaces the pre-filter's: it
            // can drop the hit or turn a block into a touch. That is why sorting and the search
            // for the blocking hit wait until all candidates are tested.
            type = filterCall->postFilter(filterData.data, query.hit);
            if (type == QueryHitType::eNONE)
            {
                return;
            }
        }
        query.type = type;
        hits.push_back(query);
    };
    for (btCollisionObject* object : scratch.objects)
    {
        if (object->getInternalType() == btCollisionObject::CO_RIGID_BODY)
        {
            // A body whose only simulation shape is its collision shape names it there: the actor and
            // its shape list, two more cache misses per candidate, are then not read.
            if (auto* single = static_cast<ShapeImpl*>(object->getCollisionShape()->getUserPointer()))
            {
                if (single->IsSimulation())
                {
                    testShape(object, single, true);
                }
                // The body is finished here even if its shape was not tested; falling through
                // would walk the actor's list for the same body.
                continue;
            }
            // The collision shape names no single shape, so the actor's list is walked and each
            // shape is placed by its own pose. Shapes outside the simulation are passed over here;
            // those with a ghost come as candidates of their own in the branch below.
            if (const ActorCore* actor = BodyActor(object))
            {
                for (ShapeImpl* shape : actor->m_Shapes)
                {
                    if (shape->IsSimulation())
                    {
                        testShape(object, shape, false);
                    }
                }
            }
        }
        else if (object->getInternalType() == btCollisionObject::CO_GHOST_OBJECT)
        {
            testShape(object, static_cast<ShapeImpl*>(object->getUserPointer()), false);
        }
    }
    SortByDistance(hits);
    const RaycastHit* block = nullptr;
    KitVector<RaycastHit>& touches = scratch.touches;
    // Hits are sorted, so the first block is the nearest and nothing behind it is reported. With
    // touches at 2 and 7 and a block at 5, the caller gets the block and the touch at 2. The
    // pointer into hits stays valid because the list no longer changes.
    for (const RayQueryHit& query : hits)
    {
        if (query.type == QueryHitType::eBLOCK)
        {
            block = &query.hit;
            break;
        }
        touches.push_back(query.hit);
    }
    DeliverHits(hitCall, block, touches);
    return hitCall.hasAnyHits();
}

// Places a temporary collision object at the pose and lets Bullet's contact test gather what it
// touches. Filtering comes after the exact test, the reverse of raycast, so the pre-filter is
// asked only about shapes that really touch.
bool SceneImpl::overlap(const Geometry& geometry, const Transform& pose, OverlapCallback& hitCall,
                        const QueryFilterData& filterData, QueryFilterCallback* filterCall) const
{
    hitCall.hasBlock = false;
    hitCall.nbTouches = 0;
    if (!IsValidPose(pose))
    {
        VORLAPHYS_REPORT(ErrorCode::eINVALID_PARAMETER, "Scene::overlap: the pose is not valid.");
        return false;
    }
    if (!ValidateGeometry(geometry, "Scene::overlap"))
    {
        return false;
    }
    // As in raycast, waiting rebuilds are carried out first, so the query meets current shapes.
    const_cast<SceneImpl*>(this)->RefreshStaleActors();
    btCollisionShape* shape = CreateBulletShape(geometry);
    btCollisionObject object;
    object.setCollisionShape(shape);
    object.setWorldTransform(ToBullet(pose));
    TouchCollector collector(&object);
    m_World->contactTest(&object, collector);
    // The object does not own its shape. Deleting it is possible here because the collector holds
    // the scene's shapes and not this one.
    delete shape;
    KitVector<OverlapHit> touches;
    for (ShapeImpl* touched : collector.shapes)
    {
        HitFlags flags = 0;
        // Only eNONE drops a shape; touch and block answers are both reported as touches.
        if (PreFilterShape(*touched, filterData, filterCall, flags) == QueryHitType::eNONE)
        {
            continue;
        }
        OverlapHit hit;
        hit.shape = touched;
        hit.actor = &touched->GetActorCore().Face();
        touches.push_back(hit);
    }
    // No blocking hit is passed, and the cast gives the null pointer the type that the template
    // needs to deduce Hit.
    DeliverHits(hitCall, static_cast<const OverlapHit*>(nullptr), touches);
    return hitCall.hasAnyHits();
}
} // namespace Detail
} // namespace VorlaPhys
