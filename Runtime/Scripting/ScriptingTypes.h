#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <cstdint>

// Opaque handles of the managed runtime as the engine sees them. The runtime owns every one; the
// engine frees only collector handles and texts said to be the caller's.
struct ScriptingObject;
struct ScriptingClass;
struct ScriptingMethod;
struct ScriptingField;
struct ScriptingType;
struct ScriptingImage;
struct ScriptingDomain;
struct ScriptingThread;
struct ScriptingLivenessState;

using ScriptingObjectPtr = ScriptingObject*;
using ScriptingStringPtr = ScriptingObject*;
using ScriptingArrayPtr = ScriptingObject*;
using ScriptingExceptionPtr = ScriptingObject*;
using ScriptingClassPtr = ScriptingClass*;
using ScriptingMethodPtr = ScriptingMethod*;
using ScriptingFieldPtr = ScriptingField*;
using ScriptingTypePtr = ScriptingType*;
using ScriptingImagePtr = ScriptingImage*;
using ScriptingDomainPtr = ScriptingDomain*;
using ScriptingThreadPtr = ScriptingThread*;

// Keeps a managed object alive and unmoved while native code holds it; 0 is none.
using ScriptingGCHandle = uint32_t;

// The fixed layout the engine reads directly: a 16-byte header, then instance fields; strings keep
// their UTF-16 length at 16 and characters from 20; arrays their length at 24 and elements from 32;
// a managed engine object its instance id at 16 and native pointer at 24.
constexpr int32_t kScriptingObjectHeaderSize = 16;
constexpr int32_t kScriptingStringLengthOffset = 16;
constexpr int32_t kScriptingStringCharsOffset = 20;
constexpr int32_t kScriptingArrayLengthOffset = 24;
constexpr int32_t kScriptingArrayDataOffset = 32;
constexpr int32_t kScriptingInstanceIDOffset = 16;
constexpr int32_t kScriptingCachedPtrOffset = 24;

// Element-type codes of type descriptors.
enum ScriptingTypeKind : int32_t
{
    kScriptingTypeBoolean = 2,
    kScriptingTypeChar = 3,
    kScriptingTypeI1 = 4,
    kScriptingTypeU1 = 5,
    kScriptingTypeI2 = 6,
    kScriptingTypeU2 = 7,
    kScriptingTypeI4 = 8,
    kScriptingTypeU4 = 9,
    kScriptingTypeI8 = 10,
    kScriptingTypeU8 = 11,
    kScriptingTypeR4 = 12,
    kScriptingTypeR8 = 13,
    kScriptingTypeString = 14,
    kScriptingTypeValueType = 17,
    kScriptingTypeClass = 18,
    kScriptingTypeArray = 20,
    kScriptingTypeGenericInst = 21,
    kScriptingTypeObject = 28,
    kScriptingTypeSzArray = 29,
};

enum MethodSearchFlags : int32_t
{
    kSearchInstanceOnly = 1,
    kSearchStaticOnly = 2,
    kSearchParameterlessOnly = 4,
    kSearchDeclaredOnly = 8,
};

enum ScriptingInvokeFlags : uint32_t
{
    // Each argument is an object: a value-type parameter receives the unboxed value, null a zero.
    kScriptingInvokeConvertArguments = 1,
};

// Longer exception messages raised from native code are cut at this many bytes.
constexpr size_t kScriptingExceptionMessageBufferSize = 5120;

struct ScriptingExceptionInfo
{
    EngineString message;
    EngineString stackTrace;
    EngineString rawStackTrace;
    int32_t errorNumber = 0;
    EngineString file;
    int32_t line = 0;
};
