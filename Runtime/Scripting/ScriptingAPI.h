#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstddef>
#include <vector>

// The engine's only road into the managed runtime. The platform layer implements these; every
// scripting module and internal call goes through them. Unless said otherwise a null handle in gives
// null (or 0, or false) out, and no array operation checks its index.

// Runtime set-up, handed over by CreateScriptingRootDomain before the runtime starts.
void SetScriptingCommandLine(int argc, const char* const* argv);
void SetScriptingDirectories(const char* configFolder, const char* dataFolder);
// Starts the runtime under the domain name for the framework version; false when it did not start.
bool StartScriptingRuntime(const char* domainName, const char* frameworkVersion);
void StopScriptingRuntime();
bool IsScriptingRuntimeRunning();
void RegisterInternalCall(const char* name, const void* function);
// Makes room for that many internal calls at once, so that registering them all does not regrow
// the table step by step.
void ReserveInternalCalls(int count);

ScriptingDomainPtr GetScriptingDomain();
// Gives the existing record when the thread is attached already.
ScriptingThreadPtr AttachScriptingThread();
// Null when the calling thread is not attached.
ScriptingThreadPtr GetCurrentScriptingThread();
void DetachScriptingThread();
void CollectScriptingGarbage();
// At shutdown: every object's finalizer runs, reachable or not, so wrappers still held free their
// native records; no managed code may use such objects afterwards.
void FinalizeAllScriptingObjects();

// Strings. A null managed string converts to "".
EngineString ScriptingStringToEngineString(ScriptingStringPtr string);
ScriptingStringPtr NewScriptingString(const char* utf8);
ScriptingStringPtr NewScriptingStringWithLength(const char* utf8, int32_t byteCount);

// A string argument of an internal call.
class ScriptingStringArg
{
public:
    explicit ScriptingStringArg(ScriptingStringPtr string)
        : m_String(string)
    {
    }

    bool IsNull() const { return m_String == nullptr; }

    EngineString ToEngineString() const { return ScriptingStringToEngineString(m_String); }

    ScriptingStringPtr GetNativeString() const { return m_String; }

private:
    ScriptingStringPtr m_String;
};

// Arrays.
inline int32_t GetScriptingArrayLengthNoNullCheck(ScriptingArrayPtr array)
{
    return *reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(array) + kScriptingArrayLengthOffset);
}

inline int32_t GetScriptingArrayLength(ScriptingArrayPtr array)
{
    return array ? GetScriptingArrayLengthNoNullCheck(array) : 0;
}

inline void* GetScriptingArrayElementPtr(ScriptingArrayPtr array, int32_t index, int32_t elementSize)
{
    return reinterpret_cast<char*>(array) + kScriptingArrayDataOffset + static_cast<ptrdiff_t>(index) * elementSize;
}

inline ScriptingObjectPtr GetScriptingArrayElement(ScriptingArrayPtr array, int32_t index)
{
    return *static_cast<ScriptingObjectPtr*>(GetScriptingArrayElementPtr(array, index, sizeof(void*)));
}

inline void SetScriptingArrayElement(ScriptingArrayPtr array, int32_t index, ScriptingObjectPtr value)
{
    *static_cast<ScriptingObjectPtr*>(GetScriptingArrayElementPtr(array, index, sizeof(void*))) = value;
}

// The element size is not used: the runtime knows it from the class.
ScriptingArrayPtr NewScriptingArray(ScriptingClassPtr elementClass, int32_t elementSize, int32_t length);
ScriptingClassPtr GetScriptingArrayClass(ScriptingClassPtr elementClass, int32_t rank);
int32_t GetScriptingArrayElementSize(ScriptingClassPtr arrayClass);

// Classes and types.
const char* GetScriptingClassName(ScriptingClassPtr klass);
const char* GetScriptingClassNamespace(ScriptingClassPtr klass);
const char* GetScriptingClassImageName(ScriptingClassPtr klass);
ScriptingClassPtr GetScriptingClassParent(ScriptingClassPtr klass);
// True when the class is the other, derives from it or implements it.
bool IsScriptingSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr other);
// IsScriptingSubclassOf of the object's class; false for a null object or class.
bool IsScriptingInstanceOf(ScriptingObjectPtr object, ScriptingClassPtr klass);
ScriptingClassPtr GetScriptingClassFromName(ScriptingImagePtr image, const char* namespaze, const char* name);
// The core library first, then every other loaded image; the assembly name is not used.
ScriptingClassPtr GetScriptingClassByAssembly(const char* assemblyName, const char* namespaze, const char* name);
ScriptingImagePtr GetScriptingCorlibImage();
ScriptingImagePtr GetScriptingClassImage(ScriptingClassPtr klass);
ScriptingTypePtr GetScriptingClassType(ScriptingClassPtr klass);
ScriptingClassPtr GetScriptingClassFromType(ScriptingTypePtr type);
// For an array type, its element class.
ScriptingClassPtr GetScriptingElementClass(ScriptingTypePtr type);
int32_t GetScriptingTypeKind(ScriptingTypePtr type);
// The caller frees the text with FreeScriptingMemory.
char* GetScriptingTypeName(ScriptingTypePtr type);
void FreeScriptingMemory(void* memory);
ScriptingObjectPtr GetScriptingSystemType(ScriptingClassPtr klass);
ScriptingClassPtr GetScriptingClassFromSystemType(ScriptingObjectPtr systemType);
uint32_t GetScriptingClassFlags(ScriptingClassPtr klass);
bool IsScriptingClassValueType(ScriptingClassPtr klass);
bool IsScriptingClassEnum(ScriptingClassPtr klass);
bool IsScriptingClassAbstract(ScriptingClassPtr klass);
// True also for generic parameters.
bool IsScriptingClassInterface(ScriptingClassPtr klass);
// An open generic definition.
bool IsScriptingClassGeneric(ScriptingClassPtr klass);
ScriptingTypePtr GetScriptingEnumBaseType(ScriptingClassPtr klass);
// With the 16-byte header.
int32_t GetScriptingClassInstanceSize(ScriptingClassPtr klass);
// The size of one value in a field or array element; UINT32_MAX for kinds without one.
uint32_t GetScriptingValueSize(ScriptingClassPtr klass);
// Exactly that attribute class, not a subclass.
bool ScriptingClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attribute);
bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attribute);
bool ScriptingMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attribute);
// The text arguments of the field's attributes of that class, in declaration order; the texts live
// as long as the runtime's records (the whole run).
void GetScriptingFieldAttributeTexts(ScriptingFieldPtr field, ScriptingClassPtr attribute,
                                     std::vector<const char*>& texts);
// "List`1" of the core library.
bool IsScriptingGenericList(ScriptingClassPtr klass);
// The item array of a generic list; null for any other class.
ScriptingFieldPtr GetScriptingListItemsField(ScriptingClassPtr klass);

// Fields.
void GetScriptingClassFields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& fields);
// Searches the class, then its bases.
ScriptingFieldPtr GetScriptingFieldFromName(ScriptingClassPtr klass, const char* name);
const char* GetScriptingFieldName(ScriptingFieldPtr field);
uint32_t GetScriptingFieldFlags(ScriptingFieldPtr field);
ScriptingClassPtr GetScriptingFieldParent(ScriptingFieldPtr field);
int32_t GetScriptingFieldOffset(ScriptingFieldPtr field);
ScriptingTypePtr GetScriptingFieldType(ScriptingFieldPtr field);

inline bool IsScriptingFieldPublic(ScriptingFieldPtr field)
{
    return (GetScriptingFieldFlags(field) & 0xF) == 6;
}

// Methods.
void GetScriptingClassMethods(ScriptingClassPtr klass, std::vector<ScriptingMethodPtr>& methods);
const char* GetScriptingMethodName(ScriptingMethodPtr method);
int32_t GetScriptingMethodParamCount(ScriptingMethodPtr method);
// Null past the last parameter.
ScriptingTypePtr GetScriptingMethodParamType(ScriptingMethodPtr method, int32_t index);
ScriptingTypePtr GetScriptingMethodReturnType(ScriptingMethodPtr method);
ScriptingClassPtr GetScriptingMethodClass(ScriptingMethodPtr method);
bool IsScriptingMethodInstance(ScriptingMethodPtr method);
bool IsScriptingMethodGenericDefinition(ScriptingMethodPtr method);
ScriptingMethodPtr GetScriptingVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method);

// Objects.
ScriptingClassPtr GetScriptingObjectClass(ScriptingObjectPtr object);
// No constructor runs; null when the allocation fails.
ScriptingObjectPtr NewScriptingObject(ScriptingClassPtr klass);
void RunScriptingObjectConstructor(ScriptingObjectPtr object, ScriptingExceptionPtr* exception);

inline void* GetScriptingObjectCachedPtr(ScriptingObjectPtr object)
{
    return object ? *reinterpret_cast<void**>(reinterpret_cast<char*>(object) + kScriptingCachedPtrOffset) : nullptr;
}

inline void SetScriptingObjectCachedPtr(ScriptingObjectPtr object, void* cachedPtr)
{
    *reinterpret_cast<void**>(reinterpret_cast<char*>(object) + kScriptingCachedPtrOffset) = cachedPtr;
}

inline int32_t GetScriptingObjectInstanceID(ScriptingObjectPtr object)
{
    return object ? *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(object) + kScriptingInstanceIDOffset) : 0;
}

inline void SetScriptingObjectInstanceID(ScriptingObjectPtr object, int32_t instanceID)
{
    *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(object) + kScriptingInstanceIDOffset) = instanceID;
}

// Invocation. A managed exception never escapes: it lands in `*exception` (null when none) and the
// result is null. `args` holds `count` pointers: objects, or addresses of values.
ScriptingObjectPtr InvokeScriptingMethod(ScriptingMethodPtr method, ScriptingObjectPtr target, void* const* args,
                                         int32_t count, ScriptingExceptionPtr* exception, uint32_t flags);

inline ScriptingObjectPtr InvokeScriptingMethodDirect(ScriptingMethodPtr method, ScriptingObjectPtr target,
                                                      void* const* args, int32_t count,
                                                      ScriptingExceptionPtr* exception)
{
    return InvokeScriptingMethod(method, target, args, count, exception, 0);
}

// Collector handles: pinned, so the object neither dies nor moves.
ScriptingGCHandle NewScriptingGCHandle(ScriptingObjectPtr object);
ScriptingObjectPtr GetScriptingGCHandleTarget(ScriptingGCHandle handle);
void FreeScriptingGCHandle(ScriptingGCHandle handle);

// Reachability: every newly reached object whose class derives from the filter is reported.
using ScriptingLivenessCallback = void (*)(ScriptingObjectPtr* objects, int32_t count, void* userData);
ScriptingLivenessState* BeginScriptingLiveness(ScriptingClassPtr filter, int32_t maxCount,
                                               ScriptingLivenessCallback callback, void* userData);
void ScriptingLivenessFromStatics(ScriptingLivenessState* state);
void ScriptingLivenessFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state);
void EndScriptingLiveness(ScriptingLivenessState* state);

// Throws into the managed caller of the running internal call.
[[noreturn]] void ThrowScriptingException(ScriptingClassPtr exceptionClass, const char* message);
