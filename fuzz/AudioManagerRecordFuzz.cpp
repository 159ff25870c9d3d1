// The binary, byte-swapped and type-tree-checked reads of the audio manager's record from arbitrary
// bytes, then the consistency clamps and the after-load start-up of the kit in pull mode.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read against the record's
// own tree, 3 with swapped byte order), then the record's bytes. Whatever was read, every applied
// setting ends inside its clamp.
#include "Platform/Audio/VorlaMixKit.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "fuzz/FuzzRecordStream.h"

#include <cmath>
#include <cstdlib>

namespace
{
void Require(bool holds)
{
    if (!holds)
    {
        std::abort();
    }
}

bool Within(float value, float low, float high)
{
    return value >= low && value <= high;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    VorlaMix::InstallVorlaMix(VORLAMIX_OUTPUTTYPE_PULL);
    GenerateFuzzRecordTree<AudioManager>("AudioManager", kMemBaseObject);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    FuzzRecordStream stream(data + 1, size - 1);
    auto* manager = NewFuzzRecordObject<AudioManager>(kMemBaseObject);
    if ((mode & 3) >= 2)
    {
        FuzzCheckedRead read(FuzzRecordTree<AudioManager>(), FuzzCheckedReadFlags(mode), stream);
        manager->Transfer_SafeRead(read.Transfer());
    }
    else
    {
        ReadFuzzRecordEitherOrder(*manager, mode, FuzzRecordTree<AudioManager>(), "AudioManager", stream);
    }
    manager->CheckConsistency();
    Require(Within(manager->GetVolume(), 0.0f, 1.0f));
    Require(Within(manager->GetRolloffScale(), 0.0f, 10.0f));
    Require(Within(manager->GetDopplerFactor(), 0.0f, 10.0f));
    const AudioOutputSettings& s = manager->GetRequestedSettings();
    Require(s.speakerMode >= 1 && s.speakerMode <= 7);
    Require(s.sampleRate >= 0 && s.sampleRate <= 96000);
    Require(s.dspBufferSize >= 0 && s.dspBufferSize <= 8192);
    Require(s.virtualVoiceCount >= 1 && s.virtualVoiceCount <= 4095);
    Require(s.realVoiceCount >= 1 && s.realVoiceCount <= 255);
    GameManager* previous = GetManagerBySlot(kAudioManagerSlot);
    SetManagerBySlot(kAudioManagerSlot, manager);
    manager->AfterLoad(0);
    if (manager->GetVorlaMixSystem() != nullptr)
    {
        Require(manager->GetActiveSettings() == manager->GetRequestedSettings());
    }
    manager->Update();
    SetManagerBySlot(kAudioManagerSlot, previous);
    DeleteObjectNow(manager);
    return 0;
}
