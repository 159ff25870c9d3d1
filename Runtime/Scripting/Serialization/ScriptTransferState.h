#pragma once

#include "Runtime/Scripting/Serialization/SerializationCommand.h"

#include <cstdint>

struct CommandCursor
{
    const SerializationCommand* first = nullptr;
    const SerializationCommand* current = nullptr;
    const SerializationCommand* end = nullptr;
    uint32_t remaining = 0;
    uint32_t total = 0;
};

// The array of an array field (for a list, its item array) and its element count (for a list, the
// list's count). Count -1: there is no array yet.
struct ArrayTarget
{
    ScriptingArrayPtr array = nullptr;
    int32_t count = -1;
};

struct ScriptTransferState
{
    // 1 when `object` is a reference object (offsets count its header); 0 when it addresses the raw
    // data of a value inside another object or an array.
    uint8_t boxed = 1;
    ScriptingObjectPtr object = nullptr;
    ScriptingClassPtr klass = nullptr;
    CommandCursor* cursor = nullptr;
    // The backend's transfer (BinaryReadTransfer, BinaryWriteTransfer, RemapTransfer...).
    void* transfer = nullptr;

    template <class TransferT>
    TransferT& Transfer() const
    {
        return *static_cast<TransferT*>(transfer);
    }

    void* FieldAddress(int32_t offset) const { return reinterpret_cast<char*>(object) + offset - (boxed ? 0 : 16); }
};

// Runs every record of a list on the object.
void RunCommands(const SerializationCommandList& list, void* transfer, const ScriptTransferState& state);
// Runs the records between the cursor's current position and its end.
void RunNestedCommands(CommandCursor& cursor, void* transfer, const ScriptTransferState& state);

// The object of a class-typed field; a null field gets a new object, constructor run, stored when
// asked. Null when the runtime cannot make the object.
ScriptTransferState GetOrCreateFieldObject(const FieldCommandData& data, const ScriptTransferState& state, bool store);
// The state a nested group runs on.
ScriptTransferState PrepareNestedObject(const FieldCommandData& data, const ScriptTransferState& state);

// Takes the nested group that follows the current record off the outer cursor and runs it.
void RunNestedGroup(const FieldCommandData& data, const ScriptTransferState& outer, const ScriptTransferState& inner);
// Skips the nested group that follows the current record; returns the cursor over it.
CommandCursor TakeNestedGroup(const FieldCommandData& data, const ScriptTransferState& outer);

// The state for element `index` of a nested-type array; a null class-typed slot first receives a
// constructed object. False when no object could be made.
bool NextArrayElement(const FieldCommandData& data, const ScriptTransferState& state, const ArrayTarget& target,
                      int32_t index, ScriptTransferState& element);

// Walks the elements of a nested-type array, running `group` on each; a null class-typed slot
// receives a constructed object first.
void RunNestedArrayElements(const FieldCommandData& data, const ScriptTransferState& state, const ArrayTarget& target,
                            const CommandCursor& group);

// Invokes the method on the state's object and logs what it throws.
void InvokeSerializationCallback(ScriptingMethodPtr method, const ScriptTransferState& state);
// Calls "InternalOnAfterDeserialize" of the style's class chain, when it has one.
void InvokeGUIStyleAfterDeserialize(ScriptingObjectPtr style);
