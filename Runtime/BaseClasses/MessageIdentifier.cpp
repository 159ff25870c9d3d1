#include "Runtime/BaseClasses/MessageIdentifier.h"

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// Constant-initialised, so records registered by any static initialiser find it ready.
constinit RegisteredMessageList g_RegisteredMessages;
} // namespace

MessageIdentifier::MessageIdentifier(const char* name, uint32_t options_, int32_t parameterClassID_,
                                     const char* scriptParameterName_)
    : messageName(name)
    , scriptParameterName(scriptParameterName_)
    , parameterClassID(parameterClassID_)
    , options(options_)
{
    GetRegisteredMessages().Append(*this);
}

MessageIdentifier::MessageIdentifier(const MessageIdentifier& other)
    : messageName(other.messageName)
    , scriptParameterName(other.scriptParameterName)
    , messageID(other.messageID)
    , parameterClassID(other.parameterClassID)
    , options(other.options)
{
}

void RegisteredMessageList::Append(MessageIdentifier& message)
{
    message.m_Previous = m_Last;
    message.m_Next = nullptr;
    if (m_Last != nullptr)
    {
        m_Last->m_Next = &message;
    }
    else
    {
        m_First = &message;
    }
    m_Last = &message;
    ++m_Count;
}

void RegisteredMessageList::Clear()
{
    for (MessageIdentifier* message = m_First; message != nullptr;)
    {
        MessageIdentifier* next = message->m_Next;
        message->m_Previous = nullptr;
        message->m_Next = nullptr;
        message = next;
    }
    m_First = nullptr;
    m_Last = nullptr;
    m_Count = 0;
}

RegisteredMessageList& GetRegisteredMessages()
{
    return g_RegisteredMessages;
}

void ReleaseRegisteredMessages()
{
    g_RegisteredMessages.Clear();
}

namespace
{
bool SameText(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
    {
        return a == b;
    }
    return std::strcmp(a, b) == 0;
}

void ReportConflictingDefinition(const char* name)
{
    EngineString message = "There are conflicting definitions of the message: ";
    message += name;
    message += ". The parameter of one message has to be the same across all definitions of that message.";
    ErrorString(message.c_str());
}
} // namespace

SortedMessages CollectSortedMessages(bool leftOut)
{
    SortedMessages sorted;
    for (MessageIdentifier* message = GetRegisteredMessages().First(); message != nullptr;
         message = RegisteredMessageList::Next(*message))
    {
        bool isLeftOut = (message->options & MessageIdentifier::kLeftOutOfTable) != 0;
        if (isLeftOut != leftOut)
        {
            continue;
        }
        auto [found, inserted] = sorted.emplace(message->messageName, *message);
        if (inserted)
        {
            continue;
        }
        const MessageIdentifier& first = found->second;
        if (first.parameterClassID != message->parameterClassID)
        {
            ReportConflictingDefinition(message->messageName);
        }
        if (!SameText(first.scriptParameterName, message->scriptParameterName))
        {
            ReportConflictingDefinition(message->messageName);
        }
        if (first.options != message->options)
        {
            EngineString text = "There are conflicting options of the message: ";
            text += message->messageName;
            ErrorString(text.c_str());
        }
    }
    return sorted;
}
