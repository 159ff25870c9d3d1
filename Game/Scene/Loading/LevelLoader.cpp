#include "Game/Scene/Loading/LevelLoader.h"

#include "Game/Scene/Loading/SceneNames.h"
#include "Game/SpriteBatch/Content/SceneLinks.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Resources.h"
#include "ScriptAPI/Engine/Transform.h"

#include <string>

namespace Game
{
LevelLoader* LevelLoader::Instance = nullptr;
Level* LevelLoader::LevelCurrent = nullptr;
int32_t LevelLoader::iCampaignLevelIndex = -1;
Managed::String* LevelLoader::LoadingScreenText = nullptr;

void LevelLoader::Awake()
{
    Instance = this;
}

void LevelLoader::Grab(VorlaEngine::GameObject* gameObject)
{
    if (Instance == nullptr || gameObject == nullptr || !VorlaEngine::Object::op_Implicit(Instance->LevelContainer))
    {
        return;
    }
    gameObject->get_transform()->set_parent(Instance->LevelContainer);
}

void LevelLoader::LoadDropIn()
{
    const std::string name = DropInLevel != nullptr ? Managed::ToUtf8(DropInLevel->get_name()) : std::string();
    VorlaEngine::Debug::Log(Managed::NewString(Scene::SceneNames::kDropInLog + name));
}

void LevelLoader::SetCampaignLevelIndex(int32_t index)
{
    iCampaignLevelIndex = index;
}

void LevelLoader::FailToLoad(Managed::String* levelName)
{
    VorlaEngine::Debug::LogError(Managed::NewString(Scene::SceneNames::kFailToLoadLog + Managed::ToUtf8(levelName)));
}

void LevelLoader::SetLoadingScreenText(Managed::String* name, bool quoted)
{
    const std::string text = Managed::ToUtf8(name);
    LoadingScreenText = Managed::NewString(quoted ? "\"" + text + "\"" : text);
}

Managed::String* LevelLoader::CurrentLevelName()
{
    return LevelCurrent != nullptr ? LevelCurrent->Name : nullptr;
}

namespace
{
using L = LevelLoader;

// The campaign's calls into the loader.
const bool s_Linked = []
{
    SceneLinks& links = GetSceneLinks();
    links.LoadDropIn = [](VorlaEngine::TextAsset* level, int32_t campaignIndex)
    {
        if (L::Instance == nullptr)
        {
            return false;
        }
        L::Instance->DropInLevel = level;
        L::Instance->LoadDropIn();
        L::SetCampaignLevelIndex(campaignIndex);
        return true;
    };
    links.FailToLoad = &L::FailToLoad;
    links.SetLoadingScreenText = &L::SetLoadingScreenText;
    links.CurrentLevelName = &L::CurrentLevelName;
    return true;
}();

Managed::Class* const s_LevelLoader = Managed::ClassBuilder<L>(kGameImage, "Game", "LevelLoader")
                                          .Parent<VorlaEngine::MonoBehaviour>()
                                          .StaticField<L*>("Instance", &L::Instance)
                                          .Field<&L::DropInLevel>("DropInLevel")
                                          .Field<&L::LevelContainer>("LevelContainer")
                                          .Method<&L::Awake>("Awake", Managed::kMethodPrivate)
                                          .StaticField<Level*>("LevelCurrent", &L::LevelCurrent)
                                          .StaticField<int32_t>("iCampaignLevelIndex", &L::iCampaignLevelIndex)
                                          .Method<&L::Grab>("Grab")
                                          .Method<&L::LoadDropIn>("LoadDropIn")
                                          .Method<&L::SetCampaignLevelIndex>("SetCampaignLevelIndex")
                                          .Method<&L::FailToLoad>("FailToLoad")
                                          .Method<&L::SetLoadingScreenText>("SetLoadingScreenText")
                                          .Register();
} // namespace
} // namespace Game
