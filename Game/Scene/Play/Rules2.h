#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// The rules of a level in play, as far as loading and the scripted sessions need them: the level
// stays in play until the rules set LevelDone, with LevelWon telling how it ended.
class Rules2 : public VorlaEngine::MonoBehaviour
{
public:
    static bool LevelDone;
    static bool LevelWon;

    // A new level's rules start undecided.
    void Awake();
};
} // namespace Game::Scene
