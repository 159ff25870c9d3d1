// The invariants the mixer runtime relies on, checked once before a runtime is built: stored
// counts and indices come from outside data, and the runtime indexes with them unchecked.
#include "Runtime/Audio/mixer/AudioMixerConstant.h"

#include <cmath>

namespace
{
bool IndexInRange(uint32_t index, uint32_t count)
{
    return index < count;
}

// For links that may be absent. kMixerNoIndex is the largest uint32_t, so it needs its own test;
// the plain range check refuses it for every count.
bool OptionalIndexInRange(uint32_t index, uint32_t count)
{
    return index == kMixerNoIndex || index < count;
}

// Whether every array with elements has storage (a partner array of a checked read may lack it).
bool ArraysPresent(const AudioMixerConstant& c)
{
    // An empty array may have a null pointer; only a count above zero demands storage.
    auto present = [](uint32_t count, const void* data)
    {
        return count == 0 || data != nullptr;
    };
    if (!present(c.numGroups, c.groups.Get()) || !present(c.numGroups, c.groupGUIDs.Get()) ||
        !present(c.numEffects, c.effects.Get()) || !present(c.numEffects, c.effectGUIDs.Get()) ||
        !present(c.numSnapshots, c.snapshots.Get()) || !present(c.numSnapshots, c.snapshotGUIDs.Get()) ||
        !present(c.numExposedParameters, c.exposedParameterNames.Get()) ||
        !present(c.numExposedParameters, c.exposedParameterIndices.Get()) ||
        !present(c.groupNameBuffer.size, c.groupNameBuffer.data.Get()) ||
        !present(c.snapshotNameBuffer.size, c.snapshotNameBuffer.data.Get()) ||
        !present(c.pluginEffectNameBuffer.size, c.pluginEffectNameBuffer.data.Get()))
    {
        return false;
    }
    // The nested arrays come second, because reaching them reads effects and snapshots, whose
    // storage the test above has just established.
    for (uint32_t i = 0; i < c.numEffects; ++i)
    {
        if (!present(c.effects[i].parameterIndices.size, c.effects[i].parameterIndices.data.Get()))
        {
            return false;
        }
    }
    for (uint32_t i = 0; i < c.numSnapshots; ++i)
    {
        const SnapshotConstant& s = c.snapshots[i];
        if (!present(s.values.size, s.values.data.Get()) || !present(s.numTransitions, s.transitionTypes.Get()) ||
            !present(s.numTransitions, s.transitionIndices.Get()))
        {
            return false;
        }
    }
    return true;
}

// Requires a single tree rooted at group 0. It reads groups[0] straight away, so the caller has to
// rule out an empty mixer first.
const char* CheckGroups(const AudioMixerConstant& c)
{
    if (c.groups[0].parentConstantIndex != -1)
    {
        return "group 0 has a parent";
    }
    for (uint32_t i = 1; i < c.numGroups; ++i)
    {
        const int32_t parent = c.groups[i].parentConstantIndex;
        // The sign is tested before the casts. It also refuses -1 here, so no group besides group
        // 0 can be a root. A parent may come later in the array than its child.
        if (parent < 0 || uint32_t(parent) >= c.numGroups || uint32_t(parent) == i)
        {
            return "a group's parent is not another group";
        }
    }
    // With every parent in range, a chain that has not reached group 0 after as many steps as
    // there are groups runs in a cycle.
    for (uint32_t i = 1; i < c.numGroups; ++i)
    {
        uint32_t at = i;
        for (uint32_t steps = 0; at != 0; ++steps)
        {
            // With three groups, the longest valid chain, 2 to 1 to 0, ends after two moves. If
            // groups 1 and 2 name each other, the walk never meets 0 and is stopped when steps
            // reaches 3.
            if (steps == c.numGroups)
            {
                return "the group parents form a cycle";
            }
            at = uint32_t(c.groups[at].parentConstantIndex);
        }
    }
    return nullptr;
}

// All snapshots must have the same number of values, so an index checked once against valueCount
// holds in each of them.
const char* CheckValues(const AudioMixerConstant& c, uint32_t valueCount)
{
    for (uint32_t i = 0; i < c.numSnapshots; ++i)
    {
        const SnapshotConstant& s = c.snapshots[i];
        if (s.values.size != valueCount)
        {
            return "the snapshots hold different value counts";
        }
        for (float value : s.values)
        {
            // NaN or infinity would carry through the arithmetic of a transition into the
            // interpolated value.
            if (!std::isfinite(value))
            {
                return "a snapshot value is not finite";
            }
        }
        for (uint32_t k = 0; k < s.numTransitions; ++k)
        {
            if (!IndexInRange(s.transitionIndices[k], valueCount))
            {
                return "a transition index is past the snapshot values";
            }
        }
    }
    for (uint32_t i = 0; i < c.numGroups; ++i)
    {
        // Volume and pitch are mandatory: kMixerNoIndex fails this test too. Since there is at
        // least one group, a mixer whose snapshots hold no values is refused here.
        if (!IndexInRange(c.groups[i].volumeIndex, valueCount) || !IndexInRange(c.groups[i].pitchIndex, valueCount))
        {
            return "a group's value index is past the snapshot values";
        }
    }
    for (uint32_t i = 0; i < c.numExposedParameters; ++i)
    {
        if (!IndexInRange(c.exposedParameterIndices[i], valueCount))
        {
            return "an exposed parameter's value index is past the snapshot values";
        }
    }
    return nullptr;
}

// Checks the links of each effect and counts side-chain owners along the way; the total can be
// judged only after the last effect.
const char* CheckEffects(const AudioMixerConstant& c, uint32_t valueCount, MixerPluginSideChainQuery query,
                         void* userData)
{
    uint32_t sideChainOwners = 0;
    for (uint32_t i = 0; i < c.numEffects; ++i)
    {
        const EffectConstant& e = c.effects[i];
        if (e.type == 0)
        {
            return "an effect has type 0";
        }
        if (!IndexInRange(e.groupConstantIndex, c.numGroups))
        {
            return "an effect's group is past the groups";
        }
        // An absent wet level passes, while the parameter indices below have no such exception and
        // must all name a value.
        if (!OptionalIndexInRange(e.wetMixLevelIndex, valueCount))
        {
            return "an effect's wet level index is past the snapshot values";
        }
        for (uint32_t index : e.parameterIndices)
        {
            if (!IndexInRange(index, valueCount))
            {
                return "an effect's parameter index is past the snapshot values";
            }
        }
        if (!OptionalIndexInRange(e.sendTargetEffectIndex, c.numEffects))
        {
            return "a send target is past the effects";
        }
        // The range test precedes the group comparison, which indexes effects with this value. If
        // effect 3 belongs to group 1, it may follow effect 2 only when effect 2 is in group 1 as
        // well.
        if (e.prevEffectIndex != kMixerNoIndex &&
            (e.prevEffectIndex >= c.numEffects || e.prevEffectIndex == i ||
             c.effects[e.prevEffectIndex].groupConstantIndex != e.groupConstantIndex))
        {
            return "an effect's previous effect is not another effect of its group";
        }
        if (e.type == kMixerEffectDuckVolume || e.type == kMixerEffectReceive)
        {
            ++sideChainOwners;
        }
        else if (e.type >= kMixerEffectPluginBase)
        {
            const char* name = GetPluginEffectName(c, e.type);
            if (name == nullptr)
            {
                return "a plug-in effect type has no name";
            }
            // Without a query, plug-in effects add nothing to the count, though their names are
            // still required.
            if (query != nullptr && query(name, userData))
            {
                ++sideChainOwners;
            }
        }
    }
    // Spare buffers are allowed. One duck volume, two receives and one plug-in that reads a side
    // chain need a count of at least 4.
    if (sideChainOwners > c.numSideChainBuffers)
    {
        return "more effects own a side-chain buffer than there are buffers";
    }
    return nullptr;
}
} // namespace

// The order matters: the two counts and the storage check come first because the later checks read
// groups[0], snapshots[0] and the arrays without testing them. The first broken rule ends the
// check, and the returned text is a string literal that the caller must not free.
const char* ValidateAudioMixerConstant(const AudioMixerConstant& constant, MixerPluginSideChainQuery query,
                                       void* userData)
{
    if (constant.numGroups == 0)
    {
        return "the mixer has no group";
    }
    if (constant.numSnapshots == 0)
    {
        return "the mixer has no snapshot";
    }
    if (!ArraysPresent(constant))
    {
        return "an array of the constant has no storage";
    }
    if (const char* broken = CheckGroups(constant))
    {
        return broken;
    }
    // Finding the last name is enough, as the search passes every earlier one on its way; with
    // three groups it looks for string 2.
    if (GetMixerName(constant.groupNameBuffer, constant.numGroups - 1) == nullptr)
    {
        return "a group has no name";
    }
    // Snapshot 0 sets the expected count, and CheckValues holds the other snapshots to it before
    // CheckEffects relies on it.
    const uint32_t valueCount = constant.snapshots[0].values.size;
    if (const char* broken = CheckValues(constant, valueCount))
    {
        return broken;
    }
    return CheckEffects(constant, valueCount, query, userData);
}
