/*
 * Keeps a map from effect names to the functions that add them, and turns a typed list of names
 * into effects on a camera. SceneEffectRegistration objects fill the map during static
 * initialisation; lookups, the list parser and the error texts all read that one map, so lookups
 * belong after start-up.
 */
#include "Game/Scene/Effects/SceneEffectRegistry.h"

#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"

#include <algorithm>
#include <map>

namespace Game::Scene
{
namespace
{
// Filled by static initialisers in any order, so it is made on first use.
std::map<std::string, AddSceneEffectFunction, std::less<>>& Registry()
{
    // std::less<> lets FindSceneEffect search with a string_view without building a string, and
    // the map's order is what sorts SceneEffectNames.
    static std::map<std::string, AddSceneEffectFunction, std::less<>> registry;
    return registry;
}

std::string KnownNames()
{
    std::string known;
    for (const std::string& name : SceneEffectNames())
    {
        known += known.empty() ? name : ", " + name;
    }
    return known;
}

void LogError(const std::string& text)
{
    VorlaEngine::Debug::LogError(reinterpret_cast<Managed::Object*>(Managed::NewString(text.c_str())));
}
} // namespace

SceneEffectRegistration::SceneEffectRegistration(const char* name, AddSceneEffectFunction add)
{
    Registry().emplace(name, add);
}

std::vector<std::string> SceneEffectNames()
{
    std::vector<std::string> names;
    for (const auto& entry : Registry())
    {
        names.push_back(entry.first);
    }
    return names;
}

AddSceneEffectFunction FindSceneEffect(std::string_view name)
{
    const auto found = Registry().find(name);
    return found != Registry().end() ? found->second : nullptr;
}

// Names are matched exactly, without trimming spaces, and a repeated name is kept twice. Results
// collect in `parsed` and reach `names` only once the whole list is valid.
bool ParseSceneEffectList(std::string_view list, std::vector<std::string>& names, std::string& error)
{
    std::vector<std::string> parsed;
    size_t start = 0;
    while (true)
    {
        // Without a further comma, find gives npos and min turns it into the list's end. For "A,"
        // the second round starts at 2, the end, and so finds an empty name.
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view name = list.substr(start, comma - start);
        if (name.empty())
        {
            error = "an empty effect name (known: " + KnownNames() + ")";
            return false;
        }
        if (FindSceneEffect(name) == nullptr)
        {
            error = "no effect is named \"" + std::string(name) + "\" (known: " + KnownNames() + ")";
            return false;
        }
        parsed.emplace_back(name);
        if (comma == list.size())
        {
            break;
        }
        start = comma + 1;
    }
    names = std::move(parsed);
    return true;
}

std::vector<VorlaEngine::MonoBehaviour*> AddSceneEffects(VorlaEngine::GameObject& camera,
                                                         const std::vector<std::string>& names)
{
    std::vector<VorlaEngine::MonoBehaviour*> added;
    for (const std::string& name : names)
    {
        const AddSceneEffectFunction add = FindSceneEffect(name);
        // Null covers both an unknown name and a failed add; the message below tells them apart by
        // `add`.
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
