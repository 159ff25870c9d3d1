#pragma once

// The mixer asset: its stored constant, the runtime built from it on first use, its snapshots,
// its output into a group of another mixer (or the audio manager's "FX_UseVol" group) and its
// suspension settings. Every operation is main-thread only and, with audio disabled, returns at
// once without reporting.
#include "Runtime/Animation/kinovo/KinovoAllocator.h"
#include "Runtime/Audio/Manager/AudioListMembers.h"
#include "Runtime/Audio/mixer/AudioMixerGroup.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>

struct AudioMixerConstant;
struct AudioMixerRuntime;
struct GUID;

namespace VorlaMix
{
class ChannelGroup;
} // namespace VorlaMix

class AudioMixer final : public NamedObject, public AudioMixerMember
{
public:
    static constexpr int32_t kClassID = 240;

    explicit AudioMixer(MemLabelIdentifier label);

    // Joins the audio manager's mixer list.
    void AfterLoad(int32_t mode) override;
    // An unresolvable start snapshot becomes the first listed one (stays null without any).
    void CheckConsistency() override;
    // Deinitializes and leaves the audio manager's list.
    void CleanupBeforeDelete() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    virtual void AfterSnapshotJump(PPtr<AudioMixerSnapshot> snapshot);
    // False and a warning naming the mixer for a name that is not exposed; the value reaches the
    // kit at the next Update and stays until cleared.
    virtual bool SetFloat(const char* name, float value);
    virtual bool ClearFloat(const char* name);
    virtual bool CanSetParameters() const;
    virtual AudioMixer* ReservedHook();
    virtual int GetStartSnapshotIndex();
    virtual void AfterRuntimeCreated();
    virtual void ResetToStartSnapshot();
    virtual void ClearAllFloats();
    // The player never builds a constant itself.
    virtual AudioMixerConstant* GenerateConstant();

    // True when a runtime exists or could be built now. A constant that breaks the runtime's
    // invariants is reported once and never built.
    bool EnsureInitialized();
    void Update(float deltaTime);
    // The group's channel group (the "MuteGroup" when it is muted), null for an unknown GUID.
    VorlaMix::ChannelGroup* GetGroupChannelGroup(const GUID& groupID);
    // Wakes this mixer and every mixer its output leads into.
    void WakeOutputChain();
    void ApplyOutputRouting() override;
    // The index of the snapshot object's name in the constant; 0 after a report when absent.
    int GetSnapshotIndex(const Object* snapshot);
    void JumpToSnapshot(PPtr<AudioMixerSnapshot> snapshot);
    void UpdateMuteSolo();
    void ApplyBypassStates();
    // Releases runtime and constant, and those of every mixer that outputs into this one.
    void Deinitialize() override;

    void MixerUpdate(float deltaTime) override { Update(deltaTime); }

    bool OutputsInto(const AudioMixerMember& mixer) const override;

    AudioMixerConstant* GetConstant() const { return m_MixerConstant; }

    AudioMixerRuntime* GetRuntime() const { return m_Runtime; }

    kinovo::memory::KinovoAllocator& GetBlobAllocator() { return m_BlobAllocator; }

    // Takes a constant made from GetBlobAllocator() (a mixer built from code); drops the old one.
    void SetConstant(AudioMixerConstant* constant);

    // After the runtime was destroyed from outside (the kit's shutdown).
    void ForgetRuntime() { m_Runtime = nullptr; }

    PPtr<AudioMixerGroup> m_MasterGroup;
    dynamic_array<PPtr<AudioMixerSnapshot>> m_Snapshots;
    PPtr<AudioMixerSnapshot> m_StartSnapshot;
    PPtr<AudioMixerGroup> m_OutputGroup;
    float m_SuspendThreshold = -80.0f;
    bool m_EnableSuspend = true;

protected:
    ~AudioMixer() override;

private:
    // The mixer that owns the output group, when both resolve.
    AudioMixer* OutputMixer() const;
    // Whether following the outputs from `start` comes back to this mixer.
    bool OutputChainReaches(const AudioMixer* start) const;
    template <class TransferT>
    void TransferConstant(TransferT& transfer);
    void ReportNotInitialized() const;

    kinovo::memory::KinovoAllocator m_BlobAllocator;
    AudioMixerConstant* m_MixerConstant = nullptr;
    AudioMixerRuntime* m_Runtime = nullptr;
    bool m_ConstantRefused = false;
    bool m_Deinitializing = false;
};

// Registers the three mixer classes with their factories.
void RegisterAudioMixerClasses();
