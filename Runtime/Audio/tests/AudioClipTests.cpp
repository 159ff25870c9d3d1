// The sound asset over the pull kit: the mode a resource clip opens with, on-demand loading, the
// start delay, the byte queue, the URL rule, the download file callbacks and clips that play from
// a resource file and from a finished download.
#include "Platform/Audio/SoundBank.h"
#include "Platform/Audio/VorlaMixKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Manager/AudioModule.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Audio/sound/tests/SoundTestFiles.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Web/WWW.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace
{
using namespace SoundTestFiles;

// A download whose bytes, progress and URL the test sets; counts its lock pairs.
class DownloadDouble final : public WWW
{
public:
    DownloadDouble()
        : WWW(false, Hash128(), 0)
    {
    }

    const uint8_t* GetData() override { return bytes.data(); }

    const uint8_t* GetPartialData() override { return bytes.data(); }

    size_t GetSize() override { return bytes.size(); }

    size_t GetPartialSize() override { return bytes.size(); }

    double GetETA() override { return 0.0; }

    void LockPartialData() override { ++locks; }

    void UnlockPartialData() override { --locks; }

    void Cancel() override {}

    float GetProgress() override { return progress; }

    float GetUploadProgress() override { return 1.0f; }

    const char* GetURL() override { return url.c_str(); }

    const char* GetResponseHeaders() override { return ""; }

    bool IsDone() const override { return progress == 1.0f; }

    void WaitForWebStream() override {}

    int GetType() const override { return 1; }

    bool IsDownloadingDone() const override { return progress == 1.0f; }

    std::vector<uint8_t> bytes;
    float progress = 0.0f;
    std::string url = "file:///data/sound.wav";
    int locks = 0;
};

// A started audio manager in slot 3 and a WAV tone of 44100 Hz.
class AudioClipFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = static_cast<AudioManager*>(CreateObjectByClassID(AudioManager::kClassID, 0, kMemBaseObject));
        ASSERT_NE(manager, nullptr);
        SetManagerBySlot(kAudioManagerSlot, manager);
        manager->AfterLoad(0);
        ASSERT_NE(GetSoundManager(), nullptr);
        wavBytes = WavBytes(Tone(8820), 44100);
        wavPath = WriteFile("audio-clip.wav", wavBytes);
    }

    void TearDown() override
    {
        for (AudioClip* clip : clips)
        {
            DeleteObjectNow(clip);
        }
        SetManagerBySlot(kAudioManagerSlot, nullptr);
        DeleteObjectNow(manager);
        std::remove(wavPath.c_str());
    }

    AudioClip& NewClip()
    {
        auto* clip = static_cast<AudioClip*>(CreateObjectByClassID(AudioClip::kClassID, 0, kMemBaseObject));
        EXPECT_NE(clip, nullptr);
        clips.push_back(clip);
        return *clip;
    }

    AudioClip& NewResourceClip(bool preload)
    {
        AudioClip& clip = NewClip();
        clip.m_Resource = Resource(wavPath);
        clip.m_Channels = 1;
        clip.m_Frequency = 44100;
        clip.m_Length = 0.2f;
        clip.m_PreloadAudioData = preload;
        return clip;
    }

    // The loudest sample of `frames` rendered frames.
    float RenderPeak(uint32_t frames)
    {
        std::vector<float> out(size_t(frames) * 2);
        EXPECT_EQ(VorlaMix::PullRender(manager->GetVorlaMixSystem(), out.data(), frames), VORLAMIX_OK);
        float peak = 0.0f;
        for (float sample : out)
        {
            peak = std::max(peak, std::fabs(sample));
        }
        return peak;
    }

    static void Start(SoundChannel& channel)
    {
        ASSERT_NE(channel.operator->(), nullptr);
        channel->m_Paused = false;
        channel->UpdatePauseState();
    }

    AudioManager* manager = nullptr;
    std::vector<AudioClip*> clips;
    std::vector<uint8_t> wavBytes;
    std::string wavPath;
};

TEST_F(AudioClipFixture, ResourceClipsChooseTheirModeByLoadTypeCompressionAndBackgroundLoading)
{
    struct Case
    {
        const char* what;
        int loadType;
        int compression;
        int channels;
        bool tracker;
        bool background;
        VORLAMIX_MODE mode;
        uint32_t extra;
    };

    const Case cases[] = {
        {"decompressed", 0, 0, 1, false, false, 0x152, 0},
        {"compressed in memory", 1, 0, 1, false, false, 0x252, 0},
        {"streamed", 2, 0, 1, false, false, 0xD2, 2},
        {"decompressed in the background", 0, 0, 1, false, true, 0x10152, 0},
        {"compressed in the background", 1, 0, 1, false, true, 0x10252, 0},
        {"streamed in the background", 2, 0, 1, false, true, 0x100D2, 2},
        {"hardware format 4", 0, 4, 1, false, false, 0x132, 0},
        {"hardware format 5 compressed", 1, 5, 1, false, false, 0x232, 0},
        {"hardware format 4 streamed", 2, 4, 1, false, false, 0xB2, 2},
        {"tracker decompressed", 0, 0, 1, true, false, 0x4152, 0},
        {"tracker compressed", 1, 0, 1, true, false, 0x4252, 2},
        {"tracker streamed", 2, 0, 1, true, false, 0x40D2, 2},
        {"tracker in the background loads blocking", 0, 0, 1, true, true, 0x4152, 0},
        {"six channels compressed format 1 stream", 1, 1, 6, false, false, 0xD2, 2},
        {"six channels PCM stays compressed", 1, 0, 6, false, false, 0x252, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AudioClip& clip = NewClip();
        clip.m_LoadType = c.loadType;
        clip.m_CompressionFormat = c.compression;
        clip.m_Channels = c.channels;
        clip.m_IsTrackerFormat = c.tracker;
        clip.m_LoadInBackground = c.background;
        VORLAMIX_MODE mode = 0;
        uint32_t extra = 99;
        const std::string reports = CaptureReports([&] { EXPECT_TRUE(clip.ChooseSoundMode(mode, extra)); });
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(extra, c.extra);
        EXPECT_EQ(CountOccurrences(reports, "background loading of tracked music files is not supported"),
                  c.tracker && c.background ? 1u : 0u);
    }

    AudioClip& unknown = NewResourceClip(true);
    unknown.m_LoadType = 3;
    VORLAMIX_MODE mode = 0;
    uint32_t extra = 0;
    EXPECT_FALSE(unknown.ChooseSoundMode(mode, extra));
    unknown.ReloadSound();
    EXPECT_FALSE(unknown.GetSound().IsValid()) << "an unknown load type opens nothing";
}

TEST_F(AudioClipFixture, TheRecordKeepsEveryFieldThroughBinarySwappedAndCheckedReads)
{
    AudioClip& clip = NewClip();
    clip.SetName("tone");
    clip.m_LoadType = 2;
    clip.m_Channels = 2;
    clip.m_Frequency = 48000;
    clip.m_BitsPerSample = 16;
    clip.m_Length = 1.5f;
    clip.m_IsTrackerFormat = true;
    clip.m_SubsoundIndex = 3;
    clip.m_PreloadAudioData = false;
    clip.m_LoadInBackground = true;
    clip.m_Legacy3D = true;
    clip.m_Resource.m_Source = "sounds.resource";
    clip.m_Resource.m_Offset = 0x100000000ull;
    clip.m_Resource.m_Size = 4096;
    clip.m_CompressionFormat = 1;
    TypeTree tree;
    GenerateTypeTree(clip, "AudioClip", tree, 0);
    EXPECT_NE(TransferTest::DumpTree(tree).find("m_CompressionFormat"), std::string::npos);

    auto expectSame = [&](const AudioClip& read)
    {
        EXPECT_STREQ(read.GetName(), "tone");
        EXPECT_EQ(read.m_LoadType, 2);
        EXPECT_EQ(read.m_Channels, 2);
        EXPECT_EQ(read.m_Frequency, 48000);
        EXPECT_EQ(read.m_BitsPerSample, 16);
        EXPECT_EQ(read.m_Length, 1.5f);
        EXPECT_TRUE(read.m_IsTrackerFormat);
        EXPECT_EQ(read.m_SubsoundIndex, 3);
        EXPECT_FALSE(read.m_PreloadAudioData);
        EXPECT_TRUE(read.m_LoadInBackground);
        EXPECT_TRUE(read.m_Legacy3D);
        EXPECT_EQ(read.m_Resource, clip.m_Resource);
        EXPECT_EQ(read.m_CompressionFormat, 1);
    };

    const std::vector<uint8_t> bytes =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { clip.Transfer_BinaryWrite(t); });
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
    EXPECT_EQ(bytes.size() % 4, 0u) << "the record ends aligned";
    std::vector<uint8_t> swappedBytes = bytes;
    ASSERT_TRUE(SwapSerializedObjectBytes(tree, swappedBytes));

    AudioClip& binary = NewClip();
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { binary.Transfer_BinaryRead(t); });
    AudioClip& swapped = NewClip();
    TransferTest::Read<SwappedReadTransfer>(swappedBytes, kSwapEndianess,
                                            [&](auto& t) { swapped.Transfer_SwappedRead(t); });
    AudioClip& checked = NewClip();
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { checked.Transfer_SafeRead(t); });
    for (const AudioClip* read : {&binary, &swapped, &checked})
    {
        expectSame(*read);
    }
}

TEST_F(AudioClipFixture, AResourceClipReadBackPlaysItsToneThroughItsChannel)
{
    AudioClip& clip = NewResourceClip(true);
    clip.AfterLoad(kAfterLoadFromFile);
    ASSERT_TRUE(clip.GetSound().IsValid()) << "a preloaded clip opens its sound after loading";
    EXPECT_EQ(clip.GetLoadState(), kSoundLoaded);
    EXPECT_NEAR(clip.GetLength(), 0.2f, 1e-6f) << "without a legacy record the stored length";

    SoundChannel channel = clip.CreateChannel(true, 0);
    Start(channel);
    manager->Update();
    EXPECT_GT(RenderPeak(2048), 0.3f);
    unsigned int hi = 7, lo = 7;
    ASSERT_EQ(channel->getDelay(VORLAMIX_DELAYTYPE_DSPCLOCK_START, &hi, &lo), VORLAMIX_OK);
    EXPECT_EQ(hi, 0u);
    EXPECT_EQ(lo, 0u) << "start time 0 sets no delay";
    channel->Stop();

    SoundChannel delayed = clip.CreateChannel(true, (uint64_t(1) << 32) + 5);
    ASSERT_NE(delayed.operator->(), nullptr);
    ASSERT_EQ(delayed->getDelay(VORLAMIX_DELAYTYPE_DSPCLOCK_START, &hi, &lo), VORLAMIX_OK);
    EXPECT_EQ(hi, 1u);
    EXPECT_EQ(lo, 5u);
    delayed->Stop();

    clip.AfterLoad(kAfterLoadFromFile | 0x20);
    EXPECT_TRUE(clip.GetSound().IsValid()) << "bit 0x20 leaves the sound as it is";
}

TEST_F(AudioClipFixture, AClipInABankPlaysItsSubSoundAndComesBackAfterAKitReset)
{
    const std::vector<float> silence(4410, 0.0f);
    const VorlaMix::BankSubSound subSounds[] = {VorlaMix::MakePcm16SubSound(silence, 1, 44100),
                                                VorlaMix::MakePcm16SubSound(Tone(8820), 1, 44100)};
    const std::string bankPath = WriteFile("audio-clip.bank", VorlaMix::WriteSoundBank(subSounds));
    AudioClip& clip = NewResourceClip(true);
    clip.m_Resource = Resource(bankPath);
    clip.m_SubsoundIndex = 1;
    clip.AfterLoad(kAfterLoadFromFile);
    ASSERT_EQ(clip.GetLoadState(), kSoundLoaded);
    SoundChannel channel = clip.CreateChannel(true, 0);
    Start(channel);
    manager->Update();
    EXPECT_GT(RenderPeak(2048), 0.3f) << "the second sub-sound, not the silent first";
    channel->Stop();

    manager->ResetSoundSystem();
    EXPECT_TRUE(clip.GetSound().IsValid()) << "the reset opens every clip's sound again";
    EXPECT_EQ(clip.GetLoadState(), kSoundLoaded);
    std::remove(bankPath.c_str());
}

TEST_F(AudioClipFixture, OnDemandLoadingFollowsThePreloadFlagAndTheModifiedClipList)
{
    AudioClip& clip = NewResourceClip(false);
    clip.AfterLoad(kAfterLoadFromFile);
    EXPECT_FALSE(clip.GetSound().IsValid()) << "a clip that is not preloaded stays closed";
    EXPECT_EQ(clip.GetLoadState(), kSoundNoRecord);

    EXPECT_TRUE(clip.LoadAudioData());
    EXPECT_TRUE(clip.GetSound().IsValid());
    EXPECT_TRUE(clip.modifiedNode.IsLinked());
    EXPECT_FALSE(clip.LoadAudioData()) << "already loaded on demand";
    EXPECT_TRUE(clip.UnloadAudioData());
    EXPECT_FALSE(clip.GetSound().IsValid());
    EXPECT_FALSE(clip.modifiedNode.IsLinked());
    EXPECT_FALSE(clip.UnloadAudioData()) << "nothing loaded on demand any more";

    AudioClip& preloaded = NewResourceClip(true);
    EXPECT_FALSE(preloaded.LoadAudioData());
    const std::string reports = CaptureReports([&] { EXPECT_FALSE(preloaded.UnloadAudioData()); });
    EXPECT_NE(reports.find("Currently only clips that are not pre-loaded can be unloaded via UnloadAudioData()."),
              std::string::npos);

    // Leaving play mode unloads what a script loaded.
    ASSERT_TRUE(clip.LoadAudioData());
    GetSoundManager()->OnExitPlayMode();
    EXPECT_FALSE(clip.WasLoadedByScript());
    EXPECT_FALSE(clip.GetSound().IsValid());
}

TEST_F(AudioClipFixture, WithAudioDisabledTheClipAnswersItsStoredValues)
{
    AudioClip& clip = NewResourceClip(false);
    clip.m_Length = 3.5f;
    clip.m_Frequency = 22050;
    clip.GetLegacyData();
    manager->ShutdownSoundSystem();
    ASSERT_EQ(GetSoundManager(), nullptr);
    EXPECT_TRUE(clip.LoadAudioData());
    EXPECT_TRUE(clip.UnloadAudioData());
    EXPECT_FALSE(clip.CreateChannel(false, 0).IsValid());
    EXPECT_FALSE(clip.ReloadSound());
    EXPECT_FLOAT_EQ(clip.GetLength(), 3.5f);
    EXPECT_EQ(clip.GetFrequency(), 22050u);
    EXPECT_EQ(clip.GetLoadState(), kSoundNoRecord);
    void* buffer = nullptr;
    EXPECT_FALSE(clip.GetQueuedAudioData(&buffer, 0));
}

TEST_F(AudioClipFixture, TheQueueHandsOutOnlyWholeRequests)
{
    AudioClip& clip = NewClip();
    uint8_t out[16] = {};
    void* buffer = out;
    const std::string reports = CaptureReports([&] { EXPECT_FALSE(clip.GetQueuedAudioData(&buffer, 4)); });
    EXPECT_NE(reports.find("Trying to call bool AudioClip::GetQueuedAudioData(void **, unsigned int) on non-legacy "
                           "AudioClip!"),
              std::string::npos);

    const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    clip.QueueAudioData(bytes, sizeof(bytes));
    EXPECT_FALSE(clip.GetQueuedAudioData(&buffer, 16));
    EXPECT_EQ(clip.FindLegacyData()->m_QueuedData.size(), 10u) << "a short queue keeps its bytes";
    EXPECT_TRUE(clip.GetQueuedAudioData(&buffer, 4));
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0, 1, 2, 3}));
    EXPECT_EQ(clip.FindLegacyData()->m_QueuedData, (std::vector<uint8_t>{4, 5, 6, 7, 8, 9}));
}

TEST_F(AudioClipFixture, AQueuedAudioClipStreamsItsQueueAndHasNoLength)
{
    AudioClip& clip = NewClip();
    int source = 0;
    ASSERT_TRUE(clip.InitFromDownload(nullptr, &source, false, false, 0));
    ASSERT_TRUE(clip.GetSound().IsValid()) << "a queued-audio clip makes its user stream at once";
    EXPECT_EQ(clip.GetQueuedAudioSource(), &source);
    EXPECT_FLOAT_EQ(clip.GetLength(), 0.0f);

    std::vector<int16_t> samples(22050, 16000);
    clip.QueueAudioData(samples.data(), samples.size() * sizeof(int16_t));
    SoundChannel channel = clip.CreateChannel(true, 0);
    Start(channel);
    manager->Update();
    EXPECT_GT(RenderPeak(4096), 0.2f) << "the queued samples reach the mix";
    channel->Stop();
}

TEST(AudioClipURLTypes, ExtensionsGiveTheKitTypeAndStreamability)
{
    struct Case
    {
        const char* url;
        int type;
        bool streamable;
    };

    for (const Case& c :
         {Case{"http://host/a/song.MP3", 13, true}, Case{"file:///x/a.mp2", 13, true},
          Case{"file:///x/a.wav", 20, true}, Case{"file:///x/a.ogg", 14, false}, Case{"file:///x/a.xm", 21, true},
          Case{"file:///x/a.It", 10, true}, Case{"file:///x/a.s3m", 17, true}, Case{"file:///x/a.mod", 12, true},
          Case{"file:///x/a.mp4", 0, false}, Case{"file:///x.y/noextension", 0, false}})
    {
        SCOPED_TRACE(c.url);
        const EngineString extension = GetLowerCaseURLExtension(c.url);
        EXPECT_EQ(GetAudioTypeFromExtension(extension), c.type);
        EXPECT_EQ(IsStreamableURLExtension(extension), c.streamable);
        AudioModule module;
        EXPECT_EQ(module.IsStreamableURL(c.url), c.streamable);
    }
}

TEST_F(AudioClipFixture, DownloadsOfUnplayableTypesAreRefusedWithTheirMessage)
{
    struct Case
    {
        const char* url;
        bool stream;
        const char* message;
    };

    for (const Case& c : {
             Case{"http://host/song", false,
                  "Unable to determine the audio type from the URL (http://host/song) . Please specify the type."},
             Case{"http://host/film.mp4", false,
                  "Unable to determine the audio type from the URL (http://host/film.mp4) . Please specify the type."},
             Case{"http://host/tune.xm", true, "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime"},
             Case{"http://host/a.ogg", true, "Streaming of 'ogg' on this platform is not supported"},
             Case{"http://host/a.OGG", false, "Streaming of 'ogg' on this platform is not supported"},
         })
    {
        SCOPED_TRACE(c.url);
        auto* download = new DownloadDouble();
        download->url = c.url;
        AudioModule module;
        AudioClip* clip = nullptr;
        const std::string reports =
            CaptureReports([&] { clip = module.CreateClipFromDownload(download, c.stream, false, 0); });
        EXPECT_EQ(clip, nullptr);
        EXPECT_NE(reports.find(c.message), std::string::npos) << reports;
        EXPECT_EQ(download->GetAudioClip(), nullptr);
        download->Release();
    }
}

TEST(AudioClipDownloadFile, CallbacksReadOnlyTheDownloadedBytes)
{
    DownloadDouble download;
    download.bytes.resize(1000);
    for (size_t i = 0; i < download.bytes.size(); ++i)
    {
        download.bytes[i] = uint8_t(i);
    }
    download.progress = 0.25f;
    const char* name = reinterpret_cast<const char*>(static_cast<WWW*>(&download));
    unsigned int size = 0;
    void* handle = nullptr;
    void* user = nullptr;
    ASSERT_EQ(WWWFileOpen(name, 0, &size, &handle, &user), VORLAMIX_OK);
    EXPECT_EQ(size, 4000u) << "the size is estimated from the progress";
    EXPECT_EQ(WWWFileSeek(handle, 1001, user), VORLAMIX_ERR_FILE_COULDNOTSEEK);
    ASSERT_EQ(WWWFileSeek(handle, 500, user), VORLAMIX_OK);
    std::vector<uint8_t> buffer(600, 0xEE);
    unsigned int read = 0;
    EXPECT_EQ(WWWFileRead(handle, buffer.data(), 600, &read, user), VORLAMIX_ERR_FILE_EOF);
    EXPECT_EQ(read, 500u);
    EXPECT_EQ(buffer[0], uint8_t(500));
    EXPECT_EQ(buffer[499], uint8_t(999));
    EXPECT_EQ(buffer[500], 0xEE) << "nothing past the downloaded bytes";
    download.bytes.resize(1200, 7);
    EXPECT_EQ(WWWFileRead(handle, buffer.data(), 100, &read, user), VORLAMIX_OK);
    EXPECT_EQ(read, 100u);
    EXPECT_EQ(download.locks, 0) << "every lock is paired with an unlock";
    EXPECT_EQ(WWWFileClose(handle, user), VORLAMIX_OK);

    struct Case
    {
        const char* what;
        size_t bytes;
        float progress;
        VORLAMIX_RESULT result;
        unsigned int size;
    };

    for (const Case& c :
         {Case{"no byte yet", 0, 0.5f, VORLAMIX_ERR_NOTREADY, 0},
          Case{"bytes at progress 0", 100, 0.0f, VORLAMIX_ERR_NOTREADY, 0},
          Case{"bytes at progress NaN", 100, std::numeric_limits<float>::quiet_NaN(), VORLAMIX_ERR_NOTREADY, 0},
          Case{"an estimate beyond 32 bits", 100000, 1e-6f, VORLAMIX_OK, 0xFFFFFFFFu},
          Case{"complete", 100, 1.0f, VORLAMIX_OK, 100}})
    {
        SCOPED_TRACE(c.what);
        download.bytes.assign(c.bytes, 1);
        download.progress = c.progress;
        size = 0;
        user = nullptr;
        EXPECT_EQ(WWWFileOpen(name, 0, &size, &handle, &user), c.result);
        EXPECT_EQ(size, c.size);
        if (c.result == VORLAMIX_OK)
        {
            WWWFileClose(handle, user);
        }
    }

    // An open file holds its own reference: the download outlives its owner's release until the
    // kit closes the file (ASan checks the read and the final free).
    auto* owned = new DownloadDouble();
    owned->bytes.assign(64, 3);
    owned->progress = 1.0f;
    ASSERT_EQ(WWWFileOpen(reinterpret_cast<const char*>(static_cast<WWW*>(owned)), 0, &size, &handle, &user),
              VORLAMIX_OK);
    owned->Release();
    EXPECT_EQ(WWWFileRead(handle, buffer.data(), 64, &read, user), VORLAMIX_OK);
    EXPECT_EQ(buffer[63], 3);
    EXPECT_EQ(WWWFileClose(handle, user), VORLAMIX_OK);

    EXPECT_EQ(WWWFileOpen(nullptr, 0, &size, &handle, &user), VORLAMIX_ERR_INVALID_PARAM);
    EXPECT_EQ(WWWFileRead(nullptr, buffer.data(), 1, &read, nullptr), VORLAMIX_ERR_INVALID_PARAM);
    EXPECT_EQ(WWWFileSeek(nullptr, 0, nullptr), VORLAMIX_ERR_INVALID_PARAM);
    EXPECT_EQ(WWWFileClose(nullptr, nullptr), VORLAMIX_ERR_INVALID_PARAM);
}

TEST_F(AudioClipFixture, AFinishedDownloadPlaysAndAnUnfinishedOneWaits)
{
    auto* download = new DownloadDouble();
    download->bytes = wavBytes;
    download->progress = 0.5f;
    AudioModule module;
    AudioClip* clip = module.CreateClipFromDownload(download, false, false, 0);
    ASSERT_NE(clip, nullptr);
    clips.push_back(clip);
    EXPECT_EQ(download->GetAudioClip(), clip);
    EXPECT_EQ(clip->FindLegacyData()->m_AudioType, kAudioTypeWAV);
    EXPECT_FALSE(clip->GetSound().IsValid()) << "a download that is not streamed waits until complete";

    download->progress = 1.0f;
    ASSERT_TRUE(clip->ReloadSound());
    EXPECT_NEAR(clip->GetLength(), 0.2f, 0.001f);
    EXPECT_EQ(clip->GetFrequency(), 44100u);
    SoundChannel channel = clip->CreateChannel(true, 0);
    Start(channel);
    manager->Update();
    EXPECT_GT(RenderPeak(2048), 0.3f);
    channel->Stop();

    // Deleting the clip hands its reference back and clears the back-reference.
    download->Retain();
    DeleteObjectNow(clip);
    clips.pop_back();
    EXPECT_EQ(download->GetAudioClip(), nullptr);
    download->Release();
    download->Release();
}
} // namespace
