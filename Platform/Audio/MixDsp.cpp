// DSP units, connections, the group chains and the 3D reverbs; every call takes the block lock.
#include "Platform/Audio/MixDsp.h"

#include "Platform/Audio/MixSeam.h"
#include "Platform/Audio/MixSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace VorlaMix
{
// Opens a call with its seam and then holds the block lock until the enclosing method returns. It
// declares a local named hold, so a scope can use it once, and it must stand directly in the
// method body: after an unbraced if, the lock would still cover the rest of the method but the
// seam would be conditional. Methods that must work before locking, such as release, spell out the
// two steps themselves.
#define VORLAMIX_DSP_CALL(name)                                                                                        \
    VORLAMIX_SEAM(name);                                                                                               \
    ScopedMutexLock hold(m_System->m_Lock)

DSPImpl::DSPImpl(SystemImpl* system, Role role)
    : m_System(system)
    , m_Role(role)
{
    // This state is what each callback of the unit receives, so the instance has to be filled in
    // before create, read or a parameter callback can run.
    m_State.instance = Handle();
}

// Destruction cuts no links. Connections are freed by Disconnect alone, so a linked unit has to be
// detached before it is deleted, or its neighbours keep connections that point at it.
DSPImpl::~DSPImpl() = default;

// Walks upstream from this unit through its inputs, depth first, and answers whether the target is
// this unit or feeds it at any distance. A unit reaches itself, which is how Connect also refuses
// a link from a unit to itself. The recursion has no visited set and ends only because Connect
// keeps the graph free of cycles.
bool DSPImpl::Reaches(const DSPImpl* target) const
{
    if (this == target)
    {
        return true;
    }
    for (const ConnectionImpl* input : m_Inputs)
    {
        if (input->m_Input->Reaches(target))
        {
            return true;
        }
    }
    return false;
}

// Links input as a source of this unit. The callers hold the block lock, since Render walks the
// same lists. The same pair may be linked twice; nothing here looks for an existing link, and each
// one then adds to the mix.
VORLAMIX_RESULT DSPImpl::Connect(DSPImpl* input, ConnectionImpl** made)
{
    // The new input must not already be fed by this unit: that would close a cycle.
    if (input == nullptr || input->m_System != m_System || input->Reaches(this))
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    return Guarded(
        [&]
        {
            // One connection object is shared by both ends: the reader lists it among its inputs
            // and the source among its outputs. Disconnect relies on finding it in both.
            auto* connection = new ConnectionImpl();
            connection->m_Input = input;
            connection->m_Output = this;
            m_Inputs.push_back(connection);
            input->m_Outputs.push_back(connection);
            if (made != nullptr)
            {
                *made = connection;
            }
            return VORLAMIX_OK;
        });
}

// Unlinks a connection from both ends before freeing it, because either list would otherwise keep
// a pointer to freed memory. A DSPConnection pointer handed out earlier by addInput, getInput or
// addDSP is dead after this.
void DSPImpl::Disconnect(ConnectionImpl* connection)
{
    auto& inputs = connection->m_Output->m_Inputs;
    inputs.erase(std::remove(inputs.begin(), inputs.end(), connection), inputs.end());
    auto& outputs = connection->m_Input->m_Outputs;
    outputs.erase(std::remove(outputs.begin(), outputs.end(), connection), outputs.end());
    delete connection;
}

// Cuts the chosen sides; the caller holds the block lock. Disconnect shrinks the very list being
// tested, so the loops take the last entry until none is left rather than iterating.
void DSPImpl::DisconnectAllLocked(bool inputs, bool outputs)
{
    while (inputs && !m_Inputs.empty())
    {
        Disconnect(m_Inputs.back());
    }
    while (outputs && !m_Outputs.empty())
    {
        Disconnect(m_Outputs.back());
    }
}

// Takes the unit out of the graph and joins its neighbours directly, with the block lock held by
// the caller. With two inputs and two outputs, four new links result. Each new link gets the mix
// of the old output link; the mix of the old input link is not carried over.
void DSPImpl::RemoveLocked()
{
    // The inputs take the unit's place at each of its outputs.
    KitVector<DSPImpl*> inputs;
    // Both snapshots hold units and mix values rather than connections, because the cut below
    // deletes the connection objects.
    KitVector<std::pair<DSPImpl*, float>> outputs;
    for (ConnectionImpl* c : m_Inputs)
    {
        inputs.push_back(c->m_Input);
    }
    for (ConnectionImpl* c : m_Outputs)
    {
        outputs.emplace_back(c->m_Output, c->m_Mix);
    }
    DisconnectAllLocked(true, true);
    for (const auto& [output, mix] : outputs)
    {
        for (DSPImpl* input : inputs)
        {
            ConnectionImpl* made = nullptr;
            if (output->Connect(input, &made) == VORLAMIX_OK)
            {
                made->m_Mix = mix;
            }
        }
    }
    // A group must not keep a head that is no longer in its chain, above all when release is about
    // to delete the unit. addDSP makes the previous head the new unit's input, so the first input
    // is normally the earlier head: with group unit, A, B and B as head, removing B gives A.
    // Without inputs, the head falls back to the group's own unit.
    for (ChannelGroupImpl* group : m_System->m_Groups)
    {
        if (group->m_Head == this)
        {
            group->m_Head = inputs.empty() ? group->m_Unit : inputs.front();
        }
    }
}

// Ends a user-made unit. The order matters: channels it generates for are stopped, then under the
// lock it leaves the graph, its release callback runs with the state still valid, the system drops
// its pointers, and only then is the memory freed. The bus and unit of a group are refused, as the
// group still points at them.
VORLAMIX_RESULT DSPImpl::release()
{
    VORLAMIX_SEAM("DSP::release");
    SystemImpl* system = m_System;
    if (m_Role != Role::Unit)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    system->StopChannelsOf(this);
    // The block lock waits for a block in progress; no callback of the unit runs after it.
    ScopedMutexLock hold(system->m_Lock);
    RemoveLocked();
    if (m_Description.release != nullptr)
    {
        m_Description.release(&m_State);
    }
    // The shared reverb is an ordinary unit that a caller can find and release. Clearing the
    // pointer makes UpdateReverbs return early and lets EnsureReverbUnit build a new one later.
    if (system->m_ReverbUnit == this)
    {
        system->m_ReverbUnit = nullptr;
    }
    system->ForgetDsp(this);
    // The lock lives in the system, not in the unit, so hold can still unlock it on return after
    // the unit is gone.
    delete this;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT DSPImpl::getSystemObject(System** system)
{
    VORLAMIX_SEAM("DSP::getSystemObject");
    if (system == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *system = m_System;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT DSPImpl::addInput(DSP* target, DSPConnection** connection)
{
    VORLAMIX_DSP_CALL("DSP::addInput");
    if (target == nullptr)
    {
        return VORLAMIX_ERR_INVALID_HANDLE;
    }
    ConnectionImpl* made = nullptr;
    const VORLAMIX_RESULT result = Connect(static_cast<DSPImpl*>(target), &made);
    if (result == VORLAMIX_OK && connection != nullptr)
    {
        *connection = made;
    }
    return result;
}

// Removes each direct link between the two units, in either direction and including duplicates.
// Finding no link is not an error.
VORLAMIX_RESULT DSPImpl::disconnectFrom(DSP* target)
{
    VORLAMIX_DSP_CALL("DSP::disconnectFrom");
    if (target == nullptr)
    {
        return VORLAMIX_ERR_INVALID_HANDLE;
    }
    auto* other = static_cast<DSPImpl*>(target);
    for (auto* list : {&m_Inputs, &m_Outputs})
    {
        // Runs from the back because Disconnect erases from the list being walked: dropping entry
        // 2 of 3 leaves entries 0 and 1 where they were, while a forward walk would skip the entry
        // that slides into the gap.
        for (size_t i = list->size(); i > 0; --i)
        {
            ConnectionImpl* c = (*list)[i - 1];
            if (c->m_Input == other || c->m_Output == other)
            {
                Disconnect(c);
            }
        }
    }
    return VORLAMIX_OK;
}

VORLAMIX_RESULT DSPImpl::disconnectAll(bool inputs, bool outputs)
{
    VORLAMIX_DSP_CALL("DSP::disconnectAll");
    DisconnectAllLocked(inputs, outputs);
    return VORLAMIX_OK;
}

// Unlike release, this keeps the unit alive and in the system's list, so it can be linked again.
// The bus and unit of a group are refused because the group's chain is built on them.
VORLAMIX_RESULT DSPImpl::remove()
{
    VORLAMIX_DSP_CALL("DSP::remove");
    if (m_Role != Role::Unit)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    return Guarded(
        [&]
        {
            RemoveLocked();
            return VORLAMIX_OK;
        });
}

VORLAMIX_RESULT DSPImpl::getNumInputs(int* numinputs)
{
    VORLAMIX_DSP_CALL("DSP::getNumInputs");
    if (numinputs == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *numinputs = int(m_Inputs.size());
    return VORLAMIX_OK;
}

VORLAMIX_RESULT DSPImpl::getNumOutputs(int* numoutputs)
{
    VORLAMIX_DSP_CALL("DSP::getNumOutputs");
    if (numoutputs == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *numoutputs = int(m_Outputs.size());
    return VORLAMIX_OK;
}

// Indexes follow the order in which links were made, and removing a link moves the later ones down
// by one. Either out pointer may be null; the index is checked even if both are.
VORLAMIX_RESULT DSPImpl::getInput(int index, DSP** input, DSPConnection** inputconnection)
{
    VORLAMIX_DSP_CALL("DSP::getInput");
    if (index < 0 || size_t(index) >= m_Inputs.size())
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    if (input != nullptr)
    {
        *input = m_Inputs[size_t(index)]->m_Input;
    }
    if (inputconnection != nullptr)
    {
        *inputconnection = m_Inputs[size_t(index)];
    }
    return VORLAMIX_OK;
}

VORLAMIX_RESULT DSPImpl::getOutput(int index, DSP** output, DSPConnection** outputconnection)
{
    VORLAMIX_DSP_CALL("DSP::getOutput");
    if (index < 0 || size_t(index) >= m_Outputs.size())
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    if (output != nullptr)
    {
        *output = m_Outputs[size_t(index)]->m_Output;
    }
    if (outputconnection != nullptr)
    {
        *outputconnection = m_Outputs[size_t(index)];
    }
    return VORLAMIX_OK;
}

// An inactive unit renders silence and does not pull its inputs at all, whereas a bypassed one
// still mixes its inputs and only skips its own processing.
VORLAMIX_RESULT DSPImpl::setActive(bool active)
{
    VORLAMIX_DSP_CALL("DSP::setActive");
    m_Active = active;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT DSPImpl::getActive(bool* active)
{
    VORLAMIX_DSP_CALL("DSP::getActive");
    if (active == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *active = m_Active;
    return VORLAMIX_OK;
}

// Bypass comes late in Render: the input mix, the reverb sends and a group's volume still apply,
// and just the effect or read callback is left out.
VORLAMIX_RESULT DSPImpl::setBypass(bool bypass)
{
    VORLAMIX_DSP_CALL("DSP::setBypass");
    m_Bypass = bypass;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT DSPImpl::getBypass(bool* bypass)
{
    VORLAMIX_DSP_CALL("DSP::getBypass");
    if (bypass == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *bypass = m_Bypass;
    return VORLAMIX_OK;
}

// Values outside the range are refused, not clamped: with a range of 0 to 10, 10.5 returns an
// error and the old value stays. The finite test is needed on its own because NaN compares false
// with both bounds and would pass the range check.
VORLAMIX_RESULT DSPImpl::setParameter(int index, float value)
{
    VORLAMIX_DSP_CALL("DSP::setParameter");
    if (index < 0 || index >= m_ParameterCount || !std::isfinite(value))
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    // Built-in units take their bounds from the built-in range table; units made by createDSP have
    // no such table and use the descriptors copied from their description.
    const float min = m_Ranges != nullptr ? m_Ranges[index].min : m_ParameterDescs[size_t(index)].min;
    const float max = m_Ranges != nullptr ? m_Ranges[index].max : m_ParameterDescs[size_t(index)].max;
    if (value < min || value > max)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    // The callback comes before the store so that it can veto the change: on an error the stored
    // value remains what it was.
    if (m_Description.setparameter != nullptr)
    {
        const VORLAMIX_RESULT result = m_Description.setparameter(&m_State, index, value);
        if (result != VORLAMIX_OK)
        {
            return result;
        }
    }
    m_Parameters[size_t(index)] = value;
    // A built-in effect is handed the whole parameter array again, so one changed value is enough
    // to bring it up to date.
    if (m_Effect != nullptr)
    {
        m_Effect->Update(m_Parameters.data(), m_System->m_SampleRate);
    }
    return VORLAMIX_OK;
}

// The stored value is the starting answer, and a getparameter callback may replace it, supply its
// own text, or both. Each of the two outputs may be null.
VORLAMIX_RESULT DSPImpl::getParameter(int index, float* value, char* valuestr, int valuestrlen)
{
    VORLAMIX_DSP_CALL("DSP::getParameter");
    if (index < 0 || index >= m_ParameterCount)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    float answer = m_Parameters[size_t(index)];
    // The callback is given no length, so its text has to fit 32 bytes with the terminator.
    // Zeroing the buffer is what lets the test below tell that no text was written.
    char text[32] = {};
    if (m_Description.getparameter != nullptr)
    {
        const VORLAMIX_RESULT result = m_Description.getparameter(&m_State, index, &answer, text);
        if (result != VORLAMIX_OK)
        {
            return result;
        }
    }
    if (text[0] == '\0')
    {
        // Without text from a callback the number itself is printed with two decimals, so 0.5
        // becomes 0.50.
        std::snprintf(text, sizeof(text), "%.2f", double(answer));
    }
    if (value != nullptr)
    {
        *value = answer;
    }
    if (valuestr != nullptr && valuestrlen > 0)
    {
        // Cuts the text to the caller's buffer and still terminates it: a length of 4 turns
        // -10000.00 into -10.
        std::snprintf(valuestr, size_t(valuestrlen), "%s", text);
    }
    return VORLAMIX_OK;
}

VORLAMIX_RESULT DSPImpl::getNumParameters(int* numparams)
{
    VORLAMIX_DSP_CALL("DSP::getNumParameters");
    if (numparams == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *numparams = m_ParameterCount;
    return VORLAMIX_OK;
}

// Each out pointer is optional. The configuration size is reported as 0 by 0 for all units.
VORLAMIX_RESULT DSPImpl::getInfo(char* name, unsigned int* version, int* channels, int* configwidth, int* configheight)
{
    VORLAMIX_DSP_CALL("DSP::getInfo");
    if (name != nullptr)
    {
        // The name is up to 32 characters; the caller's buffer holds 32 and a terminator.
        std::memcpy(name, m_Description.name, sizeof(m_Description.name));
        name[sizeof(m_Description.name)] = '\0';
    }
    if (version != nullptr)
    {
        *version = m_Description.version;
    }
    if (channels != nullptr)
    {
        *channels = m_Description.channels;
    }
    if (configwidth != nullptr)
    {
        *configwidth = 0;
    }
    if (configheight != nullptr)
    {
        *configheight = 0;
    }
    return VORLAMIX_OK;
}

VORLAMIX_RESULT DSPImpl::getType(VORLAMIX_DSP_TYPE* type)
{
    VORLAMIX_DSP_CALL("DSP::getType");
    if (type == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *type = m_Type;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT DSPImpl::setUserData(void* userdata)
{
    VORLAMIX_DSP_CALL("DSP::setUserData");
    m_UserData = userdata;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT DSPImpl::getUserData(void** userdata)
{
    VORLAMIX_DSP_CALL("DSP::getUserData");
    if (userdata == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *userdata = m_UserData;
    return VORLAMIX_OK;
}

// Produces the unit's block by pulling its inputs recursively, then applying reverb sends, group
// gain and the effect or callback, in that order. The returned pointer is the unit's own buffer,
// holding frames times channels interleaved samples, and is good only until that buffer is next
// written or swapped. The graph must not change during the pull, hence the block lock around each
// change to it.
const float* DSPImpl::Render(uint64_t block, uint32_t frames, int channels)
{
    // A unit with several readers renders once per block; later readers get the finished buffer.
    // Without this its effect or callback would advance more than once for the same stretch of
    // time.
    if (m_RenderedBlock == block)
    {
        return m_Buffer.data();
    }
    m_RenderedBlock = block;
    const size_t samples = size_t(frames) * channels;
    // A change of frame or channel count clears the buffer. For a channel bus this would also
    // throw away what was mixed in, so the mixer has to fill it at the size used here.
    if (m_Buffer.size() != samples)
    {
        m_Buffer.assign(samples, 0.0f);
    }
    // Returning before the input loop means that units feeding only this one are not rendered for
    // the block either, so their state stands still.
    if (!m_Active)
    {
        std::fill(m_Buffer.begin(), m_Buffer.end(), 0.0f);
        return m_Buffer.data();
    }
    // A channel bus comes with its block already mixed in by the mixer; any other unit starts
    // from its first input.
    bool empty = m_Role != Role::ChannelBus;
    float* out = m_Buffer.data();
    for (ConnectionImpl* input : m_Inputs)
    {
        const float* in = input->m_Input->Render(block, frames, channels);
        const float mix = input->m_Mix;
        DSPImpl& source = *input->m_Input;
        // The conditions guard the swap. After it, the source holds this unit's old samples yet
        // counts as rendered for the block, so a second reader would be given stale data. A mix
        // other than 1 needs scaling, and a second input or a bus needs the samples already
        // gathered, so those cases take the branches below.
        if (empty && mix == 1.0f && m_Inputs.size() == 1 && source.m_Outputs.size() == 1 &&
            source.m_Buffer.size() == samples)
        {
            // This unit is the only reader of its only input: it takes the block instead of copying
            // it (the input renders into the other buffer next block).
            m_Buffer.swap(source.m_Buffer);
            out = m_Buffer.data();
        }
        else if (empty && mix == 1.0f)
        {
            std::memcpy(out, in, sizeof(float) * samples);
        }
        else if (empty)
        {
            // The first input overwrites the buffer, which still holds the last block; the later
            // ones add to it.
            for (size_t i = 0; i < samples; ++i)
            {
                out[i] = in[i] * mix;
            }
        }
        else
        {
            for (size_t i = 0; i < samples; ++i)
            {
                out[i] += in[i] * mix;
            }
        }
        empty = false;
    }
    // Still empty means that no input wrote anything, so the samples of an earlier block have to
    // be wiped. For a generator or a unit that gets only reverb sends, this silence is the
    // starting point.
    if (empty)
    {
        std::fill(m_Buffer.begin(), m_Buffer.end(), 0.0f);
    }
    // The channels' sends join here as an extra input, ahead of the effect. The send buffer is
    // sized by EnsureReverbUnit to one block at the output channel count, so the block rendered
    // may not be larger than that.
    if (this == m_System->m_ReverbUnit)
    {
        for (size_t i = 0; i < samples; ++i)
        {
            m_Buffer[i] += m_System->m_ReverbSend[i];
        }
    }
    // Group volume acts on the sum of the group's channels and its child inputs, before any unit
    // added with addDSP. Volume 0.5 with scale 0.8 gives a gain of 0.4; mute gives 0 whatever the
    // two are.
    if (m_Role == Role::GroupUnit && m_Group != nullptr)
    {
        const float gain = m_Group->m_Mute ? 0.0f : m_Group->m_Volume * m_Group->m_VolumeScale;
        if (gain != 1.0f)
        {
            for (size_t i = 0; i < samples; ++i)
            {
                m_Buffer[i] *= gain;
            }
        }
    }
    if (m_Bypass)
    {
        return m_Buffer.data();
    }
    if (m_Effect != nullptr)
    {
        m_Effect->Process(m_Buffer.data(), frames, channels, m_System->m_SampleRate);
    }
    else if (m_Description.read != nullptr)
    {
        // The output starts as the input: a callback that writes nothing passes it through.
        m_Scratch.assign(m_Buffer.begin(), m_Buffer.end());
        m_Description.read(&m_State, m_Scratch.data(), m_Buffer.data(), frames, channels, channels);
    }
    return m_Buffer.data();
}

VORLAMIX_RESULT ConnectionImpl::getInput(DSP** input)
{
    VORLAMIX_SEAM("DSPConnection::getInput");
    if (input == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *input = m_Input;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ConnectionImpl::getOutput(DSP** output)
{
    VORLAMIX_SEAM("DSPConnection::getOutput");
    if (output == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *output = m_Output;
    return VORLAMIX_OK;
}

// The value is checked before locking, so a refused call leaves the mix alone. The connection
// keeps no system pointer of its own and gets the lock through its input; the lock keeps the mix
// from changing within a block.
VORLAMIX_RESULT ConnectionImpl::setMix(float volume)
{
    VORLAMIX_SEAM("DSPConnection::setMix");
    if (!std::isfinite(volume) || volume < 0.0f || volume > kMaxVolume)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    ScopedMutexLock hold(m_Input->m_System->m_Lock);
    m_Mix = volume;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ConnectionImpl::getMix(float* volume)
{
    VORLAMIX_SEAM("DSPConnection::getMix");
    if (volume == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *volume = m_Mix;
    return VORLAMIX_OK;
}

// A new zone carries the "off" record, so until setProperties is called it adds the same as having
// no zone there.
ReverbImpl::ReverbImpl(SystemImpl* system)
    : m_System(system)
    , m_Properties(ReverbOff())
{
}

// The zone leaves the list before it is deleted, and the blend is recomputed under the same lock
// so that its share disappears at once. The system pointer is copied first because the member is
// gone after the delete.
VORLAMIX_RESULT ReverbImpl::release()
{
    VORLAMIX_SEAM("Reverb::release");
    SystemImpl* system = m_System;
    ScopedMutexLock hold(system->m_Lock);
    system->ForgetReverb(this);
    delete this;
    system->UpdateReverbs();
    return VORLAMIX_OK;
}

// A null position keeps the old one, while the distances are replaced on each successful call.
// Equal distances are allowed: UpdateReverbs then gives weight 1 up to that distance and 0 beyond,
// without reaching its division.
VORLAMIX_RESULT ReverbImpl::set3DAttributes(const VORLAMIX_VECTOR* position, float mindistance, float maxdistance)
{
    VORLAMIX_SEAM("Reverb::set3DAttributes");
    if (!std::isfinite(mindistance) || !std::isfinite(maxdistance) || mindistance < 0.0f || maxdistance < mindistance)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    ScopedMutexLock hold(m_System->m_Lock);
    if (position != nullptr)
    {
        m_Position = *position;
    }
    m_MinDistance = mindistance;
    m_MaxDistance = maxdistance;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ReverbImpl::get3DAttributes(VORLAMIX_VECTOR* position, float* mindistance, float* maxdistance)
{
    VORLAMIX_SEAM("Reverb::get3DAttributes");
    ScopedMutexLock hold(m_System->m_Lock);
    if (position != nullptr)
    {
        *position = m_Position;
    }
    if (mindistance != nullptr)
    {
        *mindistance = m_MinDistance;
    }
    if (maxdistance != nullptr)
    {
        *maxdistance = m_MaxDistance;
    }
    return VORLAMIX_OK;
}

// Stores a copy of the record without checking its values; UpdateReverbs clamps the blended result
// to the effect's ranges. The sound changes when that next runs.
VORLAMIX_RESULT ReverbImpl::setProperties(const VORLAMIX_REVERB_PROPERTIES* properties)
{
    VORLAMIX_SEAM("Reverb::setProperties");
    if (properties == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    ScopedMutexLock hold(m_System->m_Lock);
    m_Properties = *properties;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT ReverbImpl::getProperties(VORLAMIX_REVERB_PROPERTIES* properties)
{
    VORLAMIX_SEAM("Reverb::getProperties");
    if (properties == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    ScopedMutexLock hold(m_System->m_Lock);
    *properties = m_Properties;
    return VORLAMIX_OK;
}

// Switching a zone on may have to build the reverb unit again, as the earlier one can have been
// released. Switching off needs no unit: UpdateReverbs simply skips the zone.
VORLAMIX_RESULT ReverbImpl::setActive(bool active)
{
    VORLAMIX_SEAM("Reverb::setActive");
    ScopedMutexLock hold(m_System->m_Lock);
    m_Active = active;
    return active ? m_System->EnsureReverbUnit() : VORLAMIX_OK;
}

VORLAMIX_RESULT ReverbImpl::getActive(bool* active)
{
    VORLAMIX_SEAM("Reverb::getActive");
    if (active == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *active = m_Active;
    return VORLAMIX_OK;
}

// Builds the group's fixed chain: the bus, holding the mixed channels, feeds the group unit, which
// applies the volume and in turn feeds into, if given. Both units go into the system's list, and
// the group unit starts as the head.
VORLAMIX_RESULT ChannelGroupImpl::MakeUnits(DSPImpl* into)
{
    m_Bus = new DSPImpl(m_System, DSPImpl::Role::ChannelBus);
    m_Unit = new DSPImpl(m_System, DSPImpl::Role::GroupUnit);
    m_Bus->m_Group = this;
    m_Unit->m_Group = this;
    std::snprintf(m_Bus->m_Description.name, sizeof(m_Bus->m_Description.name), "%s", "ChannelGroup Channels");
    std::snprintf(m_Unit->m_Description.name, sizeof(m_Unit->m_Description.name), "%s", "ChannelGroup");
    m_System->m_Dsps.push_back(m_Bus);
    m_System->m_Dsps.push_back(m_Unit);
    m_Head = m_Unit;
    VORLAMIX_RESULT result = m_Unit->Connect(m_Bus, nullptr);
    if (result == VORLAMIX_OK && into != nullptr)
    {
        result = into->Connect(m_Head, nullptr);
    }
    return result;
}

// The head is the last unit of the group's chain, the one whose output leaves the group. It moves
// with addDSP and when a head unit is removed.
VORLAMIX_RESULT ChannelGroupImpl::getDSPHead(DSP** dsp)
{
    VORLAMIX_SEAM("ChannelGroup::getDSPHead");
    if (dsp == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    ScopedMutexLock hold(m_System->m_Lock);
    *dsp = m_Head;
    return VORLAMIX_OK;
}

// Puts a unit at the output end of the group's chain. With group unit, A and A as head, adding B
// gives group unit, A, B, and B becomes the head that feeds whatever A fed.
VORLAMIX_RESULT ChannelGroupImpl::addDSP(DSP* dsp, DSPConnection** connection)
{
    VORLAMIX_SEAM("ChannelGroup::addDSP");
    if (dsp == nullptr)
    {
        return VORLAMIX_ERR_INVALID_HANDLE;
    }
    auto* unit = static_cast<DSPImpl*>(dsp);
    ScopedMutexLock hold(m_System->m_Lock);
    // The unit may not be linked to the head in either direction. If it reached the head it would
    // already lie downstream of the chain, and if the head reached it, feeding it from the head
    // would close a cycle. The current head itself is refused too, since a unit reaches itself.
    if (unit->m_System != m_System || unit->m_Role != DSPImpl::Role::Unit || unit->Reaches(m_Head) ||
        m_Head->Reaches(unit))
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    return Guarded(
        [&]
        {
            // The new unit takes the head's place at each of the head's outputs and the head feeds it.
            KitVector<std::pair<DSPImpl*, float>> outputs;
            for (ConnectionImpl* c : m_Head->m_Outputs)
            {
                outputs.emplace_back(c->m_Output, c->m_Mix);
            }
            // The cut removes every output of the head, so it has to come before the head is
            // linked to the new unit, or that link would be lost as well.
            m_Head->DisconnectAllLocked(false, true);
            ConnectionImpl* made = nullptr;
            VORLAMIX_RESULT result = unit->Connect(m_Head, &made);
            for (const auto& [output, mix] : outputs)
            {
                ConnectionImpl* joined = nullptr;
                if (output->Connect(unit, &joined) == VORLAMIX_OK)
                {
                    joined->m_Mix = mix;
                }
            }
            if (result == VORLAMIX_OK)
            {
                // The head moves only if the link from the old head was made, and that link is the
                // connection handed back.
                m_Head = unit;
                if (connection != nullptr)
                {
                    *connection = made;
                }
            }
            return result;
        });
}

// Drops the pointer from the list and frees nothing; the caller deletes the unit. An unknown
// pointer changes nothing.
void SystemImpl::ForgetDsp(DSPImpl* dsp)
{
    m_Dsps.erase(std::remove(m_Dsps.begin(), m_Dsps.end(), dsp), m_Dsps.end());
}

void SystemImpl::ForgetReverb(ReverbImpl* reverb)
{
    m_Reverbs.erase(std::remove(m_Reverbs.begin(), m_Reverbs.end(), reverb), m_Reverbs.end());
}

// Makes a unit driven by the caller's callbacks. The unit is listed first and its create callback
// runs afterwards; the out pointer is written only when both have succeeded.
VORLAMIX_RESULT SystemImpl::createDSP(VORLAMIX_DSP_DESCRIPTION* description, DSP** dsp)
{
    VORLAMIX_SEAM("System::createDSP");
    if (description == nullptr || dsp == nullptr || description->numparameters < 0 ||
        description->numparameters > 256 || (description->numparameters > 0 && description->paramdesc == nullptr))
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    if (!m_Initialized)
    {
        return VORLAMIX_ERR_UNINITIALIZED;
    }
    DSPImpl* made = nullptr;
    VORLAMIX_RESULT result = Guarded(
        [&]
        {
            ScopedMutexLock hold(m_Lock);
            // Owned here until the system's list takes it, so a refused allocation leaks nothing.
            auto owned = std::make_unique<DSPImpl>(this, DSPImpl::Role::Unit);
            made = owned.get();
            // The description and the parameter descriptors are copied, so setParameter checks its
            // bounds against the unit's own copy and not the caller's array.
            made->m_Description = *description;
            made->m_State.plugindata = nullptr;
            made->m_UserData = description->userdata;
            made->m_ParameterCount = description->numparameters;
            made->m_ParameterDescs.assign(description->paramdesc, description->paramdesc + description->numparameters);
            made->m_Parameters.resize(size_t(description->numparameters));
            for (int i = 0; i < description->numparameters; ++i)
            {
                made->m_Parameters[size_t(i)] = description->paramdesc[i].defaultval;
            }
            m_Dsps.push_back(made);
            owned.release();
            return VORLAMIX_OK;
        });
    if (result != VORLAMIX_OK)
    {
        return result;
    }
    // Runs with the block lock released, so a slow callback does not hold up mixing. If it fails,
    // the unit is taken off the list and deleted without its release callback being run.
    if (made->m_Description.create != nullptr)
    {
        result = made->m_Description.create(&made->m_State);
        if (result != VORLAMIX_OK)
        {
            ScopedMutexLock hold(m_Lock);
            ForgetDsp(made);
            delete made;
            return result;
        }
    }
    *dsp = made;
    return VORLAMIX_OK;
}

// Makes a unit from the built-in tables. A type without a built-in name is refused. Such a unit
// has no callbacks, so its parameters go straight to the effect.
VORLAMIX_RESULT SystemImpl::createDSPByType(VORLAMIX_DSP_TYPE type, DSP** dsp)
{
    VORLAMIX_SEAM("System::createDSPByType");
    const char* name = BuiltinName(type);
    if (name == nullptr || dsp == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    if (!m_Initialized)
    {
        return VORLAMIX_ERR_UNINITIALIZED;
    }
    return Guarded(
        [&]
        {
            ScopedMutexLock hold(m_Lock);
            auto owned = std::make_unique<DSPImpl>(this, DSPImpl::Role::Unit);
            DSPImpl* made = owned.get();
            made->m_Type = type;
            std::snprintf(made->m_Description.name, sizeof(made->m_Description.name), "%s", name);
            // Also fills in the parameter count, which the resize and the loop of defaults depend
            // on.
            made->m_Ranges = BuiltinRanges(type, &made->m_ParameterCount);
            made->m_Parameters.resize(size_t(made->m_ParameterCount));
            for (int i = 0; i < made->m_ParameterCount; ++i)
            {
                made->m_Parameters[size_t(i)] = made->m_Ranges[i].defaultValue;
            }
            made->m_Effect = MakeBuiltinEffect(type);
            // The effect has to see the defaults now, or it would run on settings that differ from
            // what getParameter reports until the first setParameter. A type without an effect
            // just passes on its mixed input.
            if (made->m_Effect != nullptr)
            {
                made->m_Effect->Update(made->m_Parameters.data(), m_SampleRate);
            }
            m_Dsps.push_back(made);
            owned.release();
            *dsp = made;
            return VORLAMIX_OK;
        });
}

// Makes sure the shared reverb unit exists before adding the zone: the zones hold settings only,
// and that one unit produces the sound for all of them.
VORLAMIX_RESULT SystemImpl::createReverb(Reverb** reverb)
{
    VORLAMIX_SEAM("System::createReverb");
    if (reverb == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    if (!m_Initialized)
    {
        return VORLAMIX_ERR_UNINITIALIZED;
    }
    return Guarded(
        [&]
        {
            ScopedMutexLock hold(m_Lock);
            const VORLAMIX_RESULT unit = EnsureReverbUnit();
            if (unit != VORLAMIX_OK)
            {
                return unit;
            }
            auto made = std::make_unique<ReverbImpl>(this);
            m_Reverbs.push_back(made.get());
            *reverb = made.release();
            return VORLAMIX_OK;
        });
}

// Builds the shared reverb unit on first need and does nothing if there is one. Both callers hold
// the block lock.
VORLAMIX_RESULT SystemImpl::EnsureReverbUnit()
{
    if (m_ReverbUnit != nullptr)
    {
        return VORLAMIX_OK;
    }
    return Guarded(
        [&]
        {
            auto owned = std::make_unique<DSPImpl>(this, DSPImpl::Role::Unit);
            DSPImpl* unit = owned.get();
            unit->m_Type = VORLAMIX_DSP_TYPE_SFXREVERB;
            std::snprintf(unit->m_Description.name, sizeof(unit->m_Description.name), "%s", "SFX Reverb");
            unit->m_Ranges = BuiltinRanges(VORLAMIX_DSP_TYPE_SFXREVERB, &unit->m_ParameterCount);
            unit->m_Parameters.resize(size_t(unit->m_ParameterCount));
            for (int i = 0; i < unit->m_ParameterCount; ++i)
            {
                unit->m_Parameters[size_t(i)] = unit->m_Ranges[i].defaultValue;
            }
            // Only the channels' sends reach it: its dry part would repeat their direct sound.
            unit->m_Parameters[VORLAMIX_DSP_SFXREVERB_DRYLEVEL] = -10000.0f;
            unit->m_Effect = MakeBuiltinEffect(VORLAMIX_DSP_TYPE_SFXREVERB);
            unit->m_Effect->Update(unit->m_Parameters.data(), m_SampleRate);
            m_Dsps.push_back(unit);
            owned.release();
            m_ReverbUnit = unit;
            // Room for one interleaved block, for example 512 frames by 2 channels is 1024
            // samples, starting silent. Render adds it into the unit's buffer.
            m_ReverbSend.assign(size_t(m_BlockLength) * m_OutputChannels, 0.0f);
            // The output unit pulls its inputs, so this link is what makes the reverb heard.
            return m_OutputUnit->Connect(unit, nullptr);
        });
}

// Blends the active zones around the listener into one set of parameters for the shared reverb
// unit. The weights always end up adding to 1: a surplus is scaled down and a shortfall is filled
// with the "off" record.
void SystemImpl::UpdateReverbs()
{
    if (m_ReverbUnit == nullptr)
    {
        return;
    }
    // Each zone weighs 1 inside its minimum distance, falling to 0 at its maximum; what the
    // weights leave is the "off" record.
    VORLAMIX_REVERB_PROPERTIES off = ReverbOff();
    double weights = 0.0;
    double room = 0, roomHF = 0, roomLF = 0, decay = 0, decayHF = 0, reflections = 0, reflectionsDelay = 0, reverb = 0,
           reverbDelay = 0, diffusion = 0, density = 0, hf = 0, lf = 0;
    auto add = [&](const VORLAMIX_REVERB_PROPERTIES& p, double w)
    {
        // Levels blend as amplitudes, so a half-weighted zone is 6 dB down, not half its millibels.
        room += w * MillibelsToGain(float(p.Room));
        roomHF += w * MillibelsToGain(float(p.RoomHF));
        roomLF += w * MillibelsToGain(float(p.RoomLF));
        reflections += w * MillibelsToGain(float(p.Reflections));
        reverb += w * MillibelsToGain(float(p.Reverb));
        // Times, ratios and frequencies blend linearly: a decay time of 2 at weight 0.75 adds 1.5.
        decay += w * p.DecayTime;
        decayHF += w * p.DecayHFRatio;
        reflectionsDelay += w * p.ReflectionsDelay;
        reverbDelay += w * p.ReverbDelay;
        diffusion += w * p.Diffusion;
        density += w * p.Density;
        hf += w * p.HFReference;
        lf += w * p.LFReference;
    };
    for (const ReverbImpl* zone : m_Reverbs)
    {
        if (!zone->m_Active)
        {
            continue;
        }
        const float dx = m_ListenerPosition.x - zone->m_Position.x;
        const float dy = m_ListenerPosition.y - zone->m_Position.y;
        const float dz = m_ListenerPosition.z - zone->m_Position.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        double weight = 0.0;
        if (distance <= zone->m_MinDistance)
        {
            weight = 1.0;
        }
        else if (distance < zone->m_MaxDistance)
        {
            // With a minimum of 10 and a maximum of 30, a listener at 15 gets (30 - 15) / 20 =
            // 0.75, and the "off" record later takes the other 0.25. The maximum is above the
            // minimum whenever this branch is reached, so the divisor is not 0.
            weight = (zone->m_MaxDistance - distance) / (zone->m_MaxDistance - zone->m_MinDistance);
        }
        if (weight > 0.0)
        {
            add(zone->m_Properties, weight);
            weights += weight;
        }
    }
    // Overlapping zones would otherwise add up to more than one reverb's worth. Two zones at 0.75
    // sum to 1.5, so each ends up counting for half and no "off" share is added.
    if (weights > 1.0)
    {
        const double scale = 1.0 / weights;
        room *= scale, roomHF *= scale, roomLF *= scale, reflections *= scale, reverb *= scale, decay *= scale;
        decayHF *= scale, reflectionsDelay *= scale, reverbDelay *= scale, diffusion *= scale, density *= scale;
        hf *= scale, lf *= scale;
    }
    else
    {
        add(off, 1.0 - weights);
    }
    auto toMillibels = [](double gain)
    {
        // The way back from amplitude to millibels: 0.5 gives about -602. The floor of 1e-5 is
        // exactly -10000, and testing it first keeps a gain of 0 away from the logarithm.
        return gain <= 1e-5 ? -10000.0f : std::max(-10000.0f, float(2000.0 * std::log10(gain)));
    };
    float* p = m_ReverbUnit->m_Parameters.data();
    const ParameterRange* r = m_ReverbUnit->m_Ranges;
    // These writes go around setParameter, so the range limit is applied here, by clamping instead
    // of refusing. Values a caller set on the reverb unit for the indexes below are overwritten;
    // the dry level is not among them and keeps what it has.
    auto set = [&](int index, double value)
    {
        p[index] = std::clamp(float(value), r[index].min, r[index].max);
    };
    set(VORLAMIX_DSP_SFXREVERB_ROOM, toMillibels(room));
    set(VORLAMIX_DSP_SFXREVERB_ROOMHF, toMillibels(roomHF));
    set(VORLAMIX_DSP_SFXREVERB_ROOMLF, toMillibels(roomLF));
    set(VORLAMIX_DSP_SFXREVERB_REFLECTIONSLEVEL, toMillibels(reflections));
    set(VORLAMIX_DSP_SFXREVERB_REVERBLEVEL, toMillibels(reverb));
    set(VORLAMIX_DSP_SFXREVERB_DECAYTIME, decay);
    set(VORLAMIX_DSP_SFXREVERB_DECAYHFRATIO, decayHF);
    set(VORLAMIX_DSP_SFXREVERB_REFLECTIONSDELAY, reflectionsDelay);
    set(VORLAMIX_DSP_SFXREVERB_REVERBDELAY, reverbDelay);
    set(VORLAMIX_DSP_SFXREVERB_DIFFUSION, diffusion);
    set(VORLAMIX_DSP_SFXREVERB_DENSITY, density);
    set(VORLAMIX_DSP_SFXREVERB_HFREFERENCE, hf);
    set(VORLAMIX_DSP_SFXREVERB_LFREFERENCE, lf);
    // One update after all the values are in place, so the effect never sees half of a new blend.
    m_ReverbUnit->m_Effect->Update(p, m_SampleRate);
}

// The three are checked together before any is stored, so a refused call changes nothing. The
// distance factor must be above 0, while the other two may be 0.
VORLAMIX_RESULT SystemImpl::set3DSettings(float dopplerscale, float distancefactor, float rolloffscale)
{
    VORLAMIX_SEAM("System::set3DSettings");
    if (!std::isfinite(dopplerscale) || !std::isfinite(distancefactor) || !std::isfinite(rolloffscale) ||
        dopplerscale < 0.0f || distancefactor <= 0.0f || rolloffscale < 0.0f)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    ScopedMutexLock hold(m_Lock);
    m_DopplerScale = dopplerscale;
    m_DistanceFactor = distancefactor;
    m_RolloffScale = rolloffscale;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SystemImpl::get3DSettings(float* dopplerscale, float* distancefactor, float* rolloffscale)
{
    VORLAMIX_SEAM("System::get3DSettings");
    if (dopplerscale != nullptr)
    {
        *dopplerscale = m_DopplerScale;
    }
    if (distancefactor != nullptr)
    {
        *distancefactor = m_DistanceFactor;
    }
    if (rolloffscale != nullptr)
    {
        *rolloffscale = m_RolloffScale;
    }
    return VORLAMIX_OK;
}

// There is a single listener, index 0. A null vector leaves that part as it was, so the position
// can be moved alone; UpdateReverbs measures the distance to each zone from it.
VORLAMIX_RESULT SystemImpl::set3DListenerAttributes(int listener, const VORLAMIX_VECTOR* pos,
                                                    const VORLAMIX_VECTOR* vel, const VORLAMIX_VECTOR* forward,
                                                    const VORLAMIX_VECTOR* up)
{
    VORLAMIX_SEAM("System::set3DListenerAttributes");
    if (listener != 0)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    ScopedMutexLock hold(m_Lock);
    if (pos != nullptr)
    {
        m_ListenerPosition = *pos;
    }
    if (vel != nullptr)
    {
        m_ListenerVelocity = *vel;
    }
    if (forward != nullptr)
    {
        m_ListenerForward = *forward;
    }
    if (up != nullptr)
    {
        m_ListenerUp = *up;
    }
    return VORLAMIX_OK;
}

// Null is accepted and stored like any other value. The lock keeps the callback from changing in
// the middle of a block.
VORLAMIX_RESULT SystemImpl::set3DRolloffCallback(VORLAMIX_3D_ROLLOFFCALLBACK callback)
{
    VORLAMIX_SEAM("System::set3DRolloffCallback");
    ScopedMutexLock hold(m_Lock);
    m_RolloffCallback = callback;
    return VORLAMIX_OK;
}

// Starts a channel whose sound comes from a unit. Both accepted channel ids take a new channel,
// and what the out pointer holds on entry is not read.
VORLAMIX_RESULT SystemImpl::playDSP(VORLAMIX_CHANNELINDEX channelid, DSP* dsp, bool paused, Channel** channel)
{
    VORLAMIX_SEAM("System::playDSP");
    if (!m_Initialized)
    {
        return VORLAMIX_ERR_UNINITIALIZED;
    }
    if (dsp == nullptr)
    {
        return VORLAMIX_ERR_INVALID_HANDLE;
    }
    if (channelid != VORLAMIX_CHANNEL_FREE && channelid != VORLAMIX_CHANNEL_REUSE)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    auto* unit = static_cast<DSPImpl*>(dsp);
    return Guarded(
        [&]
        {
            ScopedMutexLock hold(m_Lock);
            // A unit can generate for one channel at a time, since it has one buffer and one state
            // per block. Group units are refused.
            if (unit->m_Role != DSPImpl::Role::Unit || unit->m_Generating)
            {
                return VORLAMIX_ERR_INVALID_PARAM;
            }
            // At the limit the call fails instead of taking over a playing channel: with a maximum
            // of 32 and 32 playing, the next one is refused.
            if (int(m_Playing.size()) >= m_MaxChannels)
            {
                return VORLAMIX_ERR_CHANNEL_ALLOC;
            }
            ChannelImpl* made = NewChannel();
            made->m_Generator = unit;
            // The unit renders at the system's own rate, so the channel starts at that frequency.
            // All of this is set under the lock, so no block can start with the channel half
            // prepared or with the pause flag missing.
            made->m_Frequency = float(m_SampleRate);
            made->m_Paused = paused;
            unit->m_Generating = true;
            if (channel != nullptr)
            {
                *channel = made;
            }
            return VORLAMIX_OK;
        });
}

// Selects channels by their generator alone. DSPImpl::release calls it before the unit is deleted,
// because a channel keeps a plain pointer to the unit it plays.
void SystemImpl::StopChannelsOf(DSPImpl* generator)
{
    StopChannelsPlaying(nullptr, generator);
}
} // namespace VorlaMix
