/*
 * Gives controls their selection, pointer feedback and directional navigation. Event handlers
 * record flags for pointer inside, pointer down and selected, from which a selection state is
 * derived and then shown as a tint, a sprite or an animation trigger. Non-interactable controls
 * appear disabled without losing the derived state. Enabled controls stand in one shared static
 * list, joined in OnEnable and left in OnDisable, and directional moves search it for the best
 * neighbour. That search keeps world centres in a cache tied to the list's version and the
 * transform change count, and both statics are dropped together on a reset.
 */
#include "ScriptAPI/UI/Selectable.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/RectTransformUtility.h"
#include "ScriptAPI/Engine/RuntimeAnimatorController.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/AnimationTriggers.h"
#include "ScriptAPI/UI/EventSystems/BaseEventData.h"
#include "ScriptAPI/UI/EventSystems/EventInterfaces.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/PointerEventData.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/SetPropertyUtility.h"
#include "ScriptAPI/UI/UIImage.h"
#include "ScriptAPI/UI/UIStatics.h"
#include "ScriptAPI/UI/UITexts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace VorlaEngine::UI
{
using EventSystems::AxisEventData;
using EventSystems::BaseEventData;
using EventSystems::EventSystem;
using EventSystems::MoveDirection;
using EventSystems::PointerEventData;

// Null until List() first creates it, and null again after a reset, so code in this file reaches
// it through List().
Managed::List<Selectable*>* Selectable::s_List = nullptr;

// Automatic is the mode a newly constructed selectable starts with.
Navigation Navigation::get_defaultNavigation()
{
    Navigation navigation;
    navigation.m_Mode = Mode::Automatic;
    return navigation;
}

namespace
{
// Treats modes as sets of bits, so a mode made of several bits passes the test for each of them.
bool HasBit(Navigation::Mode mode, Navigation::Mode bit)
{
    return (static_cast<int32_t>(mode) & static_cast<int32_t>(bit)) != 0;
}

// Creates the list on demand, which lets the first selectable be enabled at any time after a reset
// without a separate set-up call.
Managed::List<Selectable*>* List()
{
    if (Selectable::s_List == nullptr)
    {
        Selectable::s_List = Managed::NewList<Selectable*>();
    }
    return Selectable::s_List;
}

// Null event data counts as not left, so the press and release handlers simply ignore it.
bool IsLeft(PointerEventData* eventData)
{
    return eventData != nullptr && eventData->get_button() == PointerEventData::InputButton::Left;
}

// Puts the control's name between the two fixed parts of the message and passes the control along,
// so the log entry can be traced to it.
void ReportNoEventSystem(Selectable* control)
{
    const std::string text =
        std::string(Texts::kNoEventSystemLead) + Managed::ToUtf8(control->get_name()) + Texts::kNoEventSystemTail;
    Debug::LogError(Managed::NewString(text), control);
}
} // namespace

// A control starts out interactable and allowed by its groups; OnCanvasGroupChanged corrects the
// second part when a group forbids it. The animation triggers object is constructed by an explicit
// call after it has been allocated. The canvas group list is created once here and reused by each
// later walk.
void Selectable::Construct(Selectable* self)
{
    self->m_Navigation = Navigation::get_defaultNavigation();
    self->m_Transition = Transition::ColorTint;
    self->m_Colors = ColorBlock::get_defaultColorBlock();
    self->m_AnimationTriggers =
        reinterpret_cast<AnimationTriggers*>(Managed::NewObject(Managed::ClassOf<AnimationTriggers>()));
    AnimationTriggers::Construct(self->m_AnimationTriggers);
    self->m_Interactable = true;
    self->m_GroupsAllowInteraction = true;
    self->m_CurrentSelectionState = SelectionState::Normal;
    self->m_CanvasGroupCache = Managed::NewList<CanvasGroup*>();
}

// Hands out the live list, not a copy, so changes made by a caller affect navigation directly.
Managed::List<Selectable*>* Selectable::get_allSelectables()
{
    return List();
}

// This and the following setters share one pattern: the value is stored through
// SetPropertyUtility, and the look is refreshed only if that reports a change.
void Selectable::set_navigation(Navigation value)
{
    if (SetPropertyUtility::SetStruct(m_Navigation, value))
    {
        OnSetProperty();
    }
}

void Selectable::set_transition(Transition value)
{
    if (SetPropertyUtility::SetStruct(m_Transition, value))
    {
        OnSetProperty();
    }
}

// The refresh is not instant, so a tinted control fades to the new colour over the block's fade
// duration.
void Selectable::set_colors(ColorBlock value)
{
    if (SetPropertyUtility::SetStruct(m_Colors, value))
    {
        OnSetProperty();
    }
}

void Selectable::set_spriteState(SpriteState value)
{
    if (SetPropertyUtility::SetStruct(m_SpriteState, value))
    {
        OnSetProperty();
    }
}

void Selectable::set_animationTriggers(AnimationTriggers* value)
{
    if (SetPropertyUtility::SetClass(m_AnimationTriggers, value))
    {
        OnSetProperty();
    }
}

void Selectable::set_targetGraphic(Graphic* value)
{
    if (SetPropertyUtility::SetClass(m_TargetGraphic, value))
    {
        OnSetProperty();
    }
}

// Switching this off shows the disabled look but leaves m_CurrentSelectionState alone, so
// switching it on again returns to the state derived from the last events.
void Selectable::set_interactable(bool value)
{
    if (SetPropertyUtility::SetStruct(m_Interactable, value))
    {
        OnSetProperty();
    }
}

// The type is checked before the cast because the target may be another kind of graphic. Such a
// target gives null, and a sprite swap then has nothing to act on.
Image* Selectable::get_image()
{
    if (m_TargetGraphic != nullptr && Managed::IsInstanceOf(m_TargetGraphic->AsObject(), Managed::ClassOf<Image>()))
    {
        return static_cast<Image*>(m_TargetGraphic);
    }
    return nullptr;
}

// Writes the field directly and does not refresh the look, so the new image takes on the current
// state with the next transition.
void Selectable::set_image(Image* value)
{
    m_TargetGraphic = value;
}

// Looked up on each call and not cached, so an animator added later is found.
Animator* Selectable::get_animator()
{
    return GetComponent<Animator>();
}

// Falls back to a graphic on the same object only when none has been assigned, so a configured
// target is kept.
void Selectable::Awake()
{
    if (VorlaEngine::Object::op_Equality(m_TargetGraphic, nullptr))
    {
        m_TargetGraphic = GetComponent<Graphic>();
    }
}

// Joins the list that navigation searches, then shows the starting state without a fade. The
// selection flag can be set while the control is inactive, because OnSelect records it before
// testing for activity, and such a control starts highlighted.
void Selectable::OnEnable()
{
    UIBehaviour::OnEnable();
    List()->Add(this);
    m_CurrentSelectionState = m_HasSelection ? SelectionState::Highlighted : SelectionState::Normal;
    InternalEvaluateAndTransitionToSelectionState(true);
}

// Leaves the shared list before the look is cleared, so a disabled control is no longer a
// navigation target. One entry is removed, matching the one added by OnEnable.
void Selectable::OnDisable()
{
    Managed::List<Selectable*>* list = List();
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        if ((*list)[i] == this)
        {
            list->RemoveAt(i);
            break;
        }
    }
    InstantClearState();
    UIBehaviour::OnDisable();
}

// An animation writes the fields without going through the setters, so the refresh they would have
// made is made here.
void Selectable::OnDidApplyAnimationProperties()
{
    OnSetProperty();
}

// Walks from this control towards the root to find out whether a canvas group forbids interaction.
// The first group that is not interactable decides against it, and a group that ignores its
// parents ends the walk after its own object. For example, an interactable group that ignores its
// parents shields the control from a non-interactable group further up.
void Selectable::OnCanvasGroupChanged()
{
    bool allow = true;
    for (Transform* t = get_transform(); t != nullptr;)
    {
        // The same list is refilled at each level, so the walk does not allocate a new one per
        // object.
        t->GetComponents<CanvasGroup>(m_CanvasGroupCache);
        bool stop = false;
        // All groups on one object are read even after one has asked to stop, so a second group
        // beside it can still forbid interaction.
        for (int32_t i = 0; i < m_CanvasGroupCache->Count(); ++i)
        {
            CanvasGroup* group = (*m_CanvasGroupCache)[i];
            if (!group->get_interactable())
            {
                allow = false;
                stop = true;
            }
            if (group->get_ignoreParentGroups())
            {
                stop = true;
            }
        }
        if (stop)
        {
            break;
        }
        t = t->get_parent();
    }
    // The look is refreshed only when the answer has changed, so repeated notifications do not
    // restart a fade.
    if (allow != m_GroupsAllowInteraction)
    {
        m_GroupsAllowInteraction = allow;
        OnSetProperty();
    }
}

// The control's own switch and the answer of its canvas groups must both agree.
bool Selectable::IsInteractable()
{
    return m_GroupsAllowInteraction && m_Interactable;
}

// Shows the stored state again without working it out from the flags, since a changed property
// does not alter what the pointer is doing.
void Selectable::OnSetProperty()
{
    InternalEvaluateAndTransitionToSelectionState(false);
}

// The pointer must be both down and inside, so dragging off a held control ends its pressed look
// and coming back restores it.
bool Selectable::IsPressed()
{
    return IsActive() && m_IsPointerInside && m_IsPointerDown;
}

// The event data plays no part; this overload serves callers that have some at hand.
bool Selectable::IsPressed(BaseEventData*)
{
    return IsPressed();
}

// A pressed control is not also highlighted, so that case is ruled out first. Without pointer
// data, being selected or having the pointer inside is enough.
bool Selectable::IsHighlighted(BaseEventData* eventData)
{
    if (!IsActive() || IsPressed())
    {
        return false;
    }
    if (eventData == nullptr || !Managed::IsInstanceOf(eventData, Managed::ClassOf<PointerEventData>()))
    {
        return m_HasSelection || m_IsPointerInside;
    }
    GameObject* press = static_cast<PointerEventData*>(eventData)->get_pointerPress();
    GameObject* me = get_gameObject();
    const bool pressIsMe = VorlaEngine::Object::op_Equality(press, me);
    const bool pressIsNone = VorlaEngine::Object::op_Equality(press, nullptr);
    // With pointer data it also matters where the press began. A control stays highlighted while
    // its own press is held outside it, and when hovered with no press or with its own. If a press
    // began on control A and the pointer moves over B, the press is neither B nor none, so B stays
    // normal unless it is selected.
    return m_HasSelection || (m_IsPointerDown && !m_IsPointerInside && pressIsMe) ||
           (!m_IsPointerDown && m_IsPointerInside && pressIsMe) ||
           (!m_IsPointerDown && m_IsPointerInside && pressIsNone);
}

// Pressed takes precedence over highlighted, and highlighted over normal. Disabled is not stored
// here; it is laid over the result when the state is shown.
void Selectable::UpdateSelectionState(BaseEventData* eventData)
{
    if (IsPressed())
    {
        m_CurrentSelectionState = SelectionState::Pressed;
    }
    else if (IsHighlighted(eventData))
    {
        m_CurrentSelectionState = SelectionState::Highlighted;
    }
    else
    {
        m_CurrentSelectionState = SelectionState::Normal;
    }
}

// An inactive control keeps its stored state, though the handlers have already updated their
// flags; OnEnable picks a fresh state later.
void Selectable::EvaluateAndTransitionToSelectionState(BaseEventData* eventData)
{
    if (!IsActive())
    {
        return;
    }
    UpdateSelectionState(eventData);
    InternalEvaluateAndTransitionToSelectionState(false);
}

void Selectable::InternalEvaluateAndTransitionToSelectionState(bool instant)
{
    // Works on a copy, so the disabled look does not overwrite the state to return to once
    // interaction is allowed again.
    SelectionState state = m_CurrentSelectionState;
    if (IsActive() && !IsInteractable())
    {
        state = SelectionState::Disabled;
    }
    DoStateTransition(state, instant);
}

// First collects the colour, sprite and trigger for the state, then applies only the one the
// transition mode uses. The normal state has no sprite of its own, so a sprite swap passes null
// and thereby removes the override. Missing triggers leave a null name, which TriggerAnimation
// ignores.
void Selectable::DoStateTransition(SelectionState state, bool instant)
{
    Color color = Color(0.0f, 0.0f, 0.0f, 1.0f);
    Sprite* sprite = nullptr;
    Managed::String* trigger = nullptr;
    AnimationTriggers* triggers = m_AnimationTriggers;
    switch (state)
    {
        case SelectionState::Normal:
            color = m_Colors.m_NormalColor;
            trigger = triggers != nullptr ? triggers->m_NormalTrigger : nullptr;
            break;
        case SelectionState::Highlighted:
            color = m_Colors.m_HighlightedColor;
            sprite = m_SpriteState.m_HighlightedSprite;
            trigger = triggers != nullptr ? triggers->m_HighlightedTrigger : nullptr;
            break;
        case SelectionState::Pressed:
            color = m_Colors.m_PressedColor;
            sprite = m_SpriteState.m_PressedSprite;
            trigger = triggers != nullptr ? triggers->m_PressedTrigger : nullptr;
            break;
        case SelectionState::Disabled:
            color = m_Colors.m_DisabledColor;
            sprite = m_SpriteState.m_DisabledSprite;
            trigger = triggers != nullptr ? triggers->m_DisabledTrigger : nullptr;
            break;
        default:
            trigger = Managed::NewString("");
            break;
    }
    GameObject* object = get_gameObject();
    // Nothing is shown on an object that is not active in the hierarchy; OnEnable applies the
    // state when it comes back.
    if (object == nullptr || !object->get_activeInHierarchy())
    {
        return;
    }
    switch (m_Transition)
    {
        case Transition::ColorTint:
        {
            // The multiplier scales alpha as well as the colour channels: a tint of 0.5 with a
            // multiplier of 2 becomes 1.0 in each.
            const float m = m_Colors.m_ColorMultiplier;
            StartColorTween(Color(color.r * m, color.g * m, color.b * m, color.a * m), instant);
            break;
        }
        case Transition::SpriteSwap:
            DoSpriteSwap(sprite);
            break;
        case Transition::Animation:
            TriggerAnimation(trigger);
            break;
        default:
            break;
    }
}

void Selectable::StartColorTween(Color targetColor, bool instant)
{
    if (VorlaEngine::Object::op_Equality(m_TargetGraphic, nullptr))
    {
        return;
    }
    // A duration of zero makes the change immediate, which is how enabling and clearing avoid a
    // visible fade.
    m_TargetGraphic->CrossFadeColor(targetColor, instant ? 0.0f : m_Colors.m_FadeDuration, true, true, true);
}

void Selectable::DoSpriteSwap(Sprite* newSprite)
{
    Image* image = get_image();
    if (VorlaEngine::Object::op_Equality(image, nullptr))
    {
        return;
    }
    // Sets the override and not the image's own sprite, so passing null is enough to undo the
    // swap.
    image->set_overrideSprite(newSprite);
}

// Needs an animator that is enabled, active and has a controller, and a trigger name that is not
// empty; otherwise the call has no effect.
void Selectable::TriggerAnimation(Managed::String* triggername)
{
    Animator* animator = get_animator();
    if (VorlaEngine::Object::op_Equality(animator, nullptr) || !animator->get_enabled() ||
        !animator->get_isActiveAndEnabled() ||
        VorlaEngine::Object::op_Equality(animator->get_runtimeAnimatorController(), nullptr) ||
        triggername == nullptr || triggername->m_Length == 0)
    {
        return;
    }
    AnimationTriggers* triggers = m_AnimationTriggers;
    if (triggers != nullptr)
    {
        // Triggers stay set until the animator consumes them. Clearing all four first keeps one
        // left over from an earlier state, such as a quick enter and exit, from firing after the
        // new one.
        animator->ResetTrigger(triggers->m_NormalTrigger);
        animator->ResetTrigger(triggers->m_PressedTrigger);
        animator->ResetTrigger(triggers->m_HighlightedTrigger);
        animator->ResetTrigger(triggers->m_DisabledTrigger);
    }
    animator->SetTrigger(triggername);
}

// Forgets the pointer and selection flags and returns the target to a neutral look: a white tint,
// no sprite override or the normal trigger. It calls the appliers directly because
// DoStateTransition does nothing once the object is inactive, as it may be during OnDisable. The
// stored state is left alone, since OnEnable assigns it again.
void Selectable::InstantClearState()
{
    m_IsPointerInside = false;
    m_IsPointerDown = false;
    m_HasSelection = false;
    switch (m_Transition)
    {
        case Transition::ColorTint:
            StartColorTween(Color(1.0f, 1.0f, 1.0f, 1.0f), true);
            break;
        case Transition::SpriteSwap:
            DoSpriteSwap(nullptr);
            break;
        case Transition::Animation:
            TriggerAnimation(m_AnimationTriggers != nullptr ? m_AnimationTriggers->m_NormalTrigger : nullptr);
            break;
        default:
            break;
    }
}

// Returns the local point where a direction from the rectangle's centre meets its border. The
// direction is scaled until its larger component is 1 in size, then multiplied by the half
// extents. For a 100 by 40 rectangle centred on the origin, (0.6, 0.8) becomes (0.75, 1) and gives
// the point (37.5, 20). A null rectangle gives the origin.
Vector3 Selectable::GetPointOnRectEdge(RectTransform* rect, Vector2 dir)
{
    if (rect == nullptr)
    {
        return Vector3(0.0f, 0.0f, 0.0f);
    }
    // A zero direction is left as it is, which avoids dividing by zero and gives the centre.
    if (dir != Vector2(0.0f, 0.0f))
    {
        dir = dir / std::max(std::fabs(dir.x), std::fabs(dir.y));
    }
    const Rect r = rect->get_rect();
    const Vector2 centre = r.center();
    return Vector3(centre.x + r.width() * dir.x * 0.5f, centre.y + r.height() * dir.y * 0.5f, 0.0f);
}

namespace
{
// Checks the type before casting, and gives null for a plain transform as well as for none.
RectTransform* AsRect(Transform* transform)
{
    if (transform != nullptr && Managed::IsInstanceOf(transform->AsObject(), Managed::ClassOf<RectTransform>()))
    {
        return static_cast<RectTransform*>(transform);
    }
    return nullptr;
}

// A selectable's rect centre in the world, as the search measures it.
struct NavigationEntry
{
    // Compared with the list's entry at the same index to see whether the centre still belongs to
    // it; the search does not follow this pointer.
    Selectable* selectable = nullptr;
    Vector3 centre;
    // False marks a selectable without a transform, which the search skips without asking again
    // while the cache is valid.
    bool hasTransform = false;
    // Read on the first search that gets past the selectable's own tests, as the uncached walk would.
    bool read = false;
};

// The centres of the list's selectables, read again when the list or any transform has changed, and
// entry by entry where the list names another selectable at an index than the cache.
struct NavigationCache
{
    Managed::List<Selectable*>* list = nullptr;
    // The list's own change counter, which also reveals an add and a remove that leave the count
    // unchanged.
    int32_t listVersion = 0;
    uint64_t changeCount = 0;
    std::vector<NavigationEntry> entries;
};

// Allocated by the first search and kept from then on; a reset empties it and does not free it.
NavigationCache* s_NavigationCache = nullptr;

// Measures from the centre of the rectangle for a RectTransform, which may differ from its pivot,
// and from the local origin for a plain transform. The point is stored in world space, so controls
// under different parents can be compared.
void ReadEntry(Selectable* sel, NavigationEntry& entry)
{
    // Marked read only once every read has succeeded: a read that raises leaves it to be read again.
    entry.read = false;
    Transform* transform = sel->get_transform();
    entry.hasTransform = transform != nullptr;
    if (transform != nullptr)
    {
        Vector3 centre(0.0f, 0.0f, 0.0f);
        if (RectTransform* rect = AsRect(transform))
        {
            const Vector2 c = rect->get_rect().center();
            centre = Vector3(c.x, c.y, 0.0f);
        }
        entry.centre = transform->TransformPoint(centre);
    }
    entry.selectable = sel;
    entry.read = true;
}

// Returns a cache whose entries match the list index by index. If the list, its version, the
// transform change count or the size differs, all entries are replaced by unread ones and the new
// marks recorded. Centres are not measured here, so a search pays only for candidates that pass
// its first tests.
NavigationCache& CurrentNavigationCache(Managed::List<Selectable*>* list)
{
    if (s_NavigationCache == nullptr)
    {
        s_NavigationCache = new NavigationCache;
    }
    NavigationCache& cache = *s_NavigationCache;
    if (cache.list != list || cache.listVersion != list->m_Version ||
        cache.changeCount != RectTransformUtility::GetChangeCount() || cache.entries.size() != size_t(list->Count()))
    {
        cache.entries.assign(size_t(list->Count()), NavigationEntry());
        cache.list = list;
        cache.listVersion = list->m_Version;
        cache.changeCount = RectTransformUtility::GetChangeCount();
    }
    return cache;
}
} // namespace

// Finds the best neighbour along a world direction, starting from this control's edge on that
// side. Each candidate scores dot / distance squared, which is the cosine of its angle divided by
// its distance, so near and straight ahead is best. A centre 100 straight ahead scores 100 / 10000
// = 0.01, and one 60 ahead and 80 aside, equally far, scores 0.006. Returns null when nothing lies
// ahead.
Selectable* Selectable::FindSelectable(Vector3 dir)
{
    dir = dir.normalized();
    Transform* own = get_transform();
    if (own == nullptr)
    {
        return nullptr;
    }
    // The edge is computed in local space, so the world direction is first turned back by the
    // control's own rotation, and the resulting point is then taken out to the world.
    const Vector3 localDir = Quaternion::Inverse(own->get_rotation()) * dir;
    const Vector3 pos = own->TransformPoint(GetPointOnRectEdge(AsRect(own), Vector2(localDir.x, localDir.y)));
    Selectable* best = nullptr;
    // Starting at minus infinity lets the first candidate that lies ahead be accepted whatever its
    // score.
    float maxScore = -std::numeric_limits<float>::infinity();
    Managed::List<Selectable*>* list = List();
    // The centres are those of the walk's start: the search itself moves nothing.
    NavigationCache& cache = CurrentNavigationCache(list);
    // The second bound keeps the index within the cache should the list grow during the walk.
    for (int32_t i = 0; i < list->Count() && size_t(i) < cache.entries.size(); ++i)
    {
        Selectable* sel = (*list)[i];
        // These tests come before the cache is touched, so excluded controls cost no transform
        // reads. A control with navigation mode None can neither be left nor reached by this
        // search.
        if (sel == this || sel == nullptr || !sel->IsInteractable() ||
            sel->m_Navigation.m_Mode == Navigation::Mode::None)
        {
            continue;
        }
        NavigationEntry& entry = cache.entries[size_t(i)];
        if (!entry.read || entry.selectable != sel)
        {
            ReadEntry(sel, entry);
        }
        if (!entry.hasTransform)
        {
            continue;
        }
        const Vector3 v = entry.centre - pos;
        const float dot = Vector3::Dot(dir, v);
        // Rejects candidates beside or behind the starting point, and NaN too. One centred exactly
        // on that point gives 0 and is dropped here, before the division by its squared distance.
        if (!(dot > 0.0f))
        {
            continue;
        }
        const float score = dot / v.sqrMagnitude();
        // The strict comparison leaves ties to the earlier list entry: centres at 100 straight
        // ahead and at 50 ahead and 50 aside both score 0.01.
        if (score > maxScore)
        {
            maxScore = score;
            best = sel;
        }
    }
    return best;
}

// Without a target, or with an inactive one, the selection stays where it is. Explicit links are
// filtered only here, as the find methods return them unchecked.
void Selectable::Navigate(AxisEventData* eventData, Selectable* sel)
{
    if (sel != nullptr && sel->IsActive())
    {
        eventData->set_selectedObject(sel->get_gameObject());
    }
}

// Used to turn the four fixed directions with the control. On one rotated by 90 degrees about z,
// left (-1, 0, 0) becomes (0, -1, 0) in the world. The identity stands in when there is no
// transform.
Quaternion Selectable::Rotation()
{
    Transform* transform = get_transform();
    return transform != nullptr ? transform->get_rotation() : Quaternion::identity();
}

// Explicit mode is answered first and returns its link as it is, even if null. Otherwise a search
// runs only if the mode includes the horizontal bit.
Selectable* Selectable::FindSelectableOnLeft()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Explicit)
    {
        return m_Navigation.m_SelectOnLeft;
    }
    if (HasBit(m_Navigation.m_Mode, Navigation::Mode::Horizontal))
    {
        return FindSelectable(Rotation() * Vector3(-1.0f, 0.0f, 0.0f));
    }
    return nullptr;
}

// Uses the horizontal bit like the search to the left, so a mode allows both ways along an axis or
// neither.
Selectable* Selectable::FindSelectableOnRight()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Explicit)
    {
        return m_Navigation.m_SelectOnRight;
    }
    if (HasBit(m_Navigation.m_Mode, Navigation::Mode::Horizontal))
    {
        return FindSelectable(Rotation() * Vector3(1.0f, 0.0f, 0.0f));
    }
    return nullptr;
}

// Depends on the vertical bit; a mode with only horizontal navigation gives null here and the
// selection does not move.
Selectable* Selectable::FindSelectableOnUp()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Explicit)
    {
        return m_Navigation.m_SelectOnUp;
    }
    if (HasBit(m_Navigation.m_Mode, Navigation::Mode::Vertical))
    {
        return FindSelectable(Rotation() * Vector3(0.0f, 1.0f, 0.0f));
    }
    return nullptr;
}

// Shares the vertical bit with the upward search and looks along the control's own downward
// direction.
Selectable* Selectable::FindSelectableOnDown()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Explicit)
    {
        return m_Navigation.m_SelectOnDown;
    }
    if (HasBit(m_Navigation.m_Mode, Navigation::Mode::Vertical))
    {
        return FindSelectable(Rotation() * Vector3(0.0f, -1.0f, 0.0f));
    }
    return nullptr;
}

// The find methods are virtual, so a derived control can answer null for a direction and keep the
// selection from leaving that way.
void Selectable::OnMove(AxisEventData* eventData)
{
    switch (eventData->get_moveDir())
    {
        case MoveDirection::Left:
            Navigate(eventData, FindSelectableOnLeft());
            break;
        case MoveDirection::Up:
            Navigate(eventData, FindSelectableOnUp());
            break;
        case MoveDirection::Right:
            Navigate(eventData, FindSelectableOnRight());
            break;
        case MoveDirection::Down:
            Navigate(eventData, FindSelectableOnDown());
            break;
        default:
            break;
    }
}

// Reacts to the left button only. Selection is requested first and the press recorded afterwards,
// so the evaluation at the end sees the pointer as down whatever the selection has set off. The
// press is recorded for a non-interactable control too, but it is still shown as disabled.
void Selectable::OnPointerDown(PointerEventData* eventData)
{
    if (!IsLeft(eventData))
    {
        return;
    }
    if (IsInteractable() && m_Navigation.m_Mode != Navigation::Mode::None)
    {
        if (EventSystem* system = EventSystem::get_current(); VorlaEngine::Object::op_Implicit(system))
        {
            system->SetSelectedGameObject(get_gameObject(), eventData);
        }
        else
        {
            // A missing event system is reported but does not stop the press from being shown.
            ReportNoEventSystem(this);
        }
    }
    m_IsPointerDown = true;
    EvaluateAndTransitionToSelectionState(eventData);
}

// Applies the same button test as the press, so releasing another button does not end a left
// press.
void Selectable::OnPointerUp(PointerEventData* eventData)
{
    if (!IsLeft(eventData))
    {
        return;
    }
    m_IsPointerDown = false;
    EvaluateAndTransitionToSelectionState(eventData);
}

// Entering counts whatever button is held; IsHighlighted later decides whether a press begun
// elsewhere suppresses the highlight.
void Selectable::OnPointerEnter(PointerEventData* eventData)
{
    m_IsPointerInside = true;
    EvaluateAndTransitionToSelectionState(eventData);
}

// If the button is still held here, the control goes from pressed to highlighted, as its own press
// continues outside.
void Selectable::OnPointerExit(PointerEventData* eventData)
{
    m_IsPointerInside = false;
    EvaluateAndTransitionToSelectionState(eventData);
}

// The flag is set before the activity test inside the evaluation, so a selection made while
// inactive is still known to OnEnable.
void Selectable::OnSelect(BaseEventData* eventData)
{
    m_HasSelection = true;
    EvaluateAndTransitionToSelectionState(eventData);
}

// The control may stay highlighted after losing the selection if the pointer is over it.
void Selectable::OnDeselect(BaseEventData* eventData)
{
    m_HasSelection = false;
    EvaluateAndTransitionToSelectionState(eventData);
}

// Asks the event system to select this object. Unlike a press, it does not consult the
// interactable flag or the navigation mode.
void Selectable::Select()
{
    EventSystem* system = EventSystem::get_current();
    if (!VorlaEngine::Object::op_Implicit(system))
    {
        ReportNoEventSystem(this);
        return;
    }
    // A request made while another selection is being carried out is dropped, which keeps a select
    // or deselect handler from starting a nested change.
    if (system->get_alreadySelecting())
    {
        return;
    }
    system->SetSelectedGameObject(get_gameObject(), system->get_baseEventDataCache());
}

namespace
{
using S = Selectable;
using N = Navigation;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;
constexpr uint32_t kFamilyVirtual = Managed::kMethodFamily | Managed::kMethodVirtual;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;

// These tables tie each enum value to its registered name, and the name after the slash places the
// enum inside its owner.
Detail::EnumMember<N::Mode> s_Modes[] = {{"None", N::Mode::None},
                                         {"Horizontal", N::Mode::Horizontal},
                                         {"Vertical", N::Mode::Vertical},
                                         {"Automatic", N::Mode::Automatic},
                                         {"Explicit", N::Mode::Explicit}};
Managed::Class* const s_Mode = Detail::RegisterEnum("VorlaEngine.UI", "Navigation/Mode", s_Modes);

Detail::EnumMember<S::Transition> s_Transitions[] = {{"None", S::Transition::None},
                                                     {"ColorTint", S::Transition::ColorTint},
                                                     {"SpriteSwap", S::Transition::SpriteSwap},
                                                     {"Animation", S::Transition::Animation}};
Managed::Class* const s_Transition = Detail::RegisterEnum("VorlaEngine.UI", "Selectable/Transition", s_Transitions);

Detail::EnumMember<S::SelectionState> s_States[] = {{"Normal", S::SelectionState::Normal},
                                                    {"Highlighted", S::SelectionState::Highlighted},
                                                    {"Pressed", S::SelectionState::Pressed},
                                                    {"Disabled", S::SelectionState::Disabled}};
Managed::Class* const s_State = Detail::RegisterEnum("VorlaEngine.UI", "Selectable/SelectionState", s_States);

// Mode and links are serialized, each Attribute call belonging to the field before it, so explicit
// links can be stored with the control.
Managed::Class* const s_Navigation = Managed::ClassBuilder<N>(kUIImage, "VorlaEngine.UI", "Navigation")
                                         .Serializable()
                                         .Field<&N::m_Mode>("m_Mode", kPrivate)
                                         .Attribute<SerializeField>()
                                         .Field<&N::m_SelectOnUp>("m_SelectOnUp", kPrivate)
                                         .Attribute<SerializeField>()
                                         .Field<&N::m_SelectOnDown>("m_SelectOnDown", kPrivate)
                                         .Attribute<SerializeField>()
                                         .Field<&N::m_SelectOnLeft>("m_SelectOnLeft", kPrivate)
                                         .Attribute<SerializeField>()
                                         .Field<&N::m_SelectOnRight>("m_SelectOnRight", kPrivate)
                                         .Attribute<SerializeField>()
                                         .Method<&N::get_mode>("get_mode")
                                         .Method<&N::set_mode>("set_mode")
                                         .Method<&N::get_selectOnUp>("get_selectOnUp")
                                         .Method<&N::set_selectOnUp>("set_selectOnUp")
                                         .Method<&N::get_selectOnDown>("get_selectOnDown")
                                         .Method<&N::set_selectOnDown>("set_selectOnDown")
                                         .Method<&N::get_selectOnLeft>("get_selectOnLeft")
                                         .Method<&N::set_selectOnLeft>("set_selectOnLeft")
                                         .Method<&N::get_selectOnRight>("get_selectOnRight")
                                         .Method<&N::set_selectOnRight>("set_selectOnRight")
                                         .Method<&N::get_defaultNavigation>("get_defaultNavigation")
                                         .Register();

// Fields followed by an attribute are serialized; the group answer, current state, group list and
// three event flags are runtime state. Those three flags are registered under names other than
// their C++ ones, so a lookup by name must use the registered string. The casts on IsPressed
// choose between its two overloads, which share one name.
Managed::Class* const s_Selectable =
    Managed::ClassBuilder<S>(kUIImage, "VorlaEngine.UI", "Selectable")
        .Parent<EventSystems::UIBehaviour>()
        .Implements<EventSystems::IMoveHandler>()
        .Implements<EventSystems::IPointerDownHandler>()
        .Implements<EventSystems::IPointerUpHandler>()
        .Implements<EventSystems::IPointerEnterHandler>()
        .Implements<EventSystems::IPointerExitHandler>()
        .Implements<EventSystems::ISelectHandler>()
        .Implements<EventSystems::IDeselectHandler>()
        .StaticField<Managed::List<S*>*>("s_List", &S::s_List, Managed::kFieldFamily)
        .Field<&S::m_Navigation>("m_Navigation", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_Transition>("m_Transition", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_Colors>("m_Colors", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_SpriteState>("m_SpriteState", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_AnimationTriggers>("m_AnimationTriggers", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_Interactable>("m_Interactable", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_TargetGraphic>("m_TargetGraphic", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_GroupsAllowInteraction>("m_GroupsAllowInteraction", kPrivate)
        .Field<&S::m_CurrentSelectionState>("m_CurrentSelectionState", kPrivate)
        .Field<&S::m_CanvasGroupCache>("m_CanvasGroupCache", kPrivate)
        .Field<&S::m_IsPointerInside>("<isPointerInside>k__BackingField", kPrivate)
        .Field<&S::m_IsPointerDown>("<isPointerDown>k__BackingField", kPrivate)
        .Field<&S::m_HasSelection>("<hasSelection>k__BackingField", kPrivate)
        .Constructor<&S::Construct>()
        .Method<&S::Awake>("Awake", kFamilyVirtual)
        .Method<&S::OnEnable>("OnEnable", kFamilyVirtual)
        .Method<&S::OnDisable>("OnDisable", kFamilyVirtual)
        .Method<&S::OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties", kFamilyVirtual)
        .Method<&S::OnCanvasGroupChanged>("OnCanvasGroupChanged", kFamilyVirtual)
        .Method<&S::IsInteractable>("IsInteractable", kVirtual)
        .Method<&S::InstantClearState>("InstantClearState", kFamilyVirtual)
        .Method<&S::DoStateTransition>("DoStateTransition", kFamilyVirtual)
        .Method<&S::FindSelectableOnLeft>("FindSelectableOnLeft", kVirtual)
        .Method<&S::FindSelectableOnRight>("FindSelectableOnRight", kVirtual)
        .Method<&S::FindSelectableOnUp>("FindSelectableOnUp", kVirtual)
        .Method<&S::FindSelectableOnDown>("FindSelectableOnDown", kVirtual)
        .Method<&S::OnMove>("OnMove", kVirtual)
        .Method<&S::OnPointerDown>("OnPointerDown", kVirtual)
        .Method<&S::OnPointerUp>("OnPointerUp", kVirtual)
        .Method<&S::OnPointerEnter>("OnPointerEnter", kVirtual)
        .Method<&S::OnPointerExit>("OnPointerExit", kVirtual)
        .Method<&S::OnSelect>("OnSelect", kVirtual)
        .Method<&S::OnDeselect>("OnDeselect", kVirtual)
        .Method<&S::Select>("Select", kVirtual)
        .Method<&S::get_allSelectables>("get_allSelectables")
        .Method<&S::get_navigation>("get_navigation")
        .Method<&S::set_navigation>("set_navigation")
        .Method<&S::get_transition>("get_transition")
        .Method<&S::set_transition>("set_transition")
        .Method<&S::get_colors>("get_colors")
        .Method<&S::set_colors>("set_colors")
        .Method<&S::get_spriteState>("get_spriteState")
        .Method<&S::set_spriteState>("set_spriteState")
        .Method<&S::get_animationTriggers>("get_animationTriggers")
        .Method<&S::set_animationTriggers>("set_animationTriggers")
        .Method<&S::get_targetGraphic>("get_targetGraphic")
        .Method<&S::set_targetGraphic>("set_targetGraphic")
        .Method<&S::get_interactable>("get_interactable")
        .Method<&S::set_interactable>("set_interactable")
        .Method<&S::get_image>("get_image")
        .Method<&S::set_image>("set_image")
        .Method<&S::get_animator>("get_animator")
        .Method<&S::get_currentSelectionState>("get_currentSelectionState", Managed::kMethodFamily)
        .Method<&S::get_isPointerInside>("get_isPointerInside", Managed::kMethodFamily)
        .Method<&S::set_isPointerInside>("set_isPointerInside", Managed::kMethodFamily)
        .Method<&S::get_isPointerDown>("get_isPointerDown", Managed::kMethodFamily)
        .Method<&S::set_isPointerDown>("set_isPointerDown", Managed::kMethodFamily)
        .Method<&S::get_hasSelection>("get_hasSelection", Managed::kMethodFamily)
        .Method<&S::set_hasSelection>("set_hasSelection", Managed::kMethodFamily)
        .Method<static_cast<bool (S::*)()>(&S::IsPressed)>("IsPressed", Managed::kMethodFamily)
        .Method<static_cast<bool (S::*)(BaseEventData*)>(&S::IsPressed)>("IsPressed", Managed::kMethodFamily)
        .Method<&S::IsHighlighted>("IsHighlighted", Managed::kMethodFamily)
        .Method<&S::UpdateSelectionState>("UpdateSelectionState", Managed::kMethodFamily)
        .Method<&S::EvaluateAndTransitionToSelectionState>("EvaluateAndTransitionToSelectionState",
                                                           Managed::kMethodPrivate)
        .Method<&S::InternalEvaluateAndTransitionToSelectionState>("InternalEvaluateAndTransitionToSelectionState",
                                                                   Managed::kMethodPrivate)
        .Method<&S::FindSelectable>("FindSelectable")
        .Method<&S::GetPointOnRectEdge>("GetPointOnRectEdge", Managed::kMethodPrivate)
        .Method<&S::Navigate>("Navigate", Managed::kMethodPrivate)
        .Method<&S::OnSetProperty>("OnSetProperty", Managed::kMethodPrivate)
        .Method<&S::StartColorTween>("StartColorTween", Managed::kMethodPrivate)
        .Method<&S::DoSpriteSwap>("DoSpriteSwap", Managed::kMethodPrivate)
        .Method<&S::TriggerAnimation>("TriggerAnimation", Managed::kMethodPrivate)
        .Register();

// Drops the list and the navigation cache together. The cache recognises its list by address and
// version, and a new list could match both by chance, so centres from before the reset must not
// remain.
const UIStaticsReset s_Reset(
    []
    {
        Selectable::s_List = nullptr;
        if (s_NavigationCache != nullptr)
        {
            *s_NavigationCache = NavigationCache();
        }
    });
} // namespace
} // namespace VorlaEngine::UI
