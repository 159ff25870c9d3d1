#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Reflection records: classes, fields, methods, type descriptors and images. The runtime owns
// every record; they live until the process ends and never move once registered.
namespace Managed
{
struct Type
{
    TypeKind kind = kTypeEnd;
    Class* klass = nullptr;
};

struct Image
{
    std::string name;
    std::vector<Class*> classes;
};

struct Field
{
    std::string name;
    Class* parent = nullptr;
    // Resolved lazily so that classes may be registered in any order.
    Class* const* typeSlot = nullptr;
    uint32_t flags = kFieldPrivate;
    // Byte offset in the object, header included; for static fields the address is used.
    int32_t offset = 0;
    void* staticAddress = nullptr;
    std::vector<Class*> attributes;
    // The text argument of each attribute's constructor, by its index in `attributes` ("" for none).
    std::vector<std::string> attributeTexts;

    Class* GetClass() const { return typeSlot ? *typeSlot : nullptr; }

    bool IsStatic() const { return (flags & kFieldStatic) != 0; }
};

struct Method
{
    std::string name;
    Class* klass = nullptr;
    uint32_t flags = kMethodPublic;
    std::vector<Class* const*> paramSlots;
    Class* const* returnSlot = nullptr; // null or a slot holding null: void
    MethodInvoker invoker = nullptr;
    bool genericDefinition = false;
    // Index in the class's virtual table; -1 for non-virtual methods.
    int32_t slot = -1;
    std::vector<Class*> attributes;
    // The text argument of each attribute's constructor, by its index in `attributes` ("" for none).
    std::vector<std::string> attributeTexts;

    int32_t GetParamCount() const { return static_cast<int32_t>(paramSlots.size()); }

    Class* GetParamClass(int32_t index) const;

    Class* GetReturnClass() const { return returnSlot ? *returnSlot : nullptr; }

    bool IsStatic() const { return (flags & kMethodStatic) != 0; }

    // "Namespace.Class:Name (ParamType,ParamType)" as stack traces show it.
    std::string GetFullName() const;
};

// Marks the class record so that an object header can tell a record from a vtable.
constexpr uint64_t kClassRecordMagic = 0x564f524c41434c53ull;

struct Class;

// A class's parent chain, root first and the class last, so a class sits at the same index in the
// chains of all its descendants; the interfaces it implements, directly or through its parents and
// their interfaces, each once; `classesOffChain` is set when those lists also reach a class that is
// no interface and not on the parent chain, which only the full walk answers.
struct ClassAncestry
{
    std::vector<const Class*> chain;
    std::vector<const Class*> interfaces;
    bool classesOffChain = false;
};

struct Class
{
    const uint64_t magic = kClassRecordMagic;
    std::string namespaze;
    std::string name;
    Image* image = nullptr;
    Class* parent = nullptr;
    std::vector<Class*> interfaces;
    uint32_t flags = kClassPublic;
    bool valueType = false;
    bool isEnum = false;
    bool genericDefinition = false;
    bool genericParameter = false;
    // Instance size with the 16-byte header; value size of one field or element.
    int32_t instanceSize = 16;
    int32_t valueSize = 8;
    Type byvalType;
    // Arrays: element class and rank; enums: the underlying class.
    Class* elementClass = nullptr;
    int32_t rank = 0;
    Class* arrayClass = nullptr;
    // Generic instances: their definition and arguments.
    Class* genericClass = nullptr;
    std::vector<Class*> genericArguments;
    // Generic definitions: lays out an instance (fields, methods, sizes) from its arguments.
    void (*instantiate)(Class* instance) = nullptr;
    std::vector<Field*> fields;
    std::vector<Method*> methods;
    std::vector<Class*> attributes;
    // The text argument of each attribute's constructor, by its index in `attributes` ("" for none).
    std::vector<std::string> attributeTexts;
    // Virtual methods by slot, filled when the class is completed.
    std::vector<const Method*> vtable;
    // C++ script classes: the vtable word new objects receive.
    const void* cppVtable = nullptr;
    // Runs on the finalizer thread before the collector frees an instance; inherited.
    void (*finalizer)(Object* object) = nullptr;
    // Whether instances may hold references (arrays of primitives are allocated unscanned).
    bool hasReferences = true;
    bool completed = false;
    // The System.Type object, created on first use; lives in scanned memory.
    Object** systemTypeSlot = nullptr;

    // Serves as the type slot of classes that the runtime creates itself (arrays, generic instances).
    Class* self = this;
    // Filled by the builder; resolved when the class is completed.
    Class* const* parentSlot = nullptr;
    Class* const* elementSlot = nullptr;
    std::vector<Class* const*> interfaceSlots;
    // Everything the class can be checked against beyond its parent chain, worked out on first use
    // once the chain is complete; owned by the class and never freed, as class records are not.
    mutable std::atomic<const ClassAncestry*> ancestry{nullptr};

    bool IsInterface() const { return (flags & kClassInterface) != 0 || genericParameter; }

    bool IsAbstract() const { return (flags & kClassAbstract) != 0; }
};

// The text of a class's full name ("Namespace.Name", nested generic arguments in brackets).
std::string GetClassFullName(const Class* klass);
// An enum's member name for a value (the unboxed bytes); empty when no member has it.
std::string EnumMemberName(const Class* klass, const void* value);
} // namespace Managed
