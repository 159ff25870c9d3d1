/*
 * Carries button and elevator events from the object that raises them to the subscribed handlers.
 * Subscribing and unsubscribing replace a static handler list; raising takes the current list and
 * calls its Invoke, which packs the arguments and runs the handlers through RaiseList. The second
 * half registers the delegate types and the event class with the managed side during static
 * initialization.
 */
#include "Game/SpriteBatch/GameEvents.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/LevelDevices.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
// Null means that nobody is subscribed, which the raisers check before calling Invoke.
ButtonEventHandler* GameEvents::ButtonHandler = nullptr;
ElevatorEventHandler* GameEvents::ElevatorHandler = nullptr;

namespace
{
// Runs every handler of the list with the arguments; a managed exception passes on to the raiser.
void RaiseList(Managed::Delegate* list, void* const* args, int32_t count)
{
    if (list != nullptr)
    {
        Managed::InvokeDelegate(list, args, count);
    }
}
} // namespace

void ButtonEventHandler::Invoke(Button* button, ButtonAlert alert)
{
    // An object goes in as its own pointer, a value such as the alert as the address of its
    // storage. That address is the parameter's, so it is valid only until this call returns. The
    // count passed on must match the array.
    void* const args[] = {button, &alert};
    RaiseList(this, args, 2);
}

void ElevatorEventHandler::Invoke(Elevator* elevator)
{
    void* const args[] = {elevator};
    RaiseList(this, args, 1);
}

void IOResult::Invoke(Managed::Object* sender, Managed::Object* obj)
{
    void* const args[] = {sender, obj};
    RaiseList(this, args, 2);
}

void GameEvents::add_ButtonHandler(ButtonEventHandler* value)
{
    // The combined list is a result and not a change in place, so it has to be stored back.
    ButtonHandler = reinterpret_cast<ButtonEventHandler*>(Managed::CombineDelegates(ButtonHandler, value));
}

void GameEvents::remove_ButtonHandler(ButtonEventHandler* value)
{
    ButtonHandler = reinterpret_cast<ButtonEventHandler*>(Managed::RemoveDelegate(ButtonHandler, value));
}

void GameEvents::add_ElevatorHandler(ElevatorEventHandler* value)
{
    ElevatorHandler = reinterpret_cast<ElevatorEventHandler*>(Managed::CombineDelegates(ElevatorHandler, value));
}

void GameEvents::remove_ElevatorHandler(ElevatorEventHandler* value)
{
    ElevatorHandler = reinterpret_cast<ElevatorEventHandler*>(Managed::RemoveDelegate(ElevatorHandler, value));
}

void GameEvents::RaiseButton(Button* button, ButtonAlert alert)
{
    // The list in hand stays whole even when a handler removes itself meanwhile.
    ButtonEventHandler* list = ButtonHandler;
    if (list != nullptr)
    {
        list->Invoke(button, alert);
    }
}

void GameEvents::RaiseElevator(Elevator* elevator)
{
    // Read once into a local, so handlers that subscribe or unsubscribe during the call do not
    // affect this round.
    ElevatorEventHandler* list = ElevatorHandler;
    if (list != nullptr)
    {
        list->Invoke(elevator);
    }
}

// Drops every subscriber of both events at once; a raise already under way still finishes with the
// list it holds.
void GameEvents::Reset()
{
    ButtonHandler = nullptr;
    ElevatorHandler = nullptr;
}

namespace
{
// The literal fields are registered by address, so the values need static storage. The indexes
// used below must follow this order.
ButtonAlert s_Alerts[] = {ButtonAlert::Up, ButtonAlert::Down};
constexpr uint32_t kMember = Managed::kFieldPublic | Managed::kFieldLiteral;

Managed::Class* const s_ButtonAlert = Managed::ClassBuilder<ButtonAlert>(kGameImage, "Game", "ButtonAlert")
                                          .StaticField<ButtonAlert>("Up", &s_Alerts[0], kMember)
                                          .StaticField<ButtonAlert>("Down", &s_Alerts[1], kMember)
                                          .Register();

// The type slots mirror the parameters of Invoke in number and order; change both together. The
// same initializer fills the class holder.
Managed::Class* const s_ButtonEventHandler = Managed::ClassHolder<ButtonEventHandler>::klass =
    Managed::RegisterDelegate(kGameImage, "Game", "ButtonEventHandler",
                              {Managed::TypeSlot<Button*>(), Managed::TypeSlot<ButtonAlert>()});
Managed::Class* const s_ElevatorEventHandler = Managed::ClassHolder<ElevatorEventHandler>::klass =
    Managed::RegisterDelegate(kGameImage, "Game", "ElevatorEventHandler", {Managed::TypeSlot<Elevator*>()});
Managed::Class* const s_IOResult = Managed::ClassHolder<IOResult>::klass = Managed::RegisterDelegate(
    kGameImage, "Game", "IOResult",
    {Managed::TypeSlot<Managed::ScriptObject*>(), Managed::TypeSlot<Managed::ScriptObject*>()});
Managed::Class* const s_PoolAction = Managed::ClassHolder<PoolAction>::klass =
    Managed::RegisterDelegate(kGameImage, "Game", "PoolAction", {});
Managed::Class* const s_TutorialLoop = Managed::ClassHolder<TutorialLoop>::klass =
    Managed::RegisterDelegate(kGameImage, "Game", "TutorialLoop", {}, Managed::TypeSlot<Managed::ScriptObject*>());

// Only the add and remove methods are registered, and the lists are private; raising and resetting
// are not exposed here.
Managed::Class* const s_GameEvents =
    Managed::ClassBuilder<GameEvents>(kGameImage, "Game", "GameEvents")
        .StaticClass()
        .StaticField<ButtonEventHandler*>("ButtonHandler", &GameEvents::ButtonHandler, Managed::kFieldPrivate)
        .StaticField<ElevatorEventHandler*>("ElevatorHandler", &GameEvents::ElevatorHandler, Managed::kFieldPrivate)
        .Method<&GameEvents::add_ButtonHandler>("add_ButtonHandler")
        .Method<&GameEvents::remove_ButtonHandler>("remove_ButtonHandler")
        .Method<&GameEvents::add_ElevatorHandler>("add_ElevatorHandler")
        .Method<&GameEvents::remove_ElevatorHandler>("remove_ElevatorHandler")
        .Register();
} // namespace
} // namespace Game
