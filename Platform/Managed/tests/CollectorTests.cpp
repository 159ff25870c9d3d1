// Tests that assert what a collection does. The collector cannot stop the world under
// ThreadSanitizer, so these carry the no_tsan label.
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Platform/Managed/Runtime.h"
#include "Platform/Managed/tests/TestClasses.h"
#include "Runtime/Core/Threads/PlatformSemaphore.h"
#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace Managed;
using namespace ManagedTest;

namespace
{
// Ids above any other test's, so finalizer records cannot mix.
std::atomic<int32_t> g_NextId{1000000};

// Overwrites dead stack below the caller so that stale copies of pointers do not keep objects
// alive through the conservative scan.
__attribute__((noinline)) void ClearStack()
{
    volatile char scratch[32768];
    std::memset(const_cast<char*>(scratch), 0, sizeof(scratch));
}

__attribute__((noinline)) Animal* NewTaggedAnimal(int32_t id)
{
    Animal* animal = reinterpret_cast<Animal*>(NewObject(AnimalClass()));
    if (animal)
    {
        animal->m_Legs = id;
    }
    return animal;
}

__attribute__((noinline)) void AllocateIntoNativeMemory(Animal** native, int32_t firstId, int count)
{
    for (int i = 0; i < count; ++i)
    {
        native[i] = NewTaggedAnimal(firstId + i);
    }
}

__attribute__((noinline)) GCHandle NewHandleToTagged(int32_t id, HandleKind kind)
{
    return NewHandle(NewTaggedAnimal(id)->AsObject(), kind);
}

void FullCollection()
{
    ClearStack();
    CollectGarbage();
    CollectGarbage();
}
} // namespace

TEST(CollectorEffects, PinnedHandleKeepsItsObjectAndNativeMemoryDoesNot)
{
    const int32_t pinnedId = g_NextId.fetch_add(1);
    GCHandle pinned = NewHandleToTagged(pinnedId, HandleKind::kPinned);
    ASSERT_NE(pinned, 0u);

    constexpr int kCount = 64;
    const int32_t firstId = g_NextId.fetch_add(kCount);
    // The native array is not scanned: these objects have no root.
    std::unique_ptr<Animal*[]> native(new Animal*[kCount]);
    AllocateIntoNativeMemory(native.get(), firstId, kCount);
    FullCollection();

    Animal* survivor = reinterpret_cast<Animal*>(GetHandleTarget(pinned));
    ASSERT_NE(survivor, nullptr);
    EXPECT_EQ(survivor->m_Legs, pinnedId);
    EXPECT_FALSE(Animal::WasFinalized(pinnedId));
    int collected = 0;
    for (int i = 0; i < kCount; ++i)
    {
        collected += Animal::WasFinalized(firstId + i) ? 1 : 0;
    }
    // A conservative collector may keep a stray few; most must go, their finalizers run.
    EXPECT_GE(collected, kCount / 2);
    FreeHandle(pinned);
    EXPECT_EQ(GetHandleTarget(pinned), nullptr);
}

TEST(CollectorEffects, WeakHandlesClearWhenTheirObjectsDie)
{
    constexpr int kCount = 32;
    GCHandle weak[kCount];
    const int32_t firstId = g_NextId.fetch_add(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        weak[i] = NewHandleToTagged(firstId + i, HandleKind::kWeak);
    }
    const int32_t strongId = g_NextId.fetch_add(1);
    GCHandle strong = NewHandleToTagged(strongId, HandleKind::kStrong);
    GCHandle alsoWeak = NewHandle(GetHandleTarget(strong), HandleKind::kWeak);
    FullCollection();
    int cleared = 0;
    for (GCHandle handle : weak)
    {
        cleared += GetHandleTarget(handle) == nullptr ? 1 : 0;
        FreeHandle(handle);
    }
    EXPECT_GE(cleared, kCount / 2);
    EXPECT_EQ(GetHandleTarget(alsoWeak), GetHandleTarget(strong));
    FreeHandle(alsoWeak);
    FreeHandle(strong);
}

TEST(CollectorEffects, AttachedWorkerStackKeepsObjectsAlive)
{
    struct Shared
    {
        PlatformSemaphore ready;
        PlatformSemaphore resume;
        int32_t id = 0;
        bool intact = false;
    } shared;

    shared.id = g_NextId.fetch_add(1);

    Thread worker;
    worker.Run(
        [](void* data) -> void*
        {
            Shared* s = static_cast<Shared*>(data);
            AttachCurrentThread();
            Animal* volatile local = NewTaggedAnimal(s->id);
            s->ready.Signal();
            s->resume.WaitForSignal();
            s->intact = local->m_Legs == s->id && !Animal::WasFinalized(s->id);
            DetachCurrentThread();
            return nullptr;
        },
        &shared);
    shared.ready.WaitForSignal();
    FullCollection();
    shared.resume.Signal();
    worker.WaitForExit();
    EXPECT_TRUE(shared.intact);
}

TEST(CollectorEffects, CoroutineSurvivesCollectionsBetweenSteps)
{
    const Method* method = nullptr;
    for (const Method* candidate : AnimalClass()->methods)
    {
        method = candidate->name == "CountToThree" ? candidate : method;
    }
    ASSERT_NE(method, nullptr);
    GCHandle animal = NewHandleToTagged(0, HandleKind::kStrong);
    void* args[] = {GetHandleTarget(animal)};
    Object* exception = nullptr;
    GCHandle enumerator = NewHandle(Invoke(method, nullptr, args, 1, &exception), HandleKind::kStrong);
    ASSERT_EQ(exception, nullptr);
    ASSERT_NE(GetHandleTarget(enumerator), nullptr);
    for (int32_t step = 1; step <= 3; ++step)
    {
        SCOPED_TRACE(step);
        ASSERT_TRUE(EnumeratorMoveNext(GetHandleTarget(enumerator)));
        FullCollection();
        // Garbage between the steps reuses whatever the collection freed.
        for (int i = 0; i < 1000; ++i)
        {
            NewString("filler");
        }
        Object* current = EnumeratorCurrent(GetHandleTarget(enumerator));
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(GetObjectClass(current), GetCorlib().int32);
        EXPECT_EQ(*static_cast<int32_t*>(Unbox(current)), step * 10);
        EXPECT_EQ(reinterpret_cast<Animal*>(GetHandleTarget(animal))->m_Legs, step);
    }
    EXPECT_FALSE(EnumeratorMoveNext(GetHandleTarget(enumerator)));
    EXPECT_FALSE(EnumeratorMoveNext(GetHandleTarget(enumerator)));
    FreeHandle(enumerator);
    FreeHandle(animal);
}

TEST(CollectorEffects, ThreadEndingWithoutDetachIsUnregistered)
{
    Thread worker;
    worker.Run(
        [](void*) -> void*
        {
            AttachCurrentThread();
            NewTaggedAnimal(0);
            return nullptr;
        },
        nullptr);
    worker.WaitForExit();
    // A collection would scan the dead thread's stack if it were still registered.
    FullCollection();
    EXPECT_NE(NewObject(AnimalClass()), nullptr);
}

// Shutdown finalizes what is still held, so wrappers kept to the end free their native records. It
// finalizes every object of the process, so it runs in a child of its own.
TEST(CollectorEffectsDeathTest, FinalizingAllRunsTheFinalizersOfObjectsStillHeld)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto finalizeAll = []
    {
        const int32_t heldId = g_NextId.fetch_add(1);
        GCHandle held = NewHandleToTagged(heldId, HandleKind::kStrong);
        const int32_t pinnedId = g_NextId.fetch_add(1);
        GCHandle pinned = NewHandleToTagged(pinnedId, HandleKind::kPinned);
        if (Animal::WasFinalized(heldId) || Animal::WasFinalized(pinnedId))
        {
            std::_Exit(2);
        }
        FinalizeAllObjects();
        const bool ran = Animal::WasFinalized(heldId) && Animal::WasFinalized(pinnedId);
        const bool kept = GetHandleTarget(held) != nullptr && GetHandleTarget(pinned) != nullptr;
        std::_Exit(ran && kept ? 0 : 1);
    };
    EXPECT_EXIT(finalizeAll(), ::testing::ExitedWithCode(0), "");
}
