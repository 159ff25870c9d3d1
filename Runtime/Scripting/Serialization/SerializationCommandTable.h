#pragma once

#include "Runtime/Scripting/Serialization/SerializationCommand.h"

#include <cstdint>

struct MonoScriptCache;
struct ScriptSerializationClasses;

// The build-time description of one managed field.
struct ScriptFieldInfo
{
    ScriptingFieldPtr field = nullptr;
    ScriptingClassPtr fieldClass = nullptr;
    ScriptingTypePtr fieldType = nullptr;
    int32_t typeCode = 0;
    uint32_t attributeFlags = 0;
    const char* name = nullptr;
    SerializationBackendKey key;
    int32_t metaFlags = kScriptFieldMetaFlag;
    // 0 for the object's own fields, one more per nested type or array level.
    int32_t depth = 0;
    const ScriptSerializationClasses* classes = nullptr;
    // Array and list fields.
    ScriptingClassPtr elementClass = nullptr;
    int32_t elementTypeCode = 0;
};

// What one backend puts into its lists. Steps left null mean "no step" for that kind.
struct SerializationBackend
{
    SerializationBackendKey key;
    ScriptStepFunction fieldSteps[kScriptValueKindCount] = {};
    ScriptArrayElementFunction elementSteps[kScriptValueKindCount] = {};
    ScriptStepFunction arrayStep = nullptr;
    ScriptStepFunction nestedStep = nullptr;
    ScriptArrayElementFunction nestedArrayElementStep = nullptr;
    ScriptStepFunction callbackStep = nullptr;
    // Optional: rewrites a finished top-level list (the binary read merges runs of plain values).
    void (*finishList)(SerializationCommandList& list) = nullptr;
};

// Builds the whole list of a class for a key, as a transfer runs it (with the backend's finishing).
void BuildTopLevelCommandList(ScriptingClassPtr klass, SerializationBackendKey key, SerializationCommandList& list);

// Backends register once in a static initialiser; a key registered twice keeps the first.
void RegisterSerializationBackend(const SerializationBackend& backend);
const SerializationBackend* FindSerializationBackend(SerializationBackendKey key);

constexpr int kSerializationCommandTableSlots = 7;

// One per script class, published once into its script method cache and never changed after.
struct alignas(16) SerializationCommandTable
{
    struct Slot
    {
        SerializationBackendKey key;
        SerializationCommandList list;
    };

    uint32_t filledSlots = 0;
    Slot slots[kSerializationCommandTableSlots];
};

void DestroySerializationCommandTable(SerializationCommandTable* table);

// The cached list for a key, or null when there is no cache or the key has no list. The first call
// builds every backend's list and publishes the table with a compare-and-swap; a losing builder
// destroys its own table and uses the winner's. `depthErrorReported` is taken in and becomes 1
// when any list of the build reported the depth error.
const SerializationCommandList* GetCommandList(MonoScriptCache* cache, SerializationBackendKey key,
                                               uint8_t& depthErrorReported);

struct CommandBuildContext
{
    // The class whose own fields are walked, and the class the list is for.
    ScriptingClassPtr klass = nullptr;
    ScriptingClassPtr mostDerived = nullptr;
    const ScriptSerializationClasses* classes = nullptr;
    int32_t depth = 0;
    SerializationBackendKey key;
};

// Appends the list of `context.klass`: base classes first, each field's steps, and, outside a
// base-class pass, the class's callback steps around them. Unknown keys give an empty list.
void BuildCommandList(const CommandBuildContext& context, SerializationCommandList& list, bool baseClassPass);

// True when the field gets steps; sets the info's meta flags to the script-field flag first.
bool IsSerializableField(SerializationCommandList& list, ScriptingClassPtr walkedClass, int32_t depth,
                         ScriptFieldInfo& info, const ScriptSerializationClasses& classes);
bool IsArrayOrList(ScriptingClassPtr klass);
bool IsSerializableNestedClass(ScriptingClassPtr klass, const ScriptSerializationClasses& classes);

// Value-kind selection shared by every backend. Reports an enum over an unsupported type.
ScriptValueKind SelectValueKind(ScriptingClassPtr klass, int32_t typeCode, ScriptingFieldPtr field,
                                const ScriptSerializationClasses& classes);

constexpr int32_t kScriptSerializationDepthLimit = 8;
