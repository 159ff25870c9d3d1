#include "Runtime/BaseClasses/MessageHandler.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <set>
#include <utility>
#include <vector>

namespace
{
using HandlersArray = std::vector<ClassMessageHandlers, stl_allocator<ClassMessageHandlers, kMemBaseObject>>;

// Each class's own handlers, kept until the table is destroyed; every build of the dispatch reads them whole.
HandlersArray& RegistrationArray()
{
    static HandlersArray* handlers = []
    {
        void* memory = MemAllocLabelled(sizeof(HandlersArray), kMemBaseObject, 16, "", __LINE__);
        return new (memory) HandlersArray();
    }();
    return *handlers;
}

void GrowRegistration(int32_t classID)
{
    HandlersArray& handlers = RegistrationArray();
    size_t needed = std::max<size_t>(handlers.size(), size_t(classID) + 1);
    if (handlers.size() < needed)
    {
        handlers.resize(needed);
    }
}

// clang-format off
constexpr const char* kParameterMismatchFormat = "The message: %s in the class with classID: %d uses a parameter type that is different from the message's parameter type: %d != %d.";
// clang-format on

MessageHandlerTable* g_Table = nullptr;

bool IsValidRegistration(int32_t classID, int32_t messageID, const char* what)
{
    if (classID >= 0 && classID < kClassIDLimit && messageID >= 0)
    {
        return true;
    }
    char text[160];
    std::snprintf(text, sizeof(text), "%s: class id %d or message id %d cannot take a handler", what, classID,
                  messageID);
    ErrorString(text);
    return false;
}
} // namespace

ClassMessageHandlers::ClassMessageHandlers()
    : m_Handlers(kMemBaseObject)
    , m_ParameterClassIDs(kMemBaseObject)
{
}

void ClassMessageHandlers::Grow(size_t count)
{
    if (m_Handlers.size() < count)
    {
        m_Handlers.resize_initialized(count, nullptr);
    }
    if (m_ParameterClassIDs.size() < count)
    {
        m_ParameterClassIDs.resize_initialized(count, 0);
    }
}

void ClassMessageHandlers::SetHandler(int32_t messageID, MessageHandlerFunction handler, int32_t parameterClassID)
{
    Grow(size_t(messageID) + 1);
    m_Handlers[messageID] = handler;
    m_ParameterClassIDs[messageID] = parameterClassID;
}

void ClassMessageHandlers::SetGeneralHandler(MessageHandlerFunction handler, MessageCheckFunction check)
{
    m_GeneralHandler = handler;
    m_GeneralCheck = check;
}

void ClassMessageHandlers::InheritFrom(const ClassMessageHandlers& base)
{
    Grow(std::max(base.m_Handlers.size(), m_Handlers.size()));
    for (size_t i = 0; i < base.m_Handlers.size(); ++i)
    {
        if (m_Handlers[i] == nullptr)
        {
            m_Handlers[i] = base.m_Handlers[i];
            m_ParameterClassIDs[i] = base.m_ParameterClassIDs[i];
        }
    }
    if (m_GeneralHandler == nullptr)
    {
        m_GeneralHandler = base.m_GeneralHandler;
        m_GeneralCheck = base.m_GeneralCheck;
    }
}

bool ClassMessageHandlers::HasOwnHandler(int32_t messageID) const
{
    return messageID >= 0 && size_t(messageID) < m_Handlers.size() && m_Handlers[messageID] != nullptr;
}

int32_t ClassMessageHandlers::GetParameterClassID(int32_t messageID) const
{
    return messageID >= 0 && size_t(messageID) < m_ParameterClassIDs.size() ? m_ParameterClassIDs[messageID] : 0;
}

bool ClassMessageHandlers::Supports(const MessageIdentifier& message) const
{
    if (HasOwnHandler(message.messageID))
    {
        return true;
    }
    return m_GeneralHandler != nullptr && (message.options & MessageIdentifier::kSendToScripts) != 0;
}

bool ClassMessageHandlers::WillHandle(Object* receiver, const MessageIdentifier& message) const
{
    if (HasOwnHandler(message.messageID))
    {
        return true;
    }
    if (m_GeneralHandler == nullptr || (message.options & MessageIdentifier::kSendToScripts) == 0)
    {
        return false;
    }
    MessageData empty;
    return m_GeneralCheck == nullptr || m_GeneralCheck(receiver, message.messageID, empty);
}

void ClassMessageHandlers::Dispatch(Object* receiver, int32_t messageID, MessageData& data) const
{
    if (HasOwnHandler(messageID))
    {
        m_Handlers[messageID](receiver, messageID, data);
    }
    else if (m_GeneralHandler != nullptr)
    {
        m_GeneralHandler(receiver, messageID, data);
    }
}

struct MessageHandlerTable::State
{
    HandlersArray classes;
    std::vector<MessageIdentifier, stl_allocator<MessageIdentifier, kMemBaseObject>> messages;
    std::map<const char*, int32_t, MessageNameLess,
             stl_allocator<std::pair<const char* const, int32_t>, kMemBaseObject>>
        ids;
};

MessageHandlerTable::MessageHandlerTable()
    : m_SupportBits(kMemBaseObject)
{
    void* memory = MemAllocLabelled(sizeof(State), kMemBaseObject, alignof(State), "", __LINE__);
    m_State = new (memory) State();
}

MessageHandlerTable::~MessageHandlerTable()
{
    m_State->~State();
    MemFreeLabelled(m_State, kMemBaseObject);
}

void MessageHandlerTable::AssignMessageIDs()
{
    SortedMessages sorted = CollectSortedMessages(false);
    m_State->messages.clear();
    m_State->ids.clear();
    int32_t id = 0;
    for (auto& [name, message] : sorted)
    {
        message.messageID = id;
        m_State->messages.push_back(message);
        m_State->ids.emplace(m_State->messages.back().messageName, id);
        ++id;
    }
    m_MessageCount = id;
    for (MessageIdentifier* message = GetRegisteredMessages().First(); message != nullptr;
         message = RegisteredMessageList::Next(*message))
    {
        message->messageID = GetMessageID(message->messageName);
    }
}

void MessageHandlerTable::BuildMessageDispatch()
{
    HandlersArray& registration = RegistrationArray();
    int32_t highest = -1;
    for (int32_t classID = 0; classID < kClassIDLimit; ++classID)
    {
        if (FindClassRecord(classID) != nullptr)
        {
            highest = classID;
        }
    }
    size_t count = std::max<size_t>({registration.size(), size_t(highest + 1), 1});
    registration.resize(count);

    // The registrations stay as they are and the dispatch table is built from a copy, so a later
    // build (the player's graphics start after the class start) keeps every handler and takes in
    // the ones registered since.
    HandlersArray classes = registration;
    for (size_t classID = 0; classID < count; ++classID)
    {
        if (FindClassRecord(int32_t(classID)) == nullptr)
        {
            continue;
        }
        for (int32_t base = GetBaseClassID(int32_t(classID)); base != 0; base = GetBaseClassID(base))
        {
            classes[classID].InheritFrom(registration[size_t(base)]);
        }
    }
    m_State->classes = std::move(classes);
    m_ClassCount = int32_t(count);
    size_t bits = size_t(m_ClassCount) * size_t(m_MessageCount);
    m_SupportBits.resize_initialized((bits + 31) / 32, 0);
    std::fill(m_SupportBits.begin(), m_SupportBits.end(), 0u);

    for (int32_t classID = 0; classID < m_ClassCount; ++classID)
    {
        const ClassMessageHandlers& handlers = m_State->classes[size_t(classID)];
        for (int32_t messageID = 0; messageID < m_MessageCount; ++messageID)
        {
            const MessageIdentifier& message = m_State->messages[size_t(messageID)];
            if (!handlers.Supports(message))
            {
                continue;
            }
            int32_t declared = handlers.HasOwnHandler(messageID) ? handlers.GetParameterClassID(messageID) : 0;
            if (declared != 0 && declared != message.parameterClassID)
            {
                char text[4096];
                std::snprintf(text, sizeof(text), kParameterMismatchFormat, message.messageName, classID, declared,
                              message.parameterClassID);
                ErrorString(text);
                continue;
            }
            size_t bit = size_t(classID) + size_t(m_ClassCount) * size_t(messageID);
            m_SupportBits[bit >> 5] |= 1u << (bit & 31);
        }
    }
}

bool MessageHandlerTable::AnyClassSupports(int32_t messageID) const
{
    if (m_ClassCount <= 0 || static_cast<uint32_t>(messageID) >= static_cast<uint32_t>(m_MessageCount))
    {
        return false;
    }
    const size_t first = size_t(m_ClassCount) * size_t(messageID);
    const size_t end = first + size_t(m_ClassCount);
    for (size_t bit = first; bit < end;)
    {
        const size_t word = bit >> 5;
        const size_t offset = bit & 31;
        const size_t count = std::min<size_t>(32 - offset, end - bit);
        const uint32_t mask = count == 32 ? ~0u : ((1u << count) - 1u) << offset;
        if ((m_SupportBits[word] & mask) != 0)
        {
            return true;
        }
        bit += count;
    }
    return false;
}

void MessageHandlerTable::SetMessageSupported(int32_t classID, int32_t messageID, bool on)
{
    if (static_cast<uint32_t>(classID) >= static_cast<uint32_t>(m_ClassCount) ||
        static_cast<uint32_t>(messageID) >= static_cast<uint32_t>(m_MessageCount))
    {
        return;
    }
    const size_t bit = size_t(classID) + size_t(m_ClassCount) * size_t(messageID);
    if (on)
    {
        m_SupportBits[bit >> 5] |= 1u << (bit & 31);
    }
    else
    {
        m_SupportBits[bit >> 5] &= ~(1u << (bit & 31));
    }
}

bool MessageHandlerTable::WillHandle(Object* receiver, int32_t classID, int32_t messageID) const
{
    const MessageIdentifier* message = GetMessageByID(messageID);
    if (message == nullptr || !HasSupport(classID, messageID))
    {
        return false;
    }
    return m_State->classes[size_t(classID)].WillHandle(receiver, *message);
}

void MessageHandlerTable::Dispatch(Object* receiver, int32_t classID, int32_t messageID, MessageData& data) const
{
    if (HasSupport(classID, messageID))
    {
        m_State->classes[size_t(classID)].Dispatch(receiver, messageID, data);
    }
}

const MessageIdentifier* MessageHandlerTable::GetMessageByID(int32_t messageID) const
{
    if (messageID < 0 || size_t(messageID) >= m_State->messages.size())
    {
        return nullptr;
    }
    return &m_State->messages[size_t(messageID)];
}

const char* MessageHandlerTable::GetMessageName(int32_t messageID) const
{
    const MessageIdentifier* message = GetMessageByID(messageID);
    return message != nullptr ? message->messageName : "";
}

int32_t MessageHandlerTable::GetMessageParameterClassID(int32_t messageID) const
{
    const MessageIdentifier* message = GetMessageByID(messageID);
    return message != nullptr ? message->parameterClassID : 0;
}

int32_t MessageHandlerTable::GetMessageID(const char* name) const
{
    if (name == nullptr)
    {
        return -1;
    }
    auto found = m_State->ids.find(name);
    return found != m_State->ids.end() ? found->second : -1;
}

MessageHandlerTable& GetMessageHandlerTable()
{
    if (g_Table == nullptr)
    {
        void* memory = MemAllocLabelled(sizeof(MessageHandlerTable), kMemBaseObject, 16, "", __LINE__);
        g_Table = new (memory) MessageHandlerTable();
    }
    return *g_Table;
}

void DestroyMessageHandlerTable()
{
    if (g_Table != nullptr)
    {
        g_Table->~MessageHandlerTable();
        MemFreeLabelled(g_Table, kMemBaseObject);
        g_Table = nullptr;
    }
    RegistrationArray().clear();
    RegistrationArray().shrink_to_fit();
}

void AssignMessageIDs()
{
    GetMessageHandlerTable().AssignMessageIDs();
}

void BuildMessageDispatch()
{
    GetMessageHandlerTable().BuildMessageDispatch();
}

void RegisterMessageHandler(int32_t classID, const MessageIdentifier& message, MessageHandlerFunction handler,
                            int32_t parameterClassID)
{
    if (!IsValidRegistration(classID, message.messageID, message.messageName))
    {
        return;
    }
    GrowRegistration(classID);
    RegistrationArray()[size_t(classID)].SetHandler(message.messageID, handler, parameterClassID);
}

void RegisterGeneralMessageHandler(int32_t classID, MessageHandlerFunction handler, MessageCheckFunction check)
{
    if (!IsValidRegistration(classID, 0, "general message handler"))
    {
        return;
    }
    GrowRegistration(classID);
    RegistrationArray()[size_t(classID)].SetGeneralHandler(handler, check);
}

void SendMessageToObject(Object& receiver, const MessageIdentifier& message, MessageData& data)
{
    GetMessageHandlerTable().Dispatch(&receiver, receiver.GetClassID(), message.messageID, data);
}

void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, MessageData& data)
{
    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    FindObjectsOfClassIntoArray(Vorla::GameObject::kClassID, &gameObjects, false);
    std::set<InstanceID, std::less<InstanceID>, stl_allocator<InstanceID, kMemTempAlloc>> active;
    for (Object* object : gameObjects)
    {
        if (static_cast<Vorla::GameObject*>(object)->IsActiveInHierarchy())
        {
            active.insert(object->GetInstanceID());
        }
    }
    for (InstanceID id : active)
    {
        Object* object = FindLoadedObject(id);
        if (object == nullptr || !object->IsDerivedFrom(Vorla::GameObject::kClassID))
        {
            continue;
        }
        Vorla::GameObject* gameObject = static_cast<Vorla::GameObject*>(object);
        if (gameObject->IsActiveInHierarchy())
        {
            gameObject->SendMessageToComponents(message, data);
        }
    }
}
