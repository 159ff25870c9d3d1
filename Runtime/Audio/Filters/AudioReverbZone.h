#pragma once

#include "Runtime/Audio/Kit/VorlaMixTypes.h"
#include "Runtime/Audio/Manager/AudioListMembers.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/GameCode/Behaviour.h"

#include <cstdint>

namespace VorlaMix
{
class Reverb;
}

// A positioned kit reverb: full weight within the minimum distance of the zone's world position,
// none beyond the maximum. Position and distances reach the kit every frame; the room character
// only at initialisation, load and kit restart. Main thread only.
class AudioReverbZone final : public Behaviour, public AudioReverbZoneMember
{
public:
    static constexpr int32_t kClassID = 167;

    // The stored room character; levels in millibels.
    struct Fields
    {
        float minDistance = 10.0f;
        float maxDistance = 15.0f;
        int32_t reverbPreset = 1;
        int32_t room = 0;
        int32_t roomHF = 0;
        int32_t roomLF = 0;
        float decayTime = 0.0f;
        float decayHFRatio = 0.0f;
        int32_t reflections = 0;
        float reflectionsDelay = 0.0f;
        int32_t reverb = 0;
        float reverbDelay = 0.0f;
        float hfReference = 0.0f;
        float lfReference = 0.0f;
        float roomRolloffFactor = 0.0f;
        float diffusion = 0.0f;
        float density = 0.0f;

        template <class TransferT>
        void Transfer(TransferT& transfer);
    };

    explicit AudioReverbZone(MemLabelIdentifier label);

    static void InitializeClass() {}

    static void CleanupClass() {}

    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    // Sends position and distances; nothing with audio disabled.
    void Update() override;
    void AddToUpdateLists() override;
    void RemoveFromUpdateLists() override;

    void AudioUpdate() override { Update(); }

    // The table record for presets 0 to 26, the user record (flags 831) from the fields otherwise.
    VORLAMIX_REVERB_PROPERTIES GetPresetProperties(int32_t preset) const;
    // Copies the preset's record into the fields; the rolloff factor becomes 0.
    void ApplyPreset();
    void ApplyToKit();
    // Creates (when needed) and activates the kit reverb, has the manager re-route the kit's reverb
    // unit and sends attributes and properties.
    void Init();
    void ReleaseKitReverb();
    // Of every zone, listed or not (at the kit's shutdown).
    static void ReleaseAllKitReverbs();

    VorlaMix::Reverb* GetKitReverb() const { return m_Reverb; }

    Fields fields;

protected:
    ~AudioReverbZone() override;

private:
    VORLAMIX_VECTOR GetWorldPosition() const;
    void SendAttributes();

    VorlaMix::Reverb* m_Reverb = nullptr;
};
