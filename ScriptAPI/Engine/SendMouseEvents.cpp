/*
 * Finds what lies under the mouse in three independent slots and turns the changes since the
 * previous call into mouse messages. DoSendMouseEvents empties m_CurrentHit, lets each eligible
 * camera write its hits there, then passes each slot to SendEvents. That compares the hit with
 * m_LastHit for hovering and with m_MouseDownHit for pressing, and updates both. Cameras are
 * visited in the order GetAllCameras gives, so a later camera's hit replaces an earlier one's. The
 * arrays are static and carry the state from one frame to the next.
 */
#include "ScriptAPI/Engine/SendMouseEvents.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Mathf.h"

#include <cmath>
#include <limits>

namespace VorlaEngine
{
using HitInfo = SendMouseEvents::HitInfo;

Managed::ArrayOf<HitInfo>* SendMouseEvents::m_LastHit = nullptr;
Managed::ArrayOf<HitInfo>* SendMouseEvents::m_MouseDownHit = nullptr;
Managed::ArrayOf<HitInfo>* SendMouseEvents::m_CurrentHit = nullptr;
Managed::ArrayOf<Camera*>* SendMouseEvents::m_Cameras = nullptr;

namespace
{
// The messages, each a parameterless method a behaviour may define.
constexpr const char* kMouseDown = "OnMouseDown";
constexpr const char* kMouseDrag = "OnMouseDrag";
constexpr const char* kMouseUpAsButton = "OnMouseUpAsButton";
constexpr const char* kMouseUp = "OnMouseUp";
constexpr const char* kMouseOver = "OnMouseOver";
constexpr const char* kMouseExit = "OnMouseExit";
constexpr const char* kMouseEnter = "OnMouseEnter";

// One slot for each m_HitIndex constant, 0 to 2. The array lengths and both slot loops depend on
// it, so another index needs a larger count.
constexpr int32_t kMouseHitSlots = 3;

Managed::ArrayOf<HitInfo>* NewHitArray()
{
    return reinterpret_cast<Managed::ArrayOf<HitInfo>*>(Managed::NewArray(Managed::ClassOf<HitInfo>(), kMouseHitSlots));
}

// The type initializer's arrays, made on first use.
void EnsureHitArrays()
{
    // One test stands for all three arrays, since they are made together.
    if (SendMouseEvents::m_LastHit == nullptr)
    {
        SendMouseEvents::m_LastHit = NewHitArray();
        SendMouseEvents::m_MouseDownHit = NewHitArray();
        SendMouseEvents::m_CurrentHit = NewHitArray();
    }
}

// Returns a reference into the array's own storage, so assigning to the result changes the stored
// entry.
HitInfo& HitAt(Managed::ArrayOf<HitInfo>* hits, int32_t i)
{
    return hits->Elements()[i];
}

void SendHitMessage(HitInfo& hit, const char* name)
{
    hit.SendMessage(Managed::InternString(name));
}

// The 3D and 2D casts: a hit takes the slot; a miss clears it only for a camera that clears to the
// skybox or a solid colour, so a depth-only camera in front keeps what the one behind found.
void CastIntoSlot(int32_t slot, GameObject* hitObject, Camera* camera, CameraClearFlags clearFlags)
{
    if (hitObject != nullptr)
    {
        HitAt(SendMouseEvents::m_CurrentHit, slot) = HitInfo{hitObject, camera};
    }
    else if (clearFlags == CameraClearFlags::Skybox || clearFlags == CameraClearFlags::SolidColor)
    {
        HitAt(SendMouseEvents::m_CurrentHit, slot) = HitInfo{};
    }
}

void HitTestCamera(Camera* camera, const Vector3& mousePosition)
{
    // The GUI test comes before the event mask check, so a camera with an event mask of 0 can
    // still report a GUI hit.
    if (auto* layer = static_cast<GUILayer*>(camera->GetComponent(Object::TypeOf(Managed::ClassOf<GUILayer>()))))
    {
        GUIElement* element = layer->HitTest(mousePosition);
        // Unlike the casts, a GUI miss empties the slot whatever the camera's clear flags are. A
        // camera without a GUI layer leaves the slot as it was.
        HitAt(SendMouseEvents::m_CurrentHit, SendMouseEvents::m_HitIndexGUI) =
            element != nullptr ? HitInfo{element->get_gameObject(), camera} : HitInfo{};
    }
    const int32_t eventMask = camera->get_eventMask();
    if (eventMask == 0)
    {
        return;
    }
    const Ray ray = camera->ScreenPointToRay(mousePosition);
    const float dz = ray.m_Direction.z;
    // The cast length is the depth between the clip planes divided by the ray's z part: planes at
    // 1 and 101 with dz 0.5 give 200. The absolute value keeps it positive for a negative dz, and
    // a dz near zero gives infinity instead of a division by almost nothing.
    const float distance = Mathf::Approximately(0.0f, dz)
                               ? std::numeric_limits<float>::infinity()
                               : std::fabs((camera->get_farClipPlane() - camera->get_nearClipPlane()) / dz);
    // A layer must be in both masks to be hit: 0b0110 and 0b0011 leave 0b0010.
    const int32_t mask = camera->get_cullingMask() & eventMask;
    const CameraClearFlags clearFlags = camera->get_clearFlags();
    CastIntoSlot(SendMouseEvents::m_HitIndexPhysics3D, camera->RaycastTry(ray, distance, mask), camera, clearFlags);
    CastIntoSlot(SendMouseEvents::m_HitIndexPhysics2D, camera->RaycastTry2D(ray, distance, mask), camera, clearFlags);
}
} // namespace

void HitInfo::SendMessage(Managed::String* name)
{
    // This looks at the raw pointer, while op_Implicit uses the engine's equality. SendEvents
    // therefore tests op_Implicit before it sends.
    if (target == nullptr)
    {
        Managed::RaiseNullReference();
    }
    target->SendMessage(name, nullptr, SendMessageOptions::DontRequireReceiver);
}

bool HitInfo::Compare(HitInfo lhs, HitInfo rhs)
{
    // Two empty hits are equal, so a mouse that stays over nothing causes no exit or enter. The
    // camera counts too: the same object seen through another camera is a different hit.
    return Object::op_Equality(lhs.target, rhs.target) && Object::op_Equality(lhs.camera, rhs.camera);
}

bool HitInfo::op_Implicit(HitInfo exists)
{
    return Object::op_Inequality(exists.target, nullptr) && Object::op_Inequality(exists.camera, nullptr);
}

void SendMouseEvents::DoSendMouseEvents(int32_t mouseUsed, int32_t skipRTCameras)
{
    EnsureHitArrays();
    const Vector3 mousePosition = Input::get_mousePosition();
    const int32_t count = Camera::get_allCamerasCount();
    if (m_Cameras == nullptr || Managed::GetArrayLength(m_Cameras) != count)
    {
        m_Cameras = reinterpret_cast<Managed::ArrayOf<Camera*>*>(Managed::NewArray(Managed::ClassOf<Camera>(), count));
    }
    Camera::GetAllCameras(m_Cameras);
    // Emptied before the cameras run, because a cast that misses through a depth-only camera
    // leaves its slot alone and would otherwise keep the previous frame's hit.
    for (int32_t i = 0; i < kMouseHitSlots; ++i)
    {
        HitAt(m_CurrentHit, i) = HitInfo{};
    }
    // When the mouse is already used, no camera is tested and the slots stay empty. SendEvents
    // still runs, so a hovered object gets its exit and a pressed one its drag or release, but no
    // click.
    if (mouseUsed == 0)
    {
        for (int32_t i = 0; i < Managed::GetArrayLength(m_Cameras); ++i)
        {
            Camera* camera = m_Cameras->Elements()[i];
            if (!Object::op_Implicit(camera) || (skipRTCameras != 0 && camera->get_targetTexture() != nullptr))
            {
                continue;
            }
            // A camera whose screen area does not contain the mouse is skipped whole: it neither
            // sets a slot nor clears one.
            if (!camera->get_pixelRect().Contains(mousePosition))
            {
                continue;
            }
            HitTestCamera(camera, mousePosition);
        }
    }
    // Sent after all cameras have run, so an object that a later camera replaced in its slot gets
    // no enter or over message.
    for (int32_t i = 0; i < kMouseHitSlots; ++i)
    {
        SendEvents(i, HitAt(m_CurrentHit, i));
    }
}

// The press part runs first, then the hover part, independently of each other. Press on A, then
// move to B with the button held: A gets drag and exit, B gets enter and over. Releasing over B
// then sends up to A without a click, and over to B.
void SendMouseEvents::SendEvents(int32_t i, HitInfo hit)
{
    EnsureHitArrays();
    const bool down = Input::GetMouseButtonDown(0);
    const bool held = Input::GetMouseButton(0);
    // A reference, so the assignments below change the stored press that later frames read.
    HitInfo& pressed = HitAt(m_MouseDownHit, i);
    // The frame of the press sends down but no drag; drag begins with the next frame that finds
    // the button still held.
    if (down)
    {
        if (HitInfo::op_Implicit(hit))
        {
            pressed = hit;
            SendHitMessage(pressed, kMouseDown);
        }
    }
    else if (!held)
    {
        if (HitInfo::op_Implicit(pressed))
        {
            // The click goes out before the up message, and needs the mouse to be over the pressed
            // object through the same camera. The up message is sent wherever the mouse is now.
            if (HitInfo::Compare(hit, pressed))
            {
                SendHitMessage(pressed, kMouseUpAsButton);
            }
            SendHitMessage(pressed, kMouseUp);
            // Forgets the press; otherwise each later frame with the button up would send the up
            // message again.
            pressed = HitInfo{};
        }
    }
    else if (HitInfo::op_Implicit(pressed))
    {
        SendHitMessage(pressed, kMouseDrag);
    }

    HitInfo& last = HitAt(m_LastHit, i);
    if (HitInfo::Compare(hit, last))
    {
        if (HitInfo::op_Implicit(hit))
        {
            SendHitMessage(hit, kMouseOver);
        }
    }
    else
    {
        // The old object's exit precedes the new one's enter. An object destroyed since the last
        // frame fails this test and gets no exit.
        if (HitInfo::op_Implicit(last))
        {
            SendHitMessage(last, kMouseExit);
        }
        if (HitInfo::op_Implicit(hit))
        {
            SendHitMessage(hit, kMouseEnter);
            SendHitMessage(hit, kMouseOver);
        }
    }
    // Stored even when empty, so that coming back to the same object later counts as a new enter.
    HitAt(m_LastHit, i) = hit;
}

namespace
{
using S = SendMouseEvents;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;

Managed::Class* const s_HitInfo = Managed::ClassBuilder<HitInfo>(kEngineImage, "VorlaEngine", "SendMouseEvents/HitInfo")
                                      .Field<&HitInfo::target>("target")
                                      .Field<&HitInfo::camera>("camera")
                                      .Method<&HitInfo::SendMessage>("SendMessage")
                                      .Method<&HitInfo::Compare>("Compare")
                                      .Method<&HitInfo::op_Implicit>("op_Implicit")
                                      .Register();

// The static fields are registered with the addresses of the C++ members, so both sides name the
// same storage.
Managed::Class* const s_SendMouseEvents =
    Managed::ClassBuilder<S>(kEngineImage, "VorlaEngine", "SendMouseEvents")
        .StaticClass()
        .StaticField<Managed::ArrayOf<HitInfo>*>("m_LastHit", &S::m_LastHit, kPrivate)
        .StaticField<Managed::ArrayOf<HitInfo>*>("m_MouseDownHit", &S::m_MouseDownHit, kPrivate)
        .StaticField<Managed::ArrayOf<HitInfo>*>("m_CurrentHit", &S::m_CurrentHit, kPrivate)
        .StaticField<Managed::ArrayOf<Camera*>*>("m_Cameras", &S::m_Cameras, kPrivate)
        .Method<&S::DoSendMouseEvents>("DoSendMouseEvents", Managed::kMethodPrivate)
        .Method<&S::SendEvents>("SendEvents", Managed::kMethodPrivate)
        .Register();
} // namespace
} // namespace VorlaEngine
