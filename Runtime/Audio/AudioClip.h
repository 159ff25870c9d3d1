#pragma once

#include "Runtime/Audio/Kit/VorlaMixTypes.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Files/StreamedResource.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>
#include <memory>
#include <vector>

class Mutex;
class WWW;

// The base of the sound asset: the description of the encoded audio, its sound handle and the
// on-demand load state. Main thread only.
class SampleClip : public NamedObject, public SoundManagerClip
{
public:
    static constexpr int32_t kClassID = 271;

    explicit SampleClip(MemLabelIdentifier label);

    void CleanupBeforeDelete() override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    // 0 without a sound or with audio disabled.
    virtual int GetLoadState() const;

    // Loads the data of a clip that is neither preloaded nor loaded on demand already.
    bool LoadAudioData();
    // Drops the data that LoadAudioData loaded.
    bool UnloadAudioData() override;
    // Opens the kit sound of a clip whose audio lies in a resource file.
    void LoadSoundFromResource();
    // The kit mode and handle flags a resource clip opens its sound with; false for an unknown load
    // type. Reports a tracker clip that asks for background loading, which is loaded blocking.
    bool ChooseSoundMode(VORLAMIX_MODE& mode, uint32_t& extra) const;
    // A new channel on the clip's sound; a non-zero `startTime` is the kit's DSP clock at which it
    // starts.
    SoundChannel CreateChannel(bool paused, uint64_t startTime);

    void ReleaseSound() { m_Sound.Release(); }

    // Re-reads the clip from its serialized file, which makes its sound again.
    void ReloadFromDisk() override;

    bool GetPreloadAudioData() const override { return m_PreloadAudioData; }

    bool WasLoadedByScript() const override { return m_LoadedOnDemand; }

    SoundHandleInstance* GetSoundRecord() const override { return m_Sound.GetInstance(); }

    const SoundHandle& GetSound() const { return m_Sound; }

    // The description, public for the data builder and tests.
    int32_t m_LoadType = 0;
    int32_t m_Channels = 0;
    int32_t m_Frequency = 0;
    int32_t m_BitsPerSample = 0;
    float m_Length = 0.0f;
    bool m_IsTrackerFormat = false;
    int32_t m_SubsoundIndex = 0;
    bool m_PreloadAudioData = true;
    bool m_LoadInBackground = false;
    bool m_Legacy3D = false;
    StreamedResource m_Resource;
    int32_t m_CompressionFormat = 0;

protected:
    ~SampleClip() override;

    SoundHandle m_Sound;
    bool m_LoadedOnDemand = false;
};

// Kit sound types the URL rule knows.
enum AudioClipSoundType : int
{
    kAudioTypeUnknown = 0,
    kAudioTypeIT = 10,
    kAudioTypeMOD = 12,
    kAudioTypeMPEG = 13,
    kAudioTypeOggVorbis = 14,
    kAudioTypeRaw = 16,
    kAudioTypeS3M = 17,
    kAudioTypeWAV = 20,
    kAudioTypeXM = 21,
};

// The stored sound asset. Besides clips read from a resource file it serves clips made from a web
// download, script-generated clips and queued-audio clips, all through its legacy record.
class AudioClip final : public SampleClip
{
public:
    static constexpr int32_t kClassID = 83;

    struct LegacyData
    {
        int32_t m_AudioType = 0;
        int32_t m_SoundFormat = 0;
        // Guarded by GetAudioClipQueueMutex().
        std::vector<uint8_t> m_QueuedData;
        bool m_IsScriptGenerated = false;
        int32_t m_SampleCount = 0;
        bool m_Stream = true;
        WWW* m_Download = nullptr;
        bool m_NeedsRecreate = false;
        void* m_QueuedAudioSource = nullptr;
        ScriptingMethodPtr m_ReaderMethod = nullptr;
        ScriptingMethodPtr m_SetPositionMethod = nullptr;
        bool m_StreamDownload = false;
        bool m_KeepCompressed = false;
    };

    explicit AudioClip(MemLabelIdentifier label);

    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;

    void AfterRead() override {}

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    bool ReloadSound();
    SoundHandle CreateSound();
    float GetLength() const;
    uint32_t GetFrequency() const;

    int32_t GetCompressionFormat() const { return m_CompressionFormat; }

    LegacyData* GetLegacyData();

    const LegacyData* FindLegacyData() const { return m_LegacyData.get(); }

    bool InitFromDownload(WWW* download, void* queuedAudioSource, bool stream, bool keepCompressed, int audioType);
    void* GetQueuedAudioSource() const;
    bool GetQueuedAudioData(void** buffer, unsigned int size);
    // Appends bytes to the queue that a queued-audio clip plays.
    void QueueAudioData(const void* data, size_t size);

    static VORLAMIX_RESULT pcmread(VORLAMIX_SOUND* sound, void* data, unsigned int size);
    static VORLAMIX_RESULT ScriptPCMReadCallback(VORLAMIX_SOUND* sound, void* data, unsigned int size);
    static VORLAMIX_RESULT ScriptPCMSetPositionCallback(VORLAMIX_SOUND* sound, int subsound, unsigned int position,
                                                        VORLAMIX_TIMEUNIT timeUnit);

protected:
    ~AudioClip() override;

private:
    void FreeLegacyData();

    std::unique_ptr<LegacyData> m_LegacyData;
};

VORLA_PPTR_TYPE_STRING(AudioClip, "AudioClip")

// Guards every clip's queue; recursive, process-wide.
Mutex& GetAudioClipQueueMutex();

int GetAudioTypeFromExtension(const EngineString& extension);
bool IsStreamableURLExtension(const EngineString& extension);
// The lower-cased extension of the last path component of a URL.
EngineString GetLowerCaseURLExtension(const char* url);

// The file callbacks that read a web download while it arrives; the kit passes the download as the
// file name.
VORLAMIX_RESULT WWWFileOpen(const char* name, int unicode, unsigned int* filesize, void** handle, void** userdata);
VORLAMIX_RESULT WWWFileClose(void* handle, void* userdata);
VORLAMIX_RESULT WWWFileRead(void* handle, void* buffer, unsigned int sizebytes, unsigned int* bytesread,
                            void* userdata);
VORLAMIX_RESULT WWWFileSeek(void* handle, unsigned int pos, void* userdata);

// Registers SampleClip and AudioClip with their factories.
void RegisterAudioClipClasses();
// The clip entries of the kit's reset and shutdown.
void ReloadAllClipSounds();
void ReleaseAllClipSounds();
