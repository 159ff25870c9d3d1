#include "Game/Scene/Front/QuitLevel.h"

#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Front/Credits.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/GameObject.h"

namespace Game::Scene
{
void QuitLevel::ToggleLastLevelButton()
{
    if (VorlaEngine::Object::op_Implicit(ButtonNormal))
    {
        ButtonNormal->SetActive(false);
    }
    if (VorlaEngine::Object::op_Implicit(ButtonEndGame))
    {
        ButtonEndGame->SetActive(true);
    }
}

void QuitLevel::HandleLastLevel()
{
    using VorlaEngine::Object;
    if (Object::op_Implicit(Credits::Instance))
    {
        Credits::Instance->Begin();
        if (Object::op_Implicit(LevelLoader::Instance))
        {
            LevelLoader::Instance->SetPrevCanvas(Credits::Instance->Canvas);
        }
    }
    if (Object::op_Implicit(CamTransition::Instance))
    {
        CamTransition::Instance->FlingIngame();
    }
}

namespace
{
using Q = QuitLevel;

Managed::Class* const s_QuitLevel = Managed::ClassBuilder<Q>(kGameImage, "Game.Scene", "QuitLevel")
                                        .Parent<VorlaEngine::MonoBehaviour>()
                                        .Field<&Q::ButtonNormal>("ButtonNormal")
                                        .Field<&Q::ButtonEndGame>("ButtonEndGame")
                                        .Method<&Q::ToggleLastLevelButton>("ToggleLastLevelButton")
                                        .Method<&Q::HandleLastLevel>("HandleLastLevel")
                                        .Register();
} // namespace
} // namespace Game::Scene
