#include "Game/Scene/Services/ProgressManager.h"

#include "Game/Scene/Services/ServiceNames.h"
#include "Game/SpriteBatch/Content/Campaign.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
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

void ProgressManager::Awake()
{
    Instance = this;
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
                                              .Method<&P::Awake>("Awake", Managed::kMethodPrivate)
                                              .Method<&P::Start>("Start", Managed::kMethodPrivate)
                                              .Method<&P::EncodeScores>("EncodeScores")
                                              .Method<&P::EncodePerfects>("EncodePerfects")
                                              .Method<&P::SaveProgressSP>("SaveProgressSP")
                                              .Method<&P::IsLastLevel>("IsLastLevel")
                                              .Method<&P::IsNextLevelAvailable>("IsNextLevelAvailable")
                                              .Register();
} // namespace
} // namespace Game::Scene
