#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <unordered_map>

// One operation of a script interface, called on an object whose class implements it. The
// implementing method is looked up once per class and kept, so a steady stream of calls to the same
// classes does no lookups.
namespace VorlaEngine::UI::Detail
{
// A native body of a method without parameters, cast to one type; it returns the method's value
// unboxed (see UnboxedBodyOf).
using UnboxedBody = void (*)();

class InterfaceOperation
{
public:
    InterfaceOperation(Managed::Class* const* interfaceSlot, const char* name);
    InterfaceOperation(const InterfaceOperation&) = delete;
    InterfaceOperation& operator=(const InterfaceOperation&) = delete;

    // A managed exception of the called method passes through; a target that does not implement
    // the operation raises System.MissingMethodException.
    Managed::Object* Call(void* target, void* const* args);

    // Call for an operation without parameters that returns a value of type R. A call that resolves
    // to a method with a registered unboxed body runs that body, so its answer allocates nothing;
    // any other (a script's own override, say) goes through the boxing invoker.
    template <class R>
    R CallValue(void* target)
    {
        const Resolved& resolved = ResolveTarget(target);
        if (resolved.body != nullptr)
        {
            return reinterpret_cast<R (*)(void*)>(resolved.body)(target);
        }
        const void* value = UnboxedData(CallResolved(resolved, target));
        return value != nullptr ? *static_cast<const R*>(value) : R();
    }

    // Registers `body` for the method `name` that the class in `classSlot` declares itself. Made
    // from static initialisers, before any call.
    static void RegisterUnboxedBody(Managed::Class* const* classSlot, const char* name, UnboxedBody body);

private:
    struct Resolved
    {
        const Managed::Method* method = nullptr;
        UnboxedBody body = nullptr;
    };

    const Resolved& ResolveTarget(void* target);
    const Resolved& Resolve(const Managed::Object* target);
    static Managed::Object* CallResolved(const Resolved& resolved, void* target);
    static const void* UnboxedData(Managed::Object* boxed);

    Managed::Class* const* m_InterfaceSlot;
    const char* m_Name;
    const Managed::Method* m_Declared = nullptr;
    std::unordered_map<const Managed::Class*, Resolved> m_ByClass;
};

template <class F>
struct GetterTraits;

template <class C, class R>
struct GetterTraits<R (C::*)()>
{
    using Self = C;
    using Return = R;
};

template <auto Getter>
typename GetterTraits<decltype(Getter)>::Return UnboxedThunk(void* self)
{
    using Self = typename GetterTraits<decltype(Getter)>::Self;
    return (static_cast<Self*>(self)->*Getter)();
}

// The unboxed body of a getter such as &LayoutElement::get_minWidth.
template <auto Getter>
UnboxedBody UnboxedBodyOf()
{
    return reinterpret_cast<UnboxedBody>(&UnboxedThunk<Getter>);
}
} // namespace VorlaEngine::UI::Detail
