#pragma once

#include "Platform/Managed/ManagedTypes.h"

// The core class library ("mscorlib"): the classes native code uses by handle, and the C++ layouts
// of the objects it reads.
namespace Managed
{
struct CorlibClasses
{
    Class* object;
    Class* valueType;
    Class* enumClass;
    Class* voidClass;
    Class* boolean;
    Class* charClass;
    Class* sbyte;
    Class* byte;
    Class* int16;
    Class* uint16;
    Class* int32;
    Class* uint32;
    Class* int64;
    Class* uint64;
    Class* single;
    Class* doubleClass;
    Class* intPtr;
    Class* string;
    Class* array;
    Class* type;
    Class* attribute;
    Class* exception;
    Class* systemException;
    Class* nullReference;
    Class* argument;
    Class* argumentNull;
    Class* argumentOutOfRange;
    Class* invalidOperation;
    Class* indexOutOfRange;
    Class* outOfMemory;
    Class* missingMethod;
    Class* keyNotFound;
    Class* format;
    Class* notSupported;
    Class* marshalDirective;
    Class* security;
    Class* delegate;
    Class* multicastDelegate;
    Class* action;
    Class* enumerator;
    Class* list;
    Class* dictionary;
    Class* stringBuilder;
    Class* math;
    Class* coroutineEnumerator;
};

// Valid once the runtime is initialised.
const CorlibClasses& GetCorlib();

// System.Exception and every exception class derived from it share this layout.
struct ExceptionObject : Object
{
    String* m_Message;
    String* m_StackTrace;
    Object* m_InnerException;
    String* m_ParamName;
    // Set by the managed constructors; exceptions raised from native code keep 0.
    int32_t m_HResult;
};

// System.Attribute, the base of attribute classes.
struct AttributeObject : Object
{
};

// System.Runtime.Serialization.SerializationInfo and StreamingContext: the records an exception's
// serialization constructor receives. The runtime never serializes exceptions; the records only
// give those constructors their signature.
struct SerializationInfoObject : Object
{
};

struct StreamingContext
{
    Object* m_AdditionalContext;
    int32_t m_State;
};

// System.Type: the class it describes.
struct TypeObject : Object
{
    Class* m_Class;
};
} // namespace Managed
