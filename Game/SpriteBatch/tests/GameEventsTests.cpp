// The button and elevator events over the runtime's multicast delegates.
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace Game;

// A subscriber that records each alert and may leave the event on its first call.
struct Listener : Managed::Object
{
    int32_t Calls;
    int32_t LastAlert;
    bool LeaveOnCall;
    // The delegate that OnButton last built for this listener. OnButton(Button*, ButtonAlert)
    // hands it to the removal, so it has to be set before an alert arrives with LeaveOnCall true.
    ButtonEventHandler* Self;

    void OnButton(Button*, ButtonAlert alert)
    {
        ++Calls;
        LastAlert = int32_t(alert);
        if (LeaveOnCall)
        {
            // This runs inside RaiseButton, so the handler list changes while the raise is still
            // going through it.
            GameEvents::remove_ButtonHandler(Self);
        }
    }

    void OnElevator(Elevator*) { ++Calls; }
};

// The strings given to Method are the names MethodNamed searches for, so a renamed entry must be
// renamed in the lookups too.
Managed::Class* const s_Listener = Managed::ClassBuilder<Listener>("Assembly-EventsTest.dll", "EventsTest", "Listener")
                                       .Field<&Listener::Calls>("Calls")
                                       .Field<&Listener::LastAlert>("LastAlert")
                                       .Field<&Listener::LeaveOnCall>("LeaveOnCall")
                                       .Field<&Listener::Self>("Self")
                                       .Method<&Listener::OnButton>("OnButton")
                                       .Method<&Listener::OnElevator>("OnElevator")
                                       .Register();

const Managed::Method* MethodNamed(const char* name)
{
    for (const Managed::Method* method : s_Listener->methods)
    {
        if (method->name == name)
        {
            return method;
        }
    }
    return nullptr;
}

// No test sets the counters first: the expected counts rely on a new object's fields starting at
// zero and LeaveOnCall at false.
Listener* NewListener()
{
    return reinterpret_cast<Listener*>(Managed::NewObject(s_Listener));
}

// Builds a new delegate on each call and overwrites Self, so Self matches only the latest one.
ButtonEventHandler* OnButton(Listener* listener)
{
    auto* handler = reinterpret_cast<ButtonEventHandler*>(
        Managed::NewDelegate(Managed::ClassOf<ButtonEventHandler>(), listener, MethodNamed("OnButton")));
    listener->Self = handler;
    return handler;
}

TEST(GameEvents, HandlersRunOncePerCombinationAndSurviveASelfRemoval)
{
    GameEvents::Reset();
    EXPECT_EQ(GameEvents::ButtonHandler, nullptr) << "an empty event is no value";
    // Raising with no subscriber must simply return. The button can be null throughout because the
    // listener never reads it.
    GameEvents::RaiseButton(nullptr, ButtonAlert::Down);

    Listener* twice = NewListener();
    ButtonEventHandler* handler = OnButton(twice);
    ASSERT_NE(handler, nullptr);
    GameEvents::add_ButtonHandler(handler);
    // The same delegate added twice is called twice, so one alert gives 2 calls. One removal takes
    // out a single entry, the next alert brings the total to 3, and the second removal leaves the
    // event null.
    GameEvents::add_ButtonHandler(handler);
    GameEvents::RaiseButton(nullptr, ButtonAlert::Down);
    EXPECT_EQ(twice->Calls, 2);
    EXPECT_EQ(twice->LastAlert, int32_t(ButtonAlert::Down));
    GameEvents::remove_ButtonHandler(handler);
    GameEvents::RaiseButton(nullptr, ButtonAlert::Up);
    EXPECT_EQ(twice->Calls, 3);
    GameEvents::remove_ButtonHandler(handler);
    EXPECT_EQ(GameEvents::ButtonHandler, nullptr);

    // The first handler leaves while the event runs; the one after it still hears this alert.
    Listener* leaver = NewListener();
    leaver->LeaveOnCall = true;
    Listener* stayer = NewListener();
    // The leaver has to be added before the stayer; in the other order the stayer would already
    // have run when the removal happens, and its count would prove nothing.
    GameEvents::add_ButtonHandler(OnButton(leaver));
    GameEvents::add_ButtonHandler(OnButton(stayer));
    GameEvents::RaiseButton(nullptr, ButtonAlert::Down);
    EXPECT_EQ(leaver->Calls, 1);
    EXPECT_EQ(stayer->Calls, 1);
    GameEvents::RaiseButton(nullptr, ButtonAlert::Up);
    EXPECT_EQ(leaver->Calls, 1);
    EXPECT_EQ(stayer->Calls, 2);

    Listener* rules = NewListener();
    GameEvents::add_ElevatorHandler(reinterpret_cast<ElevatorEventHandler*>(
        Managed::NewDelegate(Managed::ClassOf<ElevatorEventHandler>(), rules, MethodNamed("OnElevator"))));
    GameEvents::RaiseElevator(nullptr);
    EXPECT_EQ(rules->Calls, 1);
    // The stayer and the elevator listener are still subscribed here, and the events outlive this
    // test.
    GameEvents::Reset();
}
} // namespace
