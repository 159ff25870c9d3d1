#include "Runtime/Audio/Filters/AudioFilter.h"

#include "Runtime/Audio/Filters/AudioFilterTransfer.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioManager.h"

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
} // namespace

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
        Update();
        m_DSP->setBypass(false);
    }
}

void AudioFilter::RemoveFromUpdateLists()
{
    if (m_DSP != nullptr)
    {
        m_DSP->setBypass(true);
    }
}
