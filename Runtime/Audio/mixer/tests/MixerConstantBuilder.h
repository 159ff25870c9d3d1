/*
 * Turns a MixerRecipe of ordinary vectors and strings into an AudioMixerConstant whose arrays all
 * lie in the caller's allocator. A test starts from ValidRecipe or its own recipe, changes what it
 * needs and passes it to Build, which copies everything, so the recipe may be dropped or altered
 * afterwards. Counts are taken from vector sizes, and names become CRC32 hashes or NUL-separated
 * text. Build checks nothing: a recipe with broken indices or missing snapshots still gives a
 * constant, which is how tests obtain data for the mixer to refuse.
 */
#pragma once

// Builds mixer constants for tests from plain descriptions, with storage from a blob allocator.
#include "Runtime/Animation/OffsetPtrArray.h"
#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Core/Utilities/Hashes.h"

#include <cstring>
#include <string>
#include <vector>

namespace MixerTest
{
// Here `group` is a group index, `sendTarget` and `previous` are effect indices, and `wetMixLevel`
// and `parameters` point into the snapshot values. kMixerNoIndex means that the link is absent.
struct EffectRecipe
{
    int32_t type = -1;
    uint32_t group = 0;
    uint32_t sendTarget = kMixerNoIndex;
    uint32_t wetMixLevel = kMixerNoIndex;
    uint32_t previous = kMixerNoIndex;
    bool bypass = false;
    std::vector<uint32_t> parameters;
};

// The two transition vectors run in parallel and only the length of transitionTypes is stored as
// the count, so both must be equally long.
struct SnapshotRecipe
{
    std::string name;
    std::vector<float> values;
    std::vector<uint32_t> transitionTypes;
    std::vector<uint32_t> transitionIndices;
};

struct MixerRecipe
{
    std::vector<GroupConstant> groups;
    std::vector<EffectRecipe> effects;
    uint32_t numSideChainBuffers = 0;
    std::vector<SnapshotRecipe> snapshots;
    // NUL-separated; each name ends with its NUL.
    std::string groupNames;
    std::string pluginNames;
    // Runs in parallel with exposedIndices: name i controls the snapshot value at
    // exposedIndices[i].
    std::vector<std::string> exposed;
    std::vector<uint32_t> exposedIndices;
};

// Hashes the characters without a closing NUL. Looking up an exposed name only works if the search
// hashes it in the same way.
inline uint32_t NameHash(const std::string& name)
{
    return ComputeCRC32(name.data(), name.size());
}

// Stores the elements but not how many there are; the caller has to set the matching count or size
// field.
template <class T>
void Fill(TransferAllocator& allocator, OffsetPtr<T>& data, const std::vector<T>& values)
{
    T* elements = OffsetPtrArray::AllocateElements<T>(allocator, uint32_t(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
    {
        elements[i] = values[i];
    }
    data.Set(elements);
}

inline void FillText(TransferAllocator& allocator, BlobArray<char>& buffer, const std::string& text)
{
    Fill(allocator, buffer.data, std::vector<char>(text.begin(), text.end()));
    buffer.size = uint32_t(text.size());
}

// Group i gets GUID {i + 1, 2, 3, 4}; effect and snapshot GUIDs start at 100 and 200.
inline AudioMixerConstant* Build(const MixerRecipe& recipe, TransferAllocator& allocator)
{
    AudioMixerConstant* c = CreateAudioMixerConstant(allocator);
    c->numGroups = uint32_t(recipe.groups.size());
    Fill(allocator, c->groups, recipe.groups);
    std::vector<GUID> guids;
    for (uint32_t i = 0; i < c->numGroups; ++i)
    {
        guids.push_back(GUID{{i + 1, 2, 3, 4}});
    }
    Fill(allocator, c->groupGUIDs, guids);

    c->numEffects = uint32_t(recipe.effects.size());
    // Effects, like the snapshots below, hold arrays of their own, so they are allocated first and
    // filled in place instead of being copied through Fill.
    c->effects.Set(OffsetPtrArray::AllocateElements<EffectConstant>(allocator, c->numEffects));
    guids.clear();
    for (uint32_t i = 0; i < c->numEffects; ++i)
    {
        const EffectRecipe& e = recipe.effects[i];
        EffectConstant& out = c->effects[i];
        out.type = e.type;
        out.groupConstantIndex = e.group;
        out.sendTargetEffectIndex = e.sendTarget;
        out.wetMixLevelIndex = e.wetMixLevel;
        out.prevEffectIndex = e.previous;
        out.bypass = e.bypass;
        out.parameterIndices.size = uint32_t(e.parameters.size());
        Fill(allocator, out.parameterIndices.data, e.parameters);
        guids.push_back(GUID{{100 + i, 0, 0, 1}});
    }
    Fill(allocator, c->effectGUIDs, guids);
    c->numSideChainBuffers = recipe.numSideChainBuffers;

    c->numSnapshots = uint32_t(recipe.snapshots.size());
    c->snapshots.Set(OffsetPtrArray::AllocateElements<SnapshotConstant>(allocator, c->numSnapshots));
    guids.clear();
    std::string snapshotNames;
    for (uint32_t i = 0; i < c->numSnapshots; ++i)
    {
        const SnapshotRecipe& s = recipe.snapshots[i];
        SnapshotConstant& out = c->snapshots[i];
        out.nameHash = NameHash(s.name);
        out.values.size = uint32_t(s.values.size());
        Fill(allocator, out.values.data, s.values);
        out.numTransitions = uint32_t(s.transitionTypes.size());
        Fill(allocator, out.transitionTypes, s.transitionTypes);
        Fill(allocator, out.transitionIndices, s.transitionIndices);
        guids.push_back(GUID{{200 + i, 0, 0, 2}});
        snapshotNames += s.name;
        snapshotNames.push_back('\0');
    }
    Fill(allocator, c->snapshotGUIDs, guids);
    FillText(allocator, c->groupNameBuffer, recipe.groupNames);
    FillText(allocator, c->snapshotNameBuffer, snapshotNames);
    FillText(allocator, c->pluginEffectNameBuffer, recipe.pluginNames);
    c->numExposedParameters = uint32_t(recipe.exposed.size());
    std::vector<uint32_t> hashes;
    for (const std::string& name : recipe.exposed)
    {
        hashes.push_back(NameHash(name));
    }
    Fill(allocator, c->exposedParameterNames, hashes);
    Fill(allocator, c->exposedParameterIndices, recipe.exposedIndices);
    return c;
}

// A parent of -1 marks the root. Volume and pitch are indices into the snapshot values, not
// levels, and several groups may share one.
inline GroupConstant Group(int32_t parent, uint32_t volume, uint32_t pitch)
{
    GroupConstant group;
    group.parentConstantIndex = parent;
    group.volumeIndex = volume;
    group.pitchIndex = pitch;
    return group;
}

// A master with one child, a Send in the child into a Duck Volume of the master, an exposed volume
// and two snapshots; every rule of the checks holds.
inline MixerRecipe ValidRecipe()
{
    MixerRecipe recipe;
    recipe.groups = {Group(-1, 0, 1), Group(0, 2, 3)};
    recipe.groups[1].solo = true;
    // Effect 1 sends to effect 0, the Duck Volume in the master, and effect 2 follows effect 1 in
    // the child group. The highest value index used is 6, so each snapshot below needs seven
    // values.
    recipe.effects = {
        {kMixerEffectDuckVolume, 0, kMixerNoIndex, 4, kMixerNoIndex, false, {5, 6}},
        {kMixerEffectSend, 1, 0, 4, kMixerNoIndex, true, {}},
        {1001, 1, kMixerNoIndex, kMixerNoIndex, 1, false, {6}},
    };
    recipe.numSideChainBuffers = 1;
    recipe.snapshots = {
        {"Snapshot", {0, 1, -6, 1, 0, -10, 2}, {1, 5}, {0, 2}},
        {"Quiet", {-80, 1, -80, 0.5f, -3, -20, 4}, {}, {}},
    };
    recipe.groupNames = std::string("Master\0Music\0", 13);
    // 8 bytes for Lowpass and 7 each for Chorus and Flange, NULs included, make 22.
    recipe.pluginNames = std::string("Lowpass\0Chorus\0Flange\0", 22);
    recipe.exposed = {"MusicVolume"};
    recipe.exposedIndices = {2};
    return recipe;
}
} // namespace MixerTest
