#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Vector2.h"

// The short white flash drawn over an explosion, a spark or a penalty; the explosion manager ages
// and retires it.
namespace Game
{
struct ExplosionFlash : Managed::Object
{
    VorlaEngine::Vector2 Position;
    // Seconds of age and of life.
    float Timer;
    float TimeThreshold;
    float Scale;
    // 0 ... 255.
    float BaseAlpha;
    float alpha;
    VorlaEngine::Color color;

    // Scale is twice the given one; appended to ExplosionManager::Flashes.
    static ExplosionFlash* New(VorlaEngine::Vector2 position, float scale);

    // Fades from 1 to 0 over the flash's life.
    float get_Alpha();

    VorlaEngine::Color get_Color() const { return color; }

    void set_Color(VorlaEngine::Color value) { color = value; }
};
} // namespace Game
