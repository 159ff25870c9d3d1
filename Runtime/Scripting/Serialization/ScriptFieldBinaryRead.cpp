// The two stream-reading backends: the binary read fills a script object's fields from a stream in
// the file's byte order, the byte-swapped read from one in the other byte order (every 2-, 4- and
// 8-byte word reversed as it is read; its list is never cached).
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Scripting/Serialization/GUIStyleValue.h"
#include "Runtime/Scripting/Serialization/ScriptArrayConversions.h"
#include "Runtime/Scripting/Serialization/ScriptFieldSteps.h"
#include "Runtime/Scripting/Serialization/ScriptSerializationClasses.h"
#include "Runtime/Scripting/Serialization/SerializationCommandTable.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace
{
using namespace ScriptFieldSteps;

// Each step picks the transfer type by its own template argument, so it belongs only in the
// backend built for that same type.
template <class TransferT>
TransferT& ReadTransfer(const ScriptTransferState& state)
{
    return state.Transfer<TransferT>();
}

// Decided at compile time, so the native-order steps contain no byte reversal at all.
template <class TransferT>
constexpr bool kSwapped = std::is_same_v<TransferT, SwappedReadTransfer>;

// Reverses each word of `wordSize` bytes in place.
void SwapWords(uint8_t* bytes, size_t size, size_t wordSize)
{
    // Single bytes have no order to reverse, and a word size of 0 would keep the loop below from
    // advancing.
    if (wordSize <= 1)
    {
        return;
    }
    // With words of 4, the bytes 1 2 3 4 5 6 7 8 become 4 3 2 1 8 7 6 5. A tail shorter than a
    // word stays as it is.
    for (size_t at = 0; at + wordSize <= size; at += wordSize)
    {
        std::reverse(bytes + at, bytes + at + wordSize);
    }
}

// The unit a swapped stream reverses: a Color32 is four single bytes, vectors and matrices floats.
size_t GetPlainWordSize(ScriptValueKind kind)
{
    // Used for array elements only. Single fields get their word size as a template argument in
    // MakeReadBackend, and the two must agree for each kind.
    switch (kind)
    {
        case ScriptValueKind::Bool:
        case ScriptValueKind::SInt8:
        case ScriptValueKind::UInt8:
        case ScriptValueKind::EnumUInt8:
        case ScriptValueKind::Color32:
            return 1;
        case ScriptValueKind::Char:
        case ScriptValueKind::SInt16:
        case ScriptValueKind::UInt16:
            return 2;
        case ScriptValueKind::SInt64:
        case ScriptValueKind::UInt64:
        case ScriptValueKind::Double:
            return 8;
        // Covers 32-bit integers and everything made of floats. A new kind with 2- or 8-byte words
        // needs a case of its own above, or swapped arrays of it would be reversed in the wrong
        // units.
        default:
            return 4;
    }
}

// Reads one value of N stored bytes. WordSize matters only for swapped streams; AlignAfter is set
// for 1- and 2-byte values, which the stream pads, so a 2-byte value takes up 4 bytes.
template <class TransferT, size_t N, size_t WordSize, bool AlignAfter>
void ReadPlainField(const SerializationCommand& command, ScriptTransferState& state)
{
    TransferT& transfer = ReadTransfer<TransferT>(state);
    CachedReader& reader = transfer.GetCachedReader();
    if constexpr (!kSwapped<TransferT> && !AlignAfter)
    {
        // The common case: straight from the block into the field.
        uint8_t* cursor = reader.m_Cursor;
        // When the value runs past the cached block, or there is no object to fill, control falls
        // through to the general path below.
        if (state.object && reader.Fits(N))
        {
            std::memcpy(state.FieldAddress(command.data.offset), cursor, N);
            reader.m_Cursor = cursor + N;
            return;
        }
    }
    // The bytes are read even without an object: the cursor has to pass this field, or each later
    // field would be read from the wrong place.
    RawValue<N> value;
    ReadRaw<N>(reader, value.bytes);
    if constexpr (kSwapped<TransferT>)
    {
        SwapWords(value.bytes, N, WordSize);
    }
    if (state.object)
    {
        std::memcpy(state.FieldAddress(command.data.offset), value.bytes, N);
    }
    if constexpr (AlignAfter)
    {
        transfer.Align();
    }
}

// The stored matrix is the transpose of the one in the field, so stored[1] ends up in matrix[4].
// That is why a matrix cannot use ReadPlainField, though it too is just 64 bytes of floats.
template <class TransferT>
void ReadMatrixField(const SerializationCommand& command, ScriptTransferState& state)
{
    float stored[16];
    ReadRaw<sizeof(stored)>(ReadTransfer<TransferT>(state).GetCachedReader(), stored);
    if constexpr (kSwapped<TransferT>)
    {
        SwapWords(reinterpret_cast<uint8_t*>(stored), sizeof(stored), 4);
    }
    if (state.object)
    {
        // A second buffer is used because the transposition takes its input and output separately;
        // the result is then copied to the field as bytes.
        float matrix[16];
        TransposeMatrix(stored, matrix);
        std::memcpy(state.FieldAddress(command.data.offset), matrix, sizeof(matrix));
    }
}

template <class TransferT>
void ReadStringField(const SerializationCommand& command, ScriptTransferState& state)
{
    EngineString text;
    // Read before the object is checked, so the text is consumed from the stream even when there
    // is no field to put it in.
    ReadTransfer<TransferT>(state).Transfer(text, "data");
    if (state.object)
    {
        *FieldSlot(command, state) = TempStringToScriptingString(text);
    }
}

template <class TransferT>
void ReadReferenceField(const SerializationCommand& command, ScriptTransferState& state)
{
    TransferT& transfer = ReadTransfer<TransferT>(state);
    int32_t instanceID = 0;
    // The pair is consumed in any case. Only then is the id looked up, and an object that is not
    // of the field's class leaves the field null.
    TransferPPtr(transfer, instanceID);
    if (state.object)
    {
        *FieldSlot(command, state) =
            InstanceIDToTypedScriptingObject(instanceID, command.data.fieldClass, transfer.GetFlags());
    }
}

// Reads the whole native value into a local first, then copies it into the value behind the
// field's wrapper, which is created if the field is null. An existing wrapper object stays the
// same object and only its contents change.
template <class TransferT, class T, bool IsStyle>
void ReadWrapperField(const SerializationCommand& command, ScriptTransferState& state)
{
    T value;
    ReadTransfer<TransferT>(state).Transfer(value, "data");
    if (!state.object)
    {
        return;
    }
    ScriptingObjectPtr* slot = FieldSlot(command, state);
    NativeToScriptingWrapper(command.data.fieldClass, *slot, value);
    if constexpr (IsStyle)
    {
        // Has to follow the copy, so that the call sees the style just read and not the previous
        // one.
        InvokeGUIStyleAfterDeserialize(*slot);
    }
}

template <class TransferT>
void TransferNestedField(const SerializationCommand& command, ScriptTransferState& state)
{
    // The nested object is prepared first, as an argument, and the group of steps for its fields
    // then runs against it.
    RunNestedGroup(command.data, state, PrepareNestedObject(command.data, state));
}

// The frame shared by all array and list fields: fetch the current array, let the element step for
// the kind refill or replace it, store the result.
template <class TransferT>
void TransferArrayField(const SerializationCommand& command, ScriptTransferState& state)
{
    ScriptingArrayFieldAccessor accessor(state, command.data);
    ArrayTarget target;
    // Without an object the target stays at a missing array, and the element step still runs so
    // that the stream moves past the data.
    if (state.object)
    {
        target = accessor.GetArray();
    }
    command.data.elementStep(command, state, target);
    // The count is still -1 when there was no array before and the element step gave up, and then
    // the field is left alone. If there was an array, the same one is stored back. A stored count
    // of 0 ends as an empty array, not as null.
    if (target.count != -1)
    {
        accessor.SetArray(target);
    }
}

// The stored count, or -1 when it cannot be right: negative, or more elements of at least
// `minimumSize` bytes than the object has left (then the reader stops).
template <class TransferT>
int32_t ReadElementCount(TransferT& transfer, size_t minimumSize)
{
    int32_t count = 0;
    ReadCached(transfer.GetCachedReader(), count);
    if constexpr (kSwapped<TransferT>)
    {
        // The count must be turned round before it is judged: a stored 5 in the other byte order
        // reads as 83886080 and would be refused.
        count = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(count)));
    }
    // Checked before the callers size their vectors by the count, so a damaged count cannot ask
    // for a huge allocation.
    if (!TransferPrimitive::StoredCountFits(transfer.GetCachedReader(), count, minimumSize))
    {
        return -1;
    }
    return count;
}

// Reads the elements as one block, corrects it in memory (byte order, matrix layout), then copies
// it into the array.
template <class TransferT>
void ReadPlainElements(const SerializationCommand& command, ScriptTransferState& state, ArrayTarget& target)
{
    TransferT& transfer = ReadTransfer<TransferT>(state);
    const int32_t elementSize = command.data.elementSize;
    const int32_t count = ReadElementCount(transfer, static_cast<size_t>(elementSize));
    if (count < 0)
    {
        // The target is left as it was, which TransferArrayField relies on when it decides whether
        // to store.
        return;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * static_cast<size_t>(elementSize));
    if (!bytes.empty())
    {
        transfer.ReadDirect(bytes.data(), bytes.size());
    }
    if constexpr (kSwapped<TransferT>)
    {
        SwapWords(bytes.data(), bytes.size(), GetPlainWordSize(command.data.kind));
    }
    if (elementSize < 4)
    {
        // Small elements are packed and only the end of the array is padded: three 2-byte values
        // take 6 bytes and then 2 of padding.
        transfer.Align();
    }
    if (command.data.kind == ScriptValueKind::Matrix4x4)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            float stored[16];
            // Each matrix is copied out first, because its transpose is written back over the same
            // 64 bytes.
            std::memcpy(stored, bytes.data() + static_cast<size_t>(i) * 64, 64);
            TransposeMatrix(stored, reinterpret_cast<float*>(bytes.data() + static_cast<size_t>(i) * 64));
        }
    }
    VectorToScriptingArray(bytes, elementSize, target, command.data.valueClass);
}

template <class TransferT>
void ReadStringElements(const SerializationCommand& command, ScriptTransferState& state, ArrayTarget& target)
{
    TransferT& transfer = ReadTransfer<TransferT>(state);
    // Even an empty string stores its 4-byte length, so 4 is the least that an element can take.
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

template <class TransferT>
void ReadReferenceElements(const SerializationCommand& command, ScriptTransferState& state, ArrayTarget& target)
{
    TransferT& transfer = ReadTransfer<TransferT>(state);
    // All ids are read before the first one is turned into an object, so the lookups do not mix
    // with reads from the stream.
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

template <class TransferT, class T, size_t MinimumSize, bool IsStyle>
void ReadWrapperElements(const SerializationCommand& command, ScriptTransferState& state, ArrayTarget& target)
{
    TransferT& transfer = ReadTransfer<TransferT>(state);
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
    // If the array already has this count, its wrapper objects are kept and only their native
    // values are overwritten; null elements get new wrappers.
    WrappersToScriptingArray(values, target, command.data.valueClass);
    if constexpr (IsStyle)
    {
        // Runs once all elements hold their new values, in array order.
        for (int32_t i = 0; i < target.count; ++i)
        {
            InvokeGUIStyleAfterDeserialize(GetScriptingArrayElement(target.array, i));
        }
    }
}

template <class TransferT>
void ReadNestedArray(const SerializationCommand& command, ScriptTransferState& state, ArrayTarget& target)
{
    // Taken before the count, because whether the group has any commands sets the minimum element
    // size, and so it is also taken on the path that returns early.
    const CommandCursor group = TakeNestedGroup(command.data, state);
    TransferT& transfer = ReadTransfer<TransferT>(state);
    // Elements of a type with fields take at least a byte each; an empty type stores nothing.
    const int32_t count = ReadElementCount(transfer, group.total != 0 ? 1 : 0);
    // A refused count skips the resize, so the old array survives. A new array starts without its
    // old elements; running the group then fills each one.
    if (count < 0 || !ResizeScriptingArray(target, command.data.valueClass, count))
    {
        return;
    }
    RunNestedArrayElements(command.data, state, target, group);
}

template <class TransferT>
void ReadCallback(const SerializationCommand& command, ScriptTransferState& state)
{
    // A callback command not marked for after deserialization does nothing during a read.
    if (command.afterDeserialize)
    {
        InvokeSerializationCallback(command.method, state);
    }
}

// A run of plain values stored back to back, in the field order and without padding, read as one
// block into the object (the payload's element size is the run's byte count).
void ReadPlainBlock(const SerializationCommand& command, ScriptTransferState& state)
{
    // The transfer type is fixed because merged blocks are made only for the native byte order;
    // the bytes are copied as they are, with no reversal.
    CachedReader& reader = ReadTransfer<BinaryReadTransfer>(state).GetCachedReader();
    const size_t size = static_cast<size_t>(command.data.elementSize);
    if (!state.object)
    {
        // The stream still has to pass the whole run when there is no object.
        reader.Skip(static_cast<int64_t>(size));
        return;
    }
    void* destination = state.FieldAddress(command.data.offset);
    if (reader.Fits(size))
    {
        std::memcpy(destination, reader.m_Cursor, size);
        reader.m_Cursor += size;
    }
    else
    {
        ReadCachedBytesLarge(reader, destination, size);
    }
}

// Tells whether a command is a single plain value whose stored bytes equal its field bytes. Values
// of 1 and 2 bytes are out because padding follows them in the stream, and matrices because they
// are transposed. An array's command carries the kind of its elements, so an int array would look
// like an int; the checks on the element step and the step function keep it out.
bool IsBlockReadable(const SerializationCommand& command)
{
    const int32_t size = GetPlainValueSize(command.data.kind);
    return command.data.field && command.data.elementStep == nullptr && command.data.nestedCount == 0 &&
           command.data.kind != ScriptValueKind::Matrix4x4 && size >= 4 && size % 4 == 0 &&
           command.data.offset % 4 == 0 && command.step != &TransferArrayField<BinaryReadTransfer> &&
           command.step != &TransferNestedField<BinaryReadTransfer>;
}

// Merges runs of 4-byte-aligned plain fields at consecutive offsets; nested groups keep their
// records (and counts) as they are.
void MergePlainRuns(SerializationCommandList& list)
{
    dynamic_array<SerializationCommand> merged(kMemDynamicArray);
    const size_t count = list.commands.size();
    for (size_t i = 0; i < count;)
    {
        const SerializationCommand& command = list.commands[i];
        if (command.data.nestedCount != 0)
        {
            // Copies the group's own command and then its nested ones, so a nestedCount of 3 moves
            // 4 records. Merging inside the group would leave that count too high.
            for (size_t n = 0; n <= command.data.nestedCount && i < count; ++n, ++i)
            {
                merged.push_back(list.commands[i]);
            }
            continue;
        }
        if (!IsBlockReadable(command))
        {
            merged.push_back(command);
            ++i;
            continue;
        }
        SerializationCommand block = command;
        int32_t size = GetPlainValueSize(command.data.kind);
        size_t next = i + 1;
        // The stream follows the order of the list, so fields that also adjoin in memory form one
        // block. A Vector3 at 16, a float at 28 and an int at 32 become 20 bytes at 16. A float at
        // 16 and a double at 24 stay apart, since the object has a gap at 20.
        while (next < count && IsBlockReadable(list.commands[next]) &&
               list.commands[next].data.offset == block.data.offset + size)
        {
            size += GetPlainValueSize(list.commands[next].data.kind);
            ++next;
        }
        // A run of one keeps its own step and payload, as nothing would be gained by a block.
        if (next - i > 1)
        {
            block.step = &ReadPlainBlock;
            block.data.elementSize = size;
        }
        merged.push_back(block);
        i = next;
    }
    // The list is replaced only at the end, as the loop reads commands from it by reference.
    list.commands = std::move(merged);
}

// A stored bool may be any byte; the field gets 0 or 1, so no later load of it is undefined.
template <class TransferT>
void ReadBoolField(const SerializationCommand& command, ScriptTransferState& state)
{
    // Reads the byte and its padding as for other 1-byte values; the field is corrected
    // afterwards, in place.
    ReadPlainField<TransferT, 1, 1, true>(command, state);
    if (state.object)
    {
        auto* field = static_cast<uint8_t*>(state.FieldAddress(command.data.offset));
        *field = *field != 0 ? 1 : 0;
    }
}

// Builds the table of steps for one transfer type, indexed by value kind. A new kind needs a field
// step and an element step here; the element step comes from the loop if the kind has a plain
// size.
template <class TransferT>
SerializationBackend MakeReadBackend(SerializationBackendKey key)
{
    SerializationBackend backend;
    backend.key = key;
    auto field = [&](ScriptValueKind kind, ScriptStepFunction step)
    {
        backend.fieldSteps[static_cast<int>(kind)] = step;
    };
    auto element = [&](ScriptValueKind kind, ScriptArrayElementFunction step)
    {
        backend.elementSteps[static_cast<int>(kind)] = step;
    };
    field(ScriptValueKind::Bool, &ReadBoolField<TransferT>);
    field(ScriptValueKind::SInt8, &ReadPlainField<TransferT, 1, 1, true>);
    field(ScriptValueKind::UInt8, &ReadPlainField<TransferT, 1, 1, true>);
    field(ScriptValueKind::EnumUInt8, &ReadPlainField<TransferT, 1, 1, true>);
    field(ScriptValueKind::Char, &ReadPlainField<TransferT, 2, 2, true>);
    field(ScriptValueKind::SInt16, &ReadPlainField<TransferT, 2, 2, true>);
    field(ScriptValueKind::UInt16, &ReadPlainField<TransferT, 2, 2, true>);
    for (ScriptValueKind kind : {ScriptValueKind::SInt32, ScriptValueKind::UInt32, ScriptValueKind::Float,
                                 ScriptValueKind::LayerMask, ScriptValueKind::EnumInt32})
    {
        field(kind, &ReadPlainField<TransferT, 4, 4, false>);
    }
    // Four bytes in words of 1: a swapped stream leaves the channels in order, where a word size
    // of 4 would turn r g b a into a b g r.
    field(ScriptValueKind::Color32, &ReadPlainField<TransferT, 4, 1, false>);
    for (ScriptValueKind kind : {ScriptValueKind::SInt64, ScriptValueKind::UInt64, ScriptValueKind::Double})
    {
        field(kind, &ReadPlainField<TransferT, 8, 8, false>);
    }
    field(ScriptValueKind::Vector2, &ReadPlainField<TransferT, 8, 4, false>);
    field(ScriptValueKind::Vector3, &ReadPlainField<TransferT, 12, 4, false>);
    for (ScriptValueKind kind :
         {ScriptValueKind::Vector4, ScriptValueKind::Rect, ScriptValueKind::Quaternion, ScriptValueKind::Color})
    {
        field(kind, &ReadPlainField<TransferT, 16, 4, false>);
    }
    // Six floats, 24 bytes, reversed one float at a time.
    field(ScriptValueKind::Bounds, &ReadPlainField<TransferT, 24, 4, false>);
    field(ScriptValueKind::Matrix4x4, &ReadMatrixField<TransferT>);
    field(ScriptValueKind::String, &ReadStringField<TransferT>);
    field(ScriptValueKind::ObjectReference, &ReadReferenceField<TransferT>);
    field(ScriptValueKind::RectOffset, &ReadWrapperField<TransferT, RectOffsetValue, false>);
    field(ScriptValueKind::GUIStyle, &ReadWrapperField<TransferT, GUIStyleValue, true>);
    field(ScriptValueKind::Gradient, &ReadWrapperField<TransferT, Gradient, false>);

    // Gives the raw-byte reader to each kind that has a fixed plain size, matrices included; the
    // kinds with their own element format are set after it.
    for (int kind = 0; kind < kScriptValueKindCount; ++kind)
    {
        if (GetPlainValueSize(static_cast<ScriptValueKind>(kind)) != 0)
        {
            backend.elementSteps[kind] = &ReadPlainElements<TransferT>;
        }
    }
    element(ScriptValueKind::String, &ReadStringElements<TransferT>);
    element(ScriptValueKind::ObjectReference, &ReadReferenceElements<TransferT>);
    // The number is the least stored size of one element, here four 4-byte integers, and bounds
    // the count that is accepted.
    element(ScriptValueKind::RectOffset, &ReadWrapperElements<TransferT, RectOffsetValue, 16, false>);
    element(ScriptValueKind::GUIStyle,
            &ReadWrapperElements<TransferT, GUIStyleValue, kMinimumStoredGUIStyleSize, true>);
    element(ScriptValueKind::Gradient, &ReadWrapperElements<TransferT, Gradient, 4, false>);

    backend.arrayStep = &TransferArrayField<TransferT>;
    backend.nestedStep = &TransferNestedField<TransferT>;
    backend.nestedArrayElementStep = &ReadNestedArray<TransferT>;
    backend.callbackStep = &ReadCallback<TransferT>;
    if constexpr (!kSwapped<TransferT>)
    {
        // Left out for the swapped backend, because a merged block no longer knows the word size
        // of each value in it.
        backend.finishList = &MergePlainRuns;
    }
    return backend;
}

// Both backends are registered while this variable is initialized. The comma expression makes the
// two calls in order and yields true, which only gives the variable a value.
const bool g_ScriptFieldBinaryReadRegistered =
    (RegisterSerializationBackend(MakeReadBackend<BinaryReadTransfer>(kBinaryReadKey)),
     RegisterSerializationBackend(MakeReadBackend<SwappedReadTransfer>(kSwappedReadKey)), true);
} // namespace
