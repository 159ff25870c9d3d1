// The player's `--scene-effects` list over arbitrary bytes (commas, empty items, NUL and other control
// bytes, names that differ from a registered one by case or space): a list read whole is the input's
// names in order, each registered, joined back to the input; a refused one leaves the caller's names as
// they were and says why.
#include "Game/Scene/Effects/SceneEffectRegistry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace
{
VorlaEngine::MonoBehaviour* AddNothing(VorlaEngine::GameObject&)
{
    return nullptr;
}

const Game::Scene::SceneEffectRegistration s_Blur("Blur", &AddNothing);
const Game::Scene::SceneEffectRegistration s_Bloom("FastBloom", &AddNothing);
const Game::Scene::SceneEffectRegistration s_Fisheye("Fisheye", &AddNothing);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view list(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> names = {"kept"};
    std::string error;
    if (Game::Scene::ParseSceneEffectList(list, names, error))
    {
        std::string joined;
        for (size_t i = 0; i < names.size(); ++i)
        {
            if (Game::Scene::FindSceneEffect(names[i]) == nullptr)
            {
                std::abort();
            }
            joined += (i > 0 ? "," : "") + names[i];
        }
        if (names.empty() || joined != list)
        {
            std::abort();
        }
        return 0;
    }
    if (names != std::vector<std::string>{"kept"} || error.find("known: ") == std::string::npos)
    {
        std::abort();
    }
    return 0;
}
