/*
 * Creates, updates and releases the kit units of filter components, and collects them for the game
 * object that carries them. A built-in filter makes its unit on first need through GetDSP or on
 * being enabled, and asks the audio manager for the system each time. Enabling and disabling
 * switch only the bypass flag; the unit itself lives until ReleaseDSP. Script components keep
 * their units in AudioCustomFilter, so those are reached through the behaviour.
 */
#include "Runtime/Audio/Filters/AudioFilter.h"

#include "Runtime/Audio/Filters/AudioCustomFilter.h"
#include "Runtime/Audio/Filters/AudioFilterTransfer.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"

namespace
{
VorlaMix::System* LiveKitSystem()
{
    AudioManager* manager = GetAudioManager();
    if (manager == nullptr || manager->GetDisableAudio())
    {
        return nullptr;
    }
    return manager->GetVorlaMixSystem();
}

// A script behaviour's unit, made only with `create` (and then only when its class reads audio
// and its object is active).
VorlaMix::DSP* ScriptFilterUnitOf(Vorla::Component& component, bool create)
{
    if (!component.IsDerivedFrom(MonoBehaviour::kClassID))
    {
        return nullptr;
    }
    auto& behaviour = static_cast<MonoBehaviour&>(component);
    return static_cast<VorlaMix::DSP*>(create ? behaviour.GetOrCreateAudioCustomFilterDSP()
                                              : behaviour.GetAudioCustomFilterDSP());
}
} // namespace

// Appends without clearing, and the result describes the whole vector, so pass an empty one to
// learn whether this object has units. With `create` false, an object with one built-in filter and
// one script that has no unit yet yields just the built-in one.
bool GetFilterUnitsOf(const Vorla::GameObject& gameObject, bool create, std::vector<VorlaMix::DSP*>& units)
{
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Vorla::Component* component = gameObject.GetComponentAtIndex(i);
        if (component == nullptr)
        {
            continue;
        }
        VorlaMix::DSP* dsp = component->IsDerivedFrom(AudioFilter::kClassID)
                                 ? static_cast<AudioFilter*>(component)->GetDSP()
                                 : ScriptFilterUnitOf(*component, create);
        if (dsp != nullptr)
        {
            units.push_back(dsp);
        }
    }
    return !units.empty();
}

void ReleaseFilterUnitsOf(const Vorla::GameObject& gameObject)
{
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Vorla::Component* component = gameObject.GetComponentAtIndex(i);
        if (component == nullptr)
        {
            continue;
        }
        if (component->IsDerivedFrom(AudioFilter::kClassID))
        {
            static_cast<AudioFilter*>(component)->ReleaseDSP();
        }
        else if (AudioCustomFilter* filter = FindCustomFilterOfDSP(ScriptFilterUnitOf(*component, false)))
        {
            // Goes through the filter and not the unit: releasing the unit directly would leave
            // the filter holding a dead pointer. Passing false above keeps a unit from being made
            // just to be released.
            filter->Cleanup();
        }
    }
}

bool IsAudioDisabledForUnits()
{
    AudioManager* manager = GetAudioManager();
    return manager == nullptr || manager->GetDisableAudio();
}

AudioFilter::AudioFilter(MemLabelIdentifier label, int32_t dspType)
    : Behaviour(label)
    , m_DSPType(dspType)
{
}

template <class TransferT>
void AudioFilter::Transfer(TransferT& transfer)
{
    Behaviour::Transfer(transfer);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(AudioFilter)

void AudioFilter::CleanupBeforeDelete()
{
    ReleaseDSP();
    Behaviour::CleanupBeforeDelete();
}

void AudioFilter::AfterLoad(int32_t mode)
{
    Behaviour::AfterLoad(mode);
    // Sends the loaded values to a unit that already exists; without one this does nothing.
    Update();
}

VorlaMix::DSP* AudioFilter::GetDSP()
{
    if (m_DSP == nullptr)
    {
        CreateDSP();
    }
    return m_DSP;
}

void AudioFilter::CreateDSP()
{
    if (m_DSP != nullptr)
    {
        return;
    }
    VorlaMix::System* system = LiveKitSystem();
    if (system == nullptr)
    {
        return;
    }
    VorlaMix::DSP* dsp = nullptr;
    // The member is set only after both checks, so a failure leaves it null and the next call
    // tries again.
    if (system->createDSPByType(static_cast<VORLAMIX_DSP_TYPE>(m_DSPType), &dsp) != VORLAMIX_OK || dsp == nullptr)
    {
        return;
    }
    m_DSP = dsp;
    m_DSP->setBypass(!GetEnabled());
}

void AudioFilter::ReleaseDSP()
{
    if (m_DSP != nullptr)
    {
        m_DSP->release();
        // Cleared so that a second release does nothing and GetDSP can build a new unit.
        m_DSP = nullptr;
    }
}

void AudioFilter::Update()
{
    if (m_DSP != nullptr)
    {
        PushParameters(*m_DSP);
    }
}

void AudioFilter::AddToUpdateLists()
{
    if (IsAudioDisabledForUnits())
    {
        return;
    }
    CreateDSP();
    if (m_DSP != nullptr)
    {
        // Parameters go in before the bypass is lifted, so the unit doesn't process a block with
        // old values.
        Update();
        // Needed for a unit made while the component was disabled: CreateDSP returns early for it
        // and leaves it bypassed.
        m_DSP->setBypass(false);
    }
}

void AudioFilter::RemoveFromUpdateLists()
{
    if (m_DSP != nullptr)
    {
        // The unit is kept, so a chain that contains it stays intact and passes the sound through
        // unchanged.
        m_DSP->setBypass(true);
    }
}
