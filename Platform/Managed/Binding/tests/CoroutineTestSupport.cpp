#include "Platform/Managed/Binding/tests/CoroutineTestSupport.h"

#include "Platform/Managed/Binding/tests/MonoBehaviourTestSupport.h"
#include "Platform/Managed/Binding/tests/ScriptingTestSupport.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoBehaviourServices.h"
#include "Runtime/Scripting/ScriptingAPI.h"

namespace CoroutineTest
{
namespace
{
using Managed::ClassBuilder;

struct Instruction : Managed::ScriptObject
{
};

struct WaitForFixedUpdate : Instruction
{
};

struct WaitForEndOfFrame : Instruction
{
};

// Holds "start" before the first frame, frame number plus pass name during a pass, and "between"
// after a frame.
std::string g_Where = "start";

// Statics in one file are initialised from top to bottom, so this class is registered before those
// below that name Instruction as their parent. Keep it first.
Managed::Class* const s_Instruction =
    ClassBuilder<Instruction>("VorlaEngine.dll", "VorlaEngine", "YieldInstruction").Register();
Managed::Class* const s_WaitForSeconds =
    ClassBuilder<WaitForSeconds>("VorlaEngine.dll", "VorlaEngine", "WaitForSeconds")
        .Parent<Instruction>()
        .Field<&WaitForSeconds::m_Seconds>("m_Seconds", Managed::kFieldPrivate)
        .Register();
Managed::Class* const s_WaitForFixedUpdate =
    ClassBuilder<WaitForFixedUpdate>("VorlaEngine.dll", "VorlaEngine", "WaitForFixedUpdate")
        .Parent<Instruction>()
        .Register();
Managed::Class* const s_WaitForEndOfFrame =
    ClassBuilder<WaitForEndOfFrame>("VorlaEngine.dll", "VorlaEngine", "WaitForEndOfFrame")
        .Parent<Instruction>()
        .Register();

// The C++ base supplies m_Ptr, while the managed parent is set separately by Parent<Instruction>()
// at registration. The two hierarchies need not agree.
struct CoroutineObject : NativePointerObject
{
};

struct AsyncOperationObject : NativePointerObject
{
};

struct WebRequestObject : NativePointerObject
{
};

Managed::Class* const s_Coroutine = ClassBuilder<CoroutineObject>("VorlaEngine.dll", "VorlaEngine", "Coroutine")
                                        .Parent<Instruction>()
                                        .Field<&CoroutineObject::m_Ptr>("m_Ptr", Managed::kFieldPrivate)
                                        .Register();
Managed::Class* const s_AsyncOperation =
    ClassBuilder<AsyncOperationObject>("VorlaEngine.dll", "VorlaEngine", "AsyncOperation")
        .Parent<Instruction>()
        .Field<&AsyncOperationObject::m_Ptr>("m_Ptr", Managed::kFieldPrivate)
        .Register();
// Registered without the Instruction parent, so unlike the other waitable classes here it is not a
// YieldInstruction. Its pointer field also has another managed name, m_WWW, for the same C++
// member.
Managed::Class* const s_WWW = ClassBuilder<WebRequestObject>("VorlaEngine.dll", "VorlaEngine", "WWW")
                                  .Field<&WebRequestObject::m_Ptr>("m_WWW", Managed::kFieldPrivate)
                                  .Register();
Managed::Class* const s_SetupCoroutine =
    ClassBuilder<SetupCoroutine>("VorlaEngine.dll", "VorlaEngine", "SetupCoroutine")
        .Method<&SetupCoroutine::InvokeMember>("InvokeMember")
        .Register();

// Use it only with classes registered from a NativePointerObject struct, because the cast is
// unchecked and m_Ptr would otherwise be written over something else. The pointer is stored as
// given.
Managed::Object* NewWithPointer(Managed::Class* klass, void* pointer)
{
    auto* object = reinterpret_cast<NativePointerObject*>(Managed::NewObject(klass));
    object->m_Ptr = pointer;
    return reinterpret_cast<Managed::Object*>(object);
}
} // namespace

Managed::Object* NewWaitForSeconds(float seconds)
{
    auto* wait = reinterpret_cast<WaitForSeconds*>(Managed::NewObject(s_WaitForSeconds));
    wait->m_Seconds = seconds;
    return reinterpret_cast<Managed::Object*>(wait);
}

Managed::Object* NewWaitForFixedUpdate()
{
    return Managed::NewObject(s_WaitForFixedUpdate);
}

Managed::Object* NewWaitForEndOfFrame()
{
    return Managed::NewObject(s_WaitForEndOfFrame);
}

Managed::Object* NewAsyncOperationObject(void* operation)
{
    return NewWithPointer(s_AsyncOperation, operation);
}

Managed::Object* NewWebRequestObject(void* request)
{
    return NewWithPointer(s_WWW, request);
}

// Records just the member name, so a test sees "InvokeMember Foo" in the log for a call with the
// name Foo. The other two arguments are ignored and nothing is really invoked.
void SetupCoroutine::InvokeMember(Managed::Object*, Managed::String* name, Managed::Object*)
{
    Log().push_back("InvokeMember " +
                    std::string(ScriptingStringToEngineString(reinterpret_cast<ScriptingStringPtr>(name)).c_str()));
}

const std::string& Where()
{
    return g_Where;
}

// Shares the script component tests' call log, so coroutine entries and script callbacks appear in
// one list in the order they happened.
std::vector<std::string>& Log()
{
    return ScriptComponentTest::CallLog();
}

// Resets the log and label, which are shared between tests, then puts the clock and manager in
// place before a test can start a coroutine.
void CoroutineFixture::SetUp()
{
    Log().clear();
    g_Where = "start";
    SetTimeManagerClock(&m_Clock);
    m_Delayed = static_cast<DelayedCallManager*>(CreateObjectByClassID(DelayedCallManager::kClassID, 0, kMemDefault));
    SetDelayedCallManager(m_Delayed);
    InstallCoroutineServices();
}

// Game objects go first, while the manager and clock are still installed for whatever their
// destruction calls. The handed references follow, and the globals are taken down last.
void CoroutineFixture::TearDown()
{
    {
        ScriptingTest::LogCapture quiet;
        for (InstanceID id : m_Made)
        {
            // Looked up by ID because the test may have destroyed the object itself; a stored
            // pointer would then dangle, while a missing ID is just skipped.
            if (Object* object = FindLoadedObject(id))
            {
                DestroyObjectChecked(object, true);
            }
        }
    }
    m_Made.clear();
    for (NativeCoroutine* coroutine : m_Handed)
    {
        NativeCoroutine::ReleaseFromScript(coroutine);
    }
    m_Handed.clear();
    // The global is cleared before the manager is deleted, so it never points to a dead object.
    // The clock is unset for the same reason, as it is a member of this fixture.
    SetDelayedCallManager(nullptr);
    DeleteObjectNow(m_Delayed);
    SetTimeManagerClock(nullptr);
}

Vorla::GameObject& CoroutineFixture::MakeGameObject(const char* name, bool active)
{
    Vorla::GameObject& gameObject = NewGameObjectWithComponents(name, active, 0, "Transform", nullptr);
    m_Made.push_back(gameObject.GetInstanceID());
    return gameObject;
}

MonoBehaviour& CoroutineFixture::AddScript(Vorla::GameObject& gameObject, Managed::Class* klass)
{
    EngineString error;
    Vorla::Component* added =
        AddComponentWithRequirements(gameObject, MonoBehaviour::kClassID, ScriptingTest::ToScripting(klass), error);
    EXPECT_NE(added, nullptr) << error.c_str();
    return *static_cast<MonoBehaviour*>(added);
}

// Frame 3 runs under the labels "3 startup", "3 fixed", "3 update", "3 late" and "3 end", in that
// order.
void CoroutineFixture::RunFrame(double frameSeconds)
{
    const std::string frame = std::to_string(m_Clock.frame);
    // Update and late use the same mode, so the manager gets two dynamic passes per frame and only
    // the label tells them apart.
    const std::pair<const char*, int32_t> passes[] = {
        {" startup", kRunStartupFrame},  {" fixed", kRunFixedFrameRate}, {" update", kRunDynamicFrameRate},
        {" late", kRunDynamicFrameRate}, {" end", kEndOfFrame},
    };
    for (const auto& [name, mode] : passes)
    {
        g_Where = frame + name;
        m_Delayed->Update(mode);
    }
    g_Where = "between";
    // The clock moves after the last pass, so all five see the same frame and time. From zero with
    // 0.5 seconds per frame, the first frame runs at 0 and the second at 0.5.
    m_Clock.frame += 1;
    m_Clock.time += frameSeconds;
}

// Notes the coroutine's reference for release in TearDown and returns its argument, so it can wrap
// the call that produced the object. Each call adds one release, so wrap an object once per
// reference held. An object without a coroutine adds nothing.
ScriptingObjectPtr CoroutineFixture::Handed(ScriptingObjectPtr coroutineObject)
{
    if (NativeCoroutine* coroutine = GetCoroutineOfObject(coroutineObject))
    {
        m_Handed.push_back(coroutine);
    }
    return coroutineObject;
}

// Resets the clock and label only; objects, handed references and calls already queued in the
// manager stay as they are.
void CoroutineFixture::RestartClock()
{
    m_Clock.frame = 0;
    m_Clock.time = 0.0;
    g_Where = "start";
}

void CoroutineFixture::RunFrames(int count)
{
    for (int i = 0; i < count; ++i)
    {
        RunFrame();
    }
}
} // namespace CoroutineTest
