/*
 * Keeps two static multicast delegate lists, one for buttons and one for elevators, and carries a
 * raised event to the handlers bound to it. Subscribers are combined into or removed from a list,
 * and a raise hands the current list to its typed Invoke, which packs the arguments for the shared
 * RaiseList. An object can join the button event through a slot it owns, which holds the delegate
 * needed to leave again. Static initialisers register the delegate types and the event accessors
 * with the managed runtime.
 */
#include "Game/SpriteBatch/Simulation/GameEvents.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"

namespace Game
{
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
    // Arguments travel as an array of pointers: an object reference goes in as it is, a value such
    // as the enum by its address. That address is the parameter's own, so it is valid only until
    // Invoke returns.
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
    // The combined list comes back as the result, so it must be stored or the new handler is lost.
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
    // Read once into a local, as a handler may change ElevatorHandler while the list runs.
    ElevatorEventHandler* list = ElevatorHandler;
    if (list != nullptr)
    {
        list->Invoke(elevator);
    }
}

ButtonEventHandler* GameEvents::NewButtonHandler(Managed::Object* target)
{
    // Searches from the target's own class up through its parents, so a method registered by a
    // derived class is found before one of the same name in its base.
    for (Managed::Class* klass = Managed::GetObjectClass(target); klass != nullptr; klass = klass->parent)
    {
        for (const Managed::Method* method : klass->methods)
        {
            // Matched by registered name alone; the parameters are not compared.
            if (method->name == "OnButtonClick")
            {
                return reinterpret_cast<ButtonEventHandler*>(
                    Managed::NewDelegate(Managed::ClassOf<ButtonEventHandler>(), target, method));
            }
        }
    }
    // No class in the chain registers the method, and JoinButtonEvent then leaves null in the
    // slot.
    return nullptr;
}

void GameEvents::JoinButtonEvent(Managed::Object* target, Managed::Object*& slot)
{
    // Must come before the slot is overwritten: the slot holds the old handler, without which it
    // could not be taken off the event.
    LeaveButtonEvent(slot);
    ButtonEventHandler* handler = NewButtonHandler(target);
    slot = handler;
    add_ButtonHandler(handler);
}

void GameEvents::LeaveButtonEvent(Managed::Object*& slot)
{
    if (slot != nullptr)
    {
        remove_ButtonHandler(reinterpret_cast<ButtonEventHandler*>(slot));
        slot = nullptr;
    }
}

namespace
{
int32_t HandlersOf(const Managed::Delegate* list, const Managed::Object* target)
{
    if (list == nullptr)
    {
        return 0;
    }
    // A delegate that was never combined has no invocation array and is itself the one handler; a
    // combined one keeps its handlers in the array.
    if (list->m_Invocations == nullptr)
    {
        return list->m_Target == target ? 1 : 0;
    }
    int32_t count = 0;
    auto* entries = reinterpret_cast<Managed::ArrayOf<Managed::Delegate*>*>(list->m_Invocations);
    for (int32_t i = 0; i < entries->Length(); ++i)
    {
        // Null entries are skipped. With entries bound to A, B and A, a count for A gives 2.
        if ((*entries)[i] != nullptr && (*entries)[i]->m_Target == target)
        {
            ++count;
        }
    }
    return count;
}
} // namespace

int32_t GameEvents::ButtonHandlersOf(const Managed::Object* target)
{
    return HandlersOf(ButtonHandler, target);
}

int32_t GameEvents::ElevatorHandlersOf(const Managed::Object* target)
{
    return HandlersOf(ElevatorHandler, target);
}

void GameEvents::Reset()
{
    // Only the lists are dropped; slots filled by JoinButtonEvent keep their handlers until
    // LeaveButtonEvent clears them.
    ButtonHandler = nullptr;
    ElevatorHandler = nullptr;
}

namespace
{
// StaticField takes an address, so the enum's literal members need storage of their own.
ButtonAlert s_Alerts[] = {ButtonAlert::Up, ButtonAlert::Down};
constexpr uint32_t kMember = Managed::kFieldPublic | Managed::kFieldLiteral;

Managed::Class* const s_ButtonAlert = Managed::ClassBuilder<ButtonAlert>(kGameImage, "Game", "ButtonAlert")
                                          .StaticField<ButtonAlert>("Up", &s_Alerts[0], kMember)
                                          .StaticField<ButtonAlert>("Down", &s_Alerts[1], kMember)
                                          .Register();

// The chained assignment also fills ClassHolder, since RegisterDelegate is given names and
// parameter types but not the C++ type. The parameter order must match the array built in Invoke.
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

// The two lists are registered as private, leaving the add and remove methods as the public way
// in; raising, joining and counting are not registered.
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
