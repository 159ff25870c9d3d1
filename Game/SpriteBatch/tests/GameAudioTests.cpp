// The game's audio manager over the script-side audio classes and the kit's pull output: start
// values, volumes from the progress record, the profanity filter, the ring of effect sources,
// critter voices and the in-game playlist.
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Content/Content.h"
#include "Game/SpriteBatch/Content/ContentNames.h"
#include "Game/SpriteBatch/Content/GameAssets.h"
#include "Game/SpriteBatch/Drawing/Animation.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Records/PlayerStoredInfo.h"
#include "Game/SpriteBatch/Shell/Editor/MKLevelEditor.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MKMainMenu.h"
#include "Game/SpriteBatch/Shell/Menus/MenuSystem.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Game/SpriteBatch/Simulation/BossBot.h"
#include "Game/SpriteBatch/Simulation/Explosion.h"
#include "Game/SpriteBatch/Simulation/Fire.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Game/SpriteBatch/Testing/GameHarness.h"
#include "Platform/Audio/VorlaMixKit.h"
#include "Platform/Audio/VorlaMixTestSetup.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Decimal.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/sound/tests/SoundTestFiles.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Time/TimeManager.h"
#include "ScriptAPI/Engine/AudioClip.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The kit's pull output first, so the booted engine's audio manager mixes offline on it.
VORLA_TEST_SETUP(VorlaMix::PullKitSetup, GameTesting::BootedGame);

namespace
{
// A playing source of the kit over the harness's frames: XNAGame's delayed song stop and the shell's
// exit.
class QuietSongStop : public GameTesting::GameHarness
{
protected:
    // Puts the audio manager in its slot first, then loads the clip, and starts the harness last,
    // so the harness's frames already find both in place.
    void SetUp() override
    {
        engine = static_cast<AudioManager*>(CreateObjectByClassID(AudioManager::kClassID, 0, kMemBaseObject));
        ASSERT_NE(engine, nullptr);
        SetManagerBySlot(kAudioManagerSlot, engine);
        engine->AfterLoad(0);
        // Four seconds of a constant 0.5: 44100 * 4 = 176400 mono samples, longer than the roughly
        // one second the stop test runs.
        path = SoundTestFiles::WriteFile("quiet-stop.wav",
                                         SoundTestFiles::WavBytes(std::vector<float>(44100 * 4, 0.5f), 44100));
        nativeClip = static_cast<AudioClip*>(CreateObjectByClassID(AudioClip::kClassID, 0, kMemBaseObject));
        nativeClip->m_Resource = SoundTestFiles::Resource(path);
        // These fields describe the file just written and have to agree with it: one channel,
        // 44100 Hz and 176400 / 44100 = 4 seconds.
        nativeClip->m_Channels = 1;
        nativeClip->m_Frequency = 44100;
        nativeClip->m_Length = 4.0f;
        nativeClip->AfterLoad(kAfterLoadFromFile);
        GameHarness::SetUp();
    }

    // Undoes SetUp in the opposite order. The harness goes while the clip and manager still live,
    // the slot is emptied before the manager is deleted so that no lookup returns a dead pointer,
    // and the file goes once the clip reading it is gone.
    void TearDown() override
    {
        GameHarness::TearDown();
        DeleteObjectNow(nativeClip);
        SetManagerBySlot(kAudioManagerSlot, nullptr);
        DeleteObjectNow(engine);
        std::remove(path.c_str());
    }

    // A looping source of the game's audio manager over the test clip, playing.
    Game::AudioManager::Source* PlayingSong()
    {
        // Starts as null because CreateManagedSource hands its result back through this argument.
        // A failed creation then reaches the caller as null, which the tests assert against before
        // using the source.
        Game::AudioManager::Source* song = nullptr;
        // The script-side class is reached through the wrapper of the native clip, so the cast
        // only renames the wrapper's type.
        Game::AudioManager::CreateManagedSource(
            reinterpret_cast<VorlaEngine::AudioClip*>(GetOrCreateScriptingWrapper(nativeClip)), song);
        if (song != nullptr)
        {
            song->Play();
        }
        return song;
    }

    // The fixture owns the manager and the native clip and deletes both itself in TearDown.
    AudioManager* engine = nullptr;
    AudioClip* nativeClip = nullptr;
    std::string path;
};

// Frames run at 60 per second here. The two checks lie on either side of the one second limit: 57
// frames are 0.95 s, and 4 more make 61 frames, or about 1.02 s.
TEST_F(QuietSongStop, StopsTheSourceAfterOneSecondAndLeavesItsVolume)
{
    // The game object comes up during the harness's first frames, so the test lets two pass before
    // it asks for the instance.
    RunFrames(2);
    ASSERT_NE(Game::XNAGame::Instance, nullptr);
    Game::AudioManager::Source* song = PlayingSong();
    ASSERT_NE(song, nullptr);
    // A value other than full volume, so that the last check can tell a plain stop from a fade
    // that would have lowered it.
    song->set_volume(0.7f);
    ASSERT_TRUE(song->get_isPlaying());
    Game::XNAGame::QuietlyStopSong(song);
    RunFrames(57);
    EXPECT_TRUE(song->get_isPlaying()) << "0.95 s after the call";
    RunFrames(4);
    EXPECT_FALSE(song->get_isPlaying()) << "1.02 s after the call";
    EXPECT_FLOAT_EQ(song->get_volume(), 0.7f);
}

TEST_F(QuietSongStop, ExitingStopsTheSongAtOnceAndAsksTheEngineToQuit)
{
    RunFrames(2);
    ASSERT_NE(Game::MKMain::Instance, nullptr);
    Game::AudioManager::Source* song = PlayingSong();
    ASSERT_NE(song, nullptr);
    // Exiting acts on the current song, so the source has to be registered here and not merely be
    // playing.
    Game::AudioManager::SongCurrent = song;
    ASSERT_NE(GetInputManager(), nullptr);
    // One ordinary frame first, to show that neither the stop nor the quit request happens before
    // the state changes.
    RunFrames(1);
    EXPECT_TRUE(song->get_isPlaying());
    EXPECT_FALSE(GetInputManager()->ShouldQuit());

    // The shell's update alone: a whole player frame would end the engine for the rest of the process.
    Game::MKMain::set_GameState(Game::GameState::Exiting);
    Game::MKMain::Instance->Update();
    EXPECT_FALSE(song->get_isPlaying()) << "stopped in the frame, not faded";
    EXPECT_TRUE(GetInputManager()->ShouldQuit()) << "the engine ends the run after the frame";
    // The quit request and the game state outlive this test in the shared process, so both are put
    // back before another test runs frames.
    GetInputManager()->SetShouldQuit(false);
    Game::MKMain::set_GameState(Game::GameState::Setup);
}
} // namespace

namespace
{
using GameAudio = Game::AudioManager;

// Frames at the head of a rendered block that Render leaves out of its mean, so that a volume
// change or stop made just before does not blur the measured level.
constexpr unsigned int kSettleFrames = 2048;

// Tells whether the action raises a script-side exception. Only ManagedException is caught;
// another kind passes through and fails the test instead of counting as a refusal.
bool Raises(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const Managed::ManagedException&)
    {
        return true;
    }
    return false;
}

::AudioSource* NativeOf(VorlaEngine::AudioSource* source)
{
    // Reads the engine object behind the script-side source, which lets the tests check that a
    // value such as the pitch really reached the engine. The source must not be null.
    return static_cast<::AudioSource*>(source->GetCachedPtr());
}

// Runs the game's audio manager on a real engine manager but without its content. Tests put the
// one test clip into just the fields they need, so a null clip elsewhere stands for a line or
// effect that is silent.
class GameAudioManager : public testing::Test
{
protected:
    void SetUp() override
    {
        engine = static_cast<AudioManager*>(CreateObjectByClassID(AudioManager::kClassID, 0, kMemBaseObject));
        ASSERT_NE(engine, nullptr);
        SetManagerBySlot(kAudioManagerSlot, engine);
        engine->AfterLoad(0);
        // One second of constant level. The length matters to the voice tests, where a spoken line
        // is entered with its remaining time and so starts at 1.0.
        path = SoundTestFiles::WriteFile("game-audio.wav",
                                         SoundTestFiles::WavBytes(std::vector<float>(44100, 0.5f), 44100));
        nativeClip = static_cast<AudioClip*>(CreateObjectByClassID(AudioClip::kClassID, 0, kMemBaseObject));
        nativeClip->m_Resource = SoundTestFiles::Resource(path);
        nativeClip->m_Channels = 1;
        nativeClip->m_Frequency = 44100;
        nativeClip->m_Length = 1.0f;
        nativeClip->AfterLoad(kAfterLoadFromFile);
        // The tests compare this pointer with what get_clip returns, so they all have to use this
        // one wrapper.
        clip = reinterpret_cast<VorlaEngine::AudioClip*>(GetOrCreateScriptingWrapper(nativeClip));

        // Without a record the volumes fall back to their defaults, and a record left by an
        // earlier test would change the levels measured here.
        Game::MKMain::PlayerInfo = nullptr;
        Game::MKMain::GameState = Game::GameState::Setup;
        // The source list, the voice arrays and the music type are static. They are set up again
        // for each test, before the instance is made, because tests rely on their start values and
        // sizes.
        GameAudio::InitializeClass();
        audio = GameAudio::New();
        ASSERT_NE(audio, nullptr);
        // No bundle is loaded here, so every clip stays null and each missing name logs a line.
        initializeReports = CaptureReports([&] { audio->Initialize(); });
    }

    // The record is dropped first. The slot is cleared between deleting the clip and deleting the
    // manager, so the clip still has its manager while it is destroyed.
    void TearDown() override
    {
        Game::MKMain::PlayerInfo = nullptr;
        DeleteObjectNow(nativeClip);
        SetManagerBySlot(kAudioManagerSlot, nullptr);
        DeleteObjectNow(engine);
        std::remove(path.c_str());
    }

    // The mean level of the left channel after a frame update and a block for the kit to settle.
    float Render(unsigned int frames = 4096)
    {
        // Both updates come before the pull, so that plays, stops and volumes set since the last
        // call are in effect for the block being rendered.
        engine->Update();
        engine->GetSoundManager()->Update();
        // The output is interleaved stereo. With the default 4096 frames the buffer holds (4096 +
        // 2048) * 2 = 12288 floats.
        std::vector<float> out(size_t(frames + kSettleFrames) * 2);
        EXPECT_EQ(VorlaMix::PullRender(engine->GetVorlaMixSystem(), out.data(), frames + kSettleFrames), VORLAMIX_OK);
        double sum = 0.0;
        // Starts at the left sample of the first measured frame, index 4096, and steps by two to
        // pass over the right channel. That adds one value per frame, which is why the sum is
        // divided by the frame count.
        for (size_t i = size_t(kSettleFrames) * 2; i < out.size(); i += 2)
        {
            sum += std::fabs(out[i]);
        }
        return float(sum / double(frames));
    }

    // Stops the effect ring, the default source and the critter source; songs and loops are left
    // alone. The block rendered at the end is thrown away, so the next measurement starts from
    // silence.
    void StopEverything()
    {
        for (int32_t i = 0; i < GameAudio::kDefaultSourceCount; ++i)
        {
            (*audio->DefaultSources)[i]->Stop();
        }
        audio->DefaultSource->Stop();
        audio->DefaultCritter->Stop();
        Render();
    }

    // Builds a progress record with volumes in tenths, so 6 means 0.6 and 10 full volume. The
    // profanity level used by the tests runs from 0, clean lines only, to 2, all allowed lines.
    static Game::PlayerStoredInfo* Record(int32_t sound, int32_t music, int32_t voice, int32_t profanity)
    {
        Game::PlayerStoredInfo* info = Game::PlayerStoredInfo::New();
        info->VolumeSoundFX = sound;
        info->VolumeMusic = music;
        info->VolumeVoice = voice;
        info->Profanity = profanity;
        return info;
    }

    // Fills the array in place and does not touch the lists chosen by profanity. A test that fills
    // about-to-die or let-go lines calls UpdateProfanitySettings afterwards to bring them into
    // those lists.
    void FillArray(GameAudio::ClipArray* clips)
    {
        for (int32_t i = 0; i < clips->Length(); ++i)
        {
            (*clips)[i] = clip;
        }
    }

    AudioManager* engine = nullptr;
    std::string path;
    // Owned by the fixture. The wrapper in clip refers to this object and is of no use once
    // TearDown has deleted it.
    AudioClip* nativeClip = nullptr;
    VorlaEngine::AudioClip* clip = nullptr;
    GameAudio* audio = nullptr;
    // What Initialize logged, kept so that a test can find out which asset names were asked for.
    std::string initializeReports;
};
} // namespace

// The float checks use exact equality on purpose: volumes are compared the same way elsewhere, so
// a tenth has to convert to the very float that the literal gives.
TEST(GameDecimal, TenthsAreExactUntilConvertedToFloat)
{
    // The pair is digits and decimal places: 6 with one place is 0.6, held exactly where a binary
    // float could not hold it.
    EXPECT_EQ(Managed::Decimal::FromInt(6).DividedBy(10), (Managed::Decimal{6, 1}));
    EXPECT_EQ(Managed::Decimal::FromInt(10).DividedBy(10), Managed::Decimal::FromInt(1));
    EXPECT_EQ(static_cast<float>(Managed::Decimal::FromInt(6).DividedBy(10)), 0.6f);
    // A third has no finite decimal form, so this covers a quotient that is cut off and must still
    // convert to the nearest float.
    EXPECT_EQ(static_cast<float>(Managed::Decimal::FromInt(1).DividedBy(3)), 1.0f / 3.0f);
    EXPECT_EQ(static_cast<float>(Managed::Decimal::FromInt(-7).DividedBy(10)), -0.7f);
}

TEST_F(GameAudioManager, StartsWithThePoolsAndArraysAtTheirSizes)
{
    EXPECT_EQ(GameAudio::MusicType, Game::MusicType::Menu);
    EXPECT_EQ(audio->OldMusicType, Game::MusicType::Ingame);
    // The index of the last track and not the number of songs: with four songs the tracks run from
    // 0 to 3.
    EXPECT_EQ(audio->TrackTotal, 3);
    EXPECT_FLOAT_EQ(audio->IdleSpeakThreshold, 8.0f);
    EXPECT_FLOAT_EQ(audio->fFadeOutThreshold, 0.7f);
    EXPECT_FLOAT_EQ(audio->fVolumeAdjust, 1.0f);
    EXPECT_EQ(audio->vocalsBeingSpoken->Count(), 0);

    struct Size
    {
        const char* what;
        GameAudio::ClipArray* clips;
        int32_t length;
    };

    // The about-to-die and let-go sizes are the terms of the sums in the profanity test. The ten
    // "sexy" let-go lines are held apart and add nothing to those sums.
    const Size sizes[] = {
        {"about to die, clean", GameAudio::vocAboutToDie_No, 14},
        {"about to die, mild", GameAudio::vocAboutToDie_Low, 4},
        {"about to die, strong", GameAudio::vocAboutToDie_Salty, 8},
        {"idle, cheerful", GameAudio::vocIdleHappy, 8},
        {"idle, morbid", GameAudio::vocIdleMorbid, 8},
        {"grabbed", GameAudio::vocGrabbed, 8},
        {"let go, sexy", GameAudio::vocUngrabbed_Sexy, 10},
        {"let go, clean", GameAudio::vocUngrabbed_No, 6},
        {"let go, mild", GameAudio::vocUngrabbed_Low, 6},
        {"impact", GameAudio::vocImpact, 19},
        {"falling", GameAudio::vocFalling, 4},
        {"on fire", GameAudio::vocOnFire, 4},
        {"in-game songs", audio->sngIngame, 4},
    };
    for (const Size& s : sizes)
    {
        // The checks in the loop are the same for all arrays, so the trace is what names the
        // failing one.
        SCOPED_TRACE(s.what);
        ASSERT_NE(s.clips, nullptr);
        EXPECT_EQ(s.clips->Length(), s.length);
    }

    // Every song and loop has its own looping source on the audio container; the in-game songs
    // play once each, and the welcome line too.
    ASSERT_NE(audio->DefaultSource, nullptr);
    EXPECT_FLOAT_EQ(NativeOf(audio->DefaultCritter)->GetPitch(), 1.25f);
    for (int32_t i = 0; i < GameAudio::kDefaultSourceCount; ++i)
    {
        ASSERT_NE((*audio->DefaultSources)[i], nullptr);
        EXPECT_FALSE((*audio->sngIngameSE)[i]->get_loop());
    }
    // The sum is 18, the same count the critter test expects to find unchanged after a critter has
    // been given a voice.
    EXPECT_EQ(GameAudio::InstanceList->Count(), 4 + 2 + 6 + 6);
    EXPECT_TRUE(audio->sngCreditsSE->get_loop());
    EXPECT_FALSE(GameAudio::vocBossWelcomeSE->get_loop());
    EXPECT_TRUE(GameAudio::vocBossGotoSE->get_loop());
    // Start volumes only. Once Update drives a loop it sets the volume itself: the fans begin at
    // 1.0 here but play in a level at 0.9 * 0.25.
    EXPECT_FLOAT_EQ(GameAudio::sndRainSE->get_volume(), 0.3f);
    EXPECT_FLOAT_EQ(audio->sndZapperBuzzSE->get_volume(), 0.3f);
    EXPECT_FLOAT_EQ(audio->sndFansSE->get_volume(), 1.0f);
    EXPECT_EQ((*GameAudio::InstanceList)[0]->GetCachedPtr() != nullptr, true);
}

TEST_F(GameAudioManager, LoadsEveryClipOfTheAssetTableButTheMenuSong)
{
    // Counts the reports by searching again from one character past the last hit, until the search
    // runs off the end of the log.
    size_t missing = 0;
    for (size_t at = initializeReports.find(Game::ContentNames::kMissingAssetLog); at != std::string::npos;
         at = initializeReports.find(Game::ContentNames::kMissingAssetLog, at + 1))
    {
        ++missing;
    }
    EXPECT_EQ(missing, 166u) << "no bundle is loaded, so each name asked for is reported once";
    int clips = 0;
    for (const Game::GameAssetEntry& entry : Game::kGameAssets)
    {
        if (entry.kind != Game::GameAssetKind::Clip)
        {
            continue;
        }
        ++clips;
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(entry.bundle, Game::GameAssetBundle::Main);
        // The prefix and the line break pin down both ends of the name. Without the break, a name
        // that merely begins with this one would also match.
        const std::string line = std::string(Game::ContentNames::kMissingAssetLog) + entry.name + "\n";
        // Compares two truth values, so it works both ways: the menu song must be absent from the
        // log and the other clips must be present.
        EXPECT_EQ(initializeReports.find(line) != std::string::npos, std::string(entry.name) != "sngMenu");
    }
    // One more than the 166 reports above; the difference is the menu song, which Initialize does
    // not ask for.
    EXPECT_EQ(clips, 167);
}

TEST_F(GameAudioManager, VolumesComeFromTheRecordInTenthsOrTheDefaults)
{
    // No record is set yet, so these are the defaults: 9, 8 and 10 tenths.
    EXPECT_EQ(static_cast<float>(GameAudio::get_VolumeSound()), 0.9f);
    EXPECT_EQ(static_cast<float>(GameAudio::get_VolumeMusic()), 0.8f);
    EXPECT_EQ(static_cast<float>(GameAudio::get_VolumeVoice()), 1.0f);

    // The voice volume of 0 shows that a zero in the record counts as silence and is not replaced
    // by the default of 1.0.
    Game::MKMain::PlayerInfo = Record(6, 4, 0, 0);
    EXPECT_EQ(static_cast<float>(GameAudio::get_VolumeSound()), 0.6f);
    EXPECT_EQ(static_cast<float>(GameAudio::get_VolumeMusic()), 0.4f);
    EXPECT_EQ(static_cast<float>(GameAudio::get_VolumeVoice()), 0.0f);
}

TEST_F(GameAudioManager, ProfanityChoosesTheAllowedLines)
{
    struct Case
    {
        int32_t profanity;
        int32_t aboutToDie;
        int32_t ungrabbed;
    };

    // The counts add up by level. About to die: 14, then 14 + 4 = 18, then 18 + 8 = 26. Let go: 6,
    // then 6 + 6 = 12, then 12 plus the single strong line = 13. Going back to level 1 at the end
    // shows that the lists are rebuilt and not added to.
    const Case cases[] = {{0, 14, 6}, {1, 18, 12}, {2, 26, 13}, {1, 18, 12}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.profanity);
        Game::MKMain::PlayerInfo = Record(6, 4, 10, c.profanity);
        GameAudio::UpdateProfanitySettings();
        EXPECT_EQ(GameAudio::VocList_AboutToDie->Count(), c.aboutToDie);
        EXPECT_EQ(GameAudio::VocList_Ungrabbed->Count(), c.ungrabbed);
    }

    // The clean lines come first, in array order.
    Game::MKMain::PlayerInfo = Record(6, 4, 10, 2);
    (*GameAudio::vocAboutToDie_Low)[0] = clip;
    // The strong let-go line is a field of its own and not an array, which is why level 2 adds
    // just one entry.
    GameAudio::vocUngrabbed_Salty01 = clip;
    GameAudio::UpdateProfanitySettings();
    // Fourteen clean lines fill indexes 0 to 13, so the first mild line lands at 14. The entry
    // before it is still null because the clean array was never filled, and null entries keep
    // their place.
    EXPECT_EQ((*GameAudio::VocList_AboutToDie)[14], clip);
    EXPECT_EQ((*GameAudio::VocList_AboutToDie)[13], nullptr);
    // Six clean and six mild lines take indexes 0 to 11, which leaves 12 for the strong one.
    EXPECT_EQ((*GameAudio::VocList_Ungrabbed)[12], clip);
}

TEST_F(GameAudioManager, BloodGushersReadZeroOutsideLevels)
{
    struct Case
    {
        Game::GameState state;
        int32_t reads;
    };

    const Case cases[] = {{Game::GameState::Ingame, 3},
                          {Game::GameState::Preview, 3},
                          {Game::GameState::MainMenu, 0},
                          {Game::GameState::LevelEditor, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.state));
        // Set again for each case, because reading it in the menu or the editor resets the stored
        // number.
        GameAudio::set_BloodGushersActive(3);
        Game::MKMain::GameState = c.state;
        EXPECT_EQ(GameAudio::get_BloodGushersActive(), c.reads);
        // Back in a level the stored number shows itself. This tells a count that was really
        // cleared from one that was only hidden while outside.
        Game::MKMain::GameState = Game::GameState::Ingame;
        EXPECT_EQ(GameAudio::get_BloodGushersActive(), c.reads) << "a read outside a level clears the count";
    }
}

TEST_F(GameAudioManager, EffectsTakeTheNextSourceOfTheRingAtTheSoundVolume)
{
    // A pitch no effect uses, so that a source left untouched by PlaySound would give itself away
    // in the checks below.
    for (int32_t i = 0; i < GameAudio::kDefaultSourceCount; ++i)
    {
        (*audio->DefaultSources)[i]->set_pitch(2.0f);
    }
    // The index moves on before the sound plays. From a start at 0 the first effect uses source 1,
    // and after source 3 the ring wraps to 0.
    const int32_t expected[] = {1, 2, 3, 0, 1};
    for (int32_t index : expected)
    {
        audio->PlaySound(clip);
        EXPECT_EQ(audio->iCurrentSource, index);
        EXPECT_FLOAT_EQ(NativeOf((*audio->DefaultSources)[index])->GetPitch(), 1.0f);
    }
    EXPECT_FLOAT_EQ(NativeOf((*audio->DefaultSources)[GameAudio::kDefaultSourceCount - 1])->GetPitch(), 1.0f);
    StopEverything();

    audio->PlaySound(clip);
    // The reference level at the default sound volume of 0.9. Later levels are checked as ratios
    // to it, so the test does not depend on the kit's absolute output gain.
    const float atDefault = Render();
    EXPECT_GT(atDefault, 0.0f);
    StopEverything();
    EXPECT_NEAR(Render(), 0.0f, 1e-6f);

    Game::MKMain::PlayerInfo = Record(3, 4, 10, 0);
    // The pitch range comes first in this overload. The level should fall to 0.3 / 0.9, a third of
    // the reference.
    audio->PlaySound(0.25f, clip);
    EXPECT_NEAR(Render() / atDefault, 0.3f / 0.9f, 1e-3f) << "the pitch range is ignored";
    StopEverything();

    // With the number after the clip it is a volume scale instead: 0.3 * 0.5 = 0.15, a sixth of
    // the reference. This overload uses the default source, so the ring does not advance.
    audio->PlaySound(clip, 0.5f);
    EXPECT_NEAR(Render() / atDefault, 0.15f / 0.9f, 1e-3f) << "one-shot on the default source, scaled";
    EXPECT_FLOAT_EQ(NativeOf(audio->DefaultSource)->GetPitch(), 1.0f);
}

TEST_F(GameAudioManager, TheControlsScreenClicksOnlyWhenItChanges)
{
    // The HUD plays its click through the static Audio, so the fixture's manager has to be
    // installed there and taken out again at the end.
    Game::MKMain::Audio = audio;
    GameAudio::sndMenuClick = clip;
    Game::MKHUD::ResetStatics();
    // The ring index serves as a click counter, since a played effect moves it on by one.
    const int32_t start = audio->iCurrentSource;
    Game::MKHUD::set_ShowControls(false);
    EXPECT_EQ(audio->iCurrentSource, start) << "set to its current value: no sound";
    Game::MKHUD::set_ShowControls(true);
    EXPECT_EQ(audio->iCurrentSource, (start + 1) % GameAudio::kDefaultSourceCount);
    Game::MKHUD::set_ShowControls(true);
    EXPECT_EQ(audio->iCurrentSource, (start + 1) % GameAudio::kDefaultSourceCount);
    EXPECT_TRUE(Game::MKHUD::get_ShowControls());
    StopEverything();
    // The flag is static and was left on by the test, so it is reset for whatever runs next.
    Game::MKHUD::ResetStatics();
    GameAudio::sndMenuClick = nullptr;
    Game::MKMain::Audio = nullptr;
}

TEST_F(GameAudioManager, SoundGroupsPlayOneOfTheirClips)
{
    // All three clips of the group are the same test clip, so the random choice does not matter to
    // the outcome.
    audio->sndExplosion1 = clip;
    audio->sndExplosion2 = clip;
    audio->sndExplosion3 = clip;
    // Twenty draws make it likely that the whole range of r is seen. It has to stay within 0 to 2,
    // one value per clip of the group.
    for (int i = 0; i < 20; ++i)
    {
        audio->PlaySound(Game::SoundType::Explosion);
        EXPECT_GE(audio->r, 0);
        EXPECT_LT(audio->r, 3);
    }
    // Twenty effects go round the ring of four exactly five times, which brings the index back to
    // 0.
    EXPECT_EQ(audio->iCurrentSource, 20 % GameAudio::kDefaultSourceCount);
    StopEverything();

    // A critter fall speaks an about-to-die line on the critter source, silent while the list is empty.
    audio->PlaySound(Game::SoundType::CritterFall);
    EXPECT_NEAR(Render(), 0.0f, 1e-6f);
    // Sound volume 0 with voice 10: a line that took its level from the sound volume would not be
    // heard at all.
    Game::MKMain::PlayerInfo = Record(0, 0, 10, 0);
    FillArray(GameAudio::vocAboutToDie_No);
    GameAudio::UpdateProfanitySettings();
    // Moved away from its start value, so that the 1.25 checked below can only have been set by
    // the call itself.
    NativeOf(audio->DefaultCritter)->SetPitch(1.0f);
    audio->PlaySound(Game::SoundType::CritterFall);
    EXPECT_GT(Render(), 0.0f) << "at volume scale 1, whatever the sound volume";
    EXPECT_FLOAT_EQ(NativeOf(audio->DefaultCritter)->GetPitch(), 1.25f);
}

TEST_F(GameAudioManager, CrittersSpeakOnTheirOwnSourceAtTheVoiceVolume)
{
    FillArray(GameAudio::vocImpact);
    FillArray(GameAudio::vocFalling);
    Game::Critter* critter = Game::Critter::New();
    ASSERT_NE(critter, nullptr);
    Game::MKMain::PlayerInfo = Record(6, 4, 5, 0);

    audio->PlayVocals(critter, Game::VocalsType::Impact);
    VorlaEngine::AudioSource* voice = critter->Vocalization;
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->get_clip(), clip);
    EXPECT_TRUE(voice->get_isPlaying());
    // Five tenths from the voice entry of the record, not the 0.6 of its sound entry.
    EXPECT_FLOAT_EQ(voice->get_volume(), 0.5f);
    ASSERT_EQ(audio->vocalsBeingSpoken->Count(), 1);
    // The list holds the seconds left for lines being spoken, and the test clip lasts one second.
    EXPECT_FLOAT_EQ((*audio->vocalsBeingSpoken)[0], 1.0f);
    EXPECT_EQ(GameAudio::InstanceList->Count(), 18) << "voices are not managed sources";

    // The second line reuses the source but still gets an entry of its own. The list counts lines
    // spoken and not critters speaking.
    audio->PlayVocals(critter, Game::VocalsType::Impact);
    EXPECT_EQ(critter->Vocalization, voice) << "the critter keeps its source";
    EXPECT_EQ(audio->vocalsBeingSpoken->Count(), 2);

    // A falling line goes once through the default source a fifth higher, stopping the critter.
    audio->PlayVocals(critter, Game::VocalsType::Falling);
    EXPECT_FALSE(voice->get_isPlaying());
    EXPECT_EQ(audio->DefaultSource->get_clip(), clip);
    EXPECT_FLOAT_EQ(NativeOf(audio->DefaultSource)->GetPitch(), 1.5f);
    // The falling line was played outside the critter's own source and adds no entry to the list.
    EXPECT_EQ(audio->vocalsBeingSpoken->Count(), 2);

    // A line the content lacks, or an empty profanity list, is silence.
    audio->PlayVocals(critter, Game::VocalsType::OnFire);
    audio->PlayVocals(critter, Game::VocalsType::AboutToDie);
    EXPECT_EQ(audio->vocalsBeingSpoken->Count(), 2);

    // The second and third calls pass one valid argument each, which shows that neither the
    // critter nor the clip may be null.
    EXPECT_TRUE(Raises([&] { audio->AssignVocals(nullptr, clip); }));
    EXPECT_TRUE(Raises([&] { audio->AssignVocals(critter, nullptr); }));
    EXPECT_TRUE(Raises([&] { audio->PlayVocals(nullptr, Game::VocalsType::Impact); }));
    EXPECT_EQ(audio->vocalsBeingSpoken->Count(), 2) << "a refused call changes nothing";
    // Given an existing source, the function returns that same source. This is what lets a critter
    // keep its voice from line to line.
    EXPECT_EQ(GameAudio::CreateVocalInstance(voice), voice);
}

TEST_F(GameAudioManager, AnAimingAidChimesOncePerLevelAndNotWithoutOne)
{
    Game::MKMain::Audio = audio;
    GameAudio::sndPowerupAcquired = clip;
    // Only allocated, with no Construct call, because the test uses nothing of the session but
    // this flag.
    auto* session = reinterpret_cast<Game::MKIngame*>(Managed::NewObject(Managed::ClassOf<Game::MKIngame>()));
    // The start index is captured when the lambda is made. Adding the ring size keeps the
    // difference from going negative: from start 3 to index 0 gives (0 - 3 + 4) % 4 = 1. The
    // result is a true count only up to three chimes.
    const auto chimes = [&, start = audio->iCurrentSource]
    {
        return (audio->iCurrentSource - start + GameAudio::kDefaultSourceCount) % GameAudio::kDefaultSourceCount;
    };

    Game::MKIngame::LevelCurrent = nullptr;
    session->set_UsedAimingTools(true);
    EXPECT_TRUE(session->get_UsedAimingTools());
    EXPECT_EQ(chimes(), 0) << "no level: the flag alone";

    session->set_UsedAimingTools(false);
    Game::Level* level = Game::Level::New();
    level->Ruleset = Game::Ruleset::New();
    Game::MKIngame::LevelCurrent = level;
    session->set_UsedAimingTools(true);
    // Setting the flag again while it is already on must not chime a second time, so the count
    // below stays at 1.
    session->set_UsedAimingTools(true);
    EXPECT_EQ(chimes(), 1);
    session->set_UsedAimingTools(false);
    session->set_UsedAimingTools(true);
    EXPECT_EQ(chimes(), 2) << "cleared and used again in the same level";

    StopEverything();
    // The flashes are held statically, so they are emptied here to keep them from reaching the
    // next test.
    Game::ExplosionManager::get_Flashes()->Clear();
    Game::MKIngame::LevelCurrent = nullptr;
    GameAudio::sndPowerupAcquired = nullptr;
    Game::MKMain::Audio = nullptr;
}

TEST_F(GameAudioManager, CritterLinesFollowTheLevelAndTheCritter)
{
    Game::MKMain::PlayerInfo = Record(6, 4, 10, 0);
    Game::Level* level = Game::Level::New();
    auto* rules = Game::Ruleset::New();
    level->Ruleset = rules;
    Game::MKIngame::LevelCurrent = level;
    for (int32_t k = 0; k < 3; ++k)
    {
        level->ListAllObjects->Add(Game::Critter::New());
    }
    // The list is declared for level objects. Viewing it as a list of critters holds here because
    // nothing but critters has been added so far.
    Game::Critter* speaker = (*reinterpret_cast<Managed::List<Game::Critter*>*>(level->ListAllObjects))[0];

    // Idle lines are cheerful while more than half the critters of the start live; the morbid list is
    // left empty here, so choosing it is silence.
    FillArray(GameAudio::vocIdleHappy);

    struct Case
    {
        const char* what;
        int32_t original;
        bool departed;
        bool happy;
    };

    // The share is living critters over the starting number: 3 / 4 is above half and 3 / 8 = 0.375
    // is below. Once the elevator has left, the two saved are counted as well: (3 + 2) / 8 =
    // 0.625.
    const Case cases[] = {
        {"three of four alive", 4, false, true},
        {"three of eight alive", 8, false, false},
        {"two more saved once the elevator left", 8, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Game::MKIngame::OriginalCritterCount = c.original;
        rules->Tracker_ElevatorDeparted = c.departed;
        // Two are saved in all the cases, so the middle one also shows that they do not count
        // before the elevator departs.
        rules->crittersSaved = 2;
        // A silent choice adds no entry, so the change in this count tells which list was used.
        const int32_t spoken = audio->vocalsBeingSpoken->Count();
        audio->PlayVocals(speaker, Game::VocalsType::Idle);
        EXPECT_EQ(audio->vocalsBeingSpoken->Count(), spoken + (c.happy ? 1 : 0));
    }
    ASSERT_NE(speaker->Vocalization, nullptr);
    EXPECT_FLOAT_EQ(NativeOf(speaker->Vocalization)->GetPitch(), 1.25f);

    // A falling line leaves the critter without a voice of its own.
    FillArray(GameAudio::vocFalling);
    audio->PlayVocals(speaker, Game::VocalsType::Falling);
    EXPECT_EQ(speaker->Vocalization, nullptr);

    // A decoy copy's death makes its owner scream at once.
    FillArray(GameAudio::vocAboutToDie_No);
    GameAudio::UpdateProfanitySettings();
    Game::MKMain::Audio = audio;
    Game::Critter* copy = Game::Critter::New(VorlaEngine::Rect(0, 0, 32, 32), 30, true);
    // Links the copy to the critter that is to scream. That critter has just lost its voice to the
    // falling line, so a voice found on it afterwards must come from this death.
    copy->DecoyParent = speaker;
    copy->Kill(Game::DeathType::Impaled, nullptr);
    EXPECT_TRUE(copy->BreakDecoyChecks);
    ASSERT_NE(speaker->Vocalization, nullptr);
    EXPECT_TRUE(speaker->Vocalization->get_isPlaying());
    EXPECT_EQ(speaker->Vocalization->get_clip(), clip);

    // A critter put down on the ground says its line as it is let go.
    FillArray(GameAudio::vocUngrabbed_Sexy);
    // Both the "sexy" and the clean lines are filled, so that the line is audible whichever of the
    // two is chosen.
    FillArray(GameAudio::vocUngrabbed_No);
    GameAudio::UpdateProfanitySettings();
    Game::MKMain::GameState = Game::GameState::Ingame;
    Game::LevelObject* floor = Game::LevelObject::New();
    floor->BoundingRect = VorlaEngine::Rect(0, 400, 1280, 40);
    floor->IsSolidObject = true;
    floor->CollisionRules = Game::CollisionRules::Solid;
    level->ListAllObjects->Add(floor);
    Game::Critter* walker = Game::Critter::New(VorlaEngine::Rect(0, 0, 32, 32), 30);
    // Stands on the floor: 384 plus half of its height of 32 is 400, the floor's upper edge.
    walker->set_Position(VorlaEngine::Vector2(200, 384));
    (*Game::MKIngame::get_lvlDragObject())[0] = walker;
    // A drag needs both the critter in a drag slot and this flag. The first update sees a held
    // critter.
    walker->IsBeingDragged = true;
    walker->Update(level);
    EXPECT_EQ(walker->Vocalization, nullptr) << "no grabbed lines in the content here";
    (*Game::MKIngame::lvlDragObject)[0] = nullptr;
    // The slot is now empty while the critter's own flag is still set. This update notices the
    // difference, ends the drag and speaks the line.
    walker->Update(level);
    EXPECT_GT(walker->blinkTimer, 0.0f);
    ASSERT_NE(walker->Vocalization, nullptr);
    EXPECT_TRUE(walker->Vocalization->get_isPlaying());
    // The state, the audio manager and the level are static, so they are put back for the tests
    // that follow.
    Game::MKMain::GameState = Game::GameState::Setup;
    Game::MKMain::Audio = nullptr;
    Game::MKIngame::LevelCurrent = nullptr;
}

TEST_F(GameAudioManager, NextTrackWalksThePlaylistOnlyForInGameMusic)
{
    audio->NextTrack();
    EXPECT_EQ(audio->Track, 0) << "menu music keeps the track";

    GameAudio::MusicType = Game::MusicType::Ingame;
    // The sources were made without clips, and the loop below expects them to be playing.
    for (int32_t i = 0; i < GameAudio::kIngameSongCount; ++i)
    {
        (*audio->sngIngameSE)[i]->set_clip(clip);
    }
    // Starts from track 0, goes up to the last index of 3 and wraps round to 0.
    const int32_t tracks[] = {1, 2, 3, 0, 1};
    for (int32_t track : tracks)
    {
        audio->NextTrack();
        EXPECT_EQ(audio->Track, track);
        EXPECT_TRUE((*audio->sngIngameSE)[track]->get_isPlaying());
    }
    // With the last index given as 5, track 3 moves on to 4 instead of wrapping. There are only
    // four songs, 0 to 3, so taking the song at 4 raises.
    audio->TrackTotal = 5;
    audio->Track = 3;
    EXPECT_TRUE(Raises([&] { audio->NextTrack(); })) << "a track past the songs";

    // Music volume 0: the track must advance all the same, so that the playlist keeps its place
    // when the music is turned up again.
    Game::MKMain::PlayerInfo = Record(6, 0, 10, 0);
    audio->TrackTotal = 3;
    audio->Track = 0;
    audio->NextTrack();
    EXPECT_EQ(audio->Track, 1) << "silent music still moves on";

    // With no song playing there is nothing to fade, so queueing must not start a fade-out.
    GameAudio::SongCurrent = nullptr;
    audio->QueueMusic(audio->sngCreditsSE);
    EXPECT_FALSE(audio->bFadeOutMusic);
    // The menu source may be null here because its clip is not loaded by Initialize. Either song
    // will do, as long as one is current when another is queued.
    GameAudio::SongCurrent = audio->sngMenuSE != nullptr ? audio->sngMenuSE : audio->sngCreditsSE;
    audio->QueueMusic(audio->sngBossBattleSE);
    EXPECT_EQ(audio->sngQueuedTrack, audio->sngBossBattleSE);
    EXPECT_TRUE(audio->bFadeOutMusic);
    GameAudio::SongCurrent = nullptr;
    GameAudio::MusicType = Game::MusicType::Menu;
}

namespace
{
// The clock of the frame tests in seconds. It is at namespace level because the time manager takes
// a plain function, which cannot capture the fixture.
double g_Seconds = 0.0;

double SteppedClock(void*)
{
    return g_Seconds;
}

// Frames on a clock the test steps, with a level to play in.
class GameAudioFrames : public GameAudioManager
{
protected:
    void SetUp() override
    {
        GameAudioManager::SetUp();
        // The time manager may already be there from the booted engine. One made here stays in its
        // slot for later tests.
        if (GetTimeManager() == nullptr)
        {
            SetManagerBySlot(kTimeManagerSlot, CreateManagerFromCode(kTimeManagerSlot));
        }
        g_Seconds = 0.0;
        // Frames here are longer than the default cap on one frame's time step.
        GetTimeManager()->SetMaximumDeltaTime(10.0f);
        GetTimeManager()->SetClock(&SteppedClock, nullptr);
        GetTimeManager()->ResetTime(true);
        // The frame after a reset keeps time at 0 and the next takes a fixed small step; after
        // these two every frame advances by the clock.
        GetTimeManager()->UpdateTime();
        // Moves the clock on by the small step as well, so the first real frame measures its time
        // from 0.02.
        g_Seconds = 0.02;
        GetTimeManager()->UpdateTime();
        level = Game::Level::New();
        ASSERT_NE(level, nullptr);
        // A style without rain, so the rain loop stays silent unless a test asks for the tropics.
        level->LevelStyle = Game::LevelStyle::Swamp;
        Game::MKIngame::LevelCurrent = nullptr;
        // Normal game speed: one game second equals one real second. Timers that follow game time
        // depend on this.
        Game::MKMain::GT = 1.0f;
        GameAudio::SongCurrent = nullptr;
        // Initialize leaves the menu song without a clip here, so its managed source is made by
        // the fixture.
        GameAudio::CreateManagedSource(clip, audio->sngMenuSE);
        for (int32_t i = 0; i < GameAudio::kIngameSongCount; ++i)
        {
            (*audio->sngIngameSE)[i]->set_clip(clip);
        }
        // Loops used by several tests get the clip here. The zapper, fan, fuse and fire loops are
        // given theirs by the tests that need them.
        for (VorlaEngine::AudioSource* loop :
             {GameAudio::sndRainSE, GameAudio::sndBloodGushSE, audio->sngCreditsSE, audio->sngBossBattleSE})
        {
            loop->set_clip(clip);
        }
    }

    // Clears the level, the song and the gusher count before the base class takes the engine
    // manager away from under the sources.
    void TearDown() override
    {
        Game::MKIngame::LevelCurrent = nullptr;
        GameAudio::SongCurrent = nullptr;
        GameAudio::set_BloodGushersActive(0);
        GameAudioManager::TearDown();
    }

    // Steps one frame. The clock moves before UpdateTime so that the frame's time step equals the
    // seconds passed in, and the state is set before the audio update that reads it. Only the
    // audio manager is updated; the shell and the level do not run.
    void Frame(double seconds, Game::GameState state)
    {
        g_Seconds += seconds;
        GetTimeManager()->UpdateTime();
        Game::MKMain::GameState = state;
        audio->Update();
    }

    // A short frame with the level in play. The level stays current afterwards, so a test that
    // wants to leave it has to clear it.
    void InLevel(Game::GameState state = Game::GameState::Ingame)
    {
        Game::MKIngame::LevelCurrent = level;
        Frame(0.1, state);
    }

    Game::Level* level = nullptr;
};
} // namespace

TEST_F(GameAudioFrames, TheFirstSecondChangesNothing)
{
    level->LevelStyle = Game::LevelStyle::Tropics;
    Game::MKIngame::LevelCurrent = level;
    GameAudio::set_BloodGushersActive(2);
    // About half a second since the start, still inside the quiet first second although rain,
    // gushers and a level are all present.
    Frame(0.5, Game::GameState::Ingame);
    EXPECT_EQ(GameAudio::SongCurrent, nullptr);
    EXPECT_EQ(audio->sngQueuedTrack, nullptr);
    EXPECT_FALSE(GameAudio::sndRainSE->get_isPlaying());
    EXPECT_FALSE(GameAudio::sndBloodGushSE->get_isPlaying());
    EXPECT_EQ(audio->OldMusicType, Game::MusicType::Ingame) << "not even the previous frame's state moves";

    // Together with the frame before, the clock is now past one second and everything held back
    // starts in this one frame.
    Frame(0.6, Game::GameState::Ingame);
    EXPECT_TRUE(GameAudio::sndRainSE->get_isPlaying());
    EXPECT_FLOAT_EQ(GameAudio::sndRainSE->get_volume(), 0.9f * 0.3f);
    EXPECT_TRUE(GameAudio::sndBloodGushSE->get_isPlaying());
}

TEST_F(GameAudioFrames, MusicFollowsTheScreenWithAFadeBetweenSongs)
{
    // A whole second in one step, which gets past the quiet start.
    Frame(1.0, Game::GameState::MainMenu);
    ASSERT_EQ(GameAudio::SongCurrent, audio->sngMenuSE) << "nothing played before, so the menu song starts at once";
    Frame(0.1, Game::GameState::MainMenu);
    EXPECT_FLOAT_EQ(audio->sngMenuSE->get_volume(), 0.8f);

    Game::MKIngame::LevelCurrent = level;
    // 0.35 of 0.7 s leaves half of the fade, so the menu song is at 0.8 * 0.5 = 0.4 while the game
    // song waits in the queue.
    Frame(0.35, Game::GameState::Ingame);
    EXPECT_EQ(GameAudio::SongCurrent, audio->sngMenuSE);
    EXPECT_NEAR(audio->sngMenuSE->get_volume(), 0.8f * 0.5f, 1e-4f) << "half of the 0.7 s fade";
    EXPECT_EQ(audio->sngQueuedTrack, (*audio->sngIngameSE)[0]);
    // The second half completes the 0.7 s. In this frame the old song stops and the queued one
    // becomes current.
    Frame(0.35, Game::GameState::Ingame);
    EXPECT_EQ(GameAudio::SongCurrent, (*audio->sngIngameSE)[0]);
    EXPECT_FALSE(audio->sngMenuSE->get_isPlaying());
    EXPECT_TRUE((*audio->sngIngameSE)[0]->get_isPlaying());
    Frame(0.1, Game::GameState::Ingame);
    EXPECT_FLOAT_EQ((*audio->sngIngameSE)[0]->get_volume(), 0.8f) << "full volume after the fade";

    // The boss flag of the current level is enough to change the music; the state stays Ingame.
    level->BossLevel = true;
    Frame(0.1, Game::GameState::Ingame);
    EXPECT_EQ(GameAudio::MusicType, Game::MusicType::Boss);
    EXPECT_EQ(audio->sngQueuedTrack, audio->sngBossBattleSE);

    // The boss song is still waiting in the queue, and the credits take its place there.
    Game::MKIngame::LevelCurrent = nullptr;
    Frame(0.1, Game::GameState::Credits);
    EXPECT_EQ(GameAudio::MusicType, Game::MusicType::Credits);
    EXPECT_EQ(audio->sngQueuedTrack, audio->sngCreditsSE);

    // In-game music outside a level (behind the level lists) is quieter.
    GameAudio::MusicType = Game::MusicType::Ingame;
    Game::MKMain::GameState = Game::GameState::MainMenu;
    // Clears the queue and the fade by hand, so that the volume checked below is the music volume
    // times the adjustment alone: 0.8 * 0.59765625 = 0.478125.
    audio->sngQueuedTrack = nullptr;
    GameAudio::SongCurrent = (*audio->sngIngameSE)[1];
    audio->fFadeOutTimer = 0.0f;
    audio->UpdateSongPlaying();
    EXPECT_EQ(audio->fVolumeAdjust, 0.59765625f);
    EXPECT_FLOAT_EQ(GameAudio::SongCurrent->get_volume(), 0.8f * 0.59765625f);
}

TEST_F(GameAudioFrames, FinishedSongsMoveAlongThePlaylist)
{
    GameAudio::MusicType = Game::MusicType::Ingame;
    Game::MKMain::GameState = Game::GameState::Ingame;
    GameAudio::SongCurrent = (*audio->sngIngameSE)[0];
    const int32_t tracks[] = {1, 2, 3, 0, 1};
    for (int32_t track : tracks)
    {
        // Stopping the song stands in for its reaching the end. UpdateSongPlaying is called
        // directly, so no time passes and no fade comes into it.
        GameAudio::SongCurrent->Stop();
        audio->UpdateSongPlaying();
        EXPECT_EQ(audio->Track, track);
        EXPECT_EQ(GameAudio::SongCurrent, (*audio->sngIngameSE)[track]);
        EXPECT_TRUE(GameAudio::SongCurrent->get_isPlaying());
    }
}

TEST_F(GameAudioFrames, LeavingALevelPausesEveryManagedSource)
{
    // Starts the menu song, so that entering the level goes through a real fade and ends with an
    // in-game song.
    Frame(1.0, Game::GameState::MainMenu);
    level->LevelStyle = Game::LevelStyle::Tropics;
    Game::MKIngame::LevelCurrent = level;
    // As long as the whole fade, so the change of songs is complete after this frame.
    Frame(0.7, Game::GameState::Ingame);
    Frame(0.1, Game::GameState::Ingame);
    ASSERT_TRUE(GameAudio::sndRainSE->get_isPlaying());
    VorlaEngine::AudioSource* song = GameAudio::SongCurrent;
    ASSERT_EQ(song, (*audio->sngIngameSE)[0]);
    ASSERT_TRUE(song->get_isPlaying());

    Game::MKIngame::LevelCurrent = nullptr;
    // The first frame without a level. Loops are paused at once, while the current song is spared
    // because it still has to fade out.
    Frame(0.1, Game::GameState::MainMenu);
    EXPECT_FALSE(GameAudio::sndRainSE->get_isPlaying()) << "paused on the first frame outside";
    EXPECT_EQ(audio->sngQueuedTrack, audio->sngMenuSE);
    EXPECT_TRUE(song->get_isPlaying()) << "the old song plays on while it fades out";
    Frame(0.1, Game::GameState::MainMenu);
    EXPECT_FALSE(GameAudio::sndRainSE->get_isPlaying()) << "the rain stays paused";

    // A level is in play again but with another style, so a rain loop resumed merely for being in
    // a level would show here.
    level->LevelStyle = Game::LevelStyle::Storm;
    Game::MKIngame::LevelCurrent = level;
    Frame(0.1, Game::GameState::Ingame);
    EXPECT_FALSE(GameAudio::sndRainSE->get_isPlaying()) << "no rain outside the tropics";
}

TEST_F(GameAudioFrames, BloodGushFadesOverOneGameSecondAfterTheLastGusher)
{
    Game::MKIngame::LevelCurrent = level;
    GameAudio::set_BloodGushersActive(1);
    Frame(1.0, Game::GameState::Ingame);
    ASSERT_TRUE(GameAudio::sndBloodGushSE->get_isPlaying());
    EXPECT_FLOAT_EQ(GameAudio::sndBloodGushSE->get_volume(), 0.9f * 0.33f);

    GameAudio::set_BloodGushersActive(0);
    // The parts of the fade left after each quarter of a second. The first is 0.9 * 0.33 * 0.75,
    // or about 0.223.
    const float expected[] = {0.75f, 0.5f, 0.25f};
    for (float left : expected)
    {
        Frame(0.25, Game::GameState::Ingame);
        EXPECT_NEAR(GameAudio::sndBloodGushSE->get_volume(), 0.9f * 0.33f * left, 1e-4f);
        EXPECT_TRUE(GameAudio::sndBloodGushSE->get_isPlaying());
    }
    // The fourth quarter uses up the rest of the game second, so the loop is silenced and the
    // timer ends at exactly 0.
    Frame(0.25, Game::GameState::Ingame);
    EXPECT_FALSE(GameAudio::sndBloodGushSE->get_isPlaying());
    EXPECT_EQ(audio->BloodGushTimer, 0.0f);

    // At double game speed the fade takes half a real second.
    GameAudio::set_BloodGushersActive(1);
    // A gusher is active for one frame, which starts the loop and refills the fade to a full game
    // second.
    Frame(0.1, Game::GameState::Ingame);
    GameAudio::set_BloodGushersActive(0);
    Game::MKMain::GT = 2.0f;
    // 0.25 real seconds at speed 2 take 0.5 game seconds off the timer, so half of it is left.
    Frame(0.25, Game::GameState::Ingame);
    EXPECT_NEAR(audio->BloodGushTimer, 0.5f, 1e-4f);

    // Forces the end of the fade, which leaves the loop with no reason to go on in the next frame.
    audio->BloodGushTimer = 0.0f;
    Frame(0.1, Game::GameState::Ingame);
    EXPECT_FALSE(GameAudio::sndBloodGushSE->get_isPlaying()) << "no gusher and no fade left";
}

namespace
{
// Allocates the object, constructs it and only then adds it to the level, so the list never holds
// an object that is not yet constructed. T needs a static Construct that takes the new object.
template <class T>
T* Place(Game::Level* level)
{
    auto* object = reinterpret_cast<T*>(Managed::NewObject(Managed::ClassOf<T>()));
    T::Construct(object);
    level->ListAllObjects->Add(object);
    return object;
}
} // namespace

TEST_F(GameAudioFrames, LoopsFollowTheObjectsOfTheLevelInPlay)
{
    for (VorlaEngine::AudioSource* loop : {audio->sndZapperBuzzSE, audio->sndFansSE, GameAudio::sndBombFuseSE})
    {
        loop->set_clip(clip);
    }
    // Passes the quiet first second outside the level, so that the short frames below take effect.
    Frame(1.0, Game::GameState::MainMenu);
    Game::Zapper* zapper = Place<Game::Zapper>(level);
    zapper->Enabled = false;
    InLevel();
    EXPECT_FALSE(GameAudio::playZapperBuzz);
    EXPECT_FALSE(audio->sndZapperBuzzSE->get_isPlaying()) << "a switched-off zapper is silent";
    zapper->Enabled = true;
    InLevel();
    EXPECT_TRUE(audio->sndZapperBuzzSE->get_isPlaying());
    zapper->Enabled = false;
    InLevel();
    EXPECT_FALSE(audio->sndZapperBuzzSE->get_isPlaying());

    Game::BossBotShield* shield = Place<Game::BossBotShield>(level);
    // Both the shield and the zapper are switched off at this point, so the buzz can only come
    // from the shield.
    shield->Enabled = false;
    Game::Fan* fan = Place<Game::Fan>(level);
    fan->Enabled = true;
    Place<Game::puBomb>(level);
    InLevel();
    EXPECT_TRUE(audio->sndZapperBuzzSE->get_isPlaying()) << "a shield buzzes whatever its flag";
    EXPECT_TRUE(audio->sndFansSE->get_isPlaying());
    EXPECT_FLOAT_EQ(audio->sndFansSE->get_volume(), 0.9f * 0.25f);
    EXPECT_TRUE(GameAudio::sndBombFuseSE->get_isPlaying());
    EXPECT_FLOAT_EQ(GameAudio::sndBombFuseSE->get_volume(), 0.9f);

    // With the objects gone, one frame is enough to silence the loops, because what should play is
    // worked out from the level's list anew.
    level->ListAllObjects->Clear();
    InLevel();
    for (VorlaEngine::AudioSource* loop : {audio->sndZapperBuzzSE, audio->sndFansSE, GameAudio::sndBombFuseSE})
    {
        EXPECT_FALSE(loop->get_isPlaying());
    }
}

TEST_F(GameAudioFrames, TheLevelListsPlayTheGamePlaylistQuieterAndTheEditorStopsTheMusic)
{
    // The music choice in the main menu depends on whether one of the level lists is open, so the
    // menu gets its list menus, all closed at first.
    Game::MKMainMenu* menu = Game::MKMainMenu::New();
    menu->SPCampaignMenu = Game::MenuSystem::New(8);
    menu->menuCustomLevels = Game::MenuSystem::New(8);
    menu->menuSpecialLevels = Game::MenuSystem::New(6);
    Game::MKMain::MKMainMenu = menu;
    Frame(1.0, Game::GameState::MainMenu);
    ASSERT_EQ(GameAudio::SongCurrent, audio->sngMenuSE);

    menu->SPCampaignMenu->set_Active(true);
    // Halfway through the fade. The quieter setting applies to the outgoing song at once: 0.8 *
    // 0.59765625 * 0.5 is about 0.239.
    Frame(0.35, Game::GameState::MainMenu);
    EXPECT_EQ(GameAudio::MusicType, Game::MusicType::Ingame);
    EXPECT_EQ(audio->sngQueuedTrack, (*audio->sngIngameSE)[0]);
    EXPECT_NEAR(audio->sngMenuSE->get_volume(), 0.8f * 0.59765625f * 0.5f, 1e-4f) << "the menu song fades out";
    Frame(0.35, Game::GameState::MainMenu);
    EXPECT_EQ(GameAudio::SongCurrent, (*audio->sngIngameSE)[0]);
    EXPECT_FALSE(audio->sngMenuSE->get_isPlaying());
    Frame(0.1, Game::GameState::MainMenu);
    EXPECT_FLOAT_EQ((*audio->sngIngameSE)[0]->get_volume(), 0.8f * 0.59765625f);

    menu->SPCampaignMenu->set_Active(false);
    Game::MKLevelEditor::levelEditorStatus = Game::LevelEditorStatus::Editing;
    // Two frames are captured so that the single message counted below shows the stop happening
    // once and not in each editor frame.
    std::string log = CaptureReports(
        [&]
        {
            Frame(0.1, Game::GameState::LevelEditor);
            Frame(0.1, Game::GameState::LevelEditor);
        });
    EXPECT_EQ(GameAudio::MusicType, Game::MusicType::Stopped);
    EXPECT_EQ(GameAudio::SongCurrent, nullptr);
    EXPECT_FALSE((*audio->sngIngameSE)[0]->get_isPlaying());
    EXPECT_EQ(CountOccurrences(log, "Music stopped"), 1u) << log;

    Game::MKLevelEditor::levelEditorStatus = Game::LevelEditorStatus::Preview;
    // No song is current after the stop, so the menu song starts in this very frame without a
    // fade.
    Frame(0.1, Game::GameState::LevelEditor);
    EXPECT_EQ(GameAudio::MusicType, Game::MusicType::Menu) << "the editor's preview has the menu song";
    EXPECT_EQ(GameAudio::SongCurrent, audio->sngMenuSE);
    // The editor status and the menu are static and would steer the music of later tests.
    Game::MKLevelEditor::levelEditorStatus = Game::LevelEditorStatus::Startup;
    Game::MKMain::MKMainMenu = nullptr;
}

TEST_F(GameAudioFrames, AnIdleCritterSpeaksOnceTheTimerFiresUnlessALineIsStillSpoken)
{
    // Both moods are filled, so the choice between them cannot be the cause of a silence.
    FillArray(GameAudio::vocIdleHappy);
    FillArray(GameAudio::vocIdleMorbid);
    Game::Animation* walk = Game::Animation::New(VorlaEngine::Rect(0, 0, 64, 64), nullptr, 8, 4, 0);
    Game::Animation* die = Game::Animation::New(VorlaEngine::Rect(0, 0, 64, 64), nullptr, 8, 4, 64);
    // One dictionary serves all the critters; what sets the dying one apart is that its current
    // animation is the one stored under "Die".
    auto* animations = Managed::NewDictionary<Managed::String*, Game::Animation*>();
    animations->Add(Managed::NewString("Walk"), walk);
    animations->Add(Managed::NewString("Die"), die);
    auto critter = [&](bool grounded, bool onFire, Game::Animation* current)
    {
        Game::Critter* made = Place<Game::Critter>(level);
        made->isGrounded = grounded;
        made->IsOnFire = onFire;
        made->AnimationList = animations;
        made->AnimationCurrent = current;
        return made;
    };
    // Each of the first four critters has one reason to stay quiet: in the air, dying, on fire or
    // dead. The last two could both speak, and the one placed first in the level gets the line.
    Game::Critter* airborne = critter(false, false, walk);
    Game::Critter* dying = critter(true, false, die);
    Game::Critter* burning = critter(true, true, walk);
    Game::Critter* dead = critter(true, false, walk);
    dead->Dead = true;
    Game::Critter* idle = critter(true, false, walk);
    Game::Critter* later = critter(true, false, walk);

    Frame(1.0, Game::GameState::MainMenu);
    // Shortened from the starting 8 seconds so that a few frames reach it.
    audio->IdleSpeakThreshold = 0.5f;
    InLevel();
    // Only the frame in the level was counted; the second spent in the menu added nothing.
    EXPECT_FLOAT_EQ(audio->IdleSpeakTimer, 0.1f);

    // A visible box holds the timer.
    Game::MessageBox* box =
        Game::MessageBox::New(Managed::NewString("Paused"), nullptr, Game::MessageBoxPrompt::Okay, 640, 480);
    Game::MKHUD::set_CurrentMessageBox(box);
    InLevel();
    EXPECT_FLOAT_EQ(audio->IdleSpeakTimer, 0.1f);
    Game::MKHUD::set_CurrentMessageBox(nullptr);

    // 0.1 + 0.4 reaches the threshold of 0.5. The timer goes back to 0 and a new, longer wait is
    // drawn.
    Frame(0.4, Game::GameState::Ingame);
    EXPECT_EQ(audio->IdleSpeakTimer, 0.0f);
    const float threshold = audio->IdleSpeakThreshold;
    EXPECT_TRUE(threshold == 8.0f || threshold == 11.0f || threshold == 14.0f) << threshold;
    ASSERT_NE(idle->Vocalization, nullptr);
    EXPECT_TRUE(idle->Vocalization->get_isPlaying());
    for (Game::Critter* quiet : {airborne, dying, burning, dead, later})
    {
        EXPECT_EQ(quiet->Vocalization, nullptr);
    }
    ASSERT_EQ(audio->vocalsBeingSpoken->Count(), 1);

    // The one-second line is still spoken when the timer fires again.
    audio->IdleSpeakTimer = audio->IdleSpeakThreshold;
    InLevel();
    // A line is still being spoken, so nobody starts another and the next try comes after a short
    // wait of 2.5 s.
    EXPECT_EQ(audio->IdleSpeakThreshold, 2.5f);
    EXPECT_EQ(audio->vocalsBeingSpoken->Count(), 1);
    // The line's remaining second has gone down by the frame's 0.1.
    EXPECT_NEAR((*audio->vocalsBeingSpoken)[0], 0.9f, 1e-4f);
    EXPECT_EQ(later->Vocalization, nullptr);

    Frame(0.1, Game::GameState::MainMenu);
    EXPECT_EQ(audio->IdleSpeakTimer, 0.0f) << "outside levels the timer rests";
}

TEST_F(GameAudioFrames, TheCrackleFollowsTheNumberOfFires)
{
    VorlaEngine::AudioSource* crackle = GameAudio::sndFireCrackleSE;
    ASSERT_NE(crackle, nullptr);
    crackle->set_clip(clip);
    Game::MKMain::PlayerInfo = Record(8, 10, 10, 0);
    // The fires are held statically, so fires left from elsewhere would raise the count.
    Game::FireManager::Clear();
    Game::MKIngame::LevelCurrent = level;

    Game::FireManager::AdjustVolume();
    EXPECT_FALSE(crackle->get_isPlaying()) << "no fires, no crackle";

    struct Case
    {
        int32_t fires;
        float volume;
    };

    // The volume is fires / 16 times the sound volume of 0.8. One fire gives 0.05 and eight give
    // 0.4; twenty are held at 16 and give the full 0.8.
    const Case cases[] = {{1, 0.0625f * 0.8f}, {8, 0.5f * 0.8f}, {20, 0.8f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fires);
        // Fires pile up from case to case: one, then seven more, then twelve more. The loop relies
        // on a new fire entering the manager's list by itself.
        while (Game::FireManager::get_Fires()->Count() < c.fires)
        {
            Game::Fire::New(level, VorlaEngine::Vector2(100, 100));
        }
        Game::FireManager::AdjustVolume();
        EXPECT_TRUE(crackle->get_isPlaying());
        EXPECT_FLOAT_EQ(crackle->get_volume(), c.volume) << "16 fires and more play at the sound volume";
        EXPECT_EQ(Game::FireManager::i, std::min(c.fires, 16));
    }

    Game::FireManager::Clear();
    Game::FireManager::AdjustVolume();
    EXPECT_FALSE(crackle->get_isPlaying()) << "paused when the last fire goes";
    EXPECT_FLOAT_EQ(crackle->get_volume(), 0.8f) << "its volume left as it was";
    Game::MKIngame::LevelCurrent = nullptr;
}

namespace
{
// A boss's frames on the kit's offline output: its threat voice, pain and death cries.
class BossVoices : public GameAudioFrames
{
protected:
    void SetUp() override
    {
        GameAudioFrames::SetUp();
        Game::MKIngame::LevelCurrent = level;
        Game::MKMain::Audio = audio;
        // The flag is static and would silence a rampaging boss if an earlier test had left it
        // set.
        Game::BossBot::ThreatHasLooped = false;
        for (VorlaEngine::AudioSource* threat : {GameAudio::vocBossGotoSE, GameAudio::vocBossWelcomeSE})
        {
            threat->set_clip(clip);
        }
    }

    void TearDown() override
    {
        Game::MKMain::Audio = nullptr;
        Game::BossBot::ThreatHasLooped = false;
        // These clips are static too, and they are cleared before the base class deletes the
        // native clip behind them.
        GameAudio::vocBossOw = nullptr;
        GameAudio::vocBossDie = nullptr;
        GameAudioFrames::TearDown();
    }

    // The type is set after construction but before the first update, which is when the boss needs
    // to know which threat is its own.
    Game::BossBot* Boss(Game::BossBotType type)
    {
        Game::BossBot* boss = Game::BossBot::New(VorlaEngine::Rect(0, 0, 160, 160), 48);
        boss->BossType = type;
        boss->set_Position(VorlaEngine::Vector2(640, 300));
        level->ListAllObjects->Add(boss);
        return boss;
    }

    void Run(Game::BossBot* boss, double seconds)
    {
        // Rounds to whole frames at 60 per second, so 1.9 s is 114 frames. Plain truncation could
        // lose a frame when the product falls just short of a whole number.
        for (int32_t f = 0; f < int32_t(std::lround(seconds * 60.0)); ++f)
        {
            g_Seconds += 1.0 / 60.0;
            GetTimeManager()->UpdateTime();
            // Only the boss is updated and not the audio manager, so what is heard comes from the
            // boss alone.
            boss->Update(level);
        }
    }
};

TEST_F(BossVoices, ThreatsRepeatAfterTheDelayButTheRampagingBossSpeaksOnlyFirst)
{
    Game::BossBot* drill = Boss(Game::BossBotType::Drill);
    Run(drill, 1.9);
    EXPECT_EQ(drill->vocThreat, GameAudio::vocBossGotoSE);
    EXPECT_FALSE(drill->vocThreat->get_isPlaying()) << "two seconds of silence first";
    // 12 more frames bring the total to 126, or 2.1 s, just past the delay.
    Run(drill, 0.2);
    EXPECT_TRUE(drill->vocThreat->get_isPlaying());
    EXPECT_TRUE(Game::BossBot::ThreatHasLooped);
    // Stopped by hand, so the next frame has to notice that the threat is not playing and start it
    // again.
    drill->vocThreat->Stop();
    Run(drill, 1.0 / 60.0);
    EXPECT_TRUE(drill->vocThreat->get_isPlaying()) << "restarted whenever it is not playing";
    drill->TakeDamage();
    Run(drill, 1.0 / 60.0);
    EXPECT_FALSE(drill->vocThreat->get_isPlaying()) << "silent while stunned";

    // Another boss has spoken in this level: the rampaging boss keeps quiet.
    level->ListAllObjects->Clear();
    Game::BossBot* late = Boss(Game::BossBotType::Rampaging);
    // Longer than this boss's delay of 1.5 s, so its silence comes from the flag and not from
    // waiting.
    Run(late, 2.0);
    EXPECT_FALSE(late->vocThreat->get_isPlaying());
    EXPECT_FALSE(late->vocThreat->get_loop());

    level->ListAllObjects->Clear();
    Game::BossBot::ThreatHasLooped = false;
    Game::BossBot* first = Boss(Game::BossBotType::Rampaging);
    Run(first, 1.4);
    EXPECT_FALSE(first->vocThreat->get_isPlaying());
    // 84 frames before and 12 now make 96, or 1.6 s, which is past the delay.
    Run(first, 0.2);
    EXPECT_TRUE(first->vocThreat->get_isPlaying()) << "the first threat of the level, after 1.5 s";
    first->vocThreat->Stop();
    Run(first, 1.0);
    EXPECT_FALSE(first->vocThreat->get_isPlaying()) << "and only once";
}

TEST_F(BossVoices, TheLastHitCriesOutInDeathInsteadOfPain)
{
    // A second native clip over the same file. Its wrapper is a different pointer, and that is all
    // the test needs to tell the death cry from the pain cry.
    auto* dying = static_cast<AudioClip*>(CreateObjectByClassID(AudioClip::kClassID, 0, kMemBaseObject));
    dying->m_Resource = SoundTestFiles::Resource(path);
    dying->m_Channels = 1;
    dying->m_Frequency = 44100;
    dying->m_Length = 1.0f;
    dying->AfterLoad(kAfterLoadFromFile);
    GameAudio::vocBossOw = clip;
    GameAudio::vocBossDie = reinterpret_cast<VorlaEngine::AudioClip*>(GetOrCreateScriptingWrapper(dying));
    ASSERT_NE(audio->DefaultSource, nullptr);
    Game::BossBot* boss = Boss(Game::BossBotType::Drill);
    Run(boss, 1.0 / 60.0);
    for (int32_t hit = 1; hit <= 3; ++hit)
    {
        SCOPED_TRACE(hit);
        // A hit leaves the boss stunned. Clearing the timer lets the next hit count without
        // running frames in between.
        boss->StunTimer = 0.0f;
        boss->TakeDamage();
        // The first two hits cry out in pain. The third is the last one and must leave the death
        // cry on the source, not the pain cry.
        EXPECT_EQ(audio->DefaultSource->get_clip(), hit < 3 ? GameAudio::vocBossOw : GameAudio::vocBossDie);
        EXPECT_EQ(boss->Dying, hit == 3) << "the death cry and the crash come in the same call";
    }
    // The source and the static field both let go of the second clip before it is deleted, so
    // neither keeps a reference to a dead object.
    audio->DefaultSource->Stop();
    audio->DefaultSource->set_clip(nullptr);
    GameAudio::vocBossDie = nullptr;
    DeleteObjectNow(dying);
}
} // namespace
