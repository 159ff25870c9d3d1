#pragma once

#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

namespace VorlaEngine
{
class Canvas;
class RectTransform;
} // namespace VorlaEngine

namespace VorlaEngine::UI
{
class Button;
class ScrollRect;
} // namespace VorlaEngine::UI

namespace VorlaEngine::EventSystems
{
class PointerEventData;
}

namespace Game::Scene
{
// The campaign's level screen: one panel a stage side by side on a strip that slides from stage to
// stage with the arrows, snaps after a drag and keeps the campaign's stage in step with what it
// shows. Placements are insets from the strip parent's left edge: stage k shows at -k x fWidth.
// Sits on the strip's scroll view, whose drag ends it hears. The progress store sets the looks of the
// level buttons of the lists it is handed.
class LevelScreenSP : public VorlaEngine::MonoBehaviour
{
public:
    static LevelScreenSP* Instance;
    VorlaEngine::Canvas* Canvas;
    Managed::ArrayOf<VorlaEngine::RectTransform*>* StagePanels;
    VorlaEngine::RectTransform* ScrollPanel;
    VorlaEngine::UI::ScrollRect* ScrollComponent;
    // Not interactable while the strip moves.
    Managed::ArrayOf<VorlaEngine::UI::Button*>* NavigationButtons;
    float TransitionScreenWidthTime;
    // Release speed, in panel widths per second, above which a drag is a swipe.
    float SwipeThreshold;
    bool bSetupComplete;
    float fWidth;
    Managed::ArrayOf<VorlaEngine::Vector3>* test;

    static void Construct(LevelScreenSP* self);
    void Awake();
    // Hands the stage panels' button lists, in stage order, to the progress store.
    void Start();
    void Update();
    // Moves `i` stages, wrapping at either end; the stage changes at once.
    void Increment(int32_t i);
    // Shows stage `i` without a slide once the layout is done.
    void SetStage(int32_t i);

    void BeginDrag() {}

    void EndDrag();
    virtual void OnBeginDrag(VorlaEngine::EventSystems::PointerEventData* data);
    virtual void OnEndDrag(VorlaEngine::EventSystems::PointerEventData* data);

    Managed::Coroutine setup();
    Managed::Coroutine increment(int32_t lastStage, int32_t curStage);
    Managed::Coroutine setStage(int32_t i);
    Managed::Coroutine repositionAfterDrag(float avgX, int32_t newStage);

    int32_t PanelCount() const;

private:
    void PlaceStrip(float x);
    void SetNavigationInteractable(bool interactable);
};
} // namespace Game::Scene
