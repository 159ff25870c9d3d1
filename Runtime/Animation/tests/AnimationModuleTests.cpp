/*
 * Checks how the animation module plugs into the engine: its class hooks, its lifecycle slots and
 * the interface it installs. The first test reads the class and module tables as they stand, the
 * second registers into local EngineLifecycleHooks objects, and the last runs the real install and
 * uninstall against the binding cache. The interface behind GetIAnimation is global and shared by
 * the tests, so each has to leave it null for the next.
 */
#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/RendererAnimationBinding.h"
#include "Runtime/Renderers/Skinning/BlendshapePropertyBinding.h"
#include "Runtime/Renderers/Sprites/SpriteRenderer.h"
#include "Runtime/Scripting/MonoBehaviourAnimationBinding.h"
#include "Runtime/Testing/TestSetup.h"

#include <gtest/gtest.h>

VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::EngineClasses);

namespace
{
// Does nothing; only its address matters, as a slot occupant that can be told apart from the
// module's own hooks.
void OtherHook() {}

// The lists lie one after another in a flat array, each kSlotsPerList long, so slot 1 of list 2 is
// at 2 * kSlotsPerList + 1.
InitCallbackFunction SlotOf(const EngineLifecycleHooks& hooks, int list, int slot)
{
    return hooks.slots[list * EngineLifecycleHooks::kSlotsPerList + slot];
}
} // namespace

TEST(AnimationModule, ClassesCarryTheirHooksAndNoPostInitialize)
{
    struct Case
    {
        int32_t classID;
        bool initializeAndCleanup;
    };

    // Initialize and cleanup come as a pair: a class has both or neither, so one flag covers the
    // two checks.
    const Case cases[] = {{111, true}, {74, true}, {93, false}, {91, true}, {90, false}, {207, false}, {221, true}};
    for (const Case& c : cases)
    {
        const ClassLifecycleHooks* hooks = FindClassHooks(c.classID);
        ASSERT_NE(hooks, nullptr) << c.classID;
        EXPECT_NE(hooks->registerClass, nullptr) << c.classID;
        EXPECT_EQ(hooks->initialize != nullptr, c.initializeAndCleanup) << c.classID;
        EXPECT_EQ(hooks->cleanup != nullptr, c.initializeAndCleanup) << c.classID;
        EXPECT_EQ(hooks->postInitialize, nullptr) << c.classID;
        EXPECT_FALSE(IsPlaceholderClass(c.classID)) << c.classID;
    }
    EXPECT_EQ(GetEngineModuleEntry(kEngineModuleAnimation).registerClasses, &RegisterAnimationModuleClasses);
    EXPECT_EQ(GetEngineModuleEntry(kEngineModuleAnimation).installHooks, &RegisterAnimationModule);
}

TEST(AnimationModule, HooksTakeTheFirstFreeSlotOfTheirLists)
{
    EngineLifecycleHooks hooks{};
    // Slot 0 is taken beforehand, so the module's install hook has to land in slot 1 without
    // displacing the occupant.
    hooks.Add(EngineLifecycleHooks::kInitialize, &OtherHook);
    RegisterAnimationModule(hooks);
    EXPECT_EQ(SlotOf(hooks, EngineLifecycleHooks::kInitialize, 0), &OtherHook);
    EXPECT_EQ(SlotOf(hooks, EngineLifecycleHooks::kInitialize, 1), &InstallAnimationModule);
    EXPECT_EQ(SlotOf(hooks, EngineLifecycleHooks::kShutdown, 0), &UninstallAnimationModule);
    // Asserted rather than expected, because the next line calls through this pointer.
    ASSERT_NE(SlotOf(hooks, EngineLifecycleHooks::kPostInitialize, 0), nullptr);
    SlotOf(hooks, EngineLifecycleHooks::kPostInitialize, 0)();
    EXPECT_EQ(SlotOf(hooks, EngineLifecycleHooks::kFirstRun, 0), nullptr);

    // A full initialise list keeps its hooks; the others still get theirs.
    EngineLifecycleHooks full{};
    for (int i = 0; i < EngineLifecycleHooks::kSlotsPerList; ++i)
    {
        full.Add(EngineLifecycleHooks::kInitialize, &OtherHook);
    }
    RegisterAnimationModule(full);
    for (int i = 0; i < EngineLifecycleHooks::kSlotsPerList; ++i)
    {
        EXPECT_EQ(SlotOf(full, EngineLifecycleHooks::kInitialize, i), &OtherHook) << i;
    }
    EXPECT_EQ(SlotOf(full, EngineLifecycleHooks::kShutdown, 0), &UninstallAnimationModule);
    // Registration only stores function pointers; the interface appears when the install hook
    // itself runs.
    EXPECT_EQ(GetIAnimation(), nullptr);
}

TEST(AnimationModule, InstallHandsTheFiveHandlersToTheCacheAndUninstallRemovesTheInterface)
{
    AnimationBindingCache* cache = AnimationBindingCache::Get();
    ASSERT_NE(cache, nullptr);
    ASSERT_EQ(GetIAnimation(), nullptr);

    InstallAnimationModule();
    IAnimation* installed = GetIAnimation();
    // The cast yields null both for a missing interface and for one of another type, so one check
    // covers both.
    ASSERT_NE(dynamic_cast<KinovoAnimation*>(installed), nullptr);
    EXPECT_EQ(cache->GetHandler(20), GetBlendshapePropertyBinding());
    EXPECT_EQ(cache->GetHandler(21), GetRendererAnimationBinding());
    EXPECT_EQ(cache->GetHandler(22), GetRendererMaterialAnimationBinding());
    EXPECT_EQ(cache->GetHandler(23), GetSpriteRendererAnimationBinding());
    EXPECT_EQ(cache->GetHandler(24), GetMonoBehaviourAnimationBinding());
    // The comparisons above would also hold if both sides were null; this loop rules that out.
    for (uint32_t slot = 20; slot <= 24; ++slot)
    {
        EXPECT_NE(cache->GetHandler(slot), nullptr) << slot;
    }

    // A second install keeps the interface and registers nothing twice.
    InstallAnimationModule();
    EXPECT_EQ(GetIAnimation(), installed);
    EXPECT_EQ(cache->GetHandler(23), GetSpriteRendererAnimationBinding());

    UninstallAnimationModule();
    EXPECT_EQ(GetIAnimation(), nullptr);
    // Uninstalling with nothing installed has to be harmless.
    UninstallAnimationModule();
    EXPECT_EQ(GetIAnimation(), nullptr);
}
