/*
 * Holds what the event families share: registering a generic definition whose instances get their
 * members from a callback, deciding which type arguments are served, moving arguments between
 * objects and raw slots, and calling an object's override. For value types BoxFromArgument and
 * ArgumentFromBoxed undo each other; both pass references unchanged.
 */
#include "ScriptAPI/Engine/Events/EventGenerics.h"

#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine::Events
{
Managed::Class* RegisterGenericDefinition(const char* namespaze, const char* name, Managed::Class* const* parentSlot,
                                          int32_t instanceSize, uint32_t flags,
                                          void (*instantiate)(Managed::Class* instance))
{
    auto* klass = new Managed::Class;
    klass->namespaze = namespaze;
    klass->name = name;
    klass->image = Managed::GetOrCreateImage(kEngineImage);
    klass->parentSlot = parentSlot;
    klass->flags = Managed::kClassPublic | flags;
    klass->genericDefinition = true;
    klass->instantiate = instantiate;
    klass->instanceSize = instanceSize;
    klass->byvalType = {Managed::kTypeClass, klass};
    Managed::Detail::AddClass(klass);
    return klass;
}

bool ServesArgument(const Managed::Class* argument, std::initializer_list<Managed::Class* const*> valueTypes)
{
    if (!argument)
    {
        return false;
    }
    if (!argument->valueType)
    {
        return true;
    }
    for (Managed::Class* const* slot : valueTypes)
    {
        // Slots are read at the time of the call, so a list can name a class whose slot is filled
        // later; one still null matches nothing.
        if (slot && *slot == argument)
        {
            return true;
        }
    }
    return false;
}

Managed::Object* BoxFromArgument(Managed::Class* parameter, void* argument)
{
    return parameter && parameter->valueType ? Managed::Box(parameter, argument)
                                             : static_cast<Managed::Object*>(argument);
}

void* ArgumentFromBoxed(Managed::Class* parameter, Managed::Object* value)
{
    if (!parameter || !parameter->valueType)
    {
        return value;
    }
    if (!value)
    {
        Managed::RaiseNullReference();
    }
    // The class must match exactly, with no numeric conversion: a boxed Int32 for a float
    // parameter raises instead of having its bits read as a float.
    if (Managed::GetObjectClass(value) != parameter)
    {
        Managed::Raise(Managed::FindClass(Managed::GetCorlibImage(), "System", "InvalidCastException"),
                       "Specified cast is not valid.");
    }
    return Managed::Unbox(value);
}

Managed::Object* CallVirtual(const Managed::Method* method, Managed::Object* self, void* const* args)
{
    if (!self)
    {
        Managed::RaiseNullReference();
    }
    // Looks the override up by the object's own class and falls back to the given method when
    // there is none.
    const Managed::Method* implementation = Managed::GetVirtualMethod(self, method);
    return Managed::CallMethod(implementation ? implementation : method, self, args);
}
} // namespace VorlaEngine::Events
