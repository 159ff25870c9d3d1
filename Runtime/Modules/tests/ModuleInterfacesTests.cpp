/*
 * Checks the process-wide slots through which core code reaches optional modules, and the hook
 * table of the player loop. One test fills every interface slot with its own made-up address and
 * then reads them all back, another swaps counting audio modules in and out, and the last calls
 * hooks with and without a function installed. The slots are shared by the whole process, so each
 * test puts back to null what it set.
 */
#include "Runtime/Modules/IAudio.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Modules/PlayerLoopHooks.h"

#include <gtest/gtest.h>

namespace
{
// Only FixedUpdate has an effect, a count. The other overrides are there because the class must
// implement the whole interface before it can be instantiated.
class CountingAudio : public IAudio
{
public:
    void FixedUpdate() override { ++fixedUpdates; }

    void Update() override {}

    void UpdateVideoTextures() override {}

    void SetPause(bool) override {}

    void SetPausedByPlayerLoop(bool) override {}

    void StopVideoTextures() override {}

    void PauseVideoTextures() override {}

    void NotifyVideoTexturesFirst() override {}

    void NotifyVideoTexturesSecond() override {}

    AudioClip* CreateClipFromDownload(void*, bool, bool, int) override { return nullptr; }

    bool IsStreamableURL(const char*) override { return false; }

    void* GetOrCreateFilterDSP(void*) override { return nullptr; }

    void* CreateCustomFilter(MonoBehaviour&) override { return nullptr; }

    void DestroyCustomFilter(void*) override {}

    void* GetFilterDSP(void*) override { return nullptr; }

    int SetDSPBypass(void*, bool) override { return 0; }

    void ApplySettings(int) override {}

    int fixedUpdates = 0;
};

// What a core caller does with an optional module: nothing when the slot is empty.
void RunAudioFixedUpdate()
{
    // The slot is read once into a local, so the pointer tested is the pointer called.
    if (IAudio* audio = GetIAudio())
    {
        audio->FixedUpdate();
    }
}

// Each slot's setter and getter, with a distinct address per slot so that crossed wires show.
template <class Interface>
struct SlotAccess
{
    Interface* (*get)();
    void (*set)(Interface*);
};

// Stores the address as a pointer and reads it straight back, which proves the setter and getter
// of one slot belong together. The slot stays filled for the later check.
template <class Interface>
void ExpectSlotKeepsOwnPointer(SlotAccess<Interface> slot, uintptr_t address)
{
    // The pointer refers to no object; it may be compared but never dereferenced.
    Interface* fake = reinterpret_cast<Interface*>(address);
    slot.set(fake);
    EXPECT_EQ(slot.get(), fake);
}

// Reads the slot after all the others were written, then clears it. Two slots sharing storage
// would fail here: the one filled first would return the address of the one filled last.
template <class Interface>
void ExpectSlotStillHolds(SlotAccess<Interface> slot, uintptr_t address)
{
    EXPECT_EQ(reinterpret_cast<uintptr_t>(slot.get()), address);
    slot.set(nullptr);
    EXPECT_EQ(slot.get(), nullptr);
}

// A global, because the hook below is a plain function pointer and its lambda can capture nothing.
int g_HookCalls = 0;
} // namespace

TEST(ModuleInterfaces, EverySlotStartsNullAndKeepsItsOwnPointer)
{
    // These checks need slots that no earlier code in the process has filled, so they come before
    // any setter runs.
    EXPECT_EQ(GetAnimationStateNetworkProvider(), nullptr);
    EXPECT_EQ(GetIAnimation(), nullptr);
    EXPECT_EQ(GetIEnlighten(), nullptr);
    EXPECT_EQ(GetIPhysics2D(), nullptr);
    EXPECT_EQ(GetIPhysics(), nullptr);
    EXPECT_EQ(GetITextRendering(), nullptr);
    EXPECT_EQ(GetIPhysXRaycast(), nullptr);
    EXPECT_EQ(GetITerrainManager(), nullptr);
    EXPECT_EQ(GetITerrainPhysics(), nullptr);
    EXPECT_EQ(GetIAudio(), nullptr);
    EXPECT_EQ(GetIUmbra(), nullptr);
    EXPECT_EQ(GetIParticleSystem(), nullptr);

    // Fill every slot before reading any back, so a setter that writes a neighbour's slot shows.
    const SlotAccess<IAnimationStateNetworkProvider> provider{&GetAnimationStateNetworkProvider,
                                                              &SetAnimationStateNetworkProvider};
    const SlotAccess<IAnimation> animation{&GetIAnimation, &SetIAnimation};
    const SlotAccess<IEnlighten> enlighten{&GetIEnlighten, &SetIEnlighten};
    const SlotAccess<IPhysics2D> physics2D{&GetIPhysics2D, &SetIPhysics2D};
    const SlotAccess<IPhysics> physics{&GetIPhysics, &SetIPhysics};
    const SlotAccess<TextRendering::ITextRendering> text{&GetITextRendering, &SetITextRendering};
    const SlotAccess<IRaycast> raycast{&GetIPhysXRaycast, &SetIPhysXRaycast};
    const SlotAccess<ITerrainManager> terrain{&GetITerrainManager, &SetITerrainManager};
    const SlotAccess<ITerrainPhysics> terrainPhysics{&GetITerrainPhysics, &SetITerrainPhysics};
    const SlotAccess<IAudio> audio{&GetIAudio, &SetIAudio};
    const SlotAccess<IUmbra> umbra{&GetIUmbra, &SetIUmbra};
    const SlotAccess<IParticleSystem> particles{&GetIParticleSystem, &SetIParticleSystem};

    // The addresses differ for each slot, from 0x1000 for the first to 0xC000 for the last, so a
    // wrong value also tells which slot it came from.
    ExpectSlotKeepsOwnPointer(provider, 0x1000);
    ExpectSlotKeepsOwnPointer(animation, 0x2000);
    ExpectSlotKeepsOwnPointer(enlighten, 0x3000);
    ExpectSlotKeepsOwnPointer(physics2D, 0x4000);
    ExpectSlotKeepsOwnPointer(physics, 0x5000);
    ExpectSlotKeepsOwnPointer(text, 0x6000);
    ExpectSlotKeepsOwnPointer(raycast, 0x7000);
    ExpectSlotKeepsOwnPointer(terrain, 0x8000);
    ExpectSlotKeepsOwnPointer(terrainPhysics, 0x9000);
    ExpectSlotKeepsOwnPointer(audio, 0xA000);
    ExpectSlotKeepsOwnPointer(umbra, 0xB000);
    ExpectSlotKeepsOwnPointer(particles, 0xC000);

    // Must follow the whole group above, since checking each slot right after filling it would
    // miss a later setter writing over it.
    ExpectSlotStillHolds(provider, 0x1000);
    ExpectSlotStillHolds(animation, 0x2000);
    ExpectSlotStillHolds(enlighten, 0x3000);
    ExpectSlotStillHolds(physics2D, 0x4000);
    ExpectSlotStillHolds(physics, 0x5000);
    ExpectSlotStillHolds(text, 0x6000);
    ExpectSlotStillHolds(raycast, 0x7000);
    ExpectSlotStillHolds(terrain, 0x8000);
    ExpectSlotStillHolds(terrainPhysics, 0x9000);
    ExpectSlotStillHolds(audio, 0xA000);
    ExpectSlotStillHolds(umbra, 0xB000);
    ExpectSlotStillHolds(particles, 0xC000);
}

TEST(ModuleInterfaces, CallersSkipAnAbsentModuleAndALaterModuleReplacesTheFirst)
{
    RunAudioFixedUpdate(); // no module: nothing happens

    // Both objects live on the stack, so the slot has to be null again before the test returns.
    CountingAudio first;
    CountingAudio second;
    SetIAudio(&first);
    RunAudioFixedUpdate();
    SetIAudio(&second);
    RunAudioFixedUpdate();
    RunAudioFixedUpdate();
    // The call after this one must reach neither object: the expected counts stay at one for the
    // first and two for the second.
    SetIAudio(nullptr);
    RunAudioFixedUpdate();

    EXPECT_EQ(first.fixedUpdates, 1);
    EXPECT_EQ(second.fixedUpdates, 2);
}

TEST(PlayerLoopHooks, AbsentHooksAreSkippedAndInstalledOnesCalled)
{
    g_HookCalls = 0;
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // The same address on both calls shows that the table is shared and not returned as a copy.
    EXPECT_EQ(&hooks, &GetPlayerLoopHooks());
    EXPECT_EQ(hooks.physics2DFixedStep, nullptr);
    CallPlayerLoopHook(hooks.physics2DFixedStep);

    hooks.physics2DFixedStep = []
    {
        ++g_HookCalls;
    };
    CallPlayerLoopHook(hooks.physics2DFixedStep);
    // This hook was not installed, so of the two calls just one raises the count, from 0 to 1.
    CallPlayerLoopHook(hooks.physics2DFrameStep);
    EXPECT_EQ(g_HookCalls, 1);
    // The table outlives the test, and a hook left in it would be seen by later users.
    hooks.physics2DFixedStep = nullptr;
}
