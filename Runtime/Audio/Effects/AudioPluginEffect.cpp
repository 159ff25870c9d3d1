/*
 * Wraps effect definitions, which are tables of plain callbacks, as DSP units of the sound kit.
 * Creating an instance allocates a state, hands it to the kit as the unit's user data, and from
 * then on the kit calls the adapter functions, which fetch that state again and forward to the
 * definition's callback. A reference-counted description holds private copies of the definition
 * and is shared by the effect handle and its states, so it lasts until the last of them is gone.
 * States of one effect can sit in a circular list, which lets the handle release units that are
 * still live. A registry keeps one handle per plug-in effect name and is brought up to date on
 * request.
 */
#include "Runtime/Audio/Effects/AudioPluginEffect.h"

#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioClockRecord.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <cstring>
#include <new>
#include <vector>

namespace
{
VorlaMix::DSP* UnitOf(VORLAMIX_DSP_STATE* kitState)
{
    return reinterpret_cast<VorlaMix::DSP*>(kitState->instance);
}

// The instance state behind a kit unit: a kit error as it came, 36 when the unit has none.
VORLAMIX_RESULT FindState(VORLAMIX_DSP_STATE* kitState, AudioPluginEffectState*& state)
{
    void* userData = nullptr;
    const VORLAMIX_RESULT result = UnitOf(kitState)->getUserData(&userData);
    if (result != VORLAMIX_OK)
    {
        return result;
    }
    state = static_cast<AudioPluginEffectState*>(userData);
    // The user data is null once AdapterRelease has cleared it, so a later callback gets an error
    // here instead of a freed state.
    return state != nullptr ? VORLAMIX_OK : VORLAMIX_ERR_INVALID_HANDLE;
}

// Plug-ins report 0 for success and their other codes mean nothing to the kit, so every nonzero
// value becomes the same kit error.
VORLAMIX_RESULT PluginResult(int result)
{
    return result == 0 ? VORLAMIX_OK : VORLAMIX_ERR_UNSUPPORTED;
}

void CopyClock(AudioPluginEffectState& state)
{
    const AudioClockRecord& clock = GetAudioClockRecord();
    state.sampleRate = clock.sampleRate.load(std::memory_order_relaxed);
    state.currentDSPTick = clock.dspTick.load(std::memory_order_relaxed);
    // Only the two low bits follow the clock; the rest belong to the instance. A state with the
    // side-chain flag 8 and clock flags 1 ends up with 9.
    state.flags = (state.flags & ~3u) | (clock.flags.load(std::memory_order_relaxed) & 3u);
}

// The list is circular, so last.next is never null and no end needs special handling. Linking
// after the sentinel's prev appends at the tail.
void LinkAfter(AudioPluginEffectState& last, AudioPluginEffectState& state)
{
    state.prev = &last;
    state.next = last.next;
    last.next->prev = &state;
    last.next = &state;
}

// Leaves the state linked to itself, so unlinking one that is in no list, or unlinking twice,
// changes nothing else.
void Unlink(AudioPluginEffectState& state)
{
    state.prev->next = state.next;
    state.next->prev = state.prev;
    state.prev = &state;
    state.next = &state;
}

// Drops the state's reference to the description, which may be the last one. Callers must
// therefore have finished with both the state and its definition.
void FreeState(AudioPluginEffectState* state)
{
    Unlink(*state);
    if (state->description != nullptr)
    {
        state->description->Release();
    }
    VORLA_FREE(kMemAudio, state);
}

VORLAMIX_RESULT AdapterCreate(VORLAMIX_DSP_STATE* kitState)
{
    AudioPluginEffectState* state = nullptr;
    if (const VORLAMIX_RESULT found = FindState(kitState, state); found != VORLAMIX_OK)
    {
        return found;
    }
    // The kit calls this from inside createDSP, before CreateInstance has received the unit, so
    // the state needs its unit and clock values now for the plug-in's create callback to see them.
    state->unit = UnitOf(kitState);
    CopyClock(*state);
    const AudioPluginCallback create = state->description->definition.create;
    const VORLAMIX_RESULT result = create != nullptr ? PluginResult(create(state)) : VORLAMIX_OK;
    // Stored even when the plug-in's create reports an error, because AdapterRelease falls back on
    // this pointer when the user data can't be had.
    kitState->plugindata = state;
    return result;
}

VORLAMIX_RESULT AdapterRelease(VORLAMIX_DSP_STATE* kitState)
{
    AudioPluginEffectState* state = nullptr;
    const VORLAMIX_RESULT found = FindState(kitState, state);
    if (found != VORLAMIX_OK)
    {
        // The unit goes away whatever the query answered, and an effect without an instance list (the
        // master effect) has nothing else that frees the state: take the one create left in the kit's state.
        state = static_cast<AudioPluginEffectState*>(kitState->plugindata);
        if (state == nullptr)
        {
            return found;
        }
    }
    // Both routes to the state are cut before it is freed, so no later callback on this unit can
    // reach it.
    kitState->plugindata = nullptr;
    UnitOf(kitState)->setUserData(nullptr);
    // Runs while the state is still linked and holds its description; FreeState must come after
    // it, since it may free the definition this pointer was read from.
    const AudioPluginCallback release = state->description->definition.release;
    const VORLAMIX_RESULT result = release != nullptr ? PluginResult(release(state)) : VORLAMIX_OK;
    FreeState(state);
    // A failed user data query takes precedence over the plug-in's own result, even though the
    // state was released through the fallback.
    return found != VORLAMIX_OK ? found : result;
}

VORLAMIX_RESULT AdapterReset(VORLAMIX_DSP_STATE* kitState)
{
    AudioPluginEffectState* state = nullptr;
    if (const VORLAMIX_RESULT found = FindState(kitState, state); found != VORLAMIX_OK)
    {
        return found;
    }
    const AudioPluginCallback reset = state->description->definition.reset;
    // A callback the definition leaves out counts as success, here and in the other adapters that
    // forward this way.
    return reset != nullptr ? PluginResult(reset(state)) : VORLAMIX_OK;
}

VORLAMIX_RESULT AdapterRead(VORLAMIX_DSP_STATE* kitState, float* input, float* output, unsigned int length,
                            int inChannels, int outChannels)
{
    AudioPluginEffectState* state = nullptr;
    if (const VORLAMIX_RESULT found = FindState(kitState, state); found != VORLAMIX_OK)
    {
        return found;
    }
    CopyClock(*state);
    const bool sideChain = state->sideChainBuffer != nullptr && (state->flags & kAudioPluginStateSideChainFlag) != 0;
    // Samples are interleaved floats: 1024 frames of 2 channels make 8192 bytes. The side-chain
    // buffer comes from the caller of CreateInstance and must hold at least this much.
    const size_t sideChainBytes = size_t(length) * size_t(inChannels) * sizeof(float);
    // A reader sees what senders added since its previous block, or silence after a gap.
    const bool continuous = state->currentDSPTick - state->previousDSPTick == length;
    // With a length of 1024 and a previous tick of 4096, a current tick of 5120 is continuous,
    // while 7168 is a gap and the stale samples are wiped before processing. A new state's
    // previous tick is 0, so its first block normally counts as a gap.
    if (sideChain && !continuous)
    {
        std::memset(state->sideChainBuffer, 0, sideChainBytes);
    }
    const AudioPluginProcessCallback process = state->description->definition.process;
    const VORLAMIX_RESULT result =
        process != nullptr ? PluginResult(process(state, input, output, length, inChannels, outChannels)) : VORLAMIX_OK;
    // Updated only after processing, so the plug-in can still compare both ticks during its
    // callback.
    state->previousDSPTick = state->currentDSPTick;
    // The block has been consumed, so it is cleared for senders to add into again.
    if (sideChain && continuous)
    {
        std::memset(state->sideChainBuffer, 0, sideChainBytes);
    }
    return result;
}

VORLAMIX_RESULT AdapterSetPosition(VORLAMIX_DSP_STATE* kitState, unsigned int position)
{
    AudioPluginEffectState* state = nullptr;
    if (const VORLAMIX_RESULT found = FindState(kitState, state); found != VORLAMIX_OK)
    {
        return found;
    }
    const AudioPluginSetPositionCallback setPosition = state->description->definition.setPosition;
    return setPosition != nullptr ? PluginResult(setPosition(state, position)) : VORLAMIX_OK;
}

VORLAMIX_RESULT AdapterSetParameter(VORLAMIX_DSP_STATE* kitState, int index, float value)
{
    AudioPluginEffectState* state = nullptr;
    if (const VORLAMIX_RESULT found = FindState(kitState, state); found != VORLAMIX_OK)
    {
        return found;
    }
    const AudioPluginSetFloatCallback setFloat = state->description->definition.setFloatParameter;
    return setFloat != nullptr ? PluginResult(setFloat(state, index, value)) : VORLAMIX_OK;
}

VORLAMIX_RESULT AdapterGetParameter(VORLAMIX_DSP_STATE* kitState, int index, float* value, char* valueText)
{
    AudioPluginEffectState* state = nullptr;
    if (const VORLAMIX_RESULT found = FindState(kitState, state); found != VORLAMIX_OK)
    {
        return found;
    }
    const AudioPluginGetFloatCallback getFloat = state->description->definition.getFloatParameter;
    return getFloat != nullptr ? PluginResult(getFloat(state, index, value, valueText)) : VORLAMIX_OK;
}

char* CopyText(const char* text)
{
    if (text == nullptr)
    {
        return nullptr;
    }
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(VORLA_MALLOC(kMemAudio, size));
    std::memcpy(copy, text, size);
    return copy;
}

std::vector<AudioPluginEffect*>& Registry()
{
    // Freed at exit with the process's other statics.
    static std::vector<AudioPluginEffect*> registry;
    return registry;
}
} // namespace

// The member initializer copies the definition shallowly; the body then replaces its parameter
// table and description texts with private copies.
AudioPluginDescription::AudioPluginDescription(const AudioPluginEffectDefinition& source)
    : definition(source)
{
    std::memset(&kitDescription, 0, sizeof(kitDescription));
    std::memcpy(kitDescription.name, source.name, sizeof(kitDescription.name));
    // A definition without a table counts as having no parameters, whatever number it states, and
    // both copies carry this corrected count.
    const uint32_t count = source.parameterDefinitions != nullptr ? source.numParameters : 0;
    definition.numParameters = count;
    kitDescription.numparameters = int(count);
    if (count > 0)
    {
        kitDescription.paramdesc = static_cast<VORLAMIX_DSP_PARAMETERDESC*>(
            VORLA_MALLOC(kMemAudio, sizeof(VORLAMIX_DSP_PARAMETERDESC) * count));
        std::memset(kitDescription.paramdesc, 0, sizeof(VORLAMIX_DSP_PARAMETERDESC) * count);
        definition.parameterDefinitions = static_cast<AudioPluginParameterDefinition*>(
            VORLA_MALLOC(kMemAudio, sizeof(AudioPluginParameterDefinition) * count));
        std::memcpy(definition.parameterDefinitions, source.parameterDefinitions,
                    sizeof(AudioPluginParameterDefinition) * count);
    }
    else
    {
        // The shallow copy may still point at the source's table when the stated count is 0. It
        // must be dropped, because the destructor frees this pointer.
        definition.parameterDefinitions = nullptr;
    }
    kitDescription.create = &AdapterCreate;
    kitDescription.release = &AdapterRelease;
    kitDescription.reset = &AdapterReset;
    kitDescription.read = &AdapterRead;
    kitDescription.setposition = &AdapterSetPosition;
    kitDescription.setparameter = &AdapterSetParameter;
    kitDescription.getparameter = &AdapterGetParameter;
    for (uint32_t i = 0; i < count; ++i)
    {
        const AudioPluginParameterDefinition& parameter = source.parameterDefinitions[i];
        VORLAMIX_DSP_PARAMETERDESC& kit = kitDescription.paramdesc[i];
        kit.defaultval = parameter.defaultValue;
        kit.description = CopyText(parameter.description);
        // Both tables share one copy of the text, which the destructor frees once, through the
        // kit's table.
        definition.parameterDefinitions[i].description = kit.description;
        std::memcpy(kit.label, parameter.unit, sizeof(kit.label));
        kit.min = parameter.min;
        kit.max = parameter.max;
        std::memcpy(kit.name, parameter.name, sizeof(kit.name));
    }
}

AudioPluginDescription::~AudioPluginDescription()
{
    for (int i = 0; i < kitDescription.numparameters; ++i)
    {
        VORLA_FREE(kMemAudio, const_cast<char*>(kitDescription.paramdesc[i].description));
    }
    VORLA_FREE(kMemAudio, kitDescription.paramdesc);
    VORLA_FREE(kMemAudio, definition.parameterDefinitions);
}

// The object was built by placement new in kit-allocated memory, so it is destroyed explicitly and
// then freed. The count is a plain integer, and nothing may touch the description after the call
// that reaches zero.
void AudioPluginDescription::Release()
{
    if (--references == 0)
    {
        this->~AudioPluginDescription();
        VORLA_FREE(kMemAudio, this);
    }
}

AudioPluginEffect::AudioPluginEffect(const AudioPluginEffectDefinition& definition, bool withInstanceList)
    : m_Description(new (VORLA_MALLOC(kMemAudio, sizeof(AudioPluginDescription))) AudioPluginDescription(definition))
{
    // A description starts at zero references; this one is the handle's own. A handle with two
    // live units holds it at 3.
    m_Description->AddReference();
    if (withInstanceList)
    {
        // Only the links of the sentinel are used. Pointing at itself means an empty list.
        m_Sentinel = static_cast<AudioPluginEffectState*>(VORLA_MALLOC(kMemAudio, sizeof(AudioPluginEffectState)));
        std::memset(m_Sentinel, 0, sizeof(AudioPluginEffectState));
        m_Sentinel->prev = m_Sentinel;
        m_Sentinel->next = m_Sentinel;
    }
}

AudioPluginEffect::~AudioPluginEffect()
{
    if (m_Sentinel != nullptr)
    {
        // Each release runs the adapter's release callback, which unlinks and frees the state.
        while (m_Sentinel->next != m_Sentinel)
        {
            AudioPluginEffectState* state = m_Sentinel->next;
            if (state->unit == nullptr || state->unit->release() != VORLAMIX_OK)
            {
                FreeState(state);
            }
        }
        VORLA_FREE(kMemAudio, m_Sentinel);
    }
    // Comes last and drops only the handle's reference; units that outlive a handle without a list
    // keep the description alive through their own.
    m_Description->Release();
}

VorlaMix::DSP* AudioPluginEffect::CreateInstance(VorlaMix::System* system, void* effectData, float* sideChainBuffer)
{
    if (system == nullptr)
    {
        return nullptr;
    }
    auto* state = static_cast<AudioPluginEffectState*>(VORLA_MALLOC(kMemAudio, sizeof(AudioPluginEffectState)));
    std::memset(state, 0, sizeof(AudioPluginEffectState));
    state->structSize = 64;
    state->effectData = effectData;
    state->sideChainBuffer = sideChainBuffer;
    state->description = m_Description;
    m_Description->AddReference();
    state->clock = &GetAudioClockRecord();
    // Bit 0 of the definition's flags is translated to the state's flag 8, which lies outside the
    // two bits that CopyClock overwrites.
    state->flags = (m_Description->definition.flags & 1u) != 0 ? kAudioPluginStateSideChainFlag : 0;
    // Self-linked first, so that FreeState can unlink the state even when the effect keeps no
    // list.
    state->prev = state;
    state->next = state;
    if (m_Sentinel != nullptr)
    {
        LinkAfter(*m_Sentinel->prev, *state);
    }
    // The description is shared, so this slot is rewritten for each instance and must be set right
    // before createDSP, during which AdapterCreate looks the state up as user data.
    m_Description->kitDescription.userdata = state;
    VorlaMix::DSP* unit = nullptr;
    const VORLAMIX_RESULT result = system->createDSP(&m_Description->kitDescription, &unit);
    if (result != VORLAMIX_OK || unit == nullptr)
    {
        FreeState(state);
        return nullptr;
    }
    state->unit = unit;
    return unit;
}

AudioPluginEffect** GetAudioPluginEffects(int* count)
{
    *count = 0;
    const AudioManager* manager = GetAudioManager();
    if (manager != nullptr && manager->GetDisableAudio())
    {
        return nullptr;
    }
    std::vector<AudioPluginEffect*>& registry = Registry();
    if (registry.capacity() == 0)
    {
        // Room for 1024 handles up front keeps the array returned to callers from moving as
        // effects are added, up to that number.
        registry.reserve(1024);
    }
    // Clears every mark; the scan below sets it again for effects that are still defined, and
    // those left unmarked are deleted at the end.
    for (AudioPluginEffect* effect : registry)
    {
        effect->stillRegistered = false;
    }
    const int32_t plugins = GetNativePluginCount();
    for (int32_t p = 0; p < plugins; ++p)
    {
        void* definitions = nullptr;
        const int32_t defined = GetPluginAudioEffectDefinitions(p, &definitions);
        auto* const* list = static_cast<AudioPluginEffectDefinition* const*>(definitions);
        for (int32_t d = 0; list != nullptr && d < defined; ++d)
        {
            const AudioPluginEffectDefinition* definition = list[d];
            if (definition == nullptr)
            {
                continue;
            }
            bool found = false;
            for (AudioPluginEffect* effect : registry)
            {
                // Effects are identified by name alone, within 32 characters. A match keeps the
                // existing handle with its copied definition, and two definitions of the same name
                // share one handle.
                if (std::strncmp(effect->GetDescription().kitDescription.name, definition->name, 32) == 0)
                {
                    effect->stillRegistered = true;
                    found = true;
                    break;
                }
            }
            if (!found)
            {
                // A new handle starts out marked as registered, so it survives the sweep below.
                registry.push_back(new AudioPluginEffect(*definition, true));
            }
        }
    }
    for (size_t i = 0; i < registry.size();)
    {
        if (registry[i]->stillRegistered)
        {
            ++i;
            continue;
        }
        // Deleting the handle also releases its live units. The last entry fills the hole and the
        // index stays put so that entry gets checked too: A, B, C without A becomes C, B, so order
        // is not kept.
        delete registry[i];
        registry[i] = registry.back();
        registry.pop_back();
    }
    *count = int(registry.size());
    // Points into the registry's own storage, so callers must not free it, and a later call may
    // reorder it or delete handles it lists.
    return registry.empty() ? nullptr : registry.data();
}
