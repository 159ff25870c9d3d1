#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Vector3.h"

namespace Game::Scene
{
// The camera shake, as far as the touch controller needs it: the offset the shake currently adds to
// the view, which the pointer's world point gives back.
class CamShake2 : public VorlaEngine::MonoBehaviour
{
public:
    static CamShake2* Instance;
    VorlaEngine::Vector3 CurrentOffset;

    void Awake();
};
} // namespace Game::Scene
