#include "Game/SpriteBatch/Shell/SteamMgr.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Shell/Editor/LoadingWheel.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Renderer.h"

#include <string>

namespace Game
{
Managed::List<Token*>* SteamMgr::Tokens = nullptr;

namespace
{
SteamMgr* s_Instance = nullptr;

constexpr const char* kWheelName = "Loading Wheel";

Managed::Class* const s_Token = Managed::ClassBuilder<Token>(kGameImage, "Game", "Token")
                                    .Field<&Token::levelName>("levelName")
                                    .Field<&Token::deleting>("deleting")
                                    .Register();

Managed::Class* const s_SteamMgr =
    Managed::ClassBuilder<SteamMgr>(kGameImage, "Game", "SteamMgr")
        .StaticField<SteamMgr*>("instance", &s_Instance, Managed::kFieldPrivate)
        .Field<&SteamMgr::isRunning>("isRunning", Managed::kFieldPrivate)
        .Field<&SteamMgr::MaxSharedLevels>("MaxSharedLevels")
        .Field<&SteamMgr::LoadingWheel>("LoadingWheel")
        .StaticField<Managed::List<Token*>*>("Tokens", &SteamMgr::Tokens)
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

VorlaEngine::GameObject* SteamMgr::get_LoadingWheel()
{
    if (LoadingWheel == nullptr)
    {
        auto* prefab =
            reinterpret_cast<VorlaEngine::GameObject*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GameObject>()));
        VorlaEngine::GameObject::Construct(prefab, Managed::NewString(kWheelName));
        prefab->SetActive(false);
        prefab->AddComponent<VorlaEngine::SpriteRenderer>();
        prefab->AddComponent<Game::LoadingWheel>();
        LoadingWheel = prefab;
    }
    return LoadingWheel;
}

namespace
{
int32_t TokenIndex(Token* token)
{
    for (int32_t i = 0; SteamMgr::Tokens != nullptr && i < SteamMgr::Tokens->Count(); ++i)
    {
        if ((*SteamMgr::Tokens)[i] == token)
        {
            return i;
        }
    }
    return -1;
}
} // namespace

bool SteamMgr::HasToken(Token* token)
{
    return TokenIndex(token) >= 0;
}

void SteamMgr::RemoveToken(Token* token)
{
    const int32_t index = TokenIndex(token);
    if (index >= 0)
    {
        Tokens->RemoveAt(index);
    }
}

Token* Token::New(Managed::String* levelName, bool deleting)
{
    auto* token = reinterpret_cast<Token*>(Managed::NewObject(s_Token));
    token->levelName = levelName;
    token->deleting = deleting;
    if (SteamMgr::Tokens == nullptr)
    {
        SteamMgr::Tokens = Managed::NewList<Token*>();
    }
    SteamMgr::Tokens->Add(token);
    // No service runs to finish the operation later.
    if (!SteamMgr::get_IsRunning())
    {
        SteamMgr::RemoveToken(token);
    }
    return token;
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
    Tokens = nullptr;
}

namespace
{
const GameStaticsReset s_SteamMgrReset(&SteamMgr::ResetStatics);
} // namespace
} // namespace Game
