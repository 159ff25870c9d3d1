#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class SpriteRenderer;
}

namespace Game
{
enum class BossBotType : int32_t;
}

namespace Game::Scene
{
// The boss robot, as far as loading needs it: one under the level container makes a boss level. The
// factory gives it its record's type.
class HateBot2 : public VorlaEngine::MonoBehaviour
{
public:
    Game::BossBotType Type;
    VorlaEngine::SpriteRenderer* HateLogoRenderer;
};
} // namespace Game::Scene
