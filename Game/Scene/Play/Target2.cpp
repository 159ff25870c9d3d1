#include "Game/Scene/Play/Target2.h"

#include "Game/Scene/Play/PhysObject2.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/GameObject.h"

namespace Game::Scene
{
Target2* Target2::Instance = nullptr;

void Target2::Awake()
{
    if (VorlaEngine::Object::op_Implicit(Instance) && Instance != this)
    {
        VorlaEngine::Object::Destroy(Instance->get_gameObject());
    }
    Instance = this;
}

void Target2::HandleDragForDoubleTap()
{
    ++DragsForDoubleTap;
}

namespace
{
const GameStaticsReset s_Reset([] { Target2::Instance = nullptr; });

Managed::Class* const s_Target2 = Managed::ClassBuilder<Target2>(kGameImage, "Game.Scene", "Target2")
                                      .Parent<VorlaEngine::MonoBehaviour>()
                                      .StaticField<Target2*>("Instance", &Target2::Instance)
                                      .Field<&Target2::DragObject>("DragObject")
                                      .Field<&Target2::IsFlicking>("IsFlicking")
                                      .Field<&Target2::DoubleTapAiming>("DoubleTapAiming")
                                      .Method<&Target2::Awake>("Awake", Managed::kMethodPrivate)
                                      .Method<&Target2::HandleDragForDoubleTap>("HandleDragForDoubleTap")
                                      .Register();
} // namespace
} // namespace Game::Scene
