#include "Runtime/Animation/Motion.h"

#include "Runtime/BaseClasses/MessageHandler.h"

Motion::Motion(MemLabelIdentifier label)
    : NamedObject(label)
    , m_ObjectUsers(this, kMemDynamicArray)
{
}

void Motion::AddObjectUser(ObjectUserList& dependencies)
{
    m_ObjectUsers.AddUserList(dependencies);
}

void Motion::NotifyObjectUsers(const MessageIdentifier& message)
{
    MessageData data;
    m_ObjectUsers.SendMessageToUsers(message, data);
}
