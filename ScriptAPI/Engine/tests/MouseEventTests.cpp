// Mouse messages to scene objects, over test cameras whose camera and GUI-layer calls are test
// natives registered under the camera module's names.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Scripting/Bindings/PendingScriptServices.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/SendMouseEvents.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace EngineAPITest
{
namespace
{
using VorlaEngine::Camera;
using VorlaEngine::CameraClearFlags;
using VorlaEngine::GUIElement;
using VorlaEngine::GUILayer;
using VorlaEngine::SendMouseEvents;

// One string takes the messages of all recorder objects, so the order of its entries is the order
// of delivery across objects. SetUp empties it, and a test empties it again between phases so that
// one comparison covers just the frames since then.
std::string g_MouseLog;

// Records each message as "<object>.<message>;".
class MouseRecorder : public VorlaEngine::MonoBehaviour
{
public:
    // The object's name, not the component, identifies the receiver, so the targets of one test
    // need distinct names.
    void Note(const char* message) { g_MouseLog += Text(get_gameObject()->get_name()) + "." + message + ";"; }

    void OnMouseDown() { Note("down"); }

    void OnMouseDrag() { Note("drag"); }

    void OnMouseUp() { Note("up"); }

    void OnMouseUpAsButton() { Note("click"); }

    void OnMouseEnter() { Note("enter"); }

    void OnMouseOver() { Note("over"); }

    void OnMouseExit() { Note("exit"); }
};

// Registration happens while statics are initialized, before a test runs. Target() passes this
// class to the component creation, which is how the script ends up on the scene objects.
Managed::Class* const s_MouseRecorder = Managed::ClassBuilder<MouseRecorder>("Assembly-CSharp.dll", "", "MouseRecorder")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .Method<&MouseRecorder::OnMouseDown>("OnMouseDown")
                                            .Method<&MouseRecorder::OnMouseDrag>("OnMouseDrag")
                                            .Method<&MouseRecorder::OnMouseUp>("OnMouseUp")
                                            .Method<&MouseRecorder::OnMouseUpAsButton>("OnMouseUpAsButton")
                                            .Method<&MouseRecorder::OnMouseEnter>("OnMouseEnter")
                                            .Method<&MouseRecorder::OnMouseOver>("OnMouseOver")
                                            .Method<&MouseRecorder::OnMouseExit>("OnMouseExit")
                                            .Register();

// What a test camera answers.
struct MouseTestCamera
{
    // The wrapper is the key by which the test natives find this entry again, so it must be the
    // same wrapper the engine code passes as self.
    Camera* camera = nullptr;
    GUILayer* layer = nullptr;
    // The mouse position set in SetUp, (10, 10), lies inside this default rectangle, so a camera
    // takes part unless a test shrinks it.
    VorlaEngine::Rect rect{0.0f, 0.0f, 100.0f, 100.0f};
    int32_t eventMask = -1;
    // With Depth, a camera that hits nothing leaves the hits of earlier cameras alone; a test must
    // choose Skybox to have them cleared.
    CameraClearFlags clearFlags = CameraClearFlags::Depth;
    // A z of 1 makes the expected cast distance the plain clip range: (11 - 1) / 1 = 10.
    VorlaEngine::Vector3 rayDirection{0.0f, 0.0f, 1.0f};
    VorlaEngine::GameObject* hit3D = nullptr;
    VorlaEngine::GameObject* hit2D = nullptr;
    GUIElement* guiHit = nullptr;
    // Stays at -1 until a 3D cast is made through this camera, so -1 after a frame proves that no
    // cast took place.
    float castDistance = -1.0f;
};

// The order of entries is the order in which the cameras are reported, so a camera added later is
// handled as the one in front. Adding an entry may move the others, which ends the life of
// references into the vector.
std::vector<MouseTestCamera> g_MouseCameras;

MouseTestCamera& MouseCameraOf(Camera* camera)
{
    for (MouseTestCamera& entry : g_MouseCameras)
    {
        if (entry.camera == camera)
        {
            return entry;
        }
    }
    // A camera without an entry gets this shared default, so the natives have something to read
    // and MouseTest_RaycastTry something to write. What is written here stays for later lookups.
    static MouseTestCamera none;
    return none;
}

int32_t MouseTest_AllCamerasCount()
{
    return static_cast<int32_t>(g_MouseCameras.size());
}

int32_t MouseTest_GetAllCameras(Managed::ArrayOf<Camera*>* cameras)
{
    // The caller's array decides how many slots are filled. With two cameras and an array of
    // three, the last slot becomes null, while the returned count is still 2.
    for (int32_t i = 0; i < Managed::GetArrayLength(cameras); ++i)
    {
        cameras->Elements()[i] = i < MouseTest_AllCamerasCount() ? g_MouseCameras[size_t(i)].camera : nullptr;
    }
    return MouseTest_AllCamerasCount();
}

void MouseTest_PixelRect(Camera* self, VorlaEngine::Rect* rect)
{
    *rect = MouseCameraOf(self).rect;
}

VorlaEngine::RenderTexture* MouseTest_TargetTexture(Camera*)
{
    // No test camera renders into a texture, so none can be passed over on that account.
    return nullptr;
}

int32_t MouseTest_EventMask(Camera* self)
{
    return MouseCameraOf(self).eventMask;
}

int32_t MouseTest_CullingMask(Camera*)
{
    // All layer bits are set, so a test that narrows the layers does it through eventMask alone.
    return -1;
}

CameraClearFlags MouseTest_ClearFlags(Camera* self)
{
    return MouseCameraOf(self).clearFlags;
}

float MouseTest_NearClipPlane(Camera*)
{
    // Together with the far plane at 11 this gives a clip range of 10, the number behind the
    // distances expected in the ray test.
    return 1.0f;
}

float MouseTest_FarClipPlane(Camera*)
{
    return 11.0f;
}

VorlaEngine::Ray MouseTest_ScreenPointToRay(Camera* self, const VorlaEngine::Vector3* position)
{
    VorlaEngine::Ray ray;
    // The screen point is used unchanged as the origin, with no projection. The tests depend on
    // the direction alone, since the cast natives ignore the ray.
    ray.m_Origin = *position;
    ray.m_Direction = MouseCameraOf(self).rayDirection;
    return ray;
}

VorlaEngine::GameObject* MouseTest_RaycastTry(Camera* self, const VorlaEngine::Ray*, float distance, int32_t)
{
    // The distance is kept for the tests to read; ray and layer mask are ignored. The configured
    // object is hit whenever a cast is made, so a miss with hit3D set means the cast was skipped.
    MouseCameraOf(self).castDistance = distance;
    return MouseCameraOf(self).hit3D;
}

VorlaEngine::GameObject* MouseTest_RaycastTry2D(Camera* self, const VorlaEngine::Ray*, float, int32_t)
{
    // The distance is not recorded here, so castDistance speaks for the 3D cast alone.
    return MouseCameraOf(self).hit2D;
}

GUIElement* MouseTest_HitTest(GUILayer* self, const VorlaEngine::Vector3&)
{
    // The call receives the layer and not its camera, so the entry is found by its layer wrapper.
    for (MouseTestCamera& entry : g_MouseCameras)
    {
        if (entry.layer == self)
        {
            return entry.guiHit;
        }
    }
    return nullptr;
}

// The camera module's real calls are linked too: the fixture puts these in their place before the
// first call resolves them (a resolved call keeps its function for the rest of the run).
void InstallMouseTestCameraCalls()
{
    // The cast to the common function type drops the signature, so the compiler cannot check it:
    // parameters and return type of a native must match the engine's call by hand. The strings
    // must match the declared call names exactly.
    const std::pair<const char*, Managed::InternalCallFunction> calls[] = {
        {"VorlaEngine.Camera::get_allCamerasCount",
         reinterpret_cast<Managed::InternalCallFunction>(&MouseTest_AllCamerasCount)},
        {"VorlaEngine.Camera::GetAllCameras",
         reinterpret_cast<Managed::InternalCallFunction>(&MouseTest_GetAllCameras)},
        {"VorlaEngine.Camera::INTERNAL_get_pixelRect",
         reinterpret_cast<Managed::InternalCallFunction>(&MouseTest_PixelRect)},
        {"VorlaEngine.Camera::get_targetTexture",
         reinterpret_cast<Managed::InternalCallFunction>(&MouseTest_TargetTexture)},
        {"VorlaEngine.Camera::get_eventMask", reinterpret_cast<Managed::InternalCallFunction>(&MouseTest_EventMask)},
        {"VorlaEngine.Camera::get_cullingMask",
         reinterpret_cast<Managed::InternalCallFunction>(&MouseTest_CullingMask)},
        {"VorlaEngine.Camera::get_clearFlags", reinterpret_cast<Managed::InternalCallFunction>(&MouseTest_ClearFlags)},
        {"VorlaEngine.Camera::get_nearClipPlane",
         reinterpret_cast<Managed::InternalCallFunction>(&MouseTest_NearClipPlane)},
        {"VorlaEngine.Camera::get_farClipPlane",
         reinterpret_cast<Managed::InternalCallFunction>(&MouseTest_FarClipPlane)},
        {"VorlaEngine.Camera::INTERNAL_CALL_ScreenPointToRay",
         reinterpret_cast<Managed::InternalCallFunction>(&MouseTest_ScreenPointToRay)},
        {"VorlaEngine.Camera::INTERNAL_CALL_RaycastTry",
         reinterpret_cast<Managed::InternalCallFunction>(&MouseTest_RaycastTry)},
        {"VorlaEngine.Camera::INTERNAL_CALL_RaycastTry2D",
         reinterpret_cast<Managed::InternalCallFunction>(&MouseTest_RaycastTry2D)},
        {"VorlaEngine.GUILayer::INTERNAL_CALL_HitTest",
         reinterpret_cast<Managed::InternalCallFunction>(&MouseTest_HitTest)},
    };
    for (const auto& [name, function] : calls)
    {
        Managed::RegisterInternalCall(name, function);
    }
}

// These IDs tell AddComponentWithRequirements which native component to create; the script class
// argument is then null.
constexpr int32_t kMouseCameraClassID = 20;
constexpr int32_t kMouseGUILayerClassID = 92;
constexpr int32_t kMouseGUITextureClassID = 131;

class MouseMessages : public testing::Test
{
protected:
    void SetUp() override
    {
        g_MouseLog.clear();
        g_MouseCameras.clear();
        InstallMouseTestCameraCalls();
        InstallScriptObjectServices();
        InstallScriptBehaviourCallServices();
        // The manager outlives a test, so it is created once and its state is reset below for each
        // test.
        if (GetInputManager() == nullptr)
        {
            SetManagerBySlot(kInputManagerSlot, CreateManagerFromCode(kInputManagerSlot));
        }
        GetInputManager()->ResetInputAxes();
        GetInputManager()->SetMousePosition(Vector2f(10.0f, 10.0f));
        m_Box = Target("Box");
        m_Ball = Target("Ball");
        m_Panel = Target("Panel");
        // Target() appends the object it makes, so the last entry is the panel here. Another
        // Target() call in between would put the texture on the wrong object.
        Vorla::GameObject& panel = *m_Objects.back();
        EngineString error;
        // The texture component is what gives the panel a GUIElement, which tests return from the
        // layer's hit test through guiHit.
        Vorla::Component* texture = AddComponentWithRequirements(panel, kMouseGUITextureClassID, nullptr, error);
        ASSERT_NE(texture, nullptr) << error.c_str();
        m_PanelElement = reinterpret_cast<GUIElement*>(GetOrCreateScriptingWrapper(texture));
    }

    void TearDown() override
    {
        for (Vorla::GameObject* object : m_Objects)
        {
            DestroyGameObject(*object);
        }
        // The entries hold wrappers of the cameras destroyed above, so they must not reach the
        // next test.
        g_MouseCameras.clear();
        GetInputManager()->ResetInputAxes();
    }

    VorlaEngine::GameObject* Target(const char* name)
    {
        Vorla::GameObject& object = NewGameObjectWithComponents(name, true, 0, "Transform", nullptr);
        // Recording the object before the script is added lets TearDown destroy it even if that
        // step fails.
        m_Objects.push_back(&object);
        EngineString error;
        // A fatal assertion cannot be used in a function that returns a value, so a failure is
        // noted and the test goes on.
        EXPECT_NE(AddComponentWithRequirements(object, ::MonoBehaviour::kClassID,
                                               reinterpret_cast<ScriptingClassPtr>(s_MouseRecorder), error),
                  nullptr)
            << error.c_str();
        return reinterpret_cast<VorlaEngine::GameObject*>(GetOrCreateScriptingWrapper(&object));
    }

    // The returned reference is good until the next AddCamera call. After that, tests reach the
    // entry through g_MouseCameras by index.
    MouseTestCamera& AddCamera(bool withLayer = false)
    {
        Vorla::GameObject& object = NewGameObjectWithComponents("Camera", true, 0, "Transform", nullptr);
        m_Objects.push_back(&object);
        EngineString error;
        Vorla::Component* camera = AddComponentWithRequirements(object, kMouseCameraClassID, nullptr, error);
        EXPECT_NE(camera, nullptr) << error.c_str();
        MouseTestCamera entry;
        entry.camera = reinterpret_cast<Camera*>(GetOrCreateScriptingWrapper(camera));
        if (withLayer)
        {
            Vorla::Component* layer = AddComponentWithRequirements(object, kMouseGUILayerClassID, nullptr, error);
            EXPECT_NE(layer, nullptr) << error.c_str();
            entry.layer = reinterpret_cast<GUILayer*>(GetOrCreateScriptingWrapper(layer));
        }
        g_MouseCameras.push_back(entry);
        return g_MouseCameras.back();
    }

    // One frame of input, then the mouse messages.
    void Frame(bool held, int32_t mouseUsed = 0)
    {
        InputManager& input = *GetInputManager();
        // Ending the previous frame first drops its pressed and released edges. The state set next
        // then counts as this frame's change: held twice in a row gives a down in the first frame
        // and a drag in the second.
        input.InputEndFrame();
        input.SetKeyState(kMouseButton0, held);
        SendMouseEvents::DoSendMouseEvents(mouseUsed, 1);
    }

    // The scene objects made by Target() and AddCamera(), which TearDown destroys.
    std::vector<Vorla::GameObject*> m_Objects;
    VorlaEngine::GameObject* m_Box = nullptr;
    VorlaEngine::GameObject* m_Ball = nullptr;
    VorlaEngine::GameObject* m_Panel = nullptr;
    GUIElement* m_PanelElement = nullptr;
};

// By frame: down, enter, over; then drag, over; then drag, exit once the hit is gone; then up. The
// drag and the up still go to the pressed object although the mouse has left it, and press
// messages come before hover messages.
TEST_F(MouseMessages, LeavingBeforeReleaseGivesNoClickAndReturningGivesOne)
{
    AddCamera().hit3D = m_Box;
    Frame(true);
    Frame(true);
    g_MouseCameras[0].hit3D = nullptr;
    Frame(true);
    Frame(false);
    EXPECT_EQ(g_MouseLog, "Box.down;Box.enter;Box.over;Box.drag;Box.over;Box.drag;Box.exit;Box.up;");

    g_MouseLog.clear();
    // Pressed and released over the same object, so the release adds a click, sent before the up.
    g_MouseCameras[0].hit3D = m_Box;
    Frame(true);
    Frame(false);
    EXPECT_EQ(g_MouseLog, "Box.down;Box.enter;Box.over;Box.click;Box.up;Box.over;");
}

TEST_F(MouseMessages, AMouseUsedByTheGUIExitsTheHitsButKeepsThePress)
{
    AddCamera().hit2D = m_Ball;
    Frame(true);
    // Drops the down, enter and over of the first frame, leaving the two frames in which the GUI
    // uses the mouse.
    g_MouseLog.clear();
    Frame(true, 1);
    Frame(false, 1);
    EXPECT_EQ(g_MouseLog, "Ball.drag;Ball.exit;Ball.up;");
}

// Both cameras see the mouse. While the second has Depth and hits nothing, the box found by the
// first stays hit. With Skybox the same miss removes it, and the box gets its exit.
TEST_F(MouseMessages, ALaterDepthOnlyCameraKeepsTheHitAndASkyboxCameraClearsIt)
{
    AddCamera().hit3D = m_Box;
    MouseTestCamera& front = AddCamera();
    Frame(false);
    EXPECT_EQ(g_MouseLog, "Box.enter;Box.over;");
    g_MouseLog.clear();
    g_MouseCameras[1].clearFlags = CameraClearFlags::Skybox;
    (void)front;
    Frame(false);
    EXPECT_EQ(g_MouseLog, "Box.exit;");
    g_MouseLog.clear();
    // The box already had its exit in the frame before, so only the ball's messages appear.
    g_MouseCameras[1].hit3D = m_Ball;
    Frame(false);
    EXPECT_EQ(g_MouseLog, "Ball.enter;Ball.over;");
}

TEST_F(MouseMessages, AGUILayerMissClearsTheSlotAndAZeroEventMaskOnlyHitTests)
{
    MouseTestCamera& back = AddCamera(true);
    // Set before the second camera is added, because that call may move the entry this reference
    // points to.
    back.guiHit = m_PanelElement;
    back.hit3D = m_Box;
    AddCamera(true).eventMask = 0;
    g_MouseCameras[1].hit3D = m_Ball;
    Frame(false);
    // The front camera's layer misses, so the panel's hit is gone; its zero mask casts nothing.
    EXPECT_EQ(g_MouseLog, "Box.enter;Box.over;");
    g_MouseLog.clear();
    // The GUI hit and the 3D hit are kept apart: the panel enters through the front layer while
    // the box stays hit through the back camera and gets just another over. The panel's messages
    // come first.
    g_MouseCameras[1].guiHit = m_PanelElement;
    Frame(false);
    EXPECT_EQ(g_MouseLog, "Panel.enter;Panel.over;Box.over;");
    // Still the initial value: a zero event mask skipped the cast, although the layer was
    // hit-tested.
    EXPECT_EQ(g_MouseCameras[1].castDistance, -1.0f);
}

TEST_F(MouseMessages, ARayAlongTheScreenPlaneCastsToInfinity)
{
    MouseTestCamera& camera = AddCamera();
    // With z at 0 the ray never reaches the far plane, so the distance has no finite value.
    camera.rayDirection = VorlaEngine::Vector3(1.0f, 0.0f, 0.0f);
    Frame(false);
    EXPECT_TRUE(std::isinf(g_MouseCameras[0].castDistance));
    // The distance is the clip range divided by z, whatever x and y are: 10 / 0.5 = 20.
    g_MouseCameras[0].rayDirection = VorlaEngine::Vector3(0.0f, 0.6f, 0.5f);
    Frame(false);
    EXPECT_FLOAT_EQ(g_MouseCameras[0].castDistance, 20.0f);
}

TEST_F(MouseMessages, TheMouseOutsideACamerasRectangleHitsNothingThroughIt)
{
    MouseTestCamera& camera = AddCamera();
    camera.hit3D = m_Box;
    // The mouse at (10, 10) lies exactly on the upper edges, which count as outside. The box is
    // set as a hit, so a cast through this camera would show up in the log.
    camera.rect = VorlaEngine::Rect(0.0f, 0.0f, 10.0f, 10.0f);
    Frame(true);
    EXPECT_EQ(g_MouseLog, "");
}
} // namespace
} // namespace EngineAPITest
