// The effect adapter: descriptions copied from definitions, one state per unit, the forwarded
// callbacks and their results, the side-chain clearing rule and the plug-in registry.
#include "Platform/Audio/MixSeam.h"
#include "Platform/Audio/VorlaMixKit.h"
#include "Runtime/Audio/Effects/AudioPluginEffect.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioClockRecord.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Shared by the three plug-in callbacks below, which are plain functions and so have no fixture to
// write to. SetUp replaces the whole record, so counts start at zero in each test.
struct Calls
{
    int creates = 0;
    int releases = 0;
    std::vector<AudioPluginEffectState*> states;
    // The first side-chain sample at each process call, or -1 when the state has no buffer, so a
    // missing buffer can't be mistaken for a cleared one.
    std::vector<float> sideChainSeen;
    int processResult = 0;
};

Calls g_Calls;

int CountCreate(AudioPluginEffectState* state)
{
    ++g_Calls.creates;
    // Kept in creation order, so `states[0]` belongs to the first unit made. A pointer may be read
    // only while its unit lives; after that it's good for counting at most.
    g_Calls.states.push_back(state);
    return 0;
}

int CountRelease(AudioPluginEffectState*)
{
    ++g_Calls.releases;
    return 0;
}

int Process(AudioPluginEffectState* state, float*, float*, unsigned int, int, int)
{
    // Recorded before the result is returned, so a call made to fail leaves its sample as well.
    g_Calls.sideChainSeen.push_back(state->sideChainBuffer != nullptr ? state->sideChainBuffer[0] : -1.0f);
    return g_Calls.processResult;
}

class AdapterFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Calls = Calls();
        ASSERT_EQ(VorlaMix::MixKitEntries().System_Create(&system), VORLAMIX_OK);
        ASSERT_EQ(system->init(32, 0, nullptr), VORLAMIX_OK);
        // Zeroing leaves the callbacks and flags that a test doesn't set null or 0, and `strncpy`
        // below then fills the names.
        std::memset(&definition, 0, sizeof(definition));
        definition.structSize = sizeof(definition);
        definition.paramStructSize = sizeof(AudioPluginParameterDefinition);
        std::strncpy(definition.name, "Test Effect", sizeof(definition.name));
        definition.create = &CountCreate;
        definition.release = &CountRelease;
        definition.process = &Process;
        // Each index gets its own range and default: "Cutoff" at index 1 runs from 1 to 11 with
        // default 6, in Hz. A swapped field or a shifted index therefore shows up as a wrong
        // number.
        const char* names[] = {"Gain", "Cutoff", "Mix"};
        for (int i = 0; i < 3; ++i)
        {
            std::strncpy(parameters[i].name, names[i], sizeof(parameters[i].name));
            std::strncpy(parameters[i].unit, i == 1 ? "Hz" : "%", sizeof(parameters[i].unit));
            parameters[i].description = names[i];
            parameters[i].min = float(i);
            parameters[i].max = float(10 + i);
            parameters[i].defaultValue = float(5 + i);
        }
        definition.numParameters = 3;
        // Points into the fixture's own array, so a later edit of `parameters` is visible through
        // the definition and shows whether the effect made its own copy.
        definition.parameterDefinitions = parameters;
    }

    // Effects that are locals of a test body are destroyed before this runs, so the units they
    // still hold go while the system exists.
    void TearDown() override { system->release(); }

    // Runs the unit's kit read callback the way the kit does.
    VORLAMIX_RESULT Read(const AudioPluginEffect& effect, VorlaMix::DSP* unit, unsigned int length)
    {
        VORLAMIX_DSP_STATE kitState{reinterpret_cast<VORLAMIX_DSP*>(unit), nullptr};
        // Two channels in and two out: a length of 64 needs 128 floats on each side. The input is
        // silence because the tests look at results and the side chain, not at the sound.
        std::vector<float> in(length * 2u, 0.0f);
        std::vector<float> out(length * 2u, 0.0f);
        return effect.GetDescription().kitDescription.read(&kitState, in.data(), out.data(), length, 2, 2);
    }

    VorlaMix::System* system = nullptr;
    AudioPluginEffectDefinition definition{};
    AudioPluginParameterDefinition parameters[3]{};
};

TEST_F(AdapterFixture, DescriptionCopiesTheParametersAndOutlivesTheCallersDefinition)
{
    AudioPluginEffect effect(definition, true);
    // These edits come after construction. Had the effect kept pointers to the caller's data, the
    // name, the maximum or the count of 3 checked below would change.
    std::strncpy(parameters[0].name, "Changed", sizeof(parameters[0].name));
    parameters[1].max = 999.0f;
    definition.numParameters = 1;
    const VORLAMIX_DSP_DESCRIPTION& kit = effect.GetDescription().kitDescription;
    EXPECT_STREQ(kit.name, "Test Effect");
    ASSERT_EQ(kit.numparameters, 3);
    const char* names[] = {"Gain", "Cutoff", "Mix"};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_STREQ(kit.paramdesc[i].name, names[i]);
        EXPECT_STREQ(kit.paramdesc[i].label, i == 1 ? "Hz" : "%");
        EXPECT_STREQ(kit.paramdesc[i].description, names[i]);
        // Compares addresses; the check above has already shown that the text is equal.
        EXPECT_NE(kit.paramdesc[i].description, names[i]) << "a private copy";
        EXPECT_EQ(kit.paramdesc[i].min, float(i));
        EXPECT_EQ(kit.paramdesc[i].max, float(10 + i));
        EXPECT_EQ(kit.paramdesc[i].defaultval, float(5 + i));
    }
    VorlaMix::DSP* unit = effect.CreateInstance(system, nullptr, nullptr);
    ASSERT_NE(unit, nullptr);
    int count = 0;
    // Asks the unit itself, so the count is checked after it has passed through the kit and not
    // just in the description.
    unit->getNumParameters(&count);
    EXPECT_EQ(count, 3);
}

TEST_F(AdapterFixture, InstancesHaveTheirOwnStatesAndDieWithTheirHandle)
{
    int first = 1;
    int second = 2;
    auto effect = std::make_unique<AudioPluginEffect>(definition, true);
    VorlaMix::DSP* a = effect->CreateInstance(system, &first, nullptr);
    VorlaMix::DSP* b = effect->CreateInstance(system, &second, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(g_Calls.states.size(), 2u);
    EXPECT_NE(g_Calls.states[0], g_Calls.states[1]);
    // The two ints serve only as distinct addresses, to show that each state carries the data
    // given for its own unit.
    EXPECT_EQ(g_Calls.states[0]->effectData, &first);
    EXPECT_EQ(g_Calls.states[1]->effectData, &second);
    // A literal, not `sizeof`, so a change in the size of the state structure fails here.
    EXPECT_EQ(g_Calls.states[0]->structSize, 64u);
    EXPECT_EQ(g_Calls.states[0]->clock, &GetAudioClockRecord());

    ASSERT_EQ(a->release(), VORLAMIX_OK);
    EXPECT_EQ(g_Calls.releases, 1);
    EXPECT_EQ(Read(*effect, b, 64), VORLAMIX_OK) << "the other unit still works";
    // `b` is still alive here and goes with the handle, so it must not be used after this line.
    effect.reset();
    EXPECT_EQ(g_Calls.releases, 2) << "the handle released its remaining unit";
}

// The kit's user-data query failing while a unit is released must not strand its state: the master
// effect keeps no instance list that would free it later, and a listed state would outlive its unit.
TEST_F(AdapterFixture, AUnitReleasedWhileItsUserDataCannotBeReadStillFreesItsState)
{
    for (const bool withInstanceList : {false, true})
    {
        SCOPED_TRACE(withInstanceList ? "with an instance list" : "without an instance list (the master effect)");
        // Both passes share the global record; without this reset the second would start with one
        // release already counted.
        g_Calls = Calls();
        auto effect = std::make_unique<AudioPluginEffect>(definition, withInstanceList);
        VorlaMix::DSP* unit = effect->CreateInstance(system, nullptr, nullptr);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(effect->GetDescription().references, 2) << "the handle and the unit's state";

        VorlaMix::Seam::Enable(true);
        VorlaMix::Seam::ForceResult("DSP::getUserData", VORLAMIX_ERR_INVALID_HANDLE, true);
        EXPECT_EQ(unit->release(), VORLAMIX_OK);
        // Switched off before the handle goes, so the forced failure covers the unit's release and
        // nothing else.
        VorlaMix::Seam::Enable(false);

        EXPECT_EQ(g_Calls.releases, 1) << "the plug-in's release ran";
        EXPECT_EQ(effect->GetDescription().references, 1) << "the state was freed with its unit";
        effect.reset();
        // A freed state still on the instance list would be released again here and raise the
        // count to 2.
        EXPECT_EQ(g_Calls.releases, 1) << "nothing was left for the handle to release";
    }
}

TEST_F(AdapterFixture, AFailingProcessAnswersUnsupported)
{
    AudioPluginEffect effect(definition, false);
    VorlaMix::DSP* unit = effect.CreateInstance(system, nullptr, nullptr);
    ASSERT_NE(unit, nullptr);
    g_Calls.processResult = 1;
    EXPECT_EQ(Read(effect, unit, 64), VORLAMIX_ERR_UNSUPPORTED);
    // The same unit is read again, showing that one failed block doesn't leave it failing.
    g_Calls.processResult = 0;
    EXPECT_EQ(Read(effect, unit, 64), VORLAMIX_OK);
    // An effect built without an instance list doesn't release its units, so the test does.
    unit->release();
    EXPECT_EQ(g_Calls.releases, 1);
}

TEST_F(AdapterFixture, SideChainReaderSeesSendersOnlyInContinuousBlocks)
{
    // Set before the effect is built, because the effect works from its own copy of the
    // definition.
    definition.flags = 1;
    AudioPluginEffect effect(definition, true);
    std::vector<float> sideChain(512 * 2, 0.0f);
    VorlaMix::DSP* unit = effect.CreateInstance(system, nullptr, sideChain.data());
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(g_Calls.states[0]->flags & kAudioPluginStateSideChainFlag, kAudioPluginStateSideChainFlag);
    AudioClockRecord& clock = GetAudioClockRecord();
    // With blocks of 512, tick 0 has no block before it, 512 follows directly on 0, and 1536 comes
    // 1024 after 512, so a block was skipped. Only the middle read is continuous, hence the
    // expected 0, 0.75, 0: in the other two the buffer is cleared before the plug-in sees it.
    const uint64_t ticks[] = {0, 512, 1536};
    for (uint64_t tick : ticks)
    {
        clock.dspTick.store(tick);
        sideChain[0] = 0.75f; // a sender's contribution since the previous block
        ASSERT_EQ(Read(effect, unit, 512), VORLAMIX_OK);
        EXPECT_EQ(sideChain[0], 0.0f) << "cleared after every block";
    }
    EXPECT_EQ(g_Calls.sideChainSeen, (std::vector<float>{0.0f, 0.75f, 0.0f}));
    // The clock record is shared by the whole process, so it's put back for the tests that follow.
    clock.dspTick.store(0);
}

const AudioPluginEffectDefinition* g_Registered[1] = {};

int32_t PluginEffects(void** definitions)
{
    *definitions = g_Registered;
    return 1;
}

TEST_F(AdapterFixture, RegistryFollowsTheNativePluginList)
{
    // The array is static but its entry points into this fixture, so it's valid only during this
    // test.
    g_Registered[0] = &definition;
    NativeRenderingCallback plugin;
    plugin.audioEffects = &PluginEffects;
    RegisterNativeRenderingCallback(plugin);
    int count = 0;
    AudioPluginEffect** effects = GetAudioPluginEffects(&count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(effects[0]->GetDescription().kitDescription.name, "Test Effect");
    AudioPluginEffect* first = effects[0];
    effects = GetAudioPluginEffects(&count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(effects[0], first) << "a known effect is kept, not wrapped again";

    AudioManager* manager =
        static_cast<AudioManager*>(CreateObjectByClassID(AudioManager::kClassID, 0, kMemBaseObject));
    // The plug-in stays registered here; disabled audio alone makes the registry answer null with
    // a count of 0.
    manager->SetDisableAudio(true);
    SetManagerBySlot(kAudioManagerSlot, manager);
    EXPECT_EQ(GetAudioPluginEffects(&count), nullptr);
    EXPECT_EQ(count, 0);
    // The slot is emptied before the manager is deleted, so no lookup can return a freed object.
    SetManagerBySlot(kAudioManagerSlot, nullptr);
    DeleteObjectNow(manager);

    // Also keeps later tests from reaching this fixture's definition through the registered
    // callback.
    ClearNativeRenderingCallbacks();
    EXPECT_EQ(GetAudioPluginEffects(&count), nullptr);
    EXPECT_EQ(count, 0);
}
} // namespace
