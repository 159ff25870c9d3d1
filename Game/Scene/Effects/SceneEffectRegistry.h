#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace VorlaEngine
{
class GameObject;
class MonoBehaviour;
} // namespace VorlaEngine

// The image effects a camera of the game scene can be given by name (the player's `--scene-effects`).
// Each effect registers itself with one SceneEffectRegistration beside its class, under its class name,
// with a function that adds it to a camera's object and assigns its shaders and generated textures.
namespace Game::Scene
{
// Adds the effect to the camera's object; null when it could not be added.
using AddSceneEffectFunction = VorlaEngine::MonoBehaviour* (*)(VorlaEngine::GameObject& camera);

struct SceneEffectRegistration
{
    // `name` must outlive the program (a literal); a name registered twice keeps its first function.
    SceneEffectRegistration(const char* name, AddSceneEffectFunction add);
};

// The registered names, sorted.
std::vector<std::string> SceneEffectNames();

// The function registered under `name`, or null.
AddSceneEffectFunction FindSceneEffect(std::string_view name);

// Splits "NAME[,NAME...]" into `names`, in order. An empty list or item, or a name nothing registered,
// gives false with `error` saying which and listing the known names; `names` is then left as it was.
bool ParseSceneEffectList(std::string_view list, std::vector<std::string>& names, std::string& error);

// Adds the named effects to the camera's object in order, so its image passes run in that order. An
// unknown name or an effect that cannot be added is reported and skipped. Gives the effects added.
std::vector<VorlaEngine::MonoBehaviour*> AddSceneEffects(VorlaEngine::GameObject& camera,
                                                         const std::vector<std::string>& names);
} // namespace Game::Scene
