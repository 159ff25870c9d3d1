// The type-tree-checked read: every step finds its field by name and stored type in the file's tree,
// reads only what it finds (converting basic values stored under another type) and leaves missing
// fields as they were.
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Scripting/Serialization/GUIStyleValue.h"
#include "Runtime/Scripting/Serialization/ScriptArrayConversions.h"
#include "Runtime/Scripting/Serialization/ScriptFieldSteps.h"
#include "Runtime/Scripting/Serialization/SerializationCommandTable.h"
#include "Runtime/Serialize/BitField.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/SafeReadTransfer.h"

#include <vector>

namespace
{
using namespace ScriptFieldSteps;

// Reads script fields by looking each one up by name and type, so stored data may lack fields or
// hold them in another order. Number fields go straight to the transfer, compound values use the
// Safe structs to look up their members, and references, strings and wrappers are read into locals
// and stored only when the read succeeded. Array element steps open the field themselves, which is
// why TransferArrayField only fetches and stores the array. Each successful BeginField needs its
// EndField before the step returns.
SafeReadTransfer& Safe(const ScriptTransferState& state)
{
    return state.Transfer<SafeReadTransfer>();
}

// Members of the engine's math values as their checked reads look them up; a missing member keeps
// its value, as the whole value is read in place.
struct SafeVector3
{
    // The struct is copied byte for byte to and from the field, so members must keep the order and
    // size of the engine value. This holds for all the Safe value structs.
    float x, y, z;

    static const char* GetTypeString() { return "Vector3f"; }

    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(x, "x");
        t.Transfer(y, "y");
        t.Transfer(z, "z");
    }
};

struct SafeVector2
{
    float x, y;

    static const char* GetTypeString() { return "Vector2f"; }

    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(x, "x");
        t.Transfer(y, "y");
    }
};

// Vector4 and Quaternion have the same members and differ only in type name. The name is passed as
// the address of a pointer constant, because a string literal cannot be a template argument.
template <const char* const* TypeName>
struct SafeFour
{
    float x, y, z, w;

    static const char* GetTypeString() { return *TypeName; }

    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(x, "x");
        t.Transfer(y, "y");
        t.Transfer(z, "z");
        t.Transfer(w, "w");
    }
};

// These need static storage, since their addresses are template arguments of the two aliases
// below.
constexpr const char* kVector4Name = "Vector4f";
constexpr const char* kQuaternionName = "Quaternionf";
using SafeVector4 = SafeFour<&kVector4Name>;
using SafeQuaternion = SafeFour<&kQuaternionName>;

struct SafeRect
{
    float x, y, width, height;

    static const char* GetTypeString() { return "Rectf"; }

    template <class T>
    void Transfer(T& t)
    {
        // Declares the layout version these four members belong to, before any of them is looked
        // up.
        t.DeclareVersion(2);
        t.Transfer(x, "x");
        t.Transfer(y, "y");
        t.Transfer(width, "width");
        t.Transfer(height, "height");
    }
};

struct SafeColor
{
    float r, g, b, a;

    static const char* GetTypeString() { return "ColorRGBA"; }

    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(r, "r");
        t.Transfer(g, "g");
        t.Transfer(b, "b");
        t.Transfer(a, "a");
    }
};

// Shares its type name with SafeColor but stores one packed 32-bit member instead of four floats,
// so the version and the member name tell the two layouts apart.
struct SafeColor32
{
    uint32_t rgba;

    static const char* GetTypeString() { return "ColorRGBA"; }

    void Transfer(SafeReadTransfer& t)
    {
        t.DeclareVersion(2);
        t.Transfer(rgba, "rgba");
        // The channels are four bytes in stream order; a swapped read reversed them as one word.
        if (t.ConvertEndianess() && t.DidReadLastField())
        {
            rgba = __builtin_bswap32(rgba);
        }
    }
};

// The members are named by row and column, while the array holds the matrix column by column.
struct SafeMatrix
{
    float m[16];

    static const char* GetTypeString() { return "Matrix4x4f"; }

    void Transfer(SafeReadTransfer& t)
    {
        static const char* const kNames[] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                             "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; ++row)
        {
            for (int column = 0; column < 4; ++column)
            {
                // Name e01 is row 0, column 1: index 1 in the name table but m[4] in storage.
                // Since this sorts the values into storage order, no separate transpose is needed,
                // unlike in the binary write.
                t.Transfer(m[column * 4 + row], kNames[row * 4 + column]);
            }
        }
    }
};

// Opens one vector inside a bounds value. If the member is not found, the vector keeps the value
// it came in with, and no EndField is due.
void ReadVector3Member(SafeReadTransfer& t, const char* name, SafeVector3& value)
{
    if (t.BeginField(name, "Vector3f", nullptr, true) != SafeReadTransfer::kNotFound)
    {
        value.Transfer(t);
        t.EndField();
    }
}

// Center and extent lie next to each other as six floats, 24 bytes in all, matching the size the
// binary write uses for Bounds.
struct SafeBounds
{
    SafeVector3 center, extent;

    static const char* GetTypeString() { return "AABB"; }

    void Transfer(SafeReadTransfer& t)
    {
        ReadVector3Member(t, "m_Center", center);
        ReadVector3Member(t, "m_Extent", extent);
    }
};

// An array element reference: any stored reference type matches.
struct ScriptingObjectPPtr
{
    // Starts at 0, so an element whose members are not found does not carry a random ID.
    int32_t instanceID = 0;

    static const char* GetTypeString() { return "PPtr<$>"; }

    void Transfer(SafeReadTransfer& t) { TransferPPtr(t, instanceID); }
};

// Reads through a local copy of the current value. If the field is not found, the same value is
// written back and nothing changes; if it is stored under another number type, the transfer
// converts it into T.
template <class T>
void ReadNumberField(const SerializationCommand& command, ScriptTransferState& state)
{
    // Returning without reading does not disturb later fields, because they are found by name and
    // not by stream position.
    if (!state.object)
    {
        return;
    }
    void* address = state.FieldAddress(command.data.offset);
    T value;
    // memcpy avoids reading the object's raw memory through a T pointer.
    std::memcpy(&value, address, sizeof(T));
    Safe(state).Transfer(value, command.data.name);
    std::memcpy(address, &value, sizeof(T));
}

// A stored bool may be any byte; the field gets 0 or 1, so no later load of it is undefined.
void ReadBoolField(const SerializationCommand& command, ScriptTransferState& state)
{
    // Reading as uint8_t instead of bool lets any stored byte pass through, so the value can be
    // reduced to 0 or 1 afterwards: a stored 5 becomes 1.
    ReadNumberField<uint8_t>(command, state);
    if (state.object)
    {
        auto* field = static_cast<uint8_t*>(state.FieldAddress(command.data.offset));
        *field = *field != 0 ? 1 : 0;
    }
}

// V describes the stored members of one engine value. The current field value is loaded first, so
// members missing from the file keep it: a Vector3 stored with only x and z keeps its y.
template <class V>
void ReadCompoundField(const SerializationCommand& command, ScriptTransferState& state)
{
    SafeReadTransfer& transfer = Safe(state);
    V value{};
    // Without an object the field is still looked up and read, but into the zeroed local only.
    void* address = state.object ? state.FieldAddress(command.data.offset) : nullptr;
    if (address)
    {
        std::memcpy(&value, address, sizeof(V));
    }
    // A missing field returns before anything is written to the object, and before an EndField
    // would be due.
    if (transfer.BeginField(command.data.name, V::GetTypeString(), nullptr, true) == SafeReadTransfer::kNotFound)
    {
        return;
    }
    value.Transfer(transfer);
    transfer.EndField();
    if (address)
    {
        std::memcpy(address, &value, sizeof(V));
    }
}

// A missing string leaves the field untouched, while a stored empty string replaces it. Testing
// the text alone could not tell these apart, so the transfer's read flag decides.
void ReadStringField(const SerializationCommand& command, ScriptTransferState& state)
{
    SafeReadTransfer& transfer = Safe(state);
    EngineString text;
    transfer.Transfer(text, command.data.name);
    // The flag describes the latest field only, so it has to be checked before the transfer reads
    // anything else.
    if (transfer.DidReadLastField() && state.object)
    {
        *FieldSlot(command, state) = TempStringToScriptingString(text);
    }
}

// The type pattern accepts any stored reference type; the class check happens when the ID is
// resolved against fieldClass.
void ReadReferenceField(const SerializationCommand& command, ScriptTransferState& state)
{
    SafeReadTransfer& transfer = Safe(state);
    if (transfer.BeginField(command.data.name, "PPtr<$>", nullptr, true) == SafeReadTransfer::kNotFound)
    {
        return;
    }
    // The ID lives in a local until the read is known to have succeeded, so a failed read does not
    // clear the existing reference.
    int32_t instanceID = 0;
    TransferPPtr(transfer, instanceID);
    transfer.EndField();
    if (transfer.DidReadLastField() && state.object)
    {
        *FieldSlot(command, state) =
            InstanceIDToTypedScriptingObject(instanceID, command.data.fieldClass, transfer.GetFlags());
    }
}

// IsStyle adds the callback that GUI styles need after their value is set; the other wrapper types
// leave it out at compile time.
template <class T, bool IsStyle>
void ReadWrapperField(const SerializationCommand& command, ScriptTransferState& state)
{
    SafeReadTransfer& transfer = Safe(state);
    if (transfer.BeginField(command.data.name, T::GetTypeString(), nullptr, true) == SafeReadTransfer::kNotFound)
    {
        return;
    }
    // Members missing from the file take the native defaults.
    T value;
    value.Transfer(transfer);
    transfer.EndField();
    // Returning here keeps the field's current wrapper, even if some members were already read
    // into the local value.
    if (!transfer.DidReadLastField() || !state.object)
    {
        return;
    }
    ScriptingObjectPtr* slot = FieldSlot(command, state);
    NativeToScriptingWrapper(command.data.fieldClass, *slot, value);
    if constexpr (IsStyle)
    {
        // Runs on the slot after the store, because NativeToScriptingWrapper receives the slot
        // itself and may change what it holds.
        InvokeGUIStyleAfterDeserialize(*slot);
    }
}

// Prepares the nested object, opens its node in the file, and runs the nested commands inside that
// node, so member names are looked up there and not in the parent.
void TransferNestedField(const SerializationCommand& command, ScriptTransferState& state)
{
    // A null class field gets its object even when the file lacks the field.
    const ScriptTransferState nested = PrepareNestedObject(command.data, state);
    // Taken before the lookup, so the early return for a missing field has also taken the group
    // from the state.
    CommandCursor group = TakeNestedGroup(command.data, state);
    SafeReadTransfer& transfer = Safe(state);
    if (transfer.BeginField(command.data.name, command.data.typeName, nullptr, true) == SafeReadTransfer::kNotFound)
    {
        return;
    }
    RunNestedCommands(group, state.transfer, nested);
    transfer.EndField();
}

// Unlike in the other two backends, a count of -1 goes to the element step as it is, since the
// file decides whether there will be an array.
void TransferArrayField(const SerializationCommand& command, ScriptTransferState& state)
{
    ScriptingArrayFieldAccessor accessor(state, command.data);
    ArrayTarget target;
    if (state.object)
    {
        target = accessor.GetArray();
    }
    command.data.elementStep(command, state, target);
    // If the field had no array and the file has none either, the count is still -1 and the field
    // is not touched. A stored empty array gives 0 and is set.
    if (target.count != -1)
    {
        accessor.SetArray(target);
    }
}

// Reads the "vector" node into `values`; false when the field is not in the file.
template <class E>
bool ReadVector(const SerializationCommand& command, ScriptTransferState& state, std::vector<E>& values)
{
    SafeReadTransfer& transfer = Safe(state);
    // The type looked up is the container's name; the element type is left to TransferFieldBody.
    if (transfer.BeginField(command.data.name, "vector", nullptr, true) == SafeReadTransfer::kNotFound)
    {
        return false;
    }
    transfer.TransferFieldBody(values);
    transfer.EndField();
    // Finding the node is not enough: callers replace their array only if the contents were read
    // as well.
    return transfer.DidReadLastField();
}

// Reads the elements as E, then passes them on as raw bytes with their size, so one array
// conversion serves all plain kinds.
template <class E>
void ReadPlainElements(const SerializationCommand& command, ScriptTransferState& state, ArrayTarget& target)
{
    // The elements are moved with memcpy, which is valid only for trivially copyable types.
    static_assert(std::is_trivially_copyable_v<E>);
    std::vector<E> values;
    if (!ReadVector(command, state, values))
    {
        return;
    }
    std::vector<uint8_t> bytes(values.size() * sizeof(E));
    // Skips the copy for an empty array, whose data pointers may be null; the conversion below
    // still runs and gives an array of length 0.
    if (!bytes.empty())
    {
        std::memcpy(bytes.data(), values.data(), bytes.size());
    }
    VectorToScriptingArray(bytes, static_cast<int32_t>(sizeof(E)), target, command.data.valueClass);
}

// If the vector cannot be read, the target stays as it was passed in, and TransferArrayField acts
// on its count.
void ReadStringElements(const SerializationCommand& command, ScriptTransferState& state, ArrayTarget& target)
{
    std::vector<EngineString> strings;
    if (ReadVector(command, state, strings))
    {
        VectorToScriptingArray(strings, target, command.data.valueClass);
    }
}

// The references are read through a small struct because each element is a node with its own type
// name; only the IDs are passed on to the array conversion.
void ReadReferenceElements(const SerializationCommand& command, ScriptTransferState& state, ArrayTarget& target)
{
    std::vector<ScriptingObjectPPtr> references;
    if (!ReadVector(command, state, references))
    {
        return;
    }
    std::vector<int32_t> ids(references.size());
    for (size_t i = 0; i < ids.size(); ++i)
    {
        ids[i] = references[i].instanceID;
    }
    InstanceIDsToScriptingArray(ids, target, command.data.valueClass, Safe(state).GetFlags());
}

// Reads all native values before touching the target, so a failed read leaves the existing array
// alone.
template <class T, bool IsStyle>
void ReadWrapperElements(const SerializationCommand& command, ScriptTransferState& state, ArrayTarget& target)
{
    std::vector<T> values;
    if (!ReadVector(command, state, values))
    {
        return;
    }
    WrappersToScriptingArray(values, target, command.data.valueClass);
    if constexpr (IsStyle)
    {
        // The callbacks wait until the array is filled, and then run once per element.
        for (int32_t i = 0; i < target.count; ++i)
        {
            InvokeGUIStyleAfterDeserialize(GetScriptingArrayElement(target.array, i));
        }
    }
}

// Nested arrays do not use ReadVector, because their elements are read by running commands on
// managed objects. The step opens the field, its Array node and then one node per element, and
// closes them in reverse order.
void ReadNestedArray(const SerializationCommand& command, ScriptTransferState& state, ArrayTarget& target)
{
    const CommandCursor group = TakeNestedGroup(command.data, state);
    SafeReadTransfer& transfer = Safe(state);
    // The array field is looked up under the type name of its elements, with a general name for
    // classes that supply none. The same name is used for each element below.
    const char* elementName = command.data.elementClassName ? command.data.elementClassName : "Generic Mono";
    if (transfer.BeginField(command.data.name, elementName, nullptr, true) == SafeReadTransfer::kNotFound)
    {
        return;
    }
    uint32_t count = 0;
    if (transfer.BeginArrayField("Array", "Array", count))
    {
        // If the resize fails, no element is read, but both open nodes are still closed.
        if (ResizeScriptingArray(target, command.data.valueClass, static_cast<int32_t>(count)))
        {
            // A corrupt stream ends the loop early, so a damaged count does not keep it running
            // over unusable data.
            for (uint32_t i = 0; i < count && !transfer.IsCorrupt(); ++i)
            {
                ScriptTransferState element;
                if (!NextArrayElement(command.data, state, target, static_cast<int32_t>(i), element))
                {
                    continue;
                }
                // Positions the read by index, so an element skipped by one of the continue
                // statements does not shift those after it: if element 1 is skipped, element 2
                // still reads its own data.
                transfer.SeekArrayElement(i);
                if (transfer.BeginField("data", elementName, nullptr, true) == SafeReadTransfer::kNotFound)
                {
                    continue;
                }
                // Each element starts with a fresh copy of the cursor, so the same commands run
                // from the beginning every time and group itself stays unchanged.
                CommandCursor cursor = group;
                RunNestedCommands(cursor, state.transfer, element);
                transfer.EndField();
            }
        }
        transfer.EndArrayField();
    }
    transfer.EndField();
}

// Reading calls only the after-deserialize callbacks; before-serialize ones are passed over.
void ReadCallback(const SerializationCommand& command, ScriptTransferState& state)
{
    if (command.afterDeserialize)
    {
        InvokeSerializationCallback(command.method, state);
    }
}

// Sets the field and element step from the same T, so single values and array elements of a kind
// are read with one type. T has to match the size of the field in the object, as the field step
// copies sizeof(T) bytes.
template <class T>
void Number(SerializationBackend& backend, ScriptValueKind kind)
{
    backend.fieldSteps[static_cast<int>(kind)] = &ReadNumberField<T>;
    backend.elementSteps[static_cast<int>(kind)] = &ReadPlainElements<T>;
}

template <class V>
void Compound(SerializationBackend& backend, ScriptValueKind kind)
{
    // Rejects sizes of 1 to 3 and 5 to 7 bytes at compile time.
    static_assert(sizeof(V) == 4 || sizeof(V) >= 8);
    backend.fieldSteps[static_cast<int>(kind)] = &ReadCompoundField<V>;
    backend.elementSteps[static_cast<int>(kind)] = &ReadPlainElements<V>;
}

// Pairs each value kind with the type it is read as. Both enum kinds are read as plain integers of
// their size.
SerializationBackend MakeSafeReadBackend()
{
    SerializationBackend backend;
    backend.key = kSafeReadKey;
    Number<uint8_t>(backend, ScriptValueKind::Bool);
    // Has to come after the Number call above, which puts the plain uint8_t step into this same
    // slot.
    backend.fieldSteps[static_cast<int>(ScriptValueKind::Bool)] = &ReadBoolField;
    Number<uint16_t>(backend, ScriptValueKind::Char);
    Number<int8_t>(backend, ScriptValueKind::SInt8);
    Number<uint8_t>(backend, ScriptValueKind::UInt8);
    Number<uint8_t>(backend, ScriptValueKind::EnumUInt8);
    Number<int16_t>(backend, ScriptValueKind::SInt16);
    Number<uint16_t>(backend, ScriptValueKind::UInt16);
    Number<int32_t>(backend, ScriptValueKind::SInt32);
    Number<int32_t>(backend, ScriptValueKind::EnumInt32);
    Number<uint32_t>(backend, ScriptValueKind::UInt32);
    Number<int64_t>(backend, ScriptValueKind::SInt64);
    Number<uint64_t>(backend, ScriptValueKind::UInt64);
    Number<float>(backend, ScriptValueKind::Float);
    Number<double>(backend, ScriptValueKind::Double);
    Compound<SafeVector3>(backend, ScriptValueKind::Vector3);
    Compound<SafeVector2>(backend, ScriptValueKind::Vector2);
    Compound<SafeVector4>(backend, ScriptValueKind::Vector4);
    Compound<SafeQuaternion>(backend, ScriptValueKind::Quaternion);
    Compound<SafeRect>(backend, ScriptValueKind::Rect);
    Compound<SafeMatrix>(backend, ScriptValueKind::Matrix4x4);
    Compound<SafeBounds>(backend, ScriptValueKind::Bounds);
    Compound<SafeColor>(backend, ScriptValueKind::Color);
    Compound<SafeColor32>(backend, ScriptValueKind::Color32);
    // BitField brings its own type name and Transfer, so a layer mask needs no Safe struct here.
    Compound<BitField>(backend, ScriptValueKind::LayerMask);
    backend.fieldSteps[static_cast<int>(ScriptValueKind::String)] = &ReadStringField;
    backend.elementSteps[static_cast<int>(ScriptValueKind::String)] = &ReadStringElements;
    backend.fieldSteps[static_cast<int>(ScriptValueKind::ObjectReference)] = &ReadReferenceField;
    backend.elementSteps[static_cast<int>(ScriptValueKind::ObjectReference)] = &ReadReferenceElements;
    // The second template argument must be true for GUIStyle alone, as it adds the style callback
    // after each store.
    backend.fieldSteps[static_cast<int>(ScriptValueKind::RectOffset)] = &ReadWrapperField<RectOffsetValue, false>;
    backend.elementSteps[static_cast<int>(ScriptValueKind::RectOffset)] = &ReadWrapperElements<RectOffsetValue, false>;
    backend.fieldSteps[static_cast<int>(ScriptValueKind::GUIStyle)] = &ReadWrapperField<GUIStyleValue, true>;
    backend.elementSteps[static_cast<int>(ScriptValueKind::GUIStyle)] = &ReadWrapperElements<GUIStyleValue, true>;
    backend.fieldSteps[static_cast<int>(ScriptValueKind::Gradient)] = &ReadWrapperField<Gradient, false>;
    backend.elementSteps[static_cast<int>(ScriptValueKind::Gradient)] = &ReadWrapperElements<Gradient, false>;
    backend.arrayStep = &TransferArrayField;
    backend.nestedStep = &TransferNestedField;
    // This step opens its field on its own, just as the element steps do through ReadVector.
    backend.nestedArrayElementStep = &ReadNestedArray;
    backend.callbackStep = &ReadCallback;
    return backend;
}

// Registered during static initialisation, before main is entered in a normal program start; the
// value itself carries no information.
const bool g_ScriptFieldSafeReadRegistered = (RegisterSerializationBackend(MakeSafeReadBackend()), true);
} // namespace
