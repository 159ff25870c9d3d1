#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector3.h"
#include "ScriptAPI/UI/ColorBlock.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"
#include "ScriptAPI/UI/SpriteState.h"

#include <cstdint>

// VorlaEngine.UI.Selectable: the base of the interactive controls. It boils the pointer and
// selection flags down to one state, shows it through a colour tint, a sprite swap or animator
// triggers, and finds the control a move event goes to.
namespace VorlaEngine
{
class Animator;
class CanvasGroup;
class RectTransform;
class Sprite;
} // namespace VorlaEngine

namespace VorlaEngine::EventSystems
{
class AxisEventData;
class BaseEventData;
class PointerEventData;
} // namespace VorlaEngine::EventSystems

namespace VorlaEngine::UI
{
class AnimationTriggers;
class Graphic;
class Image;
class Selectable;

struct Navigation
{
    // A bit set: Automatic is both directions.
    enum class Mode : int32_t
    {
        None = 0,
        Horizontal = 1,
        Vertical = 2,
        Automatic = 3,
        Explicit = 4,
    };

    Mode m_Mode = Mode::None;
    Selectable* m_SelectOnUp = nullptr;
    Selectable* m_SelectOnDown = nullptr;
    Selectable* m_SelectOnLeft = nullptr;
    Selectable* m_SelectOnRight = nullptr;

    bool operator==(const Navigation&) const = default;

    Mode get_mode() { return m_Mode; }

    void set_mode(Mode value) { m_Mode = value; }

    Selectable* get_selectOnUp() { return m_SelectOnUp; }

    void set_selectOnUp(Selectable* value) { m_SelectOnUp = value; }

    Selectable* get_selectOnDown() { return m_SelectOnDown; }

    void set_selectOnDown(Selectable* value) { m_SelectOnDown = value; }

    Selectable* get_selectOnLeft() { return m_SelectOnLeft; }

    void set_selectOnLeft(Selectable* value) { m_SelectOnLeft = value; }

    Selectable* get_selectOnRight() { return m_SelectOnRight; }

    void set_selectOnRight(Selectable* value) { m_SelectOnRight = value; }

    static Navigation get_defaultNavigation();
};

class Selectable : public EventSystems::UIBehaviour
{
public:
    enum class Transition : int32_t
    {
        None = 0,
        ColorTint = 1,
        SpriteSwap = 2,
        Animation = 3,
    };

    enum class SelectionState : int32_t
    {
        Normal = 0,
        Highlighted = 1,
        Pressed = 2,
        Disabled = 3,
    };

    // Every enabled selectable in enabling order.
    static Managed::List<Selectable*>* s_List;

    Navigation m_Navigation;
    Transition m_Transition;
    ColorBlock m_Colors;
    SpriteState m_SpriteState;
    AnimationTriggers* m_AnimationTriggers;
    bool m_Interactable;
    Graphic* m_TargetGraphic;
    bool m_GroupsAllowInteraction;
    // Never Disabled: disabling is applied on top when the state is shown.
    SelectionState m_CurrentSelectionState;
    // Refilled by the canvas group walk, so the walk allocates no list.
    Managed::List<CanvasGroup*>* m_CanvasGroupCache;
    bool m_IsPointerInside;
    bool m_IsPointerDown;
    bool m_HasSelection;

    static void Construct(Selectable* self);

    static Managed::List<Selectable*>* get_allSelectables();

    Navigation get_navigation() { return m_Navigation; }

    void set_navigation(Navigation value);

    Transition get_transition() { return m_Transition; }

    void set_transition(Transition value);

    ColorBlock get_colors() { return m_Colors; }

    void set_colors(ColorBlock value);

    SpriteState get_spriteState() { return m_SpriteState; }

    void set_spriteState(SpriteState value);

    AnimationTriggers* get_animationTriggers() { return m_AnimationTriggers; }

    void set_animationTriggers(AnimationTriggers* value);

    Graphic* get_targetGraphic() { return m_TargetGraphic; }

    void set_targetGraphic(Graphic* value);

    bool get_interactable() { return m_Interactable; }

    void set_interactable(bool value);

    Image* get_image();

    void set_image(Image* value);

    Animator* get_animator();

    SelectionState get_currentSelectionState() { return m_CurrentSelectionState; }

    bool get_isPointerInside() { return m_IsPointerInside; }

    void set_isPointerInside(bool value) { m_IsPointerInside = value; }

    bool get_isPointerDown() { return m_IsPointerDown; }

    void set_isPointerDown(bool value) { m_IsPointerDown = value; }

    bool get_hasSelection() { return m_HasSelection; }

    void set_hasSelection(bool value) { m_HasSelection = value; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override;
    void OnCanvasGroupChanged() override;

    virtual bool IsInteractable();
    virtual void InstantClearState();
    virtual void DoStateTransition(SelectionState state, bool instant);
    virtual Selectable* FindSelectableOnLeft();
    virtual Selectable* FindSelectableOnRight();
    virtual Selectable* FindSelectableOnUp();
    virtual Selectable* FindSelectableOnDown();
    virtual void OnMove(EventSystems::AxisEventData* eventData);
    virtual void OnPointerDown(EventSystems::PointerEventData* eventData);
    virtual void OnPointerUp(EventSystems::PointerEventData* eventData);
    virtual void OnPointerEnter(EventSystems::PointerEventData* eventData);
    virtual void OnPointerExit(EventSystems::PointerEventData* eventData);
    virtual void OnSelect(EventSystems::BaseEventData* eventData);
    virtual void OnDeselect(EventSystems::BaseEventData* eventData);
    // With no current event system: one logged error naming the control, nothing selected.
    virtual void Select();

    bool IsPressed();
    bool IsPressed(EventSystems::BaseEventData* eventData);
    bool IsHighlighted(EventSystems::BaseEventData* eventData);
    void UpdateSelectionState(EventSystems::BaseEventData* eventData);
    void EvaluateAndTransitionToSelectionState(EventSystems::BaseEventData* eventData);
    void InternalEvaluateAndTransitionToSelectionState(bool instant);

    // Scores cos(angle) / distance with the squared length, so no square root per candidate; on
    // equal scores the earlier entry of the list wins.
    Selectable* FindSelectable(Vector3 dir);
    // In the rect's local space; the origin when there is no rect.
    static Vector3 GetPointOnRectEdge(RectTransform* rect, Vector2 dir);
    static void Navigate(EventSystems::AxisEventData* eventData, Selectable* sel);

    // Internal steps, public so the registration reaches them.
    void OnSetProperty();
    void StartColorTween(Color targetColor, bool instant);
    void DoSpriteSwap(Sprite* newSprite);
    void TriggerAnimation(Managed::String* triggername);
    // The transform's world rotation; none without a transform.
    Quaternion Rotation();
};
} // namespace VorlaEngine::UI
