#pragma once

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vorla
{
class GameObject;
} // namespace Vorla

// Calls of a script method by name with at most one argument: the script side's SendMessage
// family, and a process-wide queue of such requests that the player loop delivers once per frame.

// The script side's receiver option.
enum SendMessageOptions : int32_t
{
    kSendMessageRequireReceiver = 0,
    kSendMessageDontRequireReceiver = 1,
};

// The scripts of the game object; then, for the upward call, those of each parent; for the
// broadcast, those of every child depth first. With a required receiver, reaching none reports
// "SendMessage %s has no receiver!".
void SendMessageToGameObject(Vorla::GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument,
                             int32_t options);
void SendMessageUpwards(Vorla::GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument,
                        int32_t options);
void BroadcastMessage(Vorla::GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument,
                      int32_t options);

// A float converted toward zero into a 32-bit integer: out-of-range values saturate, NaN gives 0.
int32_t SaturatingFloatToInt32(double value);

// One argument of a queued request.
struct SendMessageVariant
{
    enum Kind : int32_t
    {
        kNone = 0,
        kInteger = 2,
        kFloat = 3,
        kString = 4,
        kArray = 5,
    };

    int32_t kind = kNone;
    int32_t intValue = 0;
    float floatValue = 0.0F;
    // UTF-8.
    std::string text;
    std::vector<SendMessageVariant> elements;

    static SendMessageVariant Integer(int32_t value);
    static SendMessageVariant Float(float value);
    static SendMessageVariant String(std::string value);
    static SendMessageVariant Array(std::vector<SendMessageVariant> elements);
};

// Deeper array levels convert to null.
constexpr int32_t kMaxSendMessageArgumentNesting = 10;

// A new managed object for the variant: a boxed Int32 or Single, a string, an object array; null
// for no argument and past the nesting limit.
ScriptingObjectPtr ConvertSendMessageArgument(const SendMessageVariant& variant);

struct SendMessageRequest
{
    // A game-object name or a "/"-separated path; a leading "/" starts at the root objects.
    std::string objectName;
    std::string methodName;
    SendMessageVariant argument;
};

// Requests from platform plug-ins, added under the mutex (recursive) from any thread and delivered
// on the main thread.
struct SendMessageQueue
{
    Mutex mutex;
    std::vector<SendMessageRequest> requests;

    void Add(SendMessageRequest request);
};

// Created on first use, never destroyed.
SendMessageQueue& GetSendMessageQueue();
// Delivers every request in order, including any added during delivery, then empties the queue.
// The mutex is held throughout. Objects not found and missing receivers go to the console.
void DeliverSendMessageQueue(SendMessageQueue& queue);
