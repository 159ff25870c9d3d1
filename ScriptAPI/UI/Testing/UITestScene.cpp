#include "ScriptAPI/UI/Testing/UITestScene.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/GameCode/BatchDelete.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Platform/InputFeed.h"
#include "Runtime/Platform/MouseEmulation.h"
#include "Runtime/Platform/PlatformEventSink.h"
#include "Runtime/Platform/ScreenManagerIPhone.h"
#include "Runtime/Platform/TouchPool.h"
#include "Runtime/Player/PlayerInit.h"
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Time/TimeManager.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/UIStatics.h"

#include <cstdlib>
#include <utility>

namespace UITesting
{
namespace
{
using VorlaEngine::GameObject;

SteppedClock g_Clock(0.0);
bool g_Booted = false;
std::string g_BootFailure;
std::vector<int> g_ExitStatuses;

void RecordExit(int status)
{
    g_ExitStatuses.push_back(status);
}

// The view the scripted touches land on.
const char g_TouchView = 0;
// The touches fed and not yet ended.
std::vector<PlatformTouch> g_ScreenTouches;

void SetWindow()
{
    // What the view reports after making its surface: the screen's size and the window rectangle.
    SetScreenRenderingSize(UITestScene::kScreenWidth, UITestScene::kScreenHeight);
}

// The booted engine stays up for the whole executable. Once every test ran, its deletion thread is
// stopped before the test main tears the memory manager down: a batch still being freed then would
// free into allocators already retired.
class EngineThreadsEnvironment final : public testing::Environment
{
public:
    void TearDown() override
    {
        if (IsBatchDeleteThreadRunning())
        {
            StopBatchDeleteThread();
        }
    }
};

testing::Environment* const g_EngineThreads = testing::AddGlobalTestEnvironment(new EngineThreadsEnvironment());
} // namespace

void UITestScene::SetUpTestSuite()
{
    if (std::exchange(g_Booted, true))
    {
        return;
    }
    const char* bundle = std::getenv("VORLA_UI_TEST_BUNDLE");
    if (bundle == nullptr)
    {
        g_BootFailure = "VORLA_UI_TEST_BUNDLE is not set";
        return;
    }
    SetProcessExitHook(&RecordExit);
    const std::string text = CaptureReports(
        [bundle]
        {
            RuntimeInitialize();
            VorlaStartEngineNoGraphics(bundle);
            VorlaStartEngineGraphics();
            VorlaLoadFirstScene();
        });
    TimeManager* time = GetTimeManager();
    if (!g_ExitStatuses.empty() || time == nullptr)
    {
        g_BootFailure = "the engine did not start:\n" + text;
        return;
    }
    g_Clock.Install(*time);
    // The shell makes the screen before the engine starts; the headless boot has no shell.
    if (GetScreenManagerPtr() == nullptr)
    {
        InitializeScreenManager();
    }
}

void UITestScene::SetUp()
{
    ASSERT_TRUE(g_BootFailure.empty()) << g_BootFailure;
    VorlaEngine::UI::ResetUIStatics();
    ResetInputFeedForTests();
    ResetTouchPool();
    g_ScreenTouches.clear();
    ResetMouseEmulationForTests();
    SetTouchViewPolicy(&g_TouchView, TouchesInMainView);
    GetInputManager()->ResetInputAxes();
    SetWindow();
}

void UITestScene::TearDown()
{
    for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
    {
        if (VorlaEngine::Object::op_Implicit(*it))
        {
            VorlaEngine::Object::DestroyImmediate(*it);
        }
    }
    m_Made.clear();
    VorlaEngine::UI::ResetUIStatics();
}

void UITestScene::Frame(int32_t count, double dt)
{
    for (int32_t i = 0; i < count; ++i)
    {
        g_Clock.Advance(dt);
        SetWindow();
        GetPlatformEventSink().UpdateInput();
        VorlaRunFrame();
    }
}

GameObject* UITestScene::NewObject(const char* name, GameObject* parent)
{
    auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(object, Managed::NewString(name));
    m_Made.push_back(object);
    if (parent != nullptr)
    {
        object->get_transform()->SetParent(parent->get_transform(), false);
    }
    return object;
}

GameObject* UITestScene::NewRectObject(const char* name, GameObject* parent)
{
    GameObject* object = NewObject(name, nullptr);
    object->AddComponent<VorlaEngine::RectTransform>();
    if (parent != nullptr)
    {
        object->get_transform()->SetParent(parent->get_transform(), false);
    }
    return object;
}

VorlaEngine::Canvas* UITestScene::NewOverlayCanvas(const char* name)
{
    GameObject* object = NewRectObject(name);
    auto* canvas = object->AddComponent<VorlaEngine::Canvas>();
    canvas->set_renderMode(VorlaEngine::RenderMode::ScreenSpaceOverlay);
    return canvas;
}

VorlaEngine::Canvas* UITestScene::NewCameraCanvas(const char* name, VorlaEngine::Camera* camera)
{
    GameObject* object = NewRectObject(name);
    auto* canvas = object->AddComponent<VorlaEngine::Canvas>();
    canvas->set_renderMode(VorlaEngine::RenderMode::ScreenSpaceCamera);
    canvas->set_worldCamera(camera);
    return canvas;
}

VorlaEngine::Camera* UITestScene::NewCamera(const char* name, float depth)
{
    auto* camera = NewObject(name)->AddComponent<VorlaEngine::Camera>();
    camera->set_depth(depth);
    return camera;
}

VorlaEngine::Component* UITestScene::AddComponent(GameObject* object, void* klass)
{
    return object->AddComponent(VorlaEngine::Object::TypeOf(static_cast<Managed::Class*>(klass)));
}

void UITestScene::Touch(int64_t id, TouchPhase phase, float x, float y)
{
    // The platform reports points of the view from its top left; the test scene's view is the main
    // view at the screen's size, so the pool measures the touch back to these pixels.
    const ScreenManager* screen = GetScreenManagerPtr();
    const float width = screen != nullptr ? float(screen->GetWidth()) : float(kScreenWidth);
    const float height = screen != nullptr ? float(screen->GetHeight()) : float(kScreenHeight);
    PlatformTouch touch;
    touch.id = id;
    touch.x = x;
    touch.y = height - y;
    touch.previousX = touch.x;
    touch.previousY = touch.y;
    touch.phase = phase;
    touch.timestamp = g_Clock.Now();
    touch.renderingWidth = width;
    touch.renderingHeight = height;
    touch.view = &g_TouchView;
    // The platform passes every touch still on the screen with each change, so the other fingers
    // are not taken for stale.
    std::erase_if(g_ScreenTouches, [&](const PlatformTouch& held) { return held.id == id; });
    std::vector<PlatformTouch> all = g_ScreenTouches;
    all.push_back(touch);
    ProcessTouchEvent({&touch, 1}, all);
    if (phase != kEnded && phase != kCanceled)
    {
        g_ScreenTouches.push_back(touch);
    }
}

void UITestScene::MousePosition(float x, float y)
{
    FeedPointer(Vector2f(x, y));
}

void UITestScene::MouseButton(int32_t button, bool down)
{
    FeedMouseButton(button, down, 1);
}

void UITestScene::Wheel(float x, float y)
{
    FeedWheel(Vector2f(x, y));
}

void UITestScene::Key(int32_t key, bool down)
{
    FeedKey(key, down, 0);
}

void UITestScene::JoystickAxis(int32_t joystick, int32_t axis, float value)
{
    GetInputManager()->SetJoystickPosition(joystick, axis, value);
}

std::string UITestScene::Logged(const std::function<void()>& action)
{
    return CaptureReports(action);
}

SteppedClock& UITestScene::Clock()
{
    return g_Clock;
}
} // namespace UITesting
