// The mixer, snapshot and group records with the mixer's constant from arbitrary bytes through the
// binary, byte-swapped and type-tree-checked reads, then the mixer's consistency repair, its runtime
// build, one frame, a snapshot jump, an exposed parameter and its removal on the kit's no-sound
// output. A mixer whose output group names its own mixer, or a mixer of another record, must be
// refused without recursion.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read, 3 with swapped
// byte order; bits 2-3: 0 the mixer, 1 the snapshot, 2 the group, 3 a mixer routed into a group of
// itself), then the record's bytes.
#include "Platform/Audio/VorlaMixKit.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/mixer/AudioMixerGroup.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "fuzz/FuzzRecordStream.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    VorlaMix::InstallVorlaMix(VORLAMIX_OUTPUTTYPE_NOSOUND);
    GenerateFuzzRecordTree<AudioMixer>("AudioMixer", kMemBaseObject);
    GenerateFuzzRecordTree<AudioMixerSnapshot>("AudioMixerSnapshot", kMemBaseObject);
    GenerateFuzzRecordTree<AudioMixerGroup>("AudioMixerGroup", kMemBaseObject);
    auto* manager = NewFuzzRecordObject<AudioManager>(kMemBaseObject);
    SetManagerBySlot(kAudioManagerSlot, manager);
    manager->AfterLoad(0);
    return 0;
}

namespace
{
template <class T>
T* ReadRecord(uint8_t mode, const char* className, FuzzRecordStream& stream)
{
    auto* object = NewFuzzRecordObject<T>(kMemBaseObject);
    if ((mode & 3) >= 2)
    {
        FuzzCheckedRead read(FuzzRecordTree<T>(), FuzzCheckedReadFlags(mode), stream);
        object->Transfer_SafeRead(read.Transfer());
    }
    else
    {
        ReadFuzzRecordEitherOrder(*object, mode, FuzzRecordTree<T>(), className, stream);
    }
    return object;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    FuzzRecordStream stream(data + 1, size - 1);
    switch ((mode >> 2) & 3)
    {
        case 1:
        {
            auto* snapshot = ReadRecord<AudioMixerSnapshot>(mode, "AudioMixerSnapshot", stream);
            snapshot->AfterLoad(0);
            DeleteObjectNow(snapshot);
            return 0;
        }
        case 2:
        {
            auto* group = ReadRecord<AudioMixerGroup>(mode, "AudioMixerGroup", stream);
            group->AfterLoad(0);
            DeleteObjectNow(group);
            return 0;
        }
        default:
            break;
    }
    auto* mixer = ReadRecord<AudioMixer>(mode, "AudioMixer", stream);
    AudioMixerGroup* own = nullptr;
    if (((mode >> 2) & 3) == 3)
    {
        own = NewFuzzRecordObject<AudioMixerGroup>(kMemBaseObject);
        own->m_AudioMixer = PPtr<AudioMixer>(mixer->GetInstanceID());
        mixer->m_OutputGroup = PPtr<AudioMixerGroup>(own->GetInstanceID());
    }
    mixer->CheckConsistency();
    mixer->AfterLoad(0);
    if (mixer->EnsureInitialized())
    {
        mixer->Update(0.02f);
        mixer->SetFloat("Volume", -6.0f);
        mixer->ClearFloat("Volume");
        mixer->ResetToStartSnapshot();
        mixer->WakeOutputChain();
        mixer->ApplyOutputRouting();
        mixer->Update(0.5f);
    }
    mixer->Deinitialize();
    DeleteObjectNow(mixer);
    if (own != nullptr)
    {
        DeleteObjectNow(own);
    }
    return 0;
}
