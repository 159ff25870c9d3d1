// The level editor's edit panel: opened beside the selected object with the edits its level object
// offers, and the toggle, rotate, colour, link and info-text edits.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Editor/EditorNames.h"
#include "Game/Scene/Editor/LevelEditor2.h"
#include "Game/Scene/Loading/LevelEmulation.h"
#include "Game/Scene/Play/Critter2.h"
#include "Game/Scene/Play/HateBot2.h"
#include "Game/Scene/Play/InfoDialog.h"
#include "Game/Scene/Play/LevelObject2.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/RectTransformUtility.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Layout/LayoutRebuilder.h"

#include <string>

namespace Game::Scene
{
using VorlaEngine::Color;
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::RectTransform;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;
using VorlaEngine::UI::Button;

// These four hooks start out null, and each call below tests its hook first. With none of them set
// the panel still opens and edits objects; only the text entry and the cycler pictures are left
// out.
void (*LevelEditor2::ShowTextEntry)(LevelEditor2*, Managed::String*) = nullptr;
void (*LevelEditor2::SetButtonPicture)(VorlaEngine::Transform*, int32_t) = nullptr;
void (*LevelEditor2::StepButtonPicture)(VorlaEngine::Transform*) = nullptr;
Managed::String* (*LevelEditor2::TextEntryText)() = nullptr;

namespace
{
// The image on the third child of `parent`, when it has one.
VorlaEngine::UI::Image* ThirdChildImage(VorlaEngine::Transform* parent)
{
    // GetChild(2) needs at least three children, so the count is tested first. The null returned
    // otherwise can go straight to Paint, which ignores it.
    if (parent == nullptr || parent->get_childCount() < 3)
    {
        return nullptr;
    }
    return parent->GetChild(2)->GetComponent<VorlaEngine::UI::Image>();
}

void Paint(VorlaEngine::UI::Image* image, const Color& color)
{
    if (image != nullptr)
    {
        image->set_color(color);
    }
}

void SetActive(Button* button, bool active)
{
    if (Object::op_Implicit(button))
    {
        button->get_gameObject()->SetActive(active);
    }
}

void SetInteractable(Button* button, bool interactable)
{
    if (Object::op_Implicit(button))
    {
        button->set_interactable(interactable);
    }
}

// The picture of a critter's or boss's setting, shown by the cycler under the button's parent.
void ShowPicture(Button* button, int32_t picture)
{
    if (Object::op_Implicit(button) && LevelEditor2::SetButtonPicture != nullptr)
    {
        LevelEditor2::SetButtonPicture(button->get_transform()->get_parent(), picture);
    }
}

// The run-time class alone: a kind derived from one of these gets the plain toggle. The boss is told by
// its own behaviour, which sits beside its level object.
template <class T>
bool IsExactly(LevelObject2* lo)
{
    // Compares class pointers for equality, so Critter2 matches only Critter2 itself. A true
    // result is also what makes a static_cast to T valid for the caller.
    return Managed::GetObjectClass(lo->AsObject()) == Managed::ClassOf<T>();
}

// The camera to hand to the screen-to-rect conversion: null for an overlay canvas, otherwise the
// mobile camera, or null when there is none.
VorlaEngine::Camera* RectCamera(VorlaEngine::Canvas* canvas)
{
    // An overlay canvas's rects are in screen pixels: no camera projects them.
    if (Object::op_Implicit(canvas) && canvas->get_renderMode() == VorlaEngine::RenderMode::ScreenSpaceOverlay)
    {
        return nullptr;
    }
    return Object::op_Implicit(CamMobile::Instance) ? CamMobile::Instance->Camera : nullptr;
}
} // namespace

// Turns world bounds into a centre measured from the lower-left corner of `rt`, the form
// MoveEditPanel needs for its edge insets. Both opposite corners go from world to screen and from
// screen to rect. Without a camera or a rect the bounds come back unchanged, still in world units.
VorlaEngine::Bounds LevelEditor2::BoundsToRectTransform(VorlaEngine::Bounds bounds, RectTransform* rt)
{
    VorlaEngine::Camera* camera = Object::op_Implicit(CamMobile::Instance) ? CamMobile::Instance->Camera : nullptr;
    if (camera == nullptr || !Object::op_Implicit(rt))
    {
        return bounds;
    }
    const Vector3 s1 = camera->WorldToScreenPoint(bounds.m_Center - bounds.m_Extents);
    const Vector3 s2 = camera->WorldToScreenPoint(bounds.m_Center + bounds.m_Extents);
    VorlaEngine::Camera* rectCamera = nullptr;
    if (Object::op_Implicit(Instance))
    {
        rectCamera = RectCamera(Instance->Canvas);
    }
    Vector2 l1;
    Vector2 l2;
    VorlaEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, Vector2(s1.x, s1.y), rectCamera, &l1);
    VorlaEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, Vector2(s2.x, s2.y), rectCamera, &l2);
    const VorlaEngine::Rect area = rt->get_rect();
    // Local points are measured from the rect's pivot; adding half the size moves the origin to
    // the lower-left corner, which holds for a centred pivot. In a rect 800 wide, corners at -100
    // and 100 average to 0 and give 400, the middle.
    const Vector3 centre((l1.x + l2.x) * 0.5f + area.width() * 0.5f, (l1.y + l2.y) * 0.5f + area.height() * 0.5f, 0.0f);
    return VorlaEngine::Bounds(centre, s2 - s1);
}

// Resets the panel to a neutral state, switches on what the selected object's flags allow, then
// places it next to the object. It must run again after a change of selection, as the buttons keep
// what the last call gave them.
void LevelEditor2::MoveEditPanel()
{
    using Edge = RectTransform::Edge;
    if (!Object::op_Implicit(EditPanel) || !Object::op_Implicit(SelectedObject))
    {
        return;
    }
    GameObject* panel = EditPanel->get_gameObject();
    // The object palette and the edit panel are not shown together: while the palette is open the
    // panel is closed and nothing else is updated, isEditing included.
    if (Object::op_Implicit(ObjectPanel) && ObjectPanel->get_activeInHierarchy())
    {
        if (panel->get_activeInHierarchy())
        {
            panel->SetActive(false);
        }
        return;
    }
    panel->SetActive(true);
    VorlaEngine::UI::LayoutRebuilder::MarkLayoutForRebuild(EditPanel);
    // All four start disabled so that nothing carries over from the object selected before; the
    // flags of the new one enable them again further down.
    for (Button* button : {EditToggle, EditRotation, EditLink, EditColor})
    {
        SetInteractable(button, false);
    }
    VorlaEngine::Transform* toggle = Object::op_Implicit(EditToggle) ? EditToggle->get_transform() : nullptr;
    Paint(ThirdChildImage(toggle != nullptr ? toggle->get_parent() : nullptr), Color::black());
    // The plain toggle is the default, and the critter, boss and text buttons take its place only
    // for their own kinds. At most one of the four is left showing.
    SetActive(EditToggle, true);
    SetActive(EditCritter, false);
    SetActive(EditHateBot, false);
    SetActive(EditText, false);

    auto* lo = SelectedObject->GetComponent<LevelObject2>();
    // Something without a level object keeps the panel open with its buttons disabled; it is not
    // moved, and isEditing is not set.
    if (lo == nullptr)
    {
        return;
    }
    SetInteractable(EditColor, lo->Colorable);
    SetInteractable(EditRotation, lo->Rotatable);
    SetInteractable(EditLink, lo->Linkable);
    if (lo->Toggleable)
    {
        SetActive(EditToggle, false);
        if (IsExactly<Critter2>(lo))
        {
            SetActive(EditCritter, true);
            // Enabled is tested before Permanent, so a critter with both flags shows picture 1.
            // Otherwise permanent gives 2 and off gives 0, the order in which EditObject cycles
            // the states.
            ShowPicture(EditCritter, lo->Enabled ? 1 : lo->Permanent ? 2 : 0);
        }
        else if (IsExactly<InfoDialog>(lo))
        {
            // Remembered for StartEditText and DoneEditText, which work on this dialog and not on
            // SelectedObject. Selecting another kind of object does not clear it.
            loLastDialog = static_cast<InfoDialog*>(lo);
            SetActive(EditText, true);
        }
        else if (auto* boss = SelectedObject->GetComponent<HateBot2>())
        {
            SetActive(EditHateBot, true);
            // The boss type's number serves directly as the picture index, here and after each
            // step in EditObject.
            ShowPicture(EditHateBot, int32_t(boss->Type));
        }
        else
        {
            SetActive(EditToggle, true);
            SetInteractable(EditToggle, true);
            Paint(ThirdChildImage(toggle), lo->Enabled ? Color::green() : Color::black());
        }
    }
    else
    {
        Paint(ThirdChildImage(toggle), Color::black());
    }

    // An object without a collider has no bounds to place the panel by, so the panel stays where
    // it was.
    auto* collider = SelectedObject->GetComponent<VorlaEngine::Collider2D>();
    if (collider != nullptr && Object::op_Implicit(rtPermissible))
    {
        const VorlaEngine::Bounds b = BoundsToRectTransform(collider->get_bounds(), rtPermissible);
        const VorlaEngine::Rect area = rtPermissible->get_rect();
        const VorlaEngine::Rect own = EditPanel->get_rect();
        const float h = area.height();
        const float p = own.height();
        const float q = own.width();
        // The bounds count upwards from the bottom but the inset counts down from the top, hence h
        // minus y. This rests the panel's lower edge on the object's upper edge: with h 600,
        // centre 300, extent 50 and panel height 100, top is 150 and the panel ends at 250, where
        // the object begins.
        float top = h - b.m_Center.y - (b.m_Extents.y + p);
        if (top < 0.0f)
        {
            // No room above, so the panel hangs from the object's lower edge instead. With the
            // same sizes and a centre at 550, the first result is -100 and this one is 100.
            top = h - b.m_Center.y + b.m_Extents.y;
        }
        EditPanel->SetInsetAndSizeFromParentEdge(Edge::Top, top, p);
        // Centred on the object, then held inside the area. With an area 800 wide and a panel of
        // 200, a centre at 50 gives -50, raised to 0, and a centre at 750 gives 650, lowered to
        // 600.
        float left = b.m_Center.x - 0.5f * q;
        if (left < 0.0f)
        {
            left = 0.0f;
        }
        else if (left + q > area.width())
        {
            left = area.width() - q;
        }
        EditPanel->SetInsetAndSizeFromParentEdge(Edge::Left, left, q);
    }
    isEditing = true;
}

// Applies one edit command to the selected object. The command is logged before the selection is
// checked, so the log also shows commands that had no object to act on. A text that matches no
// command changes nothing.
void LevelEditor2::EditObject(Managed::String* command)
{
    const std::string text = command != nullptr ? Managed::ToUtf8(command) : "";
    VorlaEngine::Debug::Log(Managed::NewString(std::string(EditorNames::kEditLog) +
                                               std::to_string(VorlaEngine::Time::get_time()) +
                                               EditorNames::kEditCommandLog + text));
    if (!Object::op_Implicit(SelectedObject))
    {
        return;
    }
    auto* lo = SelectedObject->GetComponent<LevelObject2>();
    if (lo == nullptr)
    {
        return;
    }
    if (text == EditorNames::kToggleCommand)
    {
        if (IsExactly<Critter2>(lo))
        {
            // Off, then on, then permanent, then off again.
            if (!lo->Enabled && !lo->Permanent)
            {
                lo->Enabled = true;
            }
            else if (lo->Enabled)
            {
                lo->Enabled = false;
                lo->Permanent = true;
            }
            else
            {
                lo->Enabled = false;
                lo->Permanent = false;
            }
            // The picture is stepped, not set, so it stays in line with the flags only if it
            // started from the one MoveEditPanel chose for them.
            if (Object::op_Implicit(EditCritter) && StepButtonPicture != nullptr)
            {
                StepButtonPicture(EditCritter->get_transform()->get_parent());
            }
        }
        else if (auto* boss = SelectedObject->GetComponent<HateBot2>())
        {
            const int32_t next = int32_t(boss->Type) + 1;
            // The types run from 0 to 5: after 5 the next would be 6, which wraps to 0.
            boss->Type = Game::BossBotType(next >= 6 ? 0 : next);
            ShowPicture(EditHateBot, int32_t(boss->Type));
        }
        else
        {
            lo->Enabled = !lo->Enabled;
            // Called after the flip, so the object's own editor reaction sees the new state.
            lo->ToggleInEditor();
            Paint(ThirdChildImage(Object::op_Implicit(EditToggle) ? EditToggle->get_transform() : nullptr),
                  lo->Enabled ? Color::green() : Color::black());
        }
    }
    else if (text == EditorNames::kRotateCommand)
    {
        lo->Rotation += 90.0f;
        // Quarter turns go 0, 90, 180, 270 and back to 0. The angle is set to zero, not reduced by
        // 360, so an odd start such as 300 also lands on 0.
        if (lo->Rotation >= 360.0f)
        {
            lo->Rotation = 0.0f;
        }
        SelectedObject->get_transform()->set_rotation(VorlaEngine::Quaternion::Euler(0.0f, 0.0f, lo->Rotation));
        lo->RotateInEditor();
    }
    else if (text == EditorNames::kColorCommand)
    {
        auto* emulation = Object::FindObjectOfType<LevelEmulation>();
        // An empty colour table has to be refused here, because the wrap below falls back to entry
        // 0 and then reads it.
        if (!Object::op_Implicit(emulation) || emulation->Colors == nullptr || emulation->Colors->Length() == 0)
        {
            return;
        }
        lo->ColorIndex += 1;
        // The test for a negative value matters for an index that was below -1 beforehand: -5
        // becomes -4 and is brought to 0 before the table is read.
        if (lo->ColorIndex >= emulation->Colors->Length() || lo->ColorIndex < 0)
        {
            lo->ColorIndex = 0;
        }
        // The level object's own renderer is preferred, with the one on the selected object as
        // fallback. If neither exists, the new index is still kept and ColorInEditor still runs.
        VorlaEngine::SpriteRenderer* renderer = Object::op_Implicit(lo->Renderer)
                                                    ? lo->Renderer
                                                    : SelectedObject->GetComponent<VorlaEngine::SpriteRenderer>();
        if (Object::op_Implicit(renderer))
        {
            renderer->set_color((*emulation->Colors)[lo->ColorIndex]);
        }
        lo->ColorInEditor();
    }
    else if (text == EditorNames::kLinkCommand)
    {
        // Only raises the flag. The choosing happens in UpdateLinkMode, and EndLinking lowers the
        // flag again.
        isLinking = true;
    }
}

// Opens the text entry with the remembered dialog's current text, or with an empty string when
// there is no dialog or it has no text yet.
void LevelEditor2::StartEditText()
{
    if (ShowTextEntry == nullptr)
    {
        return;
    }
    ShowTextEntry(this, Object::op_Implicit(loLastDialog) && loLastDialog->Text != nullptr ? loLastDialog->Text
                                                                                           : Managed::NewString(""));
}

// Writes the entered text back to the dialog MoveEditPanel remembered, even if the selection has
// changed since. A dialog that is gone is skipped.
void LevelEditor2::DoneEditText()
{
    if (Object::op_Implicit(loLastDialog) && TextEntryText != nullptr)
    {
        loLastDialog->Text = TextEntryText();
    }
}
} // namespace Game::Scene
