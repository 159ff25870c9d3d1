// The filter classes and the reverb zone over the class table's stand-ins, and the zones' steps
// of the kit's restart and shutdown.
#include "Runtime/Audio/Filters/AudioCustomFilter.h"
#include "Runtime/Audio/Filters/AudioFilter.h"
#include "Runtime/Audio/Filters/AudioFilters.h"
#include "Runtime/Audio/Filters/AudioReverbFilter.h"
#include "Runtime/Audio/Filters/AudioReverbZone.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"

namespace
{
template <class T>
void RegisterConcreteClass()
{
    RegisterClassImplementation(T::kClassID,
                                ClassImplementation{&ProduceObject<T>, int32_t(sizeof(T)), nullptr, nullptr, nullptr});
}

template <class F>
void ForEachZone(F&& f)
{
    if (AudioManager* manager = GetAudioManager())
    {
        manager->ForEachReverbZone([&](AudioReverbZoneMember& zone) { f(static_cast<AudioReverbZone&>(zone)); });
    }
}

void RecreateZoneReverbs()
{
    ForEachZone([](AudioReverbZone& zone) { zone.Init(); });
}

// Runs after the sources and listeners released the units they chain: every zone's reverb (listed
// or not) and the script units that no owner held are released here, since the kit frees them
// with its system.
void ReleaseZoneReverbsAndScriptUnits()
{
    AudioReverbZone::ReleaseAllKitReverbs();
    ReleaseScriptFilterUnits();
}
} // namespace

void RegisterAudioFilterClasses()
{
    RegisterConcreteClass<AudioChorusFilter>();
    RegisterConcreteClass<AudioDistortionFilter>();
    RegisterConcreteClass<AudioEchoFilter>();
    RegisterConcreteClass<AudioHighPassFilter>();
    RegisterConcreteClass<AudioLowPassFilter>();
    RegisterConcreteClass<AudioReverbFilter>();
    RegisterConcreteClass<AudioReverbZone>();
    AudioSystemSteps& steps = GetAudioSystemSteps();
    steps.recreateZoneReverbs = &RecreateZoneReverbs;
    steps.releaseZoneReverbs = &ReleaseZoneReverbsAndScriptUnits;
    steps.saveScriptFilterBypass = &SaveScriptFilterBypassStates;
    steps.restoreScriptFilterBypass = &RestoreScriptFilterBypassStates;
}
