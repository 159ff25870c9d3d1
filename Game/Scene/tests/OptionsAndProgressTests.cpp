// The options screen, the campaign progress store, the sound-effects manager, the mobile test and
// the launch scene's loader, on the scene generation's game scene with a stepped clock. These
// processes run no audio kit, so sources never report playing: the sounds are checked by volume,
// clip and place.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Front/ComboBox.h"
#include "Game/Scene/Front/FrontCanvases.h"
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Front/TestLaunch.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/RulesSP.h"
#include "Game/Scene/Play/SpriteTextureSwap.h"
#include "Game/Scene/Services/MusicManager.h"
#include "Game/Scene/Services/Options2.h"
#include "Game/Scene/Services/ProgressButton.h"
#include "Game/Scene/Services/ProgressManager.h"
#include "Game/Scene/Services/ServiceNames.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/Scene/Services/VoiceManager.h"
#include "Game/Scene/Testing/ScenePlayFixture.h"
#include "Game/Scene/tests/PhysObjectFixture.h"
#include "Game/Scene/tests/SceneClips.h"
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Platform/MusicPlaying.h"
#include "ScriptAPI/Engine/AudioClip.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Slider.h"
#include "ScriptAPI/UI/Toggle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
using SceneTesting::LinesWith;
using namespace Game::Scene;
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::PlayerPrefs;
namespace N = ServiceNames;

// Interned, so repeated use of one key gives the same managed string and not a new one each time.
Managed::String* Key(const char* key)
{
    return Managed::InternString(key);
}

// Holds the last value sent for each mixer parameter. Reading a name that was never sent adds it
// with 0, which is also full volume in decibels, so a check against 0 should walk the entries that
// are there.
std::map<std::string, float> g_Mixer;

void RecordMixer(const char* parameter, float value)
{
    g_Mixer[parameter] = value;
}

// Matches the signature of Options2::OfferedResolutions. The three sizes share one shape, 4:3, and
// the last is the size DisplayChoices gives the screen, so one aspect and index 2 are expected.
Managed::ArrayOf<VorlaEngine::Resolution>* FourByThreeScreen()
{
    auto* offered = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Resolution>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Resolution>(), 3));
    const int32_t sizes[3][2] = {{640, 480}, {800, 600}, {1024, 768}};
    for (int32_t i = 0; i < 3; ++i)
    {
        (*offered)[i].m_Width = sizes[i][0];
        (*offered)[i].m_Height = sizes[i][1];
    }
    return offered;
}

// Base of most fixtures here. It records what the options send to the mixer and what goes to the
// console, and has helpers that build small screens beside the scene's own objects. Its hooks are
// static, so each one set here or by a test has to be put back in TearDown.
class SceneServices : public SceneTesting::ScenePlayFixture
{
protected:
    void SetUp() override
    {
        ScenePlayFixture::SetUp();
        g_Mixer.clear();
        SceneTesting::RecordConsoleLines();
        Options2::MixerObserver = &RecordMixer;
        // One frame lets the scene's objects start before a test adds its own. The mixer observer
        // is already in place, so values sent during this frame are recorded too.
        RunFrames(1);
    }

    void TearDown() override
    {
        SceneTesting::StopRecordingConsoleLines();
        Options2::MixerObserver = nullptr;
        Options2::OfferedResolutions = nullptr;
        // Cleared before the scene goes, since a static pointer to a test's level would otherwise
        // stay set for the next test.
        LevelLoader::LevelCurrent = nullptr;
        ScenePlayFixture::TearDown();
    }

    // A managed object is allocated first and constructed second; both steps are needed before a
    // component can be added. Each object gets a RectTransform, so it can serve as a control under
    // a canvas as well as a plain object.
    static GameObject* NewObject(const char* name, GameObject* parent = nullptr)
    {
        auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(object, Managed::NewString(name));
        object->AddComponent<VorlaEngine::RectTransform>();
        if (parent != nullptr)
        {
            object->get_transform()->SetParent(parent->get_transform(), false);
        }
        return object;
    }

    static VorlaEngine::UI::Slider* NewSlider(GameObject* parent, float maximum)
    {
        auto* slider = NewObject("Slider", parent)->AddComponent<VorlaEngine::UI::Slider>();
        slider->set_minValue(0.0f);
        slider->set_maxValue(maximum);
        // Bars that run to 10 snap to whole steps, as the volume bars do; the sensitivity bar runs
        // to 5 and stays continuous.
        slider->set_wholeNumbers(maximum == 10.0f);
        return slider;
    }

    // An options screen on a canvas of its own with every control; started by the next frame.
    Options2* NewOptions(bool displayBoxes = false)
    {
        GameObject* root = NewObject("Options Test Canvas");
        root->AddComponent<VorlaEngine::Canvas>();
        // Kept inactive while the controls are filled in, so the component does not wake up with
        // its fields still null. Activating the root further down starts it with everything in
        // place.
        root->SetActive(false);
        auto* options = root->AddComponent<Options2>();
        options->SFXBar = NewSlider(root, 10.0f);
        options->MusicBar = NewSlider(root, 10.0f);
        options->VoiceBar = NewSlider(root, 10.0f);
        options->SensitivityBar = NewSlider(root, 5.0f);
        options->Invert = NewObject("Invert", root)->AddComponent<VorlaEngine::UI::Toggle>();
        options->Swearing = NewObject("Swearing", root)->AddComponent<VorlaEngine::UI::Toggle>();
        if (displayBoxes)
        {
            options->cbAspectRatio =
                BuildComboBox(root, nullptr, VorlaEngine::Vector2(0, 200), VorlaEngine::Vector2(300, 40));
            options->cbResolution =
                BuildComboBox(root, nullptr, VorlaEngine::Vector2(0, 100), VorlaEngine::Vector2(300, 40));
            options->cbFullscreen =
                BuildComboBox(root, nullptr, VorlaEngine::Vector2(0, 0), VorlaEngine::Vector2(300, 40));
            for (ComboBox* box : {options->cbAspectRatio, options->cbResolution, options->cbFullscreen})
            {
                // The options fill these boxes from their own code, so the boxes are made active
                // by hand and can run.
                box->get_gameObject()->SetActive(true);
            }
            options->ApplyButton = NewObject("Apply", root)->AddComponent<VorlaEngine::UI::Button>();
            // Hidden at first, so a test can see that choosing a resolution is what brings the
            // button up.
            options->ApplyButton->get_gameObject()->SetActive(false);
        }
        root->SetActive(true);
        RunFrames(1);
        return options;
    }

    // Writes all eight options, so a screen that starts over them finds nothing missing and has no
    // defaults to mark for saving. The sensitivity of 2 differs from the default of 1.5, which
    // lets a test tell a stored value from a default.
    static void StoreOptions(float sfx, float music, float voice)
    {
        PlayerPrefs::SetFloat(Key(N::kOptionsSFXVolumeKey), sfx);
        PlayerPrefs::SetFloat(Key(N::kOptionsMusicVolumeKey), music);
        PlayerPrefs::SetFloat(Key(N::kOptionsVoiceVolumeKey), voice);
        PlayerPrefs::SetFloat(Key(N::kOptionsSensitivityKey), 2.0f);
        PlayerPrefs::SetInt(Key(N::kOptionsTrajectoryKey), 0);
        PlayerPrefs::SetInt(Key(N::kOptionsInvertKey), 0);
        PlayerPrefs::SetInt(Key(N::kOptionsSwearingKey), 1);
        PlayerPrefs::SetString(Key(N::kOptionsCritterArtKey), Managed::NewString("Mine.png"));
    }
};

// The scale is ten times the base-ten logarithm, so half volume is about -3.01 dB. Silence has no
// logarithm and is held at -70 dB, and a volume above 1 gives 0 dB. Approx accepts a difference of
// 0.007 and refuses one of 0.017.
TEST_F(SceneServices, NormalToDBAndApprox)
{
    const struct
    {
        float linear;
        float decibels;
    } volumes[] = {{1.0f, 0.0f}, {0.5f, -3.0103f}, {0.0f, -70.0f}, {2.0f, 0.0f}};

    for (const auto& v : volumes)
    {
        EXPECT_NEAR(Options2::NormalToDB(v.linear), v.decibels, 1e-4f) << v.linear;
    }
    EXPECT_TRUE(Options2::Approx(1.34f, 1.333f));
    EXPECT_FALSE(Options2::Approx(1.35f, 1.333f));
}

TEST_F(SceneServices, StoredOptionsReachTheControlsManagersAndMixerInDecibels)
{
    StoreOptions(0.37f, 0.5f, 0.5f);
    Options2* options = NewOptions();
    // The newest screen takes over the static instance, even though the scene has options of its
    // own.
    EXPECT_EQ(Options2::Instance, options);
    // 0.37 is 3.7 on a bar of ten steps and shows as 3, cut down and not rounded. The manager and
    // the mixer get the full 0.37, so loading does not coarsen the stored volume.
    EXPECT_EQ(options->SFXBar->get_value(), 3.0f);
    EXPECT_EQ(options->MusicBar->get_value(), 5.0f);
    EXPECT_FLOAT_EQ(SoundManager::Instance->SoundVolume, 0.37f);
    EXPECT_FLOAT_EQ(MusicManager::Instance->MusicVolume, 0.5f);
    EXPECT_FLOAT_EQ(VoiceManager::Instance->VoiceVolume, 0.5f);
    EXPECT_NEAR(g_Mixer[N::kMixerSFXVolume], Options2::NormalToDB(0.37f), 1e-4f);
    EXPECT_NEAR(g_Mixer[N::kMixerMusicVolume], -3.0103f, 1e-4f);
    EXPECT_NEAR(g_Mixer[N::kMixerVoiceVolume], -3.0103f, 1e-4f) << "the voice volume too goes in decibels";
    EXPECT_FLOAT_EQ(options->Sensitivity, 2.0f);
    EXPECT_FALSE(options->ShowTrajectory);
    EXPECT_FALSE(options->Inverted);
    EXPECT_FALSE(options->Invert->get_isOn());
    EXPECT_TRUE(options->SwearingAllowed);
    EXPECT_EQ(Managed::ToUtf8(options->strCurrentCritterArt), "Mine.png");
    // Filling the controls from stored values must not count as a change by the player, or each
    // start would write the options again.
    EXPECT_FALSE(options->bUpdatedValues);
}

TEST_F(SceneServices, DamagedStoredOptionsReadAsDefaultsOrWithinRange)
{
    // What is not a finite number falls back to its default: NaN becomes volume 1 and an infinite
    // sensitivity becomes 1.5. A finite value out of range is pulled to the nearest end, so 7
    // becomes 1 and -2 becomes 0.
    StoreOptions(std::nanf(""), 7.0f, -2.0f);
    PlayerPrefs::SetFloat(Key(N::kOptionsSensitivityKey), INFINITY);
    Options2* options = NewOptions();
    EXPECT_FLOAT_EQ(SoundManager::Instance->SoundVolume, 1.0f);
    EXPECT_FLOAT_EQ(MusicManager::Instance->MusicVolume, 1.0f);
    EXPECT_FLOAT_EQ(VoiceManager::Instance->VoiceVolume, 0.0f);
    EXPECT_EQ(options->SFXBar->get_value(), 10.0f);
    EXPECT_EQ(options->VoiceBar->get_value(), 0.0f);
    EXPECT_FLOAT_EQ(options->Sensitivity, 1.5f);
    EXPECT_NEAR(g_Mixer[N::kMixerVoiceVolume], -70.0f, 1e-4f);
}

TEST_F(SceneServices, OptionsAreWrittenOnlyWhenChanged)
{
    // The rest of the test depends on an empty store, since a stored option would make this more
    // than a first run.
    ASSERT_FALSE(PlayerPrefs::HasKey(Key(N::kOptionsMusicVolumeKey)));
    Options2* first = NewOptions();
    EXPECT_EQ(first->MusicBar->get_value(), 10.0f);
    EXPECT_FLOAT_EQ(first->Sensitivity, 1.5f);
    EXPECT_TRUE(first->bUpdatedValues) << "a first run marks its defaults for the save";
    for (const auto& [key, volume] : g_Mixer)
    {
        // The default volumes are all 1, which is 0 dB. The loop visits just the parameters that
        // were really sent.
        EXPECT_EQ(volume, 0.0f) << key;
    }
    first->SaveIfNecessary();
    const char* const keys[] = {N::kOptionsSFXVolumeKey,   N::kOptionsMusicVolumeKey, N::kOptionsVoiceVolumeKey,
                                N::kOptionsSensitivityKey, N::kOptionsTrajectoryKey,  N::kOptionsInvertKey,
                                N::kOptionsSwearingKey,    N::kOptionsCritterArtKey};
    for (const char* key : keys)
    {
        EXPECT_TRUE(PlayerPrefs::HasKey(Key(key))) << key;
    }
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(Key(N::kOptionsMusicVolumeKey), 0.0f), 1.0f);

    // A second screen over stored options changes nothing, so a value put there meanwhile stays.
    Options2* second = NewOptions();
    // Written behind the screen's back. The second screen still holds 1.5, so a save that ignored
    // the changed flag would overwrite the 4 and be caught by the next check.
    PlayerPrefs::SetFloat(Key(N::kOptionsSensitivityKey), 4.0f);
    second->SaveIfNecessary();
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(Key(N::kOptionsSensitivityKey), 0.0f), 4.0f);

    second->MusicBar->set_value(5.0f);
    // Called by hand to carry the bar's value on: 5 of 10 steps is volume 0.5, about -3.01 dB at
    // the mixer.
    second->HasBeenUpdated();
    EXPECT_NEAR(g_Mixer[N::kMixerMusicVolume], -3.0103f, 1e-4f);
    // Started by name. No frame runs before the checks, so the save has to happen in the
    // coroutine's first step.
    second->StartCoroutine(Managed::InternString("SaveCoroutine"));
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(Key(N::kOptionsMusicVolumeKey), 0.0f), 0.5f);
    EXPECT_FALSE(second->bUpdatedValues);
}

TEST_F(SceneServices, SaveUponLevelCompletionWaitsForTheLevelToEnd)
{
    StoreOptions(1.0f, 1.0f, 1.0f);
    Options2* options = NewOptions();
    // Set after the options have started and before the save is asked for, so the request finds a
    // level under way.
    LevelLoader::LevelCurrent = Game::Level::New();
    // Changes the field and not the bar, so 3 lives in memory while 2 is still the stored value.
    // The two checks below tell a save that waited from one that did not.
    options->Sensitivity = 3.0f;
    options->SaveUponLevelCompletion();
    RunFrames(5);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(Key(N::kOptionsSensitivityKey), 0.0f), 2.0f) << "not while playing";
    LevelLoader::LevelCurrent = nullptr;
    // With the level gone, the waiting save gets two frames to notice and write.
    RunFrames(2);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(Key(N::kOptionsSensitivityKey), 0.0f), 3.0f);
}

class DisplayChoices : public SceneServices
{
protected:
    // The size is set in the constructor so that it is in place before SetUp builds the scene and
    // anything there reads the screen.
    DisplayChoices()
    {
        m_Screen.width = 1024;
        m_Screen.height = 768;
    }
};

TEST_F(DisplayChoices, FourByThreeScreenOffersOneAspectAndSelectsTheCurrentSize)
{
    // Set before the screen is built, because the list of sizes is taken once the screen starts.
    Options2::OfferedResolutions = &FourByThreeScreen;
    Options2* options = NewOptions(true);
    // The boxes are not filled in the first frame, so a few more have to pass before their entries
    // are read.
    RunFrames(6);
    ASSERT_EQ(options->possibleAspects->Count(), 1);
    // The aspect is the short constant 1.333 and not the quotient 4/3, which would miss this
    // tolerance by far.
    EXPECT_NEAR((*options->possibleAspects)[0], 1.333f, 1e-6f);
    ASSERT_NE(options->cbAspectRatio->Entries, nullptr);
    ASSERT_EQ(options->cbAspectRatio->Entries->Length(), 1);
    EXPECT_EQ(Managed::ToUtf8((*options->cbAspectRatio->Entries)[0]), N::kAspect4x3);
    EXPECT_EQ(options->cbAspectRatio->CurrentIndex, 0);
    ASSERT_NE(options->cbResolution->Entries, nullptr);
    ASSERT_EQ(options->cbResolution->Entries->Length(), 3);
    EXPECT_EQ(Managed::ToUtf8((*options->cbResolution->Entries)[2]),
              std::string("1024") + N::kResolutionSeparator + "768");
    // The current 1024 by 768 is the third size, so the box opens on what the screen really shows.
    EXPECT_EQ(options->cbResolution->CurrentIndex, 2);
    EXPECT_EQ(LinesWith(N::kOptionsResolutionLog), 1u);

    // The size the screen has, so applying leaves the test's screen as it was.
    options->cbResolution->SetIndex(2);
    // Started by name, and its first step already takes the chosen size and shows the Apply
    // button, so no frame is needed before the checks.
    options->StartCoroutine(Managed::InternString("ChoseNewResolution"));
    EXPECT_EQ(options->Resolution.x, 1024.0f);
    EXPECT_EQ(options->Resolution.y, 768.0f);
    EXPECT_TRUE(options->ApplyButton->get_gameObject()->get_activeInHierarchy());
    options->ApplyGraphicsChanges();
    EXPECT_FALSE(options->ApplyButton->get_gameObject()->get_activeInHierarchy());
}

TEST_F(SceneServices, DisplayBoxesAreOptional)
{
    // Built with no boxes and no Apply button, so the fields for them stay null. The frames have
    // to pass without the display part running: no aspects gathered and no list of sizes logged.
    Options2* options = NewOptions();
    RunFrames(3);
    EXPECT_EQ(options->possibleAspects->Count(), 0);
    EXPECT_EQ(LinesWith(N::kOptionsResolutionsLog), 0u);
}

// The progress store over a campaign of six stages of four levels, its buttons on a canvas.
class ProgressStore : public SceneServices
{
protected:
    // Four levels a stage in six stages makes 24 levels. Score texts take two characters a level,
    // 48 in all, and perfect texts take one.
    static constexpr int32_t kPerStage = 4;
    static constexpr int32_t kLevels = 6 * kPerStage;

    void SetUp() override
    {
        SceneServices::SetUp();
        Game::Campaign* campaign = Game::Campaign::Instance;
        ASSERT_NE(campaign, nullptr);
        // The campaign is one shared instance that outlives the test, so its list and stage size
        // are kept here and put back in TearDown.
        m_SavedList = campaign->LevelList;
        m_SavedPerStage = campaign->LevelsPerStage;
        auto* list = reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(
            Managed::NewArray(Managed::ClassOf<Managed::String>(), kLevels));
        for (int32_t i = 0; i < kLevels; ++i)
        {
            (*list)[i] = Managed::NewString("Level" + std::to_string(i));
        }
        campaign->LevelList = list;
        campaign->LevelsPerStage = kPerStage;
    }

    void TearDown() override
    {
        Game::Campaign::Instance->LevelList = m_SavedList;
        Game::Campaign::Instance->LevelsPerStage = m_SavedPerStage;
        SceneServices::TearDown();
    }

    // A store on a canvas with six lists of buttons; loaded by the end of the next frame.
    ProgressManager* NewStore()
    {
        GameObject* root = NewObject("Level Select Test");
        root->AddComponent<VorlaEngine::Canvas>();
        // Inactive until the button lists are attached, so the store cannot start without them.
        root->SetActive(false);
        auto* lists = reinterpret_cast<Managed::ArrayOf<ProgressButtonList*>*>(
            Managed::NewArray(Managed::ClassOf<ProgressButtonList>(), 6));
        for (int32_t s = 0; s < 6; ++s)
        {
            GameObject* stage = NewObject("Stage", root);
            auto* list = stage->AddComponent<ProgressButtonList>();
            list->Buttons = reinterpret_cast<Managed::ArrayOf<ProgressButton*>*>(
                Managed::NewArray(Managed::ClassOf<ProgressButton>(), kPerStage));
            for (int32_t j = 0; j < kPerStage; ++j)
            {
                GameObject* object = NewObject("Level Button", stage);
                auto* button = object->AddComponent<ProgressButton>();
                button->Button = object->AddComponent<VorlaEngine::UI::Button>();
                button->Image = NewObject("Status", object)->AddComponent<VorlaEngine::UI::Image>();
                // -1 is no status of the game, so a button the store has not refreshed yet can be
                // told from an unbeaten one, which is 0.
                button->Status = LevelButtonStatus(-1);
                (*list->Buttons)[j] = button;
            }
            (*lists)[s] = list;
        }
        auto* store = root->AddComponent<ProgressManager>();
        store->ButtonLists = lists;
        root->SetActive(true);
        // Returned before a frame has run, unlike NewOptions. The caller decides when the load
        // happens, which lets a test look at the store before it.
        return store;
    }

    // Levels are numbered through all stages: level 6 is 6 / 4 = stage 1, button 6 % 4 = 2.
    static LevelButtonStatus StatusOf(ProgressManager* store, int32_t level)
    {
        return (*(*store->ButtonLists)[level / kPerStage]->Buttons)[level % kPerStage]->Status;
    }

    // The statuses of one stage as letters: U unbeaten, L locked, B beaten, P perfect, D debug.
    static std::string Stage(ProgressManager* store, int32_t stage)
    {
        std::string text;
        for (int32_t j = 0; j < kPerStage; ++j)
        {
            const LevelButtonStatus status = StatusOf(store, stage * kPerStage + j);
            // The letters stand in the order of the status values 0 to 4. A value outside that
            // range prints as U, so a test that must spot an untouched button compares Status
            // itself.
            text += "ULBPD"[int32_t(status) >= 0 && int32_t(status) <= 4 ? int32_t(status) : 0];
        }
        return text;
    }

    // Two digits a level, with levels beyond the list written as 00: {12, 7} gives 1207 and then
    // 44 zeros. Scores have to lie between 0 and 99, because a third character would shift the
    // fields after it.
    static std::string ScoreText(const std::vector<int32_t>& scores)
    {
        std::string text;
        for (int32_t i = 0; i < kLevels; ++i)
        {
            const int32_t score = i < int32_t(scores.size()) ? scores[size_t(i)] : 0;
            text += (score <= 9 ? "0" : "") + std::to_string(score);
        }
        return text;
    }

    Managed::ArrayOf<Managed::String*>* m_SavedList = nullptr;
    int32_t m_SavedPerStage = 0;
};

TEST_F(ProgressStore, ButtonsFollowTheStoredProgress)
{
    // Within stage 0 the level after the last beaten one is open and the ones beyond it are
    // locked. A stage stays locked until the one before it is fully beaten, and then opens with
    // three levels at once. Stages not listed are not compared.
    const struct
    {
        const char* what;
        std::vector<int32_t> scores;
        std::vector<std::string> stages;
    } cases[] = {
        {"nothing stored", {}, {"ULLL", "LLLL", "LLLL"}},
        {"level 0 beaten", {5}, {"PULL", "LLLL"}},
        {"one open level left", {5, 5, 0, 0}, {"BBUL", "LLLL"}},
        {"every level but the last", {5, 5, 5, 0}, {"BBBU", "LLLL"}},
        {"stage 0 done", {5, 5, 5, 5}, {"BBBB", "UUUL", "LLLL"}},
        {"a later stage done", {5, 5, 5, 5, 3, 3, 3, 3}, {"BBBB", "BBBB", "UUUL"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The case with no scores writes no key and has to come first, since the store keeps
        // whatever an earlier case put there.
        if (!c.scores.empty())
        {
            PlayerPrefs::SetString(Key(N::kProgressScoreKey), Managed::NewString(ScoreText(c.scores)));
        }
        ProgressManager* store = NewStore();
        RunFrames(2);
        ASSERT_NE(store->iBestScore, nullptr);
        for (size_t s = 0; s < c.stages.size(); ++s)
        {
            EXPECT_EQ(Stage(store, int32_t(s)), c.stages[s]) << "stage " << s;
        }
        // The old store goes before the next case builds its own, and destruction takes effect as
        // the frame ends.
        Object::Destroy(store->get_gameObject());
        RunFrames(1);
    }
}

TEST_F(ProgressStore, PerfectMarksAndDebugUnlock)
{
    PlayerPrefs::SetString(Key(N::kProgressScoreKey), Managed::NewString(ScoreText({5, 5, 5})));
    // One digit a level: levels 0 and 2 are perfect. With the first three levels beaten, that
    // reads as PBPU, the fourth being open but unbeaten.
    PlayerPrefs::SetString(Key(N::kProgressPerfectKey), Managed::NewString("101" + std::string(kLevels - 3, '0')));
    ProgressManager* store = NewStore();
    RunFrames(2);
    EXPECT_EQ(Stage(store, 0), "PBPU");
    store->DebugUnlock();
    EXPECT_EQ(LinesWith(std::string(N::kProgressDebugUnlockLog) + "True"), 1u);
    // The unlock reaches the buttons with the next refresh, so one frame has to pass before they
    // are read.
    RunFrames(1);
    for (int32_t level = 0; level < kLevels; ++level)
    {
        ProgressButton* button = (*(*store->ButtonLists)[level / kPerStage]->Buttons)[level % kPerStage];
        EXPECT_EQ(button->Status, LevelButtonStatus::DebugUnlock) << level;
        EXPECT_TRUE(button->Button->get_interactable()) << level;
        // An unlocked button hides its status picture, while the button itself stays usable.
        EXPECT_FALSE(button->Image->get_enabled()) << level;
    }
}

TEST_F(ProgressStore, EachShowingOfTheCanvasRefreshesOnceAndNotBeforeTheLoad)
{
    ProgressManager* store = NewStore();
    // Null here means the load has not happened yet; refreshing the buttons at this point would
    // read scores that are not there.
    EXPECT_EQ(store->iBestScore, nullptr) << "the load ends with the frame";
    EXPECT_TRUE(store->bLookForCanvas);
    RunFrames(2);
    ASSERT_NE(store->iBestScore, nullptr);
    EXPECT_FALSE(store->bLookForCanvas);
    EXPECT_EQ(Stage(store, 0), "ULLL");

    ProgressButton* first = (*(*store->ButtonLists)[0]->Buttons)[0];
    // Marked with a status the store does not set, so any refresh shows up as a change away from
    // -1.
    first->Status = LevelButtonStatus(-1);
    RunFrames(2);
    EXPECT_EQ(int32_t(first->Status), -1) << "no refresh while the canvas stays shown";
    store->Canvas->set_enabled(false);
    // A frame must pass with the canvas hidden. Switching it off and on within one frame would
    // leave the store nothing to notice.
    RunFrames(1);
    store->Canvas->set_enabled(true);
    RunFrames(2);
    EXPECT_EQ(first->Status, LevelButtonStatus::Unbeaten);
    first->Status = LevelButtonStatus(-1);
    // Asks for a refresh while the canvas stays shown, which the store would not do by itself.
    store->ManualUpdate();
    RunFrames(1);
    EXPECT_EQ(first->Status, LevelButtonStatus::Unbeaten);
}

TEST_F(ProgressStore, DamagedTextsKeepWhatCannotBeRead)
{
    // The text begins 12070042. Cut to five characters it leaves the fields 12 and 07 and a lone 0
    // that is no full field.
    const std::string good = ScoreText({12, 7, 0, 42});

    const struct
    {
        const char* what;
        std::string scores;
        const char* perfects;
        std::vector<int32_t> read;
        std::vector<bool> perfect;
        // In 12x70042 the second field is x7, which reads as 0 but is saved again as x7. The text
        // "-5 9" splits into -5 and a space with 9; both read as numbers, and the save writes them
        // as 00 and 09.
        std::string kept;
    } cases[] = {
        {"score text cut short", good.substr(0, 5), "1111", {12, 7, 0, 0}, {true, true, true, true}, "12070"},
        {"a field that is no number", "12x70042", "0100", {12, 0, 0, 42}, {false, true, false, false}, "12x70042"},
        {"perfect key missing", good.substr(0, 8), nullptr, {12, 7, 0, 42}, {false, false, false, false}, "12070042"},
        {"signed fields", "-5 9", "", {-5, 9}, {false, false}, "0009"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears what the case before stored, its perfect text included, so a case without that
        // key really has none.
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetString(Key(N::kProgressScoreKey), Managed::NewString(c.scores));
        if (c.perfects != nullptr)
        {
            PlayerPrefs::SetString(Key(N::kProgressPerfectKey), Managed::NewString(c.perfects));
        }
        ProgressManager* store = NewStore();
        RunFrames(2);
        ASSERT_NE(store->iBestScore, nullptr);
        // Compares just the levels the case lists, which may be fewer than the campaign has.
        for (size_t k = 0; k < c.read.size(); ++k)
        {
            EXPECT_EQ((*store->iBestScore)[int32_t(k)], c.read[k]) << k;
            EXPECT_EQ((*store->bPerfectScore)[int32_t(k)], c.perfect[k]) << k;
        }
        // A save of a later level writes the unread fields back as they were.
        store->SaveProgressSP(10, 3, false);
        const std::string stored =
            Managed::ToUtf8(PlayerPrefs::GetString(Key(N::kProgressScoreKey), Managed::NewString("")));
        EXPECT_EQ(stored.substr(0, c.kept.size()), c.kept);
        // Level 10 has its field at 2 * 10 = 20 when the text has its full 48 characters. If a cut
        // field kept a single character, the text has 47 and the field starts at 19. The
        // difference may wrap below zero in size_t, but adding 20 brings the sum back to the right
        // place.
        EXPECT_EQ(stored.substr(20 + (stored.size() - 2 * kLevels), 2), "03");
        Object::Destroy(store->get_gameObject());
        RunFrames(1);
    }
}

class SoundEffects : public SceneServices
{
protected:
    void SetUp() override
    {
        SceneServices::SetUp();
        sound = SoundManager::Instance;
        ASSERT_NE(sound, nullptr);
        // Two clips with the same name, so a lookup that returned the later one would be noticed.
        first = m_Clips.Make("Clang", 3.0f);
        second = m_Clips.Make("Clang", 3.0f);
        auto* clips = reinterpret_cast<Managed::ArrayOf<VorlaEngine::AudioClip*>*>(
            Managed::NewArray(Managed::ClassOf<VorlaEngine::AudioClip>(), 2));
        (*clips)[0] = first;
        (*clips)[1] = second;
        // Replaces the game's own sounds, so a name other than Clang is certain not to be found.
        sound->AllSounds = clips;
    }

    // Raises a failure when no source comes back but does not stop the test, since the caller
    // needs the return value.
    VorlaEngine::AudioSource* Looped(float volume)
    {
        VorlaEngine::AudioSource* source = SoundManager::PlayLooped(Managed::NewString("Clang"), volume, 1.0f);
        EXPECT_NE(source, nullptr);
        return source;
    }

    SceneTesting::SceneClips m_Clips;
    SoundManager* sound = nullptr;
    VorlaEngine::AudioClip* first = nullptr;
    VorlaEngine::AudioClip* second = nullptr;
};

TEST_F(SoundEffects, OneShotsAndLookups)
{
    sound->SoundVolume = 0.5f;
    EXPECT_EQ(SoundManager::FindClip(Managed::NewString("Clang")), first);
    SoundManager::PlayOnce(Managed::NewString("Clang"), 0.8f);
    // PlayOnce hands back no source, so the one-shot is found by the name of the object it made.
    GameObject* shot = GameObject::Find(Managed::NewString("Clip At Point"));
    ASSERT_NE(shot, nullptr);
    auto* source = shot->GetComponent<VorlaEngine::AudioSource>();
    ASSERT_NE(source, nullptr);
    // The asked volume times the player's setting: 0.8 * 0.5 = 0.4.
    EXPECT_NEAR(source->get_volume(), 0.4f, 1e-6f);
    EXPECT_EQ(source->get_clip(), first);

    // Six misses of one name, three from each call, leave a single line in the log, so a missing
    // sound asked for again and again cannot flood it.
    for (int32_t i = 0; i < 3; ++i)
    {
        SoundManager::PlayOnce(Managed::NewString("Nothing"), 1.0f);
        EXPECT_EQ(SoundManager::CreateLooped(Managed::NewString("Nothing"), 1.0f, 1.0f), nullptr);
    }
    EXPECT_EQ(LinesWith(std::string(N::kSoundNotFoundLog) + "Nothing"), 1u) << "once a name";
}

TEST_F(SoundEffects, LoopedSourcesLiveInTheLevel)
{
    // An empty level is enough: loading it provides the container that looped sources are placed
    // under.
    ASSERT_TRUE(LoadText("Loops", "<Level xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                                  "<Name>Loops</Name><ListAllObjects /></Level>"));
    sound->SoundVolume = 0.5f;
    VorlaEngine::AudioSource* ready = SoundManager::CreateLooped(Managed::NewString("Clang"), 0.5f, 1.5f);
    ASSERT_NE(ready, nullptr);
    EXPECT_TRUE(ready->get_loop());
    EXPECT_NEAR(ready->get_volume(), 0.25f, 1e-6f);
    // Zero blend makes the loop play flat, with no falloff by distance.
    EXPECT_EQ(ready->get_spatialBlend(), 0.0f);
    EXPECT_EQ(Managed::ToUtf8(ready->get_gameObject()->get_name()), std::string("Clang") + N::kLoopedSourceSuffix);
    EXPECT_EQ(std::string(SceneNames::kFanSound) + N::kLoopedSourceSuffix, SceneNames::kFanSoundObject)
        << "the fans find their shared loop by this name";
    EXPECT_EQ(ready->get_transform()->get_parent(), LevelLoader::Instance->LevelContainer);
    VorlaEngine::AudioSource* playing = Looped(1.0f);

    // The loops are children of the container, so they go with the level and nobody has to stop
    // them one by one.
    Object::Destroy(LevelLoader::Instance->LevelContainer->get_gameObject());
    RunFrames(1);
    EXPECT_FALSE(Object::op_Implicit(ready));
    EXPECT_FALSE(Object::op_Implicit(playing));
}

TEST_F(SoundEffects, FadesEndSilentOrWhereStopped)
{
    // A stop with no fade running must leave no request behind, or the next fade would end as soon
    // as it began.
    SoundManager::StopFade(nullptr);
    EXPECT_EQ(sound->bStopFade, nullptr) << "no fade runs";

    VorlaEngine::AudioSource* source = Looped(0.6f);
    SoundManager::Fade(source, 1.0f);
    EXPECT_EQ(SoundManager::bIsFading, source);
    // Half of a one-second fade takes 0.6 to about 0.3. The tolerance allows for a frame or so
    // either way.
    RunFrames(30);
    EXPECT_NEAR(source->get_volume(), 0.3f, 0.02f);
    // This makes 62 frames, just past the end, where the volume must be exactly 0 and the fading
    // source released for the next fade.
    RunFrames(32);
    EXPECT_EQ(source->get_volume(), 0.0f);
    EXPECT_EQ(SoundManager::bIsFading, nullptr);

    VorlaEngine::AudioSource* other = Looped(0.6f);
    SoundManager::Fade(other, 1.0f);
    RunFrames(30);
    SoundManager::StopFade(other);
    // The fade sees the stop request in its own next step, so the volume is read after that. The
    // 30 frames that follow show it stays where it stopped.
    RunFrames(2);
    const float reached = other->get_volume();
    EXPECT_NEAR(reached, 0.3f, 0.02f);
    RunFrames(30);
    EXPECT_EQ(other->get_volume(), reached);
    EXPECT_EQ(SoundManager::bIsFading, nullptr);
}

TEST_F(SceneServices, MobileWhenTheSettingSaysOrTheCameraSimulatesIt)
{
    // May be null if the scene has no mobile camera; the cases that need one are then passed over.
    CamMobile* camera = CamMobile::Instance;

    // A setting of 1 decides alone. With 0, a camera has to be there and simulate a mode other
    // than Off. The third case sets Small on a camera that is not the instance, so it does not
    // count.
    const struct
    {
        int32_t setting;
        bool camera;
        SimMobileMode mode;
        bool mobile;
    } cases[] = {
        {1, false, SimMobileMode::Off, true},    {1, true, SimMobileMode::Off, true},
        {0, false, SimMobileMode::Small, false}, {0, true, SimMobileMode::Off, false},
        {0, true, SimMobileMode::Small, true},   {0, true, SimMobileMode::Large, true},
    };

    for (const auto& c : cases)
    {
        PlayerPrefs::SetInt(Key(Game::XNAGame::kIsMobileKey), c.setting);
        CamMobile::Instance = c.camera ? camera : nullptr;
        if (camera != nullptr)
        {
            camera->SimulateMobileMode = c.mode;
        }
        if (c.camera && camera == nullptr)
        {
            continue;
        }
        EXPECT_EQ(Game::XNAGame::get_IsMobile(), c.mobile) << c.setting << " " << c.camera << " " << int32_t(c.mode);
    }
    // The instance and the mode are shared state, so both are put back for whatever runs next in
    // this process.
    CamMobile::Instance = camera;
    if (camera != nullptr)
    {
        camera->SimulateMobileMode = SimMobileMode::Off;
    }
}

// The launch scene's loader over a stand-in scene table: the loads asked, and a load under way.
class LaunchScene : public SceneServices
{
protected:
    void SetUp() override
    {
        SceneServices::SetUp();
        s_Loads.clear();
        // The lambdas below capture nothing, so what they use has to be static, and statics keep
        // their values from one test to the next unless reset here.
        s_Loading = false;
        TestLaunch::LoadingForTests = []
        {
            return s_Loading;
        };
        TestLaunch::LoadForTests = [](int32_t index)
        {
            s_Loads.push_back(index);
            // From here on a load counts as under way, so a loader that asked again in a later
            // frame would add a second entry to s_Loads.
            s_Loading = true;
        };
    }

    void TearDown() override
    {
        // The tests set this hook themselves, but it is cleared here with the others so that a
        // failed test cannot leave it behind.
        TestLaunch::PlatformForTests = nullptr;
        TestLaunch::LoadingForTests = nullptr;
        TestLaunch::LoadForTests = nullptr;
        SceneServices::TearDown();
    }

    static inline std::vector<int32_t> s_Loads;
    static inline bool s_Loading = false;
};

TEST_F(LaunchScene, LoadsTheFrontEndOnTheFirstFrameByPlatform)
{
    const struct
    {
        int32_t platform;
        int32_t scene;
    } cases[] = {{8, 2}, {11, 2}, {21, 2}, {7, 1}, {13, 1}};

    for (const auto& c : cases)
    {
        // Static because the platform hook takes a function without captures; the value is renewed
        // for each case.
        static int32_t s_Platform;
        s_Platform = c.platform;
        TestLaunch::PlatformForTests = []
        {
            return s_Platform;
        };
        s_Loads.clear();
        s_Loading = false;
        GameObject* object = NewObject("Launch");
        object->AddComponent<TestLaunch>();
        // Three frames for one load: the first asks for it and the other two show that it is not
        // asked again.
        RunFrames(3);
        EXPECT_EQ(s_Loads, std::vector<int32_t>{c.scene}) << c.platform << ": one load, none while it runs";
        // Removed before the next case, so one loader at a time is looking at the hooks.
        Object::Destroy(object);
        RunFrames(1);
    }
}

TEST_F(LaunchScene, QHeldWaitsForAnotherKey)
{
    // Key codes are the character codes, 113 for q and 32 for space.
    constexpr int32_t kQ = 113;
    constexpr int32_t kSpace = 32;
    TestLaunch::PlatformForTests = []
    {
        return 13;
    };
    // Down before the loader's first frame, which is when it would otherwise load at once.
    m_Input.KeyDown(FramesRun(), kQ);
    NewObject("Launch")->AddComponent<TestLaunch>();
    RunFrames(5);
    EXPECT_TRUE(s_Loads.empty()) << "Q held";
    // Letting go of Q is not enough to go on; the loader waits for a fresh key press, which the
    // space bar then gives.
    m_Input.KeyUp(FramesRun(), kQ);
    RunFrames(5);
    EXPECT_TRUE(s_Loads.empty()) << "no key since";
    m_Input.Press(FramesRun(), kSpace);
    RunFrames(3);
    EXPECT_EQ(s_Loads, std::vector<int32_t>{1});
}
} // namespace

namespace
{
// The voices over a level record with single-player rules, on the play fixture.
class Voices : public SceneTesting::PhysObjectScene
{
protected:
    void SetUp() override
    {
        PhysObjectScene::SetUp();
        voices = VoiceManager::Instance;
        ASSERT_NE(voices, nullptr);
        LevelLoader::LevelCurrent = Game::Level::New();
        rules = NewObject("Rules")->AddComponent<RulesSP>();
        // Ten critters to the level, so half is five; the idle lines are tested on both sides of
        // that.
        rules->NonPermanentCritters = 10;
        LevelLoader::LevelCurrent->Rules = rules->AsObject();
    }

    void TearDown() override
    {
        // Cleared before the base teardown, since the level points to rules that belong to the
        // scene.
        LevelLoader::LevelCurrent = nullptr;
        PhysObjectScene::TearDown();
    }

    Managed::ArrayOf<VorlaEngine::AudioClip*>* Lines(std::initializer_list<const char*> names)
    {
        return m_Clips.Array(names);
    }

    // Stand-ins for listed critters: only their number counts.
    void ListCritters(int32_t count)
    {
        // Both collections are emptied first, so the count is exact however often a test calls
        // this.
        voices->critArray = reinterpret_cast<Managed::ArrayOf<VorlaEngine::MonoBehaviour*>*>(
            Managed::NewArray(Managed::ClassOf<VorlaEngine::MonoBehaviour>(), 0));
        voices->Critters->Clear();
        for (int32_t i = 0; i < count; ++i)
        {
            voices->Critters->Add(NewObject("Listed")->AddComponent<ProgressButtonList>());
        }
    }

    // A null array gives an empty list just as an empty one does, so a comparison fails plainly
    // and nothing null is read.
    static std::vector<std::string> Names(Managed::ArrayOf<VorlaEngine::AudioClip*>* clips)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; clips != nullptr && i < clips->Length(); ++i)
        {
            names.push_back(Managed::ToUtf8((*clips)[i]->get_name()));
        }
        return names;
    }

    SceneTesting::SceneClips m_Clips;
    VoiceManager* voices = nullptr;
    RulesSP* rules = nullptr;
};

TEST_F(Voices, SwearingAddsItsLinesAfterTheCleanOnes)
{
    voices->AboutToDie = Lines({"Die1", "Die2"});
    voices->AboutToDieR = Lines({"DieR1", "DieR2"});
    voices->UngrabbedSad = Lines({"Sad1", "Sad2"});
    voices->UngrabbedSadR = Lines({"SadR1", "SadR2"});
    auto* toggle = NewObject("Swearing")->AddComponent<VorlaEngine::UI::Toggle>();
    toggle->Set(false, false);
    // The toggle does not reach the manager by itself in this test, so the update is called after
    // each change of it.
    voices->UpdateSwearingSettings(toggle);
    EXPECT_EQ(Names(voices->AboutToDieA), (std::vector<std::string>{"Die1", "Die2"}));
    EXPECT_EQ(Names(voices->UngrabbedSadA), (std::vector<std::string>{"Sad1", "Sad2"}));
    toggle->Set(true, false);
    voices->UpdateSwearingSettings(toggle);
    // Each of the clean lines is there once, so the update builds the list anew and does not
    // append to the one before.
    EXPECT_EQ(Names(voices->AboutToDieA), (std::vector<std::string>{"Die1", "Die2", "DieR1", "DieR2"}));
    EXPECT_EQ(Names(voices->UngrabbedSadA), (std::vector<std::string>{"Sad1", "Sad2", "SadR1", "SadR2"}));
}

TEST_F(Voices, IdleLinesTurnMorbidBelowHalfTheCritters)
{
    // One clip in each list takes the chance out of the choice, so the name alone tells which list
    // was used.
    voices->IdleHappy = Lines({"Happy"});
    voices->IdleMorbid = Lines({"Morbid"});
    ListCritters(5);
    // Five of ten is exactly half and still happy; with four the mood turns.
    EXPECT_EQ(Managed::ToUtf8(VoiceManager::ChooseClip(Game::VocalsType::Idle)->get_name()), "Happy");
    ListCritters(4);
    EXPECT_EQ(Managed::ToUtf8(VoiceManager::ChooseClip(Game::VocalsType::Idle)->get_name()), "Morbid");
    voices->Impact = Lines({});
    EXPECT_EQ(VoiceManager::ChooseClip(Game::VocalsType::Impact), nullptr) << "no lines, no clip";
}

TEST_F(Voices, LinesOnASourceCutOffOrOverlap)
{
    voices->Impact = Lines({"Bonk"});
    voices->VoiceVolume = 0.5f;
    auto* source = NewObject("Mouth")->AddComponent<VorlaEngine::AudioSource>();
    VoiceManager::Play(Game::VocalsType::Impact, source, false, false, 1.0f);
    EXPECT_EQ(source->get_clip(), nullptr) << "an overlapping line leaves the source's own clip";
    // An overlapping line leaves the source's volume at 1 even though the voice volume is 0.5,
    // because other sounds may use the same source.
    EXPECT_EQ(source->get_volume(), 1.0f);
    // A line that cuts off takes the source over, setting both its clip and its volume, 0.8 * 0.5
    // = 0.4.
    VoiceManager::Play(Game::VocalsType::Impact, source, true, false, 0.8f);
    EXPECT_EQ(source->get_clip(), (*voices->Impact)[0]);
    EXPECT_NEAR(source->get_volume(), 0.4f, 1e-6f);
    // Read after the two lines above, so the difference belongs to the call without a source. The
    // call is counted even though nothing can sound.
    const int32_t cries = voices->CryCount;
    VoiceManager::Play(Game::VocalsType::Impact, nullptr, true, false, 1.0f);
    EXPECT_EQ(voices->CryCount, cries + 1) << "no source, no line, no error";
}

TEST_F(Voices, ChatterWaitsOutThePauseAndSkipsTheDead)
{
    ASSERT_NE(PauseIngame::Instance, nullptr);
    Critter2* dead = Crate<Critter2>(100.0f, 100.0f);
    // Emptied along with the list, so the dead critter is the one entry the manager has to deal
    // with.
    voices->critArray = reinterpret_cast<Managed::ArrayOf<VorlaEngine::MonoBehaviour*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::MonoBehaviour>(), 0));
    voices->Critters->Clear();
    voices->Critters->Add(dead);
    dead->Dead = true;
    RunFrames(1);
    EXPECT_EQ(voices->Critters->Count(), 0) << "the dead critter drops out in the next frame";
    // The chatter needs somebody to speak, so one listed object takes the place of the critter
    // that dropped out.
    ListCritters(1);

    const int32_t cries = voices->CryCount;
    PauseIngame::Instance->IsPaused = true;
    // Twenty seconds of frames, longer than the 15 s that bring a line once the pause ends.
    RunFrames(20 * 60);
    EXPECT_EQ(voices->CryCount, cries) << "the timer stands while paused";
    EXPECT_TRUE(voices->bScheduledChatter);
    PauseIngame::Instance->IsPaused = false;
    // Exactly one line in 15 s: the time spent paused has not piled up, and no second routine was
    // started meanwhile.
    RunFrames(15 * 60);
    EXPECT_EQ(voices->CryCount, cries + 1) << "one line, from the one chatter routine";
    EXPECT_EQ(voices->LastCry, Game::VocalsType::Idle);
}
} // namespace

namespace
{
namespace fs = std::filesystem;

// Red rises along x and green along y, repeating every 16 pixels, so a pixel's colour tells its
// column and row within a 16 by 16 tile. Pixels are opaque, so an alpha of 0 in a preview can come
// only from outside the picture.
VorlaEngine::Texture2D* Picture(int32_t width, int32_t height, const char* name)
{
    auto* texture =
        reinterpret_cast<VorlaEngine::Texture2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Texture2D>()));
    VorlaEngine::Texture2D::Construct(texture, width, height, VorlaEngine::TextureFormat::RGBA32, false);
    for (int32_t y = 0; y < height; ++y)
    {
        for (int32_t x = 0; x < width; ++x)
        {
            texture->SetPixel(x, y, VorlaEngine::Color(float(x % 16) / 15.0f, float(y % 16) / 15.0f, 0.5f, 1.0f));
        }
    }
    // Set pixels take effect once applied, so this comes before the texture is encoded or copied.
    texture->Apply();
    texture->set_name(Managed::NewString(name));
    return texture;
}

// The unnamed stream closes at the end of the statement, so the file is complete on return. The
// array must not be empty, as the address of its first element is taken.
void WriteBytes(const fs::path& path, Managed::ArrayOf<uint8_t>* bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(&(*bytes)[0]), bytes->Length());
}

TEST_F(SceneServices, CritterPicturesLoadFromTheFolderAndRefuseWhatTheyCannotRead)
{
    const fs::path folder = Options2::CritterArtFolder();
    fs::create_directories(folder);
    WriteBytes(folder / "a-good.png", Picture(8, 8, "good")->EncodeToPNG());
    // Has the PNG signature and the right extension, so it gets past any check by name and has to
    // fail when it is decoded.
    std::ofstream(folder / "b-corrupt.png", std::ios::binary) << "\x89PNG\r\n\x1a\nnot really a picture at all";
    // The upper-case extension has to be accepted as well.
    WriteBytes(folder / "c-photo.JPG", Picture(16, 16, "photo")->EncodeToJPG());
    std::ofstream(folder / "d-notes.txt") << "notes";
    // Points to a picture that would load, so a refusal is for being a link and not for its
    // content.
    fs::create_symlink(folder / "a-good.png", folder / "e-link.png");
    std::ofstream(folder / "f-huge.png").close();
    // Stretches an empty file to 20,971,520 bytes without writing a picture, enough for the size
    // check to act on.
    fs::resize_file(folder / "f-huge.png", 20u << 20);
    std::vector<std::string> order;
    // A directory is listed in no fixed order, so the expected order of the two good pictures is
    // taken from the same kind of listing.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    {
        const std::string name = entry.path().filename().string();
        if (name == "a-good.png" || name == "c-photo.JPG")
        {
            order.push_back(name);
        }
    }
    PlayerPrefs::SetFloat(Key(N::kOptionsMusicVolumeKey), 1.0f);
    PlayerPrefs::SetString(Key(N::kOptionsCritterArtKey), Managed::NewString("c-photo.JPG"));

    GameObject* prefab = NewObject("Critter Prefab");
    auto* swap = prefab->AddComponent<SpriteTextureSwap>();
    GameObject* root = NewObject("Critter Art Test");
    root->AddComponent<VorlaEngine::Canvas>();
    // Built by hand and not through NewOptions, since the default picture, the prefab and the box
    // must be set before activation starts the scan.
    root->SetActive(false);
    auto* options = root->AddComponent<Options2>();
    options->CritterArtDefault = Picture(4, 4, "built-in");
    options->CritterPrefab = prefab;
    options->cbCritterArt = BuildComboBox(root, nullptr, VorlaEngine::Vector2(0, 0), VorlaEngine::Vector2(300, 40));
    options->cbCritterArt->get_gameObject()->SetActive(true);
    root->SetActive(true);
    RunFrames(4);

    ASSERT_NE(options->CritterArtCustom, nullptr);
    // Gathers the log lines about pictures so that a wrong count below says which file was taken
    // or refused.
    std::string report;
    for (const std::string& line : SceneTesting::RecordedLines())
    {
        report += line.find("critter picture") != std::string::npos ? line + "\n" : "";
    }
    // The built-in picture at index 0 and the two that could be read; found pictures therefore
    // start at index 1.
    ASSERT_EQ(options->CritterArtCustom->Length(), 3) << report;
    EXPECT_EQ((*options->CritterArtCustom)[0], options->CritterArtDefault);
    for (size_t i = 0; i < order.size(); ++i)
    {
        EXPECT_EQ(Managed::ToUtf8((*options->CritterArtCustom)[int32_t(i + 1)]->get_name()), order[i]);
    }
    EXPECT_EQ(LinesWith(N::kCritterArtRefusedLog), 2u) << "the link and the 20 MiB file";
    // The damaged file is not among the refused: it is read, fails to decode and is reported with
    // False, while the link and the oversized file are turned away before that.
    EXPECT_EQ(LinesWith(std::string("b-corrupt.png") + N::kCritterArtResultLog + "False"), 1u);
    EXPECT_EQ(LinesWith("d-notes.txt"), 0u);
    // The stored choice is a file name, so its index depends on the listing order: 1 if the photo
    // was listed first, otherwise 2.
    const int32_t photo = order[0] == "c-photo.JPG" ? 1 : 2;
    EXPECT_EQ(options->cbCritterArt->CurrentIndex, photo);
    ASSERT_NE(swap->NewTexture, nullptr);
    // The chosen picture has to reach the prefab, so that critters made from it later wear it.
    EXPECT_EQ((*swap->NewTexture)[0], (*options->CritterArtCustom)[photo]);
    EXPECT_TRUE(fs::is_symlink(folder / "e-link.png")) << "nothing in the folder is changed";
    EXPECT_EQ(fs::file_size(folder / "f-huge.png"), 20u << 20);

    // Kept from the first scan to see that the rescan destroys them; textures dropped without that
    // would stay in memory after each scan.
    VorlaEngine::Texture2D* first = (*options->CritterArtCustom)[1];
    VorlaEngine::Texture2D* second = (*options->CritterArtCustom)[2];
    options->RefreshCustomCritterArt();
    RunFrames(2);
    EXPECT_FALSE(Object::op_Implicit(first)) << "a rescan leaves no picture of the scan before";
    EXPECT_FALSE(Object::op_Implicit(second));
    // The built-in picture is not a product of the scan, so the rescan has to spare it.
    EXPECT_TRUE(Object::op_Implicit(options->CritterArtDefault));
    EXPECT_EQ(options->CritterArtCustom->Length(), 3);
}

TEST_F(SceneServices, PreviewsAreTheTopLeftBlock)
{
    VorlaEngine::Texture2D* large = Picture(512, 512, "large");
    VorlaEngine::Texture2D* preview = Options2::GetPreviewImage(large);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->get_width(), 64);
    EXPECT_EQ(preview->get_height(), 64);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{63, 63}, std::pair{17, 40}})
    {
        // Row 0 is the bottom of a texture, so the top block of a 512-pixel picture starts at row
        // 448. Preview pixel (17, 40) is picture pixel (17, 488).
        const VorlaEngine::Color want = large->GetPixel(x, 512 - 64 + y);
        const VorlaEngine::Color got = preview->GetPixel(x, y);
        // One step of an 8-bit channel is allowed for rounding on the way through the texture.
        EXPECT_NEAR(got.r, want.r, 1.0f / 255.0f) << x << "," << y;
        EXPECT_NEAR(got.g, want.g, 1.0f / 255.0f) << x << "," << y;
    }

    VorlaEngine::Texture2D* small = Picture(32, 32, "small");
    VorlaEngine::Texture2D* held = Options2::GetPreviewImage(small);
    ASSERT_NE(held, nullptr);
    // A 32-pixel picture fills rows 32 to 63 of the 64-row preview, so its row 7 lands on row 39.
    EXPECT_NEAR(held->GetPixel(5, 64 - 32 + 7).g, small->GetPixel(5, 7).g, 1.0f / 255.0f) << "the picture at the top";
    // This pixel lies to the right of and below the small picture, the next one just below it;
    // both parts have to be cleared.
    EXPECT_EQ(held->GetPixel(40, 10).a, 0.0f) << "transparent outside it";
    EXPECT_EQ(held->GetPixel(5, 10).a, 0.0f);
}
} // namespace

namespace
{
// The music manager over a source of its own and named tracks. No audio kit runs here, so a source
// never reports playing: a track change skips its fade-out and the checks read clips and volumes.
class Music : public SceneServices
{
protected:
    void SetUp() override
    {
        SceneServices::SetUp();
        music = MusicManager::Instance;
        ASSERT_NE(music, nullptr);
        ASSERT_NE(Options2::Instance, nullptr);
        // The scene's source and the game folder's tracks give way to named ones, from no kind.
        music->iOldMusicType = -1;
        // The tests read clip and volume from this source, so one is added if the scene brought
        // none.
        if (music->AudioSource == nullptr)
        {
            music->AudioSource = music->get_gameObject()->AddComponent<VorlaEngine::AudioSource>();
        }
        music->MenuMusic = m_Clips.Make("Menu");
        music->BossMusic = m_Clips.Make("Boss");
        music->CreditsMusic = m_Clips.Make("Credits");
        music->LevelMusic = m_Clips.Array({"Track0", "Track1", "Track2"});
        GameObject* menu = NewObject("Level Menu");
        levelMenu = menu->AddComponent<VorlaEngine::Canvas>();
        // Off at the start, so with no level set either, each test begins with the main menu's
        // kind, 0.
        levelMenu->set_enabled(false);
        auto* menus = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Canvas*>*>(
            Managed::NewArray(Managed::ClassOf<VorlaEngine::Canvas>(), 1));
        (*menus)[0] = levelMenu;
        music->LevelMenuCanvases = menus;
        // Made here but not yet current; a test starts the level by setting LevelCurrent to it.
        level = Game::Level::New();
        level->BossLevel = false;
    }

    void TearDown() override
    {
        // The query is process-wide, so a test that claimed other audio was playing must not leave
        // it that way.
        SetMusicPlayingQuery(nullptr);
        SceneServices::TearDown();
    }

    std::string ClipName() const
    {
        VorlaEngine::AudioClip* clip = music->AudioSource->get_clip();
        return clip != nullptr ? Managed::ToUtf8(clip->get_name()) : std::string("<none>");
    }

    float Volume() const { return music->AudioSource->get_volume(); }

    SceneTesting::SceneClips m_Clips;
    MusicManager* music = nullptr;
    VorlaEngine::Canvas* levelMenu = nullptr;
    Game::Level* level = nullptr;
};

// An ordinary level comes first and gives 1, then a shown level menu gives 2, then a boss level
// gives 3, and with none of these the kind is 0. That is why the boss level gives 2 while the menu
// is still shown, and 3 once it is hidden.
TEST_F(Music, TheKindFollowsTheScreenInItsOrder)
{
    EXPECT_EQ(music->WantedKind(), 0);
    levelMenu->set_enabled(true);
    EXPECT_EQ(music->WantedKind(), 2);
    LevelLoader::LevelCurrent = level;
    EXPECT_EQ(music->WantedKind(), 1) << "a level being played wins over a shown level menu";
    level->BossLevel = true;
    EXPECT_EQ(music->WantedKind(), 2);
    levelMenu->set_enabled(false);
    EXPECT_EQ(music->WantedKind(), 3);
    LevelLoader::LevelCurrent = nullptr;
    EXPECT_EQ(music->WantedKind(), 0);
}

TEST_F(Music, TracksAndRampsFollowTheKindChanges)
{
    RunFrames(3);
    EXPECT_EQ(ClipName(), "Menu");
    EXPECT_EQ(Volume(), 1.0f);
    // From the menu into a level the clip changes and the volume is full again within three
    // frames, with no ramp.
    LevelLoader::LevelCurrent = level;
    RunFrames(3);
    EXPECT_EQ(ClipName(), "Track0");
    EXPECT_EQ(Volume(), 1.0f);

    // The level left for a level menu: the playlist goes on, damped over the fade time.
    LevelLoader::LevelCurrent = nullptr;
    levelMenu->set_enabled(true);
    // About half of a one-second ramp from 1 down to 0.65: 1 - 0.35 * 0.5 = 0.825. The track
    // stays, since the level menu shares the level's playlist.
    RunFrames(31);
    EXPECT_EQ(ClipName(), "Track0");
    EXPECT_NEAR(Volume(), 1.0f - 0.35f * 0.5f, 0.03f);
    RunFrames(40);
    EXPECT_FLOAT_EQ(Volume(), 0.65f);
    LevelLoader::LevelCurrent = level;
    RunFrames(70);
    EXPECT_FLOAT_EQ(Volume(), 1.0f) << "and back up when a level starts from there";

    // Has to be hidden, because a shown level menu would win over the boss level and keep the
    // playlist going.
    levelMenu->set_enabled(false);
    level->BossLevel = true;
    RunFrames(3);
    EXPECT_EQ(ClipName(), "Boss");
    EXPECT_EQ(Volume(), 1.0f);
    LevelLoader::LevelCurrent = nullptr;
    RunFrames(3);
    // The kinds ran 0, 1, 2, 1, 3, 0, and each change is logged once however many frames it lasts:
    // 0 and 1 twice, 2 and 3 once.
    EXPECT_EQ(LinesWith(std::string(N::kMusicKindLog) + "0"), 2u);
    EXPECT_EQ(LinesWith(std::string(N::kMusicKindLog) + "1"), 2u);
    EXPECT_EQ(LinesWith(std::string(N::kMusicKindLog) + "2"), 1u);
    EXPECT_EQ(LinesWith(std::string(N::kMusicKindLog) + "3"), 1u);
}

TEST_F(Music, OtherAudioStopsTheMusicAndItsEndRestartsTheKind)
{
    RunFrames(3);
    // Counted before the interruption, so the check does not depend on how often the kind was
    // logged while starting up.
    const size_t before = LinesWith(std::string(N::kMusicKindLog) + "0");
    SetMusicPlayingQuery([] { return true; });
    RunFrames(3);
    // -1 stands for no kind. It makes the return to the menu count as a change, without which the
    // music would stay off after the other audio ends.
    EXPECT_EQ(music->iOldMusicType, -1);
    SetMusicPlayingQuery([] { return false; });
    RunFrames(3);
    EXPECT_EQ(LinesWith(std::string(N::kMusicKindLog) + "0"), before + 1) << "the menu's kind again";
    EXPECT_EQ(ClipName(), "Menu");
}

TEST_F(Music, AnEmptyPlaylistLeavesTheLevelSilent)
{
    music->LevelMusic = m_Clips.Array({});
    // The clip and the menu track are both taken away, so a clip found at the end could have come
    // only from the level's playlist.
    music->AudioSource->set_clip(nullptr);
    music->MenuMusic = nullptr;
    LevelLoader::LevelCurrent = level;
    RunFrames(3);
    EXPECT_EQ(ClipName(), "<none>");
}
} // namespace
