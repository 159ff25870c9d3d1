/*
 * Keeps a registry from signal names to lists of callbacks and dispatches signals through it.
 * Subscribe, Unsubscribe and SendMessage all look names up through ListOf, which creates the
 * dictionary on demand, so none of them depends on Awake having run. Receiver and Handler build
 * the delegates that callers put into the registry. Awake empties it, so whatever has to survive
 * must subscribe after that.
 */
#include "Game/Scene/Loading/InputOutput.h"

#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Delegates.h"

#include <vector>

namespace Game::Scene
{
Managed::Dictionary<Managed::String*, Managed::List<Game::IOResult*>*>* InputOutput::Subscribers = nullptr;

namespace
{
using Registry = Managed::Dictionary<Managed::String*, Managed::List<Game::IOResult*>*>;

// Created empty on first use; lives for the whole run.
Registry* TheSubscribers()
{
    if (InputOutput::Subscribers == nullptr)
    {
        InputOutput::Subscribers = Managed::NewDictionary<Managed::String*, Managed::List<Game::IOResult*>*>();
    }
    return InputOutput::Subscribers;
}

// Gives the live list stored in the registry, not a copy, so changes made by Subscribe and
// Unsubscribe stick. A null name and an unknown name both yield null.
Managed::List<Game::IOResult*>* ListOf(Managed::String* eventName)
{
    if (eventName == nullptr)
    {
        return nullptr;
    }
    Managed::List<Game::IOResult*>** found = TheSubscribers()->Find(eventName);
    // Find returns a pointer to the dictionary's slot, which is null when the key is missing, so
    // it is tested before it is dereferenced.
    return found != nullptr ? *found : nullptr;
}

// Compares by target and method, so a delegate freshly built by Receiver can remove an earlier one
// for the same pair. Two nulls count as equal through the pointer test; a single null fails before
// its fields are read.
bool SameCallback(const Game::IOResult* a, const Game::IOResult* b)
{
    if (a == b)
    {
        return true;
    }
    return a != nullptr && b != nullptr && a->m_Target == b->m_Target && a->m_Method == b->m_Method;
}
} // namespace

void InputOutput::Awake()
{
    // Removes the names along with their lists but keeps the dictionary object itself.
    TheSubscribers()->Clear();
}

Game::IOResult* InputOutput::Receiver(Managed::Object* target, const char* method)
{
    // The walk starts at the target's own class and goes up through the parents, so a method
    // declared in a derived class wins over one of the same name in a base. A null target skips
    // the loop and gives null.
    for (const Managed::Class* klass = target != nullptr ? Managed::GetObjectClass(target) : nullptr; klass != nullptr;
         klass = klass->parent)
    {
        for (const Managed::Method* m : klass->methods)
        {
            if (m->name == method)
            {
                return reinterpret_cast<Game::IOResult*>(
                    Managed::NewDelegate(Managed::ClassOf<Game::IOResult>(), target, m));
            }
        }
    }
    return nullptr;
}

Game::IOResult* InputOutput::Handler(Managed::Object* target, Managed::Class* kind, const char* method)
{
    // Looks at the methods of `kind` alone, not its parents, and `kind` must not be null. The
    // parameter count passes over overloads: a one-argument method of the same name is skipped and
    // the search goes on.
    for (const Managed::Method* candidate : kind->methods)
    {
        if (candidate->name == method && candidate->GetParamCount() == 2)
        {
            return reinterpret_cast<Game::IOResult*>(
                Managed::NewDelegate(Managed::ClassOf<Game::IOResult>(), target, candidate));
        }
    }
    return nullptr;
}

void InputOutput::Subscribe(Managed::String* eventName, Game::IOResult* result)
{
    if (LevelLoader::LevelCurrent == nullptr || eventName == nullptr)
    {
        return;
    }
    Managed::List<Game::IOResult*>* list = ListOf(eventName);
    // The first subscription to a name creates its list and stores it, so later calls find the
    // same one.
    if (list == nullptr)
    {
        list = Managed::NewList<Game::IOResult*>();
        TheSubscribers()->Add(eventName, list);
    }
    list->Add(result);
}

void InputOutput::Unsubscribe(Managed::String* eventName, Game::IOResult* result)
{
    Managed::List<Game::IOResult*>* list = ListOf(eventName);
    if (list == nullptr)
    {
        return;
    }
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        if (SameCallback((*list)[i], result))
        {
            list->RemoveAt(i);
            // Stops after one removal, so a callback added twice needs two calls to disappear.
            return;
        }
    }
}

void InputOutput::SendMessage(Managed::String* eventName, Managed::Object* sender, Managed::Object* obj)
{
    Managed::List<Game::IOResult*>* list = ListOf(eventName);
    if (list == nullptr)
    {
        return;
    }
    // A managed copy, so the callbacks stay reachable for the collector while they run.
    Managed::List<Game::IOResult*>* callbacks = Managed::NewList<Game::IOResult*>();
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        callbacks->Add((*list)[i]);
    }
    // The copy has a fixed length during the loop. With three callbacks, if the first unsubscribes
    // the third, the third still runs this time and is gone from the next dispatch.
    for (int32_t i = 0; i < callbacks->Count(); ++i)
    {
        Game::IOResult* callback = (*callbacks)[i];
        // Subscribe does not reject a null callback, so such entries can be in the list.
        if (callback == nullptr)
        {
            continue;
        }
        try
        {
            callback->Invoke(sender, obj);
        }
        catch (...)
        {
            // A callback's error, a destroyed receiver's included, is dropped without a line.
        }
    }
}

namespace
{
using I = InputOutput;

// After a reset the next lookup through TheSubscribers makes a fresh dictionary.
const GameStaticsReset s_Reset([] { I::Subscribers = nullptr; });

Managed::Class* const s_InputOutput =
    Managed::ClassBuilder<I>(kGameImage, "Game.Scene", "InputOutput")
        .Parent<VorlaEngine::MonoBehaviour>()
        .StaticField<Managed::Dictionary<Managed::String*, Managed::List<Game::IOResult*>*>*>("Subscribers",
                                                                                              &I::Subscribers)
        .Method<&I::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&I::Update>("Update", Managed::kMethodPrivate)
        .Method<&I::Subscribe>("Subscribe")
        .Method<&I::Unsubscribe>("Unsubscribe")
        .Method<&I::SendMessage>("SendMessage")
        .Register();
} // namespace
} // namespace Game::Scene
