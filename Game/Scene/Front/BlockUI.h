#pragma once

#include "Platform/Managed/Coroutine.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

namespace VorlaEngine
{
class Canvas;
class GameObject;
class RectTransform;
class Transform;
} // namespace VorlaEngine

namespace VorlaEngine::UI
{
class AspectRatioFitter;
class GraphicRaycaster;
class ScrollRect;
class Scrollbar;
} // namespace VorlaEngine::UI

namespace VorlaEngine::EventSystems
{
class PointerEventData;
}

namespace Game::Scene
{
// The message a blocking overlay broadcasts over its hierarchy: its ancestor count (at most 12) and
// its sibling index.
struct BlockInfo
{
    bool IsBlocked;
    int32_t Depth;
    int32_t Sibling;
};

// What a blocking broadcast reaches. A receiver is blocked by an overlay with more ancestors, or
// with as many and a higher sibling index (drawn after it).
struct IBlockable : Managed::Object
{
    void OnReceiveBlockingUpdate(BlockInfo info);
};

// Walks up from `transform` at most 12 levels: the count of ancestors reached.
int32_t BlockDepth(VorlaEngine::Transform* transform);
// The receiver's side of the rule above.
bool IsBlockedBy(VorlaEngine::Transform* receiver, const BlockInfo& info);

// An overlay that announces itself over its hierarchy while enabled.
class BlockUI : public VorlaEngine::MonoBehaviour
{
public:
    int32_t depth;
    int32_t siblingIndex;
    VorlaEngine::Transform* ParentTrans;
    bool bStarted;

    static void Construct(BlockUI* self);
    void Start();
    void OnEnable();
    void OnDisable();

private:
    void Broadcast(bool isBlocked);
};

// Switches a scroll view's bar and scrolling off while its content fits the viewport (or on the
// phone when asked), and sets the wheel step otherwise.
class DisableScrolling : public VorlaEngine::MonoBehaviour
{
public:
    bool DisableForSingleScreen;
    bool DisableOnMobile;
    // Check again every frame while the canvas is shown.
    bool Dynamic;
    // The wheel step is the caller's.
    bool ManualMouseTick;
    VorlaEngine::RectTransform* ScrollArea;
    VorlaEngine::UI::ScrollRect* Scroller;
    VorlaEngine::RectTransform* ScrollRect;
    VorlaEngine::UI::Scrollbar* ScrollBar;
    VorlaEngine::RectTransform* ScrollBarRectTransform;
    VorlaEngine::RectTransform* AvailableRect;
    VorlaEngine::Canvas* Canvas;
    // Wheel steps over the content; 0 takes one a content child.
    int32_t TickCount;
    VorlaEngine::UI::GraphicRaycaster* raycaster;
    bool IsBlocked;
    VorlaEngine::Transform* checkTransform;
    bool bAdjusted;
    Managed::String* strMouseWheel;
    // Content height per wheel step.
    float MouseWheelScrollAmount;

    static void Construct(DisableScrolling* self);
    void Awake();
    void Start();
    void Update();
    void Adjust();
    bool IsSingleScreen();
    void SetMouseWheelScrollAmount(int32_t tickCount);
    virtual void OnReceiveBlockingUpdate(BlockInfo info);
    Managed::Coroutine adjust();

private:
    void Apply();
};

// A panel the pointer drags, kept inside its parent.
class DragPanel : public VorlaEngine::MonoBehaviour
{
public:
    // Told when a drag moved the panel (the level editor); none outside the editor.
    VorlaEngine::MonoBehaviour* TargetBehaviour;
    Managed::String* TargetRoutine;
    VorlaEngine::Vector2 pointerOffset;
    VorlaEngine::RectTransform* canvasRectTransform;
    VorlaEngine::RectTransform* myRectTransform;
    VorlaEngine::RectTransform* parentRectTransform;
    Managed::ArrayOf<VorlaEngine::Vector3>* childPoints;
    Managed::ArrayOf<VorlaEngine::Vector3>* parentPoints;
    VorlaEngine::Vector2 oldAnchoredPos;

    static void Construct(DragPanel* self);
    void Awake();
    void Update();

    void ManualClamp() { Update(); }

    virtual void OnDrag(VorlaEngine::EventSystems::PointerEventData* data);
};

// A container whose fitter's ratio follows how many of its children are active.
class DynamicAspectRatio : public VorlaEngine::MonoBehaviour
{
public:
    float DefaultAspectRatio;
    VorlaEngine::UI::AspectRatioFitter* Fitter;
    Managed::ArrayOf<VorlaEngine::GameObject*>* children;
    int32_t maxChildren;
    float aspectmult;
    bool hasStarted;
    float count;

    static void Construct(DynamicAspectRatio* self);
    void Start();
    void Update();
};
} // namespace Game::Scene
