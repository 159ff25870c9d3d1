#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/Vector2.h"

namespace Game::Scene
{
// Gives `DestinationRect` the width and height of `SourceRect`, placed from the two edges at the
// `Offsets` insets: every frame with `Realtime`, else once at start.
class MatchRectSize : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::RectTransform* DestinationRect;
    VorlaEngine::RectTransform* SourceRect;
    bool Realtime;
    VorlaEngine::RectTransform::Edge HorizontalEdge;
    VorlaEngine::RectTransform::Edge VerticalEdge;
    VorlaEngine::Vector2 Offsets;

    static void Construct(MatchRectSize* self);

    void Start();
    void Update();
};
} // namespace Game::Scene
