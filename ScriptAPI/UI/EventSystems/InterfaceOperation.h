#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <type_traits>
#include <unordered_map>
#include <utility>

// One operation of a script interface, called on an object whose class implements it. The
// implementing method is looked up once per class and kept, so a steady stream of calls to the same
// classes does no lookups.
namespace VorlaEngine::UI::Detail
{
// A native body of a method, cast to one type; it returns the method's value unboxed (see
// UnboxedBodyOf).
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

    // Call for an operation that returns a value of type R. A call that resolves to a method with a
    // registered unboxed body runs that body, so its answer allocates nothing; any other (a script's
    // own override, say) goes through the boxing invoker.
    template <class R>
    R CallValue(void* target, void* const* args = nullptr)
    {
        const Resolved& resolved = ResolveTarget(target);
        if (resolved.body != nullptr)
        {
            return reinterpret_cast<R (*)(void*, void* const*)>(resolved.body)(target, args);
        }
        const void* value = UnboxedData(CallResolved(resolved, target, args));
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
    static Managed::Object* CallResolved(const Resolved& resolved, void* target, void* const* args);
    static const void* UnboxedData(Managed::Object* boxed);

    Managed::Class* const* m_InterfaceSlot;
    const char* m_Name;
    const Managed::Method* m_Declared = nullptr;
    std::unordered_map<const Managed::Class*, Resolved> m_ByClass;
    // The last class resolved and its entry (map entries stay put): walks call one class in a row.
    const Managed::Class* m_LastClass = nullptr;
    const Resolved* m_Last = nullptr;
};

// An argument as the invokers pass it: a pointer parameter is the pointer itself, any other a
// pointer to the value.
template <class A>
decltype(auto) ArgumentOf(void* pointer)
{
    using Bare = std::remove_reference_t<A>;
    if constexpr (std::is_pointer_v<Bare> && !std::is_reference_v<A>)
    {
        return reinterpret_cast<Bare>(pointer);
    }
    else
    {
        return *static_cast<Bare*>(pointer);
    }
}

template <class F>
struct MethodTraits;

template <class C, class R, class... A>
struct MethodTraits<R (C::*)(A...)>
{
    using Self = C;
    using Return = R;

    template <auto Fn, size_t... I>
    static R Call(void* self, [[maybe_unused]] void* const* args, std::index_sequence<I...>)
    {
        return (static_cast<C*>(self)->*Fn)(ArgumentOf<A>(args[I])...);
    }

    static constexpr size_t kArity = sizeof...(A);
};

template <auto Method>
typename MethodTraits<decltype(Method)>::Return UnboxedThunk(void* self, void* const* args)
{
    using Traits = MethodTraits<decltype(Method)>;
    return Traits::template Call<Method>(self, args, std::make_index_sequence<Traits::kArity>());
}

// The unboxed body of a method such as &LayoutElement::get_minWidth.
template <auto Method>
UnboxedBody UnboxedBodyOf()
{
    return reinterpret_cast<UnboxedBody>(&UnboxedThunk<Method>);
}
} // namespace VorlaEngine::UI::Detail
