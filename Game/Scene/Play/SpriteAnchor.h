#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Vector2.h"

namespace Game::Scene
{
// Places a sprite at a fixed point of the screen, whatever the screen's shape and size: the
// picture's ImageAnchor point lands on the viewport's ScreenAnchor point.
class SpriteAnchor : public VorlaEngine::MonoBehaviour
{
public:
    // Multiplies the scale by the screen size multiplier first, on every placing.
    bool AdjustForScale;
    VorlaEngine::Vector2 ScreenAnchor;
    VorlaEngine::Vector2 ImageAnchor;
    VorlaEngine::Vector2 ImagePivot;

    static void Construct(SpriteAnchor* self);

    void Start() { Reposition(); }

    // Places the sprite again, for example after the screen changed; keeps its z.
    void Reposition();
};
} // namespace Game::Scene
