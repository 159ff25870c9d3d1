#pragma once

// Messages from native code to script methods of a named game object, queued from any moment of
// the frame and delivered by the player loop. Main thread.

// Queues (game object name, method, string argument); the texts are copied.
void VorlaSendMessage(const char* objectName, const char* methodName, const char* message);
// Delivers every queued message, in queue order, to the first active game object of the name;
// an unknown object or one without the method is logged. Messages queued meanwhile wait.
void DeliverQueuedSendMessages();
