/*
 * Exercises the process-wide registry that ties instance ids to live objects, from creation by
 * class id through look-up to deletion. Objects are found by id, by class, or by an id and address
 * that must belong together, and deletion takes their ids out of the map. The id counter, the map
 * and the installed hooks are global, so tests compare with values they read themselves and delete
 * what they create; leftovers would upset the exact class counts checked here. Look-ups of stored
 * objects go to a hook object installed for one test's scope. The threaded tests hand one shared
 * state to worker functions and read the results after joining them.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectHooks.h"
#include "Runtime/BaseClasses/tests/BaseClassesTestSupport.h"
#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

namespace
{
// An id of 0 makes the creation draw the next id from the run-time counter; any other value is
// used as given. Class 18 serves as the plain object, and classes 4 and 224 are used where
// derivation matters, since both count as derived from 18.
Object* NewObject(int32_t classID = 18, InstanceID id = 0, int32_t mode = kCreateAndRegister)
{
    return CreateObjectByClassID(classID, id, kMemBaseObject, mode);
}

// Records what the object model asks of the persistent manager.
class RecordingPersistentHooks : public PersistentManagerHooks
{
public:
    // Logs the request before deciding the answer, so refused ids show up in the log too. Until a
    // test sets fileObject, even the matching id yields null.
    Object* ReadObjectByInstanceID(InstanceID id) override
    {
        reads.push_back(id);
        return id == fileID ? fileObject : nullptr;
    }

    // Not logged, unlike a read: a test can tell an object handed over by the loading thread from
    // one read from a file by checking that the read log did not grow.
    Object* FindThreadLoadedObject(InstanceID id) override { return id == fileID ? fileObject : nullptr; }

    bool CanProduceObject(InstanceID id) override { return id == fileID; }

    void DetachObjectFromFile(InstanceID id, int32_t mode) override
    {
        // Logged first, then passed on, so the base class still does its own part of the
        // detaching.
        detaches.push_back({id, mode});
        PersistentManagerHooks::DetachObjectFromFile(id, mode);
    }

    // Positive, while the counter hands out negative ids, so it cannot collide with an object made
    // during the test.
    InstanceID fileID = 1234;
    Object* fileObject = nullptr;
    std::vector<InstanceID> reads;
    std::vector<std::pair<InstanceID, int32_t>> detaches;
};

// Holds the hooks installed for one scope. Declare it after the hooks object: locals are destroyed
// in reverse order, so the global pointer is reset before the hooks go away. It resets to null and
// does not bring back hooks that were installed earlier, so these scopes must not be nested.
class ScopedPersistentHooks
{
public:
    explicit ScopedPersistentHooks(PersistentManagerHooks& hooks) { SetPersistentManagerHooks(&hooks); }

    ~ScopedPersistentHooks() { SetPersistentManagerHooks(nullptr); }
};
} // namespace

// Whatever ran before in the process (other tests, repeats, shuffles): the counter is read from the
// ids it hands out, never assumed to be at its start.
TEST(RuntimeInstanceIDCounter, CountsDownByTwoAndSkipsStartupIds)
{
    std::vector<Object*> objects;
    objects.push_back(NewObject());
    const InstanceID first = objects.back()->GetInstanceID();
    EXPECT_LE(first, -12) << "the first run-time id is -12";
    EXPECT_EQ(first % 2, 0);
    objects.push_back(NewObject());
    EXPECT_EQ(objects.back()->GetInstanceID(), first - 2);
    EXPECT_EQ(NewObject(9), nullptr); // an abstract class uses no id up
    objects.push_back(NewObject());
    const InstanceID beforeSkip = objects.back()->GetInstanceID();
    EXPECT_EQ(beforeSkip, first - 4);

    SkipStartupInstanceIDs();
    objects.push_back(NewObject());
    const InstanceID afterSkip = objects.back()->GetInstanceID();
    // The skip only ever moves the counter down. With beforeSkip at -16 the next id is -10002; in
    // a process already at -10500 it is simply -10502. At exactly -10000 both branches give
    // -10002.
    EXPECT_EQ(afterSkip, beforeSkip > -10000 ? -10002 : beforeSkip - 2);
    SkipStartupInstanceIDs();
    // An object made without registering draws from the same counter, so it still moves it by two.
    objects.push_back(NewObject(4, 0, kCreateWithoutRegistering));
    EXPECT_EQ(objects.back()->GetInstanceID(), afterSkip - 2) << "a second skip leaves the counter alone";
    for (Object* object : objects)
    {
        DeleteObjectNow(object);
    }
}

TEST(CreateObjectByClassID, GivesNoneForClassesThatCannotBeMade)
{
    for (int32_t classID : {0, 3, 6, 9, 8, 130, 17, -1, 301, 5000})
    {
        SCOPED_TRACE(classID);
        EXPECT_EQ(NewObject(classID), nullptr);
    }
    // A refused class between two successes must leave no gap: if the first object gets -40, the
    // second gets -42.
    Object* first = NewObject();
    EXPECT_EQ(NewObject(25), nullptr);
    Object* second = NewObject();
    EXPECT_EQ(second->GetInstanceID(), first->GetInstanceID() - 2);
    DeleteObjectNow(first);
    DeleteObjectNow(second);
}

TEST(CreateObjectByClassID, StandInsAnswerTheirClass)
{
    Object* rectTransform = CreateObjectByClassID(224, 0, kMemTransform);
    ASSERT_NE(rectTransform, nullptr);
    EXPECT_EQ(rectTransform->GetClassID(), 224);
    EXPECT_STREQ(rectTransform->GetClassName(), "RectTransform");
    // Derivation follows the chain of base classes upwards, so 224 counts as 4 and as 18, but not
    // as class 1, which is outside that chain.
    EXPECT_TRUE(rectTransform->IsDerivedFrom(4));
    EXPECT_TRUE(rectTransform->IsDerivedFrom(18));
    EXPECT_FALSE(rectTransform->IsDerivedFrom(1));
    EXPECT_EQ(rectTransform->GetMemoryLabel(), kMemTransform);
    // The creation above names no mode and the object is found all the same, so leaving the mode
    // out registers it.
    EXPECT_EQ(InstanceIDToObject(rectTransform->GetInstanceID(), false), rectTransform);
    DeleteObjectNow(rectTransform);
}

TEST(CreateObjectByClassID, GivenIdRegistersAsTheModeSays)
{
    // Ids -20 and -22 lie in the range the counter itself hands out, so this test relies on
    // earlier holders of them having been deleted.
    Object* unregistered = NewObject(18, -20, kCreateWithoutRegistering);
    ASSERT_NE(unregistered, nullptr);
    EXPECT_EQ(unregistered->GetInstanceID(), -20);
    EXPECT_EQ(unregistered->GetClassID(), 18);
    EXPECT_EQ(DereferenceInstanceID(-20), nullptr);
    EXPECT_TRUE(RegisterObjectInIDMapLocked(*unregistered));
    EXPECT_EQ(DereferenceInstanceID(-20), unregistered);

    Object* noLock = nullptr;
    {
        // The NoLock mode leaves locking to its caller, so the creation lock is held across the
        // call.
        ScopedObjectCreationLock lock;
        noLock = NewObject(18, -22, kCreateAndRegisterNoLock);
    }
    EXPECT_EQ(InstanceIDToObject(-22, true), noLock);
    DeleteObjectNow(unregistered);
    DeleteObjectNow(noLock);
    EXPECT_EQ(DereferenceInstanceID(-20), nullptr);
    EXPECT_EQ(DereferenceInstanceID(-22), nullptr);
}

TEST(InstanceIDMap, DuplicateAndUnstorableIdsAreRefused)
{
    Object* owner = NewObject(18, -30);
    ASSERT_NE(owner, nullptr);
    // The lambda runs while reports are being collected, so the expected complaint can be counted.
    // A duplicate id makes the whole creation fail with null and leaves the first owner in place.
    std::string reports = CaptureReports([] { EXPECT_EQ(NewObject(4, -30), nullptr); });
    EXPECT_EQ(CountOccurrences(reports, "instance id -30 is already registered"), 1u);
    EXPECT_EQ(DereferenceInstanceID(-30), owner);

    // A twin made without registering cannot erase the owner's entry when it is deleted.
    Object* twin = NewObject(18, -30, kCreateWithoutRegistering);
    ASSERT_NE(twin, nullptr);
    CaptureReports([&] { EXPECT_FALSE(RegisterObjectInIDMapLocked(*twin)); });
    DeleteObjectNow(twin);
    EXPECT_EQ(DereferenceInstanceID(-30), owner);

    // Both are refused with exactly one report each. Being even, as counter ids are, does not make
    // -2 acceptable.
    for (InstanceID id : {-1, -2})
    {
        SCOPED_TRACE(id);
        std::string refused = CaptureReports([&] { EXPECT_EQ(NewObject(18, id), nullptr); });
        EXPECT_EQ(CountOccurrences(refused, "is not a valid instance id"), 1u);
        EXPECT_EQ(DereferenceInstanceID(id), nullptr);
        EXPECT_EQ(InstanceIDToObject(id, true), nullptr);
    }
    DeleteObjectNow(owner);
}

TEST(InstanceIDMap, LookUpsReachThePersistentManagerOnlyWhereTheyShould)
{
    RecordingPersistentHooks hooks;
    ScopedPersistentHooks scoped(hooks);
    // Left unregistered and carrying its own negative id, this object can be reached under id 1234
    // only through the hooks.
    Object* fileObject = NewObject(18, 0, kCreateWithoutRegistering);
    hooks.fileObject = fileObject;

    EXPECT_EQ(DereferenceInstanceID(0), nullptr);
    EXPECT_EQ(DereferenceInstanceID(-5000), nullptr);
    EXPECT_EQ(DereferenceInstanceID(hooks.fileID), fileObject);
    EXPECT_EQ(DereferenceInstanceID(999), nullptr);
    // Four look-ups, two reads: 0 and the negative id -5000 end without asking the hook, while
    // 1234 and 999 reach it, the latter in vain.
    EXPECT_EQ(hooks.reads, (std::vector<InstanceID>{hooks.fileID, 999}));

    EXPECT_EQ(InstanceIDToObject(hooks.fileID, true), fileObject); // finished by the loading thread
    EXPECT_EQ(hooks.reads.size(), 2u);                             // and nothing read from a file
    EXPECT_EQ(LoadPersistentObject(-12), nullptr);
    EXPECT_EQ(hooks.reads.size(), 2u);

    EXPECT_TRUE(IsObjectLoadedOrLoadable(hooks.fileID));
    EXPECT_FALSE(IsObjectLoadedOrLoadable(999));
    EXPECT_FALSE(IsObjectLoadedOrLoadable(0));
    EXPECT_TRUE(IsObjectLoadedOrLoadable(fileObject->GetInstanceID()));
    DeleteObjectNow(fileObject);
}

TEST(InstanceIDMap, DeletingFileObjectsDetachesThemFirst)
{
    RecordingPersistentHooks hooks;
    ScopedPersistentHooks scoped(hooks);
    Object* stored = NewObject();
    // This bit is what makes a plain deletion detach the object; the object without it at the end
    // of the test adds no entry.
    stored->SetPersistentBit(true);
    InstanceID storedID = stored->GetInstanceID();
    DeleteObjectNow(stored);
    EXPECT_EQ(DereferenceInstanceID(storedID), nullptr);

    Object* unloaded = NewObject();
    InstanceID unloadedID = unloaded->GetInstanceID();
    UnloadObjectByInstanceID(unloadedID);
    EXPECT_EQ(DereferenceInstanceID(unloadedID), nullptr);
    UnloadObjectByInstanceID(-777); // not loaded: detached only

    using Detach = std::pair<InstanceID, int32_t>;
    // Deletion detaches with mode 1, unloading with mode 0. Unloading detaches without the
    // persistent bit being set, and even when no object has the id, as with -777.
    EXPECT_EQ(hooks.detaches, (std::vector<Detach>{{storedID, 1}, {unloadedID, 0}, {-777, 0}}));

    Object* plain = NewObject();
    DeleteObjectNow(plain); // not persistent: no detach
    DeleteObjectNow(nullptr);
    EXPECT_EQ(hooks.detaches.size(), 3u);
}

TEST(InstanceIDMap, FindsObjectsOfAClassAndClearsLoadedIds)
{
    Object* transform = NewObject(4);
    Object* rectTransform = NewObject(224);
    Object* plain = NewObject(18);

    dynamic_array<InstanceID> ids;
    // True as the last argument takes in derived classes, so 224 is found under 4. Results come in
    // ascending id order, and ids count down, so the newer object comes first: with transform at
    // -40 and rectTransform at -42 the list is -42, -40.
    EXPECT_EQ(FindObjectIDsOfClass(4, &ids, true), 2u);
    EXPECT_EQ(std::vector<InstanceID>(ids.begin(), ids.end()),
              (std::vector<InstanceID>{rectTransform->GetInstanceID(), transform->GetInstanceID()}));
    // A null list asks for the count alone, and false limits it to objects of exactly this class.
    EXPECT_EQ(FindObjectIDsOfClass(224, nullptr, false), 1u);

    std::vector<Object*> objects;
    EXPECT_EQ(FindObjectsOfClass(4, &objects, true), 2u);
    EXPECT_EQ(objects, (std::vector<Object*>{rectTransform, transform}));

    dynamic_array<Object*> array;
    // All three objects derive from 18 or are of that class. The plain one was made last, has the
    // lowest id and so sits at index 0.
    EXPECT_EQ(FindObjectsOfClassIntoArray(18, &array, true), 3u);
    EXPECT_EQ(array[0], plain);

    InstanceID toClear[] = {transform->GetInstanceID(), -99998, 0, plain->GetInstanceID(), 4242};
    // Ids of loaded objects are overwritten with 0 in place, and the others keep their value and
    // position. With transform at -40 and plain at -44, {-40, -99998, 0, -44, 4242} becomes {0,
    // -99998, 0, 0, 4242}.
    ClearLoadedInstanceIDs(toClear, 5);
    EXPECT_EQ(std::vector<InstanceID>(std::begin(toClear), std::end(toClear)),
              (std::vector<InstanceID>{0, -99998, 0, 0, 4242}));

    for (Object* object : {transform, rectTransform, plain})
    {
        DeleteObjectNow(object);
    }
    EXPECT_EQ(FindObjectIDsOfClass(0, nullptr, false), 0u);
}

// Past the table's first size the map grows, with and without room made first, and keeps every
// object findable across the rehashes and the erasures between them.
TEST(InstanceIDMap, GrowsAcrossManyObjectsAndReservedBatches)
{
    // Objects that exist outside this test are part of the count, so later checks are made
    // relative to it.
    const size_t before = GetLoadedObjectCount();
    std::vector<Object*> objects;
    for (int i = 0; i < 3000; ++i)
    {
        objects.push_back(NewObject());
    }
    // Room for no objects at all is a valid request and must not disturb the entries already
    // present.
    ReserveInstanceIDMap(0);
    ReserveInstanceIDMap(5000);
    for (int i = 0; i < 5000; ++i)
    {
        objects.push_back(NewObject());
    }
    for (int i = 0; i < 70000; ++i)
    {
        objects.push_back(NewObject());
    }
    ReserveInstanceIDMap(70000);
    for (int i = 0; i < 70000; ++i)
    {
        objects.push_back(NewObject());
    }
    // 3000 + 5000 + 70000 + 70000 objects, with none lost or counted twice while the table grew.
    ASSERT_EQ(GetLoadedObjectCount(), before + 148000u);
    std::vector<InstanceID> deleted;
    // Every second object goes, 74000 in all, which leaves erased entries spread among the live
    // ones. The slots are set to null so that the last loop skips them.
    for (size_t i = 0; i < objects.size(); i += 2)
    {
        deleted.push_back(objects[i]->GetInstanceID());
        DeleteObjectNow(objects[i]);
        objects[i] = nullptr;
    }
    // Inserts after the erasures may shrink or rebuild the table.
    objects.push_back(NewObject());
    for (InstanceID id : deleted)
    {
        // ASSERT ends the test at the first wrong answer, where EXPECT could print tens of
        // thousands of failures.
        ASSERT_EQ(FindLoadedObject(id), nullptr) << id;
    }
    for (Object* object : objects)
    {
        if (object != nullptr)
        {
            // Each object is looked up just before its own deletion, so the later ones are also
            // checked against all the erasures made earlier in this loop.
            ASSERT_EQ(FindLoadedObject(object->GetInstanceID()), object) << object->GetInstanceID();
            DeleteObjectNow(object);
        }
    }
    EXPECT_EQ(GetLoadedObjectCount(), before);
}

namespace
{
// Shared by the creators, the readers and the test body. The slots hold ids and not pointers,
// because an id may outlive its object and then looks up as null, while a stale pointer could not
// be tested that way.
struct ThreadedCreation
{
    std::atomic<InstanceID> published[64];
    std::atomic<bool> creatorsDone{false};
    std::atomic<int> hits{0};
};

void* CreateAndDelete(void* data)
{
    ThreadedCreation& state = *static_cast<ThreadedCreation*>(data);
    for (int round = 0; round < 200; ++round)
    {
        Object* object = CreateObjectByClassID(18, 0, kMemBaseObject, kCreateAndRegister);
        // Round 64 writes slot 0 again, and all creators share the 64 slots, so ids get
        // overwritten freely. Relaxed order is enough, as the number is only a key and readers
        // reach the object through the map.
        state.published[round % 64].store(object->GetInstanceID(), std::memory_order_relaxed);
        if (InstanceIDToObject(object->GetInstanceID(), true) != object)
        {
            ADD_FAILURE() << "a created object could not be found";
        }
        DeleteObjectLocked(object);
    }
    return nullptr;
}

void* LookUp(void* data)
{
    ThreadedCreation& state = *static_cast<ThreadedCreation*>(data);
    while (!state.creatorsDone.load(std::memory_order_acquire))
    {
        for (std::atomic<InstanceID>& id : state.published)
        {
            // Taken anew for each slot, so creators get a turn between two look-ups.
            ScopedObjectCreationLock lock; // the object found must stay alive while it is read
            Object* object = InstanceIDToObject(id.load(std::memory_order_relaxed), true);
            // Null is an ordinary result here: the slot may still hold 0, or the object may
            // already have been deleted.
            if (object != nullptr && object->GetClassID() == 18)
            {
                state.hits.fetch_add(1, std::memory_order_relaxed);
            }
        }
    }
    return nullptr;
}
} // namespace

TEST(InstanceIDMap, ThreadSafeLookUpsDuringCreation)
{
    ThreadedCreation state;
    for (std::atomic<InstanceID>& id : state.published)
    {
        // Readers start before anything has been published, and 0 looks up as null.
        id.store(0);
    }
    Thread creators[3];
    Thread readers[2];
    for (Thread& reader : readers)
    {
        reader.Run(&LookUp, &state);
    }
    for (Thread& creator : creators)
    {
        creator.Run(&CreateAndDelete, &state);
    }
    for (Thread& creator : creators)
    {
        creator.WaitForExit(false);
    }
    // Must come after the creators have exited and before the readers are joined: readers loop
    // until they see it, so joining them first would never return.
    state.creatorsDone.store(true, std::memory_order_release);
    for (Thread& reader : readers)
    {
        reader.WaitForExit(false);
    }
    // Three creators made 200 objects each, and all 600 must be gone again.
    EXPECT_EQ(FindObjectIDsOfClass(18, nullptr, false), 0u);
}

TEST(InstanceIDMap, FindLoadedObjectAtRefusesStaleAndForeignAddresses)
{
    Object* a = NewObject();
    Object* b = NewObject();
    const InstanceID idA = a->GetInstanceID();
    // Refusals must hold in both rounds: a confirmed pair of idA and a must not make either half
    // match a different partner.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round); // the second round answers from the confirmed pairs
        EXPECT_EQ(FindLoadedObjectAt(idA, a), a);
        EXPECT_EQ(FindLoadedObjectAt(idA, b), nullptr);
        EXPECT_EQ(FindLoadedObjectAt(b->GetInstanceID(), a), nullptr);
        EXPECT_EQ(FindLoadedObjectAt(idA, nullptr), nullptr);
        EXPECT_EQ(FindLoadedObjectAt(0, a), nullptr);
    }

    const uint64_t removals = GetInstanceIDMapRemovalCount();
    DeleteObjectNow(a);
    // One deletion raises the count by exactly one.
    EXPECT_EQ(GetInstanceIDMapRemovalCount(), removals + 1);
    // The freed address is compared only, never read (the address sanitizer would object).
    EXPECT_EQ(FindLoadedObjectAt(idA, a), nullptr);

    // The id given to another object is that object's alone, wherever it was placed.
    Object* successor = NewObject(18, idA);
    ASSERT_NE(successor, nullptr);
    EXPECT_EQ(FindLoadedObjectAt(idA, successor), successor);
    // The allocator may hand the freed address out again. Then idA and a form a true pair once
    // more, and expecting null would be wrong.
    if (successor != a)
    {
        EXPECT_EQ(FindLoadedObjectAt(idA, a), nullptr);
    }
    DeleteObjectNow(successor);
    DeleteObjectNow(b);
    EXPECT_EQ(FindLoadedObjectAt(idA, successor), nullptr);
}

namespace
{
// The stage runs 0, 1 once the checker has confirmed the pair, 2 once the main thread has deleted
// the object. The two flags start at their failing values, so a checker that never ran cannot pass
// for a success.
struct ConfirmAcrossThreads
{
    Object* object = nullptr;
    InstanceID id = 0;
    std::atomic<int> stage{0};
    bool confirmedBefore = false;
    bool foundAfter = true;
};

void WaitForStage(const std::atomic<int>& stage, int wanted)
{
    // The wait returns once the stage differs from the value last seen, which may still be below
    // the wanted one, so it is loaded and compared again. Stages must only grow, or a waiter could
    // miss its turn.
    for (int seen = stage.load(std::memory_order_acquire); seen < wanted; seen = stage.load(std::memory_order_acquire))
    {
        stage.wait(seen, std::memory_order_acquire);
    }
}

void AdvanceStage(std::atomic<int>& stage, int value)
{
    // The store comes before the notify so that a woken thread finds the new value. Release pairs
    // with the acquire loads of the waiter, which then also sees what was written before the stage
    // changed.
    stage.store(value, std::memory_order_release);
    stage.notify_all();
}

// Confirms the pair on its own thread, then checks again once the main thread deleted the object.
void* ConfirmThenRecheck(void* data)
{
    ConfirmAcrossThreads& state = *static_cast<ConfirmAcrossThreads*>(data);
    {
        ScopedObjectCreationLock lock;
        // The first call goes to the map and records the pair, the second can answer from the
        // recorded pair; both must agree.
        state.confirmedBefore = FindLoadedObjectAt(state.id, state.object) == state.object &&
                                FindLoadedObjectAt(state.id, state.object) == state.object;
    }
    AdvanceStage(state.stage, 1);
    // The creation lock has been released by now; kept through this wait, it would shut out every
    // other user until stage 2.
    WaitForStage(state.stage, 2);
    {
        ScopedObjectCreationLock lock;
        state.foundAfter = FindLoadedObjectAt(state.id, state.object) != nullptr;
    }
    return nullptr;
}

void* ConfirmOwnObjects(void* data)
{
    std::atomic<int>& failures = *static_cast<std::atomic<int>*>(data);
    for (int round = 0; round < 200; ++round)
    {
        ScopedObjectCreationLock lock;
        Object* object = CreateObjectByClassID(18, 0, kMemBaseObject, kCreateAndRegister);
        const InstanceID id = object->GetInstanceID();
        const bool live = FindLoadedObjectAt(id, object) == object && FindLoadedObjectAt(id, object) == object;
        DestroyAndFreeObject(object);
        // Id and address are compared as plain values here, since the object is gone. Another
        // worker may be given the same address, but not the same id, because the counter moves on.
        if (!live || FindLoadedObjectAt(id, object) != nullptr)
        {
            failures.fetch_add(1, std::memory_order_relaxed);
        }
    }
    return nullptr;
}
} // namespace

// Each thread keeps its own confirmed pairs; a removal on any thread empties them all.
TEST(InstanceIDMap, ConfirmedPairsEndWithRemovalsOnOtherThreads)
{
    ConfirmAcrossThreads state;
    state.object = NewObject();
    state.id = state.object->GetInstanceID();
    Thread checker;
    checker.Run(&ConfirmThenRecheck, &state);
    WaitForStage(state.stage, 1);
    // Runs while the checker is parked between its two look-ups, so the pair it recorded is out of
    // date when it looks again.
    DeleteObjectNow(state.object);
    AdvanceStage(state.stage, 2);
    checker.WaitForExit(false);
    EXPECT_TRUE(state.confirmedBefore);
    EXPECT_FALSE(state.foundAfter);

    std::atomic<int> failures{0};
    Thread workers[3];
    for (Thread& worker : workers)
    {
        worker.Run(&ConfirmOwnObjects, &failures);
    }
    for (Thread& worker : workers)
    {
        worker.WaitForExit(false);
    }
    EXPECT_EQ(failures.load(), 0);
}

namespace
{
// Starts with failing values: a thread that did nothing would leave confirmedBefore true and both
// pointers null.
struct ConfirmingThreadState
{
    InstanceID id = 0;
    Object* object = nullptr;
    bool confirmedBefore = true;
    Object* found = nullptr;
    Object* confirmedAfter = nullptr;
};

// What a thread that starts with no confirmed pairs sees of one object, then sees again.
void* ConfirmOnce(void* argument)
{
    ConfirmingThreadState& state = *static_cast<ConfirmingThreadState*>(argument);
    ScopedObjectCreationLock lock;
    // The order matters: FindConfirmedObjectAt consults only this thread's recorded pairs, and
    // FindLoadedObjectAt adds one, so the first question must come before it.
    state.confirmedBefore = FindConfirmedObjectAt(state.id, state.object) != nullptr;
    state.found = FindLoadedObjectAt(state.id, state.object);
    state.confirmedAfter = FindConfirmedObjectAt(state.id, state.object);
    return nullptr;
}
} // namespace

// Each thread keeps its own confirmed pairs: a pair one thread confirmed is never answered to
// another from the cache, and each thread's first look-up goes to the map.
TEST(InstanceIDMap, ConfirmedPairsBelongToTheThreadThatFoundThem)
{
    Object* object = NewObject();
    ConfirmingThreadState states[2];
    // The threads run one after the other. The second starts when the first has already confirmed
    // the same pair, so a cache shared between threads would show up as confirmedBefore being
    // true.
    for (ConfirmingThreadState& state : states)
    {
        state.id = object->GetInstanceID();
        state.object = object;
        Thread thread;
        thread.Run(&ConfirmOnce, &state);
        thread.WaitForExit(false);
        EXPECT_FALSE(state.confirmedBefore);
        EXPECT_EQ(state.found, object);
        EXPECT_EQ(state.confirmedAfter, object);
    }
    DeleteObjectNow(object);
}
