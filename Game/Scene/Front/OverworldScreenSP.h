#pragma once

#include "Game/Scene/Services/ProgressButton.h"
#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace VorlaEngine
{
class Canvas;
class Sprite;
} // namespace VorlaEngine

namespace VorlaEngine::UI
{
class Button;
class Image;
class Text;
} // namespace VorlaEngine::UI

// The world map and the level buttons behind it: the stage buttons' unlocking, the stage and its map
// picture, the zoom towards a stage, the level buttons with their looks and the stage panels' hover
// names.
namespace Game::Scene
{
// Unlocks the stage buttons each time the world map is shown: a stage opens once the last level of
// the stage before it is beaten. The first is never changed.
class OverworldScreenSP : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::Canvas* Canvas;
    bool bOldCanvasStatus;
    Managed::ArrayOf<VorlaEngine::UI::Button*>* ButtonsSP;

    void Start();
    void Update();
};

// The campaign's stage and the world-map picture that goes with it.
class WorldMapChangeScene : public VorlaEngine::MonoBehaviour
{
public:
    int32_t TotalStages;

    static void Construct(WorldMapChangeScene* self);

    void Start() {}

    void Update() {}

    // Wraps at both ends.
    void Increment(int32_t i);
    // Shows only map picture `i`; an index without a picture shows none.
    void Set(int32_t i);
};

// Moves and scales the stacked map pictures towards a stage button.
class WorldMapZoom : public VorlaEngine::MonoBehaviour
{
public:
    float ZoomTime;
    // The scale at the end of the zoom.
    float ZoomAmount;
    // Element 0 gives the start position.
    Managed::ArrayOf<VorlaEngine::UI::Image*>* ImagesToMove;

    static void Construct(WorldMapZoom* self);

    void Start() {}

    void Update() {}

    void CalcSunriseSunset() {}

    void ZoomAt(VorlaEngine::UI::Button* button);
    Managed::Coroutine zoomAt(VorlaEngine::Vector2 offset);
};

// Gives the stage panel's hover line the quoted names of the stage's levels.
class MouseOverSP : public VorlaEngine::MonoBehaviour
{
public:
    int32_t stage;

    void Start();
    Managed::Coroutine populate();
};
} // namespace Game::Scene
