#include "Game/SpriteBatch/Shell/SteamMgr.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"

#include <string>

namespace Game
{
namespace
{
SteamMgr* s_Instance = nullptr;

Managed::Class* const s_SteamMgr =
    Managed::ClassBuilder<SteamMgr>(kGameImage, "Game", "SteamMgr")
        .StaticField<SteamMgr*>("instance", &s_Instance, Managed::kFieldPrivate)
        .Field<&SteamMgr::isRunning>("isRunning", Managed::kFieldPrivate)
        .Field<&SteamMgr::MaxSharedLevels>("MaxSharedLevels")
        .Field<&SteamMgr::iConvertToBoolsDM>("iConvertToBoolsDM")
        .Field<&SteamMgr::iConvertToBoolsKT>("iConvertToBoolsKT")
        .Method<&SteamMgr::get_Instance>("get_Instance")
        .Method<&SteamMgr::get_IsRunning>("get_IsRunning")
        .Method<&SteamMgr::GetSharedLevels>("GetSharedLevels")
        .Method<&SteamMgr::IncorporateSteamWorkshopLevels>("IncorporateSteamWorkshopLevels")
        .Method<&SteamMgr::WriteLevelToCloud>("WriteLevelToCloud")
        .Method<&SteamMgr::CreatePublishedLevelUpdate>("CreatePublishedLevelUpdate")
        .Method<&SteamMgr::DeleteLevelFromCloud>("DeleteLevelFromCloud")
        .Method<&SteamMgr::DeleteSubscribedFile>("DeleteSubscribedFile")
        .Method<&SteamMgr::SetStat>("SetStat")
        .Method<&SteamMgr::IndicateStat>("IndicateStat")
        .Method<&SteamMgr::ShowAchievementProgress>("ShowAchievementProgress")
        .Method<&SteamMgr::GetStat>("GetStat")
        .Method<&SteamMgr::SetAchievement>("SetAchievement")
        .Method<&SteamMgr::GetAchievement>("GetAchievement")
        .Method<&SteamMgr::ShowWorkshop>("ShowWorkshop")
        .Register();
} // namespace

SteamMgr* SteamMgr::get_Instance()
{
    if (s_Instance == nullptr)
    {
        s_Instance = reinterpret_cast<SteamMgr*>(Managed::NewObject(s_SteamMgr));
        s_Instance->isRunning = false;
        s_Instance->MaxSharedLevels = 0;
    }
    return s_Instance;
}

bool SteamMgr::get_IsRunning()
{
    return get_Instance()->isRunning;
}

void SteamMgr::ShowAchievementProgress(int32_t texIndex, int32_t current, int32_t max)
{
    VorlaEngine::Debug::Log(Managed::NewString("SteamMgr: achievement " + std::to_string(texIndex) + " progress " +
                                               std::to_string(current) + " of " + std::to_string(max)));
}

void SteamMgr::DeleteSubscribedFile(Managed::String* name)
{
    VorlaEngine::Debug::Log(Managed::NewString("SteamMgr: unsubscribing \"" +
                                               (name != nullptr ? Managed::ToUtf8(name) : std::string()) + "\""));
}

void SteamMgr::ShowWorkshop()
{
    VorlaEngine::Debug::Log(Managed::NewString("SteamMgr: workshop view asked for"));
}

void SteamMgr::ResetStatics()
{
    s_Instance = nullptr;
}

namespace
{
const GameStaticsReset s_SteamMgrReset(&SteamMgr::ResetStatics);
} // namespace
} // namespace Game
