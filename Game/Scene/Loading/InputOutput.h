#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"

namespace Game
{
struct IOResult;
}

namespace Game::Scene
{
// The named signals between the objects of the level in play. The registry is static and belongs to
// the level: the loader puts one InputOutput into every level, whose wake-up empties it.
//
// A dispatch calls the name's callbacks in subscription order on the sender's call; an error raised
// by one is dropped and the next still runs. It walks a copy of the list, so subscribing or
// unsubscribing during a dispatch changes only later dispatches. A null name reaches nothing.
class InputOutput : public VorlaEngine::MonoBehaviour
{
public:
    // Signal name (ordinal) to callbacks in subscription order; emptied lists stay.
    static Managed::Dictionary<Managed::String*, Managed::List<Game::IOResult*>*>* Subscribers;

    void Awake();

    void Update() {}

    // Ignored while no level is current; the same callback may be added more than once.
    static void Subscribe(Managed::String* eventName, Game::IOResult* result);
    // Removes the first entry equal to `result` (same target, same method).
    static void Unsubscribe(Managed::String* eventName, Game::IOResult* result);
    // A callback on `target`'s method of that name taking a sender and an argument, looked up on
    // `kind`; null when the class has none.
    static Game::IOResult* Handler(Managed::Object* target, Managed::Class* kind, const char* method);
    // The registry's own dispatch, not the engine's messages.
    static void SendMessage(Managed::String* eventName, Managed::Object* sender, Managed::Object* obj);
    // A receiver calling the named (sender, obj) method of `target`'s class; null when it has none.
    static Game::IOResult* Receiver(Managed::Object* target, const char* method);
};
} // namespace Game::Scene
