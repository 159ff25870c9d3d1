#pragma once

#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"

#include <cstring>
#include <memory>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

// Registration of C++ classes with the managed runtime. A script class registers once, usually in a
// static initialiser beside the class:
//
//     static Managed::Class* const s_CritterClass =
//         Managed::ClassBuilder<Critter>("Assembly-Game.dll", "", "Critter")
//             .Parent<MonoBehaviour>()
//             .Field<&Critter::m_Speed>("m_Speed")
//             .Method<&Critter::Update>("Update")
//             .Register();
//
// Field types, parameter types and return types come from the C++ declarations; classes may be
// registered in any order, since types are resolved when the runtime completes the classes.
namespace Managed
{
// The image the class library's own classes register under.
inline constexpr const char* kCorlib = "mscorlib.dll";

// Stand-ins naming System.ValueType and System.Enum, the implicit parents of value types and enums.
struct ValueTypeTag
{
};

struct EnumTag
{
};

// The class record of a C++ type; set by its registration (the class library sets the primitives,
// String, Object and Array).
template <class T>
struct ClassHolder
{
    static inline Class* klass = nullptr;
};

// The type slot of a C++ type; other headers specialise it for typed arrays and generic instances.
template <class T>
struct TypeSlotOf
{
    static Class* const* Get() { return &ClassHolder<T>::klass; }
};

template <class T>
Class* const* TypeSlot()
{
    using Bare = std::remove_cv_t<std::remove_reference_t<T>>;
    if constexpr (std::is_void_v<Bare>)
    {
        return nullptr;
    }
    else if constexpr (std::is_pointer_v<Bare>)
    {
        return TypeSlotOf<std::remove_cv_t<std::remove_pointer_t<Bare>>>::Get();
    }
    else
    {
        return TypeSlotOf<Bare>::Get();
    }
}

template <class T>
Class* ClassOf()
{
    Class* const* slot = TypeSlot<T>();
    return slot ? *slot : nullptr;
}

namespace Detail
{
// Adds a record to the runtime; completed now when the runtime runs, else at its initialisation.
void AddClass(Class* klass);
// A slot that receives the array class of the slot's class when classes are completed.
Class* const* DeferredArraySlot(Class* const* elementSlot);
// A slot that receives the instance of a generic definition over the given arguments.
Class* const* DeferredGenericSlot(Class* const* definitionSlot, std::initializer_list<Class* const*> arguments);

template <class A>
decltype(auto) Argument(void* pointer)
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

template <class R>
concept ManagedResult = requires(R r)
{
    {
        r.ToObject()
        } -> std::same_as<Object*>;
};

template <class R, class Call>
Object* ResultOf(Call&& call)
{
    if constexpr (std::is_void_v<R>)
    {
        call();
        return nullptr;
    }
    else if constexpr (std::is_pointer_v<R>)
    {
        return reinterpret_cast<Object*>(call());
    }
    else if constexpr (ManagedResult<R>)
    {
        return call().ToObject();
    }
    else
    {
        R result = call();
        return Box(ClassOf<R>(), &result);
    }
}

template <class F>
struct FunctionTraits;

template <class C, class R, class... A>
struct FunctionTraits<R (C::*)(A...)>
{
    static constexpr bool kIsMember = true;
    using Return = R;

    template <auto Fn, size_t... I>
    static Object* Call(void* target, void* const* args, std::index_sequence<I...>)
    {
        C* self = reinterpret_cast<C*>(target);
        return ResultOf<R>([&]() -> R { return (self->*Fn)(Argument<A>(args[I])...); });
    }

    static std::vector<Class* const*> Params() { return {TypeSlot<A>()...}; }

    static constexpr size_t kArity = sizeof...(A);
};

template <class C, class R, class... A>
struct FunctionTraits<R (C::*)(A...) const> : FunctionTraits<R (C::*)(A...)>
{
    template <auto Fn, size_t... I>
    static Object* Call(void* target, void* const* args, std::index_sequence<I...>)
    {
        const C* self = reinterpret_cast<const C*>(target);
        return ResultOf<R>([&]() -> R { return (self->*Fn)(Argument<A>(args[I])...); });
    }
};

template <class R, class... A>
struct FunctionTraits<R (*)(A...)>
{
    static constexpr bool kIsMember = false;
    using Return = R;

    template <auto Fn, size_t... I>
    static Object* Call(void*, void* const* args, std::index_sequence<I...>)
    {
        return ResultOf<R>([&]() -> R { return Fn(Argument<A>(args[I])...); });
    }

    static std::vector<Class* const*> Params() { return {TypeSlot<A>()...}; }

    static constexpr size_t kArity = sizeof...(A);
};

// A free function whose first parameter is the instance: an instance method written outside the class.
template <class F>
struct SelfFunctionTraits;

template <class R, class S, class... A>
struct SelfFunctionTraits<R (*)(S, A...)>
{
    using Return = R;

    template <auto Fn, size_t... I>
    static Object* Call(void* target, void* const* args, std::index_sequence<I...>)
    {
        return ResultOf<R>([&]() -> R { return Fn(reinterpret_cast<S>(target), Argument<A>(args[I])...); });
    }

    static std::vector<Class* const*> Params() { return {TypeSlot<A>()...}; }

    static constexpr size_t kArity = sizeof...(A);
};

template <auto Fn>
Object* InvokeSelfFunction(const Method*, void* target, void* const* args)
{
    using Traits = SelfFunctionTraits<decltype(Fn)>;
    return Traits::template Call<Fn>(target, args, std::make_index_sequence<Traits::kArity>{});
}

template <auto Fn>
Object* InvokeFunction(const Method*, void* target, void* const* args)
{
    using Traits = FunctionTraits<decltype(Fn)>;
    return Traits::template Call<Fn>(target, args, std::make_index_sequence<Traits::kArity>{});
}

template <class C, class M>
int32_t OffsetOf(M C::*member)
{
    // The address arithmetic runs on storage of the right size and alignment; no object is made.
    alignas(C) static unsigned char storage[sizeof(C)];
    const C* object = reinterpret_cast<const C*>(storage);
    return static_cast<int32_t>(reinterpret_cast<const unsigned char*>(&(object->*member)) - storage);
}
} // namespace Detail

namespace Detail
{
// What a class's registration takes from its C++ type.
struct ClassShape
{
    // Derives from Object or ScriptObject: a reference class with a header.
    bool reference = false;
    // Any other type but void: a sealed value type.
    bool valueType = false;
    bool isEnum = false;
    int32_t instanceSize = 0;
    int32_t valueSize = 0;
    Class* const* underlyingSlot = nullptr;
    const void* cppVtable = nullptr;
};

// The part of ClassBuilder that does not depend on the class, out of line: a registration then
// compiles to a few calls inside its static initialiser, where the initialisers lie together,
// instead of one function per class and member spread over the whole program, each touched once
// at start-up.
class ClassRecordBuilder
{
protected:
    ClassRecordBuilder(const char* imageName, const char* namespaze, const char* name, const ClassShape& shape);
    ~ClassRecordBuilder();

    void SetParentSlot(Class* const* slot);
    void AddInterfaceSlot(Class* const* slot);
    void AddFlags(uint32_t flags);
    void MarkInterface();
    void SetKind(TypeKind kind);
    void MarkStaticClass();
    void MarkGenericDefinition();
    Field* AddField(const char* name, uint32_t flags, Class* const* typeSlot);
    void AddMethod(const char* name, uint32_t flags, Class* const* const* params, size_t paramCount,
                   Class* const* returnSlot, MethodInvoker invoker);
    void AddAttribute(Class* const* slot, const char* text);
    void SetFinalizer(void (*finalizer)(Object*));
    // Publishes the record through `holder` and hands it to the runtime.
    Class* Finish(Class*& holder);

private:
    struct AttributeTarget
    {
        Class* const* slot;
        Managed::Field* field;
        Managed::Method* method;
        const char* text;
    };

    Class* m_Class;
    Class* const* m_UnderlyingSlot = nullptr;
    Managed::Field* m_LastField = nullptr;
    Managed::Method* m_LastMethod = nullptr;
    std::vector<AttributeTarget> m_AttributeSlots;
};

// The parameter slots of a signature, written to `out` in order.
template <class... A>
[[gnu::always_inline]] inline void FillTypeSlots([[maybe_unused]] Class* const** out)
{
    ((*out++ = TypeSlot<A>()), ...);
}

template <class F>
struct ParameterSlots;

template <class C, class R, class... A>
struct ParameterSlots<R (C::*)(A...)>
{
    [[gnu::always_inline]] static void Fill(Class* const** out) { FillTypeSlots<A...>(out); }
};

template <class C, class R, class... A>
struct ParameterSlots<R (C::*)(A...) const> : ParameterSlots<R (C::*)(A...)>
{
};

template <class R, class... A>
struct ParameterSlots<R (*)(A...)>
{
    [[gnu::always_inline]] static void Fill(Class* const** out) { FillTypeSlots<A...>(out); }
};

// A free function taking the instance first: its parameters after the instance.
template <class F>
struct SelfParameterSlots;

template <class R, class S, class... A>
struct SelfParameterSlots<R (*)(S, A...)>
{
    [[gnu::always_inline]] static void Fill(Class* const** out) { FillTypeSlots<A...>(out); }
};
} // namespace Detail

// The members are inline wrappers over Detail::ClassRecordBuilder: each adds the C++ types it knows
// and calls the out-of-line part.
template <class T>
class ClassBuilder : private Detail::ClassRecordBuilder
{
public:
    [[gnu::always_inline]] ClassBuilder(const char* imageName, const char* namespaze, const char* name)
        : ClassRecordBuilder(imageName, namespaze, name, Shape())
    {
    }

    template <class P>
    [[gnu::always_inline]] ClassBuilder& Parent()
    {
        SetParentSlot(TypeSlot<P>());
        return *this;
    }

    template <class I>
    [[gnu::always_inline]] ClassBuilder& Implements()
    {
        AddInterfaceSlot(TypeSlot<I>());
        return *this;
    }

    [[gnu::always_inline]] ClassBuilder& Flags(uint32_t flags)
    {
        AddFlags(flags);
        return *this;
    }

    [[gnu::always_inline]] ClassBuilder& Interface()
    {
        MarkInterface();
        return *this;
    }

    // The type code of the class's values, for the class library's primitives and special classes.
    [[gnu::always_inline]] ClassBuilder& Kind(TypeKind kind)
    {
        SetKind(kind);
        return *this;
    }

    [[gnu::always_inline]] ClassBuilder& Abstract() { return Flags(kClassAbstract); }

    // A static class ("abstract sealed"): a reference class over a C++ tag type that has no instances.
    [[gnu::always_inline]] ClassBuilder& StaticClass()
    {
        MarkStaticClass();
        return *this;
    }

    [[gnu::always_inline]] ClassBuilder& Serializable() { return Flags(kClassSerializable); }

    // An open generic definition such as "List`1"; its instances are made by the runtime.
    [[gnu::always_inline]] ClassBuilder& GenericDefinition()
    {
        MarkGenericDefinition();
        return *this;
    }

    template <auto Member>
    [[gnu::always_inline]] ClassBuilder& Field(const char* name, uint32_t flags = kFieldPublic)
    {
        using MemberType = std::remove_cvref_t<decltype(std::declval<T&>().*Member)>;
        // A value type's fields sit after the 16-byte header of its boxed form.
        AddField(name, flags, TypeSlot<MemberType>())->offset = Detail::OffsetOf(Member) + (kValueType ? 16 : 0);
        return *this;
    }

    // A field the runtime lays out itself (no C++ member), at a byte offset from the object start.
    template <class FieldType>
    [[gnu::always_inline]] ClassBuilder& FieldAt(const char* name, int32_t offset, uint32_t flags = kFieldPublic)
    {
        AddField(name, flags, TypeSlot<FieldType>())->offset = offset;
        return *this;
    }

    template <class FieldType>
    [[gnu::always_inline]] ClassBuilder& StaticField(const char* name, FieldType* address,
                                                     uint32_t flags = kFieldPublic)
    {
        AddField(name, flags | kFieldStatic, TypeSlot<FieldType>())->staticAddress = address;
        return *this;
    }

    template <auto Fn>
    [[gnu::always_inline]] ClassBuilder& Method(const char* name, uint32_t flags = kMethodPublic)
    {
        using Traits = Detail::FunctionTraits<decltype(Fn)>;
        Class* const* params[Traits::kArity + 1] = {};
        Detail::ParameterSlots<decltype(Fn)>::Fill(params);
        AddMethod(name, flags | (Traits::kIsMember ? 0u : static_cast<uint32_t>(kMethodStatic)), params, Traits::kArity,
                  TypeSlot<typename Traits::Return>(), &Detail::InvokeFunction<Fn>);
        return *this;
    }

    // A free function taking the instance first, registered as an instance method.
    template <auto Fn>
    [[gnu::always_inline]] ClassBuilder& InstanceMethod(const char* name, uint32_t flags = kMethodPublic)
    {
        using Traits = Detail::SelfFunctionTraits<decltype(Fn)>;
        Class* const* params[Traits::kArity + 1] = {};
        Detail::SelfParameterSlots<decltype(Fn)>::Fill(params);
        AddMethod(name, flags & ~static_cast<uint32_t>(kMethodStatic), params, Traits::kArity,
                  TypeSlot<typename Traits::Return>(), &Detail::InvokeSelfFunction<Fn>);
        return *this;
    }

    template <auto Fn>
    [[gnu::always_inline]] ClassBuilder& VirtualMethod(const char* name, uint32_t flags = kMethodPublic)
    {
        return Method<Fn>(name, flags | kMethodVirtual);
    }

    // The managed parameterless (or parameterised) constructor ".ctor".
    template <auto Fn>
    [[gnu::always_inline]] ClassBuilder& Constructor()
    {
        if constexpr (std::is_member_function_pointer_v<decltype(Fn)>)
        {
            return Method<Fn>(".ctor");
        }
        else
        {
            return InstanceMethod<Fn>(".ctor");
        }
    }

    // An abstract or interface method: it has a signature and no body.
    template <class Signature>
    [[gnu::always_inline]] ClassBuilder& AbstractMethod(const char* name)
    {
        using Traits = Detail::FunctionTraits<Signature*>;
        Class* const* params[Traits::kArity + 1] = {};
        Detail::ParameterSlots<Signature*>::Fill(params);
        AddMethod(name, kMethodPublic | kMethodVirtual | kMethodAbstract, params, Traits::kArity,
                  TypeSlot<typename Traits::Return>(), nullptr);
        return *this;
    }

    // Marks the last added field or method, or the class when none has been added yet. `text` is the
    // argument of an attribute constructed with one text (a former field name, a menu path...).
    template <class A>
    [[gnu::always_inline]] ClassBuilder& Attribute(const char* text = nullptr)
    {
        AddAttribute(TypeSlot<A>(), text);
        return *this;
    }

    [[gnu::always_inline]] ClassBuilder& Finalizer(void (*finalizer)(Object*))
    {
        SetFinalizer(finalizer);
        return *this;
    }

    [[gnu::always_inline]] Class* Register() { return Finish(ClassHolder<T>::klass); }

private:
    static constexpr bool kReference = std::is_base_of_v<Object, T> || std::is_base_of_v<ScriptObject, T>;
    static constexpr bool kValueType = !kReference && !std::is_void_v<T>;

    [[gnu::always_inline]] static Detail::ClassShape Shape()
    {
        Detail::ClassShape shape;
        if constexpr (kReference)
        {
            shape.reference = true;
            shape.instanceSize = static_cast<int32_t>(sizeof(T));
            shape.valueSize = 8;
        }
        else if constexpr (kValueType)
        {
            shape.valueType = true;
            shape.instanceSize = static_cast<int32_t>(16 + sizeof(T));
            shape.valueSize = static_cast<int32_t>(sizeof(T));
            if constexpr (std::is_enum_v<T>)
            {
                shape.isEnum = true;
                shape.underlyingSlot = TypeSlot<std::underlying_type_t<T>>();
            }
        }
        if constexpr (std::is_base_of_v<ScriptObject, T> && std::is_default_constructible_v<T>)
        {
            shape.cppVtable = CaptureVtable();
        }
        return shape;
    }

    static const void* CaptureVtable()
    {
        // Only the vtable word is kept; the instance is never used or destroyed.
        auto storage = std::make_unique<unsigned char[]>(sizeof(T) + alignof(T));
        void* aligned =
            storage.get() + (alignof(T) - reinterpret_cast<uintptr_t>(storage.get()) % alignof(T)) % alignof(T);
        ::new (aligned) T;
        const void* vtable = nullptr;
        std::memcpy(&vtable, aligned, sizeof(vtable));
        return vtable;
    }
};

namespace Detail
{
Class* const* ValueTypeClassSlot();
Class* const* EnumClassSlot();
// Attribute classes are resolved with the other types when classes are completed.
void AddPendingAttribute(Class* const* attributeSlot, Class* owner, Field* field, Method* method, const char* text);
} // namespace Detail

// Adds a method to a class the runtime made itself (a generic instance, a class library class):
// `Fn` is a free function, taking the instance first when `instance` is set. Its parameter and
// return classes come from the C++ declaration unless `parameters` names them.
template <auto Fn>
Method* AddMethod(Class* klass, const char* name, uint32_t flags, bool instance,
                  std::vector<Class* const*> parameters = {})
{
    Method* method = new Method;
    method->name = name;
    method->klass = klass;
    if (instance)
    {
        using Traits = Detail::SelfFunctionTraits<decltype(Fn)>;
        method->flags = flags & ~static_cast<uint32_t>(kMethodStatic);
        method->paramSlots = parameters.empty() ? Traits::Params() : std::move(parameters);
        method->returnSlot = TypeSlot<typename Traits::Return>();
        method->invoker = &Detail::InvokeSelfFunction<Fn>;
    }
    else
    {
        using Traits = Detail::FunctionTraits<decltype(Fn)>;
        method->flags = flags | kMethodStatic;
        method->paramSlots = parameters.empty() ? Traits::Params() : std::move(parameters);
        method->returnSlot = TypeSlot<typename Traits::Return>();
        method->invoker = &Detail::InvokeFunction<Fn>;
    }
    klass->methods.push_back(method);
    return method;
}

// A static method added to a class the runtime made itself, for free functions whose first
// parameter is no instance pointer (AddMethod would instantiate its instance form for them).
template <auto Fn>
Method* AddStaticMethod(Class* klass, const char* name, uint32_t flags)
{
    using Traits = Detail::FunctionTraits<decltype(Fn)>;
    Method* method = new Method;
    method->name = name;
    method->klass = klass;
    method->flags = flags | kMethodStatic;
    method->paramSlots = Traits::Params();
    method->returnSlot = TypeSlot<typename Traits::Return>();
    method->invoker = &Detail::InvokeFunction<Fn>;
    klass->methods.push_back(method);
    return method;
}

template <class T>
struct TypeSlotOf<ArrayOf<T>>
{
    static Class* const* Get()
    {
        static Class* const* const slot = Detail::DeferredArraySlot(TypeSlot<T>());
        return slot;
    }
};
} // namespace Managed
