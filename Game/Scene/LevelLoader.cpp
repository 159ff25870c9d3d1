/*
 * Keeps a static reference to the loader that woke last and hangs objects below its level
 * container. Awake publishes the instance that the static Grab reads, so a Grab before the first
 * Awake changes nothing.
 */
#include "Game/Scene/LevelLoader.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Resources.h"
#include "ScriptAPI/Engine/Transform.h"

namespace Game
{
LevelLoader* LevelLoader::Instance = nullptr;

void LevelLoader::Awake()
{
    Instance = this;
}

void LevelLoader::Grab(VorlaEngine::GameObject* gameObject)
{
    // The order counts: Instance must be known non-null before its container is read, and the
    // object before its transform is fetched below.
    if (Instance == nullptr || gameObject == nullptr || !VorlaEngine::Object::op_Implicit(Instance->LevelContainer))
    {
        return;
    }
    gameObject->get_transform()->set_parent(Instance->LevelContainer);
}

namespace
{
using L = LevelLoader;

// DropInLevel is registered as a field although the methods here don't read it.
Managed::Class* const s_LevelLoader = Managed::ClassBuilder<L>(kGameImage, "Game", "LevelLoader")
                                          .Parent<VorlaEngine::MonoBehaviour>()
                                          .StaticField<L*>("Instance", &L::Instance)
                                          .Field<&L::DropInLevel>("DropInLevel")
                                          .Field<&L::LevelContainer>("LevelContainer")
                                          .Method<&L::Awake>("Awake", Managed::kMethodPrivate)
                                          .Method<&L::Grab>("Grab")
                                          .Register();
} // namespace
} // namespace Game
