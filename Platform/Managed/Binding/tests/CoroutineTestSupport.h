#pragma once

// The engine's yield instructions and reflection helper as managed classes, a frame runner over a
// delayed-call manager with a virtual clock, and game objects with script behaviours.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/GameCode/TimeManagerClock.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class DelayedCallManager;
class MonoBehaviour;
struct NativeCoroutine;

namespace Vorla
{
class GameObject;
} // namespace Vorla

namespace CoroutineTest
{
struct WaitForSeconds : Managed::ScriptObject
{
    float m_Seconds;
};

// VorlaEngine.Coroutine, AsyncOperation and WWW: one native pointer first.
struct NativePointerObject : Managed::ScriptObject
{
    void* m_Ptr;
};

Managed::Object* NewWaitForSeconds(float seconds);
Managed::Object* NewWaitForFixedUpdate();
Managed::Object* NewWaitForEndOfFrame();
Managed::Object* NewAsyncOperationObject(void* operation);
Managed::Object* NewWebRequestObject(void* request);

// The calls the managed reflection helper received: "InvokeMember <name>".
struct SetupCoroutine
{
    static void InvokeMember(Managed::Object* behaviour, Managed::String* name, Managed::Object* argument);
};

class FakeClock final : public TimeManagerClock
{
public:
    double GetFixedTime() const override { return time; }

    double GetFrameTime() const override { return time; }

    double GetCurrentTime() const override { return time; }

    int32_t GetFrameCount() const override { return frame; }

    double time = 0.0;
    int32_t frame = 0;
};

// The pass being run, as "<frame> startup|fixed|update|late|end"; "start" or "between" outside.
const std::string& Where();

class CoroutineFixture : public testing::Test
{
public:
    void SetUp() override;
    void TearDown() override;

    Vorla::GameObject& MakeGameObject(const char* name = "Holder", bool active = true);
    MonoBehaviour& AddScript(Vorla::GameObject& gameObject, Managed::Class* klass);
    // The start-up, fixed, update, late-update and end-of-frame passes, then the clock moves on.
    void RunFrame(double frameSeconds = 0.1);
    void RunFrames(int count);
    // Frame 0 at time 0, outside any pass.
    void RestartClock();
    // Keeps the record of a managed coroutine object to let go of it at tear-down, as the managed
    // object's end would.
    ScriptingObjectPtr Handed(ScriptingObjectPtr coroutineObject);

    FakeClock m_Clock;
    DelayedCallManager* m_Delayed = nullptr;
    std::vector<InstanceID> m_Made;
    std::vector<NativeCoroutine*> m_Handed;
};

std::vector<std::string>& Log();
} // namespace CoroutineTest
