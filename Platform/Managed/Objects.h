#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <string>
#include <string_view>
#include <vector>

// Class lookup, allocation, strings, arrays and boxing. None of these checks array indices; the
// allocating calls give null when the heap is exhausted and never throw.
namespace Managed
{
Image* GetCorlibImage();
// Finds or creates the image record of an assembly ("VorlaEngine.dll", "Assembly-Game.dll"...).
Image* GetOrCreateImage(std::string_view name);
Image* FindImage(std::string_view name);
Class* FindClass(const Image* image, std::string_view namespaze, std::string_view name);
// The core library first, then every other image in registration order.
Class* FindClassInAnyImage(std::string_view namespaze, std::string_view name);

Class* GetObjectClass(const Object* object);
bool IsSubclassOf(const Class* klass, const Class* other);
bool IsInstanceOf(const Object* object, const Class* klass);

// Allocates a zeroed instance without running a constructor.
Object* NewObject(Class* klass);
// Runs the parameterless ".ctor" that FindParameterlessConstructor gives for the object's class, if
// any (on the unboxed data of a value type); a thrown managed exception comes back in `exception`.
void RunConstructor(Object* object, Object** exception);
// The parameterless instance ".ctor" that making a new object of the class runs: its own, or, for a
// class that declares no constructor, its nearest ancestor's (as a compiler-made default constructor
// calls it). Null when the nearest class that declares constructors declares only ones with
// parameters, or when no class of the chain declares any. `declaring`, when given, receives that
// nearest declaring class (null when there is none).
const Method* FindParameterlessConstructor(const Class* klass, const Class** declaring = nullptr);

String* NewString(std::string_view utf8);
String* NewStringUtf16(const char16_t* units, int32_t length);
// Lenient UTF-8: surrogate pairs become four-byte sequences, lone surrogates their three-byte form.
std::string ToUtf8(const String* string);
// Returns the same string object for equal literals; interned strings are never collected.
String* InternString(std::string_view utf8);
bool StringEquals(const String* a, const String* b);

// The instance of a generic definition ("List`1", "Dictionary`2"...) over the given arguments.
Class* GetGenericInstance(Class* definition, const std::vector<Class*>& arguments);

Class* GetArrayClass(Class* elementClass, int32_t rank = 1);
Array* NewArray(Class* elementClass, int32_t length);
int32_t GetElementSize(const Class* arrayClass);

inline int32_t GetArrayLength(const Array* array)
{
    return array ? array->m_Length : 0;
}

inline void* GetArrayElementAddress(Array* array, int32_t index, int32_t elementSize)
{
    return static_cast<char*>(array->Data()) + static_cast<ptrdiff_t>(index) * elementSize;
}

template <class T>
T& ArrayAt(Array* array, int32_t index)
{
    return static_cast<T*>(array->Data())[index];
}

// Boxes a copy of `value` (the unboxed bytes of a value class); reference classes are refused.
Object* Box(Class* valueClass, const void* value);

// The unboxed data, at byte 16.
inline void* Unbox(Object* boxed)
{
    return reinterpret_cast<char*>(boxed) + 16;
}

// The System.Type object of a class, and back; null gives null.
Object* GetSystemType(Class* klass);
Class* GetClassFromSystemType(const Object* type);
} // namespace Managed
