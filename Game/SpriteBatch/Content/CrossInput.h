#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace Game
{
// A scene behaviour kept for the scenes that carry it; it does nothing.
class CrossInput : public VorlaEngine::MonoBehaviour
{
public:
    void Start() {}

    void Update() {}
};
} // namespace Game
