#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

// VorlaEngine.Animator: the state-machine animation component, as far as scripts use it yet.
namespace VorlaEngine
{
class Animator : public Behaviour
{
public:
    // Internal call; the playback speed multiplier, 1 = normal.
    void set_speed(float value);
};
} // namespace VorlaEngine
