#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Vector2.h"

namespace VorlaEngine
{
class Texture2D;
} // namespace VorlaEngine

// The mark a water balloon leaves: it waits out its life on scaled time, then fades on unscaled time;
// the explosion manager ages and retires it.
namespace Game
{
struct Splash : Managed::Object
{
    static constexpr float kLifeSpan = 6.0f;

    VorlaEngine::Texture2D* SplashTexture;
    VorlaEngine::Texture2D* SplashNormal;
    float Scale;
    // Half the normal texture's size.
    VorlaEngine::Vector2 Origin;
    VorlaEngine::Vector2 Position;
    // Radians, a random whole degree.
    float Rotation;
    // Seconds of scaled time before the fade.
    float LifeSpan;
    VorlaEngine::Color Color;
    // 0 ... 255; removed below 0.
    float Alpha;

    // A white splash at full alpha with the session's splash textures; not added to any list.
    static Splash* New(VorlaEngine::Vector2 position, float scale);
};
} // namespace Game
