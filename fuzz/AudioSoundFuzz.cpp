// Sound creation through the user file callbacks over arbitrary bytes. The first byte picks the
// suggested type (bank, MPEG, Ogg Vorbis, WAV, or none: value % 5) and the mode (sample or stream:
// value / 5 % 2); the rest is the file. A sound that opens is then played in pull mode: its first
// blocks, then, when its length is known, from a seek to just before its end, to that end (at most a
// minute). One open an input, not all ten: each open is a round trip to the kit's loader thread and
// a decode, and ten of them held a run near 150 executions a second.
#include "Platform/Audio/MemoryFileCallbacks.h"
#include "Platform/Audio/VorlaMixKit.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// The mix runs in blocks of this many frames at 48 kHz, the kit's smallest sensible block: the
// cost of an input is the frames it mixes.
constexpr int kRate = 48000;
constexpr int kBlockFrames = 256;
// Blocks played from a sound's start, and blocks' worth of the sound's own frames left after the
// seek towards its end.
constexpr int kLeadBlocks = 2;
constexpr int kTailBlocks = 2;

VORLAMIX_RESULT ReadSilence(VORLAMIX_SOUND*, void* data, unsigned int length)
{
    std::memset(data, 0, length);
    return VORLAMIX_OK;
}

// The system keeps the handles of this many ended channels before it reuses the oldest, so that a
// stale handle stays safe to call. Until it holds them all, every input that plays a sound ends with
// one allocation more than it began with, and libFuzzer ran a whole leak scan after each of them;
// the start fills the store with channels of a silent sound played and stopped at once.
constexpr int kRetiredChannelHandles = 1024;

void FillRetiredChannels(VorlaMix::System* system)
{
    VORLAMIX_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = kBlockFrames * 2;
    info.numchannels = 1;
    info.defaultfrequency = kRate;
    info.format = VORLAMIX_SOUND_FORMAT_PCM16;
    info.pcmreadcallback = &ReadSilence;
    VorlaMix::Sound* silence = nullptr;
    if (system->createSound(nullptr, VORLAMIX_OPENUSER | VORLAMIX_CREATESAMPLE, &info, &silence) != VORLAMIX_OK)
    {
        std::abort();
    }
    for (int i = 0; i <= kRetiredChannelHandles; ++i)
    {
        VorlaMix::Channel* channel = nullptr;
        if (system->playSound(VORLAMIX_CHANNEL_FREE, silence, true, &channel) != VORLAMIX_OK ||
            channel->stop() != VORLAMIX_OK)
        {
            std::abort();
        }
    }
    silence->release();
}

VorlaMix::System* MakeSystem()
{
    VorlaMix::InstallVorlaMix(VORLAMIX_OUTPUTTYPE_PULL);
    VorlaMix::System* system = nullptr;
    VorlaMix::GetKit()->System_Create(&system);
    system->setSoftwareFormat(kRate, VORLAMIX_SOUND_FORMAT_PCMFLOAT, 0, 8, VORLAMIX_DSP_RESAMPLER_LINEAR);
    system->setDSPBufferSize(kBlockFrames, 4);
    // The smallest stream buffer, which the kit keeps to 8 blocks of frames: a stream's ring is
    // filled whole at its start and again after the seek, and at the default 16 KiB a narrow format
    // decoded several times the frames an input mixes.
    system->setStreamBufferSize(1024, VORLAMIX_TIMEUNIT_RAWBYTES);
    system->init(8, VORLAMIX_INIT_NORMAL, nullptr);
    FillRetiredChannels(system);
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
        int blocks = 0;
        auto play = [&](int until)
        {
            for (; blocks < until && isPlaying; ++blocks)
            {
                VorlaMix::PullRender(system, block.data(), kBlockFrames);
                channel->isPlaying(&isPlaying);
            }
        };
        play(kLeadBlocks);
        // The harness's shortcut, not the engine's: the middle of a long sound mixes as its start
        // does, and at up to a minute a sound it made each input cost tens of milliseconds.
        unsigned int length = 0;
        float frequency = 0.0f;
        if (isPlaying && playing->getLength(&length, VORLAMIX_TIMEUNIT_PCM) == VORLAMIX_OK && length != UINT32_MAX &&
            channel->getFrequency(&frequency) == VORLAMIX_OK && frequency > 0.0f)
        {
            const double tail = std::max(1.0, double(frequency) * kTailBlocks * kBlockFrames / kRate);
            if (double(length) > tail)
            {
                channel->setPosition(unsigned(double(length) - tail), VORLAMIX_TIMEUNIT_PCM);
            }
        }
        play(kRate * 60 / kBlockFrames);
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
    static std::vector<float> block(kBlockFrames * 2);
    if (size == 0)
    {
        return 0;
    }
    const VORLAMIX_SOUND_TYPE types[] = {VORLAMIX_SOUND_TYPE_BANK, VORLAMIX_SOUND_TYPE_MPEG,
                                         VORLAMIX_SOUND_TYPE_OGGVORBIS, VORLAMIX_SOUND_TYPE_WAV,
                                         VORLAMIX_SOUND_TYPE_UNKNOWN};
    const VORLAMIX_SOUND_TYPE type = types[data[0] % 5];
    const VORLAMIX_MODE mode = (data[0] / 5) % 2 == 0 ? VORLAMIX_CREATESAMPLE : VORLAMIX_CREATESTREAM;
    VorlaMix::MemoryFile file;
    // An exact-size copy: any read past the data is a heap overflow the sanitizer reports.
    file.bytes.assign(data + 1, data + size);
    VORLAMIX_CREATESOUNDEXINFO info = VorlaMix::MemoryFileInfo(type);
    VorlaMix::Sound* sound = nullptr;
    if (system->createSound(VorlaMix::MemoryFileName(file), mode | VORLAMIX_LOOP_OFF, &info, &sound) == VORLAMIX_OK)
    {
        PlayToEnd(system, sound, block);
        sound->release();
    }
    return 0;
}
