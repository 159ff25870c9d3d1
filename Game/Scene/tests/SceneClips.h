#pragma once

// Named clips for the scene tests' sound manager: native clips over short WAV files in the test
// folder, owned by the holder and deleted with it.
#include "Platform/Managed/CollectionTypes.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace VorlaEngine
{
class AudioClip;
}

namespace SceneTesting
{
class SceneClips
{
public:
    SceneClips() = default;
    SceneClips(const SceneClips&) = delete;
    SceneClips& operator=(const SceneClips&) = delete;
    ~SceneClips();

    // A clip named `name`, `seconds` long.
    VorlaEngine::AudioClip* Make(const std::string& name, float seconds = 2.0f);
    // An array of new clips of the names, in order.
    Managed::ArrayOf<VorlaEngine::AudioClip*>* Array(std::initializer_list<const char*> names);

private:
    // Instance ids: the harness may unload the clips first.
    std::vector<int32_t> m_Native;
    std::vector<std::string> m_Paths;
};
} // namespace SceneTesting
