#pragma once

#include "Platform/Managed/Corlib.h"
#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// Feeds a running time to every shader as a global float. With IngameOnly the time stands still
// while no level is in play, with DisableDuringPause during the pause; it resumes where it stopped.
class TimeGlobal : public VorlaEngine::MonoBehaviour
{
public:
    Managed::String* ShaderVariableName;
    bool IngameOnly;
    bool DisableDuringPause;
    float timer;
    bool fail;

    static void Construct(TimeGlobal* self);

    void Start() {}

    void Update();
};
} // namespace Game::Scene
