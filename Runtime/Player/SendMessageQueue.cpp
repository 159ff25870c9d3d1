/*
 * Turns three C strings, null counting as empty, into one request on a shared queue, which a
 * separate delivery step later hands over to be processed.
 */
#include "Runtime/Player/SendMessageQueue.h"

#include "Runtime/Scripting/SendMessage.h"

void VorlaSendMessage(const char* objectName, const char* methodName, const char* message)
{
    SendMessageRequest request;
    request.objectName = objectName != nullptr ? objectName : "";
    request.methodName = methodName != nullptr ? methodName : "";
    request.argument = SendMessageVariant::String(message != nullptr ? message : "");
    GetSendMessageQueue().Add(std::move(request));
}

void DeliverQueuedSendMessages()
{
    DeliverSendMessageQueue(GetSendMessageQueue());
}
