// The binary write backend: the stream layout the binary read takes back.
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Scripting/Serialization/GUIStyleValue.h"
#include "Runtime/Scripting/Serialization/ScriptArrayConversions.h"
#include "Runtime/Scripting/Serialization/ScriptFieldSteps.h"
#include "Runtime/Scripting/Serialization/ScriptSerializationClasses.h"
#include "Runtime/Scripting/Serialization/SerializationCommandTable.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <vector>

namespace
{
using namespace ScriptFieldSteps;

// Writes a script object's fields to a binary stream, one step function per value kind. A field
// step copies the value out of the object, converts it where storage and stream order differ, and
// appends it through the transfer this helper fetches from the state. Array fields pass through
// TransferArrayField, which fetches the array and hands it to the command's elementStep; element
// steps write a count and then the elements. The plain steps write no names or tags, so a reader
// must take the same sizes and padding in the same order. The step table is built and registered
// during static initialisation.
BinaryWriteTransfer& WriteTransfer(const ScriptTransferState& state)
{
    return state.Transfer<BinaryWriteTransfer>();
}

// N is the field's size in bytes. AlignAfter is set for the 1- and 2-byte kinds, which could leave
// the stream off a 4-byte boundary for the next field.
template <size_t N, bool AlignAfter>
void WritePlainField(const SerializationCommand& command, ScriptTransferState& state)
{
    BinaryWriteTransfer& transfer = WriteTransfer(state);
    // Zero-filled, so that without an object N zero bytes still go out and the fields that follow
    // keep their place.
    RawValue<N> value{};
    if (state.object)
    {
        // Copying bytes instead of a typed value lets one instance serve unrelated kinds of equal
        // size: Double and Vector2 both use N = 8.
        std::memcpy(value.bytes, state.FieldAddress(command.data.offset), N);
    }
    WriteRaw<N>(transfer.GetCachedWriter(), value.bytes);
    if constexpr (AlignAfter)
    {
        // The padding is part of the layout: a Bool is one byte plus padding, so a reader has to
        // align at the same point.
        transfer.Align();
    }
}

void WriteMatrixField(const SerializationCommand& command, ScriptTransferState& state)
{
    // Stays all zero when there is no object; 64 bytes are written either way.
    float matrix[16] = {};
    float stored[16];
    if (state.object)
    {
        std::memcpy(matrix, state.FieldAddress(command.data.offset), sizeof(matrix));
    }
    // Transposing twice gives back the original, so the same helper turns storage into stream order.
    TransposeMatrix(matrix, stored);
    WriteRaw<sizeof(stored)>(WriteTransfer(state).GetCachedWriter(), stored);
}

// The managed string is converted to an EngineString first, because the transfer works on the
// engine type.
void WriteStringField(const SerializationCommand& command, ScriptTransferState& state)
{
    EngineString text;
    ScriptingStringToTempString(FieldValue(command, state), text);
    BinaryWriteTransfer& transfer = WriteTransfer(state);
    transfer.Transfer(text, "data");
    // Text can end at any byte, so the stream is padded before the next field.
    transfer.Align();
}

// The reference is reduced to an instance ID, and TransferPPtr turns that ID into its stored form.
void WriteReferenceField(const SerializationCommand& command, ScriptTransferState& state)
{
    // A managed object whose native object is gone still gives its old id.
    int32_t instanceID = GetScriptingObjectInstanceID(FieldValue(command, state));
    TransferPPtr(WriteTransfer(state), instanceID);
}

// T is the native value behind a managed wrapper class. It is copied into a local before the
// transfer, so the wrapper's own value is only read here.
template <class T>
void WriteWrapperField(const SerializationCommand& command, ScriptTransferState& state)
{
    // A null wrapper field is written as the default value and stays null.
    T value;
    if (T* native = GetWrapperNativeValue<T>(FieldValue(command, state)))
    {
        value = *native;
    }
    WriteTransfer(state).Transfer(value, "data");
}

// The nested object's commands run against the state PrepareNestedObject returns. This step adds
// no count or marker, so the nested fields simply follow the previous field in the stream.
void TransferNestedField(const SerializationCommand& command, ScriptTransferState& state)
{
    RunNestedGroup(command.data, state, PrepareNestedObject(command.data, state));
}

// Shared front end for array fields: it finds the array, and the element step stored in the
// command writes the count and the contents.
void TransferArrayField(const SerializationCommand& command, ScriptTransferState& state)
{
    ScriptingArrayFieldAccessor accessor(state, command.data);
    ArrayTarget target;
    if (state.object)
    {
        target = accessor.GetArray();
    }
    // A count of -1 means there is no array, while 0 is an existing empty one. Both end up as
    // count 0 in the stream. Without this replacement WriteNestedArray would write -1 as its
    // count.
    if (target.count == -1)
    {
        // A missing array is written as no elements; nothing is stored into the field.
        target = ArrayTarget{nullptr, 0};
    }
    command.data.elementStep(command, state, target);
}

// The count is taken as size_t but stored as a signed 32-bit number, so it fills 4 bytes on every
// platform.
void WriteCount(BinaryWriteTransfer& transfer, size_t count)
{
    WriteCached(transfer.GetCachedWriter(), static_cast<int32_t>(count));
}

// Writes arrays of plain values as one block: the elements are gathered into a byte vector,
// adjusted if they are matrices, and written in a single call after the count.
void WritePlainElements(const SerializationCommand& command, ScriptTransferState& state, ArrayTarget& target)
{
    BinaryWriteTransfer& transfer = WriteTransfer(state);
    const int32_t elementSize = command.data.elementSize;
    std::vector<uint8_t> bytes;
    ScriptingArrayToVector(bytes, elementSize, target);
    // Matrices are the one plain kind whose stream order differs from storage. The transposing
    // happens in the byte vector, not in the managed array.
    if (command.data.kind == ScriptValueKind::Matrix4x4)
    {
        // Each matrix is 16 floats, 64 bytes, so two matrices are handled at offsets 0 and 64.
        for (size_t at = 0; at + 64 <= bytes.size(); at += 64)
        {
            // The source has to be a separate copy, since the transposed result goes back over the
            // same 64 bytes.
            float matrix[16];
            std::memcpy(matrix, bytes.data() + at, 64);
            TransposeMatrix(matrix, reinterpret_cast<float*>(bytes.data() + at));
        }
    }
    // The vector holds bytes, but the stream wants elements: 12 bytes of 2-byte values give a
    // count of 6.
    WriteCount(transfer, bytes.size() / static_cast<size_t>(elementSize));
    // An empty array is just its count; data() of an empty vector may be null and is not passed
    // on.
    if (!bytes.empty())
    {
        WriteCachedBytesLarge(transfer.GetCachedWriter(), bytes.data(), bytes.size());
    }
    // Alignment comes once after the whole block, not after each element as with single fields.
    // Three 1-byte values are 3 adjacent bytes and then padding.
    if (elementSize < 4)
    {
        transfer.Align();
    }
}

// Each string goes through the transfer on its own, because strings differ in length and cannot be
// written as one block.
void WriteStringElements(const SerializationCommand&, ScriptTransferState& state, ArrayTarget& target)
{
    BinaryWriteTransfer& transfer = WriteTransfer(state);
    std::vector<EngineString> strings;
    ScriptingArrayToVector(strings, target);
    WriteCount(transfer, strings.size());
    for (EngineString& text : strings)
    {
        transfer.Transfer(text, "data");
    }
}

// Works on instance IDs taken from the array, and stores each one the same way WriteReferenceField
// stores a single reference.
void WriteReferenceElements(const SerializationCommand&, ScriptTransferState& state, ArrayTarget& target)
{
    BinaryWriteTransfer& transfer = WriteTransfer(state);
    std::vector<int32_t> ids;
    ScriptingArrayToInstanceIDs(ids, target);
    WriteCount(transfer, ids.size());
    for (int32_t& id : ids)
    {
        TransferPPtr(transfer, id);
    }
}

// Copies the wrappers' native values out first; the count is the size of that vector, so it always
// matches the number of values written.
template <class T>
void WriteWrapperElements(const SerializationCommand&, ScriptTransferState& state, ArrayTarget& target)
{
    BinaryWriteTransfer& transfer = WriteTransfer(state);
    std::vector<T> values;
    ScriptingArrayToWrappers(values, target);
    WriteCount(transfer, values.size());
    for (T& value : values)
    {
        transfer.Transfer(value, "data");
    }
}

// The element step for arrays of nested objects: the count first, then the nested commands run
// once more for each element.
void WriteNestedArray(const SerializationCommand& command, ScriptTransferState& state, ArrayTarget& target)
{
    // The group is taken before anything is written, so it is also taken for an array with no
    // elements.
    const CommandCursor group = TakeNestedGroup(command.data, state);
    WriteCount(WriteTransfer(state), static_cast<size_t>(target.count));
    RunNestedArrayElements(command.data, state, target, group);
}

// Writing calls only the before-serialize callbacks. The object can update its fields there, so
// the callback's place in the command order decides which fields are written with the new values.
void WriteCallback(const SerializationCommand& command, ScriptTransferState& state)
{
    if (command.beforeSerialize)
    {
        InvokeSerializationCallback(command.method, state);
    }
}

// Maps each value kind to the step that writes it. The sizes given here fix the stream layout, so
// changing one makes existing data unreadable to a matching reader.
SerializationBackend MakeBinaryWriteBackend()
{
    SerializationBackend backend;
    backend.key = kBinaryWriteKey;
    // Both lambdas capture the local backend by reference and are used only inside this function.
    auto field = [&](ScriptValueKind kind, ScriptStepFunction step)
    {
        backend.fieldSteps[static_cast<int>(kind)] = step;
    };
    auto element = [&](ScriptValueKind kind, ScriptArrayElementFunction step)
    {
        backend.elementSteps[static_cast<int>(kind)] = step;
    };
    field(ScriptValueKind::Bool, &WritePlainField<1, true>);
    field(ScriptValueKind::SInt8, &WritePlainField<1, true>);
    field(ScriptValueKind::UInt8, &WritePlainField<1, true>);
    field(ScriptValueKind::EnumUInt8, &WritePlainField<1, true>);
    field(ScriptValueKind::Char, &WritePlainField<2, true>);
    field(ScriptValueKind::SInt16, &WritePlainField<2, true>);
    field(ScriptValueKind::UInt16, &WritePlainField<2, true>);
    for (ScriptValueKind kind : {ScriptValueKind::SInt32, ScriptValueKind::UInt32, ScriptValueKind::Float,
                                 ScriptValueKind::Color32, ScriptValueKind::LayerMask, ScriptValueKind::EnumInt32})
    {
        field(kind, &WritePlainField<4, false>);
    }
    for (ScriptValueKind kind :
         {ScriptValueKind::SInt64, ScriptValueKind::UInt64, ScriptValueKind::Double, ScriptValueKind::Vector2})
    {
        field(kind, &WritePlainField<8, false>);
    }
    field(ScriptValueKind::Vector3, &WritePlainField<12, false>);
    for (ScriptValueKind kind :
         {ScriptValueKind::Vector4, ScriptValueKind::Rect, ScriptValueKind::Quaternion, ScriptValueKind::Color})
    {
        field(kind, &WritePlainField<16, false>);
    }
    field(ScriptValueKind::Bounds, &WritePlainField<24, false>);
    field(ScriptValueKind::Matrix4x4, &WriteMatrixField);
    field(ScriptValueKind::String, &WriteStringField);
    field(ScriptValueKind::ObjectReference, &WriteReferenceField);
    field(ScriptValueKind::RectOffset, &WriteWrapperField<RectOffsetValue>);
    field(ScriptValueKind::GUIStyle, &WriteWrapperField<GUIStyleValue>);
    field(ScriptValueKind::Gradient, &WriteWrapperField<Gradient>);

    // Every kind with a non-zero plain size shares one element step, which takes the actual size
    // from the command.
    for (int kind = 0; kind < kScriptValueKindCount; ++kind)
    {
        if (GetPlainValueSize(static_cast<ScriptValueKind>(kind)) != 0)
        {
            backend.elementSteps[kind] = &WritePlainElements;
        }
    }
    // These kinds need a conversion per element. They are set after the loop, so these entries win
    // over anything the loop stored.
    element(ScriptValueKind::String, &WriteStringElements);
    element(ScriptValueKind::ObjectReference, &WriteReferenceElements);
    element(ScriptValueKind::RectOffset, &WriteWrapperElements<RectOffsetValue>);
    element(ScriptValueKind::GUIStyle, &WriteWrapperElements<GUIStyleValue>);
    element(ScriptValueKind::Gradient, &WriteWrapperElements<Gradient>);

    backend.arrayStep = &TransferArrayField;
    backend.nestedStep = &TransferNestedField;
    backend.nestedArrayElementStep = &WriteNestedArray;
    backend.callbackStep = &WriteCallback;
    return backend;
}

// The comma expression runs the registration for its side effect and then yields true; the
// variable exists only to make that happen during static initialisation.
const bool g_ScriptFieldBinaryWriteRegistered = (RegisterSerializationBackend(MakeBinaryWriteBackend()), true);
} // namespace
