#pragma once

#include "Game/Scene/Play/HB_DefaultAttack.h"

namespace VorlaEngine
{
class GameObject;
}

namespace Game::Scene
{
// The zapper attachment: a zapper level object under the robot, switched on at the start; its own
// behaviour does the zapping.
class HB_Zapper : public HB_DefaultAttack
{
public:
    VorlaEngine::GameObject* Zapper;

    static void Construct(HB_Zapper* self);

    void Start();

    void Update() {}
};
} // namespace Game::Scene
