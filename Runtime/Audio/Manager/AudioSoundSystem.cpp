// Start-up, reset and shutdown of the kit system, and the callbacks the manager installs in it.
#include "Runtime/Audio/Effects/AudioPluginEffect.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioClockRecord.h"
#include "Runtime/Audio/Manager/AudioKitCallbacks.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/sound/AudioSourceRolloff.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Files/FileSystemEntry.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Managers/PlayerSettings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
// Added to the init flags when the profiler switch is on the command line. InitializeOutput tests
// the same bit after init to set m_ProfilerActive.
constexpr VORLAMIX_INITFLAGS kProfilerInitFlag = 0x20;
constexpr unsigned int kStreamBufferBytes = 64000;

// The three memory callbacks pick their label from the kit's type value, so a block is freed under
// the label it was allocated with as long as the kit passes the same type. KitRealloc asks for the
// same 16-byte alignment, so a moved block keeps it.
void* KitAlloc(unsigned int size, VORLAMIX_MEMORY_TYPE type, const char*)
{
    return VORLA_MALLOC_ALIGNED(AudioKitMemoryLabel(type), size, 16);
}

void* KitRealloc(void* ptr, unsigned int size, VORLAMIX_MEMORY_TYPE type, const char*)
{
    return MemReallocLabelled(ptr, size, 16, AudioKitMemoryLabel(type), 0, "", __LINE__);
}

void KitFree(void* ptr, VORLAMIX_MEMORY_TYPE type, const char*)
{
    VORLA_FREE(AudioKitMemoryLabel(type), ptr);
}

// Hands the kit a FileAccessor as its opaque handle; the other file callbacks cast it back and
// FileClose destroys it. The out-parameters are written only on success, so a failed open leaves
// no handle to close.
VORLAMIX_RESULT FileOpen(const char* name, int, unsigned int* filesize, void** handle, void** userdata)
{
    void* memory = VORLA_MALLOC(kMemAudio, sizeof(FileAccessor));
    if (memory == nullptr)
    {
        return VORLAMIX_ERR_MEMORY;
    }
    // Placement new separates storage from construction, so whoever drops the accessor must run
    // the destructor by hand and then free the memory under kMemAudio.
    auto* accessor = new (memory) FileAccessor();
    const FileString path = PathToAbsolutePath(name != nullptr ? name : "");
    FileSystemEntry entry(path.c_str());
    // The order matters: a null name is rejected before the entry is queried, and Open runs only
    // for an existing entry that is not a directory. A refused open is also reported as not found.
    if (name == nullptr || !entry.Exists() || entry.IsDirectory() || !accessor->Open(entry, kFileReadMode))
    {
        accessor->~FileAccessor();
        VORLA_FREE(kMemAudio, memory);
        return VORLAMIX_ERR_FILE_NOTFOUND;
    }
    // The kit's size is 32 bits wide, so a larger file is reported as 4294967295 bytes. Without
    // the clamp a 5 GiB file would wrap and read as 1 GiB.
    if (filesize != nullptr)
    {
        *filesize = unsigned(std::min<uint64_t>(accessor->Size(), UINT32_MAX));
    }
    *handle = accessor;
    if (userdata != nullptr)
    {
        *userdata = nullptr;
    }
    return VORLAMIX_OK;
}

// The accessor is destroyed and freed even when Close fails, so the handle is dead after this call
// whatever code comes back.
VORLAMIX_RESULT FileClose(void* handle, void*)
{
    if (handle == nullptr)
    {
        return VORLAMIX_ERR_FILE_BAD;
    }
    auto* accessor = static_cast<FileAccessor*>(handle);
    const bool closed = accessor->Close();
    accessor->~FileAccessor();
    VORLA_FREE(kMemAudio, handle);
    return closed ? VORLAMIX_OK : VORLAMIX_ERR_FILE_BAD;
}

// The byte count is reported on short and failed reads too, so the kit can use the tail of a file.
// Asking for 4 bytes with 2 left gives a count of 2 and the end-of-file code; asking for exactly
// what is left gives VORLAMIX_OK.
VORLAMIX_RESULT FileRead(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead, void*)
{
    if (handle == nullptr)
    {
        return VORLAMIX_ERR_INVALID_FILEHANDLE;
    }
    uint64_t read = 0;
    const bool ok = static_cast<FileAccessor*>(handle)->Read(size, buffer, &read);
    if (bytesRead != nullptr)
    {
        *bytesRead = unsigned(read);
    }
    if (!ok)
    {
        return VORLAMIX_ERR_FILE_BAD;
    }
    return read < size ? VORLAMIX_ERR_FILE_EOF : VORLAMIX_OK;
}

VORLAMIX_RESULT FileSeek(void* handle, unsigned int position, void*)
{
    if (handle == nullptr)
    {
        return VORLAMIX_ERR_INVALID_FILEHANDLE;
    }
    return static_cast<FileAccessor*>(handle)->Seek(position, 0) ? VORLAMIX_OK : VORLAMIX_ERR_FILE_BAD;
}

// Moves the kit to driver 0 and tells the manager whether that failed. The reset is left to the
// manager, because doing it here would close the kit system from inside its own callback.
VORLAMIX_RESULT DeviceListChanged(VORLAMIX_SYSTEM* kitSystem, VORLAMIX_SYSTEM_CALLBACKTYPE type, void*, void*)
{
    if (int(type) != 0)
    {
        return VORLAMIX_OK;
    }
    auto* system = reinterpret_cast<VorlaMix::System*>(kitSystem);
    AudioManager* manager = GetAudioManager();
    VORLAMIX_RESULT result = VORLAMIX_OK;
    int drivers = 0;
    // With no system, no readable driver count or no drivers, `result` stays VORLAMIX_OK, so these
    // cases mark no failure and ask for no reset.
    if (system != nullptr && system->getNumDrivers(&drivers) == VORLAMIX_OK && drivers > 0)
    {
        result = system->setDriver(0);
    }
    if (manager != nullptr)
    {
        manager->MarkDeviceListChanged(result != VORLAMIX_OK);
    }
    if (result != VORLAMIX_OK)
    {
        WarningString(FormatString("Default audio device was changed, but the audio system failed to initialize it "
                                   "(%s). Attempting to reset sound system.",
                                   VorlaMix_ErrorString(result))
                          .c_str());
    }
    return result;
}

// Passes the samples through unchanged and advances the shared clock by frames, not samples: a
// block of 1024 frames adds 1024 whatever the channel count. The addition is atomic, but relaxed
// order promises a reader nothing about other memory.
int MasterDSPRead(AudioPluginEffectState*, float* in, float* out, unsigned int length, int inChannels, int)
{
    GetAudioClockRecord().dspTick.fetch_add(length, std::memory_order_relaxed);
    std::memmove(out, in, size_t(length) * size_t(inChannels) * sizeof(float));
    return 0;
}

// Lets the step table be partly filled: a null entry is skipped and the rest of the sequence still
// runs.
void CallStep(void (*step)())
{
    if (step != nullptr)
    {
        step();
    }
}
} // namespace

// Only the low 16 bits choose the label, so 0x10004 counts as 4. The switch compares whole values,
// not single bits, so a combination such as 9 gets the default label.
MemLabelIdentifier AudioKitMemoryLabel(VORLAMIX_MEMORY_TYPE type)
{
    switch (type & 0xFFFF)
    {
        case 1:
        case 2:
            return kMemVorlaMixStream;
        case 4:
            return kMemVorlaMixSample;
        case 8:
            return kMemVorlaMixExtraDSP;
        default:
            return kMemVorlaMix;
    }
}

AudioKitFileCallbacks GetAudioKitFileCallbacks()
{
    return AudioKitFileCallbacks{&FileOpen, &FileClose, &FileRead, &FileSeek};
}

// Returns true on success so that calls can be chained with || and stop at the first failure. A
// failure is logged and kept in m_LastErrorText and m_LastErrorCode; a later success does not
// clear them.
bool AudioManager::ReportKitError(VORLAMIX_RESULT result, const char* message)
{
    if (result == VORLAMIX_OK)
    {
        return true;
    }
    m_LastErrorText = VorlaMix_ErrorString(result);
    m_LastErrorCode = result;
    ErrorString(FormatString("%s%s", message, m_LastErrorText.c_str()).c_str());
    return false;
}

// Serves both the first start and a restart. ShutdownSoundSystem closes the system but keeps the
// object, so a restart skips creation and the memory and file callbacks, and rebuilds only output,
// clock and groups. A failed start-up step leaves m_VorlaMixSystem null.
bool AudioManager::InitializeSoundSystem()
{
    if (m_DisableAudio)
    {
        return false;
    }
    const VorlaMix::KitEntries* kit = VorlaMix::GetKit();
    if (kit == nullptr)
    {
        return false;
    }
    // Text that is not a decimal number parses as 0, the same level as without the switch.
    unsigned int debugLevel = 0;
    const EngineString level = GetFirstCommandLineSwitchValue("vorlamixdebuglevel");
    if (!level.empty())
    {
        debugLevel = unsigned(std::strtoul(level.c_str(), nullptr, 10));
    }
    kit->Debug_SetLevel(debugLevel);

    const bool created = m_VorlaMixSystem == nullptr;
    if (created)
    {
        // Installed before System_Create, so that what creation allocates already comes from these
        // callbacks and can be freed by them.
        kit->Memory_Initialize(nullptr, 0, &KitAlloc, &KitRealloc, &KitFree, VORLAMIX_MEMORY_ALL);
        if (!ReportKitError(kit->System_Create(&m_VorlaMixSystem), "VorlaMix failed to initialize ... "))
        {
            m_VorlaMixSystem = nullptr;
            return false;
        }
        VORLAMIX_CHECK(m_VorlaMixSystem->setFileSystem(&FileOpen, &FileClose, &FileRead, &FileSeek, -1));
    }

    // A system whose start-up failed is closed and released, so no later update calls a
    // half-built system.
    auto fail = [this]()
    {
        // The group pointers are cleared together with the system because RerouteReverb and
        // ShutdownSoundSystem rely on null to tell that a group does not exist. The null system
        // pointer makes the next start create a new one.
        m_ChannelGroup_FX_IgnoreVolume = nullptr;
        m_ChannelGroup_FX_UseVolume = nullptr;
        m_ChannelGroup_NoFX_IgnoreVolume = nullptr;
        m_ChannelGroup_NoFX_UseVolume = nullptr;
        m_ChannelGroup_VorlaMixMaster = nullptr;
        m_VorlaMixSystem->close();
        m_VorlaMixSystem->release();
        m_VorlaMixSystem = nullptr;
        return false;
    };

    // The chain stops at the first failure, which has been logged by then. InitializeOutput comes
    // first because it runs the kit's init, and the calls after it act on an initialised system.
    if (!InitializeOutput() ||
        !ReportKitError(m_VorlaMixSystem->setStreamBufferSize(kStreamBufferBytes, VORLAMIX_TIMEUNIT_RAWBYTES),
                        "VorlaMix failed to initialize ... ") ||
        !ReportKitError(m_VorlaMixSystem->setCallback(&DeviceListChanged),
                        "VorlaMix failed to setup system callbacks ... ") ||
        !ReportKitError(m_VorlaMixSystem->set3DRolloffCallback(&AudioSourceRolloffCallback),
                        "VorlaMix failed to setup channel callbacks ... ") ||
        !ReportKitError(m_VorlaMixSystem->getMasterChannelGroup(&m_ChannelGroup_VorlaMixMaster),
                        "VorlaMix failed to setup channel groups ... "))
    {
        return fail();
    }

    // Seeds the record from the kit's own clock. This has to come before the master unit is
    // attached, since a later store would overwrite frames that MasterDSPRead had already counted.
    AudioClockRecord& clock = GetAudioClockRecord();
    int rate = 0;
    VORLAMIX_CHECK(m_VorlaMixSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr));
    clock.sampleRate.store(uint32_t(rate), std::memory_order_relaxed);
    unsigned int hi = 0;
    unsigned int lo = 0;
    VORLAMIX_CHECK(m_VorlaMixSystem->getDSPClock(&hi, &lo));
    // The kit gives the clock as two 32-bit halves: hi = 1 and lo = 5 make 4294967301. The cast
    // must come before the shift, because shifting a 32-bit value by 32 is undefined.
    clock.dspTick.store((uint64_t(hi) << 32) | lo, std::memory_order_relaxed);

    // The effect is built once and survives resets, while each start makes a new DSP instance from
    // it. Value-initialising the definition leaves the fields not set here at zero.
    if (m_MasterDSPEffect == nullptr)
    {
        AudioPluginEffectDefinition definition{};
        definition.structSize = sizeof(AudioPluginEffectDefinition);
        definition.paramStructSize = sizeof(AudioPluginParameterDefinition);
        std::strncpy(definition.name, "MasterDSP", sizeof(definition.name));
        definition.process = &MasterDSPRead;
        m_MasterDSPEffect = std::make_unique<AudioPluginEffect>(definition, false);
    }
    if (VorlaMix::DSP* masterDSP = m_MasterDSPEffect->CreateInstance(m_VorlaMixSystem, nullptr, nullptr))
    {
        VORLAMIX_CHECK(m_ChannelGroup_VorlaMixMaster->addDSP(masterDSP, NULL));
    }

    const char* const kGroupError = "VorlaMix failed to setup channel groups ... ";
    // Builds two branches under the master: FX_IgnoreVol holding FX_UseVol, and NoFX_IgnoreVol
    // holding NoFX_UseVol. The four groups must all be created before the addGroup calls, which
    // use their pointers.
    if (!ReportKitError(m_VorlaMixSystem->createChannelGroup("FX_IgnoreVol", &m_ChannelGroup_FX_IgnoreVolume),
                        kGroupError) ||
        !ReportKitError(m_VorlaMixSystem->createChannelGroup("FX_UseVol", &m_ChannelGroup_FX_UseVolume), kGroupError) ||
        !ReportKitError(m_VorlaMixSystem->createChannelGroup("NoFX_IgnoreVol", &m_ChannelGroup_NoFX_IgnoreVolume),
                        kGroupError) ||
        !ReportKitError(m_VorlaMixSystem->createChannelGroup("NoFX_UseVol", &m_ChannelGroup_NoFX_UseVolume),
                        kGroupError) ||
        !ReportKitError(m_ChannelGroup_VorlaMixMaster->addGroup(m_ChannelGroup_FX_IgnoreVolume), kGroupError) ||
        !ReportKitError(m_ChannelGroup_FX_IgnoreVolume->addGroup(m_ChannelGroup_FX_UseVolume), kGroupError) ||
        !ReportKitError(m_ChannelGroup_VorlaMixMaster->addGroup(m_ChannelGroup_NoFX_IgnoreVolume), kGroupError) ||
        !ReportKitError(m_ChannelGroup_NoFX_IgnoreVolume->addGroup(m_ChannelGroup_NoFX_UseVolume), kGroupError))
    {
        return fail();
    }

    RerouteReverb();
    // Replaces the speaker mode that InitializeOutput may have lowered to the driver's. After a
    // successful start the active settings equal the requested ones, even where the kit runs on a
    // fallback.
    m_Active = m_Requested;
    if (m_SoundManager == nullptr)
    {
        m_SoundManager = std::make_unique<SoundManager>(m_VorlaMixSystem);
    }
    return true;
}

// Chooses output type, speaker mode, DSP buffer and software format, and only then calls init,
// with fallbacks for a socket error and for a device that does not start. On false the caller
// closes and releases the system.
bool AudioManager::InitializeOutput()
{
    int drivers = 0;
    if (!ReportKitError(m_VorlaMixSystem->getNumDrivers(&drivers), "VorlaMix failed to get number of drivers ... "))
    {
        return false;
    }
    // A machine without drivers gets the no-sound output, so start-up can go on without a device.
    if (drivers == 0 || m_DisableAudio)
    {
        if (!ReportKitError(m_VorlaMixSystem->setOutput(VORLAMIX_OUTPUTTYPE_NOSOUND),
                            "VorlaMix failed to initialize nosound device ... "))
        {
            return false;
        }
    }
    int driver = 0;
    VORLAMIX_CAPS caps = 0;
    int controlPanelRate = 0;
    VORLAMIX_SPEAKERMODE driverMode = VORLAMIX_SPEAKERMODE_STEREO;
    // Folds two calls into one report: the capabilities are asked for only when the driver index
    // was read, otherwise the getDriver error is the one logged.
    const VORLAMIX_RESULT driverResult = m_VorlaMixSystem->getDriver(&driver);
    if (!ReportKitError(driverResult != VORLAMIX_OK
                            ? driverResult
                            : m_VorlaMixSystem->getDriverCaps(driver, &caps, &controlPanelRate, &driverMode),
                        "VorlaMix failed to get driver capabilities ... "))
    {
        return false;
    }
    m_DriverCaps = caps;
    m_DriverSpeakerMode = driverMode;

    m_Active = m_Requested;
    // Takes the smaller of the two mode values: a driver at 2 and a request for 5 give 2, while a
    // request for 2 on a driver at 5 stays 2. A matrix request is never lowered.
    if (m_DriverSpeakerMode < m_Requested.speakerMode && m_Requested.speakerMode != VORLAMIX_SPEAKERMODE_MATRIX)
    {
        m_Active.speakerMode = m_DriverSpeakerMode;
    }
    VORLAMIX_INITFLAGS flags = HasCommandLineSwitch("vorlamixprofiler") ? kProfilerInitFlag : 0;

    // The phone's audio-session record: category, then two flags; this kit ignores it.
    const PlayerSettings* player = GetPlayerSettings();
    const bool prepareForRecording = player != nullptr && player->prepareIOSForRecording;
    const bool overrideMusic = player != nullptr && player->overrideIPodMusic;
    uint8_t driverData[8] = {};
    // Recording wins when both settings are on, giving 4; the music override alone gives 2, and
    // neither, or no player settings at all, gives 1.
    const uint32_t category = prepareForRecording ? 4u : (overrideMusic ? 2u : 1u);
    std::memcpy(driverData, &category, sizeof(category));
    driverData[5] = overrideMusic ? 0 : 1;

    // A refused mode costs only a warning and a retry in stereo; start-up fails only if stereo is
    // refused too.
    if (m_VorlaMixSystem->setSpeakerMode(VORLAMIX_SPEAKERMODE(m_Active.speakerMode)) != VORLAMIX_OK)
    {
        WarningString("VorlaMix could not set speaker mode to the one specified in the project settings. Falling "
                      "back to stereo.");
        if (!ReportKitError(m_VorlaMixSystem->setSpeakerMode(VORLAMIX_SPEAKERMODE_STEREO),
                            "VorlaMix failed to set speaker mode ... "))
        {
            return false;
        }
    }
    // Zero keeps the kit's own buffer size. Otherwise only the length changes, and the block count
    // just read is passed back as it was.
    if (m_Requested.dspBufferSize != 0)
    {
        unsigned int length = 0;
        int count = 0;
        if (!ReportKitError(m_VorlaMixSystem->getDSPBufferSize(&length, &count),
                            "VorlaMix failed to get DSP Buffer size ... ") ||
            !ReportKitError(m_VorlaMixSystem->setDSPBufferSize(unsigned(m_Requested.dspBufferSize), count),
                            "VorlaMix failed to set DSP Buffer size ... "))
        {
            return false;
        }
    }
    int kitRate = 0;
    VORLAMIX_SOUND_FORMAT format{};
    VORLAMIX_DSP_RESAMPLER resampler{};
    if (!ReportKitError(m_VorlaMixSystem->getSoftwareFormat(&kitRate, &format, nullptr, nullptr, &resampler, nullptr),
                        "VorlaMix failed to get driver capabilities ... "))
    {
        return false;
    }
    // A requested rate of 0 means the kit's own rate. A rate refused as an invalid parameter is
    // retried with the kit's rate; other errors are not retried.
    const int rate = m_Active.sampleRate != 0 ? m_Active.sampleRate : kitRate;
    VORLAMIX_RESULT result = m_VorlaMixSystem->setSoftwareFormat(rate, format, 0, 8, resampler);
    if (result == VORLAMIX_ERR_INVALID_PARAM)
    {
        result = m_VorlaMixSystem->setSoftwareFormat(kitRate, format, 0, 8, resampler);
    }
    if (!ReportKitError(result, "VorlaMix failed to get driver capabilities ... "))
    {
        return false;
    }
    m_VorlaMixSystem->setSoftwareChannels(m_Requested.realVoiceCount);

    result = m_VorlaMixSystem->init(m_Requested.virtualVoiceCount, flags, driverData);
    // A socket error is taken as the profiler's, so init is repeated without flags and the
    // profiler cannot keep audio from starting. Clearing the flags also makes m_ProfilerActive
    // come out false.
    if (result == VORLAMIX_ERR_NET_SOCKET_ERROR)
    {
        flags = 0;
        result = m_VorlaMixSystem->init(m_Requested.virtualVoiceCount, flags, driverData);
    }
    if (result != VORLAMIX_OK)
    {
        ErrorString("VorlaMix failed to initialize the output device, attempting to initialize the null output.");
        VORLAMIX_CHECK(m_VorlaMixSystem->setOutput(VORLAMIX_OUTPUTTYPE_NOSOUND));
        if (!ReportKitError(m_VorlaMixSystem->init(m_Requested.virtualVoiceCount, flags, driverData),
                            "VorlaMix failed to initialize ... "))
        {
            return false;
        }
    }
    m_ProfilerActive = (flags & kProfilerInitFlag) != 0;
    return true;
}

// Moves units named "SFX Reverb" from the unit above the master group's head to a unit inside the
// group, so that the master group's processing covers the reverb. If a step of the walk fails, the
// graph is left as it was.
void AudioManager::RerouteReverb()
{
    if (m_VorlaMixSystem == nullptr || m_ChannelGroup_VorlaMixMaster == nullptr)
    {
        return;
    }
    VORLAMIX_CHECK(m_VorlaMixSystem->update());
    VorlaMix::DSP* dspMaster = nullptr;
    VorlaMix::DSP* dspMasterParent = nullptr;
    VorlaMix::DSP* dspTarget = nullptr;
    if (VORLAMIX_CHECK(m_ChannelGroup_VorlaMixMaster->getDSPHead(&dspMaster)) != VORLAMIX_OK || dspMaster == nullptr ||
        VORLAMIX_CHECK(dspMaster->getOutput(0, &dspMasterParent, NULL)) != VORLAMIX_OK || dspMasterParent == nullptr ||
        VORLAMIX_CHECK(dspMaster->getInput(0, &dspTarget, NULL)) != VORLAMIX_OK || dspTarget == nullptr ||
        VORLAMIX_CHECK(dspTarget->getInput(0, &dspTarget, NULL)) != VORLAMIX_OK || dspTarget == nullptr)
    {
        return;
    }
    int numInputs = 0;
    if (VORLAMIX_CHECK(dspMasterParent->getNumInputs(&numInputs)) != VORLAMIX_OK)
    {
        return;
    }
    for (int n = 0; n < numInputs; ++n)
    {
        VorlaMix::DSP* dspToBeRerouted = nullptr;
        if (VORLAMIX_CHECK(dspMasterParent->getInput(n, &dspToBeRerouted, NULL)) != VORLAMIX_OK ||
            dspToBeRerouted == nullptr)
        {
            continue;
        }
        char namebuf[64] = {};
        if (VORLAMIX_CHECK(dspToBeRerouted->getInfo(namebuf, NULL, NULL, NULL, NULL)) != VORLAMIX_OK ||
            std::strcmp(namebuf, "SFX Reverb") != 0)
        {
            continue;
        }
        // The old connection is cut before the new one is made, so the reverb feeds only dspTarget
        // and is not mixed in twice.
        VORLAMIX_CHECK(dspToBeRerouted->disconnectAll(false, true));
        VORLAMIX_CHECK(dspTarget->addInput(dspToBeRerouted, NULL));
        // The output unit lost this input, so the next one moved down to index n.
        --n;
        // The bound shrinks with the list. With three inputs and the reverb at index 1, the loop
        // visits 0, 1 and 1 again, then stops at 2 instead of asking for an input past the end.
        --numInputs;
    }
}

// Does nothing unless a system exists. The reload steps also run when the restart fails, so they
// can meet a null system. Clip sounds come back before sources, the reverse of their release
// order.
void AudioManager::ResetSoundSystem()
{
    if (m_VorlaMixSystem == nullptr)
    {
        return;
    }
    ShutdownSoundSystem();
    InitializeSoundSystem();
    const AudioSystemSteps& steps = GetAudioSystemSteps();
    CallStep(steps.reloadClipSounds);
    CallStep(steps.reloadSources);
    CallStep(steps.reattachListenerFilters);
    CallStep(steps.restoreScriptFilterBypass);
    CallStep(steps.recreateZoneReverbs);
    m_ConfigurationChanged = true;
    InvokeConfigurationChanged();
}

// Releases what uses the kit first and closes the system last. The system object is kept for the
// next InitializeSoundSystem.
void AudioManager::ShutdownSoundSystem()
{
    if (m_VorlaMixSystem == nullptr)
    {
        return;
    }
    const AudioSystemSteps& steps = GetAudioSystemSteps();
    // The bypass state is saved before the sources and listener filters are released;
    // ResetSoundSystem restores it once they are back.
    CallStep(steps.saveScriptFilterBypass);
    CallStep(steps.releaseSources);
    CallStep(steps.releaseListenerFilters);
    CallStep(steps.releaseZoneReverbs);
    CallStep(steps.releaseMixers);
    // Only the groups made with createChannelGroup are released. The master group was fetched, not
    // created, so its pointer is just dropped.
    VorlaMix::ChannelGroup* const groups[] = {m_ChannelGroup_FX_IgnoreVolume, m_ChannelGroup_NoFX_IgnoreVolume,
                                              m_ChannelGroup_FX_UseVolume, m_ChannelGroup_NoFX_UseVolume};
    for (VorlaMix::ChannelGroup* group : groups)
    {
        if (group != nullptr)
        {
            VORLAMIX_CHECK(group->release());
        }
    }
    m_ChannelGroup_FX_IgnoreVolume = nullptr;
    m_ChannelGroup_NoFX_IgnoreVolume = nullptr;
    m_ChannelGroup_FX_UseVolume = nullptr;
    m_ChannelGroup_NoFX_UseVolume = nullptr;
    m_ChannelGroup_VorlaMixMaster = nullptr;
    CallStep(steps.releaseClipSounds);
    // The sound manager was built on this kit system, so it goes before the close; the next start
    // makes a new one.
    m_SoundManager.reset();
    VORLAMIX_CHECK(m_VorlaMixSystem->close());
}
