// The binary read backend: fills a script object's fields from a stream in the file's byte order.
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Scripting/Serialization/GUIStyleValue.h"
#include "Runtime/Scripting/Serialization/ScriptArrayConversions.h"
#include "Runtime/Scripting/Serialization/ScriptFieldSteps.h"
#include "Runtime/Scripting/Serialization/ScriptSerializationClasses.h"
#include "Runtime/Scripting/Serialization/SerializationCommandTable.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <vector>

namespace
{
using namespace ScriptFieldSteps;

BinaryReadTransfer& ReadTransfer(const ScriptTransferState& state)
{
    return state.Transfer<BinaryReadTransfer>();
}

template <size_t N, bool AlignAfter>
void ReadPlainField(const SerializationCommand& command, ScriptTransferState& state)
{
    BinaryReadTransfer& transfer = ReadTransfer(state);
    RawValue<N> value;
    ReadRaw<N>(transfer.GetCachedReader(), value.bytes);
    if (state.object)
    {
        std::memcpy(state.FieldAddress(command.data.offset), value.bytes, N);
    }
    if constexpr (AlignAfter)
    {
        transfer.Align();
    }
}

void ReadMatrixField(const SerializationCommand& command, ScriptTransferState& state)
{
    float stored[16];
    ReadRaw<sizeof(stored)>(ReadTransfer(state).GetCachedReader(), stored);
    if (state.object)
    {
        float matrix[16];
        TransposeMatrix(stored, matrix);
        std::memcpy(state.FieldAddress(command.data.offset), matrix, sizeof(matrix));
    }
}

void ReadStringField(const SerializationCommand& command, ScriptTransferState& state)
{
    EngineString text;
    ReadTransfer(state).Transfer(text, "data");
    if (state.object)
    {
        *FieldSlot(command, state) = TempStringToScriptingString(text);
    }
}

void ReadReferenceField(const SerializationCommand& command, ScriptTransferState& state)
{
    BinaryReadTransfer& transfer = ReadTransfer(state);
    int32_t instanceID = 0;
    TransferPPtr(transfer, instanceID);
    if (state.object)
    {
        *FieldSlot(command, state) =
            InstanceIDToTypedScriptingObject(instanceID, command.data.fieldClass, transfer.GetFlags());
    }
}

template <class T, bool IsStyle>
void ReadWrapperField(const SerializationCommand& command, ScriptTransferState& state)
{
    T value;
    ReadTransfer(state).Transfer(value, "data");
    if (!state.object)
    {
        return;
    }
    ScriptingObjectPtr* slot = FieldSlot(command, state);
    NativeToScriptingWrapper(command.data.fieldClass, *slot, value);
    if constexpr (IsStyle)
    {
        InvokeGUIStyleAfterDeserialize(*slot);
    }
}

void ReadNestedField(const SerializationCommand& command, ScriptTransferState& state)
{
    RunNestedGroup(command.data, state, PrepareNestedObject(command.data, state));
}

void ReadArrayField(const SerializationCommand& command, ScriptTransferState& state)
{
    ScriptingArrayFieldAccessor accessor(state, command.data);
    ArrayTarget target;
    if (state.object)
    {
        target = accessor.GetArray();
    }
    command.data.elementStep(command, state, target);
    if (target.count != -1)
    {
        accessor.SetArray(target);
    }
}

// The stored count, or -1 when it cannot be right: negative, or more elements of at least
// `minimumSize` bytes than the object has left (then the reader stops).
int32_t ReadElementCount(BinaryReadTransfer& transfer, size_t minimumSize)
{
    int32_t count = 0;
    ReadCached(transfer.GetCachedReader(), count);
    if (!TransferPrimitive::StoredCountFits(transfer.GetCachedReader(), count, minimumSize))
    {
        return -1;
    }
    return count;
}

void ReadPlainElements(const SerializationCommand& command, ScriptTransferState& state, ArrayTarget& target)
{
    BinaryReadTransfer& transfer = ReadTransfer(state);
    const int32_t elementSize = command.data.elementSize;
    const int32_t count = ReadElementCount(transfer, static_cast<size_t>(elementSize));
    if (count < 0)
    {
        return;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * static_cast<size_t>(elementSize));
    if (!bytes.empty())
    {
        transfer.ReadDirect(bytes.data(), bytes.size());
    }
    if (elementSize < 4)
    {
        transfer.Align();
    }
    if (command.data.kind == ScriptValueKind::Matrix4x4)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            float stored[16];
            std::memcpy(stored, bytes.data() + static_cast<size_t>(i) * 64, 64);
            TransposeMatrix(stored, reinterpret_cast<float*>(bytes.data() + static_cast<size_t>(i) * 64));
        }
    }
    VectorToScriptingArray(bytes, elementSize, target, command.data.valueClass);
}

void ReadStringElements(const SerializationCommand& command, ScriptTransferState& state, ArrayTarget& target)
{
    BinaryReadTransfer& transfer = ReadTransfer(state);
    const int32_t count = ReadElementCount(transfer, 4);
    if (count < 0)
    {
        return;
    }
    std::vector<EngineString> strings(static_cast<size_t>(count));
    for (EngineString& text : strings)
    {
        transfer.Transfer(text, "data");
    }
    VectorToScriptingArray(strings, target, command.data.valueClass);
}

void ReadReferenceElements(const SerializationCommand& command, ScriptTransferState& state, ArrayTarget& target)
{
    BinaryReadTransfer& transfer = ReadTransfer(state);
    const int32_t count = ReadElementCount(transfer, PPtr<Object>::kMinimumSerializedSize);
    if (count < 0)
    {
        return;
    }
    std::vector<int32_t> ids(static_cast<size_t>(count));
    for (int32_t& id : ids)
    {
        TransferPPtr(transfer, id);
    }
    InstanceIDsToScriptingArray(ids, target, command.data.valueClass, transfer.GetFlags());
}

template <class T, size_t MinimumSize, bool IsStyle>
void ReadWrapperElements(const SerializationCommand& command, ScriptTransferState& state, ArrayTarget& target)
{
    BinaryReadTransfer& transfer = ReadTransfer(state);
    const int32_t count = ReadElementCount(transfer, MinimumSize);
    if (count < 0)
    {
        return;
    }
    std::vector<T> values(static_cast<size_t>(count));
    for (T& value : values)
    {
        transfer.Transfer(value, "data");
    }
    WrappersToScriptingArray(values, target, command.data.valueClass);
    if constexpr (IsStyle)
    {
        for (int32_t i = 0; i < target.count; ++i)
        {
            InvokeGUIStyleAfterDeserialize(GetScriptingArrayElement(target.array, i));
        }
    }
}

void ReadNestedArray(const SerializationCommand& command, ScriptTransferState& state, ArrayTarget& target)
{
    const CommandCursor group = TakeNestedGroup(command.data, state);
    BinaryReadTransfer& transfer = ReadTransfer(state);
    // Elements of a type with fields take at least a byte each; an empty type stores nothing.
    const int32_t count = ReadElementCount(transfer, group.total != 0 ? 1 : 0);
    if (count < 0 || !ResizeScriptingArray(target, command.data.valueClass, count))
    {
        return;
    }
    RunNestedArrayElements(command.data, state, target, group);
}

void ReadCallback(const SerializationCommand& command, ScriptTransferState& state)
{
    if (command.afterDeserialize)
    {
        InvokeSerializationCallback(command.method, state);
    }
}

SerializationBackend MakeBinaryReadBackend()
{
    SerializationBackend backend;
    backend.key = kBinaryReadKey;
    auto field = [&](ScriptValueKind kind, ScriptStepFunction step)
    {
        backend.fieldSteps[static_cast<int>(kind)] = step;
    };
    auto element = [&](ScriptValueKind kind, ScriptArrayElementFunction step)
    {
        backend.elementSteps[static_cast<int>(kind)] = step;
    };
    field(ScriptValueKind::Bool, &ReadPlainField<1, true>);
    field(ScriptValueKind::SInt8, &ReadPlainField<1, true>);
    field(ScriptValueKind::UInt8, &ReadPlainField<1, true>);
    field(ScriptValueKind::EnumUInt8, &ReadPlainField<1, true>);
    field(ScriptValueKind::Char, &ReadPlainField<2, true>);
    field(ScriptValueKind::SInt16, &ReadPlainField<2, true>);
    field(ScriptValueKind::UInt16, &ReadPlainField<2, true>);
    for (ScriptValueKind kind : {ScriptValueKind::SInt32, ScriptValueKind::UInt32, ScriptValueKind::Float,
                                 ScriptValueKind::Color32, ScriptValueKind::LayerMask, ScriptValueKind::EnumInt32})
    {
        field(kind, &ReadPlainField<4, false>);
    }
    for (ScriptValueKind kind :
         {ScriptValueKind::SInt64, ScriptValueKind::UInt64, ScriptValueKind::Double, ScriptValueKind::Vector2})
    {
        field(kind, &ReadPlainField<8, false>);
    }
    field(ScriptValueKind::Vector3, &ReadPlainField<12, false>);
    for (ScriptValueKind kind :
         {ScriptValueKind::Vector4, ScriptValueKind::Rect, ScriptValueKind::Quaternion, ScriptValueKind::Color})
    {
        field(kind, &ReadPlainField<16, false>);
    }
    field(ScriptValueKind::Bounds, &ReadPlainField<24, false>);
    field(ScriptValueKind::Matrix4x4, &ReadMatrixField);
    field(ScriptValueKind::String, &ReadStringField);
    field(ScriptValueKind::ObjectReference, &ReadReferenceField);
    field(ScriptValueKind::RectOffset, &ReadWrapperField<RectOffsetValue, false>);
    field(ScriptValueKind::GUIStyle, &ReadWrapperField<GUIStyleValue, true>);
    field(ScriptValueKind::Gradient, &ReadWrapperField<Gradient, false>);

    for (int kind = 0; kind < kScriptValueKindCount; ++kind)
    {
        if (GetPlainValueSize(static_cast<ScriptValueKind>(kind)) != 0)
        {
            backend.elementSteps[kind] = &ReadPlainElements;
        }
    }
    element(ScriptValueKind::String, &ReadStringElements);
    element(ScriptValueKind::ObjectReference, &ReadReferenceElements);
    element(ScriptValueKind::RectOffset, &ReadWrapperElements<RectOffsetValue, 16, false>);
    element(ScriptValueKind::GUIStyle, &ReadWrapperElements<GUIStyleValue, kMinimumStoredGUIStyleSize, true>);
    element(ScriptValueKind::Gradient, &ReadWrapperElements<Gradient, 4, false>);

    backend.arrayStep = &ReadArrayField;
    backend.nestedStep = &ReadNestedField;
    backend.nestedArrayElementStep = &ReadNestedArray;
    backend.callbackStep = &ReadCallback;
    return backend;
}

const bool g_Registered = (RegisterSerializationBackend(MakeBinaryReadBackend()), true);
} // namespace
