/*
 * Exercises the life of a native object from creation to deletion: the packed header bits, the
 * event callbacks, the link to a scripting wrapper and two process-wide flags. Callbacks write
 * into an EventLog passed as user data, so a test can compare the order of calls with an expected
 * list. Counting hooks stand in for the scripting runtime. Pool, hooks and flags are shared by the
 * process, so the tests compare relative counts or put the state back before they end.
 */
#include "Runtime/BaseClasses/EventNodePool.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectHooks.h"
#include "Runtime/BaseClasses/ScriptingObjectFields.h"
#include "Runtime/BaseClasses/tests/BaseClassesTestSupport.h"
#include "Runtime/Core/Pools/MemoryPool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
Object* NewObject(int32_t classID = 18)
{
    return CreateObjectByClassID(classID, 0, kMemBaseObject, kCreateAndRegister);
}

// Callbacks reach this through a raw user data pointer, so it must outlive the object it is
// registered on; deletion is itself an event that writes here.
struct EventLog
{
    std::vector<std::string> calls;
    // Sticky: one failed lookup turns it false for the rest of the log's life.
    bool stillFindable = true;
};

// Each Tag yields a separate function, so several callbacks can share one log and still be told
// apart. Tag 2 receiving kind 2 is logged as "2:2".
template <int Tag>
void RecordEvent(void* userData, Object* sender, int32_t kind)
{
    EventLog& log = *static_cast<EventLog*>(userData);
    log.calls.push_back(std::to_string(Tag) + ":" + std::to_string(kind));
    log.stillFindable = log.stillFindable && DereferenceInstanceID(sender->GetInstanceID()) == sender;
}

// Logs first, then unregisters while the list is still being walked. Removal has to name the same
// function and user data that were registered.
void RemoveItself(void* userData, Object* sender, int32_t kind)
{
    RecordEvent<9>(userData, sender, kind);
    sender->RemoveEventCallback(&RemoveItself, userData);
}

class CountingScriptingHooks : public ScriptingBridgeHooks
{
public:
    uint32_t NewScriptingGCHandle(ScriptingObject*, int32_t kind) override
    {
        lastKind = kind;
        // The comma operator counts the handle and then returns the fixed value 77, which the free
        // call checks for.
        return ++live, 77;
    }

    void FreeScriptingGCHandle(uint32_t handle) override
    {
        EXPECT_EQ(handle, 77u);
        --live;
    }

    int live = 0;
    int32_t lastKind = -1;
};
} // namespace

TEST(ObjectHeader, PacksLabelHideFlagsPersistenceAndClass)
{
    Object* object = CreateObjectByClassID(224, 0, kMemTransform, kCreateAndRegister);
    EXPECT_EQ(object->GetMemoryLabel(), kMemTransform);
    EXPECT_EQ(object->GetHideFlags(), 0u);
    EXPECT_FALSE(object->IsPersistent());

    object->SetHideFlags(0xFFu);
    // Only six bits are kept: 0xFF comes back as 0x3F, and the two upper bits must not spill into
    // neighbouring header fields.
    EXPECT_EQ(object->GetHideFlags(), 0x3Fu);
    object->SetPersistentBit(true);
    // Written while the persistent bit is set, to show that new flags replace the old 0x3F and
    // leave that bit alone.
    object->SetHideFlags(0x05);
    EXPECT_EQ(object->GetHideFlags(), 0x05u);
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(object->GetClassID(), 224);
    EXPECT_EQ(object->GetMemoryLabel(), kMemTransform);
    object->SetPersistentBit(false);
    EXPECT_FALSE(object->IsPersistent());
    EXPECT_EQ(object->GetHideFlags(), 0x05u);
    EXPECT_EQ(object->GetClassID(), 224);
    DeleteObjectNow(object);
}

TEST(ObjectEvents, DeletionCallsCallbacksNewestFirstWhileStillRegistered)
{
    // The pool is shared, so the test measures growth from this count and not an absolute number.
    size_t nodesBefore = GetEventNodePool().GetAllocatedCount();
    EventLog log;
    Object* object = NewObject();
    object->AddEventCallback(&RecordEvent<1>, &log);
    object->AddEventCallback(&RecordEvent<2>, &log);
    EXPECT_TRUE(object->HasEventCallback(&RecordEvent<1>, &log));
    // A callback is identified by function and user data together; the function alone does not
    // match.
    EXPECT_FALSE(object->HasEventCallback(&RecordEvent<1>, nullptr));
    EXPECT_EQ(GetEventNodePool().GetAllocatedCount(), nodesBefore + 2);

    DeleteObjectNow(object);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"2:2", "1:2"}));
    EXPECT_TRUE(log.stillFindable);
    EXPECT_EQ(GetEventNodePool().GetAllocatedCount(), nodesBefore);
}

TEST(ObjectEvents, RemoveAndSelfRemovalDuringInvocation)
{
    EventLog log;
    Object* object = NewObject();
    object->AddEventCallback(&RecordEvent<1>, &log);
    object->AddEventCallback(&RemoveItself, &log);
    object->AddEventCallback(&RecordEvent<3>, &log);

    object->RemoveEventCallback(&RecordEvent<3>, nullptr); // different user data: nothing removed
    object->InvokeEventCallbacks(kObjectBecameVisible);
    // Newest first again. Callback 9 removes itself in the middle of the walk, and the older
    // callback 1 is still reached.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"3:0", "9:0", "1:0"}));
    EXPECT_FALSE(object->HasEventCallback(&RemoveItself, &log));

    object->RemoveEventCallback(&RecordEvent<3>, &log);
    log.calls.clear();
    object->InvokeEventCallbacks(kAnimatorBindingsCleared);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"1:3"}));
    DeleteObjectNow(object);
}

TEST(ObjectScriptingWrapper, DeletionDetachesTheWrapper)
{
    CountingScriptingHooks hooks;
    // The hooks live on this stack frame, so they are uninstalled before the test returns.
    SetScriptingBridgeHooks(&hooks);
    FakeScriptingObject wrapper;
    ScriptingObject* managed = reinterpret_cast<ScriptingObject*>(&wrapper);

    Object* object = NewObject();
    SetScriptingObjectInstanceID(managed, object->GetInstanceID());
    SetScriptingObjectCachedPtr(managed, object);
    object->AttachScriptingObject(managed);
    EXPECT_EQ(object->GetCachedScriptingObject(), managed);
    EXPECT_EQ(object->GetScriptingGCHandle(), 77u);
    EXPECT_EQ(hooks.lastKind, 1);
    EXPECT_EQ(hooks.live, 1);

    // Read before the deletion, because the object cannot be asked afterwards.
    const InstanceID id = object->GetInstanceID();
    DeleteObjectNow(object);
    // The wrapper keeps the id (script-side equality and hash codes rest on it); the address goes.
    EXPECT_EQ(GetScriptingObjectInstanceID(managed), id);
    EXPECT_EQ(GetScriptingObjectCachedPtr(managed), nullptr);
    EXPECT_EQ(hooks.live, 0);

    Object* unbound = NewObject();
    unbound->AttachScriptingObject(nullptr); // nothing attached: nothing happens
    EXPECT_EQ(hooks.live, 0);
    DeleteObjectNow(unbound);
    SetScriptingBridgeHooks(nullptr);
}

TEST(ObjectScriptingWrapper, NativeLookUpRaisesForMissingObjects)
{
    FakeScriptingObject wrapper;
    ScriptingObject* managed = reinterpret_cast<ScriptingObject*>(&wrapper);
    EXPECT_THROW(GetAnimatorFromScriptingObject(nullptr), ScriptingNullReferenceError);
    EXPECT_THROW(GetAnimatorFromScriptingObject(managed), ScriptingNullReferenceError);

    int native = 0;
    SetScriptingObjectCachedPtr(managed, &native);
    // Compares addresses only; the int is never used as an animator.
    EXPECT_EQ(static_cast<void*>(&GetAnimatorFromScriptingObject(managed)), static_cast<void*>(&native));
}

TEST(ObjectFlags, ImmediateDestroyFlagAndPlayMode)
{
    EXPECT_TRUE(IsApplicationPlaying());
    EXPECT_FALSE(IsImmediateDestroyDisallowed());
    SetDisallowImmediateDestroy(true);
    EXPECT_TRUE(IsImmediateDestroyDisallowed());
    // Put back to false so that later tests in the process start from the same state.
    SetDisallowImmediateDestroy(false);
    EXPECT_FALSE(IsImmediateDestroyDisallowed());
}
