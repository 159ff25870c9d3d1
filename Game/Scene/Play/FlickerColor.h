#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Vector2.h"

namespace VorlaEngine
{
class SpriteRenderer;
}

namespace Game::Scene
{
// Lets a sprite's colour wander: it fades from one colour to the next over a random time, each next
// colour a random mix of Color1 and Color2; it starts from the renderer's own colour.
class FlickerColor : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::SpriteRenderer* Renderer;
    VorlaEngine::Color Color1;
    VorlaEngine::Color Color2;
    VorlaEngine::Vector2 Timespan;
    float timespan;
    float timer;
    VorlaEngine::Color colorStart;
    VorlaEngine::Color colorEnd;

    static void Construct(FlickerColor* self);
    void Start();
    void Update();
};
} // namespace Game::Scene
