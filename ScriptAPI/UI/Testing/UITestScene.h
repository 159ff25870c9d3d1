#pragma once

// The UI toolkit's test scene. The engine boots once per test process, headless on the recording
// device, from a data folder the data builder wrote before the tests (VORLA_UI_TEST_BUNDLE names
// it), with both script images loaded; its time runs on one stepped clock, so frames of 1/60 s are
// 1/60 s of scaled and unscaled time. Each test starts with the toolkit's statics reset and the
// screen's size and the window rectangle set to 1280 by 720; the objects it made are destroyed after it. Frame() runs
// one player-loop frame: the scripts' update and late update, then the canvas will-render notification.
#include "Platform/Managed/ClassBuilder.h"
#include "Runtime/Time/SteppedClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace VorlaEngine
{
class Camera;
class Canvas;
class Component;
class GameObject;
} // namespace VorlaEngine

namespace UITesting
{
class UITestScene : public testing::Test
{
public:
    static constexpr int32_t kScreenWidth = 1280;
    static constexpr int32_t kScreenHeight = 720;

    // Touch phases as the platform reports them.
    enum TouchPhase : int32_t
    {
        kBegan = 0,
        kMoved = 1,
        kStationary = 2,
        kEnded = 3,
        kCanceled = 4,
    };

protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Advances the clock by `dt`, closes the input frame as the repaint does, and runs one player-loop
    // frame, `count` times.
    void Frame(int32_t count = 1, double dt = 1.0 / 60.0);

    // A new game object with a transform (a rect transform for the rect form), under `parent`
    // when one is given; destroyed after the test.
    VorlaEngine::GameObject* NewObject(const char* name, VorlaEngine::GameObject* parent = nullptr);
    VorlaEngine::GameObject* NewRectObject(const char* name, VorlaEngine::GameObject* parent = nullptr);
    // A canvas object drawn over the screen, or through `camera`.
    VorlaEngine::Canvas* NewOverlayCanvas(const char* name);
    VorlaEngine::Canvas* NewCameraCanvas(const char* name, VorlaEngine::Camera* camera);
    VorlaEngine::Camera* NewCamera(const char* name, float depth);

    template <class T>
    T* Add(VorlaEngine::GameObject* object)
    {
        return static_cast<T*>(AddComponent(object, ClassOfComponent<T>()));
    }

    // Scripted input for the next frame: touches (a finger id per touch), the mouse, the wheel and
    // keys, in screen pixels with the origin at the bottom left. A joystick axis (joystick 1 to 11,
    // axis 0 to 19) holds its value until set again; the default "Horizontal" and "Vertical" axes
    // read axes 0 and 1 (the latter inverted) besides their keys. While the input manager simulates
    // the mouse with touches (its default), the left button follows the touches and MouseButton(0)
    // is ignored, as on the device.
    void Touch(int64_t id, TouchPhase phase, float x, float y);
    void MousePosition(float x, float y);
    void MouseButton(int32_t button, bool down);
    void Wheel(float x, float y);
    void Key(int32_t key, bool down);
    void JoystickAxis(int32_t joystick, int32_t axis, float value);

    // The console text that the action's reports wrote.
    static std::string Logged(const std::function<void()>& action);

    SteppedClock& Clock();

private:
    template <class T>
    static void* ClassOfComponent();
    VorlaEngine::Component* AddComponent(VorlaEngine::GameObject* object, void* klass);

    std::vector<VorlaEngine::GameObject*> m_Made;
};

template <class T>
void* UITestScene::ClassOfComponent()
{
    return Managed::ClassOf<T>();
}
} // namespace UITesting
