#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Serialize/TransferFlags.h"

#include <cstdint>

struct ScriptTransferState;
struct ArrayTarget;
struct SerializationCommand;

// Two bytes compared byte by byte: the backend code and the references-only flag.
struct SerializationBackendKey
{
    uint8_t backend = 0;
    uint8_t referencesOnly = 0;

    static constexpr SerializationBackendKey FromValue(uint16_t value)
    {
        return {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
    }

    constexpr uint16_t Value() const { return static_cast<uint16_t>(backend | (referencesOnly << 8)); }

    bool operator==(const SerializationBackendKey&) const = default;
};

constexpr SerializationBackendKey kBinaryReadKey{1, 0};
constexpr SerializationBackendKey kSwappedReadKey{2, 0};
constexpr SerializationBackendKey kBinaryWriteKey{3, 0};
constexpr SerializationBackendKey kSafeReadKey{5, 0};
constexpr SerializationBackendKey kTypeTreeKey{6, 0};
constexpr SerializationBackendKey kRemapKey{7, 1};

// The value kinds a field step is chosen for; None means the field gets no value step.
enum class ScriptValueKind : uint8_t
{
    None,
    Bool,
    Char,
    SInt8,
    UInt8,
    SInt16,
    UInt16,
    SInt32,
    UInt32,
    Float,
    SInt64,
    UInt64,
    Double,
    String,
    Vector3,
    Vector2,
    Vector4,
    Rect,
    Quaternion,
    Matrix4x4,
    Bounds,
    Color,
    Color32,
    LayerMask,
    EnumInt32,
    EnumUInt8,
    AnimationCurve,
    Gradient,
    RectOffset,
    GUIStyle,
    ObjectReference,
    Count
};

constexpr int kScriptValueKindCount = static_cast<int>(ScriptValueKind::Count);

// The byte size of a kind stored as raw bytes (numbers, math values, enums); 0 for the others.
int32_t GetPlainValueSize(ScriptValueKind kind);
// Object references and styles (their textures and font) are the kinds that hold references.
bool KindHoldsReferences(ScriptValueKind kind);

// Meta flags step selection adds to the script-field flag (kScriptFieldMetaFlag).
constexpr int32_t kBooleanMetaFlag = 0x100;
constexpr int32_t kCharMetaFlag = 0x2000000;

// Step functions receive their own record (payload and, for callbacks, the method) and the state.
using ScriptStepFunction = void (*)(const SerializationCommand& command, ScriptTransferState& state);
// Element steps of array fields work on the field's array target.
using ScriptArrayElementFunction = void (*)(const SerializationCommand& command, ScriptTransferState& state,
                                            ArrayTarget& target);

// The payload of field, array and nested steps. Members a step does not use are zero.
struct FieldCommandData
{
    ScriptingFieldPtr field = nullptr;
    const char* name = nullptr;
    // The name of the field type's class, for the type-tree backends.
    const char* typeName = nullptr;
    ScriptingClassPtr fieldClass = nullptr;
    int32_t typeCode = 0;
    // From the object start, so it counts the 16-byte header of a reference object.
    int32_t offset = 0;
    int32_t metaFlags = 0;
    // The field's class, or the element class of an array.
    ScriptingClassPtr valueClass = nullptr;
    int32_t valueTypeCode = 0;
    const char* elementClassName = nullptr;
    ScriptArrayElementFunction elementStep = nullptr;
    // Records after this one that belong to the nested type (nested fields and nested-type arrays).
    uint32_t nestedCount = 0;
    ScriptValueKind kind = ScriptValueKind::None;
    // Plain arrays: the bytes of one element; 0 otherwise.
    int32_t elementSize = 0;
};

struct SerializationCommand
{
    ScriptStepFunction step = nullptr;
    FieldCommandData data;
    // Callback steps: the method to invoke and which of the two callbacks it is.
    ScriptingMethodPtr method = nullptr;
    uint8_t beforeSerialize = 0;
    uint8_t afterDeserialize = 0;
};

struct SerializationCommandList
{
    dynamic_array<SerializationCommand> commands{kMemDynamicArray};
    uint8_t depthErrorReported = 0;
};
