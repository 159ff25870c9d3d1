// The type-tree backend: describes a script object's serialized fields as type-tree nodes with the
// names, types and order the stream backends use, so a generated tree matches what this class writes.
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/Serialization/GUIStyleValue.h"
#include "Runtime/Scripting/Serialization/ScriptFieldSteps.h"
#include "Runtime/Scripting/Serialization/SerializationCommandTable.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

#include <string>

namespace
{
using namespace ScriptFieldSteps;

// Marks the vector nodes, the float form of ColorRGBA and both Vector3f members of an AABB; Rectf,
// Matrix4x4f and the packed ColorRGBA go without it. Adding or dropping it on a node changes the
// generated tree.
constexpr int32_t kVectorMemberFlag = 0x200000;

// The steps here are registered under kTypeTreeKey, so the state's untyped transfer is taken to be
// a TypeTreeTransfer.
TypeTreeTransfer& Tree(const ScriptTransferState& state)
{
    return state.Transfer<TypeTreeTransfer>();
}

// The byte size belongs to the node currently open, so it has to be set between BeginField and
// EndField.
void Leaf(TypeTreeTransfer& transfer, const char* name, const char* typeName, const void* address, int32_t size,
          int32_t metaFlags = 0)
{
    transfer.BeginField(name, typeName, address, metaFlags);
    transfer.SetCurrentByteSize(size);
    transfer.EndField();
}

// `names` needs at least `count` entries. A null address stays null for each member; adding i * 4
// to it would turn the third float of a temporary into a bogus address of 8.
void Floats(TypeTreeTransfer& transfer, const char* const* names, int count, const char* address, int32_t metaFlags)
{
    for (int i = 0; i < count; ++i)
    {
        Leaf(transfer, names[i], "float", address ? address + i * 4 : nullptr, 4, metaFlags);
    }
}

// A class named Door gives "PPtr<$Door>". A null class or null name gives "PPtr<$>", since a null
// pointer can't be appended to a std::string.
std::string MakeScriptPPtrTypeName(ScriptingClassPtr klass)
{
    const char* name = klass ? GetScriptingClassName(klass) : nullptr;
    return std::string("PPtr<$") + (name ? name : "") + ">";
}

// A null typeName means the kind is not a plain number. `align` applies to a value standing alone
// as a field; arrays decide their own alignment in DescribeElements.
struct NumberType
{
    const char* typeName;
    int32_t size;
    bool align;
};

// Enums and Bool share the node type of the integer that stores them, so EnumInt32 is described
// exactly like SInt32. Kinds of one or two bytes ask for an align, wider ones don't.
NumberType GetNumberType(ScriptValueKind kind)
{
    switch (kind)
    {
        case ScriptValueKind::Bool:
        case ScriptValueKind::UInt8:
        case ScriptValueKind::EnumUInt8:
            return {"UInt8", 1, true};
        case ScriptValueKind::Char:
        case ScriptValueKind::UInt16:
            return {"UInt16", 2, true};
        case ScriptValueKind::SInt8:
            return {"SInt8", 1, true};
        case ScriptValueKind::SInt16:
            return {"SInt16", 2, true};
        case ScriptValueKind::SInt32:
        case ScriptValueKind::EnumInt32:
            return {"int", 4, false};
        case ScriptValueKind::UInt32:
            return {"unsigned int", 4, false};
        case ScriptValueKind::SInt64:
            return {"SInt64", 8, false};
        case ScriptValueKind::UInt64:
            return {"UInt64", 8, false};
        case ScriptValueKind::Float:
            return {"float", 4, false};
        case ScriptValueKind::Double:
            return {"double", 8, false};
        default:
            return {nullptr, 0, false};
    }
}

// One value's node (and its members) under `name`; `address` is null for temporaries. Returns
// whether an align follows the node when it stands alone as a field.
bool DescribeValue(TypeTreeTransfer& transfer, ScriptValueKind kind, const char* name, ScriptingClassPtr valueClass,
                   const char* address, int32_t metaFlags)
{
    static const char* const kXYZW[] = {"x", "y", "z", "w"};
    static const char* const kRect[] = {"x", "y", "width", "height"};
    static const char* const kRGBA[] = {"r", "g", "b", "a"};
    // Numbers are settled first, so the switch below only has to deal with kinds that have members
    // or a transfer of their own.
    const NumberType number = GetNumberType(kind);
    if (number.typeName)
    {
        Leaf(transfer, name, number.typeName, address, number.size, metaFlags);
        return number.align;
    }
    switch (kind)
    {
        case ScriptValueKind::String:
        {
            // An empty temporary is enough, because only the shape of the node matters. No address
            // inside the managed object is involved.
            EngineString text;
            transfer.Transfer(text, name, metaFlags);
            return false;
        }
        case ScriptValueKind::Vector3:
        case ScriptValueKind::Vector2:
        case ScriptValueKind::Vector4:
        case ScriptValueKind::Quaternion:
        {
            // The count also picks the names: Vector2 uses x and y, Vector3 stops at z, and the
            // two four-float kinds differ only in type name.
            const int count = kind == ScriptValueKind::Vector3 ? 3 : kind == ScriptValueKind::Vector2 ? 2 : 4;
            const char* typeName = kind == ScriptValueKind::Vector3   ? "Vector3f"
                                   : kind == ScriptValueKind::Vector2 ? "Vector2f"
                                   : kind == ScriptValueKind::Vector4 ? "Vector4f"
                                                                      : "Quaternionf";
            transfer.BeginField(name, typeName, address, metaFlags | kVectorMemberFlag);
            Floats(transfer, kXYZW, count, address, 0);
            transfer.EndField();
            return false;
        }
        case ScriptValueKind::Rect:
            transfer.BeginField(name, "Rectf", address, metaFlags);
            transfer.DeclareVersion(2);
            Floats(transfer, kRect, 4, address, 0);
            transfer.EndField();
            return false;
        case ScriptValueKind::Matrix4x4:
        {
            transfer.BeginField(name, "Matrix4x4f", address, metaFlags);
            static const char* const kNames[] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                                 "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
            for (int row = 0; row < 4; ++row)
            {
                for (int column = 0; column < 4; ++column)
                {
                    // Nodes go out in row order while the addresses follow column-major memory:
                    // e01 (row 0, column 1) lies at byte 16 and e10 (row 1, column 0) at byte 4.
                    // Swapping the factors would pair names with the wrong floats.
                    Leaf(transfer, kNames[row * 4 + column], "float",
                         address ? address + column * 16 + row * 4 : nullptr, 4);
                }
            }
            transfer.EndField();
            return false;
        }
        case ScriptValueKind::Bounds:
            transfer.BeginField(name, "AABB", address, metaFlags);
            transfer.BeginField("m_Center", "Vector3f", address, kVectorMemberFlag);
            Floats(transfer, kXYZW, 3, address, 0);
            transfer.EndField();
            // The extent follows the three floats of the center, hence byte 12. The null test
            // keeps a temporary from getting 12 as its address.
            transfer.BeginField("m_Extent", "Vector3f", address ? address + 12 : nullptr, kVectorMemberFlag);
            Floats(transfer, kXYZW, 3, address ? address + 12 : nullptr, 0);
            transfer.EndField();
            transfer.EndField();
            return false;
        case ScriptValueKind::Color:
            transfer.BeginField(name, "ColorRGBA", address, metaFlags | kVectorMemberFlag);
            Floats(transfer, kRGBA, 4, address, 1);
            transfer.EndField();
            return false;
        // Shares the type name ColorRGBA with Color. Version 2 and the single four-byte "rgba"
        // member are what tell the packed form from the four-float one.
        case ScriptValueKind::Color32:
            transfer.BeginField(name, "ColorRGBA", address, metaFlags);
            transfer.DeclareVersion(2);
            Leaf(transfer, "rgba", "unsigned int", address, 4, 1);
            transfer.EndField();
            return false;
        case ScriptValueKind::LayerMask:
            transfer.BeginField(name, "BitField", address, metaFlags);
            transfer.DeclareVersion(2);
            Leaf(transfer, "m_Bits", "unsigned int", address, 4, 0x400001);
            transfer.EndField();
            return false;
        case ScriptValueKind::ObjectReference:
        {
            // The managed slot holds an object pointer, not an id, so a zero id stands in for it
            // and the node gets no address.
            int32_t instanceID = 0;
            transfer.BeginField(name, MakeScriptPPtrTypeName(valueClass).c_str(), nullptr, metaFlags);
            TransferPPtr(transfer, instanceID);
            transfer.EndField();
            return false;
        }
        case ScriptValueKind::RectOffset:
        {
            RectOffsetValue value;
            transfer.Transfer(value, name, metaFlags);
            return false;
        }
        case ScriptValueKind::GUIStyle:
        {
            GUIStyleValue value;
            transfer.Transfer(value, name, metaFlags);
            return false;
        }
        case ScriptValueKind::Gradient:
        {
            Gradient value;
            transfer.Transfer(value, name, metaFlags);
            return false;
        }
        // Kinds without a case produce no node at all and ask for no align.
        default:
            return false;
    }
}

// Passes fieldClass as the class for a PPtr name, where DescribeElements passes valueClass, the
// class of one element.
void DescribeField(const SerializationCommand& command, ScriptTransferState& state)
{
    TypeTreeTransfer& transfer = Tree(state);
    const char* address = state.object ? static_cast<const char*>(state.FieldAddress(command.data.offset)) : nullptr;
    // Only values held inline in the object get offsets; references and wrappers live elsewhere.
    if (command.data.kind == ScriptValueKind::String || command.data.kind == ScriptValueKind::ObjectReference ||
        GetPlainValueSize(command.data.kind) == 0)
    {
        address = nullptr;
    }
    if (DescribeValue(transfer, command.data.kind, command.data.name, command.data.fieldClass, address,
                      command.data.metaFlags))
    {
        // Comes after the value's node has been closed. A lone Bool field, for instance, is a
        // one-byte UInt8 node followed by this align, while an int field gets none.
        transfer.Align();
    }
}

// When the state has an object and a class-typed field is null, PrepareNestedObject creates an
// instance and stores it in that field, so describing can change the object.
void TransferNestedField(const SerializationCommand& command, ScriptTransferState& state)
{
    const ScriptTransferState nested = PrepareNestedObject(command.data, state);
    TypeTreeTransfer& transfer = Tree(state);
    // Taking the group moves the outer cursor past the nested commands. Without it the caller's
    // loop would run them again and describe the nested fields a second time as siblings.
    CommandCursor group = TakeNestedGroup(command.data, state);
    transfer.BeginField(command.data.name, command.data.typeName, nullptr, command.data.metaFlags);
    // Runs while the field's node is open, which makes the nested fields its children.
    RunNestedCommands(group, state.transfer, nested);
    transfer.EndField();
}

void TransferArrayField(const SerializationCommand& command, ScriptTransferState& state)
{
    // Nothing of the managed array is read or changed; one element describes them all.
    ArrayTarget target;
    // The target stays empty; DescribeElements and DescribeNestedArray both ignore it.
    command.data.elementStep(command, state, target);
}

// Builds a vector node holding an Array node with one "data" child. Elements live in the managed
// array, outside the object, so no node here has an address.
void DescribeElements(const SerializationCommand& command, ScriptTransferState& state, ArrayTarget&)
{
    TypeTreeTransfer& transfer = Tree(state);
    const ScriptValueKind kind = command.data.kind;
    transfer.BeginField(command.data.name, "vector", nullptr, command.data.metaFlags);
    transfer.BeginArrayField("Array", "Array", nullptr, 0);
    // The returned align flag is dropped on purpose of layout: small elements are packed, and
    // alignment follows the whole array instead of each element.
    DescribeValue(transfer, kind, "data", command.data.valueClass, nullptr, 0);
    transfer.EndArrayField();
    // These kinds get two aligns, one while the vector node is still open and one after it closes.
    // SInt8 and the two-byte kinds get only the second, and a vector of int gets neither.
    const bool byteElements =
        kind == ScriptValueKind::Bool || kind == ScriptValueKind::UInt8 || kind == ScriptValueKind::EnumUInt8;
    if (byteElements)
    {
        transfer.Align();
    }
    transfer.EndField();
    if (byteElements || kind == ScriptValueKind::SInt8 || kind == ScriptValueKind::Char ||
        kind == ScriptValueKind::UInt16 || kind == ScriptValueKind::SInt16)
    {
        transfer.Align();
    }
}

// The group is taken once and run once, however many elements the array has, because the tree
// holds a single "data" node.
void DescribeNestedArray(const SerializationCommand& command, ScriptTransferState& state, ArrayTarget&)
{
    TypeTreeTransfer& transfer = Tree(state);
    CommandCursor group = TakeNestedGroup(command.data, state);
    transfer.BeginField(command.data.name, command.data.elementClassName, nullptr, command.data.metaFlags);
    transfer.BeginArrayField("Array", "Array", nullptr, 0);
    transfer.BeginField("data", "Generic Mono", nullptr, 0);
    // The element class's fields, described once with no element object.
    ScriptTransferState element = state;
    // With no object, inline fields of the element get null addresses, and PrepareNestedObject
    // takes its branch for a missing owner, which stores nothing into the array or its elements.
    element.object = nullptr;
    element.boxed = IsScriptingClassValueType(command.data.valueClass) ? 0 : 1;
    element.klass = command.data.valueClass;
    RunNestedCommands(group, state.transfer, element);
    transfer.EndField();
    transfer.EndArrayField();
    transfer.EndField();
}

// The command loop calls each command's step without a null test, so callbacks need a function
// here even though describing fields must not invoke managed code.
void DescribeCallback(const SerializationCommand&, ScriptTransferState&) {}

SerializationBackend MakeTypeTreeBackend()
{
    SerializationBackend backend;
    backend.key = kTypeTreeKey;
    // Kind 0 is left out, so its entries keep the defaults of SerializationBackend.
    for (int kind = 1; kind < kScriptValueKindCount; ++kind)
    {
        // Skipped because DescribeValue has no case for it: registering the steps would yield a
        // field with no node, or an array whose "data" node is missing.
        if (static_cast<ScriptValueKind>(kind) == ScriptValueKind::AnimationCurve)
        {
            continue;
        }
        backend.fieldSteps[kind] = &DescribeField;
        backend.elementSteps[kind] = &DescribeElements;
    }
    // The array step only forwards to the command's element step, so it works together with the
    // element functions set here.
    backend.arrayStep = &TransferArrayField;
    backend.nestedStep = &TransferNestedField;
    backend.nestedArrayElementStep = &DescribeNestedArray;
    backend.callbackStep = &DescribeCallback;
    return backend;
}

// The comma expression registers the backend during static initialization and then yields true.
// Nothing reads the value; the backend is available only if this translation unit is linked in.
const bool g_ScriptFieldTypeTreeRegistered = (RegisterSerializationBackend(MakeTypeTreeBackend()), true);
} // namespace
