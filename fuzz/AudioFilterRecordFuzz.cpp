// The six filter records and the reverb zone's from arbitrary bytes through the binary, byte-swapped
// and type-tree-checked reads, against stored trees the input bends (old layouts included), then the
// consistency check and the push to a kit unit in pull mode: every setting ends in its range, no
// NaN reaches the kit, and a curve holds no more keys than the bytes could store: 16 bytes a key as
// the class writes them, but one byte a key in a checked read against a bent tree, whose keyframe
// node may claim any fixed size (at 0 bytes every key reads the same bytes; the read only refuses
// more elements than bytes left).
//
// Input: a mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read, 3 in the other byte
// order; bits 2-4: the class), the tree patches of FuzzTreePatch.h, then the record's bytes.
#include "Platform/Audio/VorlaMixKit.h"
#include "Runtime/Audio/Filters/AudioFilters.h"
#include "Runtime/Audio/Filters/AudioReverbFilter.h"
#include "Runtime/Audio/Filters/AudioReverbZone.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "fuzz/FuzzRecordStream.h"
#include "fuzz/FuzzTreePatch.h"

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

void RequireIn(float value, float low, float high)
{
    Require(value >= low && value <= high);
}

// Reads a fresh object of class T, checks it, pushes it and checks what it holds; the unit's
// parameters as the kit keeps them must be finite.
template <class T, class Check>
void FuzzOne(const char* className, uint8_t mode, const uint8_t* data, size_t size, Check&& check)
{
    static bool s_TreeMade = false;
    if (!s_TreeMade)
    {
        GenerateFuzzRecordTree<T>(className, kMemBaseObject);
        s_TreeMade = true;
    }
    TypeTree tree = FuzzRecordTree<T>();
    size_t at = 0;
    ApplyFuzzTreePatches(tree, data, size, at);
    FuzzRecordStream stream(data + at, size - at);
    T* object = NewFuzzRecordObject<T>(kMemBaseObject);
    ReadFuzzRecordEitherOrder(*object, mode, tree, className, stream);
    object->CheckConsistency();
    // The most curve keys the record's bytes can give.
    const bool bentCheckedRead = (mode & 3) >= 2 && at > 1;
    check(*object, bentCheckedRead ? stream.Length() : stream.Length() / 16);
    object->AfterLoad(0);
    if constexpr (requires { object->GetDSP(); })
    {
        if (VorlaMix::DSP* dsp = object->GetDSP())
        {
            object->Update();
            int count = 0;
            dsp->getNumParameters(&count);
            for (int i = 0; i < count; ++i)
            {
                float value = 0.0f;
                dsp->getParameter(i, &value, nullptr, 0);
                Require(std::isfinite(value));
            }
        }
    }
    DeleteObjectNow(object);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    FileSystem::Create();
    VorlaMix::InstallVorlaMix(VORLAMIX_OUTPUTTYPE_PULL);
    auto* manager = NewFuzzRecordObject<AudioManager>(kMemBaseObject);
    // The harness's choice, not the engine's: at the kit's lowest rate a reverb unit's delay lines
    // take 180 KB instead of a megabyte at 48 kHz, which made each reverb input cost milliseconds.
    manager->EditRequestedSettings().sampleRate = 8000;
    SetManagerBySlot(kAudioManagerSlot, manager);
    manager->AfterLoad(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    ++data;
    --size;
    switch ((mode >> 2) % 7)
    {
        case 0:
            FuzzOne<AudioChorusFilter>("AudioChorusFilter", mode, data, size,
                                       [](const AudioChorusFilter& f, size_t)
                                       {
                                           RequireIn(f.fields.dryMix, 0.0f, 1.0f);
                                           RequireIn(f.fields.delay, 0.1f, 100.0f);
                                           RequireIn(f.fields.rate, 0.0f, 20.0f);
                                           RequireIn(f.fields.depth, 0.0f, 1.0f);
                                       });
            break;
        case 1:
            FuzzOne<AudioDistortionFilter>("AudioDistortionFilter", mode, data, size,
                                           [](const AudioDistortionFilter& f, size_t)
                                           { RequireIn(f.fields.distortionLevel, 0.0f, 1.0f); });
            break;
        case 2:
            FuzzOne<AudioEchoFilter>("AudioEchoFilter", mode, data, size,
                                     [](const AudioEchoFilter& f, size_t)
                                     {
                                         Require(f.fields.delay >= 10 && f.fields.delay <= 5000);
                                         RequireIn(f.fields.wetMix, 0.0f, 1.0f);
                                         RequireIn(f.fields.dryMix, 0.0f, 1.0f);
                                     });
            break;
        case 3:
            FuzzOne<AudioHighPassFilter>("AudioHighPassFilter", mode, data, size,
                                         [](const AudioHighPassFilter& f, size_t)
                                         {
                                             RequireIn(f.fields.cutoffFrequency, 10.0f, 22000.0f);
                                             RequireIn(f.fields.resonanceQ, 1.0f, 10.0f);
                                         });
            break;
        case 4:
            FuzzOne<AudioLowPassFilter>("AudioLowPassFilter", mode, data, size,
                                        [](const AudioLowPassFilter& f, size_t keyRoom)
                                        {
                                            RequireIn(f.fields.cutoffFrequency, 10.0f, 22000.0f);
                                            RequireIn(f.fields.resonanceQ, 1.0f, 10.0f);
                                            const int keys = f.GetCurve().GetKeyCount();
                                            // The consistency check adds one key to an empty curve.
                                            Require(keys >= 1 && (keys == 1 || size_t(keys) <= keyRoom));
                                        });
            break;
        case 5:
            FuzzOne<AudioReverbFilter>("AudioReverbFilter", mode, data, size,
                                       [](const AudioReverbFilter& f, size_t)
                                       {
                                           RequireIn(f.fields.room, -10000.0f, 0.0f);
                                           RequireIn(f.fields.decayTime, 0.1f, 20.0f);
                                           RequireIn(f.fields.lfReference, 20.0f, 10000.0f);
                                           Require(!std::isnan(f.fields.reflectionsDelay));
                                       });
            break;
        default:
            FuzzOne<AudioReverbZone>("AudioReverbZone", mode, data, size,
                                     [](const AudioReverbZone& z, size_t)
                                     {
                                         Require(z.fields.minDistance >= 0.0f);
                                         Require(z.fields.maxDistance >= z.fields.minDistance);
                                         Require(z.fields.room >= -10000 && z.fields.room <= 0);
                                         RequireIn(z.fields.hfReference, 1000.0f, 20000.0f);
                                         RequireIn(z.fields.roomRolloffFactor, 0.0f, 10.0f);
                                     });
            break;
    }
    return 0;
}
