/*
 * Gives script code its reflection: lookups on System.Type, method and constructor infos,
 * attributes and delegates. RegisterReflection binds the static functions here to managed method
 * names, and most of them unwrap the Class or Method held in the object and hand over to the
 * shared functions further down. Lookups yield a Method, GetMethodInfo turns it into one cached
 * managed object, and calls through an info end in InvokeWithArgumentArray, which checks and
 * unpacks the arguments. The info cache and the table of made default constructors are
 * process-wide, each behind its own mutex.
 */
#include "Platform/Managed/SystemReflection.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Platform/Managed/Runtime.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <algorithm>
#include <unordered_map>

namespace Managed
{
namespace
{
constexpr size_t kMaxQualifiedNameLength = 1024;
// The least size in bytes of a zeroed buffer that stands for a null value-type argument; a larger
// value type gets a buffer of its own size.
constexpr size_t kMaxValueArgumentSize = 256;

// Adds nothing to Object and serves as the registered parent of MethodBaseObject.
struct MemberInfoObject : Object
{
};

// Lets the signatures of GetMethod and InvokeMember name a binder type; the functions here take
// the argument unnamed and do not use it.
struct BinderObject : Object
{
};

// Gives the modifier arrays of GetMethod and InvokeMember an element type. Its field is
// registered, but the lookups do not read it.
struct ParameterModifierValue
{
    Array* m_ByRef;
};

// Maps a method to the root slot that holds its info object. The mutex guards both the map and the
// filling of the slots.
struct InfoCache
{
    Mutex mutex;
    std::unordered_map<const Method*, Object**> infos;
};

InfoCache& GetInfoCache()
{
    // Allocated once and not deleted, so the cache stays usable while other static objects are
    // being destroyed at exit.
    static InfoCache* const cache = new InfoCache;
    return *cache;
}

Class* ClassOfType(const Object* type)
{
    return GetClassFromSystemType(type);
}

// Raises for a null type object, where ClassOfType passes whatever it gets straight on.
Class* RequireClassOfType(const Object* type)
{
    if (!type)
    {
        RaiseArgumentNull("type");
    }
    return ClassOfType(type);
}

Object* TypeOfClass(Class* klass)
{
    return GetSystemType(klass);
}

std::string_view TrimView(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    {
        text.remove_suffix(1);
    }
    return text;
}

bool IsPrimitiveClass(const Class* klass)
{
    const TypeKind kind = klass->byvalType.kind;
    // A range test, so it depends on the order of the TypeKind values: whatever is declared
    // between kTypeBoolean and kTypeR8 counts as primitive. The two pointer-sized integers are
    // tested apart from it.
    return (kind >= kTypeBoolean && kind <= kTypeR8) || kind == kTypeIntPtr || kind == kTypeUIntPtr;
}

// A method must pass two separate tests, static or instance and then public or non-public. With
// kBindingPublic alone nothing matches, because neither kBindingStatic nor kBindingInstance is
// set.
bool MatchesBinding(const Method* method, int32_t flags, bool inherited)
{
    const bool isStatic = method->IsStatic();
    if (!((isStatic && (flags & kBindingStatic) != 0) || (!isStatic && (flags & kBindingInstance) != 0)))
    {
        return false;
    }
    const bool isPublic = (method->flags & kMethodAccessMask) == kMethodPublic;
    if (isPublic)
    {
        return (flags & kBindingPublic) != 0;
    }
    // A base's private methods are not members of the derived class.
    const bool isPrivate = (method->flags & kMethodAccessMask) == kMethodPrivate;
    // Non-public covers every access level other than public, so an inherited protected method
    // passes while an inherited private one does not.
    return (flags & kBindingNonPublic) != 0 && !(inherited && isPrivate);
}

// Compares classes by identity, with no conversions: a method taking a base class does not match a
// request for a class derived from it.
bool SameParameters(const Method* method, const std::vector<Class*>& types)
{
    if (method->GetParamCount() != static_cast<int32_t>(types.size()))
    {
        return false;
    }
    for (size_t i = 0; i < types.size(); ++i)
    {
        if (method->GetParamClass(static_cast<int32_t>(i)) != types[i])
        {
            return false;
        }
    }
    return true;
}

// The classes of a System.Type[]; false when the array or one of its entries is null.
bool ClassesOfTypeArray(ArrayOf<TypeObject*>* types, std::vector<Class*>& classes)
{
    if (!types)
    {
        return false;
    }
    for (int32_t i = 0; i < types->m_Length; ++i)
    {
        Class* klass = ClassOfType((*types)[i]);
        if (!klass)
        {
            return false;
        }
        // Entries ahead of a null one have already been added when false is returned, so the list
        // is only meaningful after true.
        classes.push_back(klass);
    }
    return true;
}

// System.Type members.
String* TypeGetName(TypeObject* self)
{
    return NewString(self->m_Class->name);
}

String* TypeGetNamespace(TypeObject* self)
{
    return NewString(self->m_Class->namespaze);
}

String* TypeGetAssemblyQualifiedName(TypeObject* self)
{
    return NewString(GetAssemblyQualifiedName(self->m_Class));
}

Object* TypeGetBaseType(TypeObject* self)
{
    return TypeOfClass(self->m_Class->parent);
}

bool TypeGetIsPrimitive(TypeObject* self)
{
    return IsPrimitiveClass(self->m_Class);
}

bool TypeGetIsValueType(TypeObject* self)
{
    return self->m_Class->valueType;
}

bool TypeIsAssignableFrom(TypeObject* self, TypeObject* other)
{
    // A null argument gives false here and does not raise.
    return other && IsAssignableFrom(self->m_Class, ClassOfType(other));
}

Object* TypeGetType(String* name, bool throwOnError)
{
    if (!name)
    {
        RaiseArgumentNull("typeName");
    }
    Class* klass = FindClassByQualifiedName(ToUtf8(name));
    // A name that cannot be resolved raises only on request; otherwise the null class goes on to
    // TypeOfClass.
    if (!klass && throwOnError)
    {
        Raise(FindClass(GetCorlibImage(), "System", "TypeLoadException"),
              ("Could not load type '" + ToUtf8(name) + "'.").c_str());
    }
    return TypeOfClass(klass);
}

Object* TypeMakeGenericType(TypeObject* self, ArrayOf<TypeObject*>* typeArguments)
{
    // Checked first, since only a definition can be given arguments. A closed generic or a plain
    // class raises an invalid operation.
    if (!self->m_Class->genericDefinition)
    {
        RaiseInvalidOperation("The type is not a generic type definition.");
    }
    std::vector<Class*> arguments;
    if (!ClassesOfTypeArray(typeArguments, arguments))
    {
        RaiseArgumentNull("typeArguments");
    }
    Class* instance = GetGenericInstance(self->m_Class, arguments);
    if (!instance)
    {
        RaiseArgument("The type arguments do not fit the generic type definition.");
    }
    return TypeOfClass(instance);
}

// The binder and the modifiers are ignored and parameter types must match exactly. A method
// without parameters is asked for with an empty array, as a null one raises. When nothing matches,
// GetMethodInfo passes the null through.
Object* TypeGetMethod(TypeObject* self, String* name, BindingFlags bindingAttr, BinderObject*,
                      ArrayOf<TypeObject*>* types, ArrayOf<ParameterModifierValue>*)
{
    if (!name)
    {
        RaiseArgumentNull("name");
    }
    std::vector<Class*> classes;
    if (!ClassesOfTypeArray(types, classes))
    {
        RaiseArgumentNull("types");
    }
    return GetMethodInfo(FindMethodBySignature(self->m_Class, ToUtf8(name), bindingAttr, classes));
}

// Only the name, flags, target and arguments take part; the binder, modifiers and the last two
// parameters are ignored.
Object* TypeInvokeMember(TypeObject* self, String* name, BindingFlags invokeAttr, BinderObject*, Object* target,
                         ArrayOf<Object*>* args, ArrayOf<ParameterModifierValue>*, Object*, ArrayOf<String*>*)
{
    return InvokeMemberOfType(self, name, invokeAttr, target, args);
}

// A new attribute object as its registration describes it: without a text through the parameterless
// constructor that `new` runs (its own or, when it declares none, its nearest ancestor's); with one
// through its own constructor of one string (the text) or of one System.Type (the class the text
// names, null when there is none).
Object* NewAttributeObject(Class* klass, const std::string& text)
{
    Object* attribute = NewObject(klass);
    if (!attribute)
    {
        return nullptr;
    }
    if (text.empty())
    {
        // With no constructor to run, the object is returned just as NewObject made it.
        if (const Method* constructor = FindParameterlessConstructor(klass))
        {
            CallMethod(constructor, attribute, nullptr);
        }
        return attribute;
    }
    const CorlibClasses& c = GetCorlib();
    // The first instance constructor with a single string or System.Type parameter wins, in the
    // order of the class's method list. Others are skipped, and if none fits, the object is
    // returned without any constructor having run.
    for (const Method* method : klass->methods)
    {
        if (method->name != ".ctor" || method->IsStatic() || method->GetParamCount() != 1)
        {
            continue;
        }
        const Class* parameter = method->GetParamClass(0);
        void* argument = nullptr;
        if (parameter == c.string)
        {
            argument = NewString(text);
        }
        else if (parameter == c.type)
        {
            argument = TypeOfClass(FindClassByQualifiedName(text));
        }
        else
        {
            continue;
        }
        // CallMethod takes an array of argument pointers; for a reference type the entry is the
        // object pointer itself.
        void* args[] = {argument};
        CallMethod(method, attribute, args);
        return attribute;
    }
    return attribute;
}

Object* TypeGetCustomAttributes(TypeObject* self, TypeObject* attributeType, bool inherit)
{
    return GetCustomAttributesOfType(self, attributeType, inherit);
}

// Invoker of the methods made by DefaultConstructorOf. Its class declares no constructor and the
// made one is not in the class's method list, so the search finds an ancestor's and cannot come
// back to this function. If no ancestor has one, there is nothing to run.
Object* RunDefaultConstructor(const Method* method, void* target, void* const*)
{
    if (const Method* inherited = FindParameterlessConstructor(method->klass))
    {
        CallMethod(inherited, target, nullptr);
    }
    return nullptr;
}

// The public parameterless constructor a compiler gives a class that declares none, running what
// `new` runs; null where there would be none (abstract classes, value types, generic definitions, and
// a nearest declaring ancestor without a parameterless one). Made once per class and never added to
// the class's methods, so construction by `new` is unchanged and the info compares by reference.
const Method* DefaultConstructorOf(Class* klass)
{
    const Class* declaring = nullptr;
    const Method* inherited = FindParameterlessConstructor(klass, &declaring);
    // The first test means the class declares a constructor itself. The second means the nearest
    // ancestor that declares any has none without parameters, so a default constructor would have
    // nothing to call.
    if (declaring == klass || (declaring && !inherited) || klass->valueType || klass->genericDefinition ||
        (klass->flags & (kClassAbstract | kClassInterface)) != 0)
    {
        return nullptr;
    }
    static Mutex* const mutex = new Mutex;
    static auto* const made = new std::unordered_map<const Class*, Method*>;
    ScopedMutexLock lock(*mutex);
    // The first lookup inserts a null entry, which is filled below while the lock is still held,
    // so two threads cannot make two methods for one class. The method is not freed, which lets
    // GetMethodInfo use its address as a lasting key.
    Method*& method = (*made)[klass];
    if (!method)
    {
        method = new Method;
        method->name = ".ctor";
        method->klass = klass;
        method->flags = kMethodPublic;
        method->invoker = &RunDefaultConstructor;
    }
    return method;
}

// Constructors are not inherited: only the class's own, or, for a class that declares none, the
// default parameterless one.
Object* TypeGetConstructor(TypeObject* self, ArrayOf<TypeObject*>* types)
{
    std::vector<Class*> classes;
    if (!ClassesOfTypeArray(types, classes))
    {
        RaiseArgumentNull("types");
    }
    // Leaving out kBindingNonPublic and kBindingStatic limits the search to public instance
    // constructors, and kBindingDeclaredOnly stops it before the parent.
    const Method* constructor = FindMethodBySignature(
        self->m_Class, ".ctor", kBindingInstance | kBindingPublic | kBindingDeclaredOnly, classes);
    // Only a request without parameter types may fall back to the made constructor; a request for
    // one string, say, stays unmatched and gives null.
    if (!constructor && classes.empty())
    {
        constructor = DefaultConstructorOf(self->m_Class);
    }
    return GetMethodInfo(constructor);
}

// System.Reflection members.
String* MethodBaseGetName(MethodBaseObject* self)
{
    return NewString(self->m_Method->name);
}

bool MethodBaseGetIsStatic(MethodBaseObject* self)
{
    return self->m_Method->IsStatic();
}

Object* MethodBaseGetDeclaringType(MethodBaseObject* self)
{
    return TypeOfClass(self->m_Method->klass);
}

ArrayOf<ParameterInfoObject*>* MethodBaseGetParameters(MethodBaseObject* self)
{
    const Method* method = self->m_Method;
    auto* parameters = reinterpret_cast<ArrayOf<ParameterInfoObject*>*>(
        NewArray(ClassOf<ParameterInfoObject>(), method->GetParamCount()));
    // The test of the array inside the condition skips the loop when its allocation failed, and
    // null is returned. A failed element also gives null instead of a partly filled array.
    for (int32_t i = 0; parameters && i < method->GetParamCount(); ++i)
    {
        auto* parameter = reinterpret_cast<ParameterInfoObject*>(NewObject(ClassOf<ParameterInfoObject>()));
        if (!parameter)
        {
            return nullptr;
        }
        parameter->m_ParameterType = TypeOfClass(method->GetParamClass(i));
        parameter->m_Position = i;
        (*parameters)[i] = parameter;
    }
    return parameters;
}

Object* MethodInfoInvoke(MethodBaseObject* self, Object* target, ArrayOf<Object*>* parameters)
{
    return InvokeWithArgumentArray(self->m_Method, target, parameters);
}

Object* ConstructorInfoInvoke(MethodBaseObject* self, ArrayOf<Object*>* parameters)
{
    // No target is passed because InvokeWithArgumentArray creates the object itself for a method
    // named ".ctor" and returns it.
    return InvokeWithArgumentArray(self->m_Method, nullptr, parameters);
}

Object* ParameterInfoGetParameterType(ParameterInfoObject* self)
{
    return self->m_ParameterType;
}

int32_t ParameterInfoGetPosition(ParameterInfoObject* self)
{
    return self->m_Position;
}

// System.Delegate members.
Delegate* DelegateCreateDelegate(TypeObject* type, Object* target, MethodInfoObject* method)
{
    Class* delegateClass = RequireClassOfType(type);
    if (!method)
    {
        RaiseArgumentNull("method");
    }
    return CreateDelegateChecked(delegateClass, target, method->m_Method);
}

Delegate* DelegateCombine(Delegate* a, Delegate* b)
{
    // The classes are compared only when both delegates are present, so combining with null does
    // not raise here.
    if (a && b && GetObjectClass(a) != GetObjectClass(b))
    {
        RaiseArgument("Delegates must be of the same type.");
    }
    return CombineDelegates(a, b);
}

Delegate* DelegateRemove(Delegate* source, Delegate* value)
{
    return RemoveDelegate(source, value);
}

Object* DelegateGetMethod(Delegate* self)
{
    return GetMethodInfo(self->m_Method);
}

Object* DelegateGetTarget(Delegate* self)
{
    // The method is tested for null before it is asked whether it is static. A static method
    // reports no target, whatever the field holds.
    return self->m_Method && self->m_Method->IsStatic() ? nullptr : self->m_Target;
}
} // namespace

// Builds a delegate only after its class, the signature and the target have all been checked,
// raising an argument exception at the first that fails. The checks lean on the Raise functions
// not returning, since the code after them uses the values without testing again.
Delegate* CreateDelegateChecked(Class* delegateClass, Object* target, const Method* method)
{
    if (!method)
    {
        RaiseArgumentNull("method");
    }
    if (!delegateClass || !IsSubclassOf(delegateClass, GetCorlib().multicastDelegate))
    {
        RaiseArgument("Type must derive from Delegate.");
    }
    const Method* invoke = nullptr;
    for (const Method* candidate : delegateClass->methods)
    {
        // Does not stop at the first hit, so the last method named Invoke in the list is the one
        // compared.
        invoke = candidate->name == "Invoke" ? candidate : invoke;
    }
    // The return classes must be identical, while parameters may be wider in the target method: a
    // delegate whose Invoke takes a string can bind to a method that takes an object, but not the
    // reverse.
    bool fits = invoke && invoke->GetParamCount() == method->GetParamCount() &&
                invoke->GetReturnClass() == method->GetReturnClass();
    for (int32_t i = 0; fits && i < method->GetParamCount(); ++i)
    {
        fits = IsAssignableFrom(method->GetParamClass(i), invoke->GetParamClass(i));
    }
    if (!fits)
    {
        RaiseArgument("Cannot bind to the target method because its signature differs from that of the delegate type.");
    }
    if (!method->IsStatic() && !target)
    {
        RaiseArgumentNull("target");
    }
    // A target given along with a static method is dropped, not rejected.
    return NewDelegate(delegateClass, method->IsStatic() ? nullptr : target, method);
}

// Hands out one info object per method, so script code can compare infos by reference. Null goes
// in and out unchanged, which lets callers pass a failed lookup straight through.
MethodBaseObject* GetMethodInfo(const Method* method)
{
    if (!method)
    {
        return nullptr;
    }
    InfoCache& cache = GetInfoCache();
    ScopedMutexLock lock(cache.mutex);
    // A reference into the map, so the slot made below is stored at once. The lock is held to the
    // end, covering the creation of the object too.
    Object**& slot = cache.infos[method];
    if (!slot)
    {
        slot = reinterpret_cast<Object**>(AllocateRootSlots(1));
    }
    // Separate from the slot test because object creation can fail after the slot was made. The
    // slot then stays empty and the next call tries again without allocating another one.
    if (!*slot)
    {
        // The name alone decides the managed class, and with it which Invoke script code reaches.
        Class* kind = method->name == ".ctor" ? ClassOf<ConstructorInfoObject>() : ClassOf<MethodInfoObject>();
        auto* info = reinterpret_cast<MethodBaseObject*>(NewObject(kind));
        if (!info)
        {
            return nullptr;
        }
        info->m_Method = method;
        *slot = info;
    }
    return static_cast<MethodBaseObject*>(*slot);
}

// Takes any object: null, or one that is not a method or constructor info, gives null, so the cast
// is made only after the type test.
const Method* GetMethodFromInfo(const Object* info)
{
    return info && IsInstanceOf(info, ClassOf<MethodBaseObject>())
               ? static_cast<const MethodBaseObject*>(info)->m_Method
               : nullptr;
}

// Checks the count and the type of each argument, lays them out as CallMethod expects, and then
// either constructs an object or calls the method on the target. Reference arguments are passed as
// object pointers, value types as pointers to their data.
Object* InvokeWithArgumentArray(const Method* method, Object* target, Array* parameters)
{
    if (!method)
    {
        RaiseArgumentNull("method");
    }
    const int32_t count = method->GetParamCount();
    if (GetArrayLength(parameters) != count)
    {
        RaiseArgument("Parameter count mismatch.");
    }
    std::vector<void*> args(static_cast<size_t>(count));
    // Zero values for null value-type arguments, one buffer each.
    std::vector<std::vector<unsigned char>> zeros;
    for (int32_t i = 0; i < count; ++i)
    {
        Class* parameter = method->GetParamClass(i);
        Object* argument = ArrayAt<Object*>(parameters, i);
        if (!parameter)
        {
            RaiseArgument("The method's parameter types are unknown.");
        }
        // Null skips this test and is allowed for every parameter: a reference type receives null,
        // a value type receives zeros.
        if (argument && !IsInstanceOf(argument, parameter))
        {
            RaiseArgument("Object type cannot be converted to target type.");
        }
        if (!parameter->valueType)
        {
            args[static_cast<size_t>(i)] = argument;
        }
        else if (argument)
        {
            args[static_cast<size_t>(i)] = Unbox(argument);
        }
        else
        {
            // Growing the outer vector moves the inner ones but not their heap storage, so
            // pointers already placed in args stay valid. For a 16-byte value type the buffer has
            // 256 bytes, for a 400-byte one it has 400.
            zeros.emplace_back(std::max<size_t>(kMaxValueArgumentSize, static_cast<size_t>(parameter->valueSize)), 0);
            args[static_cast<size_t>(i)] = zeros.back().data();
        }
    }
    // A constructor ignores the target and works on a new object. That object is returned, not the
    // result of CallMethod.
    if (method->name == ".ctor")
    {
        Object* created = NewObject(method->klass);
        if (!created)
        {
            Raise(GetCorlib().outOfMemory, "Out of memory.");
        }
        // A value type's constructor has to write into the data inside the box, so it gets the
        // unboxed address, while a class constructor gets the object.
        CallMethod(method, method->klass->valueType ? Unbox(created) : created, args.data());
        return created;
    }
    // Rejects a foreign target before virtual lookup, which would otherwise run on an object of an
    // unrelated class.
    if (!method->IsStatic() && target && !IsInstanceOf(target, method->klass))
    {
        Raise(FindClass(GetCorlibImage(), "System.Reflection", "TargetException"),
              "Object does not match target type.");
    }
    // An instance method is resolved against the target's class, so an info taken from a base
    // class runs the override. When the lookup yields nothing, the method itself is called.
    const Method* callee = method->IsStatic() || !target ? method : GetVirtualMethod(target, method);
    return CallMethod(callee ? callee : method, target, args.data());
}

// Searches from the class up through its parents, so a derived method is found ahead of a base
// method with the same signature. Generic definitions are passed over, and null means no match.
const Method* FindMethodBySignature(const Class* klass, std::string_view name, int32_t flags,
                                    const std::vector<Class*>& types)
{
    for (const Class* current = klass; current; current = current->parent)
    {
        const bool inherited = current != klass;
        for (const Method* method : current->methods)
        {
            if (method->name == name && !method->genericDefinition && MatchesBinding(method, flags, inherited) &&
                SameParameters(method, types))
            {
                return method;
            }
        }
        // Tested after the class's own methods were searched, so the flag cuts off the parents
        // only.
        if ((flags & kBindingDeclaredOnly) != 0)
        {
            break;
        }
    }
    return nullptr;
}

// Picks the first method that fits by name, flags and number of arguments, nearest class first.
// Argument types play no part in the choice; InvokeWithArgumentArray checks them afterwards and
// raises if they do not fit.
Object* InvokeMemberOfType(Object* type, String* name, int32_t flags, Object* target, Array* args)
{
    if (!type)
    {
        RaiseNullReference();
    }
    if (!name)
    {
        RaiseArgumentNull("name");
    }
    const std::string methodName = ToUtf8(name);
    const int32_t count = GetArrayLength(args);
    const Class* klass = RequireClassOfType(type);
    for (const Class* current = klass; current; current = current->parent)
    {
        for (const Method* method : current->methods)
        {
            if (method->name == methodName && !method->genericDefinition &&
                MatchesBinding(method, flags, current != klass) && method->GetParamCount() == count)
            {
                // A target passed along with a static method is replaced by null.
                return InvokeWithArgumentArray(method, method->IsStatic() ? nullptr : target, args);
            }
        }
    }
    const std::string message = "Method '" + GetClassFullName(klass) + "." + methodName + "' not found.";
    Raise(GetCorlib().missingMethod, message.c_str());
}

// A class A.B in the image "Game.dll" gives "A.B, Game", a form that FindClassByQualifiedName can
// take apart again. A null class gives an empty string.
std::string GetAssemblyQualifiedName(const Class* klass)
{
    if (!klass)
    {
        return std::string();
    }
    std::string assembly = klass->image ? klass->image->name : std::string();
    // The length test keeps a name that is nothing but ".dll" from being cut down to nothing.
    if (assembly.size() > 4 && assembly.compare(assembly.size() - 4, 4, ".dll") == 0)
    {
        assembly.resize(assembly.size() - 4);
    }
    return GetClassFullName(klass) + ", " + assembly;
}

Class* FindClassByQualifiedName(std::string_view name)
{
    // Array, pointer and by-reference names are turned away here, as are names with bracketed type
    // arguments, so the first comma below can only be the one that ends the type name.
    if (name.empty() || name.size() > kMaxQualifiedNameLength || name.find_first_of("[]*&") != std::string_view::npos)
    {
        return nullptr;
    }
    const size_t comma = name.find(',');
    // Without a comma the position is npos, and substr then takes the whole name.
    const std::string_view typeName = TrimView(name.substr(0, comma));
    std::string_view assembly;
    if (comma != std::string_view::npos)
    {
        const std::string_view rest = name.substr(comma + 1);
        // Only the part up to the next comma is used: "A.B, Game, Culture=neutral" looks in Game
        // and ignores the rest. A comma with nothing after it is a failure, not a search of all
        // images.
        assembly = TrimView(rest.substr(0, rest.find(',')));
        if (assembly.empty())
        {
            return nullptr;
        }
    }
    if (typeName.empty())
    {
        return nullptr;
    }
    // Splits at the last dot, so "System.Reflection.Binder" gives the namespace
    // "System.Reflection" and the name "Binder". A name without a dot has an empty namespace, and
    // one that ends in a dot is refused.
    const size_t dot = typeName.rfind('.');
    const std::string_view namespaze = dot == std::string_view::npos ? std::string_view() : typeName.substr(0, dot);
    const std::string_view shortName = dot == std::string_view::npos ? typeName : typeName.substr(dot + 1);
    if (shortName.empty())
    {
        return nullptr;
    }
    if (assembly.empty())
    {
        return FindClassInAnyImage(namespaze, shortName);
    }
    // The name with ".dll" added is tried first, then the name as written, so "Game" can find an
    // image called "Game.dll" or one called just "Game".
    const Image* image = FindImage(std::string(assembly) + ".dll");
    image = image ? image : FindImage(assembly);
    return image ? FindClass(image, namespaze, shortName) : nullptr;
}

// Works in two passes over the same classes, since the array needs its length up front: the first
// counts the matching attributes, the second creates them. Both must apply the same test, or the
// array would be overrun or left with gaps.
Array* GetCustomAttributesOfType(Object* type, Object* attributeType, bool inherit)
{
    Class* wanted = attributeType ? ClassOfType(attributeType) : nullptr;
    if (!wanted)
    {
        RaiseArgumentNull("attributeType");
    }
    const Class* start = RequireClassOfType(type);
    int32_t count = 0;
    // Without inherit the step goes to null, so only the starting class is visited. With it, the
    // class's own attributes come before those of its parents.
    for (const Class* klass = start; klass; klass = inherit ? klass->parent : nullptr)
    {
        count += static_cast<int32_t>(std::count_if(klass->attributes.begin(), klass->attributes.end(),
                                                    [wanted](const Class* a) { return IsSubclassOf(a, wanted); }));
    }
    Array* result = NewArray(wanted, count);
    int32_t index = 0;
    for (const Class* klass = start; klass; klass = inherit ? klass->parent : nullptr)
    {
        for (size_t i = 0; i < klass->attributes.size(); ++i)
        {
            if (IsSubclassOf(klass->attributes[i], wanted))
            {
                // attributes and attributeTexts run in parallel, so entry i of one belongs to
                // entry i of the other. Each call builds new attribute objects.
                ArrayAt<Object*>(result, index++) = NewAttributeObject(klass->attributes[i], klass->attributeTexts[i]);
            }
        }
    }
    return result;
}

bool IsAssignableFrom(const Class* target, const Class* from)
{
    // The order of the arguments turns around: target is the wider class and from must derive from
    // it. A null on either side gives false.
    return target && from && IsSubclassOf(from, target);
}

namespace Internal
{
// Attaches the functions above to the managed classes. System.Type and System.Delegate are taken
// from GetCorlib and only gain methods, so they must exist before this runs; the reflection
// classes are created here.
void RegisterReflection()
{
    const CorlibClasses& c = GetCorlib();
    Class* type = c.type;
    AddMethod<&TypeGetName>(type, "get_Name", kMethodPublic, true);
    AddMethod<&TypeGetNamespace>(type, "get_Namespace", kMethodPublic, true);
    AddMethod<&TypeGetAssemblyQualifiedName>(type, "get_AssemblyQualifiedName", kMethodPublic, true);
    AddMethod<&TypeGetBaseType>(type, "get_BaseType", kMethodPublic, true);
    AddMethod<&TypeGetIsPrimitive>(type, "get_IsPrimitive", kMethodPublic, true);
    AddMethod<&TypeGetIsValueType>(type, "get_IsValueType", kMethodPublic, true);
    AddMethod<&TypeIsAssignableFrom>(type, "IsAssignableFrom", kMethodPublic | kMethodVirtual, true);
    // The last argument is false for functions without a self parameter, which become static
    // methods, and true for those whose first parameter is the object.
    AddMethod<&TypeGetType>(type, "GetType", kMethodPublic, false);
    AddMethod<&TypeMakeGenericType>(type, "MakeGenericType", kMethodPublic | kMethodVirtual, true);
    AddMethod<&TypeGetMethod>(type, "GetMethod", kMethodPublic, true);
    AddMethod<&TypeGetConstructor>(type, "GetConstructor", kMethodPublic, true);
    AddMethod<&TypeInvokeMember>(type, "InvokeMember", kMethodPublic, true);
    AddMethod<&TypeGetCustomAttributes>(type, "GetCustomAttributes", kMethodPublic | kMethodVirtual, true);

    // Registered from the base downwards, so that MemberInfo and MethodBase are there when the
    // classes naming them as parent follow.
    ClassBuilder<MemberInfoObject>(kCorlib, "System.Reflection", "MemberInfo").Abstract().Register();
    ClassBuilder<MethodBaseObject>(kCorlib, "System.Reflection", "MethodBase")
        .Parent<MemberInfoObject>()
        .Abstract()
        .InstanceMethod<&MethodBaseGetName>("get_Name")
        .InstanceMethod<&MethodBaseGetIsStatic>("get_IsStatic")
        .InstanceMethod<&MethodBaseGetDeclaringType>("get_DeclaringType")
        .InstanceMethod<&MethodBaseGetParameters>("GetParameters")
        .Register();
    ClassBuilder<MethodInfoObject>(kCorlib, "System.Reflection", "MethodInfo")
        .Parent<MethodBaseObject>()
        .InstanceMethod<&MethodInfoInvoke>("Invoke")
        .Register();
    ClassBuilder<ConstructorInfoObject>(kCorlib, "System.Reflection", "ConstructorInfo")
        .Parent<MethodBaseObject>()
        .InstanceMethod<&ConstructorInfoInvoke>("Invoke")
        .Register();
    // Script code sees these fields under the names given here, not under the names of the C++
    // members.
    ClassBuilder<ParameterInfoObject>(kCorlib, "System.Reflection", "ParameterInfo")
        .Field<&ParameterInfoObject::m_ParameterType>("ClassImpl", kFieldPrivate)
        .Field<&ParameterInfoObject::m_Position>("PositionImpl", kFieldPrivate)
        .InstanceMethod<&ParameterInfoGetParameterType>("get_ParameterType")
        .InstanceMethod<&ParameterInfoGetPosition>("get_Position")
        .Register();
    ClassBuilder<BindingFlags>(kCorlib, "System.Reflection", "BindingFlags").Register();
    ClassBuilder<BinderObject>(kCorlib, "System.Reflection", "Binder").Abstract().Register();
    ClassBuilder<ParameterModifierValue>(kCorlib, "System.Reflection", "ParameterModifier")
        .Field<&ParameterModifierValue::m_ByRef>("_byRef", kFieldPrivate)
        .Register();

    // CreateDelegate, Combine and Remove take their delegates as plain arguments and are static;
    // the two getters read from the delegate itself.
    Class* delegate = c.delegate;
    AddMethod<&DelegateCreateDelegate>(delegate, "CreateDelegate", kMethodPublic, false);
    AddMethod<&DelegateCombine>(delegate, "Combine", kMethodPublic, false);
    AddMethod<&DelegateRemove>(delegate, "Remove", kMethodPublic, false);
    AddMethod<&DelegateGetMethod>(delegate, "get_Method", kMethodPublic, true);
    AddMethod<&DelegateGetTarget>(delegate, "get_Target", kMethodPublic, true);
}
} // namespace Internal
} // namespace Managed
