// The audio source's record from arbitrary bytes through the binary, byte-swapped and
// type-tree-checked reads, against its own tree (layout 4), the tree of the old layout 1 and trees
// the input bends (layout 2 and others), then the consistency check: every clamp holds, and the
// curves hold no more keys than the bytes could store (the layout-1 curve has its fixed few): 16
// bytes a key as the class writes them, but one byte a key in a checked read against a bent tree,
// whose keyframe node may claim any fixed size (at 0 bytes every key reads the same bytes; the read
// only refuses more elements than bytes left).
//
// Input: a mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 the checked read, 3 in the other byte
// order; bit 2: the layout-1 tree), the tree patches of FuzzTreePatch.h, then the record's bytes.
#include "Platform/Audio/VorlaMixKit.h"
#include "Runtime/Audio/AudioSource.h"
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

// The stored record of layout 1.
struct Layout1Record
{
    PPtr<AudioClip> clip;
    bool playOnAwake = true;
    float volume = 1.0f;
    float pitch = 1.0f;
    float minVolume = 0.0f;
    float maxVolume = 1.0f;
    float rolloffFactor = 0.1f;
    bool loop = false;

    static const char* GetTypeString() { return "AudioSource"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.DeclareVersion(1);
        transfer.Transfer(clip, "m_audioClip");
        transfer.Transfer(playOnAwake, "m_PlayOnAwake");
        transfer.Align();
        transfer.Transfer(volume, "m_Volume");
        transfer.Transfer(pitch, "m_Pitch");
        transfer.Transfer(minVolume, "m_MinVolume");
        transfer.Transfer(maxVolume, "m_MaxVolume");
        transfer.Transfer(rolloffFactor, "m_RolloffFactor");
        transfer.Transfer(loop, "Loop");
        transfer.Align();
    }
};

TypeTree& Layout1Tree()
{
    static TypeTree tree;
    return tree;
}

void RequireCurve(const AnimationCurve& curve, size_t keyRoom)
{
    const int keys = curve.GetKeyCount();
    // The consistency check gives an empty curve its default keys; the layout-1 curve has at most
    // 66 keys whatever the bytes say.
    Require(keys >= 1 && (keys <= 66 || size_t(keys) <= keyRoom));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    FileSystem::Create();
    VorlaMix::InstallVorlaMix(VORLAMIX_OUTPUTTYPE_PULL);
    auto* manager = NewFuzzRecordObject<AudioManager>(kMemBaseObject);
    SetManagerBySlot(kAudioManagerSlot, manager);
    manager->AfterLoad(0);
    GenerateFuzzRecordTree<AudioSource>("AudioSource", kMemBaseObject);
    Layout1Record old;
    GenerateTypeTree(old, "AudioSource", Layout1Tree(), 0);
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
    TypeTree tree = (mode & 4) != 0 ? Layout1Tree() : FuzzRecordTree<AudioSource>();
    size_t at = 0;
    ApplyFuzzTreePatches(tree, data, size, at);
    FuzzRecordStream stream(data + at, size - at);
    auto* source = NewFuzzRecordObject<AudioSource>(kMemBaseObject);
    ReadFuzzRecordEitherOrder(*source, mode, tree, "AudioSource", stream);
    source->CheckConsistency();
    const AudioSource::Settings& s = source->GetSettings();
    Require(s.volume >= 0.0f && s.volume <= 1.0f);
    Require(s.pitch >= -3.0f && s.pitch <= 3.0f);
    Require(s.priority >= 0 && s.priority <= 256);
    Require(s.dopplerLevel >= 0.0f && s.dopplerLevel <= 5.0f);
    Require(s.minDistance >= 0.0f);
    Require(s.maxDistance >= s.minDistance);
    Require(s.pan2D >= -1.0f && s.pan2D <= 1.0f);
    // The most curve keys the record's bytes can give.
    const bool bentCheckedRead = (mode & 3) >= 2 && at > 1;
    const size_t keyRoom = bentCheckedRead ? stream.Length() : stream.Length() / 16;
    RequireCurve(s.rolloffCustomCurve, keyRoom);
    RequireCurve(s.panLevelCustomCurve, keyRoom);
    RequireCurve(s.spreadCustomCurve, keyRoom);
    RequireCurve(s.reverbZoneMixCustomCurve, keyRoom);
    if (s.panLevelCustomCurve.GetKeyCount() == 1)
    {
        const float blend = s.panLevelCustomCurve.GetKey(0).value;
        Require(blend >= 0.0f && blend <= 1.0f);
    }
    DeleteObjectNow(source);
    return 0;
}
