#pragma once

#include "Runtime/Audio/Manager/AudioListMembers.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GameCode/Behaviour.h"

#include <cstdint>

namespace Vorla
{
class GameObject;
}

// The common base of the listener and the source; it adds nothing.
class AudioBehaviour : public Behaviour
{
public:
    static constexpr int32_t kClassID = 180;

    explicit AudioBehaviour(MemLabelIdentifier label)
        : Behaviour(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

protected:
    ~AudioBehaviour() override = default;
};

// Velocity update modes of listeners and sources: 0 until the first update decides.
enum AudioVelocityUpdateMode : uint32_t
{
    kVelocityUpdateUnknown = 0,
    kVelocityUpdateFixed = 1,
    kVelocityUpdateDynamic = 2,
};

// The ear: hands its object's position, velocity and orientation to the kit as listener 0, and
// chains the filter units of its object into the manager's "FX_IgnoreVol" group. Main thread only.
class AudioListener final : public AudioBehaviour, public AudioListenerMember
{
public:
    static constexpr int32_t kClassID = 81;

    explicit AudioListener(MemLabelIdentifier label);

    // Registers the "OnDidAddComponent" handler that chains a new filter at once.
    static void InitializeClass();

    static void CleanupClass() {}

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void Update() override;
    void FixedUpdate() override;
    void AddToUpdateLists() override;
    void RemoveFromUpdateLists() override;

    void AudioUpdate() override { Update(); }

    void AudioFixedUpdate() override { FixedUpdate(); }

    void UpdateAttributes();
    // Every filter unit of the object, in component order, at the head of "FX_IgnoreVol" (so the
    // last component's unit sits nearest the head); a script unit a source plays is skipped.
    void ApplyFilters();
    // The units of the object's filters and script filters are released (at the kit's shutdown).
    static void ReleaseFilterDSPs(const AudioListener& listener);

    const Vector3f& GetLastPosition() const { return m_LastPosition; }

    uint32_t GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }

protected:
    ~AudioListener() override;

private:
    Vector3f GetWorldPosition() const;

    Vector3f m_LastPosition{0.0f, 0.0f, 0.0f};
    uint32_t m_VelocityUpdateMode = kVelocityUpdateUnknown;
};

// Reports a script unit kept by the other owner; shared by the listener and the source.
extern const char* const kScriptFilterSharedWarning;

void RegisterAudioListenerClasses();
