// The level editor's link mode and link lines: a linkable object's Activator names the UniqueID of
// the button that switches it; each link shows as a line from the object to its button.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Editor/EditorNames.h"
#include "Game/Scene/Editor/LevelEditor2.h"
#include "Game/Scene/Play/Button2.h"
#include "Game/Scene/Play/LevelObject2.h"
#include "Game/Scene/Play/LinkIndicator.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Text.h"

#include <cmath>

namespace Game::Scene
{
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

namespace
{
constexpr float kPickDepth = 2000.0f;
// Both the growing and the shrinking of a button marker take this long, in seconds.
constexpr float kMarkerSeconds = 0.25f;
constexpr float kClearDelay = 2.0f;

VorlaEngine::Enumerator* AsEnumerator(Managed::Coroutine routine)
{
    return reinterpret_cast<VorlaEngine::Enumerator*>(routine.ToObject());
}

// Tests the exact class, so an object of a class derived from Button2 is dimmed like the others
// and gets no marker.
bool IsButton(LevelObject2* lo)
{
    return Managed::GetObjectClass(lo->AsObject()) == Managed::ClassOf<Button2>();
}
} // namespace

// Makes a line for one link and adds it to Links. Nothing is drawn between the two ends yet: the
// end points and the angle are set by MaintainLinks. Without a template or a linked object no line
// is made.
void LevelEditor2::CreateLinkIndicator(int32_t activator, GameObject* button, GameObject* activeObject)
{
    if (!Object::op_Implicit(LinkTemplate) || !Object::op_Implicit(activeObject))
    {
        return;
    }
    auto* line = static_cast<GameObject*>(
        Object::CastTo(Object::Instantiate(LinkTemplate, activeObject->get_transform()->get_position(),
                                           VorlaEngine::Quaternion::identity()),
                       Managed::ClassOf<GameObject>()));
    if (line == nullptr)
    {
        return;
    }
    if (auto* indicator = line->GetComponent<LinkIndicator>())
    {
        indicator->Activator = button;
        // The id is stored as it was when the link was made. MaintainLinks compares it with the
        // object's current Activator to find out whether the line is still valid.
        indicator->ActivatorID = activator;
    }
    // The parent is more than a place in the hierarchy: MaintainLinks finds the linked object
    // through it.
    line->get_transform()->set_parent(activeObject->get_transform());
    Links->Add(line);
}

// Hides the link lines while the object palette is open and shows them again afterwards. The first
// line stands for all of them, so the list is walked only when the state has to change.
void LevelEditor2::ShowLinksWithPalette()
{
    if (Links->Count() == 0 || !Object::op_Implicit((*Links)[0]))
    {
        return;
    }
    const bool palette = Object::op_Implicit(ObjectPanel) && ObjectPanel->get_activeInHierarchy();
    const bool shown = (*Links)[0]->get_activeInHierarchy();
    // Lines and palette should be in opposite states, so equal values mean a switch is due: both
    // true hides the lines, both false shows them.
    if (palette == shown)
    {
        for (int32_t i = 0; i < Links->Count(); ++i)
        {
            if (Object::op_Implicit((*Links)[i]))
            {
                (*Links)[i]->SetActive(!palette);
            }
        }
    }
}

// Drops lines whose link has ended and moves the others to where their objects are now. Code that
// changes an Activator need not remove the old line itself.
void LevelEditor2::MaintainLinks()
{
    // Runs backwards because RemoveAt shifts the later entries down; going forwards would skip the
    // one after each removal.
    for (int32_t i = Links->Count() - 1; i >= 0; --i)
    {
        GameObject* line = (*Links)[i];
        if (!Object::op_Implicit(line))
        {
            Links->RemoveAt(i);
            continue;
        }
        auto* indicator = line->GetComponent<LinkIndicator>();
        VorlaEngine::Transform* parent = line->get_transform()->get_parent();
        auto* linked = parent != nullptr ? parent->get_gameObject()->GetComponent<LevelObject2>() : nullptr;
        // A line lives only while its button exists and its object still names the same id. If an
        // object linked to 3 is linked to 7, the line that stored 3 is destroyed here.
        if (indicator == nullptr || !Object::op_Implicit(indicator->Activator) || linked == nullptr ||
            linked->Activator != indicator->ActivatorID)
        {
            Object::Destroy(line);
            Links->RemoveAt(i);
            continue;
        }
        const Vector3 from = parent->get_position();
        const Vector3 to = indicator->Activator->get_transform()->get_position();
        if (auto* renderer = line->GetComponent<VorlaEngine::LineRenderer>())
        {
            // Both ends are moved 5 units against the forward axis, which changes the line's depth
            // but not its course.
            renderer->SetPosition(0, from - Vector3::forward() * 5.0f);
            renderer->SetPosition(1, to - Vector3::forward() * 5.0f);
        }
        // The direction from the button to the object, turned from radians to degrees by 180/pi.
        // An object straight above its button gives (0, 1) and so 90 degrees.
        const Vector3 d = (from - to).normalized();
        line->get_transform()->set_rotation(
            VorlaEngine::Quaternion::Euler(0.0f, 0.0f, std::atan2(d.y, d.x) * 57.29578f));
    }
}

// Runs link mode: the first call dims the level and marks the buttons, and each call then checks
// for a click. One click ends the mode, whether or not it hit a button.
void LevelEditor2::UpdateLinkMode()
{
    // The first tooltip doubles as the sign that the setup is done, so it has to stay enabled
    // throughout the mode. If it went off, the setup would run again and store the dimmed colours
    // as the originals.
    const bool tooltipShown = Tooltips != nullptr && Tooltips->Length() > 0 && Object::op_Implicit((*Tooltips)[0]) &&
                              (*Tooltips)[0]->get_enabled();
    if (!tooltipShown)
    {
        // A clear still pending from an earlier notice would take the hint away in the middle of
        // the mode. The name is the one EndLinking starts it by.
        StopCoroutine(Managed::InternString("clearTooltip"));
        SetTooltips(true, Managed::NewString(EditorNames::kLinkHint));
        if (Object::op_Implicit(ToolbarPanel))
        {
            ToolbarPanel->SetActive(false);
        }
        if (Object::op_Implicit(EditPanel))
        {
            EditPanel->get_gameObject()->SetActive(false);
        }
        // Two parallel lists: entry i of colors is the original colour of entry i of
        // transparencies. They must be filled and cleared together, as EndLinking restores by
        // index.
        transparencies->Clear();
        colors->Clear();
        Managed::ArrayOf<LevelObject2*>* placed =
            Object::op_Implicit(Container) ? Container->GetComponentsInChildren<LevelObject2>() : nullptr;
        Managed::List<GameObject*>* buttons = Managed::NewList<GameObject*>();
        for (int32_t i = 0; placed != nullptr && i < placed->Length(); ++i)
        {
            LevelObject2* lo = (*placed)[i];
            const bool button = IsButton(lo);
            if (button)
            {
                buttons->Add(lo->get_gameObject());
            }
            Managed::ArrayOf<SpriteRenderer*>* renderers =
                lo->get_gameObject()->GetComponentsInChildren<SpriteRenderer>();
            for (int32_t k = 0; renderers != nullptr && k < renderers->Length(); ++k)
            {
                SpriteRenderer* renderer = (*renderers)[k];
                // A button's main renderer keeps its full colour so that possible targets stand
                // out; its other renderers are dimmed like the rest.
                if (button && Object::op_Equality(renderer, lo->Renderer))
                {
                    continue;
                }
                const VorlaEngine::Color colour = renderer->get_color();
                transparencies->Add(renderer);
                colors->Add(colour);
                renderer->set_color(VorlaEngine::Color(colour.r, colour.g, colour.b, 0.25f));
            }
        }
        // One slot for each button. Without a marker template the slots stay null, which
        // EndLinking allows for.
        linkIndicators = reinterpret_cast<Managed::ArrayOf<GameObject*>*>(
            Managed::NewArray(Managed::ClassOf<GameObject>(), buttons->Count()));
        for (int32_t i = 0; i < buttons->Count() && Object::op_Implicit(LinkIndicatorTemplate); ++i)
        {
            // The offset follows the button's own axes, so it turns with the button. An unrotated
            // button at (100, 100) gets its marker at (132, 84).
            VorlaEngine::Transform* at = (*buttons)[i]->get_transform();
            auto* marker = static_cast<GameObject*>(
                Object::CastTo(Object::Instantiate(LinkIndicatorTemplate,
                                                   at->get_position() + at->get_right() * 32.0f - at->get_up() * 16.0f,
                                                   VorlaEngine::Quaternion::identity()),
                               Managed::ClassOf<GameObject>()));
            (*linkIndicators)[i] = marker;
            if (marker != nullptr)
            {
                StartCoroutine(AsEnumerator(changeLinkIndicatorSize(marker->get_transform(), Vector3(0.0f, 0.0f, 0.0f),
                                                                    Vector3(1.0f, 1.0f, 1.0f))));
            }
        }
    }
    // No click yet, so the mode stays on and the next call comes back to this point.
    if (!VorlaEngine::Input::GetMouseButtonDown(0))
    {
        return;
    }
    // Stays null without a camera, without a hit or without a suitable button, and all of these
    // end as a click on nothing.
    GameObject* chosen = nullptr;
    VorlaEngine::Camera* camera = Object::op_Implicit(CamMobile::Instance) ? CamMobile::Instance->Camera : nullptr;
    if (camera != nullptr)
    {
        const Vector3 world = camera->ScreenToWorldPoint(VorlaEngine::Input::get_mousePosition());
        const Vector3 far = world + Vector3::forward() * kPickDepth;
        Managed::ArrayOf<VorlaEngine::RaycastHit2D>* hits =
            VorlaEngine::Physics2D::LinecastAll(Vector2(world.x, world.y), Vector2(far.x, far.y));
        const int32_t count = hits != nullptr ? hits->Length() : 0;
        const auto objectOf = [&](int32_t i) -> GameObject*
        {
            VorlaEngine::Collider2D* collider = (*hits)[i].get_collider();
            return Object::op_Implicit(collider) ? collider->get_gameObject() : nullptr;
        };
        // A lone hit counts only if it is a button; it need not lie directly under the container,
        // as the later hits of a group must.
        if (count == 1)
        {
            if (GameObject* only = objectOf(0); only != nullptr && only->GetComponent<Button2>() != nullptr)
            {
                chosen = only;
            }
        }
        else if (count >= 2)
        {
            GameObject* first = objectOf(0);
            SpriteRenderer* candidate = first != nullptr ? first->GetComponent<SpriteRenderer>() : nullptr;
            // A button that is itself the first hit counts as chosen, as a lone hit would.
            if (candidate != nullptr && first->GetComponent<Button2>() != nullptr)
            {
                chosen = first;
            }
            // Walks the remaining hits, keeping the highest renderer so far as candidate. A button
            // becomes the choice when it overtakes the candidate. A higher object that is no
            // button raises the bar but leaves the choice: with a floor at order 0, then a button
            // at 2, then a cover at 5 in one layer, the button is chosen.
            for (int32_t i = 1; i < count; ++i)
            {
                GameObject* object = objectOf(i);
                SpriteRenderer* renderer = object != nullptr ? object->GetComponent<SpriteRenderer>() : nullptr;
                if (renderer == nullptr || !Object::op_Implicit(Container) ||
                    renderer->get_transform()->get_parent() != Container->get_transform())
                {
                    continue;
                }
                // The layer id is compared first and the order only within the same layer id. On a
                // tie the earlier hit stays.
                const bool higher = candidate == nullptr ||
                                    renderer->get_sortingLayerID() > candidate->get_sortingLayerID() ||
                                    (renderer->get_sortingLayerID() == candidate->get_sortingLayerID() &&
                                     renderer->get_sortingOrder() > candidate->get_sortingOrder());
                if (higher)
                {
                    candidate = renderer;
                    if (object->GetComponent<Button2>() != nullptr)
                    {
                        chosen = object;
                    }
                }
            }
        }
    }
    if (chosen != nullptr)
    {
        // The component is there without a further test, since chosen is only ever set to an
        // object on which Button2 was found.
        ConfirmLink(chosen->GetComponent<Button2>()->UniqueID, chosen);
    }
    else
    {
        // A negative id tells ConfirmLink to remove an existing link or, if there is none, to
        // report a cancel.
        ConfirmLink(-1, nullptr);
    }
    EndLinking();
}

// Writes the result of the click to the selected object, which must therefore still be the one
// link mode was started for. An id of 0 or more makes the link; a negative one clears it.
void LevelEditor2::ConfirmLink(int32_t id, GameObject* button)
{
    auto* lo = Object::op_Implicit(SelectedObject) ? SelectedObject->GetComponent<LevelObject2>() : nullptr;
    if (lo == nullptr)
    {
        return;
    }
    if (id >= 0)
    {
        lo->Activator = id;
        SetTooltips(Managed::NewString(EditorNames::kLinkedNotice));
        CreateLinkIndicator(id, button, SelectedObject);
        return;
    }
    // The notice depends on the old Activator, so it is chosen before the value is overwritten
    // below. The line itself is left to MaintainLinks, which sees that -1 no longer matches the
    // stored id.
    SetTooltips(
        Managed::NewString(lo->Activator > 0 ? EditorNames::kLinkRemovedNotice : EditorNames::kLinkCancelledNotice));
    lo->Activator = -1;
}

// Undoes the setup of UpdateLinkMode: the panels come back, the colours are restored and the
// markers shrink away. The notice just set by ConfirmLink remains until the delayed clear.
void LevelEditor2::EndLinking()
{
    isLinking = false;
    if (Object::op_Implicit(ToolbarPanel))
    {
        ToolbarPanel->SetActive(true);
    }
    if (Object::op_Implicit(EditPanel))
    {
        EditPanel->get_gameObject()->SetActive(true);
    }
    // A renderer destroyed in the meantime is skipped but keeps its index, so the colours after it
    // still match.
    for (int32_t i = 0; i < transparencies->Count() && i < colors->Count(); ++i)
    {
        if (Object::op_Implicit((*transparencies)[i]))
        {
            (*transparencies)[i]->set_color((*colors)[i]);
        }
    }
    for (int32_t i = 0; linkIndicators != nullptr && i < linkIndicators->Length(); ++i)
    {
        if (Object::op_Implicit((*linkIndicators)[i]))
        {
            // The end scale of zero also makes the coroutine destroy the marker, so no separate
            // clean-up is needed.
            StartCoroutine(AsEnumerator(changeLinkIndicatorSize((*linkIndicators)[i]->get_transform(),
                                                                Vector3(1.0f, 1.0f, 1.0f), Vector3(0.0f, 0.0f, 0.0f))));
        }
    }
    ResolveButtonPress();
    // The coroutine is started by name and takes its argument as an object, so the float is boxed
    // and needs a variable whose address can be passed.
    float delay = kClearDelay;
    StartCoroutine(Managed::InternString("clearTooltip"), Managed::Box(Managed::ClassOf<float>(), &delay));
}

Managed::Coroutine LevelEditor2::changeLinkIndicatorSize(VorlaEngine::Transform* t, Vector3 start, Vector3 end)
{
    float f = 0.0f;
    t->set_localScale(Vector3::Lerp(start, end, f / kMarkerSeconds));
    for (;;)
    {
        co_yield nullptr;
        // The marker may have been destroyed while the coroutine was waiting, so it is tested
        // after each yield before being used.
        if (!Object::op_Implicit(t))
        {
            co_return;
        }
        f += VorlaEngine::Time::get_deltaTime();
        // Leaves before the interpolation, so that the last scale set is exactly the end value
        // however long the final frame was.
        if (f >= kMarkerSeconds)
        {
            break;
        }
        t->set_localScale(Vector3::Lerp(start, end, f / kMarkerSeconds));
    }
    t->set_localScale(end);
    // Comparing exactly with zero works because the end value is passed in as given and not
    // calculated. Only a marker shrunk to nothing is destroyed; one that has grown stays until
    // EndLinking.
    if (end.x == 0.0f && end.y == 0.0f && end.z == 0.0f)
    {
        Object::Destroy(t->get_gameObject());
    }
}
} // namespace Game::Scene
