// The registry's names put on a camera; kept apart from the registry itself, which needs nothing of
// the engine, so its list reading can be fuzzed on its own.
#include "Game/Scene/Effects/SceneEffectRegistry.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"

namespace Game::Scene
{
namespace
{
void LogError(const std::string& text)
{
    VorlaEngine::Debug::LogError(reinterpret_cast<Managed::Object*>(Managed::NewString(text.c_str())));
}
} // namespace

std::vector<VorlaEngine::MonoBehaviour*> AddSceneEffects(VorlaEngine::GameObject& camera,
                                                         const std::vector<std::string>& names)
{
    std::vector<VorlaEngine::MonoBehaviour*> added;
    for (const std::string& name : names)
    {
        const AddSceneEffectFunction add = FindSceneEffect(name);
        VorlaEngine::MonoBehaviour* effect = add != nullptr ? add(camera) : nullptr;
        if (effect == nullptr)
        {
            LogError("Image effect: " + name + (add != nullptr ? " could not be added" : " is not an effect"));
            continue;
        }
        added.push_back(effect);
    }
    return added;
}
} // namespace Game::Scene
