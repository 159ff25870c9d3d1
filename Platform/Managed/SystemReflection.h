#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <string>
#include <string_view>
#include <vector>

// The class library's reflection objects over the runtime's records: System.Type's queries,
// System.Reflection.MethodInfo, ConstructorInfo and ParameterInfo, and the reflection members of
// System.Delegate. Each method has exactly one info object, so infos compare by reference.
namespace Managed
{
struct Delegate;

// System.Reflection.BindingFlags, the bits the searches here honour.
enum BindingFlags : int32_t
{
    kBindingDeclaredOnly = 2,
    kBindingInstance = 4,
    kBindingStatic = 8,
    kBindingPublic = 16,
    kBindingNonPublic = 32,
    kBindingInvokeMethod = 256,
};

// System.Reflection.MethodBase and its two kinds: the method record they describe.
struct MethodBaseObject : Object
{
    const Method* m_Method;
};

struct MethodInfoObject : MethodBaseObject
{
};

struct ConstructorInfoObject : MethodBaseObject
{
};

// System.Reflection.ParameterInfo.
struct ParameterInfoObject : Object
{
    Object* m_ParameterType;
    int32_t m_Position;
};

// The info object of a method, a ConstructorInfo for ".ctor" and a MethodInfo otherwise; null for
// null. Cast to the kind the caller knows it has.
MethodBaseObject* GetMethodInfo(const Method* method);
const Method* GetMethodFromInfo(const Object* info);
// Runs a method with a managed argument array the way reflection does: each argument is checked
// against its parameter (System.ArgumentException when it does not fit, a null value argument is
// the zero value) and the result comes back boxed. A constructor makes and returns the new object.
Object* InvokeWithArgumentArray(const Method* method, Object* target, Array* parameters);

// System.Type.InvokeMember for method calls on the class of a System.Type: the first method named
// `name` that `flags` admit (searched as FindMethodBySignature searches) whose parameter count is
// the length of args (null for none), run through InvokeWithArgumentArray on target (ignored for a
// static method). System.MissingMethodException when there is none; null-reference for a null type.
Object* InvokeMemberOfType(Object* type, String* name, int32_t flags, Object* target, Array* args);

// The method named `name` whose parameter classes are exactly `types`, searched in klass and, unless
// kBindingDeclaredOnly, its bases (private methods of a base are not inherited). `flags` must name
// Instance or Static and Public or NonPublic, as the class library's GetMethod requires.
const Method* FindMethodBySignature(const Class* klass, std::string_view name, int32_t flags,
                                    const std::vector<Class*>& types);

// System.Delegate.CreateDelegate: a delegate of the class bound to the method, which must take what
// the delegate's Invoke passes and return what it returns (System.ArgumentException otherwise, and
// System.ArgumentNullException for an instance method without target).
Delegate* CreateDelegateChecked(Class* delegateClass, Object* target, const Method* method);

// System.Type.GetCustomAttributes (attributeType, inherit): new objects of the attributes of the
// type's class (and of its bases with inherit) whose class is or derives from attributeType, in a
// new array of attributeType, nearest class first. Each is made as its registration describes: no
// text, the parameterless constructor `new` runs (FindParameterlessConstructor); a text, its own
// constructor of one string (the text) or of one System.Type (the class the text names).
Array* GetCustomAttributesOfType(Object* type, Object* attributeType, bool inherit);

// "Namespace.Name, Assembly" (the assembly without ".dll").
std::string GetAssemblyQualifiedName(const Class* klass);
// A class by its assembly-qualified or full name; anything after the assembly name (version,
// culture, key) is ignored. Null when there is no such class or the text does not parse.
Class* FindClassByQualifiedName(std::string_view name);

// System.Type.IsAssignableFrom: `from` is target, derives from it or implements it.
bool IsAssignableFrom(const Class* target, const Class* from);
} // namespace Managed
