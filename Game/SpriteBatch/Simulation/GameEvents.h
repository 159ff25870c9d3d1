#pragma once

#include "Platform/Managed/Delegates.h"

#include <cstdint>

// The game's own callback types, multicast over the runtime's delegates: combining makes a new list,
// so an event raised while a handler removes itself still runs the list it started with. An empty
// event is no value (null).
namespace Game
{
struct Button;
struct Elevator;

enum class ButtonAlert : int32_t
{
    Up = 0,
    Down = 1,
};

// (Button button, ButtonAlert alert)
struct ButtonEventHandler : Managed::Delegate
{
    void Invoke(Button* button, ButtonAlert alert);
};

// (Elevator elevator): an elevator has left the screen.
struct ElevatorEventHandler : Managed::Delegate
{
    void Invoke(Elevator* elevator);
};

// (sender, obj): receivers of the scene-object generation's signals.
struct IOResult : Managed::Delegate
{
    void Invoke(Managed::Object* sender, Managed::Object* obj);
};

// Declared for the pools and tutorials; nothing creates or invokes one.
struct PoolAction : Managed::Delegate
{
};

struct TutorialLoop : Managed::Delegate
{
};

// The static events of the buttons and the elevators, with their add and remove operations.
struct GameEvents
{
    static ButtonEventHandler* ButtonHandler;
    static ElevatorEventHandler* ElevatorHandler;

    static void add_ButtonHandler(ButtonEventHandler* value);
    static void remove_ButtonHandler(ButtonEventHandler* value);
    static void add_ElevatorHandler(ElevatorEventHandler* value);
    static void remove_ElevatorHandler(ElevatorEventHandler* value);

    // Raises the event when it has subscribers.
    static void RaiseButton(Button* button, ButtonAlert alert);
    static void RaiseElevator(Elevator* elevator);

    // Empties both events, as a new session or a test starts.
    static void Reset();

    // A handler that calls the target's own registered OnButtonClick, the one every switchable kind
    // keeps in its own field so that it can leave the event again.
    static ButtonEventHandler* NewButtonHandler(Managed::Object* target);
    // Joins the button event with a new handler kept in `slot`, leaving first with the one the slot
    // held, so an object activated twice is still called once; Leave removes it and clears the slot.
    static void JoinButtonEvent(Managed::Object* target, Managed::Object*& slot);
    static void LeaveButtonEvent(Managed::Object*& slot);
    // The handlers of the button event bound to the target; tests count them after a tear-down.
    static int32_t ButtonHandlersOf(const Managed::Object* target);
    static int32_t ElevatorHandlersOf(const Managed::Object* target);
};
} // namespace Game
