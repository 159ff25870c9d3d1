#include "Runtime/Player/SendMessageQueue.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptObjectRequests.h"
#include "Runtime/Scripting/ScriptingAPI.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
struct QueuedMessage
{
    std::string objectName;
    std::string methodName;
    std::string message;
};

std::vector<QueuedMessage> g_Queue;

Vorla::GameObject* FindActiveGameObject(const std::string& name)
{
    std::vector<Object*> gameObjects;
    FindObjectsOfClass(Vorla::GameObject::kClassID, &gameObjects, true);
    for (Object* object : gameObjects)
    {
        auto* gameObject = static_cast<Vorla::GameObject*>(object);
        if (gameObject->IsActiveInHierarchy() && name == gameObject->GetName())
        {
            return gameObject;
        }
    }
    return nullptr;
}
} // namespace

void VorlaSendMessage(const char* objectName, const char* methodName, const char* message)
{
    g_Queue.push_back(QueuedMessage{objectName != nullptr ? objectName : "", methodName != nullptr ? methodName : "",
                                    message != nullptr ? message : ""});
}

void DeliverQueuedSendMessages()
{
    // A script may queue more while it runs; those wait for the next frame.
    std::vector<QueuedMessage> pending;
    pending.swap(g_Queue);
    for (const QueuedMessage& queued : pending)
    {
        Vorla::GameObject* target = FindActiveGameObject(queued.objectName);
        if (target == nullptr)
        {
            LogToConsole("SendMessage: object %s not found!\n", queued.objectName.c_str());
            continue;
        }
        if (!SendScriptMessage(*target, queued.methodName.c_str(), NewScriptingString(queued.message.c_str())))
        {
            LogToConsole("SendMessage: object %s does not have receiver for function %s!\n", queued.objectName.c_str(),
                         queued.methodName.c_str());
        }
    }
}
