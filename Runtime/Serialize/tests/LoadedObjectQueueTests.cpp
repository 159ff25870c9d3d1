/*
 * Checks which loaded objects a LoadedObjectQueue wakes, in what order and in which mode. Recorder
 * objects take the place of engine classes and log their after-load steps in g_Woken, so a test
 * fills a queue, runs a pass and compares the log with the order it expects. Script execution
 * orders come from a table that the fixture plugs in through a process-wide function pointer.
 * Objects live in a shared id map rather than in the queue, so the fixture remembers the ids it
 * made and destroys them afterwards.
 */
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/LoadedObjectQueue.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace
{
struct Woken
{
    int32_t classID;
    InstanceID id;
    int32_t mode;

    bool operator==(const Woken&) const = default;
};

std::vector<Woken> g_Woken;
std::map<InstanceID, int32_t> g_ExecutionOrders;
// One-shot request: 0 means destroy nothing, and the first object to wake resets it.
InstanceID g_DestroyOnWake = 0;

// Records its after-load step; may destroy another object from inside it.
template <int32_t ClassID>
class Recorder : public EditorExtension
{
public:
    explicit Recorder(MemLabelIdentifier label)
        : EditorExtension(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return ClassID; }

    void AfterLoad(int32_t mode) override
    {
        // Logged before the destruction below, so the entry for the waking object is there even in
        // a pass that destroys another one.
        g_Woken.push_back(Woken{ClassID, GetInstanceID(), mode});
        if (g_DestroyOnWake != 0)
        {
            // Cleared before the deletion, so that later wakes in the same pass do not ask for the
            // same id again.
            InstanceID victim = g_DestroyOnWake;
            g_DestroyOnWake = 0;
            DeleteObjectNow(FindLoadedObject(victim));
        }
    }
};

// Installs the factory through which CreateObjectByClassID makes a Recorder for one class number.
// Factory and size are both taken from the same instantiation, as they must describe the same
// type.
template <int32_t ClassID>
void Provide()
{
    RegisterClassImplementation(ClassID,
                                ClassImplementation{&ProduceObject<Recorder<ClassID>>,
                                                    int32_t(sizeof(Recorder<ClassID>)), nullptr, nullptr, nullptr});
}

constexpr int32_t kTimeManager = 5;
constexpr int32_t kTransform = 4;
constexpr int32_t kCamera = 20;
constexpr int32_t kTexture2D = 28;
constexpr int32_t kRigidbody2D = 50;
constexpr int32_t kBoxCollider2D = 61;
constexpr int32_t kAnimator = 95;
constexpr int32_t kMonoBehaviour = 114;
// This class and the next get no factory below: only the bucket table uses them, and it needs
// nothing but the number.
constexpr int32_t kCanvas = 223;
constexpr int32_t kTerrainData = 156;

// Runs during static initialisation, so the factories are in place before the first test calls
// Make.
const bool g_Provided = []
{
    Provide<kTimeManager>();
    Provide<kTransform>();
    Provide<kCamera>();
    Provide<kTexture2D>();
    Provide<kRigidbody2D>();
    Provide<kBoxCollider2D>();
    Provide<kAnimator>();
    Provide<kMonoBehaviour>();
    return true;
}();

int32_t OrderFromTable(Object& behaviour)
{
    auto found = g_ExecutionOrders.find(behaviour.GetInstanceID());
    // An object without an entry counts as order 0, so it ties with objects given 0 and runs after
    // negative orders.
    return found != g_ExecutionOrders.end() ? found->second : 0;
}

class LoadedObjectQueueTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_Woken.clear();
        g_ExecutionOrders.clear();
        g_DestroyOnWake = 0;
        SetScriptExecutionOrderFunction(&OrderFromTable);
    }

    void TearDown() override
    {
        // The pointer is global; left in place, it would go on serving this table to whatever runs
        // next.
        SetScriptExecutionOrderFunction(nullptr);
        // Ids are kept instead of pointers because a test may already have destroyed an object.
        // The lookup then finds nothing, where a stored pointer would dangle.
        for (InstanceID id : m_Made)
        {
            DeleteObjectNow(FindLoadedObject(id));
        }
    }

    // Passing id 0 gives the object a fresh run-time id, lower than that of the object made before
    // it. The ordering tests depend on this: making order is descending id order.
    Object* Make(int32_t classID)
    {
        Object* object = CreateObjectByClassID(classID, 0, kMemBaseObject);
        EXPECT_NE(object, nullptr);
        m_Made.push_back(object->GetInstanceID());
        return object;
    }

    std::vector<InstanceID> m_Made;
};

TEST(LoadedObjectQueueBuckets, ClassesFallInTheirBuckets)
{
    // Plain numbers such as 0, 54, 58 and 1 work as well as the named ones, since the lookup takes
    // a class number and no object. Class 1, Transform and Camera share bucket 5, so between them
    // only the id decides who wakes first.
    const std::pair<int32_t, int> cases[] = {
        {kTimeManager, 0}, {kTexture2D, 1},    {0, 1}, {kRigidbody2D, 2}, {54, 2},      {kBoxCollider2D, 3},
        {58, 3},           {kCanvas, 4},       {1, 5}, {kTransform, 5},   {kCamera, 5}, {kAnimator, 6},
        {kTerrainData, 7}, {kMonoBehaviour, 8}};
    for (const auto& [classID, bucket] : cases)
    {
        SCOPED_TRACE(classID);
        EXPECT_EQ(LoadedObjectQueue::BucketOfClass(classID), bucket);
    }
}

TEST_F(LoadedObjectQueueTest, WakesKindsInOrderAndEachBucketByAscendingID)
{
    // Added in an order unlike the wake order.
    const int32_t made[] = {kMonoBehaviour, kAnimator,    kTransform,   kBoxCollider2D, kTexture2D,
                            kCamera,        kRigidbody2D, kTimeManager, kMonoBehaviour};
    LoadedObjectQueue queue(kMemTempAlloc);
    for (int32_t classID : made)
    {
        queue.Add(Make(classID));
    }
    queue.AfterLoadAll();

    std::vector<int32_t> classes;
    for (const Woken& woken : g_Woken)
    {
        EXPECT_EQ(woken.mode, kAfterLoadFromFile);
        classes.push_back(woken.classID);
    }
    // Run-time ids count down, so the later-made camera comes before the transform.
    const std::vector<int32_t> expected = {kTimeManager, kTexture2D, kRigidbody2D,   kBoxCollider2D, kCamera,
                                           kTransform,   kAnimator,  kMonoBehaviour, kMonoBehaviour};
    EXPECT_EQ(classes, expected);
    ASSERT_EQ(g_Woken.size(), 9u);
    // Of the two behaviours, the one made last has the lower id and so wakes first.
    EXPECT_LT(g_Woken[7].id, g_Woken[8].id);
}

TEST_F(LoadedObjectQueueTest, BehavioursWakeByExecutionOrderThenHigherIDFirst)
{
    LoadedObjectQueue queue(kMemTempAlloc);
    Object* early = Make(kMonoBehaviour); // order 0
    Object* late = Make(kMonoBehaviour);  // order -10, lower id than `early`
    Object* tieA = Make(kMonoBehaviour);  // order 5
    Object* tieB = Make(kMonoBehaviour);  // order 5, lowest id
    Object* unscripted = Make(kMonoBehaviour);
    // The unlisted objects, `early` and `unscripted`, fall back to order 0 and land between -10
    // and 5.
    g_ExecutionOrders = {{late->GetInstanceID(), -10}, {tieA->GetInstanceID(), 5}, {tieB->GetInstanceID(), 5}};
    for (Object* object : {early, late, tieA, tieB, unscripted})
    {
        queue.Add(object);
    }

    queue.AfterLoadInExecutionOrder(kAfterLoadCreatedFromCode);
    std::vector<InstanceID> order;
    for (const Woken& woken : g_Woken)
    {
        EXPECT_EQ(woken.mode, kAfterLoadCreatedFromCode);
        order.push_back(woken.id);
    }
    // Orders 0 tie between `early` and `unscripted`: the higher id (made first) wakes first.
    const std::vector<InstanceID> byExecutionOrder = {late->GetInstanceID(), early->GetInstanceID(),
                                                      unscripted->GetInstanceID(), tieA->GetInstanceID(),
                                                      tieB->GetInstanceID()};
    EXPECT_EQ(order, byExecutionOrder);

    // The first pass leaves the objects queued, so the same five can be woken again. This pass
    // ignores the execution orders and sorts by ascending id, which is the making order reversed.
    g_Woken.clear();
    queue.AfterLoadAll();
    order.clear();
    for (const Woken& woken : g_Woken)
    {
        order.push_back(woken.id);
    }
    const std::vector<InstanceID> byID = {unscripted->GetInstanceID(), tieB->GetInstanceID(), tieA->GetInstanceID(),
                                          late->GetInstanceID(), early->GetInstanceID()};
    EXPECT_EQ(order, byID);
}

TEST_F(LoadedObjectQueueTest, OtherBucketsKeepInsertionOrderInExecutionOrderPass)
{
    LoadedObjectQueue queue(kMemTempAlloc);
    // The first texture has the higher id, so a sort by ascending id would swap the two. Seeing
    // them in the order they were added shows that this pass sorts behaviours but not this bucket.
    Object* first = Make(kTexture2D);
    Object* second = Make(kTexture2D);
    queue.Add(first);
    queue.Add(second);
    queue.AfterLoadInExecutionOrder(kAfterLoadActivated);
    ASSERT_EQ(g_Woken.size(), 2u);
    EXPECT_EQ(g_Woken[0].id, first->GetInstanceID());
    EXPECT_EQ(g_Woken[1].id, second->GetInstanceID());
}

TEST_F(LoadedObjectQueueTest, ObjectDestroyedDuringThePassIsNotWoken)
{
    LoadedObjectQueue queue(kMemTempAlloc);
    Object* manager = Make(kTimeManager);
    Object* texture = Make(kTexture2D);
    // Added first but woken second: the manager is in bucket 0 and the texture in bucket 1. The
    // manager's step therefore destroys an object that is still waiting in the queue.
    queue.Add(texture);
    queue.Add(manager);
    g_DestroyOnWake = texture->GetInstanceID();
    queue.AfterLoadAll();
    ASSERT_EQ(g_Woken.size(), 1u);
    EXPECT_EQ(g_Woken[0].classID, kTimeManager);
}

TEST_F(LoadedObjectQueueTest, RegisterAllMakesObjectsFindableByID)
{
    const InstanceID ids[] = {900002, 900004};
    LoadedObjectQueue queue(kMemTempAlloc);
    for (InstanceID id : ids)
    {
        Object* object = CreateObjectByClassID(kTexture2D, id, kMemBaseObject, kCreateWithoutRegistering);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(FindLoadedObject(id), nullptr);
        queue.Add(object);
        // These objects bypass Make, so their ids are noted by hand. TearDown can find them only
        // because RegisterAll has put them in the id map by then.
        m_Made.push_back(id);
    }
    queue.RegisterAll();
    for (InstanceID id : ids)
    {
        Object* found = FindLoadedObject(id);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->GetClassID(), kTexture2D);
    }
}

TEST_F(LoadedObjectQueueTest, EmptyAndClearedQueuesWakeNothing)
{
    LoadedObjectQueue queue(kMemTempAlloc);
    queue.Reserve(16);
    queue.RegisterAll();
    queue.AfterLoadAll();
    queue.AfterLoadInExecutionOrder(kAfterLoadActivated);

    queue.Add(Make(kTimeManager));
    queue.Add(Make(kTexture2D));
    // Drops the manager alone; the texture sits in bucket 1 and still wakes.
    queue.ClearBucket(0);
    queue.AfterLoadAll();
    ASSERT_EQ(g_Woken.size(), 1u);
    EXPECT_EQ(g_Woken[0].classID, kTexture2D);

    // A finished pass does not empty the queue, so without this call the texture would wake a
    // second time below.
    queue.Clear();
    g_Woken.clear();
    queue.AfterLoadAll();
    EXPECT_TRUE(g_Woken.empty());
}

TEST_F(LoadedObjectQueueTest, ExecutionOrderIsZeroForNonBehaviours)
{
    Object* texture = Make(kTexture2D);
    // The table does hold 7 for the texture, so the 0 expected next shows that it is not consulted
    // for an object that is no behaviour.
    g_ExecutionOrders = {{texture->GetInstanceID(), 7}};
    EXPECT_EQ(GetScriptExecutionOrder(texture->GetInstanceID()), 0);
    EXPECT_EQ(GetScriptExecutionOrder(0), 0);

    Object* behaviour = Make(kMonoBehaviour);
    g_ExecutionOrders[behaviour->GetInstanceID()] = -3;
    EXPECT_EQ(GetScriptExecutionOrder(behaviour->GetInstanceID()), -3);
    // Without a function even a behaviour listed with -3 counts as order 0.
    SetScriptExecutionOrderFunction(nullptr);
    EXPECT_EQ(GetScriptExecutionOrder(behaviour->GetInstanceID()), 0);
}
} // namespace
