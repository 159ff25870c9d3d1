#pragma once

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Containers/dynamic_array.h"

#include <cstdint>

class Object;

using MessageHandlerFunction = void (*)(Object* receiver, int32_t messageID, MessageData& data);
// Whether the general handler will actually do something for this receiver and message.
using MessageCheckFunction = bool (*)(Object* receiver, int32_t messageID, MessageData& data);

// The handlers of one class, indexed by message id.
class ClassMessageHandlers
{
public:
    ClassMessageHandlers();

    void SetHandler(int32_t messageID, MessageHandlerFunction handler, int32_t parameterClassID);
    void SetGeneralHandler(MessageHandlerFunction handler, MessageCheckFunction check);
    // Takes the base's handler wherever this class has none of its own, and its general handler
    // when this class has none.
    void InheritFrom(const ClassMessageHandlers& base);

    bool HasOwnHandler(int32_t messageID) const;
    int32_t GetParameterClassID(int32_t messageID) const;
    bool Supports(const MessageIdentifier& message) const;
    bool WillHandle(Object* receiver, const MessageIdentifier& message) const;
    void Dispatch(Object* receiver, int32_t messageID, MessageData& data) const;

private:
    void Grow(size_t count);

    dynamic_array<MessageHandlerFunction> m_Handlers;
    dynamic_array<int32_t> m_ParameterClassIDs;
    MessageHandlerFunction m_GeneralHandler = nullptr;
    MessageCheckFunction m_GeneralCheck = nullptr;
};

// The run-time message table: ids by name, the records by id and the class x message support bits.
class MessageHandlerTable
{
public:
    MessageHandlerTable();
    ~MessageHandlerTable();
    MessageHandlerTable(const MessageHandlerTable&) = delete;
    MessageHandlerTable& operator=(const MessageHandlerTable&) = delete;

    // Fills the records by id and the name map, and writes the ids into every registered record.
    void AssignMessageIDs();
    // Gives every class its bases' handlers and builds the support bits.
    void BuildMessageDispatch();

    // One bit test; false for class or message ids the table has no bit for.
    bool HasSupport(int32_t classID, int32_t messageID) const
    {
        if (static_cast<uint32_t>(classID) >= static_cast<uint32_t>(m_ClassCount) ||
            static_cast<uint32_t>(messageID) >= static_cast<uint32_t>(m_MessageCount))
        {
            return false;
        }
        size_t bit = size_t(classID) + size_t(m_ClassCount) * size_t(messageID);
        return (m_SupportBits[bit >> 5] >> (bit & 31)) & 1u;
    }

    // Whether any class supports the message: one message's bits lie side by side, so whole words
    // are tested. False for a message id the table has no bits for.
    bool AnyClassSupports(int32_t messageID) const;

    // Sets or clears one support bit; ids the table has no bit for are ignored. Rebuilding the
    // dispatch sets every bit from the handlers again.
    void SetMessageSupported(int32_t classID, int32_t messageID, bool on);

    bool WillHandle(Object* receiver, int32_t classID, int32_t messageID) const;
    void Dispatch(Object* receiver, int32_t classID, int32_t messageID, MessageData& data) const;

    // The record copy of a message id, or none.
    const MessageIdentifier* GetMessageByID(int32_t messageID) const;
    const char* GetMessageName(int32_t messageID) const;
    int32_t GetMessageParameterClassID(int32_t messageID) const;
    // -1 for a name without id.
    int32_t GetMessageID(const char* name) const;

    int32_t GetClassCount() const { return m_ClassCount; }

    int32_t GetMessageCount() const { return m_MessageCount; }

private:
    struct State;
    State* m_State;
    dynamic_array<uint32_t> m_SupportBits;
    int32_t m_ClassCount = 0;
    int32_t m_MessageCount = 0;
};

// Made by InitializeEngine (or on first use), freed by the game-object class's clean-up.
MessageHandlerTable& GetMessageHandlerTable();
void DestroyMessageHandlerTable();

// Engine start-up steps: ids after class registration, dispatch at graphics initialisation.
void AssignMessageIDs();
void BuildMessageDispatch();

// Registration by the classes' initialise hooks, after ids are assigned.
void RegisterMessageHandler(int32_t classID, const MessageIdentifier& message, MessageHandlerFunction handler,
                            int32_t parameterClassID = 0);
void RegisterGeneralMessageHandler(int32_t classID, MessageHandlerFunction handler, MessageCheckFunction check);

// One support bit of the process's table, as the table's own operation sets it.
inline void SetMessageSupported(MessageHandlerTable& table, int32_t classID, int32_t messageID, bool on)
{
    table.SetMessageSupported(classID, messageID, on);
}

// Delivers to one object when its class supports the message.
void SendMessageToObject(Object& receiver, const MessageIdentifier& message, MessageData& data);

// Delivers to the components of every game object active in the hierarchy, in ascending id order.
void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, MessageData& data);
