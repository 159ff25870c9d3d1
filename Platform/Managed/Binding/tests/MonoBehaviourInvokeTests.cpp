// Delayed invocations by name reach the script instance of a behaviour through its instance id.
#include "Platform/Managed/Binding/tests/ScriptingTestClasses.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Scripting/DelayedInvoke.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"

#include <gtest/gtest.h>

namespace
{
// Keeps the call scheduled last.
class RecordingScheduler final : public DelayedCallScheduler
{
public:
    // Only stores the call and drops its times, so nothing fires until the test calls the callback
    // itself. A second call would replace the first.
    void Schedule(int32_t objectInstanceID, DelayedInvokeCallback callback, void* userData,
                  DelayedInvokeCleanup cleanup, int32_t, float, float) override
    {
        object = objectInstanceID;
        this->callback = callback;
        this->userData = userData;
        this->cleanup = cleanup;
    }

    // Does nothing on purpose of the test: the stored call stays available after the behaviour is
    // destroyed.
    void Cancel(int32_t, DelayedInvokeCallback, DelayedInvokeMatch, const void*) override {}

    int32_t object = 0;
    DelayedInvokeCallback callback = nullptr;
    void* userData = nullptr;
    DelayedInvokeCleanup cleanup = nullptr;
};
} // namespace

TEST(ScriptBehaviourDelayedInvoke, FiresOnTheInstanceWhileTheBehaviourLives)
{
    RecordingScheduler scheduler;
    SetDelayedCallScheduler(&scheduler);
    Vorla::GameObject& holder = NewGameObjectWithComponents("Holder", true, 0, "Transform", nullptr);
    EngineString error;
    auto* behaviour = static_cast<MonoBehaviour*>(AddComponentWithRequirements(
        holder, MonoBehaviour::kClassID, reinterpret_cast<ScriptingClassPtr>(ScriptingTest::CounterClass()), error));
    ASSERT_NE(behaviour, nullptr) << error.c_str();
    const InstanceID id = behaviour->GetInstanceID();
    auto* counter = reinterpret_cast<ScriptingTest::Counter*>(behaviour->GetInstance());

    InvokeDelayed(id, NewScriptingString("Tick"), 1.0F, 0.0F);
    ASSERT_NE(scheduler.callback, nullptr);
    EXPECT_EQ(scheduler.object, id);
    // The callback receives the instance id and has to find the behaviour from it, then call
    // "Tick" on its script instance.
    scheduler.callback(id, scheduler.userData);
    EXPECT_EQ(counter->m_Count, 10);

    DestroyObjectChecked(behaviour, false);
    // Fires the same call with an id that no longer leads to a behaviour. The count stays at 10,
    // so the script method was not reached.
    scheduler.callback(id, scheduler.userData);
    EXPECT_EQ(counter->m_Count, 10);
    // The recorder never runs the cleanup, so the test does it once, after the last firing,
    // because the callback still needs the user data.
    scheduler.cleanup(scheduler.userData);
    // The scheduler is a local, so the global pointer to it is cleared before the test ends.
    SetDelayedCallScheduler(nullptr);
    DestroyObjectChecked(&holder, false);
}
