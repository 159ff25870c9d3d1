#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Quaternion.h"

namespace VorlaEngine
{
class Rigidbody2D;
}

namespace Game::Scene
{
// Turns a sprite to face its horizontal direction of travel: no rotation moving right, half a turn
// about y moving left; a body with no horizontal speed keeps its facing.
class FaceDir : public VorlaEngine::MonoBehaviour
{
public:
    float fOldVelX;
    VorlaEngine::Rigidbody2D* Rigidbody;
    VorlaEngine::Quaternion qRight;
    VorlaEngine::Quaternion qLeft;

    static void Construct(FaceDir* self);
    void Awake();
    void LateUpdate();
};
} // namespace Game::Scene
