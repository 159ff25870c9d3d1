// The mixer assets: their stored forms, GUIDs, the exposed parameters by name, start snapshots,
// output routing with its refusals, mute and solo, deletion of an output mixer, refused data,
// disabled audio and a source playing through a group.
#include "Platform/Audio/MixSeam.h"
#include "Platform/Audio/VorlaMixKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/Audio/mixer/tests/MixerConstantBuilder.h"
#include "Runtime/Audio/mixer/tests/PullKitFixture.h"
#include "Runtime/Audio/sound/tests/SoundTestFiles.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
using MixerTest::MixerRecipe;

// Master with two children (Music, Effects), one exposed volume, two snapshots.
MixerRecipe AssetRecipe()
{
    MixerRecipe recipe;
    // Each Group names its parent, then the indices of its volume and pitch in a snapshot's
    // values. Master reads values 0 and 1, Music 2 and 1, Effects 3 and 1, so the three share one
    // pitch and four values describe a whole snapshot.
    recipe.groups = {MixerTest::Group(-1, 0, 1), MixerTest::Group(0, 2, 1), MixerTest::Group(0, 3, 1)};
    recipe.snapshots = {
        {"Snapshot", {0, 1, 0, 0}, {}, {}},
        {"Quiet", {-80, 1, -80, -80}, {}, {}},
    };
    // The length is passed because a plain C string would end at the first NUL: 7 bytes for
    // Master, 6 for Music and 8 for Effects, each with its NUL, make 21.
    recipe.groupNames = std::string("Master\0Music\0Effects\0", 21);
    recipe.exposed = {"MusicVolume"};
    // Value 2 is the volume of Music, so the tests look for the effect of "MusicVolume" in
    // currentValues[2].
    recipe.exposedIndices = {2};
    return recipe;
}

// Owns the objects a test makes and deletes them itself. A test that deletes one earlier must
// first take it out of `objects`, or TearDown would delete it a second time.
class MixerAssetFixture : public MixerTest::PullKitFixture
{
protected:
    void TearDown() override
    {
        // Newest first, so groups and snapshots go before the mixer they were made for, and all of
        // them before the base fixture is torn down.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        {
            DeleteObjectNow(*it);
        }
        PullKitFixture::TearDown();
    }

    // Creates by class ID and names the object, but doesn't call AfterLoad; a test that needs that
    // step runs it, as Mixer does.
    template <class T>
    T& New(const char* name = "")
    {
        T* object = static_cast<T*>(CreateObjectByClassID(T::kClassID, 0, kMemBaseObject));
        object->SetName(name);
        objects.push_back(object);
        return *object;
    }

    // A listed mixer with a constant of `recipe`, starting in a snapshot object named `start`.
    AudioMixer& Mixer(const char* name, const MixerRecipe& recipe, const char* start = "Snapshot")
    {
        // The mixer and its snapshot object refer to each other by instance ID, so both must exist
        // before either link is set. The constant is built in the mixer's own blob allocator and
        // is in place before AfterLoad. No runtime exists yet on return; the first use that needs
        // one builds it.
        AudioMixer& mixer = New<AudioMixer>(name);
        AudioMixerSnapshot& snapshot = New<AudioMixerSnapshot>(start);
        snapshot.m_AudioMixer = PPtr<AudioMixer>(mixer.GetInstanceID());
        mixer.m_Snapshots.push_back(PPtr<AudioMixerSnapshot>(snapshot.GetInstanceID()));
        mixer.CheckConsistency();
        mixer.SetConstant(MixerTest::Build(recipe, mixer.GetBlobAllocator()));
        mixer.AfterLoad(0);
        return mixer;
    }

    // A group asset naming group `index` of `mixer` (GUIDs of the builder: {index + 1, 2, 3, 4}).
    AudioMixerGroup& GroupOf(AudioMixer& mixer, uint32_t index)
    {
        // The GUID is what ties this asset to a group of the constant, so index 1 gives {2, 2, 3,
        // 4}, the Music group of AssetRecipe. The index isn't compared with the number of groups.
        AudioMixerGroup& group = New<AudioMixerGroup>("group");
        group.m_AudioMixer = PPtr<AudioMixer>(mixer.GetInstanceID());
        group.m_GroupID = GUID{{index + 1, 2, 3, 4}};
        return group;
    }

    // Shows where a mixer's output goes: group 0 is the root in these recipes, and its parent is
    // the group it was routed into. The runtime must exist already, as the pointer is used
    // unchecked.
    static VorlaMix::ChannelGroup* ParentOfMaster(AudioMixer& mixer)
    {
        VorlaMix::ChannelGroup* parent = nullptr;
        mixer.GetRuntime()->channelGroups[0]->getParentGroup(&parent);
        return parent;
    }

    // In order of creation, which TearDown relies on.
    std::vector<Object*> objects;
};
} // namespace

TEST_F(MixerAssetFixture, EveryClassKeepsItsFieldsThroughBinarySwappedAndCheckedReads)
{
    AudioMixer& mixer = Mixer("Main", AssetRecipe());
    // The links here are bare numbers, since this test compares only the stored IDs and never
    // follows them.
    mixer.m_OutputGroup = PPtr<AudioMixerGroup>(77);
    mixer.m_MasterGroup = PPtr<AudioMixerGroup>(78);
    mixer.m_SuspendThreshold = -60.0f;
    mixer.m_EnableSuspend = false;
    AudioMixerGroup& group = GroupOf(mixer, 1);
    group.m_Children.push_back(PPtr<AudioMixerGroup>(5));
    AudioMixerSnapshot& snapshot = New<AudioMixerSnapshot>("Quiet");
    snapshot.m_SnapshotID = GUID{{9, 8, 7, 6}};
    snapshot.m_AudioMixer = PPtr<AudioMixer>(mixer.GetInstanceID());

    // Writes the source once, then reads it back in three ways into fresh objects. Writing each of
    // those again must give the first bytes exactly, which also covers fields that `check` doesn't
    // look at, such as m_MasterGroup.
    auto roundTrip = [&](Object& source, const char* className, auto&& check)
    {
        SCOPED_TRACE(className);
        TypeTree tree;
        GenerateTypeTree(tree, 0, &source, 0,
                         [](void* object, TypeTreeTransfer& t) { static_cast<Object*>(object)->Transfer_TypeTree(t); });
        const std::vector<uint8_t> bytes =
            TransferTest::Write(0, [&](BinaryWriteTransfer& t) { source.Transfer_BinaryWrite(t); });
        // The tree has to account for every written byte, because both the swap below and the
        // checked read find the fields through it.
        EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
        std::vector<uint8_t> swapped = bytes;
        ASSERT_TRUE(SwapSerializedObjectBytes(tree, swapped));
        // Kind 0 reads the native bytes, 1 the byte-swapped copy, and 2 the native bytes again,
        // matched against the type tree.
        for (int kind = 0; kind < 3; ++kind)
        {
            SCOPED_TRACE(kind);
            Object& read = *CreateObjectByClassID(source.ClassIDOfInstance(), 0, kMemBaseObject);
            // Handed over before reading, so the object is still deleted when a later check fails.
            objects.push_back(&read);
            if (kind == 0)
            {
                TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { read.Transfer_BinaryRead(t); });
            }
            else if (kind == 1)
            {
                TransferTest::Read<SwappedReadTransfer>(swapped, kSwapEndianess,
                                                        [&](auto& t) { read.Transfer_SwappedRead(t); });
            }
            else
            {
                TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { read.Transfer_SafeRead(t); });
            }
            EXPECT_EQ(TransferTest::Write(0, [&](BinaryWriteTransfer& t) { read.Transfer_BinaryWrite(t); }), bytes);
            check(read);
        }
    };
    roundTrip(mixer, "AudioMixer",
              [&](Object& o)
              {
                  auto& read = static_cast<AudioMixer&>(o);
                  EXPECT_STREQ(read.GetName(), "Main");
                  EXPECT_EQ(read.m_OutputGroup.GetInstanceID(), 77);
                  EXPECT_EQ(read.m_SuspendThreshold, -60.0f);
                  EXPECT_FALSE(read.m_EnableSuspend);
                  ASSERT_EQ(read.m_Snapshots.size(), 1u);
                  ASSERT_NE(read.GetConstant(), nullptr);
                  EXPECT_EQ(read.GetConstant()->numGroups, 3u);
                  // The result is the position in the exposed list, where "MusicVolume" is the
                  // sole entry, and not the value index 2 that it stands for.
                  EXPECT_EQ(FindExposedParameterIndex(*read.GetConstant(), "MusicVolume"), 0);
              });
    roundTrip(group, "AudioMixerGroup",
              [&](Object& o)
              {
                  auto& read = static_cast<AudioMixerGroup&>(o);
                  EXPECT_EQ(read.m_GroupID, group.m_GroupID);
                  ASSERT_EQ(read.m_Children.size(), 1u);
                  EXPECT_EQ(read.m_Children[0].GetInstanceID(), 5);
              });
    roundTrip(snapshot, "AudioMixerSnapshot",
              [&](Object& o)
              {
                  auto& read = static_cast<AudioMixerSnapshot&>(o);
                  EXPECT_STREQ(read.GetName(), "Quiet");
                  EXPECT_EQ(read.m_SnapshotID, snapshot.m_SnapshotID);
                  EXPECT_EQ(read.m_AudioMixer, snapshot.m_AudioMixer);
              });
}

TEST_F(MixerAssetFixture, ObjectsMadeFromCodeGetANewGUIDAndReadOnesKeepTheirs)
{
    AudioMixerGroup& group = New<AudioMixerGroup>();
    AudioMixerSnapshot& snapshot = New<AudioMixerSnapshot>();
    group.m_GroupID = GUID{{1, 2, 3, 4}};
    snapshot.m_SnapshotID = GUID{{1, 2, 3, 4}};
    // Without the created-from-code flag the GUID is stored identity that other data may refer to,
    // so AfterLoad must leave it alone.
    group.AfterLoad(0);
    snapshot.AfterLoad(0);
    EXPECT_EQ(group.m_GroupID, (GUID{{1, 2, 3, 4}}));
    EXPECT_EQ(snapshot.m_SnapshotID, (GUID{{1, 2, 3, 4}}));
    group.AfterLoad(kAfterLoadCreatedFromCode);
    snapshot.AfterLoad(kAfterLoadCreatedFromCode);
    EXPECT_NE(group.m_GroupID, (GUID{{1, 2, 3, 4}}));
    EXPECT_TRUE(group.m_GroupID.IsValid());
    // Both started from the same GUID, so a difference here shows that each object draws its own
    // new one.
    EXPECT_NE(snapshot.m_SnapshotID, group.m_GroupID);
}

TEST_F(MixerAssetFixture, ExposedParametersBySetAndClearFloat)
{
    AudioMixer& mixer = Mixer("Main", AssetRecipe());
    std::string reported = CaptureReports([&] { EXPECT_FALSE(mixer.SetFloat("Nothing", 1.0f)); });
    EXPECT_NE(reported.find("Exposed name does not exist: Nothing"), std::string::npos) << reported;

    EXPECT_TRUE(mixer.SetFloat("MusicVolume", -6.0f));
    // Taken only after a successful SetFloat, since a freshly loaded mixer has no runtime to refer
    // to.
    AudioMixerRuntime& runtime = *mixer.GetRuntime();
    EXPECT_EQ(runtime.currentValues[2], 0.0f) << "the value waits for the next frame";
    mixer.Update(0.02f);
    EXPECT_EQ(runtime.currentValues[2], -6.0f);

    // The value in force is still -6 from the step before, so reading 0 afterwards shows two
    // things: the waiting -12 was dropped, and so was the earlier override.
    EXPECT_TRUE(mixer.SetFloat("MusicVolume", -12.0f));
    EXPECT_TRUE(mixer.ClearFloat("MusicVolume"));
    mixer.Update(0.02f);
    EXPECT_EQ(runtime.currentValues[2], 0.0f) << "cleared before the frame: the snapshot value";

    EXPECT_TRUE(mixer.SetFloat("MusicVolume", -12.0f));
    mixer.ClearAllFloats();
    mixer.Update(0.02f);
    EXPECT_EQ(runtime.currentValues[2], 0.0f);
}

TEST_F(MixerAssetFixture, AnUnknownStartSnapshotStartsInSnapshotZero)
{
    AudioMixer* mixer = nullptr;
    const std::string reported = CaptureReports(
        [&]
        {
            // The snapshot object's name is what gets looked up. "Loud" matches neither "Snapshot"
            // nor "Quiet", yet initialization still succeeds, so a missing start name is reported
            // without making the mixer unusable.
            mixer = &Mixer("Main", AssetRecipe(), "Loud");
            EXPECT_TRUE(mixer->EnsureInitialized());
        });
    EXPECT_NE(reported.find("Snapshot name does not exist: Loud"), std::string::npos) << reported;
    EXPECT_EQ(mixer->GetRuntime()->targetSnapshot, 0);
}

TEST_F(MixerAssetFixture, SoloAndMuteAsGroupTrees)
{
    // The first four flags go into the recipe, the last three are the expected groupMuted entries
    // for groups 0, 1 and 2.
    struct Case
    {
        const char* what;
        bool muteMaster, muteMusic, soloMusic, soloEffects;
        bool master, music, effects; // muted
    };

    // With any solo set, a group that isn't soloed counts as muted, even the parent of the soloed
    // one. In the last row Master is muted and Music soloed: Master and Effects come out muted,
    // while Music stays audible despite its parent.
    const Case cases[] = {
        {"nothing set", false, false, false, false, false, false, false},
        {"a muted child", false, true, false, false, false, true, false},
        {"a muted parent mutes below", true, false, false, false, true, true, true},
        {"a soloed child mutes the others", false, false, true, false, true, false, true},
        {"two soloed children", false, false, true, true, true, false, false},
        {"solo wins over a muted parent", true, false, true, false, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MixerRecipe recipe = AssetRecipe();
        // The flags must be set before Mixer is called, because the builder copies the groups into
        // the constant; later changes to the recipe don't reach it.
        recipe.groups[0].mute = c.muteMaster;
        recipe.groups[1].mute = c.muteMusic;
        recipe.groups[1].solo = c.soloMusic;
        recipe.groups[2].solo = c.soloEffects;
        AudioMixer& mixer = Mixer("Main", recipe);
        ASSERT_TRUE(mixer.EnsureInitialized());
        AudioMixerRuntime& r = *mixer.GetRuntime();
        EXPECT_EQ(r.groupMuted[0] != 0, c.master);
        EXPECT_EQ(r.groupMuted[1] != 0, c.music);
        EXPECT_EQ(r.groupMuted[2] != 0, c.effects);
        // GUID {2, 2, 3, 4} is group 1, Music, so the expected routing is the `music` column
        // alone.
        VorlaMix::ChannelGroup* musicOut = mixer.GetGroupChannelGroup(GUID{{2, 2, 3, 4}});
        EXPECT_EQ(musicOut == r.muteGroup, c.music) << "a source routed into a muted group lands in the MuteGroup";
    }
}

TEST_F(MixerAssetFixture, OutputRoutingIntoAnotherMixerAndItsRefusals)
{
    AudioMixer& bus = Mixer("Bus", AssetRecipe());
    AudioMixer& music = Mixer("Music", AssetRecipe());
    music.m_OutputGroup = PPtr<AudioMixerGroup>(GroupOf(bus, 2).GetInstanceID());
    // Nothing has used the bus before this call, yet its runtime is read on the next line: routing
    // a mixer also initializes the one it outputs into.
    music.ApplyOutputRouting();
    EXPECT_EQ(ParentOfMaster(music), bus.GetRuntime()->channelGroups[2]);
    // The bus has no output group, which leads to the manager's default group rather than to a
    // refusal.
    bus.ApplyOutputRouting();
    EXPECT_EQ(ParentOfMaster(bus), manager->GetChannelGroup_FX_UseVolume());

    // Broken output: its mixer has no data it can build.
    MixerRecipe broken = AssetRecipe();
    // A constant without a snapshot is refused, although its three groups are sound. The group
    // asset below therefore points at an existing mixer that can't be initialized.
    broken.snapshots.clear();
    AudioMixer& dead = Mixer("Dead", broken);
    AudioMixer& child = Mixer("Child", AssetRecipe());
    child.m_OutputGroup = PPtr<AudioMixerGroup>(GroupOf(dead, 0).GetInstanceID());
    // Two reports are expected, one about the output mixer and one naming the child. The child
    // itself stays usable and falls back to the default group.
    const std::string reported = CaptureReports([&] { child.ApplyOutputRouting(); });
    EXPECT_NE(reported.find("Mixer is not initialized"), std::string::npos) << reported;
    EXPECT_NE(reported.find("Invalid AudioMixerGroup output for mixer: Child, routing directly to device output."),
              std::string::npos)
        << reported;
    EXPECT_EQ(ParentOfMaster(child), manager->GetChannelGroup_FX_UseVolume());
}

TEST_F(MixerAssetFixture, MixersRoutedIntoEachOtherAreRefusedWithoutRecursion)
{
    AudioMixer& a = Mixer("A", AssetRecipe());
    AudioMixer& b = Mixer("B", AssetRecipe());
    // This closes a ring: A outputs into B's Music group and B into A's.
    a.m_OutputGroup = PPtr<AudioMixerGroup>(GroupOf(b, 1).GetInstanceID());
    b.m_OutputGroup = PPtr<AudioMixerGroup>(GroupOf(a, 1).GetInstanceID());
    const std::string reported = CaptureReports(
        [&]
        {
            a.ApplyOutputRouting();
            b.ApplyOutputRouting();
            // Waking follows the output groups, which still form the ring after routing was
            // refused, so the test also needs this call to return.
            a.WakeOutputChain();
        });
    EXPECT_NE(reported.find("Invalid AudioMixerGroup output for mixer: A,"), std::string::npos) << reported;
    EXPECT_NE(reported.find("Invalid AudioMixerGroup output for mixer: B,"), std::string::npos) << reported;
    EXPECT_EQ(ParentOfMaster(a), manager->GetChannelGroup_FX_UseVolume());
    EXPECT_EQ(ParentOfMaster(b), manager->GetChannelGroup_FX_UseVolume());
    // Dropping a mixer's data also drops that of the mixers that output into it. The stored output
    // group decides this, even though the routing itself was refused, and the walk has to end
    // despite the ring.
    a.Deinitialize();
    EXPECT_EQ(a.GetConstant(), nullptr);
    EXPECT_EQ(b.GetConstant(), nullptr) << "b outputs into a";
}

TEST_F(MixerAssetFixture, DeletingAnOutputMixerLeavesItsInputsUninitialized)
{
    AudioMixer& bus = Mixer("Bus", AssetRecipe());
    AudioMixer& music = Mixer("Music", AssetRecipe());
    music.m_OutputGroup = PPtr<AudioMixerGroup>(GroupOf(bus, 1).GetInstanceID());
    music.ApplyOutputRouting();
    ASSERT_NE(music.GetRuntime(), nullptr);
    // Removed from the list first, as the test deletes the bus itself and TearDown goes through
    // what is left.
    objects.erase(std::find(objects.begin(), objects.end(), &bus));
    DeleteObjectNow(&bus);
    EXPECT_EQ(music.GetRuntime(), nullptr);
    EXPECT_EQ(music.GetConstant(), nullptr);
    // The input mixer is still updated by the manager and reports once in each frame. A count of
    // exactly 1 also shows that the deleted bus is no longer updated.
    for (int frame = 0; frame < 2; ++frame)
    {
        const std::string reported = CaptureReports([&] { manager->Update(); });
        EXPECT_EQ(CountOccurrences(reported, "Mixer is not initialized"), 1u) << reported;
    }
}

TEST_F(MixerAssetFixture, WritingWithoutConstantReportsAndWritesAnEmptyOne)
{
    // Made with New instead of Mixer, so it never receives a constant.
    AudioMixer& mixer = New<AudioMixer>("Bare");
    std::vector<uint8_t> bytes;
    const std::string reported = CaptureReports(
        [&] { bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { mixer.Transfer_BinaryWrite(t); }); });
    EXPECT_NE(reported.find("Unable to generate valid runtime data for serialization of AudioMixer: Bare."),
              std::string::npos)
        << reported;
    // The empty constant made for writing stays on the mixer afterwards, with zero groups.
    ASSERT_NE(mixer.GetConstant(), nullptr);
    EXPECT_EQ(mixer.GetConstant()->numGroups, 0u);
    EXPECT_GE(bytes.size(), 48u);
}

TEST_F(MixerAssetFixture, RefusedDataIsReportedOnceThenEachUseIsNotInitialized)
{
    MixerRecipe recipe = AssetRecipe();
    // Group 2 becomes its own parent, a loop that never reaches the root.
    recipe.groups[2].parentConstantIndex = 2;
    AudioMixer* mixer = nullptr;
    std::string reported = CaptureReports(
        [&]
        {
            mixer = &Mixer("Loop", recipe);
            // The refusal is remembered: two updates give two "not initialized" reports, but the
            // data is judged and reported only once.
            mixer->Update(0.02f);
            mixer->Update(0.02f);
        });
    EXPECT_EQ(CountOccurrences(reported, "AudioMixer Loop has invalid data"), 1u) << reported;
    EXPECT_EQ(CountOccurrences(reported, "Mixer is not initialized"), 2u) << reported;
    EXPECT_FALSE(mixer->SetFloat("MusicVolume", 1.0f));
}

TEST_F(MixerAssetFixture, WithAudioDisabledNothingReachesTheKitAndNothingIsReported)
{
    AudioMixer& mixer = Mixer("Main", AssetRecipe());
    manager->SetDisableAudio(true);
    // Counting starts after audio is switched off, so that kit calls made by the switch itself
    // stay out of the total.
    VorlaMix::Seam::Enable(true);
    const std::string reported = CaptureReports(
        [&]
        {
            EXPECT_FALSE(mixer.EnsureInitialized());
            EXPECT_FALSE(mixer.SetFloat("MusicVolume", 1.0f));
            // An unknown name would normally be a reason to report; with audio off the call must
            // return before it gets that far.
            EXPECT_FALSE(mixer.ClearFloat("Nothing"));
            mixer.Update(0.02f);
            EXPECT_EQ(mixer.GetGroupChannelGroup(GUID{{1, 2, 3, 4}}), nullptr);
            mixer.WakeOutputChain();
            mixer.ApplyOutputRouting();
            mixer.JumpToSnapshot(PPtr<AudioMixerSnapshot>());
        });
    EXPECT_EQ(VorlaMix::Seam::TotalCalls(), 0);
    EXPECT_EQ(reported, "");
    EXPECT_EQ(mixer.GetRuntime(), nullptr);
    // Switched back on before TearDown deletes the objects. The checks above are all EXPECTs, so
    // this line is reached even when one of them fails.
    manager->SetDisableAudio(false);
}

TEST_F(MixerAssetFixture, SourcesReachAGroupAndWakeItsMixerThroughTheRoutingHooks)
{
    const AudioMixerRoutingHooks& hooks = GetAudioMixerRoutingHooks();
    // Both hooks are called as plain function pointers below, so the test stops here if either is
    // unset.
    ASSERT_NE(hooks.groupChannelGroup, nullptr);
    ASSERT_NE(hooks.wakeOutputChain, nullptr);
    MixerRecipe recipe = AssetRecipe();
    // Effects is muted so that its look-up has to return the MuteGroup, while Music returns its
    // own channel group.
    recipe.groups[2].mute = true;
    AudioMixer& mixer = Mixer("Main", recipe);
    // The hooks take the instance ID of a group asset, not its GUID, and 0 stands for no group.
    const int32_t music = GroupOf(mixer, 1).GetInstanceID();
    const int32_t effects = GroupOf(mixer, 2).GetInstanceID();
    // The first look-up builds the mixer's runtime, so it runs before the runtime is read.
    VorlaMix::ChannelGroup* const musicGroup = hooks.groupChannelGroup(music);
    ASSERT_NE(mixer.GetRuntime(), nullptr);
    EXPECT_EQ(musicGroup, mixer.GetRuntime()->channelGroups[1]);
    EXPECT_EQ(hooks.groupChannelGroup(effects), mixer.GetRuntime()->muteGroup);
    EXPECT_EQ(hooks.groupChannelGroup(0), nullptr);

    VorlaMix::DSP* head = nullptr;
    mixer.GetRuntime()->channelGroups[0]->getDSPHead(&head);
    // Starts as the opposite of the expected answer, so a getActive that wrote nothing would fail
    // the check. The second query works the same way, starting from false.
    bool active = true;
    head->getActive(&active);
    ASSERT_FALSE(active) << "suspended: nothing plays";
    // Music is a child, but the state is read on Master's head DSP: waking any group's chain has
    // to reach the root, where the suspension sits.
    hooks.wakeOutputChain(music);
    head->getActive(&active);
    EXPECT_TRUE(active);
}

TEST_F(MixerAssetFixture, ASourceRoutedIntoAGroupWakesItsMixerAndFollowsItsExposedVolume)
{
    using namespace SoundTestFiles;
    // One second of a constant 0.5, so any block of the clip has the same mean and a measured
    // level shows the gain directly.
    const std::string path = WriteFile("mixer-source.wav", WavBytes(std::vector<float>(44100, 0.5f), 44100));
    auto* clip = static_cast<AudioClip*>(CreateObjectByClassID(AudioClip::kClassID, 0, kMemBaseObject));
    clip->m_Resource = Resource(path);
    clip->m_Channels = 1;
    clip->m_Frequency = 44100;
    clip->m_Length = 1.0f;
    clip->AfterLoad(kAfterLoadFromFile);
    Vorla::GameObject& object = CreateGameObjectWithComponents("Source", "Transform", "AudioSource", nullptr);
    auto& source = *static_cast<AudioSource*>(object.FindComponentOfExactClass(AudioSource::kClassID));
    source.SetAudioClip(clip);
    // Keeps the source unspatialized, so distance and direction don't change the level.
    source.SetSpatialBlend(0.0f);

    AudioMixer& mixer = Mixer("Main", AssetRecipe());
    AudioMixerGroup& music = GroupOf(mixer, 1);
    source.SetOutputAudioMixerGroup(PPtr<AudioMixerGroup>(music.GetInstanceID()));
    source.Play(0.0);
    manager->Update();
    // The mean level of the left channel, after a block that lets a change reach the output.
    auto level = [&]
    {
        // SetFloat takes effect in the mixer's next update, so the manager has to run before the
        // block is rendered.
        manager->Update();
        manager->GetSoundManager()->Update();
        std::vector<float> out(size_t(2048) * 2);
        EXPECT_EQ(VorlaMix::PullRender(system, out.data(), 2048), VORLAMIX_OK);
        double sum = 0.0;
        // The buffer holds 2048 interleaved stereo frames. Starting at element 2048 skips the
        // first 1024 frames, where a gain change may still be settling, and a step of 2 keeps to
        // the left channel; that leaves the 1024 samples the sum is divided by.
        for (size_t i = 2048; i < out.size(); i += 2)
        {
            sum += std::fabs(out[i]);
        }
        return float(sum / 1024.0);
    };
    VorlaMix::ChannelGroup* wet = source.GetWetGroup();
    ASSERT_NE(wet, nullptr);
    VorlaMix::ChannelGroup* parent = nullptr;
    wet->getParentGroup(&parent);
    EXPECT_EQ(parent, mixer.GetRuntime()->channelGroups[1]);
    EXPECT_NEAR(level(), 0.5f, 0.02f) << "playing woke the suspended mixer";

    // -6.0206 dB is a factor of 10^(-6.0206 / 20), or 0.5, which turns the clip's 0.5 into 0.25.
    // At -80 dB the factor is 0.0001, leaving 0.00005, well inside the tolerance of 1e-3.
    ASSERT_TRUE(mixer.SetFloat("MusicVolume", -6.0206f));
    EXPECT_NEAR(level(), 0.25f, 0.02f);
    ASSERT_TRUE(mixer.SetFloat("MusicVolume", -80.0f));
    EXPECT_NEAR(level(), 0.0f, 1e-3f);
    // Gives the volume back to the snapshot, where it is 0 dB. Otherwise the -80 would keep the
    // source silent after the unmuting below.
    ASSERT_TRUE(mixer.ClearFloat("MusicVolume"));

    // Muting the group re-routes the source into the mixer's "MuteGroup", and back.
    auto& musicConstant = const_cast<GroupConstant&>(mixer.GetConstant()->groups[1]);
    musicConstant.mute = true;
    mixer.UpdateMuteSolo();
    wet->getParentGroup(&parent);
    EXPECT_EQ(parent, mixer.GetRuntime()->muteGroup);
    EXPECT_NEAR(level(), 0.0f, 1e-3f);
    musicConstant.mute = false;
    mixer.UpdateMuteSolo();
    wet->getParentGroup(&parent);
    EXPECT_EQ(parent, mixer.GetRuntime()->channelGroups[1]);
    EXPECT_NEAR(level(), 0.5f, 0.02f);

    source.SetOutputAudioMixerGroup(PPtr<AudioMixerGroup>());
    wet->getParentGroup(&parent);
    EXPECT_EQ(parent, manager->GetChannelGroup_FX_UseVolume()) << "no output group: the default group";
    EXPECT_NEAR(level(), 0.5f, 0.02f);

    // The source goes before the clip it plays, and the file last, once the clip that names it is
    // gone.
    DestroyGameObject(object);
    DeleteObjectNow(clip);
    std::remove(path.c_str());
}
