#include "Game/Scene/Services/ProgressManager.h"

#include "Game/Scene/Services/PlayState.h"
#include "Game/Scene/Services/ServiceNames.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/PlayerPrefs.h"

#include <algorithm>
#include <string>

namespace Game::Scene
{
ProgressManager* ProgressManager::Instance = nullptr;

namespace
{
int32_t CampaignLength()
{
    Game::Campaign* campaign = Game::Campaign::Instance;
    return campaign != nullptr && campaign->LevelList != nullptr ? campaign->LevelList->Length() : 0;
}

void Log(const std::string& line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}
} // namespace

void ProgressManager::Construct(ProgressManager* self)
{
    self->bLookForCanvas = true;
}

void ProgressManager::Awake()
{
    Instance = this;
}

void ProgressManager::Update()
{
    if (!VorlaEngine::Object::op_Implicit(Canvas))
    {
        return;
    }
    if (!Canvas->get_enabled())
    {
        bLookForCanvas = true;
        return;
    }
    if (bLookForCanvas && iBestScore != nullptr && bPerfectScore != nullptr)
    {
        SetButtonStates();
        bLookForCanvas = false;
    }
}

void ProgressManager::DebugUnlock()
{
    bDebugUnlock = !bDebugUnlock;
    bLookForCanvas = true;
    Log(std::string(ServiceNames::kProgressDebugUnlockLog) + (bDebugUnlock ? "True" : "False"));
}

void ProgressManager::SetButtonStates()
{
    Game::Campaign* campaign = Game::Campaign::Instance;
    const int32_t perStage = campaign != nullptr ? campaign->LevelsPerStage : 0;
    if (perStage <= 0 || iBestScore == nullptr || bPerfectScore == nullptr)
    {
        return;
    }
    const int32_t stored = std::min(iBestScore->Length(), bPerfectScore->Length());
    const auto score = [&](int32_t level)
    {
        return level >= 0 && level < stored ? (*iBestScore)[level] : 0;
    };
    const auto perfect = [&](int32_t level)
    {
        return level >= 0 && level < stored && (*bPerfectScore)[level];
    };
    const auto set = [](int32_t stage, int32_t j, LevelButtonStatus status)
    {
        PlayState::SetLevelButtonStatus(stage, j, int32_t(status));
    };
    // One pass a list the screen holds, as far as the campaign reaches; the stored list of six stages
    // would read past a shorter campaign.
    const int32_t lists = PlayState::LevelButtonListCount();
    for (int32_t s = 0; s < lists; ++s)
    {
        const int32_t first = s * perStage;
        if (first >= stored)
        {
            break;
        }
        const bool locked = first == 0 ? score(0) == 0 || score(1) == 0 : first > 1 && score(first - 1) == 0;
        bool lockLast = locked;
        const int32_t buttons = std::min(PlayState::LevelButtonCount(s), perStage);
        for (int32_t j = 0; j + 1 < perStage && j < buttons; ++j)
        {
            const int32_t c = first + j;
            if (locked)
            {
                set(s, j, LevelButtonStatus::Locked);
            }
            else if (score(c) == 0)
            {
                set(s, j, LevelButtonStatus::Unbeaten);
                lockLast = true;
            }
            else if (perfect(c))
            {
                set(s, j, LevelButtonStatus::Perfect);
            }
            else if (score(c) >= 1)
            {
                set(s, j, LevelButtonStatus::Beaten);
            }
            if (bDebugUnlock)
            {
                set(s, j, LevelButtonStatus::DebugUnlock);
                continue;
            }
            if (first == 0 && j == 0 && score(0) == 0)
            {
                set(s, 0, LevelButtonStatus::Unbeaten);
            }
            if (first == 0 && j == 1 && score(1) == 0 && score(0) >= 1)
            {
                set(s, 1, LevelButtonStatus::Unbeaten);
                set(s, 0, LevelButtonStatus::Perfect);
            }
        }
        const int32_t last = first + perStage - 1;
        if (buttons >= perStage)
        {
            LevelButtonStatus status = LevelButtonStatus::Locked;
            if (!lockLast)
            {
                status = score(last) == 0 ? LevelButtonStatus::Unbeaten
                                          : (perfect(last) ? LevelButtonStatus::Perfect : LevelButtonStatus::Beaten);
            }
            set(s, perStage - 1, bDebugUnlock ? LevelButtonStatus::DebugUnlock : status);
        }
    }
}

void ProgressManager::Start()
{
    Instance = this;
    MakeEntries();
}

void ProgressManager::MakeEntries()
{
    const int32_t count = CampaignLength();
    if (iBestScore == nullptr || iBestScore->Length() != count)
    {
        iBestScore =
            reinterpret_cast<Managed::ArrayOf<int32_t>*>(Managed::NewArray(Managed::ClassOf<int32_t>(), count));
    }
    if (bPerfectScore == nullptr || bPerfectScore->Length() != count)
    {
        bPerfectScore = reinterpret_cast<Managed::ArrayOf<bool>*>(Managed::NewArray(Managed::ClassOf<bool>(), count));
    }
}

void ProgressManager::EncodeScores()
{
    std::string text;
    const int32_t count = iBestScore != nullptr ? iBestScore->Length() : 0;
    for (int32_t k = 0; k < count; ++k)
    {
        const int32_t score = std::clamp((*iBestScore)[k], 0, ServiceNames::kProgressMaxScore);
        if (score <= 9)
        {
            text += ServiceNames::kProgressPad;
        }
        text += std::to_string(score);
    }
    VorlaEngine::PlayerPrefs::SetString(Managed::NewString(ServiceNames::kProgressScoreKey), Managed::NewString(text));
}

void ProgressManager::EncodePerfects()
{
    std::string text;
    const int32_t count = bPerfectScore != nullptr ? bPerfectScore->Length() : 0;
    for (int32_t k = 0; k < count; ++k)
    {
        text += (*bPerfectScore)[k] ? ServiceNames::kProgressPerfectToken : ServiceNames::kProgressNotPerfectToken;
    }
    VorlaEngine::PlayerPrefs::SetString(Managed::NewString(ServiceNames::kProgressPerfectKey),
                                        Managed::NewString(text));
}

void ProgressManager::SaveProgressSP(int32_t iLevel, int32_t iScore, bool wasPerfect)
{
    Log(std::string(ServiceNames::kProgressSaveLog) + std::to_string(iLevel) + ServiceNames::kProgressSaveScoreLog +
        std::to_string(iScore) + ServiceNames::kProgressSavePerfectLog + (wasPerfect ? "True" : "False"));
    if (iBestScore == nullptr || bPerfectScore == nullptr || iBestScore->Length() == 0)
    {
        MakeEntries();
    }
    if (iLevel < 0 || iLevel >= iBestScore->Length() || iLevel >= bPerfectScore->Length())
    {
        Log(std::string(ServiceNames::kProgressNoLevelLog) + std::to_string(iLevel));
        return;
    }
    // A replay with a lower result keeps the player's record.
    (*iBestScore)[iLevel] = std::max((*iBestScore)[iLevel], std::min(iScore, ServiceNames::kProgressMaxScore));
    EncodeScores();
    if (wasPerfect)
    {
        (*bPerfectScore)[iLevel] = true;
    }
    EncodePerfects();
    VorlaEngine::PlayerPrefs::Save();
}

bool ProgressManager::IsLastLevel(int32_t levelIndex)
{
    return levelIndex >= CampaignLength() - 1;
}

bool ProgressManager::IsNextLevelAvailable(int32_t levelIndex, bool bossLevel)
{
    if (bossLevel)
    {
        return true;
    }
    if (levelIndex == -1)
    {
        return false;
    }
    Game::Campaign* campaign = Game::Campaign::Instance;
    const int32_t perStage = campaign != nullptr ? campaign->LevelsPerStage : 0;
    if (perStage <= 0)
    {
        return false;
    }
    const int32_t first = (levelIndex / perStage) * perStage;
    Managed::ArrayOf<int32_t>* scores = Instance != nullptr ? Instance->iBestScore : nullptr;
    const int32_t stored = scores != nullptr ? scores->Length() : 0;
    const int32_t last = std::min(first + perStage - 2, stored - 1);
    for (int32_t j = first; j <= last; ++j)
    {
        if ((*scores)[j] == 0)
        {
            return levelIndex - first != perStage - 2;
        }
    }
    return true;
}

namespace
{
const GameStaticsReset s_Reset([] { ProgressManager::Instance = nullptr; });

using P = ProgressManager;

Managed::Class* const s_ProgressManager = Managed::ClassBuilder<P>(kGameImage, "Game.Scene", "ProgressManager")
                                              .Parent<VorlaEngine::MonoBehaviour>()
                                              .StaticField<ProgressManager*>("Instance", &P::Instance)
                                              .Field<&P::iBestScore>("iBestScore")
                                              .Field<&P::bPerfectScore>("bPerfectScore")
                                              .Field<&P::Canvas>("Canvas")
                                              .Field<&P::bLookForCanvas>("bLookForCanvas")
                                              .Field<&P::bDebugUnlock>("bDebugUnlock")
                                              .Constructor<&P::Construct>()
                                              .Method<&P::Awake>("Awake", Managed::kMethodPrivate)
                                              .Method<&P::Start>("Start", Managed::kMethodPrivate)
                                              .Method<&P::Update>("Update", Managed::kMethodPrivate)
                                              .Method<&P::ManualUpdate>("ManualUpdate")
                                              .Method<&P::DebugUnlock>("DebugUnlock")
                                              .Method<&P::SetButtonStates>("SetButtonStates")
                                              .Method<&P::EncodeScores>("EncodeScores")
                                              .Method<&P::EncodePerfects>("EncodePerfects")
                                              .Method<&P::SaveProgressSP>("SaveProgressSP")
                                              .Method<&P::IsLastLevel>("IsLastLevel")
                                              .Method<&P::IsNextLevelAvailable>("IsNextLevelAvailable")
                                              .Register();
} // namespace
} // namespace Game::Scene
