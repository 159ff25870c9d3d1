#pragma once

// The small assets that name a part of a mixer: a group by its GUID, a snapshot by its object name.
#include "Runtime/Audio/mixer/AudioMixerReferences.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>

class AudioMixerGroup final : public NamedObject
{
public:
    static constexpr int32_t kClassID = 273;

    explicit AudioMixerGroup(MemLabelIdentifier label);

    // Made from code: a new GUID; read from a file: the stored one.
    void AfterLoad(int32_t mode) override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    // Data only: the mixer's group tree comes from its constant.
    dynamic_array<PPtr<AudioMixerGroup>> m_Children;
    PPtr<AudioMixer> m_AudioMixer;
    GUID m_GroupID;

protected:
    ~AudioMixerGroup() override;
};

class AudioMixerSnapshot final : public NamedObject
{
public:
    static constexpr int32_t kClassID = 272;

    explicit AudioMixerSnapshot(MemLabelIdentifier label);

    void AfterLoad(int32_t mode) override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    PPtr<AudioMixer> m_AudioMixer;
    GUID m_SnapshotID;

protected:
    ~AudioMixerSnapshot() override = default;
};
