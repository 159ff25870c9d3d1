// Clips from the data folder played through the pull kit: made by the audio module from downloads of
// file URLs in the streaming-assets folder, fetched by the platform's own transfer, and written by
// the data builder as a record and a bank beside it.
#include "Platform/Audio/tests/MixTestSupport.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Manager/AudioModule.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/tests/SoundTestFiles.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Files/tests/FilesTestSupport.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Web/WWW.h"
#include "tools/databuilder/AudioClipBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
class AudioClipFileURL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // "<bundle>/Data" is the data folder and "<bundle>/Data/Raw" the streaming-assets folder.
        m_Folders.bundle = FileString(m_Bundle.Path().c_str());
        std::filesystem::create_directories(m_Bundle / "Data/Raw");
        // The folders are installed before the manager is created. The call takes the address of a
        // fixture member, so TearDown clears it again before the fixture is destroyed.
        SetPlatformFolders(&m_Folders);
        m_Manager = static_cast<AudioManager*>(CreateObjectByClassID(AudioManager::kClassID, 0, kMemBaseObject));
        ASSERT_NE(m_Manager, nullptr);
        SetManagerBySlot(kAudioManagerSlot, m_Manager);
        m_Manager->AfterLoad(0);
    }

    void TearDown() override
    {
        SetManagerBySlot(kAudioManagerSlot, nullptr);
        DeleteObjectNow(m_Manager);
        SetPlatformFolders(nullptr);
    }

    // The file's URL once it is written into the streaming-assets folder.
    std::string StreamingAsset(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        const std::string path = m_Bundle / ("Data/Raw/" + name);
        // The stream is a temporary that closes at the end of this statement, so the whole file is
        // on disk before its URL is handed out.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return "file://" + path;
    }

    // The loudest sample of the clip's channel over a few blocks.
    float PlayPeak(AudioClip& clip)
    {
        SoundChannel channel = clip.CreateChannel(true, 0);
        EXPECT_NE(channel.operator->(), nullptr);
        // An ASSERT cannot be used in a function that returns a value. A missing channel is
        // recorded as a failure above and answered with a peak of zero, which also fails the
        // caller's check.
        if (channel.operator->() == nullptr)
        {
            return 0.0f;
        }
        channel->m_Paused = false;
        channel->UpdatePauseState();
        m_Manager->Update();
        float peak = 0.0f;
        // Sound may not be in the very first block, so up to four blocks of 2048 frames are
        // rendered, 8192 in all, and the loop stops early once the peak reaches the 0.3 that the
        // callers compare with.
        for (int i = 0; i < 4 && peak < 0.3f; ++i)
        {
            peak = std::max(peak, RenderPeak(2048));
        }
        channel->Stop();
        return peak;
    }

    float RenderPeak(uint32_t frames)
    {
        // The render writes two interleaved floats per frame, one for each output channel, and the
        // peak is taken over both.
        std::vector<float> out(size_t(frames) * 2);
        EXPECT_EQ(VorlaMix::PullRender(m_Manager->GetVorlaMixSystem(), out.data(), frames), VORLAMIX_OK);
        float peak = 0.0f;
        for (float sample : out)
        {
            peak = std::max(peak, std::fabs(sample));
        }
        return peak;
    }

    TempFolder m_Bundle;
    TestPlatformFolders m_Folders;
    AudioManager* m_Manager = nullptr;
};

TEST_F(AudioClipFileURL, WavAndMp3DownloadsFromTheStreamingAssetsFolderPlay)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        AudioClipSoundType type;
    };

    const std::vector<float> tone = MixTest::Tone(441.0, 44100, 0.5);
    const Case cases[] = {
        {"tone.wav", SoundTestFiles::WavBytes(tone, 44100), kAudioTypeWAV},
        {"tone.mp3", MixTest::Mp3Bytes(tone, 44100), kAudioTypeMPEG},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WWW* download = CreateWWW(StreamingAsset(c.name, c.bytes).c_str(), nullptr, -1, {}, false, Hash128(), 0);
        ASSERT_NE(download, nullptr);
        // There is no waiting loop: a download of a file URL has to be complete as soon as
        // CreateWWW returns.
        ASSERT_TRUE(download->IsDone());
        ASSERT_EQ(download->GetError(), nullptr);

        AudioModule module;
        AudioClip* clip = module.CreateClipFromDownload(download, false, false, 0);
        ASSERT_NE(clip, nullptr);
        // The arguments are the same for both cases except for the download, so the clip's type
        // can only have been worked out from that.
        EXPECT_EQ(clip->FindLegacyData()->m_AudioType, c.type);
        // The clip may come back with its sound already open or not; it is loaded here only in the
        // second case.
        if (!clip->GetSound().IsValid())
        {
            ASSERT_TRUE(clip->ReloadSound());
        }
        // The tolerance of 0.05 seconds leaves room for the MP3, whose encoding works in whole
        // frames of 1152 samples, about 26 ms each at 44100 Hz, and so pads the half second.
        EXPECT_NEAR(clip->GetLength(), 0.5f, 0.05f);
        EXPECT_GT(PlayPeak(*clip), 0.3f) << "the tone reaches the mix";
        DeleteObjectNow(clip);
        download->Release();
    }
}

TEST_F(AudioClipFileURL, ADataBuilderClipReadBackFromItsRecordPlaysItsTone)
{
    auto* built = static_cast<AudioClip*>(CreateObjectByClassID(AudioClip::kClassID, 0, kMemBaseObject));
    ASSERT_NE(built, nullptr);
    built->SetName("tone");
    std::vector<uint8_t> bank;
    std::string error;
    // The builder is given the path to store in the record and hands the bank's bytes back in
    // memory. It is the test that writes them, to the same relative path under the data folder.
    ASSERT_TRUE(BuildAudioClip(SoundTestFiles::WavBytes(MixTest::Tone(441.0, 44100, 0.5), 44100), "Clips/tone.bank",
                               *built, bank, &error))
        << error;
    std::filesystem::create_directories(m_Bundle / "Data/Clips");
    std::ofstream(m_Bundle / "Data/Clips/tone.bank", std::ios::binary)
        .write(reinterpret_cast<const char*>(bank.data()), std::streamsize(bank.size()));
    // The type tree and the record are both taken from the built clip before it is deleted. The
    // clip read back further down has just these and the bank file to go by.
    TypeTree tree;
    GenerateTypeTree(*built, "AudioClip", tree, 0);
    const std::vector<uint8_t> record =
        TransferTest::Write(0, [&](BinaryWriteTransfer& t) { built->Transfer_BinaryWrite(t); });
    DeleteObjectNow(built);

    // The player runs in its data folder, which the record's resource path is relative to.
    struct InDataFolder
    {
        // The constructor keeps the folder that was current and the destructor goes back to it.
        // This also happens when an ASSERT leaves the test early, so later tests do not start in a
        // temporary folder.
        explicit InDataFolder(const std::string& folder)
            : previous(SetCurrentDirectory(folder.c_str()))
        {
        }

        ~InDataFolder() { SetCurrentDirectory(previous.c_str()); }

        FileString previous;
    } inDataFolder(m_Bundle / "Data");

    auto* clip = static_cast<AudioClip*>(CreateObjectByClassID(AudioClip::kClassID, 0, kMemBaseObject));
    ASSERT_NE(clip, nullptr);
    TransferTest::SafeRead(tree, record, 0, [&](SafeReadTransfer& t) { clip->Transfer_SafeRead(t); });
    // The path comes back relative, exactly as the builder was given it. It leads to the bank only
    // because the current folder is the data folder by now.
    EXPECT_STREQ(clip->m_Resource.m_Source.c_str(), "Clips/tone.bank");
    clip->AfterLoad(kAfterLoadFromFile);
    ASSERT_TRUE(clip->GetSound().IsValid()) << "the bank beside the data opens";
    EXPECT_NEAR(clip->GetLength(), 0.5f, 0.01f);
    EXPECT_GT(PlayPeak(*clip), 0.3f);
    DeleteObjectNow(clip);
}
} // namespace
