#pragma once

#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/LayerMask.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

namespace VorlaEngine
{
class RectTransform;
class SpriteRenderer;

namespace UI
{
class Button;
}
} // namespace VorlaEngine

namespace Game::Scene
{
class DialogBox;
class InfoDialog;
class PhysObject2;
class Target2;
struct Touch;

// The game's one verb: select a resting physics object, drag it sideways, aim and flick it, with two
// fingers on touch screens (a grab finger and an aim finger) or the mouse elsewhere (left button
// selects and drags, right button aims and flicks on release). Four red bars slide in from the view's
// edges while the aim finger is down. The selection lives in the aiming target (Target2).
class Input2 : public VorlaEngine::MonoBehaviour
{
public:
    // Layers with a fixed role for picking and dragging.
    static constexpr int32_t kSolidMask = 0x10000;
    static constexpr int32_t kLitAreaMask = 0x1000000;
    static constexpr int32_t kHandicapMask = 0x2000000;

    float AimBorderWidth;
    float AimBorderTime;
    DialogBox* DefaultInfoDialogBox;
    VorlaEngine::LayerMask PhysObjectMask;
    static Input2* Instance;
    Managed::ArrayOf<Managed::String*>* SortingLayers;
    // Sorting-layer ids, lowest first.
    Managed::ArrayOf<int32_t>* SortLayerIDs;
    Touch* TouchGrab;
    Touch* TouchAim;
    // Left, right, top, bottom.
    Managed::ArrayOf<VorlaEngine::SpriteRenderer*>* AimBorderRenderer;
    bool bAimBordersVisible;
    Managed::String* strDown;
    bool Touching;
    bool bOldFlickState;
    int32_t iOldTouchCount;
    bool bPopDown;
    static VorlaEngine::Vector3 MouseWorldPosition;
    static VorlaEngine::Vector3 OldMouseWorldPosition;
    VorlaEngine::Vector3 vecWorldLastTouch;
    static float fDragHeight;
    Managed::ArrayOf<VorlaEngine::Vector3>* aimPos;
    Managed::ArrayOf<VorlaEngine::Vector3>* vecAimBorderMove;
    // Slide progress in seconds, 0 to AimBorderTime.
    float fAim;
    bool bLastAimCommand;
    bool bWatchingAimBorders;
    static InfoDialog* LastInfoDialog;
    bool bResetDelta;

    static void Construct(Input2* self);

    void Start();
    void Update();
    // The mouse scheme.
    void update();
    // The touch scheme.
    void updateMobile();
    // The alternative touch scheme: the drag runs with both fingers down, the grab finger alone aims.
    void updateMobile2();

    // The position of `sr`'s sorting layer in Instance's SortLayerIDs; 0 when not listed.
    static int32_t SortLayerDepth(VorlaEngine::SpriteRenderer* sr);
    // The topmost renderer of a pickable object at `point`; null when nothing is there.
    VorlaEngine::SpriteRenderer* TopmostPick(const VorlaEngine::Vector3& point) const;
    // The renderer that stands for the topmost handicap zone at `vecMouse`; null when none.
    static VorlaEngine::SpriteRenderer* CheckHandicapZone(const VorlaEngine::Vector3& vecMouse);
    // True when the press on `curRend` is consumed by glass, an info point or the dark.
    bool InterceptedClick(VorlaEngine::SpriteRenderer* curRend);
    bool InputOutOfLitArea() const;
    // True when the pointer has reached a place where a drag must end.
    bool IsAreaOffLimits();
    // Moves `po` sideways by `amount` world units unless a merged solid is in the way.
    static void DragObject(PhysObject2* po, float amount);
    void HaltLateralMovement(bool perpetual);
    Managed::Coroutine halt(PhysObject2* po2, float time);
    // The pointer's horizontal world movement since the previous measurement.
    float get_fMouseDelta();

    void SetAimBorderVisibility(bool enable);
    void ShowAimBorders(bool enable);
    Managed::Coroutine showAimBorders(bool enable);
    Managed::Coroutine watchAimBorders();
    void ResetTouches();
    // The frame's start for both touch schemes: hides the bars outside a level and gives each finger
    // that began to the grab or the aim record. False when the frame ends there (no target, or the
    // press was taken by an info point, glass or a lit area).
    bool AssignNewTouches(Target2*& target, int32_t& count);

    bool ReadyToFlick() const;
    bool TouchDown();
    bool TouchUp();
    VorlaEngine::Vector3 TouchPos() const;
    static bool InputTwoTouch();
    bool InputTwoTouchDown() const;
    bool InputTwoTouchUp() const;

private:
    VorlaEngine::UI::Button* FlickButton;
    VorlaEngine::RectTransform* FlickTrans;
    VorlaEngine::Rect FlickRect;
    // The latest slide of the bars and whether it still runs.
    int32_t m_Slide;
    bool m_Sliding;

    // The pick at a press, handicap zones standing in on mobile; the update ends when it is consumed.
    bool Press(const VorlaEngine::Vector3& point, bool mobile, bool& picked);
    // The target follows the selected object's body.
    void FollowSelected();
    // Whether the screen point lies on one of the in-level canvas's shown corner buttons (the pause,
    // the aim prediction, the inverted flick): a touch begun there is the button's, not the level's.
    static bool OnCornerButton(VorlaEngine::Vector2 screen);
    void StartBars(bool enable);
    // Whether the screen point lies outside the flick button.
    bool OutsideFlickRect(const VorlaEngine::Vector3& screen) const;

    friend struct Input2Class;
};
} // namespace Game::Scene
