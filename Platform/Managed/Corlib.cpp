/*
 * Builds the core class library: it creates the class records, fills the handle table that
 * GetCorlib returns and supplies native bodies for many of the methods. RegisterCorlib drives the
 * work, starting with Object and the value type bases, then primitives, strings, arrays and
 * exceptions, then the Register functions of the other areas. Only after the pending classes are
 * completed does it create an object, the exception kept for unattached threads. Method bodies
 * read the table at call time, so they depend on registration having filled it.
 */
#include "Platform/Managed/Corlib.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Formatting.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Runtime.h"
#include "Platform/Managed/RuntimeInternal.h"

namespace Managed
{
namespace Internal
{
// RegisterCorlib calls these in this order, after the primitive, string and exception handles are
// in the table, so they can rely on those fields.
void RegisterDelegates();
void RegisterReflection();
void RegisterStackTraces();
void RegisterStringMethods();
void RegisterCharMethods();
void RegisterNumberParsing();
void RegisterPathOperations();
void RegisterFileOperations();
void RegisterThreadPool();
void RegisterCollections();
void RegisterText();
void RegisterCoroutines();
} // namespace Internal

namespace
{
// Zero-initialised, so a handle reads as null until its class is registered. RegisterCorlib fills
// many of the fields; others, such as enumerator, are written by the functions it calls.
CorlibClasses g_Corlib{};

// System.GC: the collection and finalizer calls scripts make.
struct GCTag
{
};

void GCCollect()
{
    CollectGarbage();
}

void GCSuppressFinalize(Object* object)
{
    // Null is refused here, before the runtime call, and reported under the managed parameter name
    // obj.
    if (object == nullptr)
    {
        RaiseArgumentNull("obj");
    }
    SuppressFinalize(object);
}

// Points to a collector root slot, not to the exception itself, which is why readers dereference
// it twice. It stays null until the end of RegisterCorlib.
Object** g_UnattachedException = nullptr;

// System.Attribute's constructor, which every attribute constructor runs first: nothing to set.
void AttributeConstruct(AttributeObject*) {}

// Layouts of the exception classes; each managed class needs its own C++ type.
struct SystemExceptionObject : ExceptionObject
{
};

// The C++ base of each struct here is the same class that RegisterException receives as Parent, so
// a change to one needs the same change to the other. None of them adds a field, which keeps the
// layout of ExceptionObject valid for the whole family.
struct NullReferenceExceptionObject : SystemExceptionObject
{
};

struct ArgumentExceptionObject : SystemExceptionObject
{
};

struct ArgumentNullExceptionObject : ArgumentExceptionObject
{
};

struct ArgumentOutOfRangeExceptionObject : ArgumentExceptionObject
{
};

struct InvalidOperationExceptionObject : SystemExceptionObject
{
};

struct IndexOutOfRangeExceptionObject : SystemExceptionObject
{
};

struct OutOfMemoryExceptionObject : SystemExceptionObject
{
};

struct MissingMemberExceptionObject : SystemExceptionObject
{
};

// Two levels deep: MissingMember must be registered as well, although the table keeps only a
// handle for MissingMethod.
struct MissingMethodExceptionObject : MissingMemberExceptionObject
{
};

struct KeyNotFoundExceptionObject : SystemExceptionObject
{
};

struct FormatExceptionObject : SystemExceptionObject
{
};

struct ArithmeticExceptionObject : SystemExceptionObject
{
};

struct IOExceptionObject : SystemExceptionObject
{
};

struct UnauthorizedAccessExceptionObject : SystemExceptionObject
{
};

struct FileNotFoundExceptionObject : IOExceptionObject
{
};

struct DirectoryNotFoundExceptionObject : IOExceptionObject
{
};

struct OverflowExceptionObject : ArithmeticExceptionObject
{
};

struct NotSupportedExceptionObject : SystemExceptionObject
{
};

struct MarshalDirectiveExceptionObject : SystemExceptionObject
{
};

struct InvalidCastExceptionObject : SystemExceptionObject
{
};

struct NotImplementedExceptionObject : SystemExceptionObject
{
};

struct SecurityExceptionObject : SystemExceptionObject
{
};

struct TypeLoadExceptionObject : SystemExceptionObject
{
};

struct TargetExceptionObject : SystemExceptionObject
{
};

// Builds a record by hand for classes that have no C++ object type to give ClassBuilder:
// ValueType, Enum and Void. The parent is passed as the address of a slot instead of a class
// pointer. The by-value type starts as kTypeClass and refers back to the new record; a caller that
// needs another kind overwrites it afterwards.
Class* NewSpecialClass(const char* namespaze, const char* name, Class* const* parentSlot, uint32_t flags)
{
    Class* klass = new Class;
    klass->namespaze = namespaze;
    klass->name = name;
    klass->image = GetCorlibImage();
    klass->parentSlot = parentSlot;
    klass->flags = flags;
    klass->byvalType = {kTypeClass, klass};
    Detail::AddClass(klass);
    return klass;
}

// T links a C++ type to its managed name, so Primitive<char16_t>("Char", kTypeChar) makes char16_t
// stand for System.Char. Each T should be used for one class only.
template <class T>
Class* Primitive(const char* name, TypeKind kind)
{
    return ClassBuilder<T>(kCorlib, "System", name).Kind(kind).Register();
}

String* ExceptionGetMessage(ExceptionObject* self)
{
    return self->m_Message;
}

String* ExceptionGetStackTrace(ExceptionObject* self)
{
    return self->m_StackTrace;
}

// The result code of a plain System.Exception.
constexpr int32_t kExceptionHResult = -2146233088;

void ExceptionCtor(ExceptionObject* self, String* message)
{
    self->m_Message = message;
    // Written only on this path. The classes made by RegisterException declare no constructor of
    // their own there, so the table holds no separate result code for them.
    self->m_HResult = kExceptionHResult;
}

int32_t ExceptionGetHResult(ExceptionObject* self)
{
    return self->m_HResult;
}

// Uses the object's runtime class, so a derived exception shows its own name: an ArgumentException
// with the message "bad" gives "System.ArgumentException: bad". With a null message the text is
// the class name alone. The message field is read directly, so an override of get_Message has no
// effect here, and the stack trace and inner exception are left out.
String* ExceptionToString(ExceptionObject* self)
{
    std::string text = GetClassFullName(GetObjectClass(self));
    if (self->m_Message)
    {
        text += ": " + ToUtf8(self->m_Message);
    }
    return NewString(text);
}

// T supplies the identity of the new class and Parent its managed base. The template keyword is
// required because the builder's type depends on T. Callers may drop the result when the table has
// no field for the class; the registration still stands.
template <class T, class Parent>
Class* RegisterException(const char* namespaze, const char* name)
{
    return ClassBuilder<T>(kCorlib, namespaze, name).template Parent<Parent>().Register();
}

int32_t StringGetLength(String* self)
{
    return self->m_Length;
}

char16_t StringGetChars(String* self, int32_t index)
{
    // Valid indexes run from 0 to m_Length - 1: for length 3, index 2 is accepted while 3 and -1
    // raise. The index counts UTF-16 units, so a character outside the basic plane takes two
    // positions.
    if (index < 0 || index >= self->m_Length)
    {
        RaiseIndexOutOfRange();
    }
    return self->Chars()[index];
}

bool StringEqualsOperator(String* a, String* b)
{
    return StringEquals(a, b);
}

// A null operand counts as empty: "ab" and null give "ab", and two nulls give a string of length
// 0, not null. Lengths are taken from m_Length, so embedded zero characters are kept.
String* StringConcat(String* a, String* b)
{
    std::u16string units;
    if (a)
    {
        units.append(a->m_Chars, static_cast<size_t>(a->m_Length));
    }
    if (b)
    {
        units.append(b->m_Chars, static_cast<size_t>(b->m_Length));
    }
    return NewStringUtf16(units.data(), static_cast<int32_t>(units.size()));
}

bool StringIsNullOrEmpty(String* value)
{
    // The null test must come first, since the second operand reads through the pointer.
    return !value || value->m_Length == 0;
}

String* StringFormat(String* format, ArrayOf<Object*>* args)
{
    return FormatComposite(format, args);
}

// For instance methods of a value type, self points at the raw float, not at a boxed object.
bool SingleEqualsSingle(float* self, float other)
{
    return SingleEquals(*self, other);
}

bool SingleEqualsObject(float* self, Object* other)
{
    // The class must be exactly Single before the box is read as a float. A boxed Int32 1 is
    // therefore not equal to 1.0f, and null gives false without reaching GetObjectClass.
    return other && GetObjectClass(other) == GetCorlib().single &&
           SingleEquals(*self, *static_cast<const float*>(Unbox(other)));
}

String* SingleToString(float* self)
{
    return NewString(FormatSingle(*self, {}));
}

String* SingleToStringFormat(float* self, String* format)
{
    // A null format becomes an empty one, which requests the same text as ToString without
    // arguments.
    return NewString(FormatSingle(*self, format ? ToUtf8(format) : std::string()));
}

int32_t ArrayGetLength(Array* self)
{
    return self->m_Length;
}

Object* ObjectGetType(Object* self)
{
    return GetSystemType(GetObjectClass(self));
}

String* TypeGetFullName(TypeObject* self)
{
    return NewString(GetClassFullName(self->m_Class));
}
} // namespace

const CorlibClasses& GetCorlib()
{
    return g_Corlib;
}

namespace Internal
{
// Allocates nothing, so it can serve a thread that has no right to allocate. Callers share one
// exception object, and get null while the root slot does not exist yet.
Object* GetUnattachedThreadException()
{
    return g_UnattachedException ? *g_UnattachedException : nullptr;
}

void RegisterCorlib()
{
    CorlibClasses& c = g_Corlib;
    // Object is the root of the hierarchy, so its parent is given explicitly as void.
    c.object = ClassBuilder<Object>(kCorlib, "System", "Object")
                   .Parent<void>()
                   .Kind(kTypeObject)
                   .InstanceMethod<&ObjectGetType>("GetType")
                   .Register();
    // Object and ScriptObject are two C++ types for one managed class, so both holders must lead
    // to the same record.
    ClassHolder<ScriptObject>::klass = c.object;
    c.valueType = NewSpecialClass("System", "ValueType", TypeSlot<Object>(), kClassPublic | kClassAbstract);
    ClassHolder<ValueTypeTag>::klass = c.valueType;
    c.enumClass = NewSpecialClass("System", "Enum", &ClassHolder<ValueTypeTag>::klass, kClassPublic | kClassAbstract);
    ClassHolder<EnumTag>::klass = c.enumClass;
    c.voidClass = NewSpecialClass("System", "Void", &ClassHolder<ValueTypeTag>::klass, kClassPublic | kClassSealed);
    // NewSpecialClass described Void as an ordinary class; these three lines turn it into a value
    // type with its own kind.
    c.voidClass->valueType = true;
    c.voidClass->byvalType.kind = kTypeVoid;
    c.voidClass->valueSize = -1;
    c.boolean = Primitive<bool>("Boolean", kTypeBoolean);
    c.charClass = Primitive<char16_t>("Char", kTypeChar);
    c.sbyte = Primitive<int8_t>("SByte", kTypeI1);
    c.byte = Primitive<uint8_t>("Byte", kTypeU1);
    c.int16 = Primitive<int16_t>("Int16", kTypeI2);
    c.uint16 = Primitive<uint16_t>("UInt16", kTypeU2);
    c.int32 = Primitive<int32_t>("Int32", kTypeI4);
    c.uint32 = Primitive<uint32_t>("UInt32", kTypeU4);
    c.int64 = Primitive<int64_t>("Int64", kTypeI8);
    c.uint64 = Primitive<uint64_t>("UInt64", kTypeU8);
    // Registered in full instead of through Primitive because it carries methods. The two Equals
    // and the two ToString entries share a name and differ only in the parameters of the native
    // function.
    c.single = ClassBuilder<float>(kCorlib, "System", "Single")
                   .Kind(kTypeR4)
                   .InstanceMethod<&SingleEqualsSingle>("Equals")
                   .InstanceMethod<&SingleEqualsObject>("Equals")
                   .InstanceMethod<&SingleToString>("ToString")
                   .InstanceMethod<&SingleToStringFormat>("ToString")
                   .Register();
    c.doubleClass = Primitive<double>("Double", kTypeR8);
    // Keyed on intptr_t* because on many 64-bit platforms intptr_t is the same C++ type as
    // int64_t, and the two classes would then share one holder.
    c.intPtr = Primitive<intptr_t*>("IntPtr", kTypeIntPtr);
    // A `void*` parameter is an IntPtr; the void return type never reaches this holder.
    ClassHolder<void>::klass = c.intPtr;
    c.string = ClassBuilder<String>(kCorlib, "System", "String")
                   .Kind(kTypeString)
                   .Flags(kClassSealed)
                   .InstanceMethod<&StringGetLength>("get_Length")
                   .InstanceMethod<&StringGetChars>("get_Chars")
                   .Method<&StringEqualsOperator>("op_Equality")
                   .Method<&StringConcat>("Concat")
                   .Method<&StringIsNullOrEmpty>("IsNullOrEmpty")
                   .Method<&StringFormat>("Format")
                   .Register();
    // A string holds a length and character units, with no managed references for the collector to
    // follow.
    c.string->hasReferences = false;
    c.array = ClassBuilder<Array>(kCorlib, "System", "Array")
                  .Abstract()
                  .InstanceMethod<&ArrayGetLength>("get_Length")
                  .Register();
    c.type =
        ClassBuilder<TypeObject>(kCorlib, "System", "Type").InstanceMethod<&TypeGetFullName>("get_FullName").Register();
    // The only field, m_Class, points to a native class record, not to a managed object.
    c.type->hasReferences = false;
    // The constructor is kMethodFamily because the class is abstract: it is there for derived
    // constructors to call.
    c.attribute = ClassBuilder<AttributeObject>(kCorlib, "System", "Attribute")
                      .Abstract()
                      .InstanceMethod<&AttributeConstruct>(".ctor", kMethodFamily)
                      .Register();
    // Must come before the exceptions below, which inherit these fields and methods. The managed
    // names differ from the C++ members, so code that looks fields up by name needs "_message",
    // not "m_Message".
    c.exception = ClassBuilder<ExceptionObject>(kCorlib, "System", "Exception")
                      .Flags(kClassSerializable)
                      .Field<&ExceptionObject::m_Message>("_message", kFieldPrivate)
                      .Field<&ExceptionObject::m_StackTrace>("_stackTraceString", kFieldPrivate)
                      .Field<&ExceptionObject::m_InnerException>("_innerException", kFieldPrivate)
                      .Field<&ExceptionObject::m_ParamName>("_paramName", kFieldPrivate)
                      .Field<&ExceptionObject::m_HResult>("_HResult", kFieldPrivate)
                      .Constructor<&ExceptionCtor>()
                      .InstanceMethod<&ExceptionGetMessage>("get_Message", kMethodPublic | kMethodVirtual)
                      .InstanceMethod<&ExceptionGetStackTrace>("get_StackTrace", kMethodPublic | kMethodVirtual)
                      .InstanceMethod<&ExceptionGetHResult>("get_HResult")
                      .InstanceMethod<&ExceptionToString>("ToString", kMethodPublic | kMethodVirtual)
                      .Register();
    c.systemException = RegisterException<SystemExceptionObject, ExceptionObject>("System", "SystemException");
    c.nullReference =
        RegisterException<NullReferenceExceptionObject, SystemExceptionObject>("System", "NullReferenceException");
    c.argument = RegisterException<ArgumentExceptionObject, SystemExceptionObject>("System", "ArgumentException");
    c.argumentNull =
        RegisterException<ArgumentNullExceptionObject, ArgumentExceptionObject>("System", "ArgumentNullException");
    c.argumentOutOfRange = RegisterException<ArgumentOutOfRangeExceptionObject, ArgumentExceptionObject>(
        "System", "ArgumentOutOfRangeException");
    c.invalidOperation = RegisterException<InvalidOperationExceptionObject, SystemExceptionObject>(
        "System", "InvalidOperationException");
    c.indexOutOfRange =
        RegisterException<IndexOutOfRangeExceptionObject, SystemExceptionObject>("System", "IndexOutOfRangeException");
    c.outOfMemory =
        RegisterException<OutOfMemoryExceptionObject, SystemExceptionObject>("System", "OutOfMemoryException");
    // The handle is dropped because the table has no field for it, but the record is the parent of
    // the next class. ArithmeticException and IOException below are registered for the same kind
    // of use.
    RegisterException<MissingMemberExceptionObject, SystemExceptionObject>("System", "MissingMemberException");
    c.missingMethod = RegisterException<MissingMethodExceptionObject, MissingMemberExceptionObject>(
        "System", "MissingMethodException");
    c.keyNotFound = RegisterException<KeyNotFoundExceptionObject, SystemExceptionObject>("System.Collections.Generic",
                                                                                         "KeyNotFoundException");
    c.format = RegisterException<FormatExceptionObject, SystemExceptionObject>("System", "FormatException");
    RegisterException<ArithmeticExceptionObject, SystemExceptionObject>("System", "ArithmeticException");
    RegisterException<OverflowExceptionObject, ArithmeticExceptionObject>("System", "OverflowException");
    RegisterException<IOExceptionObject, SystemExceptionObject>("System.IO", "IOException");
    RegisterException<UnauthorizedAccessExceptionObject, SystemExceptionObject>("System",
                                                                                "UnauthorizedAccessException");
    RegisterException<FileNotFoundExceptionObject, IOExceptionObject>("System.IO", "FileNotFoundException");
    RegisterException<DirectoryNotFoundExceptionObject, IOExceptionObject>("System.IO", "DirectoryNotFoundException");
    c.notSupported =
        RegisterException<NotSupportedExceptionObject, SystemExceptionObject>("System", "NotSupportedException");
    RegisterException<InvalidCastExceptionObject, SystemExceptionObject>("System", "InvalidCastException");
    RegisterException<NotImplementedExceptionObject, SystemExceptionObject>("System", "NotImplementedException");
    c.marshalDirective = RegisterException<MarshalDirectiveExceptionObject, SystemExceptionObject>(
        "System.Runtime.InteropServices", "MarshalDirectiveException");
    c.security =
        RegisterException<SecurityExceptionObject, SystemExceptionObject>("System.Security", "SecurityException");

    RegisterException<TypeLoadExceptionObject, SystemExceptionObject>("System", "TypeLoadException");
    RegisterException<TargetExceptionObject, SystemExceptionObject>("System.Reflection", "TargetException");
    ClassBuilder<SerializationInfoObject>(kCorlib, "System.Runtime.Serialization", "SerializationInfo")
        .Flags(kClassSealed)
        .Register();
    ClassBuilder<StreamingContext>(kCorlib, "System.Runtime.Serialization", "StreamingContext")
        .Field<&StreamingContext::m_AdditionalContext>("m_additionalContext", kFieldPrivate)
        .Field<&StreamingContext::m_State>("m_state", kFieldPrivate)
        .Register();

    // GCTag only gives the builder a distinct C++ type; as a static class, System.GC has no
    // instances.
    ClassBuilder<GCTag>(kCorlib, "System", "GC")
        .Method<&GCCollect>("Collect")
        .Method<&GCSuppressFinalize>("SuppressFinalize")
        .StaticClass()
        .Register();

    // These calls also complete the table: RegisterCoroutines, for example, sets enumerator and
    // coroutineEnumerator.
    RegisterDelegates();
    RegisterReflection();
    RegisterStackTraces();
    RegisterStringMethods();
    RegisterCharMethods();
    RegisterNumberParsing();
    RegisterPathOperations();
    RegisterFileOperations();
    RegisterThreadPool();
    RegisterCollections();
    RegisterText();
    RegisterCoroutines();

    // Made up front: a thread that is not attached cannot allocate the exception that refuses it.
    CompletePendingClasses();
    // The classes have to be completed before this point, since NewException creates an instance
    // of one of them. Keeping the reference in a root slot stops the collector from reclaiming the
    // exception while no managed object refers to it.
    g_UnattachedException = reinterpret_cast<Object**>(AllocateRootSlots(1));
    *g_UnattachedException =
        NewException(c.invalidOperation, "The calling thread is not attached to the managed runtime.");
}
} // namespace Internal
} // namespace Managed
