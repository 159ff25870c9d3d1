// The sound asset: how its description becomes a kit sound, and the kit callbacks of the clips that
// are fed from a download, a script reader or a byte queue.
#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioListMembers.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Manager/ScriptCallbackBuffer.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Scripting/ScopedScriptingThreadAttach.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingDiagnostics.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Web/WWW.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_set>

namespace
{
// The path failed kit calls of this file name.
constexpr const char* kClipSourcePath = "Runtime/Audio/AudioClip";
// Bytes set aside when a clip gets a download. This is a starting capacity, not a limit on the
// queue.
constexpr size_t kDownloadQueueReserve = 65536;
// The bit of AfterLoad's mode that keeps a loaded clip from making its sound.
constexpr int32_t kAfterLoadWithoutSound = 0x20;

// The %s takes one of the signature texts below, so the message names the function that found no
// legacy data.
const char kNonLegacyError[] = "Trying to call %s on non-legacy AudioClip!";
// The clip's messages, each on one line.
// clang-format off
constexpr const char kPcmReadText[] = "static VORLAMIX_RESULT AudioClip::pcmread(VORLAMIX_SOUND *, void *, unsigned int)";
constexpr const char kScriptReadText[] = "static VORLAMIX_RESULT AudioClip::ScriptPCMReadCallback(VORLAMIX_SOUND *, void *, unsigned int)";
constexpr const char kScriptSetPositionText[] = "static VORLAMIX_RESULT AudioClip::ScriptPCMSetPositionCallback(VORLAMIX_SOUND *, int, unsigned int, VORLAMIX_TIMEUNIT)";
constexpr const char kQueuedDataText[] = "bool AudioClip::GetQueuedAudioData(void **, unsigned int)";
constexpr const char kTrackerBackgroundError[] = "At present background loading of tracked music files is not supported and will therefore block the system. Consider changing the load type of the AudioClip such that it is loaded when the scene is initialized.";
constexpr const char kUnloadWhileLoadingWarning[] = "Dynamically unloading a sound that hasn't finished loading yet. If you see this message a lot, some scripts may be doing too many dynamic load/unload operations which will negatively affect performance.";
constexpr const char kTrackerStreamError[] = "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play.";
constexpr const char kSetDelayCallText[] = "channel->setDelay (VORLAMIX_DELAYTYPE_DSPCLOCK_START, Vorla_HiWord(startTime), Vorla_LoWord(startTime))";

// clang-format on

bool IsAudioDisabled()
{
    // A manager without a sound manager counts as disabled too, so code past this check may use
    // both without testing them again.
    const AudioManager* manager = GetAudioManager();
    return manager == nullptr || manager->GetSoundManager() == nullptr;
}

void LogKitFailure(VORLAMIX_RESULT result, int line, const char* callText)
{
    CheckKitCall(result, kClipSourcePath, line, callText);
}

// With LoWord, splits a 64-bit clock value into the two 32-bit arguments of setDelay: 0x100000002
// gives 1 here and 2 there.
uint32_t HiWord(uint64_t value)
{
    return static_cast<uint32_t>(value >> 32);
}

uint32_t LoWord(uint64_t value)
{
    return static_cast<uint32_t>(value & 0xFFFFFFFFu);
}

bool IsTrackerType(int type)
{
    return type == kAudioTypeIT || type == kAudioTypeMOD || type == kAudioTypeS3M || type == kAudioTypeXM;
}

// The clip of a kit sound whose user data is a sound record's tagged record; null otherwise.
AudioClip* ClipOfTaggedSound(VORLAMIX_SOUND* sound)
{
    void* userData = nullptr;
    if (sound == nullptr || VorlaMix::FromHandle(sound)->getUserData(&userData) != VORLAMIX_OK)
    {
        return nullptr;
    }
    // The typed Get is what separates a sound record from other user data; a record with clip id 0
    // belongs to no clip.
    const SoundHandleInstance* record = SoundUserDataGeneric::Get<SoundHandleInstance>(userData);
    if (record == nullptr || record->GetClipInstanceID() == 0)
    {
        return nullptr;
    }
    // The record names its clip by id, so the object is looked up now and its class compared
    // before the cast. An id that leads to another kind of object gives null.
    Object* object = InstanceIDToObject(record->GetClipInstanceID(), true);
    return object != nullptr && object->ClassIDOfInstance() == AudioClip::kClassID ? static_cast<AudioClip*>(object)
                                                                                   : nullptr;
}

// What the download callbacks keep per opened file.
struct DownloadFile
{
    WWW* download = nullptr;
    // Byte offset of the next read; moved by WWWFileRead and set by WWWFileSeek.
    uint32_t position = 0;
    // The total guessed when the file was opened. It is not revised as more bytes arrive, and
    // seeks past it are refused.
    uint32_t estimatedSize = 0;
};

// The object lock when no other thread holds it, without waiting.
class TriedObjectCreationLock
{
public:
    TriedObjectCreationLock()
        : m_Held(TryAcquireObjectCreationLock())
    {
    }

    ~TriedObjectCreationLock()
    {
        // A failed attempt took nothing, so there is nothing to give back.
        if (m_Held)
        {
            ReleaseObjectCreationLock();
        }
    }

    // A copy would release the same lock a second time.
    TriedObjectCreationLock(const TriedObjectCreationLock&) = delete;
    TriedObjectCreationLock& operator=(const TriedObjectCreationLock&) = delete;

    bool IsHeld() const { return m_Held; }

private:
    bool m_Held;
};

// Holds a download's partial-data lock for a scope, so that its size, progress and bytes can be
// read as one consistent state.
class PartialDataLock
{
public:
    explicit PartialDataLock(WWW& download)
        : m_Download(download)
    {
        m_Download.LockPartialData();
    }

    ~PartialDataLock() { m_Download.UnlockPartialData(); }

    PartialDataLock(const PartialDataLock&) = delete;
    PartialDataLock& operator=(const PartialDataLock&) = delete;

private:
    WWW& m_Download;
};
} // namespace

namespace
{
// The clips whose sounds the kit reads through their callbacks on its own threads. A callback runs
// only for a clip in this set and holds the set's mutex while it runs, so a clip that leaves the set
// at clean-up is never used by a callback after that, even when the kit releases its sound later.
struct KitReadClips
{
    Mutex mutex;
    // The pointers serve as keys only. A callback can therefore ask about a clip that is already
    // gone without reading through the pointer.
    std::unordered_set<const AudioClip*> clips;
};

KitReadClips& GetKitReadClips()
{
    static KitReadClips registry;
    return registry;
}

// Adding a clip twice changes nothing, which matters because each reload of a callback-fed clip
// comes through here again.
void AddKitReadClip(const AudioClip& clip)
{
    KitReadClips& registry = GetKitReadClips();
    ScopedMutexLock lock(registry.mutex);
    registry.clips.insert(&clip);
}

// Waits for a callback that is running, since callbacks hold this mutex to their end. Removing a
// clip that is not in the set does nothing.
void RemoveKitReadClip(const AudioClip& clip)
{
    KitReadClips& registry = GetKitReadClips();
    ScopedMutexLock lock(registry.mutex);
    registry.clips.erase(&clip);
}

// The caller holds the set's mutex.
bool IsKitReadClip(const AudioClip* clip)
{
    return clip != nullptr && GetKitReadClips().clips.count(clip) != 0;
}
} // namespace

// One mutex guards the byte queues of all clips. pcmread reaches it while holding the mutex of the
// kit-read set, so code that holds this one must not ask for the set's mutex, or the two threads
// could block each other.
Mutex& GetAudioClipQueueMutex()
{
    static Mutex mutex;
    return mutex;
}

SampleClip::SampleClip(MemLabelIdentifier label)
    : NamedObject(label)
{
}

SampleClip::~SampleClip() = default;

void SampleClip::CleanupBeforeDelete()
{
    // Leaving the list first keeps the list from pointing into a deleted clip.
    modifiedNode.Unlink();
    NamedObject::CleanupBeforeDelete();
}

int SampleClip::GetLoadState() const
{
    if (IsAudioDisabled())
    {
        return kSoundNoRecord;
    }
    return m_Sound->GetLoadState();
}

// True means the load was asked for, or that audio is disabled and there is nothing to do; it does
// not say that a sound exists. A clip that is preloaded or already loaded on demand gives false.
bool SampleClip::LoadAudioData()
{
    if (IsAudioDisabled())
    {
        return true;
    }
    if (m_LoadedOnDemand || m_PreloadAudioData)
    {
        return false;
    }
    // Must be set before the load: LoadSoundFromResource returns at once for a clip that is
    // neither preloaded nor loaded on demand.
    m_LoadedOnDemand = true;
    LoadSoundFromResource();
    GetSoundManager()->RegisterModifiedClip(*this);
    return true;
}

bool SampleClip::UnloadAudioData()
{
    if (IsAudioDisabled())
    {
        return true;
    }
    if (m_PreloadAudioData)
    {
        ErrorStringObject("Currently only clips that are not pre-loaded can be unloaded via UnloadAudioData().",
                          GetInstanceID());
        return false;
    }
    // Nothing was loaded on demand, so there is nothing to undo; unlike the preloaded case this is
    // not reported.
    if (!m_LoadedOnDemand)
    {
        return false;
    }
    // An unfinished load only earns a warning; the unload below goes ahead regardless.
    if (const SoundHandleInstance* record = m_Sound.GetInstance(); record != nullptr && !record->HasFinishedLoading())
    {
        WarningStringObject(kUnloadWhileLoadingWarning, GetInstanceID());
    }
    // Clearing the flag lets LoadAudioData work again, and keeps CreateChannel from loading the
    // sound back by itself in the meantime.
    m_LoadedOnDemand = false;
    GetSoundManager()->UnloadDynamicClip(*this);
    return true;
}

// Fills m_Sound from the stored resource. When audio is disabled, the clip has not been asked to
// load, the source is empty or the load type is unknown, it returns with m_Sound as it was, so
// callers look at the handle to see whether there is a sound.
void SampleClip::LoadSoundFromResource()
{
    if (IsAudioDisabled() || (!m_PreloadAudioData && !m_LoadedOnDemand) || m_Resource.m_Source.empty())
    {
        return;
    }
    VORLAMIX_MODE mode = 0;
    uint32_t extra = 0;
    if (!ChooseSoundMode(mode, extra))
    {
        return;
    }
    m_Sound = GetSoundManager()->GetHandle(m_Resource, m_SubsoundIndex, mode, extra, GetInstanceID(), false);
}

// Turns the clip's stored settings into the kit's mode bits and the handle flags. On false both
// outputs have already been written in part, so the caller must not use them.
bool SampleClip::ChooseSoundMode(VORLAMIX_MODE& mode, uint32_t& extra) const
{
    const bool hardware = m_CompressionFormat == 4 || m_CompressionFormat == 5;
    mode = VORLAMIX_LOOP_NORMAL | VORLAMIX_3D | (hardware ? VORLAMIX_HARDWARE : VORLAMIX_SOFTWARE);
    extra = 0;
    if (m_IsTrackerFormat)
    {
        mode |= VORLAMIX_ACCURATETIME;
        if (m_LoadType == 1)
        {
            // Case 1 of the switch below leaves extra alone, so this flag survives for a tracker
            // clip that stays at load type 1.
            extra = kSoundHandleNewRecordPerPlay;
        }
        // Background loading is refused only by message: VORLAMIX_NONBLOCKING is left out of the
        // mode and the clip is still created, with the caller waiting.
        if (m_LoadInBackground)
        {
            ErrorStringObject(kTrackerBackgroundError, GetInstanceID());
        }
    }
    else if (m_LoadInBackground)
    {
        mode |= VORLAMIX_NONBLOCKING;
    }
    // A local copy, so the change below does not alter the setting that Transfer stores.
    int loadType = m_LoadType;
    // With three or more channels and a nonzero compression format, load type 1 is handled as a
    // stream. Six channels with format 1 turn 1 into 2; two channels stay at 1.
    if (m_Channels >= 3 && m_CompressionFormat != 0 && loadType == 1)
    {
        loadType = 2;
    }
    switch (loadType)
    {
        case 0:
            mode |= VORLAMIX_CREATESAMPLE;
            break;
        case 1:
            mode |= VORLAMIX_CREATECOMPRESSEDSAMPLE;
            break;
        case 2:
            mode |= VORLAMIX_CREATESTREAM;
            // Covers both ways into this case, a stored load type 2 and the switch from 1 above.
            extra = kSoundHandleNewRecordPerPlay;
            break;
        default:
            return false;
    }
    return true;
}

SoundChannel SampleClip::CreateChannel(bool paused, uint64_t startTime)
{
    if (IsAudioDisabled())
    {
        return SoundChannel();
    }
    // A clip without a sound gets one attempt at loading here. The attempt does nothing for a clip
    // that is neither preloaded nor loaded on demand.
    if (!m_Sound.IsValid())
    {
        LoadSoundFromResource();
    }
    SoundChannel channel = m_Sound.CreateChannel(paused);
    // Zero means no scheduled start. Any other value is a DSP clock time, handed over in two
    // halves.
    if (startTime != 0)
    {
        // The operator is called by name to get the plain pointer, so a channel without an
        // instance can be tested before setDelay is used.
        if (SoundChannelInstance* instance = channel.operator->())
        {
            LogKitFailure(instance->setDelay(VORLAMIX_DELAYTYPE_DSPCLOCK_START, HiWord(startTime), LoWord(startTime)),
                          __LINE__, kSetDelayCallText);
        }
    }
    return channel;
}

void SampleClip::ReloadFromDisk()
{
    modifiedNode.Unlink();
    // Without a persistent manager the clip only leaves its list and keeps its present values.
    if (PersistentManager* persistent = GetPersistentManagerPtr())
    {
        persistent->RereadObjectFromFile(*this);
    }
}

template <class TransferT>
void SampleClip::Transfer(TransferT& transfer)
{
    // A SampleClip stores no fields of its own; AudioClip::Transfer writes the sound settings.
    NamedObject::Transfer(transfer);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(SampleClip)

AudioClip::AudioClip(MemLabelIdentifier label)
    : SampleClip(label)
{
}

AudioClip::~AudioClip()
{
    // Repeats the step of CleanupBeforeDelete, at no cost if it was done already. It must come
    // before FreeLegacyData, because a callback uses the legacy data for as long as the clip is in
    // the set.
    RemoveKitReadClip(*this);
    FreeLegacyData();
}

void AudioClip::FreeLegacyData()
{
    if (m_LegacyData == nullptr)
    {
        return;
    }
    {
        ScopedMutexLock lock(GetAudioClipQueueMutex());
        m_LegacyData->m_QueuedData.clear();
        // clear keeps the vector's capacity; this asks for the memory back as well.
        m_LegacyData->m_QueuedData.shrink_to_fit();
    }
    m_LegacyData.reset();
}

void AudioClip::CleanupBeforeDelete()
{
    // First, so that a running callback has finished and later ones are turned away before the
    // sound and the download go.
    RemoveKitReadClip(*this);
    m_Sound.Release();
    if (m_LegacyData != nullptr && m_LegacyData->m_Download != nullptr)
    {
        WWW* download = m_LegacyData->m_Download;
        // The member is emptied before the calls below, so code reached from them finds no
        // download on this clip. Release then gives back the reference that InitFromDownload took.
        m_LegacyData->m_Download = nullptr;
        download->SetAudioClip(nullptr);
        download->Release();
    }
    SampleClip::CleanupBeforeDelete();
}

void AudioClip::AfterLoad(int32_t mode)
{
    SampleClip::AfterLoad(mode);
    // Runs after the base class has finished its own part. A mode of 0x20 skips the sound, and so
    // does 0x21, since only this bit is tested.
    if ((mode & kAfterLoadWithoutSound) == 0)
    {
        ReloadSound();
    }
}

template <class TransferT>
void AudioClip::Transfer(TransferT& transfer)
{
    // Reading and writing share this one list, so its order and the Align calls are the stored
    // layout. Moving, adding or dropping a line changes how existing binary data is read.
    SampleClip::Transfer(transfer);
    transfer.Transfer(m_LoadType, "m_LoadType");
    transfer.Transfer(m_Channels, "m_Channels");
    transfer.Transfer(m_Frequency, "m_Frequency");
    transfer.Transfer(m_BitsPerSample, "m_BitsPerSample");
    transfer.Transfer(m_Length, "m_Length");
    transfer.Transfer(m_IsTrackerFormat, "m_IsTrackerFormat");
    transfer.Align();
    transfer.Transfer(m_SubsoundIndex, "m_SubsoundIndex");
    transfer.Transfer(m_PreloadAudioData, "m_PreloadAudioData");
    transfer.Transfer(m_LoadInBackground, "m_LoadInBackground");
    transfer.Transfer(m_Legacy3D, "m_Legacy3D");
    transfer.Align();
    transfer.Transfer(m_Resource, "m_Resource");
    transfer.Transfer(m_CompressionFormat, "m_CompressionFormat");
    transfer.Align();
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(AudioClip)

bool AudioClip::ReloadSound()
{
    if (IsAudioDisabled())
    {
        return false;
    }
    // The old sound goes before the new one is made, so a failed reload leaves the clip silent
    // rather than on its former sound.
    m_Sound.Release();
    m_Sound = CreateSound();
    return m_Sound.IsValid();
}

// Chooses the clip's source in a fixed order: a download, then a byte queue, then a script reader,
// and otherwise the stored resource. Kit sounds made from a download or a queue are wrapped in a
// handle; the other two routes fill m_Sound directly and return it.
SoundHandle AudioClip::CreateSound()
{
    if (IsAudioDisabled())
    {
        return SoundHandle();
    }
    AudioManager& manager = *GetAudioManager();
    SoundManager& sounds = *manager.GetSoundManager();
    LegacyData* legacy = m_LegacyData.get();
    // While m_NeedsRecreate is set the script branch is out of reach. If there is neither a
    // download nor a queue source, control falls through to the resource load at the end.
    if (legacy != nullptr && legacy->m_NeedsRecreate)
    {
        if (legacy->m_Download != nullptr)
        {
            // A sound that is not streamed needs the whole file. At a progress of 0.5 the handle
            // comes back empty, and ReloadSound has to be called again once the progress is 1.
            if (!legacy->m_StreamDownload && legacy->m_Download->GetProgress() != 1.0f)
            {
                return SoundHandle();
            }
            VorlaMix::Sound* sound = manager.CreateSoundFromDownload(
                legacy->m_Download, legacy->m_AudioType, legacy->m_SoundFormat, m_Frequency, m_Channels,
                legacy->m_StreamDownload, legacy->m_KeepCompressed);
            return sound != nullptr ? sounds.GetHandleFromVorlaMixSound(sound, 0, GetInstanceID()) : SoundHandle();
        }
        if (legacy->m_QueuedAudioSource != nullptr)
        {
            // Joins the set before the sound exists, because the kit may read through the callback
            // while it is still creating the sound, and a clip outside the set is turned away.
            AddKitReadClip(*this);
            VorlaMix::Sound* sound = manager.CreateUserStreamSound(*this);
            return sound != nullptr ? sounds.GetHandleFromVorlaMixSound(sound, 0, GetInstanceID()) : SoundHandle();
        }
    }
    else if (legacy != nullptr && legacy->m_IsScriptGenerated)
    {
        VORLAMIX_CREATESOUNDEXINFO exinfo;
        // Fields that are not set below must read as zero rather than as whatever was on the
        // stack.
        std::memset(&exinfo, 0, sizeof(exinfo));
        exinfo.cbsize = sizeof(exinfo);
        // Length in bytes, at four bytes for each float: 2 channels of 44100 samples give 2 *
        // 44100 * 4 = 352800.
        exinfo.length = static_cast<unsigned int>(m_Channels) * static_cast<unsigned int>(legacy->m_SampleCount) * 4u;
        exinfo.numchannels = m_Channels;
        exinfo.defaultfrequency = m_Frequency;
        exinfo.format = static_cast<VORLAMIX_SOUND_FORMAT>(legacy->m_SoundFormat);
        exinfo.suggestedsoundtype = static_cast<VORLAMIX_SOUND_TYPE>(legacy->m_AudioType);
        exinfo.pcmreadcallback = &AudioClip::ScriptPCMReadCallback;
        exinfo.pcmsetposcallback = &AudioClip::ScriptPCMSetPositionCallback;
        const VORLAMIX_MODE mode = VORLAMIX_OPENUSER | VORLAMIX_SOFTWARE | VORLAMIX_3D | VORLAMIX_LOOP_NORMAL |
                                   (legacy->m_Stream ? VORLAMIX_CREATESTREAM : VORLAMIX_CREATESAMPLE);
        // As with the byte queue, the clip must be in the set before createSound can call the
        // reader.
        AddKitReadClip(*this);
        LogKitFailure(sounds.createSound(GetName(), mode, &exinfo, m_Sound, 0, GetInstanceID()), __LINE__,
                      "GetSoundManager()->createSound(GetName(), mode, &exinfo, m_Sound, 0, this)");
        return m_Sound;
    }
    LoadSoundFromResource();
    return m_Sound;
}

// Seconds. Without legacy data the stored length is the answer; with it the live sound is asked.
float AudioClip::GetLength() const
{
    if (IsAudioDisabled() || m_LegacyData == nullptr)
    {
        return m_Length;
    }
    if (m_LegacyData->m_QueuedAudioSource != nullptr)
    {
        // A byte queue has no known end, so its length is reported as zero.
        return 0.0f;
    }
    // The sound reports milliseconds: 1500 becomes 1.5.
    return m_Sound->GetLengthMS() * 0.001f;
}

uint32_t AudioClip::GetFrequency() const
{
    if (IsAudioDisabled() || m_LegacyData == nullptr)
    {
        return static_cast<uint32_t>(m_Frequency);
    }
    const float frequency = m_Sound->GetFrequency();
    // Converting a NaN, an infinity or a negative float below zero to an unsigned integer is
    // undefined in C++, so such values become 0 before the cast.
    return std::isfinite(frequency) && frequency > 0.0f ? static_cast<uint32_t>(frequency) : 0u;
}

// Creates the data at the first call, and that alone changes the clip: from then on GetLength and
// GetFrequency ask the sound instead of returning the stored values. Code that only wants to look
// should test m_LegacyData.
AudioClip::LegacyData* AudioClip::GetLegacyData()
{
    if (m_LegacyData == nullptr)
    {
        m_LegacyData = std::make_unique<LegacyData>();
    }
    return m_LegacyData.get();
}

// Attaches a download, a byte-queue source or both, and makes the sound. When both are given
// CreateSound prefers the download. False is returned only for a refused audio type, before the
// download is attached; true does not promise that a sound exists yet.
bool AudioClip::InitFromDownload(WWW* download, void* queuedAudioSource, bool stream, bool keepCompressed,
                                 int audioType)
{
    LegacyData& legacy = *GetLegacyData();
    if (download != nullptr)
    {
        const char* url = download->GetURL() != nullptr ? download->GetURL() : "";
        const EngineString extension = GetLowerCaseURLExtension(url);
        // A type given by the caller wins; 0 asks for the one that the URL's extension names.
        if (audioType == 0)
        {
            audioType = GetAudioTypeFromExtension(extension);
        }
        legacy.m_AudioType = audioType;
        if (audioType == kAudioTypeUnknown)
        {
            ErrorStringObject(
                FormatString("Unable to determine the audio type from the URL (%s) . Please specify the type.", url)
                    .c_str(),
                GetInstanceID());
            return false;
        }
        if (stream && IsTrackerType(audioType))
        {
            ErrorStringObject(kTrackerStreamError, GetInstanceID());
            return false;
        }
        // Refused whether or not stream is set.
        if (audioType == kAudioTypeOggVorbis)
        {
            ErrorStringObject(
                FormatString("Streaming of '%s' on this platform is not supported", extension.c_str()).c_str(),
                GetInstanceID());
            return false;
        }
        legacy.m_Download = download;
        download->SetAudioClip(this);
        // The clip's own reference, held until CleanupBeforeDelete.
        download->Retain();
        legacy.m_NeedsRecreate = true;
        legacy.m_StreamDownload = stream;
        legacy.m_KeepCompressed = keepCompressed;
        {
            // The scope ends before ReloadSound, so the queue's mutex is not held while the kit
            // creates the sound.
            ScopedMutexLock lock(GetAudioClipQueueMutex());
            legacy.m_QueuedData.reserve(kDownloadQueueReserve);
        }
        // The result is ignored on purpose of the flow: an unfinished download gives no sound yet,
        // and the set-up still counts as done.
        ReloadSound();
    }
    // Also runs with null, which drops a source set by an earlier call.
    legacy.m_QueuedAudioSource = queuedAudioSource;
    if (queuedAudioSource != nullptr)
    {
        legacy.m_NeedsRecreate = true;
        ReloadSound();
    }
    return true;
}

void* AudioClip::GetQueuedAudioSource() const
{
    if (IsAudioDisabled() || m_LegacyData == nullptr)
    {
        return nullptr;
    }
    return m_LegacyData->m_QueuedAudioSource;
}

// Takes size bytes from the front of the queue or nothing at all: with 100 bytes queued, a request
// for 128 returns false and leaves the 100 in place for a later try.
bool AudioClip::GetQueuedAudioData(void** buffer, unsigned int size)
{
    if (IsAudioDisabled())
    {
        return false;
    }
    if (m_LegacyData == nullptr)
    {
        ErrorStringObject(FormatString(kNonLegacyError, kQueuedDataText).c_str(), GetInstanceID());
        return false;
    }
    ScopedMutexLock lock(GetAudioClipQueueMutex());
    std::vector<uint8_t>& queue = m_LegacyData->m_QueuedData;
    if (queue.size() < size)
    {
        return false;
    }
    // A request for no bytes succeeds without a copy, since an empty vector's data pointer may be
    // null.
    if (size > 0)
    {
        std::memcpy(*buffer, queue.data(), size);
        // The remaining bytes move to the front, so a read costs more the longer the backlog is.
        queue.erase(queue.begin(), queue.begin() + size);
    }
    return true;
}

// Appends at the end while reads take from the front, so bytes come out in the order they were
// queued. A clip without legacy data gets it here.
void AudioClip::QueueAudioData(const void* data, size_t size)
{
    LegacyData& legacy = *GetLegacyData();
    ScopedMutexLock lock(GetAudioClipQueueMutex());
    const auto* bytes = static_cast<const uint8_t*>(data);
    legacy.m_QueuedData.insert(legacy.m_QueuedData.end(), bytes, bytes + size);
}

VORLAMIX_RESULT AudioClip::pcmread(VORLAMIX_SOUND* sound, void* data, unsigned int size)
{
    void* userData = nullptr;
    if (sound != nullptr)
    {
        VorlaMix::FromHandle(sound)->getUserData(&userData);
    }
    if (userData == nullptr)
    {
        return VORLAMIX_ERR_FILE_NOTFOUND;
    }
    // The user data is taken as the clip itself, whereas the script callbacks go through a sound
    // record. The pointer may be stale, so it is only compared with the set until the check below
    // has passed.
    auto* clip = static_cast<AudioClip*>(userData);
    ScopedMutexLock live(GetKitReadClips().mutex);
    if (!IsKitReadClip(clip))
    {
        return VORLAMIX_ERR_NOTREADY;
    }
    // Only adds a message: GetQueuedAudioData fails for the same clip, and the answer is not
    // ready.
    if (clip->m_LegacyData == nullptr)
    {
        ErrorStringObject(FormatString(kNonLegacyError, kPcmReadText).c_str(), clip->GetInstanceID());
    }
    return clip->GetQueuedAudioData(&data, size) ? VORLAMIX_OK : VORLAMIX_ERR_NOTREADY;
}

VORLAMIX_RESULT AudioClip::ScriptPCMReadCallback(VORLAMIX_SOUND* sound, void* data, unsigned int size)
{
    // A deleting thread holds the object lock while it waits for the set's mutex at the clip's
    // clean-up, so the callback takes them in that order too, and keeps the object lock while the
    // script runs, which may make objects. The kit's loader calls this holding its own lock, which a
    // thread deleting objects may wait for when it releases the clip's sound: a busy object lock
    // answers not ready, and the loader asks again at its next step instead of waiting.
    const TriedObjectCreationLock objects;
    if (!objects.IsHeld())
    {
        return VORLAMIX_ERR_NOTREADY;
    }
    // The object lock is already held, so the clip found here cannot be deleted by a thread
    // holding that lock before the set is checked.
    AudioClip* clip = ClipOfTaggedSound(sound);
    ScopedMutexLock live(GetKitReadClips().mutex);
    if (!IsKitReadClip(clip))
    {
        return VORLAMIX_ERR_FILE_EOF;
    }
    if (clip->m_LegacyData == nullptr)
    {
        ErrorStringObject(FormatString(kNonLegacyError, kScriptReadText).c_str(), clip->GetInstanceID());
        return VORLAMIX_ERR_FILE_EOF;
    }
    // The kit calls from its own threads, and script code needs the thread attached for as long as
    // it runs.
    ScopedScriptingThreadAttach attach;
    if (!attach.IsUsable())
    {
        // This and the later early exits answer OK without writing to data.
        return VORLAMIX_OK;
    }
    AudioManager* manager = GetAudioManager();
    if (manager == nullptr)
    {
        return VORLAMIX_OK;
    }
    ScriptCallbackBuffer& buffer = manager->GetScriptCallbackBuffer();
    // The array belongs to the manager and is shared, so the mutex is held from fetching it until
    // its floats have been copied out.
    ScopedMutexLock lock(buffer.GetPCMMutex());
    // The kit counts bytes and the script counts floats: 4096 bytes ask for 1024 floats.
    const int32_t count = static_cast<int32_t>(size / 4);
    ScriptingArrayPtr array = buffer.GetPCMArray(count);
    ScriptingObjectPtr target = GetOrCreateScriptingWrapper(clip);
    if (array == nullptr || target == nullptr || clip->m_LegacyData->m_ReaderMethod == nullptr)
    {
        return VORLAMIX_OK;
    }
    ScriptingInvocation invocation(clip->m_LegacyData->m_ReaderMethod);
    invocation.object = target;
    invocation.AddArray(array);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    if (exception != nullptr)
    {
        // A script exception is logged against the clip and the array is not copied; the kit is
        // not told of a failure.
        LogScriptingException(exception, clip->GetInstanceID(), nullptr);
        return VORLAMIX_OK;
    }
    // Only whole floats of the array: a size that is not a multiple of 4 leaves its last bytes.
    const int32_t length = std::min(count, GetScriptingArrayLength(array));
    // An array without elements has no element 0 whose address could be taken.
    if (length > 0)
    {
        std::memcpy(data, GetScriptingArrayElementPtr(array, 0, sizeof(float)),
                    static_cast<size_t>(length) * sizeof(float));
    }
    return VORLAMIX_OK;
}

VORLAMIX_RESULT AudioClip::ScriptPCMSetPositionCallback(VORLAMIX_SOUND* sound, int, unsigned int position,
                                                        VORLAMIX_TIMEUNIT)
{
    // Takes the locks as the reader does, and like it answers not ready on a busy object lock.
    const TriedObjectCreationLock objects;
    if (!objects.IsHeld())
    {
        return VORLAMIX_ERR_NOTREADY;
    }
    AudioClip* clip = ClipOfTaggedSound(sound);
    ScopedMutexLock live(GetKitReadClips().mutex);
    if (!IsKitReadClip(clip))
    {
        // A clip that has left the set cannot be moved, so the kit hears that the seek failed.
        return VORLAMIX_ERR_FILE_COULDNOTSEEK;
    }
    if (clip->m_LegacyData == nullptr)
    {
        ErrorStringObject(FormatString(kNonLegacyError, kScriptSetPositionText).c_str(), clip->GetInstanceID());
        return VORLAMIX_ERR_FILE_COULDNOTSEEK;
    }
    ScopedScriptingThreadAttach attach;
    if (!attach.IsUsable())
    {
        return VORLAMIX_OK;
    }
    ScriptingObjectPtr target = GetOrCreateScriptingWrapper(clip);
    // The set-position method is optional; without one the seek is accepted and the script hears
    // nothing of it.
    if (target == nullptr || clip->m_LegacyData->m_SetPositionMethod == nullptr)
    {
        return VORLAMIX_OK;
    }
    ScriptingInvocation invocation(clip->m_LegacyData->m_SetPositionMethod);
    invocation.object = target;
    invocation.AddInt(static_cast<int32_t>(position));
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    if (exception != nullptr)
    {
        LogScriptingException(exception, clip->GetInstanceID(), nullptr);
    }
    return VORLAMIX_OK;
}

// Compares exactly, so the extension must be in lower case and without its dot: "mp3" is found,
// "MP3" gives kAudioTypeUnknown. GetLowerCaseURLExtension provides the right case.
int GetAudioTypeFromExtension(const EngineString& extension)
{
    struct Entry
    {
        const char* extension;
        int type;
    };

    static constexpr Entry kTypes[] = {{"ogg", kAudioTypeOggVorbis}, {"mp2", kAudioTypeMPEG}, {"mp3", kAudioTypeMPEG},
                                       {"wav", kAudioTypeWAV},       {"it", kAudioTypeIT},    {"xm", kAudioTypeXM},
                                       {"s3m", kAudioTypeS3M},       {"mod", kAudioTypeMOD}};
    for (const Entry& entry : kTypes)
    {
        if (extension == entry.extension)
        {
            return entry.type;
        }
    }
    return kAudioTypeUnknown;
}

// Leaves out Ogg Vorbis to match InitFromDownload, which refuses that type.
bool IsStreamableURLExtension(const EngineString& extension)
{
    const int type = GetAudioTypeFromExtension(extension);
    return type != kAudioTypeUnknown && type != kAudioTypeOggVorbis;
}

EngineString GetLowerCaseURLExtension(const char* url)
{
    // A null URL is read as empty text. Lower case is needed because the type table is compared
    // exactly.
    return EngineString(GetPathNameExtension(url != nullptr ? url : "").ToLower().c_str());
}

VORLAMIX_RESULT WWWFileOpen(const char* name, int, unsigned int* filesize, void** handle, void** userdata)
{
    // The name is no path: it carries the address of the download itself, cast to a character
    // pointer.
    auto* download = reinterpret_cast<WWW*>(const_cast<char*>(name));
    if (download == nullptr || handle == nullptr || userdata == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    size_t downloaded = 0;
    float progress = 0.0f;
    {
        // Size and progress are read under one lock so that both describe the same moment; the
        // estimate below divides one by the other.
        PartialDataLock lock(*download);
        downloaded = download->GetPartialSize();
        progress = download->GetProgress();
    }
    // Without a positive progress the total cannot be estimated yet, so the open waits like one
    // that has no byte.
    if (downloaded == 0 || !(progress > 0.0f))
    {
        return VORLAMIX_ERR_NOTREADY;
    }
    // Scales the bytes so far up to the whole: 25000 bytes at a progress of 0.25 give 4 * 25000 =
    // 100000.
    const double estimate = (1.0 / static_cast<double>(progress)) * static_cast<double>(downloaded);
    // Casting a double beyond the 32-bit range would be undefined, so a very large estimate stops
    // at the highest value.
    const uint32_t estimatedSize = estimate >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(estimate);
    // Without exceptions, so that running out of memory becomes an error code rather than a throw
    // through the kit.
    auto* file = new (std::nothrow) DownloadFile{download, 0, estimatedSize};
    if (file == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    if (filesize != nullptr)
    {
        *filesize = estimatedSize;
    }
    // The open file keeps the download alive: the kit may close a streamed sound only after the
    // clip that made it has let go of the download.
    download->Retain();
    *handle = download;
    *userdata = file;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT WWWFileClose(void* handle, void* userdata)
{
    if (handle == nullptr || userdata == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    auto* file = static_cast<DownloadFile*>(userdata);
    if (file->download != nullptr)
    {
        // Gives back the reference taken at opening. It comes before the delete because the
        // pointer lives in the file record.
        file->download->Release();
    }
    delete file;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT WWWFileRead(void* handle, void* buffer, unsigned int sizebytes, unsigned int* bytesread, void* userdata)
{
    auto* file = static_cast<DownloadFile*>(userdata);
    if (handle == nullptr || file == nullptr || file->download == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    WWW& download = *file->download;
    PartialDataLock lock(download);
    const size_t downloaded = download.GetPartialSize();
    // Keeps the unsigned subtraction below from wrapping round when fewer bytes are present than
    // the position assumes.
    if (downloaded < file->position)
    {
        return VORLAMIX_ERR_NOTREADY;
    }
    // Takes what is there, up to the size asked for. With 1000 bytes downloaded, position 900 and
    // a request for 256, 100 bytes are copied, the position becomes 1000 and the answer is end of
    // file.
    const size_t n = std::min<size_t>(downloaded - file->position, sizebytes);
    if (n > 0 && buffer != nullptr)
    {
        std::memcpy(buffer, download.GetPartialData() + file->position, n);
    }
    file->position += static_cast<uint32_t>(n);
    if (bytesread != nullptr)
    {
        *bytesread = static_cast<unsigned int>(n);
    }
    return n < sizebytes ? VORLAMIX_ERR_FILE_EOF : VORLAMIX_OK;
}

VORLAMIX_RESULT WWWFileSeek(void* handle, unsigned int pos, void* userdata)
{
    auto* file = static_cast<DownloadFile*>(userdata);
    if (handle == nullptr || file == nullptr || file->download == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    size_t downloaded = 0;
    {
        PartialDataLock lock(*file->download);
        downloaded = file->download->GetPartialSize();
    }
    // The target must lie within the bytes already downloaded and within the size estimated at
    // opening; standing exactly at the end of the downloaded bytes is allowed. A refused seek
    // leaves the position unchanged.
    if (pos > downloaded || pos > file->estimatedSize)
    {
        return VORLAMIX_ERR_FILE_COULDNOTSEEK;
    }
    file->position = pos;
    return VORLAMIX_OK;
}

namespace
{
template <class Visit>
void ForEachLoadedClip(Visit visit)
{
    // The clips are gathered as plain pointers before the first visit, so a visit must not delete
    // clips.
    std::vector<Object*> clips;
    FindObjectsOfClass(AudioClip::kClassID, &clips, false);
    for (Object* object : clips)
    {
        visit(*static_cast<AudioClip*>(object));
    }
}
} // namespace

void ReloadAllClipSounds()
{
    // Results are ignored, so a clip that cannot make its sound does not stop the others.
    ForEachLoadedClip([](AudioClip& clip) { clip.ReloadSound(); });
}

void ReleaseAllClipSounds()
{
    ForEachLoadedClip([](AudioClip& clip) { clip.ReleaseSound(); });
}

void RegisterAudioClipClasses()
{
    RegisterClassImplementation(
        SampleClip::kClassID,
        ClassImplementation{&ProduceObject<SampleClip>, int32_t(sizeof(SampleClip)), nullptr, nullptr, nullptr});
    RegisterClassImplementation(
        AudioClip::kClassID,
        ClassImplementation{&ProduceObject<AudioClip>, int32_t(sizeof(AudioClip)), nullptr, nullptr, nullptr});
    // The audio system reaches the two loops above through these pointers, so they are available
    // to it only once this function has run.
    AudioSystemSteps& steps = GetAudioSystemSteps();
    steps.reloadClipSounds = &ReloadAllClipSounds;
    steps.releaseClipSounds = &ReleaseAllClipSounds;
}

// The body of Transfer stands in this source file, so the versions that others link against have
// to be made here. A further transfer type needs its own line.
template void AudioClip::Transfer(BinaryWriteTransfer&);
template void AudioClip::Transfer(BinaryReadTransfer&);
template void AudioClip::Transfer(SwappedReadTransfer&);
template void AudioClip::Transfer(SafeReadTransfer&);
template void AudioClip::Transfer(TypeTreeTransfer&);
template void AudioClip::Transfer(RemapTransfer&);
