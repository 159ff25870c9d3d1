#pragma once

// Script behaviours whose OnGUI runs C++ test code, a tiny button over the GUI state, and a fixture
// that brings the GUI manager and state up for each test.
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Math/Rect.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class GUIState;
class InputEvent;
class MonoBehaviour;

namespace Managed
{
struct Object;
} // namespace Managed

namespace Vorla
{
class GameObject;
} // namespace Vorla

namespace IMGUITest
{
// What the OnGUI code of the test behaviours saw: "name:type", one line per call.
std::vector<std::string>& GUILog();

// A button in the way native controls work: a press inside makes it hot and uses the event, the
// release of the hot button uses it and clicks. Answers whether it clicked.
bool Button(GUIState& state, const Rectf& rect, int32_t hint = 1);

// Frees the native styles of a script-side skin's built-in fields and of its custom styles now:
// the collector may never run their finalizers before the test program ends.
void FreeSkinStyles(Managed::Object* skin);

// Queues the events and lets the GUI manager process them.
void Dispatch(std::initializer_list<InputEvent> events);

// A queued input record.
InputEvent MakeEvent(int64_t type, float x, float y);

class GUITest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new active game object with one GUI behaviour whose OnGUI logs its name and event type,
    // then runs `code` (none: nothing more).
    MonoBehaviour& AddGUIBehaviour(const std::string& name, std::function<void(GUIState&)> code = {});
    // Its OnGUI code from now on.
    void SetGUICode(MonoBehaviour& behaviour, std::function<void(GUIState&)> code);
    void DestroyBehaviour(MonoBehaviour& behaviour);

private:
    std::vector<Vorla::GameObject*> m_GameObjects;
};
} // namespace IMGUITest
