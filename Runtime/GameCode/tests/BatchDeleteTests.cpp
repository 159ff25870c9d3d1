/*
 * Checks how batch deletion groups objects into records and frees them, with the deletion thread
 * running and without it. The observer adds a Record for what the thread reports, and tests that
 * compare g_Records stop the thread first because the vector has no lock. Lookups by instance id
 * show that the objects are gone.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/BatchDelete.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GameCode/tests/GameCodeTestSupport.h"

#include <gtest/gtest.h>

using Vorla::GameObject;

namespace
{
// Holds the room in a batch and how much of it was filled: a batch begun for ten and given seven
// objects reads {10, 7}.
struct Record
{
    int32_t slots;
    int32_t objects;

    bool operator==(const Record&) const = default;
};

// Written by the deletion thread only; read after the thread has been joined.
std::vector<Record> g_Records;

void Observe(int32_t slots, int32_t objects)
{
    g_Records.push_back({slots, objects});
}

// A component whose destructor needs the object-creation lock, as destructors that look objects
// up do.
class LockingComponent final : public Vorla::Component
{
public:
    explicit LockingComponent(MemLabelIdentifier label)
        : Vorla::Component(label)
    {
    }

protected:
    ~LockingComponent() override { ScopedObjectCreationLock lock; }
};

class BatchDeleteTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_Records.clear();
        SetBatchDeleteObserver(&Observe);
    }

    void TearDown() override
    {
        // The thread is joined before the observer is removed, so no report can arrive during the
        // change.
        StopBatchDeleteThread();
        SetBatchDeleteObserver(nullptr);
        GetFakeHierarchy().Clear();
    }

    static std::vector<InstanceID> MakeObjects(int count)
    {
        std::vector<InstanceID> ids;
        for (int i = 0; i < count; ++i)
        {
            ids.push_back(CreateObjectByClassID(Vorla::Component::kClassID, 0, kMemDefault)->GetInstanceID());
        }
        return ids;
    }
};
} // namespace

TEST_F(BatchDeleteTest, DeletingByIDWritesRecordsOfAtMost256)
{
    StartBatchDeleteThread();
    std::vector<InstanceID> ids = MakeObjects(600);
    // This object is taken out of the request, so its id is kept for deleting it by hand below.
    const InstanceID skipped = ids[10];
    ids[10] = 0; // not loaded: its slot stays empty
    DeleteObjectsByID(ids.data(), static_cast<int32_t>(ids.size()));
    for (InstanceID id : ids)
    {
        EXPECT_EQ(FindLoadedObject(id), nullptr);
    }
    StopBatchDeleteThread();
    DeleteObjectNow(FindLoadedObject(skipped));
    // 600 ids split into 256 + 256 + 88. Slot 10 lies in the first record, which therefore holds
    // 255 objects.
    EXPECT_EQ(g_Records, (std::vector<Record>{{256, 255}, {256, 256}, {88, 88}}));
}

TEST_F(BatchDeleteTest, HierarchyFillsBatchesOf256AndPartlyFilledBatchesEndEmpty)
{
    StartBatchDeleteThread();
    // 300 game objects with a Transform each: 600 objects.
    GameObject& root = MakeGameObject("Root");
    for (int i = 0; i < 299; ++i)
    {
        GetFakeHierarchy().SetParent(MakeGameObject("Child"), root);
    }
    DestroyObjectChecked(&root, false);

    DeleteBatch batch;
    BeginDeleteBatch(batch, 10);
    for (InstanceID id : MakeObjects(7))
    {
        AddToDeleteBatch(FindLoadedObject(id), batch);
    }
    SubmitDeleteBatch(batch);

    StopBatchDeleteThread();
    // The hierarchy's third batch keeps its full 256 slots though just 88 remain after 512,
    // whereas deletion by id sizes its last record to fit.
    EXPECT_EQ(g_Records, (std::vector<Record>{{256, 256}, {256, 256}, {256, 88}, {10, 7}}));
}

TEST_F(BatchDeleteTest, WriterNeverWaitsOnAThreadBlockedByTheCreationLock)
{
    // The smallest ring: a few records fill it while the deletion thread is stuck in a destructor
    // that waits for the lock the writer's caller holds.
    StartBatchDeleteThread(1);
    std::vector<InstanceID> ids;
    for (int i = 0; i < 4000; ++i)
    {
        // The object is made by its type, so it must be given an instance id before it can be
        // deleted or looked up by id.
        Object* object = ProduceObject<LockingComponent>(kMemDefault, 0);
        Object::AssignNewInstanceID(*object);
        ids.push_back(object->GetInstanceID());
    }
    // The lock is held for the whole write, so the destructors on the deletion thread block
    // meanwhile. 4000 ids make 15 full records and one of 160. A writer that waited for room in
    // the ring would hang here, since the lock is released after it returns.
    AcquireObjectCreationLock();
    DeleteObjectsByID(ids.data(), static_cast<int32_t>(ids.size()));
    ReleaseObjectCreationLock();
    for (InstanceID id : ids)
    {
        EXPECT_EQ(FindLoadedObject(id), nullptr);
    }
    StopBatchDeleteThread();
}

TEST_F(BatchDeleteTest, WithoutTheThreadBatchesAreFreedAtOnce)
{
    std::vector<InstanceID> ids = MakeObjects(300);
    DeleteObjectsByID(ids.data(), static_cast<int32_t>(ids.size()));
    for (InstanceID id : ids)
    {
        EXPECT_EQ(FindLoadedObject(id), nullptr);
    }
    // Nothing passes through the thread, so the observer stays silent even though the objects are
    // gone.
    EXPECT_TRUE(g_Records.empty());
}
