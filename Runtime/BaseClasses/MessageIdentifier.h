#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Containers/StlAllocator.h"

#include <cstdint>
#include <cstring>
#include <map>

struct ScriptingObject;

// Parameter class ids from this value up name a value or a native record rather than a class.
enum MessageParameterPseudoID : int32_t
{
    kMessageParamInt = 100000,
    kMessageParamBool = 100001,
    kMessageParamFloat = 100002,
    kMessageParamScriptObject = 100003,
    kMessageParamCollision = 100004,
    kMessageParamVelocityChange = 100005,
    kMessageParamRootMotion = 100006,
    kMessageParamCollision2D = 100007,
    kMessageParamMixerValue = 100008,
    kMessageParamMixerSwitch = 100009,
};

// A named message. Every record adds itself to the global list when constructed at program start;
// ids are assigned once at engine start in byte-wise order of the names.
class MessageIdentifier
{
public:
    enum Options : uint32_t
    {
        kSendToScripts = 1,
        kLeftOutOfTable = 2,
        kDontSendToDisabled = 4,
    };

    MessageIdentifier(const char* name, uint32_t options, int32_t parameterClassID = 0,
                      const char* scriptParameterName = nullptr);
    MessageIdentifier(const MessageIdentifier& other);
    MessageIdentifier& operator=(const MessageIdentifier&) = delete;

    const char* messageName;
    const char* scriptParameterName;
    int32_t messageID = -1;
    int32_t parameterClassID;
    uint32_t options;

private:
    friend class RegisteredMessageList;

    // The global list's links; a copy is not on the list.
    MessageIdentifier* m_Previous = nullptr;
    MessageIdentifier* m_Next = nullptr;
};

// The payload of a message, built on the sender's stack. The type id matches the message's
// parameter class id: 0, an engine class id (the value is an object pointer) or a pseudo id.
struct MessageData
{
    int32_t typeID = 0;
    uint64_t value = 0;
    ScriptingObject* scriptObject = nullptr;

    void SetInt(int32_t v, int32_t type = kMessageParamInt)
    {
        typeID = type;
        value = 0;
        std::memcpy(&value, &v, sizeof(v));
    }

    void SetFloat(float v)
    {
        typeID = kMessageParamFloat;
        value = 0;
        std::memcpy(&value, &v, sizeof(v));
    }

    void SetPointer(const void* ptr, int32_t type)
    {
        typeID = type;
        value = reinterpret_cast<uintptr_t>(ptr);
    }

    int32_t GetInt() const
    {
        int32_t v;
        std::memcpy(&v, &value, sizeof(v));
        return v;
    }

    float GetFloat() const
    {
        float v;
        std::memcpy(&v, &value, sizeof(v));
        return v;
    }

    template <class T>
    T* GetPointer() const
    {
        return reinterpret_cast<T*>(static_cast<uintptr_t>(value));
    }
};

// The registered records in registration order, with a count. Links live in the records, so
// registering from static initialisers allocates nothing.
class RegisteredMessageList
{
public:
    void Append(MessageIdentifier& message);
    void Clear();

    MessageIdentifier* First() const { return m_First; }

    static MessageIdentifier* Next(const MessageIdentifier& message) { return message.m_Next; }

    size_t size() const { return m_Count; }

private:
    MessageIdentifier* m_First = nullptr;
    MessageIdentifier* m_Last = nullptr;
    size_t m_Count = 0;
};

RegisteredMessageList& GetRegisteredMessages();

struct MessageNameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

using SortedMessages = std::map<const char*, MessageIdentifier, MessageNameLess,
                                stl_allocator<std::pair<const char* const, MessageIdentifier>, kMemBaseObject>>;

// Every registered message whose left-out bit equals `leftOut`, by name, first definition winning;
// conflicting definitions are reported.
SortedMessages CollectSortedMessages(bool leftOut);

// Forgets the list at shutdown; the records themselves are static.
void ReleaseRegisteredMessages();
