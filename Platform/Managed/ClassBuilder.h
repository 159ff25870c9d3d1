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

template <class T>
class ClassBuilder
{
public:
    ClassBuilder(const char* imageName, const char* namespaze, const char* name)
        : m_Class(new Class)
    {
        m_Class->image = GetOrCreateImage(imageName);
        m_Class->namespaze = namespaze;
        m_Class->name = name;
        if constexpr (std::is_base_of_v<Object, T> || std::is_base_of_v<ScriptObject, T>)
        {
            m_Class->instanceSize = static_cast<int32_t>(sizeof(T));
            m_Class->valueSize = 8;
            m_Class->byvalType.kind = kTypeClass;
            m_Class->parentSlot = TypeSlot<Object>();
        }
        else if constexpr (!std::is_void_v<T>)
        {
            m_Class->valueType = true;
            m_Class->instanceSize = static_cast<int32_t>(16 + sizeof(T));
            m_Class->valueSize = static_cast<int32_t>(sizeof(T));
            m_Class->byvalType.kind = kTypeValueType;
            m_Class->parentSlot = ValueTypeSlot();
            m_Class->flags |= kClassSealed;
            if constexpr (std::is_enum_v<T>)
            {
                m_Class->isEnum = true;
                m_Class->parentSlot = EnumSlot();
                m_UnderlyingSlot = TypeSlot<std::underlying_type_t<T>>();
            }
        }
        if constexpr (std::is_base_of_v<ScriptObject, T> && std::is_default_constructible_v<T>)
        {
            m_Class->cppVtable = CaptureVtable();
        }
        m_Class->byvalType.klass = m_Class;
    }

    template <class P>
    ClassBuilder& Parent()
    {
        m_Class->parentSlot = TypeSlot<P>();
        return *this;
    }

    template <class I>
    ClassBuilder& Implements()
    {
        m_Class->interfaceSlots.push_back(TypeSlot<I>());
        return *this;
    }

    ClassBuilder& Flags(uint32_t flags)
    {
        m_Class->flags |= flags;
        return *this;
    }

    ClassBuilder& Interface()
    {
        m_Class->flags |= kClassInterface | kClassAbstract;
        m_Class->byvalType.kind = kTypeClass;
        return *this;
    }

    // The type code of the class's values, for the class library's primitives and special classes.
    ClassBuilder& Kind(TypeKind kind)
    {
        m_Class->byvalType.kind = kind;
        return *this;
    }

    ClassBuilder& Abstract() { return Flags(kClassAbstract); }

    // A static class ("abstract sealed"): a reference class over a C++ tag type that has no instances.
    ClassBuilder& StaticClass()
    {
        m_Class->valueType = false;
        m_Class->instanceSize = 16;
        m_Class->valueSize = 8;
        m_Class->byvalType.kind = kTypeClass;
        m_Class->parentSlot = TypeSlot<Object>();
        return Flags(kClassSealed | kClassAbstract);
    }

    ClassBuilder& Serializable() { return Flags(kClassSerializable); }

    // An open generic definition such as "List`1"; its instances are made by the runtime.
    ClassBuilder& GenericDefinition()
    {
        m_Class->genericDefinition = true;
        return *this;
    }

    template <auto Member>
    ClassBuilder& Field(const char* name, uint32_t flags = kFieldPublic)
    {
        using MemberType = std::remove_cvref_t<decltype(std::declval<T&>().*Member)>;
        Managed::Field* field = NewField(name, flags, TypeSlot<MemberType>());
        field->offset = Detail::OffsetOf(Member) + (m_Class->valueType ? 16 : 0);
        return *this;
    }

    // A field the runtime lays out itself (no C++ member), at a byte offset from the object start.
    template <class FieldType>
    ClassBuilder& FieldAt(const char* name, int32_t offset, uint32_t flags = kFieldPublic)
    {
        NewField(name, flags, TypeSlot<FieldType>())->offset = offset;
        return *this;
    }

    template <class FieldType>
    ClassBuilder& StaticField(const char* name, FieldType* address, uint32_t flags = kFieldPublic)
    {
        NewField(name, flags | kFieldStatic, TypeSlot<FieldType>())->staticAddress = address;
        return *this;
    }

    template <auto Fn>
    ClassBuilder& Method(const char* name, uint32_t flags = kMethodPublic)
    {
        using Traits = Detail::FunctionTraits<decltype(Fn)>;
        Managed::Method* method = new Managed::Method;
        method->name = name;
        method->klass = m_Class;
        method->flags = flags | (Traits::kIsMember ? 0u : static_cast<uint32_t>(kMethodStatic));
        method->paramSlots = Traits::Params();
        method->returnSlot = TypeSlot<typename Traits::Return>();
        method->invoker = &Detail::InvokeFunction<Fn>;
        m_Class->methods.push_back(method);
        m_LastField = nullptr;
        m_LastMethod = method;
        return *this;
    }

    // A free function taking the instance first, registered as an instance method.
    template <auto Fn>
    ClassBuilder& InstanceMethod(const char* name, uint32_t flags = kMethodPublic)
    {
        using Traits = Detail::SelfFunctionTraits<decltype(Fn)>;
        Managed::Method* method = new Managed::Method;
        method->name = name;
        method->klass = m_Class;
        method->flags = flags & ~static_cast<uint32_t>(kMethodStatic);
        method->paramSlots = Traits::Params();
        method->returnSlot = TypeSlot<typename Traits::Return>();
        method->invoker = &Detail::InvokeSelfFunction<Fn>;
        m_Class->methods.push_back(method);
        m_LastField = nullptr;
        m_LastMethod = method;
        return *this;
    }

    template <auto Fn>
    ClassBuilder& VirtualMethod(const char* name, uint32_t flags = kMethodPublic)
    {
        return Method<Fn>(name, flags | kMethodVirtual);
    }

    // The managed parameterless (or parameterised) constructor ".ctor".
    template <auto Fn>
    ClassBuilder& Constructor()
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
    ClassBuilder& AbstractMethod(const char* name)
    {
        using Traits = Detail::FunctionTraits<Signature*>;
        Managed::Method* method = new Managed::Method;
        method->name = name;
        method->klass = m_Class;
        method->flags = kMethodPublic | kMethodVirtual | kMethodAbstract;
        method->paramSlots = Traits::Params();
        method->returnSlot = TypeSlot<typename Traits::Return>();
        m_Class->methods.push_back(method);
        m_LastField = nullptr;
        m_LastMethod = method;
        return *this;
    }

    // Marks the last added field or method, or the class when none has been added yet. `text` is the
    // argument of an attribute constructed with one text (a former field name, a menu path...).
    template <class A>
    ClassBuilder& Attribute(const char* text = nullptr)
    {
        Class* const* slot = TypeSlot<A>();
        m_AttributeSlots.push_back({slot, m_LastField, m_LastMethod, text});
        return *this;
    }

    ClassBuilder& Finalizer(void (*finalizer)(Object*))
    {
        m_Class->finalizer = finalizer;
        return *this;
    }

    Class* Register()
    {
        ClassHolder<T>::klass = m_Class;
        if (m_UnderlyingSlot)
        {
            m_Class->elementSlot = m_UnderlyingSlot;
        }
        for (const AttributeTarget& target : m_AttributeSlots)
        {
            RecordAttribute(target);
        }
        Detail::AddClass(m_Class);
        return m_Class;
    }

private:
    struct AttributeTarget
    {
        Class* const* slot;
        Managed::Field* field;
        Managed::Method* method;
        const char* text;
    };

    static Class* const* ValueTypeSlot();
    static Class* const* EnumSlot();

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

    Managed::Field* NewField(const char* name, uint32_t flags, Class* const* typeSlot)
    {
        Managed::Field* field = new Managed::Field;
        field->name = name;
        field->parent = m_Class;
        field->flags = flags;
        field->typeSlot = typeSlot;
        m_Class->fields.push_back(field);
        m_LastField = field;
        m_LastMethod = nullptr;
        return field;
    }

    void RecordAttribute(const AttributeTarget& target);

    Class* m_Class;
    Class* const* m_UnderlyingSlot = nullptr;
    Managed::Field* m_LastField = nullptr;
    Managed::Method* m_LastMethod = nullptr;
    std::vector<AttributeTarget> m_AttributeSlots;
};

namespace Detail
{
Class* const* ValueTypeClassSlot();
Class* const* EnumClassSlot();
// Attribute classes are resolved with the other types when classes are completed.
void AddPendingAttribute(Class* const* attributeSlot, Class* owner, Field* field, Method* method, const char* text);
} // namespace Detail

template <class T>
Class* const* ClassBuilder<T>::ValueTypeSlot()
{
    return Detail::ValueTypeClassSlot();
}

template <class T>
Class* const* ClassBuilder<T>::EnumSlot()
{
    return Detail::EnumClassSlot();
}

template <class T>
void ClassBuilder<T>::RecordAttribute(const AttributeTarget& target)
{
    Detail::AddPendingAttribute(target.slot, m_Class, target.field, target.method, target.text);
}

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
