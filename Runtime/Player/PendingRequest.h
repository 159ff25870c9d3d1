#pragma once

class AsyncOperation;

// The one request that waits for the platform's answer: when the shell marks it answered, the
// player's platform event step completes the stored operation. Main thread.

// Retains the operation (null clears the slot); an operation stored before is released.
void SetPendingRequestOperation(AsyncOperation* operation);
AsyncOperation* GetPendingRequestOperation();
// Sets the answered flag, and runs the stored operation's completion (resuming the script code that
// waits on it), releases the operation and clears the slot.
void CompletePendingRequest();
bool IsPendingRequestAnswered();
// Lowered by whoever makes the next request.
void ClearPendingRequestAnswered();
