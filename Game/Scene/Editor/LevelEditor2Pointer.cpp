// The level editor's frame: the pointer inside the editing area, the pick, the grid drag, the toolbar
// drag and the edit panel's closing.
#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Editor/EditorNames.h"
#include "Game/Scene/Editor/LevelEditor2.h"
#include "Game/Scene/Play/LevelObject2.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/RectTransformUtility.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Image.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Game::Scene
{
using VorlaEngine::GameObject;
using VorlaEngine::Input;
using VorlaEngine::Object;
using VorlaEngine::RectTransform;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

namespace
{
// How far the pick's line reaches along the view axis; in 2D only its start point counts.
constexpr float kPickDepth = 2000.0f;

// Null as long as there is no live CamMobile. Pick then clears the selection, and Drag leaves the
// object where it is.
VorlaEngine::Camera* PlayCamera()
{
    return Object::op_Implicit(CamMobile::Instance) ? CamMobile::Instance->Camera : nullptr;
}

std::string TimeText()
{
    return std::to_string(VorlaEngine::Time::get_time());
}
} // namespace

// Rounds to a whole number first and then drops the part of a cell towards zero. So 39.6 becomes
// 40, 2.5 cells, 2 cells and finally 32, while -20 becomes -16. Z is 1 whatever came in.
VorlaEngine::Vector3 LevelEditor2::Snap16(VorlaEngine::Vector3 position)
{
    bool warned = false;
    // In floating point throughout: a rounded coordinate beyond the integer range would make the
    // conversion undefined, and one that is not finite has no cell at all.
    const auto snap = [&warned](float value)
    {
        if (!std::isfinite(value))
        {
            if (!warned)
            {
                VorlaEngine::Debug::LogWarning(Managed::NewString(EditorNames::kSnapWarning));
                warned = true;
            }
            // A coordinate that is not finite goes to 0, and the warning is logged once per call
            // even if both x and y are bad.
            return 0.0f;
        }
        return std::trunc(std::round(value) / 16.0f) * 16.0f;
    };
    return Vector3(snap(position.x), snap(position.y), 1.0f);
}

void LevelEditor2::Snap16(GameObject* go, VorlaEngine::Vector3 position)
{
    const Vector3 snapped = Snap16(position);
    go->get_transform()->set_position(snapped);
    // The LevelObject2 keeps a position of its own beside the transform's, so both are set to the
    // same snapped value. Moving only the transform would leave them apart.
    if (auto* lo = go->GetComponent<LevelObject2>())
    {
        lo->set_Position(Vector2(snapped.x, snapped.y));
    }
}

void LevelEditor2::Snap16(GameObject* go)
{
    Snap16(go, go->get_transform()->get_position());
}

// Runs the pointer's frame in a fixed order: position and delta, button presses being resolved,
// link mode, then either the toolbar drag or the work on objects. The early returns skip the last
// line, so oldMousePos keeps its value and the next delta spans the skipped frames as well.
void LevelEditor2::Update()
{
    SetPaletteCellSize();
    const Vector3 pointer = Input::get_mousePosition();
    const Vector2 screenPoint(pointer.x, pointer.y);
    // The editor's canvas is an overlay: its rects are in screen pixels, so no camera projects them.
    VorlaEngine::Camera* rectCamera = nullptr;
    if (Object::op_Implicit(Canvas) && Canvas->get_renderMode() != VorlaEngine::RenderMode::ScreenSpaceOverlay)
    {
        rectCamera = PlayCamera();
    }
    // Outside the permitted area mousePos keeps its last value from inside, so a dragged object
    // stops at the edge instead of following the pointer out. Without an area each position is
    // accepted.
    if (!Object::op_Implicit(rtPermissible) ||
        VorlaEngine::RectTransformUtility::RectangleContainsScreenPoint(rtPermissible, screenPoint, rectCamera))
    {
        mousePos = screenPoint;
    }
    // With no finger on the screen the delta is made zero, so the next touch is not read as a jump
    // from where the last one ended.
    if (Game::XNAGame::get_IsMobile() && !VorlaEngine::Application::get_isEditor() && Input::get_touchCount() == 0)
    {
        oldMousePos = mousePos;
    }
    deltaMousePos = mousePos - oldMousePos;
    // A press claimed by a button blocks the rest of the frame until release. The frame that sees
    // the release returns too, so it cannot end in a delete or open the edit panel.
    if (bResolveButtonPress)
    {
        if (!Input::GetMouseButton(0))
        {
            bResolveButtonPress = false;
        }
        return;
    }
    if (bResolveDrag && !Input::GetMouseButton(0))
    {
        bResolveDrag = false;
    }
    ShowLinksWithPalette();
    if (isLinking)
    {
        UpdateLinkMode();
        return;
    }
    MaintainLinks();
    if (isDraggingToolbar)
    {
        if (Object::op_Implicit(ToolbarPanel) && Object::op_Implicit(rectCanvasArea))
        {
            const VorlaEngine::Rect canvas = rectCanvasArea->get_rect();
            // The delta is in screen pixels, but the anchored position is in canvas units. On a
            // canvas 800 wide and a screen 1600 wide, a move of 10 pixels shifts the toolbar by 5.
            // The minimum of 1 prevents a division by zero.
            const float screenWidth = float(std::max(1, VorlaEngine::Screen::get_width()));
            const float screenHeight = float(std::max(1, VorlaEngine::Screen::get_height()));
            auto* toolbar = static_cast<RectTransform*>(ToolbarPanel->get_transform());
            toolbar->set_anchoredPosition(toolbar->get_anchoredPosition() +
                                          Vector2(deltaMousePos.x * canvas.width() / screenWidth,
                                                  deltaMousePos.y * canvas.height() / screenHeight));
            // The clamp checks that the panel is alive.
            if (ToolbarDragPanel != nullptr && ClampDragPanel != nullptr)
            {
                ClampDragPanel(ToolbarDragPanel);
            }
        }
    }
    else
    {
        // The drop on the trash is settled before picking and dragging, and ActiveObject is
        // cleared only after ConfirmDelete has run.
        if (Object::op_Implicit(ActiveObject) && Input::GetMouseButtonUp(0) && isDeleting)
        {
            ConfirmDelete();
            ActiveObject = nullptr;
            if (Object::op_Implicit(Trash))
            {
                Trash->set_color(TrashDisabled);
            }
        }
        if (Input::GetMouseButtonDown(0) && !isDraggingToolbar && !isCreatingNewObject)
        {
            Pick();
        }
        if (Object::op_Implicit(ActiveObject) && Input::GetMouseButton(0) && !isCreatingNewObject)
        {
            Drag();
            SelectedObject = ActiveObject;
            // The trash lights up only once the mouse moves with an object held, so a plain click
            // to select leaves it as it was.
            const bool moving = Input::GetAxis(Managed::InternString(EditorNames::kMouseAxisX)) != 0.0f ||
                                Input::GetAxis(Managed::InternString(EditorNames::kMouseAxisY)) != 0.0f;
            if (moving && Object::op_Implicit(Trash))
            {
                Trash->set_color(TrashEnabled);
            }
        }
        else if (!Input::GetMouseButton(0) && Object::op_Implicit(Trash) && Trash->get_color().a == 1.0f)
        {
            Trash->set_color(TrashDisabled);
        }
        // The edit panel waits for the button's release, so it does not appear in the middle of a
        // drag, and it is left alone once isEditing is set.
        if (Object::op_Implicit(SelectedObject) && !isEditing && !Input::GetMouseButton(0))
        {
            auto* lo = SelectedObject->GetComponent<LevelObject2>();
            if (lo != nullptr && lo->get_IsEditable())
            {
                MoveEditPanel();
            }
        }
    }
    oldMousePos = mousePos;
}

// Takes the frontmost level object under the pointer. A miss clears both ActiveObject and
// SelectedObject, and that is also what lets LateUpdate close the edit panel.
void LevelEditor2::Pick()
{
    VorlaEngine::Camera* camera = PlayCamera();
    if (camera == nullptr)
    {
        ActiveObject = nullptr;
        SelectedObject = nullptr;
        return;
    }
    const Vector3 world = camera->ScreenToWorldPoint(Vector3(mousePos.x, mousePos.y, 0.0f));
    const Vector3 far = world + Vector3::forward() * kPickDepth;
    Managed::ArrayOf<VorlaEngine::RaycastHit2D>* hits =
        VorlaEngine::Physics2D::LinecastAll(Vector2(world.x, world.y), Vector2(far.x, far.y));
    GameObject* best = nullptr;
    VorlaEngine::SpriteRenderer* bestRenderer = nullptr;
    int32_t bestDepth = 0;
    for (int32_t i = 0; hits != nullptr && i < hits->Length(); ++i)
    {
        VorlaEngine::Collider2D* collider = (*hits)[i].get_collider();
        if (!Object::op_Implicit(collider))
        {
            continue;
        }
        GameObject* object = collider->get_gameObject();
        auto* renderer = object->GetComponent<VorlaEngine::SpriteRenderer>();
        // Colliders on objects without a LevelObject2 or a sprite renderer are passed over, since
        // such objects cannot be edited or compared by drawing order.
        if (object->GetComponent<LevelObject2>() == nullptr || renderer == nullptr)
        {
            continue;
        }
        const int32_t depth = SortLayerDepth != nullptr ? SortLayerDepth(renderer) : 0;
        // The sorting layer outranks the order within it: depth 2 with order 0 beats depth 1 with
        // order 9. On a full tie the earlier hit stays. Without SortLayerDepth all depths are 0
        // and the order alone decides.
        if (best == nullptr || depth > bestDepth ||
            (depth == bestDepth && renderer->get_sortingOrder() > bestRenderer->get_sortingOrder()))
        {
            best = object;
            bestRenderer = renderer;
            bestDepth = depth;
        }
    }
    ActiveObject = best;
    SelectedObject = best;
    if (best != nullptr)
    {
        // Drag measures from these values as they were at the press, so the object keeps its
        // offset from the pointer.
        vecDragCurrent = world;
        vecDragStart = world;
        vecDragObjectStart = best->get_transform()->get_position();
    }
}

void LevelEditor2::Drag()
{
    VorlaEngine::Camera* camera = PlayCamera();
    if (camera == nullptr)
    {
        return;
    }
    const Vector3 current = camera->ScreenToWorldPoint(Vector3(mousePos.x, mousePos.y, 0.0f));
    vecDragCurrent = Vector3(current.x, current.y, 1.0f);
    vecDragStart.z = 1.0f;
    // Adding the whole distance since the press, not a step per frame, keeps snapping from
    // swallowing slow movement. An object at (32, 48) pressed at (40, 50) and dragged to (61, 50)
    // gives (53, 48), which snaps to (48, 48).
    Snap16(ActiveObject, vecDragObjectStart + vecDragCurrent - vecDragStart);
}

// Closes the edit panel after Update has handled the frame's press, so the selection tested here
// is already the new one.
void LevelEditor2::LateUpdate()
{
    if (!isEditing)
    {
        return;
    }
    // With a live selection and no delete under way, the panel closes only on a new press while an
    // object is active. If the selection is gone or a delete is in process, it closes without one.
    if (!deleteInProcess && Object::op_Implicit(SelectedObject))
    {
        if (!Object::op_Implicit(ActiveObject) || !Input::GetMouseButtonDown(0))
        {
            return;
        }
    }
    // A press that belongs to a button must not close the panel, which may hold that very button.
    if (bResolveButtonPress)
    {
        return;
    }
    VorlaEngine::Debug::Log(Managed::NewString(EditorNames::kPanelCloseLog + TimeText()));
    if (Object::op_Implicit(EditPanel))
    {
        EditPanel->get_gameObject()->SetActive(false);
    }
    isEditing = false;
}

void LevelEditor2::DragToolbar(bool isStarting)
{
    // Only the start of a drag resets the old position, so the toolbar does not jump by movement
    // from before it. Repeated calls with true during the drag do not lose a delta.
    if (isStarting && !isDraggingToolbar)
    {
        oldMousePos = mousePos;
    }
    isDraggingToolbar = isStarting;
}

void LevelEditor2::ResolveDrag()
{
    bResolveDrag = true;
}

// Has to be called while the mouse button is down: Update clears the flag in the first frame that
// finds it up.
void LevelEditor2::ResolveButtonPress()
{
    VorlaEngine::Debug::Log(Managed::NewString(EditorNames::kButtonPressLog + TimeText()));
    bResolveButtonPress = true;
}

void LevelEditor2::SaveMousePosValues()
{
    oldMousePos = mousePos;
}

} // namespace Game::Scene
