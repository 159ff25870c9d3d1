#pragma once

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"

#include <initializer_list>
#include <vector>

// The generic families of the events (listener delegates, invokable calls, cached calls, events)
// as C++ sees them. Each family has a non-generic member of no type parameters and generic
// definitions "Name`1" to "Name`4"; a C++ view such as VorlaEvent<float> names the runtime's instance
// of the definition over its arguments. Instances are made by the runtime, also for a type named by
// stored data; an instance over an argument the family does not serve has no members.
namespace VorlaEngine::Events
{
struct ActionFamily;
struct CallFamily;
struct CachedCallFamily;
struct EventFamily;

// Holds the family's class of N type parameters: the plain class for 0, else the definition.
template <class Family, int N>
struct GenericFamily
{
};

template <class Family, int N>
Managed::Class*& FamilyClass()
{
    return Managed::ClassHolder<GenericFamily<Family, N>>::klass;
}

template <class Family, class... T>
Managed::Class* const* FamilySlot()
{
    if constexpr (sizeof...(T) == 0)
    {
        return &FamilyClass<Family, 0>();
    }
    else
    {
        static Managed::Class* const* const slot = Managed::Detail::DeferredGenericSlot(
            &FamilyClass<Family, int(sizeof...(T))>(), {Managed::TypeSlot<T>()...});
        return slot;
    }
}

// The family's class over `arguments` (the plain class for none); null when it cannot be made.
template <class Family>
Managed::Class* FamilyInstance(const std::vector<Managed::Class*>& arguments)
{
    Managed::Class* const classes[] = {FamilyClass<Family, 0>(), FamilyClass<Family, 1>(), FamilyClass<Family, 2>(),
                                       FamilyClass<Family, 3>(), FamilyClass<Family, 4>()};
    if (arguments.size() > 4)
    {
        return nullptr;
    }
    return arguments.empty() ? classes[0] : Managed::GetGenericInstance(classes[arguments.size()], arguments);
}

// A generic definition of the engine image; `instantiate` adds an instance's members.
Managed::Class* RegisterGenericDefinition(const char* namespaze, const char* name, Managed::Class* const* parentSlot,
                                          int32_t instanceSize, uint32_t flags,
                                          void (*instantiate)(Managed::Class* instance));

// Whether the family serves the argument: every reference type, and the value types listed.
bool ServesArgument(const Managed::Class* argument, std::initializer_list<Managed::Class* const*> valueTypes);

// The argument as an object: value types boxed from their address, references as they are.
Managed::Object* BoxFromArgument(Managed::Class* parameter, void* argument);
// The address of a boxed value for a value parameter (null raises System.NullReferenceException),
// the object itself for a reference parameter.
void* ArgumentFromBoxed(Managed::Class* parameter, Managed::Object* value);

// Calls the object's implementation of a virtual or abstract method.
Managed::Object* CallVirtual(const Managed::Method* method, Managed::Object* self, void* const* args);
} // namespace VorlaEngine::Events
