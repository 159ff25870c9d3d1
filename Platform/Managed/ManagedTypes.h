#pragma once

#include <cstddef>
#include <cstdint>

// The managed object model as native code sees it. This header stays light: script classes and
// the script-side API include it everywhere.
namespace Managed
{
struct Class;
struct Field;
struct Method;
struct Type;
struct Image;

// Every managed object starts with this 16-byte header. The first word is either the object's
// class record or, for C++ script classes with virtual functions, their vtable, which the runtime
// maps back to the class record. The second word is the monitor.
struct Object
{
    const void* m_ClassWord;
    void* m_Monitor;
};

static_assert(sizeof(Object) == 16);

// Base of C++ script classes that use virtual functions: the vtable takes the first word and
// m_Monitor the second, so the fields of derived classes start at byte 16 as for every object.
// Its constructor must stay trivial in effect: the runtime captures the vtable once and allocates
// instances without running C++ constructors; managed construction is the registered ".ctor".
class ScriptObject
{
public:
    virtual ~ScriptObject() = default;

    Object* AsObject() { return reinterpret_cast<Object*>(this); }

    const Object* AsObject() const { return reinterpret_cast<const Object*>(this); }

private:
    // The runtime's lock word: it gives the header its size and is never touched from C++.
    [[maybe_unused]] void* m_Monitor;
};

static_assert(sizeof(ScriptObject) == 16);

// UTF-16 text: length at byte 16, characters from byte 20.
struct String : Object
{
    int32_t m_Length;
    char16_t m_Chars[2];

    // The characters run past the declared array, so they are read through a pointer: indexing the
    // array itself past two is out of its bounds as far as the compiler knows.
    const char16_t* Chars() const { return m_Chars; }
};

static_assert(sizeof(String) == 24);

// One-dimensional array: length at byte 24, elements from byte 32 packed at the element size.
struct Array : Object
{
    void* m_Bounds;
    int32_t m_Length;
    int32_t m_Padding;

    void* Data() { return reinterpret_cast<char*>(this) + 32; }

    const void* Data() const { return reinterpret_cast<const char*>(this) + 32; }
};

static_assert(sizeof(Array) == 32);

// A typed view of a one-dimensional array of T (T a value or a pointer to a managed class).
template <class T>
struct ArrayOf : Array
{
    T* Elements() { return static_cast<T*>(Data()); }

    T& operator[](int32_t index) { return Elements()[index]; }

    int32_t Length() const { return m_Length; }
};

// The type slot of a C++ type, defined with the class builder. The specialisations for typed
// arrays and generic instances are declared beside their types, so that registering a field of
// such a type without the defining header fails to compile instead of resolving wrongly.
template <class T>
struct TypeSlotOf;

template <class T>
struct TypeSlotOf<ArrayOf<T>>;

// Element-type codes of the common language infrastructure.
enum TypeKind : int32_t
{
    kTypeEnd = 0,
    kTypeVoid = 1,
    kTypeBoolean = 2,
    kTypeChar = 3,
    kTypeI1 = 4,
    kTypeU1 = 5,
    kTypeI2 = 6,
    kTypeU2 = 7,
    kTypeI4 = 8,
    kTypeU4 = 9,
    kTypeI8 = 10,
    kTypeU8 = 11,
    kTypeR4 = 12,
    kTypeR8 = 13,
    kTypeString = 14,
    kTypePtr = 15,
    kTypeByRef = 16,
    kTypeValueType = 17,
    kTypeClass = 18,
    kTypeVar = 19,
    kTypeArray = 20,
    kTypeGenericInst = 21,
    kTypeIntPtr = 24,
    kTypeUIntPtr = 25,
    kTypeObject = 28,
    kTypeSzArray = 29,
    kTypeMVar = 30,
};

// Field attribute bits as reflection reports them.
enum FieldFlags : uint32_t
{
    kFieldAccessMask = 0x7,
    kFieldPrivate = 0x1,
    kFieldFamily = 0x4,
    kFieldPublic = 0x6,
    kFieldStatic = 0x10,
    kFieldInitOnly = 0x20,
    kFieldLiteral = 0x40,
    kFieldNotSerialized = 0x80,
};

// Type attribute bits as reflection reports them.
enum ClassFlags : uint32_t
{
    kClassPublic = 0x1,
    kClassInterface = 0x20,
    kClassAbstract = 0x80,
    kClassSealed = 0x100,
    kClassSerializable = 0x2000,
};

// Method attribute bits as reflection reports them.
enum MethodFlags : uint32_t
{
    kMethodAccessMask = 0x7,
    kMethodPrivate = 0x1,
    kMethodFamily = 0x4,
    kMethodPublic = 0x6,
    kMethodStatic = 0x10,
    kMethodVirtual = 0x40,
    kMethodAbstract = 0x400,
};

// A 32-bit collector handle; 0 is none.
using GCHandle = uint32_t;

enum class HandleKind : uint32_t
{
    kWeak = 0,
    kStrong = 1,
    kPinned = 2,
};

// Invokes a registered method: `target` is null for static methods; `args[i]` is the object for a
// reference parameter and the address of the value for a value-type parameter. Returns the result
// object (value types boxed), null for void. May throw ManagedException.
using MethodInvoker = Object* (*)(const Method* method, void* target, void* const* args);
} // namespace Managed
