/*
 * Turns mouse and touch input into actions on the level: it picks the body under the pointer,
 * drags it sideways, aims and flicks it, and slides four red bars in at the edges of the view
 * while a touch aims. Update sends each frame to the mouse path or the touch path, and both go
 * through Press to choose a body. The held body is shared through Target2's DragObject, which many
 * steps can clear, so later steps test it again. The last pointer position is stored before the
 * lit-area and off-limits tests that read it. The bars are moved by coroutines that give way to
 * newer requests. Start has to run first, since it builds the bars and the touch trackers.
 */
#include "Game/Scene/Front/Input2.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Camera/CamShake2.h"
#include "Game/Scene/Camera/CamTransition.h"
#include "Game/Scene/Camera/ScenePresence.h"
#include "Game/Scene/Front/DialogBox.h"
#include "Game/Scene/Front/PauseIngame.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/Glass2.h"
#include "Game/Scene/Play/HandicapZone.h"
#include "Game/Scene/Play/InfoDialog.h"
#include "Game/Scene/Play/LevelObject2.h"
#include "Game/Scene/Play/LightSource2.h"
#include "Game/Scene/Play/PhysObject2.h"
#include "Game/Scene/Play/Rules2.h"
#include "Game/Scene/Play/Target2.h"
#include "Game/Scene/Play/Touch.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/RectTransformUtility.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Button.h"

#include <string>

namespace Game::Scene
{
namespace
{
using VorlaEngine::GameObject;
using VorlaEngine::Input;
using VorlaEngine::Object;
using VorlaEngine::Physics2D;
using VorlaEngine::RaycastHit2D;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::TouchPhase;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

// aimPos, vecAimBorderMove and AimBorderRenderer have this length and share one index order: left,
// right, top, bottom.
constexpr int32_t kBarCount = 4;
constexpr int32_t kEscapeKey = 27;
// How long, in seconds, a released body is kept from moving sideways; see halt.
constexpr float kHaltSeconds = 0.2f;
constexpr float kPickDepth = 100.0f;
constexpr float kLitAreaReach = 1000.0f;
// The obstacle box is this much smaller than the collider, so a body flush against a wall slides.
constexpr float kDragBoxShrink = 4.0f;

// Uses the engine's own conversion instead of comparing pointers, because a reference to a
// destroyed object need not be null.
bool Alive(const Object* object)
{
    return Object::op_Implicit(object);
}

bool LevelIsCurrent()
{
    return Alive(LevelLoader::Instance) && LevelLoader::LevelCurrent != nullptr;
}

VorlaEngine::Camera* MainCamera()
{
    return Present(Present(CamMobile::Instance)->Camera);
}

// Gives nullptr for a dead component as well as for a missing T, so callers can pass on an
// unchecked result and test only once.
template <class T>
T* ComponentOf(VorlaEngine::Component* component)
{
    return Alive(component) ? component->get_gameObject()->GetComponent<T>() : nullptr;
}

// Hands the coroutine to the host to be stepped, which ties its life to that object. A routine
// that yields no enumerator is not started.
void Run(Input2* host, Managed::Coroutine routine)
{
    Managed::Object* enumerator = routine.ToObject();
    if (enumerator != nullptr)
    {
        host->StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(enumerator));
    }
}

void Log(const std::string& text)
{
    VorlaEngine::Debug::Log(Managed::NewString(text));
}

// The renderer that stands for a hit: the sprite renderer on the hit collider's object, or, for a
// body that draws its picture on a child (the time bomb turns its picture as it rolls), the first
// one below it.
SpriteRenderer* HitRenderer(const RaycastHit2D& hit)
{
    VorlaEngine::Collider2D* collider = hit.get_collider();
    SpriteRenderer* own = ComponentOf<SpriteRenderer>(collider);
    return own != nullptr || !Alive(collider) ? own : collider->GetComponentInChildren<SpriteRenderer>();
}

// Whether `candidate` replaces `current` as the topmost: a deeper sorting layer, or the same layer
// and a greater order. Ties keep the earlier one.
bool Above(SpriteRenderer* candidate, SpriteRenderer* current)
{
    // Having no current renderer counts as lowest, so a real candidate wins, while a null
    // candidate never replaces anything.
    if (current == nullptr)
    {
        return candidate != nullptr;
    }
    if (candidate == nullptr || candidate == current)
    {
        return false;
    }
    // The layer decides before the order does: depth 2 with order 0 lies above depth 1 with order
    // 50.
    const int32_t depth = Input2::SortLayerDepth(candidate);
    const int32_t currentDepth = Input2::SortLayerDepth(current);
    return depth > currentDepth ||
           (depth == currentDepth && candidate->get_sortingOrder() > current->get_sortingOrder());
}

Managed::ArrayOf<RaycastHit2D>* CastAt(const Vector3& point, int32_t mask)
{
    // Vector2 keeps no z, so the step along forward leaves both ends on the same spot, and the
    // cast reports the colliders that cover that one point.
    const Vector2 at(point.x, point.y);
    const Vector2 end(point + Vector3::forward() * kPickDepth);
    return Physics2D::LinecastAll(at, end, mask);
}

// Ends the selection of the target's object: its own end, then nothing is held.
void EndSelection(Target2* target)
{
    // The object is told first, while the reference still exists. The reference is cleared even if
    // the object is already gone, so nothing stale stays held.
    if (Alive(target->DragObject))
    {
        target->DragObject->SelectionEnd();
    }
    target->DragObject = nullptr;
}
} // namespace

// Statics outlive a scene. Start sets Instance again, and the reset at the end of the file puts
// the whole group back to its starting values.
Input2* Input2::Instance = nullptr;
Vector3 Input2::MouseWorldPosition;
Vector3 Input2::OldMouseWorldPosition;
float Input2::fDragHeight = 0.0f;
InfoDialog* Input2::LastInfoDialog = nullptr;

void Input2::Construct(Input2* self)
{
    self->AimBorderWidth = 16.0f;
    self->AimBorderTime = 0.5f;
    self->strDown = Managed::NewString(SceneNames::kFlickButtonDown);
    self->aimPos =
        reinterpret_cast<Managed::ArrayOf<Vector3>*>(Managed::NewArray(Managed::ClassOf<Vector3>(), kBarCount));
    // Each direction points into the view from the bar's resting place in aimPos, so the two
    // arrays must be changed together.
    self->vecAimBorderMove =
        reinterpret_cast<Managed::ArrayOf<Vector3>*>(Managed::NewArray(Managed::ClassOf<Vector3>(), kBarCount));
    (*self->vecAimBorderMove)[0] = Vector3::right();
    (*self->vecAimBorderMove)[1] = Vector3::left();
    (*self->vecAimBorderMove)[2] = Vector3::down();
    (*self->vecAimBorderMove)[3] = Vector3::up();
}

void Input2::Start()
{
    Instance = this;
    const float w = CamMobile::Width;
    const float h = CamMobile::Height;
    // Bars rest just outside the view. With b = 16 the left bar's centre is at x = -8 and it
    // covers -16 to 0; moved by one bar width its centre is at 8 and it covers 0 to 16.
    const float b = AimBorderWidth;
    (*aimPos)[0] = Vector3(-b * 0.5f, h * 0.5f, 0.0f);
    (*aimPos)[1] = Vector3(w + b * 0.5f, h * 0.5f, 0.0f);
    (*aimPos)[2] = Vector3(w * 0.5f, h + b * 0.5f, 0.0f);
    (*aimPos)[3] = Vector3(w * 0.5f, -b * 0.5f, 0.0f);
    // Each bar shows the white sprite in the sprite material the prefabs draw with (the data folder's
    // built-in resources hold no default sprite material). The scales take the sprite as B units
    // square; a sprite of another size is scaled to that.
    LevelPrefabs* prefabs = Present(LevelPrefabs::Instance);
    VorlaEngine::Sprite* white = Present(prefabs->SpriteBasicWhite);
    VorlaEngine::Material* material = nullptr;
    if (Object::op_Implicit(prefabs->Background))
    {
        if (SpriteRenderer* shown = prefabs->Background->GetComponent<SpriteRenderer>())
        {
            material = shown->get_material();
        }
    }
    // The fallback for a sprite without a usable size: with units equal to b, the fit factor below
    // becomes 1.
    Vector2 units(b, b);
    {
        const VorlaEngine::Rect rect = white->get_rect();
        const float ppu = white->get_pixelsPerUnit();
        if (ppu > 0.0f && rect.width() > 0.0f && rect.height() > 0.0f)
        {
            units = Vector2(rect.width() / ppu, rect.height() / ppu);
        }
    }
    // Brings the sprite to b units square. A sprite 4 units wide with b = 16 needs a factor of 4.
    const Vector3 fit(b / units.x, b / units.y, 1.0f);
    // Stretches the square along the side of the view. With h = 480, b = 16 and a factor of 4 the
    // scale is 30 * 4 = 120, and 120 times 4 sprite units gives 480.
    const Vector3 sideScale(fit.x, h / b * fit.y, 1.0f);
    const Vector3 edgeScale(w / b * fit.x, fit.y, 1.0f);

    AimBorderRenderer = reinterpret_cast<Managed::ArrayOf<SpriteRenderer*>*>(
        Managed::NewArray(Managed::ClassOf<SpriteRenderer>(), kBarCount));
    for (int32_t i = 0; i < kBarCount; ++i)
    {
        auto* bar = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
        GameObject::Construct(bar, Managed::NewString(SceneNames::kAimBorderNames[i]));
        SpriteRenderer* shown = Present(bar->AddComponent<SpriteRenderer>());
        shown->set_sprite(white);
        // Without a material from the background prefab the renderer keeps the one it was created
        // with.
        if (material != nullptr)
        {
            shown->set_material(material);
        }
        VorlaEngine::Transform* transform = bar->get_transform();
        // Parented before it is placed: set_position works in world space, so the bar lands on
        // aimPos wherever this object stands. The scale is relative to the parent.
        transform->set_parent(get_transform());
        transform->set_position((*aimPos)[i]);
        // Indices 0 and 1 are the upright bars at the left and right, 2 and 3 the level ones.
        transform->set_localScale(i < 2 ? sideScale : edgeScale);
        SpriteRenderer* renderer = shown;
        renderer->set_color(VorlaEngine::Color::red());
        renderer->set_sortingLayerName(Managed::NewString(SceneNames::kAimBorderSortingLayer));
        (*AimBorderRenderer)[i] = renderer;
    }
    SetAimBorderVisibility(false);

    // The trackers exist only on mobile. Elsewhere they stay null, which Update and ResetTouches
    // allow for.
    if (Game::XNAGame::get_IsMobile())
    {
        TouchGrab = Touch::New();
        TouchAim = Touch::New();
        Log(SceneNames::kInputMobileLog);
        // The location service stays off on this platform; the call only asks for it.
        Input::get_location()->Start(10.0f, 1.0f);
    }
    else
    {
        Log(SceneNames::kInputDesktopLog);
    }
    VorlaEngine::Application::set_targetFrameRate(60);
}

void Input2::Update()
{
    // A finished level stops all input here, the escape key included.
    if (Rules2::LevelDone)
    {
        return;
    }
    if (Game::XNAGame::get_IsMobile() && TouchGrab != nullptr && TouchAim != nullptr)
    {
        // Simulated mobile mode has a mouse instead of fingers, so it takes the mouse path even
        // though get_IsMobile is true.
        if (Present(CamMobile::Instance)->SimulateMobileMode != SimMobileMode::Off)
        {
            update();
        }
        else
        {
            updateMobile();
        }
    }
    else
    {
        update();
    }
    // The pause's own key handling waits out a camera transition; so does this.
    if (LevelIsCurrent() && !CamTransition::IsTransitioning && Input::GetKeyDownInt(kEscapeKey))
    {
        Present(PauseIngame::Instance)->Click();
    }
}

// Returns true when the press was used up by something other than a selection, and the caller then
// ends its frame. Otherwise it returns false, and picked tells whether anything lay under the
// point, even if it could not be selected.
bool Input2::Press(const Vector3& point, bool mobile, bool& picked)
{
    SpriteRenderer* pick = TopmostPick(point);
    // The handicap zones are a second chance for touch only, tried when no object lies directly
    // under the finger.
    if (pick == nullptr && mobile)
    {
        pick = CheckHandicapZone(point);
    }
    picked = pick != nullptr;
    if (pick == nullptr)
    {
        return false;
    }
    if (InterceptedClick(pick))
    {
        return true;
    }
    // A pick without a physics object selects nothing; a child's picture stands for its body.
    PhysObject2* po = pick->GetComponentInParent<PhysObject2>();
    // The pick may be the renderer of a handicap zone, which has no body above it; the zone then
    // names the body it stands for.
    if (po == nullptr)
    {
        HandicapZone* zone = ComponentOf<HandicapZone>(pick);
        po = zone != nullptr && Alive(zone->po2) ? zone->po2 : nullptr;
    }
    // Only a grounded body can be taken hold of. For a body in the air picked stays true but no
    // selection starts.
    if (po != nullptr && po->IsGrounded)
    {
        po->SelectionStart(po);
        if (mobile)
        {
            Log(std::string(SceneNames::kInputSelectLog) + Managed::ToUtf8(po->get_name()) +
                SceneNames::kInputSelectTimeLog + std::to_string(VorlaEngine::Time::get_time()));
        }
    }
    return false;
}

// Keeps a press on one of the pause screen's corner buttons from also picking an object behind it.
// A button that is hidden or gone blocks nothing.
bool Input2::OnCornerButton(Vector2 screen)
{
    PauseIngame* pause = PauseIngame::Instance;
    if (!Alive(pause))
    {
        return false;
    }
    for (GameObject* corner : {pause->PauseButton, pause->OuterTrajectoryButton, pause->OuterInvertButton})
    {
        if (Alive(corner) && corner->get_activeInHierarchy() &&
            VorlaEngine::RectTransformUtility::RectangleContainsScreenPoint(
                static_cast<VorlaEngine::RectTransform*>(corner->get_transform()), screen, nullptr))
        {
            return true;
        }
    }
    return false;
}

// Moves the target marker onto the held body. Callers must have checked that DragObject is alive,
// since it is used here without a test.
void Input2::FollowSelected()
{
    Target2* target = Target2::Instance;
    PhysObject2* selected = target->DragObject;
    Vector3 position = Present(selected->Rigidbody)->get_transform()->get_position();
    LevelObject2* level = ComponentOf<LevelObject2>(selected);
    if (level != nullptr && level->InitAdjustOrigin)
    {
        // The origin counts y downwards while the world counts it upwards, so an origin of (3, 5)
        // shifts the position by (3, -5).
        const Vector2 origin = level->get_Origin();
        position = position + Vector3(origin.x, -origin.y, 0.0f);
    }
    target->get_transform()->set_position(position);
}

// The mouse path. The order matters: store the pointer, handle a press, drag, then flick or
// release, and only at the end remember the pointer for the next frame's delta.
void Input2::update()
{
    Target2* target = Target2::Instance;
    if (!Alive(target))
    {
        return;
    }
    Vector3 pointer = MainCamera()->ScreenToWorldPoint(Input::get_mousePosition());
    // Takes out the camera shake, so that a shaking view does not read as mouse movement and drag
    // the body.
    if (Alive(CamShake2::Instance))
    {
        pointer = pointer - CamShake2::Instance->CurrentOffset;
    }
    pointer.z = 0.0f;
    MouseWorldPosition = pointer;
    vecWorldLastTouch = pointer;

    const Vector3 mouse = Input::get_mousePosition();
    if ((Input::GetMouseButtonDown(0) || Input::GetMouseButtonDown(1)) && !OnCornerButton(Vector2(mouse.x, mouse.y)))
    {
        bool picked = false;
        // A press that hit glass, an information sign or the dark is finished here; nothing may be
        // dragged in the same frame.
        if (Press(MouseWorldPosition, Game::XNAGame::get_IsMobile(), picked))
        {
            return;
        }
    }

    const bool right = Input::GetMouseButton(1);
    // Must come after MouseWorldPosition has been stored, because the delta is measured from it.
    const float delta = get_fMouseDelta();
    if (Alive(target->DragObject) && delta != 0.0f && !right)
    {
        // Scales the world distance by screen pixels per unit of view width: on a screen 1920 wide
        // with a view 960 wide, a delta of 3 becomes 6.
        const float amount = delta * (float(VorlaEngine::Screen::get_width()) / CamMobile::Width);
        DragObject(target->DragObject, amount);
        FollowSelected();
        // Checked after the move, so dragging the pointer onto something forbidden drops the body
        // at once.
        if (IsAreaOffLimits())
        {
            EndSelection(target);
        }
    }
    else if (Alive(target->DragObject) && delta == 0.0f)
    {
        HaltLateralMovement(false);
    }

    // Holding the right button turns the drag into aiming. The drag above is skipped while it is
    // down, so the body stays put.
    if (Alive(target->DragObject) && right)
    {
        target->IsFlicking = true;
    }
    // Covers both a lost body and one that has left the ground. A living one is told through
    // LateSelectionEnd and then SelectionEnd before it is let go.
    if (!(Alive(target->DragObject) && target->DragObject->IsGrounded))
    {
        if (Alive(target->DragObject))
        {
            target->DragObject->LateSelectionEnd();
            target->DragObject->SelectionEnd();
        }
        target->DragObject = nullptr;
        target->IsFlicking = false;
    }
    // Flick has to come before EndSelection, which clears the reference it is called through.
    if (Input::GetMouseButtonUp(1) && target->IsFlicking)
    {
        if (Alive(target->DragObject))
        {
            target->DragObject->Flick();
        }
        EndSelection(target);
        target->IsFlicking = false;
    }
    const bool left = Input::GetMouseButton(0);
    if (!target->IsFlicking && !left)
    {
        if (Alive(target->DragObject))
        {
            // Reads DragObject itself, so it has to run before the reference is cleared below.
            HaltLateralMovement(true);
            target->DragObject->SelectionEnd();
        }
        target->DragObject = nullptr;
    }
    if (Alive(target->DragObject) && !target->DragObject->IsGrounded)
    {
        target->DragObject = nullptr;
    }

    // While the left button is up the next delta is forced to zero. A pointer that moves from 100
    // to 400 between two drags therefore starts the second with 0, not 300.
    if (!left)
    {
        bResetDelta = true;
    }
    OldMouseWorldPosition = MouseWorldPosition;
    // InputTwoTouchDown and InputTwoTouchUp compare the current touch count with this one to find
    // the moment of change.
    iOldTouchCount = Input::get_touchCount();
    if (Alive(FlickButton))
    {
        bOldFlickState = ReadyToFlick();
    }
}

void Input2::StartBars(bool enable)
{
    // The bars' rules can make the same request in frame after frame: it starts no second slide while
    // one runs that way or the bars already rest there.
    const bool resting = enable ? bAimBordersVisible && fAim >= AimBorderTime : !bAimBordersVisible;
    // Visibility alone does not mean at rest for a show request: halfway through a slide the bars
    // are visible but fAim is still below AimBorderTime.
    if (enable == bLastAimCommand && (m_Sliding || resting))
    {
        return;
    }
    // Set before the coroutine starts, because showAimBorders gives up as soon as its direction
    // differs from this command.
    bLastAimCommand = enable;
    Run(this, showAimBorders(enable));
}

// Gives fingers that have just landed to the two trackers. False means that the caller must stop
// for this frame: there is no target, or the press was used up. No touches at all still returns
// true, so that the caller reaches its release steps.
bool Input2::AssignNewTouches(Target2*& target, int32_t& count)
{
    // Bars left on screen are hidden once no level is current. Looking at the first bar is enough,
    // as all four are switched together.
    if (AimBorderRenderer != nullptr && Alive((*AimBorderRenderer)[0]) && (*AimBorderRenderer)[0]->get_enabled() &&
        !LevelIsCurrent())
    {
        SetAimBorderVisibility(false);
    }
    target = Target2::Instance;
    if (!Alive(target))
    {
        ResetTouches();
        return false;
    }
    count = Input::get_touchCount();
    if (count == 0)
    {
        ResetTouches();
        return true;
    }
    // Only the first two touches count; further fingers are ignored.
    for (int32_t i = 0; i < count && i < 2; ++i)
    {
        const VorlaEngine::Touch touch = Input::GetTouch(i);
        if (touch.get_phase() != TouchPhase::Began || OnCornerButton(touch.get_position()))
        {
            continue;
        }
        // With the grab tracker free, a finger that hits something becomes the grab and one that
        // hits nothing becomes the aim. Once a grab is held, the next finger can only aim.
        if (TouchGrab->get_IsUp())
        {
            const Vector2 screen = touch.get_position();
            vecWorldLastTouch = MainCamera()->ScreenToWorldPoint(Vector3(screen.x, screen.y, 0.0f));
            bool picked = false;
            if (Press(vecWorldLastTouch, true, picked))
            {
                return false;
            }
            (picked ? TouchGrab : TouchAim)->Follow(i);
        }
        else
        {
            TouchAim->Follow(i);
        }
    }
    return true;
}

// The touch path in use by Update: the grab finger drags alone, and a second finger or the
// target's double-tap mode switches to aiming. The flick comes when a finger is lifted.
void Input2::updateMobile()
{
    Target2* target = nullptr;
    int32_t count = 0;
    if (!AssignNewTouches(target, count))
    {
        return;
    }
    // In double-tap mode a single finger does the aiming, so the grab tracker takes over touch 0
    // unless it follows it already.
    if (target->DoubleTapAiming && count == 1 && TouchGrab->Index != 0)
    {
        TouchGrab->Follow(0);
    }
    // Both trackers must be refreshed before the code below reads JustDown, JustUp and Delta,
    // which describe this frame.
    TouchGrab->Update();
    TouchAim->Update();

    if (TouchAim->JustDown)
    {
        StartBars(true);
    }
    else if (TouchAim->JustUp)
    {
        StartBars(false);
    }
    // This follows a state, not a moment, so the same request can come in successive frames;
    // StartBars drops the repeats.
    if (target->DoubleTapAiming && !bAimBordersVisible)
    {
        StartBars(true);
    }
    else if (!target->DoubleTapAiming && bAimBordersVisible && TouchAim->get_IsUp() && bLastAimCommand)
    {
        StartBars(false);
    }

    // The body moves only while no aim finger is down and double-tap aiming is off, so aiming
    // never shifts it.
    if (Alive(target->DragObject) && TouchAim->get_IsUp() && TouchGrab->get_IsDown() && TouchGrab->Delta.x != 0.0f &&
        !target->DoubleTapAiming)
    {
        DragObject(target->DragObject, TouchGrab->Delta.x);
        FollowSelected();
        vecWorldLastTouch = TouchGrab->get_WorldPos();
        if (IsAreaOffLimits())
        {
            EndSelection(target);
        }
    }
    else if (Alive(target->DragObject) && TouchGrab->Delta.x == 0.0f)
    {
        HaltLateralMovement(false);
    }

    if (Alive(target->DragObject) && (TouchAim->get_IsDown() || target->DoubleTapAiming))
    {
        // While aiming, the grab finger takes the place of the mouse pointer. The z is cleared to
        // keep the aim in the plane of the level.
        Vector3 aim = TouchGrab->get_WorldPos();
        aim.z = 0.0f;
        MouseWorldPosition = aim;
        target->IsFlicking = true;
    }
    if (Alive(target->DragObject) && !target->DragObject->IsGrounded)
    {
        target->DragObject->LateSelectionEnd();
        EndSelection(target);
        target->IsFlicking = false;
    }
    // Lifting either finger releases the flick. As in the mouse path, the body is flicked first
    // and let go afterwards.
    if (target->IsFlicking && (TouchAim->JustUp || TouchGrab->JustUp))
    {
        if (Alive(target->DragObject))
        {
            target->DragObject->Flick();
        }
        EndSelection(target);
        target->IsFlicking = false;
    }
    // With the last finger gone the body is stopped while it is still held, because
    // HaltLateralMovement finds it through DragObject.
    if (Input::get_touchCount() == 0)
    {
        if (Alive(target->DragObject))
        {
            HaltLateralMovement(true);
        }
        EndSelection(target);
    }
}

// Touch handling with the roles turned round: two fingers move the body, and the grab finger alone
// aims it.
void Input2::updateMobile2()
{
    Target2* target = nullptr;
    int32_t count = 0;
    if (!AssignNewTouches(target, count))
    {
        return;
    }
    TouchGrab->Update();
    TouchAim->Update();

    if (TouchAim->JustDown)
    {
        StartBars(true);
    }
    else if (TouchAim->JustUp)
    {
        StartBars(false);
    }
    if (bAimBordersVisible && TouchAim->get_IsUp() && bLastAimCommand)
    {
        StartBars(false);
    }

    const bool both = TouchGrab->get_IsDown() && TouchAim->get_IsDown();
    if (Alive(target->DragObject) && both && TouchGrab->Delta.x != 0.0f)
    {
        PhysObject2* selected = target->DragObject;
        const Vector2 position(Present(selected->Rigidbody)->get_transform()->get_position());
        // Moves the body straight by the finger's delta, without the box cast that DragObject
        // makes first.
        selected->Rigidbody->MovePosition(position + Vector2(TouchGrab->Delta.x, 0.0f));
        FollowSelected();
        vecWorldLastTouch = TouchGrab->get_WorldPos();
        if (IsAreaOffLimits())
        {
            EndSelection(target);
        }
    }
    if (Alive(target->DragObject) && TouchGrab->get_IsDown() && TouchAim->get_IsUp())
    {
        Vector3 aim = TouchGrab->get_WorldPos();
        aim.z = 0.0f;
        MouseWorldPosition = aim;
        target->IsFlicking = true;
    }
    // Putting the second finger down calls off the aim, so the body can be moved again without
    // being flicked.
    if (both)
    {
        target->IsFlicking = false;
    }
    if (Alive(target->DragObject) && !target->DragObject->IsGrounded)
    {
        EndSelection(target);
    }
    // Only the grab finger releases the flick here; lifting the aim finger goes back from moving
    // to aiming.
    if (target->IsFlicking && TouchGrab->JustUp)
    {
        if (Alive(target->DragObject))
        {
            target->DragObject->Flick();
        }
        EndSelection(target);
        target->IsFlicking = false;
    }
    if (Input::get_touchCount() == 0)
    {
        EndSelection(target);
    }
}

// The depth is the layer's position in SortLayerIDs, not its id: with ids 7, 3, 9 the layer 9 has
// depth 2. An unknown layer or a missing table gives 0, the same as the first entry.
int32_t Input2::SortLayerDepth(SpriteRenderer* sr)
{
    if (!Alive(Instance) || Instance->SortLayerIDs == nullptr || sr == nullptr)
    {
        return 0;
    }
    const int32_t id = sr->get_sortingLayerID();
    for (int32_t i = 0; i < Instance->SortLayerIDs->Length(); ++i)
    {
        if ((*Instance->SortLayerIDs)[i] == id)
        {
            return i;
        }
    }
    return 0;
}

SpriteRenderer* Input2::TopmostPick(const Vector3& point) const
{
    Managed::ArrayOf<RaycastHit2D>* hits = CastAt(point, PhysObjectMask.get_value());
    SpriteRenderer* best = nullptr;
    bool first = true;
    for (int32_t i = 0; hits != nullptr && i < hits->Length(); ++i)
    {
        SpriteRenderer* renderer = HitRenderer((*hits)[i]);
        // The first hit is taken even if it has no renderer, since Above lets any later real one
        // replace null. The result is null when nothing was hit or no hit has a picture.
        if (first)
        {
            best = renderer;
            first = false;
        }
        else if (Above(renderer, best))
        {
            best = renderer;
        }
    }
    return best;
}

SpriteRenderer* Input2::CheckHandicapZone(const Vector3& vecMouse)
{
    Managed::ArrayOf<RaycastHit2D>* hits = CastAt(vecMouse, kHandicapMask);
    SpriteRenderer* best = nullptr;
    for (int32_t i = 0; hits != nullptr && i < hits->Length(); ++i)
    {
        HandicapZone* zone = ComponentOf<HandicapZone>((*hits)[i].get_collider());
        if (zone == nullptr)
        {
            // A zone without its component is skipped rather than ending the update.
            continue;
        }
        // Looks for a picture in three steps: the zone's own renderer, the one its body's level
        // object names, and last the sprite renderer on the body itself. A zone that yields none
        // loses in Above.
        SpriteRenderer* renderer = zone->Renderer;
        if (!Alive(renderer))
        {
            renderer = nullptr;
            if (Alive(zone->po2))
            {
                LevelObject2* level = ComponentOf<LevelObject2>(zone->po2);
                renderer = level != nullptr && Alive(level->Renderer) ? level->Renderer
                                                                      : ComponentOf<SpriteRenderer>(zone->po2);
            }
        }
        if (Above(renderer, best))
        {
            best = renderer;
        }
    }
    return best;
}

// Decides whether a pick is used up before it can become a selection. Darkness is tested first, so
// glass and signs outside the lit area do not react either.
bool Input2::InterceptedClick(SpriteRenderer* curRend)
{
    if (InputOutOfLitArea())
    {
        return true;
    }
    if (Glass2* glass = ComponentOf<Glass2>(curRend))
    {
        glass->Jitter();
        return true;
    }
    // Overwritten on each pick that gets this far, so it goes back to null when the pick carries
    // no dialog.
    LastInfoDialog = ComponentOf<InfoDialog>(curRend);
    if (LastInfoDialog == nullptr)
    {
        return false;
    }
    Present(DefaultInfoDialogBox)->Show(LastInfoDialog->Text);
    if (VorlaEngine::AudioSource* sound = ComponentOf<VorlaEngine::AudioSource>(LastInfoDialog))
    {
        sound->Play();
    }
    return true;
}

// With a body held or no active light, everything counts as lit. A drag can therefore go on beyond
// the light, while a new press there is refused.
bool Input2::InputOutOfLitArea() const
{
    if (Alive(Target2::Instance) && Alive(Target2::Instance->DragObject))
    {
        return false;
    }
    if (!Alive(LightSource2::Active))
    {
        return false;
    }
    // A ray without direction tests just the point of the last touch; no collider on the lit-area
    // mask there means dark.
    const RaycastHit2D hit =
        Physics2D::Raycast(Vector2(vecWorldLastTouch), Vector2(0.0f, 0.0f), kLitAreaReach, kLitAreaMask);
    return hit.get_collider() == nullptr;
}

// Tells whether a drag has to end at vecWorldLastTouch, which the callers update beforehand. It
// can have a visible effect, because glass under the pointer jitters through InterceptedClick.
bool Input2::IsAreaOffLimits()
{
    if (InputOutOfLitArea())
    {
        return true;
    }
    SpriteRenderer* pick = TopmostPick(vecWorldLastTouch);
    if (pick == nullptr)
    {
        return false;
    }
    // Signs are passed over during a drag; otherwise InterceptedClick would open their dialog when
    // the pointer crosses them.
    if (ComponentOf<InfoDialog>(pick) != nullptr)
    {
        return false;
    }
    return InterceptedClick(pick);
}

// Moves the body sideways by amount if the way is free. An obstacle cancels the whole step instead
// of shortening it, so the body may stop a little before the wall.
void Input2::DragObject(PhysObject2* po, float amount)
{
    VorlaEngine::BoxCollider2D* box = Present(Present(po)->BoxCollider);
    const Vector2 centre(box->get_bounds().center());
    // A collider of 32 by 32 is cast as 28 by 28, which leaves 2 units free on each side, so the
    // floor beneath the body does not count as an obstacle.
    const Vector2 size = box->get_size() - Vector2(kDragBoxShrink, kDragBoxShrink);
    const Vector2 direction(amount > 0.0f ? 1.0f : (amount < 0.0f ? -1.0f : 0.0f), 0.0f);
    const RaycastHit2D hit =
        Physics2D::BoxCast(centre, size, 0.0f, direction, VorlaEngine::Mathf::Abs(amount), kSolidMask);
    if (hit.get_collider() != nullptr)
    {
        return;
    }
    const Vector3 to = po->get_transform()->get_position() + Vector3(amount, 0.0f, 0.0f);
    Present(po->Rigidbody)->MovePosition(Vector2(to));
    // Steps of one unit or less are not reported to the double-tap handling, and neither are
    // blocked ones, which have returned above.
    if (VorlaEngine::Mathf::Abs(amount) > 1.0f)
    {
        Present(Target2::Instance)->HandleDragForDoubleTap();
    }
}

void Input2::HaltLateralMovement(bool perpetual)
{
    Target2* target = Target2::Instance;
    if (!Alive(target) || !Alive(target->DragObject))
    {
        return;
    }
    VorlaEngine::Rigidbody2D* body = Present(target->DragObject->Rigidbody);
    // Only x is cleared; y is kept so that falling goes on undisturbed.
    body->set_velocity(Vector2(0.0f, body->get_velocity().y));
    if (perpetual)
    {
        // The body is passed along because callers clear DragObject right afterwards, while the
        // coroutine still has to reach it.
        Run(this, halt(target->DragObject, kHaltSeconds));
    }
}

Managed::Coroutine Input2::halt(PhysObject2* po2, float time)
{
    float elapsed = 0.0f;
    // The body can be destroyed between two frames, so it is tested again on each step. At 60
    // frames a second, 0.2 seconds is about a dozen steps.
    while (elapsed <= time && Alive(po2))
    {
        VorlaEngine::Rigidbody2D* body = Present(po2->Rigidbody);
        body->set_velocity(Vector2(0.0f, body->get_velocity().y));
        co_yield nullptr;
        elapsed += VorlaEngine::Time::get_deltaTime();
    }
}

float Input2::get_fMouseDelta()
{
    // A pending reset makes the old position equal to the new one, so this call returns 0. The
    // flag is used up by it.
    if (bResetDelta)
    {
        OldMouseWorldPosition = MouseWorldPosition;
        bResetDelta = false;
    }
    return MouseWorldPosition.x - OldMouseWorldPosition.x;
}

void Input2::SetAimBorderVisibility(bool enable)
{
    // The flag records the request even when no bars have been built yet; the loop then has
    // nothing to do.
    bAimBordersVisible = enable;
    for (int32_t i = 0; AimBorderRenderer != nullptr && i < AimBorderRenderer->Length(); ++i)
    {
        if (Alive((*AimBorderRenderer)[i]))
        {
            (*AimBorderRenderer)[i]->set_enabled(enable);
        }
    }
}

void Input2::ShowAimBorders(bool enable)
{
    StartBars(enable);
}

Managed::Coroutine Input2::showAimBorders(bool enable)
{
    // Each slide takes a new number. An older coroutine that is still running sees that m_Slide
    // has moved on and ends, so two slides never fight over the bars.
    const int32_t slide = ++m_Slide;
    m_Sliding = true;
    // Needed for hiding too: the bars must be visible while they slide out and are switched off
    // only at the end.
    SetAimBorderVisibility(true);
    if (enable)
    {
        Run(this, watchAimBorders());
    }
    for (;;)
    {
        if (bLastAimCommand != enable || slide != m_Slide)
        {
            co_return; // a newer request has taken over
        }
        const float dt = VorlaEngine::Time::get_deltaTime();
        // fAim is kept between slides, so a reversed one starts from where the bars are: hidden
        // after 0.3 of 0.5 seconds, they need 0.3 seconds to go back.
        fAim = VorlaEngine::Mathf::Clamp(enable ? fAim + dt : fAim - dt, 0.0f, AimBorderTime);
        // A slide time of zero would divide by zero, so t is taken as 1. Halfway, with fAim 0.25
        // of 0.5, t is 0.5 and a left bar of width 16 goes from x = -8 to 0.
        const float t = AimBorderTime > 0.0f ? fAim / AimBorderTime : 1.0f;
        for (int32_t i = 0; i < kBarCount; ++i)
        {
            if (Alive((*AimBorderRenderer)[i]))
            {
                const Vector3 from = (*aimPos)[i];
                const Vector3 to = from + (*vecAimBorderMove)[i] * AimBorderWidth;
                (*AimBorderRenderer)[i]->get_transform()->set_position(Vector3::Lerp(from, to, t));
            }
        }
        co_yield nullptr;
        // Another slide may have started during the yield. This one must then leave visibility and
        // m_Sliding alone, since they belong to the newer slide.
        if (slide != m_Slide)
        {
            co_return;
        }
        // Reaching either end of the range finishes the slide. The test comes after the yield, so
        // the final position is shown for a frame before hidden bars are switched off.
        if (!(fAim > 0.0f && fAim < AimBorderTime))
        {
            SetAimBorderVisibility(enable);
            m_Sliding = false;
            co_return;
        }
    }
}

Managed::Coroutine Input2::watchAimBorders()
{
    // Each show request starts a watcher, but the flag lets only one run at a time. It is cleared
    // at the end so that a later show can start a new one.
    if (bWatchingAimBorders)
    {
        co_return;
    }
    bWatchingAimBorders = true;
    while (LevelIsCurrent())
    {
        co_yield nullptr;
    }
    SetAimBorderVisibility(false);
    bWatchingAimBorders = false;
}

void Input2::ResetTouches()
{
    if (TouchGrab != nullptr)
    {
        TouchGrab->Reset();
    }
    if (TouchAim != nullptr)
    {
        TouchAim->Reset();
    }
}

// The button's state is read from the name of its object: it counts as pressed while that name
// equals strDown.
bool Input2::ReadyToFlick() const
{
    return Alive(FlickButton) && Managed::StringEquals(FlickButton->get_gameObject()->get_name(), strDown);
}

// Brings the screen point into the local space of FlickTrans, where FlickRect is defined.
// FlickTrans is not tested here, so callers check it first.
bool Input2::OutsideFlickRect(const Vector3& screen) const
{
    const Vector3 world = MainCamera()->ScreenToWorldPoint(screen);
    return !FlickRect.Contains(FlickTrans->InverseTransformPoint(world));
}

bool Input2::TouchDown()
{
    if (!Alive(FlickTrans))
    {
        return false;
    }
    for (int32_t i = 0; i < Input::get_touchCount(); ++i)
    {
        const VorlaEngine::Touch touch = Input::GetTouch(i);
        if (touch.get_phase() == TouchPhase::Began && OutsideFlickRect(Vector3(touch.get_position())))
        {
            Touching = true;
            return true;
        }
    }
    return false;
}

bool Input2::TouchUp()
{
    if (!Alive(FlickTrans))
    {
        return false;
    }
    for (int32_t i = 0; i < Input::get_touchCount(); ++i)
    {
        const VorlaEngine::Touch touch = Input::GetTouch(i);
        const TouchPhase phase = touch.get_phase();
        // A touch the system cancels counts as lifted too, otherwise Touching would stay set after
        // it.
        if ((phase == TouchPhase::Ended || phase == TouchPhase::Canceled) &&
            OutsideFlickRect(Vector3(touch.get_position())))
        {
            Touching = false;
            return true;
        }
    }
    return false;
}

// Gives the screen position of the first finger that is still down outside the flick area. Zero
// means none was found.
Vector3 Input2::TouchPos() const
{
    if (!Alive(FlickTrans))
    {
        return Vector3::zero();
    }
    for (int32_t i = 0; i < Input::get_touchCount(); ++i)
    {
        const VorlaEngine::Touch touch = Input::GetTouch(i);
        const TouchPhase phase = touch.get_phase();
        const Vector3 screen(touch.get_position());
        if (phase != TouchPhase::Ended && phase != TouchPhase::Canceled && OutsideFlickRect(screen))
        {
            return screen;
        }
    }
    return Vector3::zero();
}

// The right mouse button stands in for the second finger, so the two-touch checks work with a
// mouse as well.
bool Input2::InputTwoTouch()
{
    return Input::GetMouseButton(1) || Input::get_touchCount() > 1;
}

// The moment is found by comparing with the stored count: 1 before and 2 now means down, and in
// InputTwoTouchUp 2 before and 1 now means up.
bool Input2::InputTwoTouchDown() const
{
    return Input::GetMouseButtonDown(1) || (InputTwoTouch() && iOldTouchCount < 2);
}

bool Input2::InputTwoTouchUp() const
{
    return Input::GetMouseButtonUp(1) || (!InputTwoTouch() && iOldTouchCount > 1);
}

// Describes Input2 to the managed runtime. The strings are the names under which members are
// looked up, so renaming a C++ member must not change them; Start and Update are called by the
// engine by name.
struct Input2Class
{
    using I = Input2;

    static Managed::Class* Register()
    {
        return Managed::ClassBuilder<I>(kGameImage, "Game.Scene", "Input2")
            .Parent<VorlaEngine::MonoBehaviour>()
            .Field<&I::AimBorderWidth>("AimBorderWidth")
            .Field<&I::AimBorderTime>("AimBorderTime")
            .Field<&I::DefaultInfoDialogBox>("DefaultInfoDialogBox")
            .Field<&I::PhysObjectMask>("PhysObjectMask")
            .StaticField<I*>("Instance", &I::Instance)
            .Field<&I::SortLayerIDs>("SortLayerIDs")
            .Field<&I::TouchGrab>("TouchGrab")
            .Field<&I::TouchAim>("TouchAim")
            .Field<&I::AimBorderRenderer>("AimBorderRenderer")
            .Field<&I::bAimBordersVisible>("bAimBordersVisible")
            .Field<&I::strDown>("strDown")
            .Field<&I::Touching>("Touching")
            .Field<&I::bOldFlickState>("bOldFlickState")
            .Field<&I::iOldTouchCount>("iOldTouchCount")
            .Field<&I::bPopDown>("bPopDown")
            .StaticField<Vector3>("MouseWorldPosition", &I::MouseWorldPosition)
            .StaticField<Vector3>("OldMouseWorldPosition", &I::OldMouseWorldPosition)
            .Field<&I::vecWorldLastTouch>("vecWorldLastTouch")
            .StaticField<float>("fDragHeight", &I::fDragHeight)
            .Field<&I::aimPos>("aimPos")
            .Field<&I::vecAimBorderMove>("vecAimBorderMove")
            .Field<&I::fAim>("fAim")
            .Field<&I::bLastAimCommand>("bLastAimCommand")
            .Field<&I::bWatchingAimBorders>("bWatchingAimBorders")
            .StaticField<InfoDialog*>("LastInfoDialog", &I::LastInfoDialog)
            .Field<&I::bResetDelta>("bResetDelta")
            .Constructor<&I::Construct>()
            .Method<&I::Start>("Start", Managed::kMethodPrivate)
            .Method<&I::Update>("Update", Managed::kMethodPrivate)
            .Method<&I::ResetTouches>("ResetTouches")
            .Method<&I::SetAimBorderVisibility>("SetAimBorderVisibility")
            .Method<&I::ShowAimBorders>("ShowAimBorders")
            .Method<&I::HaltLateralMovement>("HaltLateralMovement")
            .Method<&I::get_fMouseDelta>("get_fMouseDelta")
            .Register();
    }
};

namespace
{
// Puts the statics back to the values they are defined with above. A new static of Input2 needs a
// line here too, or it keeps its value across a reset.
const GameStaticsReset s_Reset(
    []
    {
        Input2::Instance = nullptr;
        Input2::MouseWorldPosition = Vector3();
        Input2::OldMouseWorldPosition = Vector3();
        Input2::fDragHeight = 0.0f;
        Input2::LastInfoDialog = nullptr;
    });

// Registration happens as a side effect of initialising this constant, before any code looks the
// class up through it.
Managed::Class* const s_Input2 = Input2Class::Register();
} // namespace
} // namespace Game::Scene
