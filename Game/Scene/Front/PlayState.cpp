#include "Game/Scene/Services/PlayState.h"

#include "Game/Scene/Front/Input2.h"
#include "Game/Scene/Front/LevelScreenSP.h"
#include "Game/Scene/Front/OverworldScreenSP.h"
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game::Scene::PlayState
{
bool Paused()
{
    return VorlaEngine::Object::op_Implicit(PauseIngame::Instance) && PauseIngame::Instance->IsPaused;
}

VorlaEngine::Vector3 PointerWorldPosition()
{
    return Input2::MouseWorldPosition;
}

void SetDragHeight(float y)
{
    Input2::fDragHeight = y;
}

bool LevelInPlay()
{
    return LevelLoader::LevelCurrent != nullptr;
}

namespace
{
using VorlaEngine::Object;

ProgressButtonList* ListOf(int32_t stage)
{
    LevelScreenSP* screen = LevelScreenSP::Instance;
    if (!Object::op_Implicit(screen) || screen->StagePanels == nullptr || stage < 0 ||
        stage >= screen->StagePanels->Length() || !Object::op_Implicit((*screen->StagePanels)[stage]))
    {
        return nullptr;
    }
    auto* list = (*screen->StagePanels)[stage]->GetComponentInChildren<ProgressButtonList>();
    return Object::op_Implicit(list) ? list : nullptr;
}
} // namespace

int32_t LevelButtonListCount()
{
    LevelScreenSP* screen = LevelScreenSP::Instance;
    return Object::op_Implicit(screen) && screen->StagePanels != nullptr ? screen->StagePanels->Length() : 0;
}

int32_t LevelButtonCount(int32_t stage)
{
    ProgressButtonList* list = ListOf(stage);
    return list != nullptr && list->Buttons != nullptr ? list->Buttons->Length() : 0;
}

void SetLevelButtonStatus(int32_t stage, int32_t index, int32_t status)
{
    ProgressButtonList* list = ListOf(stage);
    if (list == nullptr || list->Buttons == nullptr || index < 0 || index >= list->Buttons->Length())
    {
        return;
    }
    if (ProgressButton* button = (*list->Buttons)[index]; Object::op_Implicit(button))
    {
        button->SetButtonStatus(LevelButtonStatus(status));
    }
}
} // namespace Game::Scene::PlayState
