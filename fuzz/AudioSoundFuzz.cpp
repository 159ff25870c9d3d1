// Sound creation through the user file callbacks over arbitrary bytes, once with each suggested type
// (bank, MPEG, Ogg Vorbis, WAV) and once with none, in sample and stream mode; every sound that opens
// is then played to its end (at most a minute) in pull mode.
#include "Platform/Audio/MemoryFileCallbacks.h"
#include "Platform/Audio/VorlaMixKit.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
VorlaMix::System* MakeSystem()
{
    VorlaMix::InstallVorlaMix(VORLAMIX_OUTPUTTYPE_PULL);
    VorlaMix::System* system = nullptr;
    VorlaMix::GetKit()->System_Create(&system);
    system->setSoftwareFormat(48000, VORLAMIX_SOUND_FORMAT_PCMFLOAT, 0, 8, VORLAMIX_DSP_RESAMPLER_LINEAR);
    system->init(8, VORLAMIX_INIT_NORMAL, nullptr);
    return system;
}

void PlayToEnd(VorlaMix::System* system, VorlaMix::Sound* sound, std::vector<float>& block)
{
    // Sub-sounds of a bank are what plays; a plain sound plays itself.
    int subSounds = 0;
    sound->getNumSubSounds(&subSounds);
    for (int i = 0; i <= subSounds && i < 4; ++i)
    {
        VorlaMix::Sound* playing = sound;
        if (subSounds > 0 && (i == subSounds || sound->getSubSound(i, &playing) != VORLAMIX_OK))
        {
            break;
        }
        VorlaMix::Channel* channel = nullptr;
        if (system->playSound(VORLAMIX_CHANNEL_FREE, playing, false, &channel) != VORLAMIX_OK)
        {
            continue;
        }
        bool isPlaying = true;
        for (int blocks = 0; blocks < 48000 * 60 / 1024 && isPlaying; ++blocks)
        {
            VorlaMix::PullRender(system, block.data(), 1024);
            channel->isPlaying(&isPlaying);
        }
        system->update();
        if (subSounds == 0)
        {
            break;
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static VorlaMix::System* system = MakeSystem();
    static std::vector<float> block(1024 * 2);
    VorlaMix::MemoryFile file;
    // An exact-size copy: any read past the data is a heap overflow the sanitizer reports.
    file.bytes.assign(data, data + size);
    const VORLAMIX_SOUND_TYPE types[] = {VORLAMIX_SOUND_TYPE_BANK, VORLAMIX_SOUND_TYPE_MPEG,
                                         VORLAMIX_SOUND_TYPE_OGGVORBIS, VORLAMIX_SOUND_TYPE_WAV,
                                         VORLAMIX_SOUND_TYPE_UNKNOWN};
    for (VORLAMIX_SOUND_TYPE type : types)
    {
        for (VORLAMIX_MODE mode : {VORLAMIX_CREATESAMPLE, VORLAMIX_CREATESTREAM})
        {
            VORLAMIX_CREATESOUNDEXINFO info = VorlaMix::MemoryFileInfo(type);
            VorlaMix::Sound* sound = nullptr;
            if (system->createSound(VorlaMix::MemoryFileName(file), mode | VORLAMIX_LOOP_OFF, &info, &sound) ==
                VORLAMIX_OK)
            {
                PlayToEnd(system, sound, block);
                sound->release();
            }
        }
    }
    return 0;
}
