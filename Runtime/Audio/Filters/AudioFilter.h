#pragma once

#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/GameCode/Behaviour.h"

#include <cstdint>
#include <vector>

namespace VorlaMix
{
class DSP;
}

namespace Vorla
{
class GameObject;
}

// The base of the built-in filter components: each owns one kit unit of a fixed type and keeps
// its parameters equal to the component's fields. A filter never places its unit in a chain; the
// source or listener on its game object collects it. The enabled state only switches the unit's
// bypass flag. Main thread only.
class AudioFilter : public Behaviour
{
public:
    static constexpr int32_t kClassID = 181;

    AudioFilter(MemLabelIdentifier label, int32_t dspType);

    static void InitializeClass() {}

    static void CleanupClass() {}

    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    // The unit, created first when there is none; null with audio disabled or after a failed
    // creation (the next call tries again).
    VorlaMix::DSP* GetDSP();

    VorlaMix::DSP* GetExistingDSP() const { return m_DSP; }

    // A new unit starts bypassed exactly while the component is disabled.
    void CreateDSP();
    void ReleaseDSP();

    // Sends every parameter to the unit, in increasing kit index; nothing without a unit.
    void Update() override;
    void AddToUpdateLists() override;
    void RemoveFromUpdateLists() override;

    int32_t GetDSPType() const { return m_DSPType; }

protected:
    ~AudioFilter() override = default;

    virtual void PushParameters(VorlaMix::DSP& dsp) = 0;

    // The behaviour part, then `fields`. A read goes into copies: one that runs past its data or is
    // found corrupt leaves the component as it was. Defined in AudioFilterTransfer.h.
    template <class TransferT, class Fields>
    void TransferRecord(TransferT& transfer, Fields& fields);

private:
    int32_t m_DSPType;
    VorlaMix::DSP* m_DSP = nullptr;
};

// The units of the object's built-in filters (made when missing) and of its script filters (made
// only with `create`), in component order; false when there is none. What sources and listeners
// chain.
bool GetFilterUnitsOf(const Vorla::GameObject& gameObject, bool create, std::vector<VorlaMix::DSP*>& units);
// Releases the units of the object's built-in filters and script filters (a script unit's release
// stops the source that plays it).
void ReleaseFilterUnitsOf(const Vorla::GameObject& gameObject);

// True without an audio manager or with its audio disabled: no kit unit is made then.
bool IsAudioDisabledForUnits();

// Registers the filter classes and the reverb zone over the class table's stand-ins.
void RegisterAudioFilterClasses();
