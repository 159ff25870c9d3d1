#pragma once

// The shell's entry to the native SendMessage queue: queues (game object name or path, method,
// string argument); the texts are copied. Any thread.
void VorlaSendMessage(const char* objectName, const char* methodName, const char* message);
// The player loop's delivery step: every queued request in order, including those queued during
// delivery; an unknown object or one without the method is logged.
void DeliverQueuedSendMessages();
