#pragma once

#include "Game/Scene/Play/LevelObject2.h"

namespace VorlaEngine
{
class GameObject;
}

namespace Game::Scene
{
// A bubble, as far as the level's top zone needs it: the object it carries up, if any.
class Bubble2 : public LevelObject2
{
public:
    VorlaEngine::GameObject* Carrying;

    static void Construct(Bubble2* self);
};
} // namespace Game::Scene
