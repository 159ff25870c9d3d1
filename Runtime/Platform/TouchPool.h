#pragma once

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Platform/InputTouchSource.h"
#include "Runtime/Platform/PlatformEventSink.h"

#include <cstdint>
#include <span>

// The touch pool: a fixed table of touch slots that the shell's touch events update as they come,
// closed once a repaint into a snapshot that the script side reads. A finger id is the index of the
// slot its touch occupies. A view registry decides whether touches on a view count and which
// view's points measure them. Main thread only; no locks.

constexpr int32_t kTouchSlotCount = 128;

// The platform touch that owns a slot: the kit's touch id while `held`. The mouse is always id 0.
struct TouchIdentity
{
    int64_t id = 0;
    bool held = false;
};

struct TouchSlot
{
    TouchRecord record;
    TouchIdentity touch;
    uint32_t frameStamp;  // the input frame of the slot's last update
    float lastTimestamp;  // seconds, never negative
    int32_t pendingPhase; // an end that came in the frame the touch began; 0 when none
};

// Views are the kit's opaque handles.
using TouchView = const void*;

enum TouchViewPolicy : int32_t
{
    TouchesIgnored = 0,
    TouchesInMainView = 1,
    TouchesInOwnView = 2,
};

void ResetTouchPool();
// Input frame 1, the pool reset, the accelerometer store cleared. Once at graphics start.
void ResetInput();
// The pool reset, the accelerometer store cleared and orientation notifications stopped. At quit.
void ShutdownInput();
void StopOrientationNotifications();

// `touches` are the changed touches of one event, `allTouches` every touch of it.
void ProcessTouchEvent(std::span<const PlatformTouch> touches, std::span<const PlatformTouch> allTouches);
// Closes the input frame, then runs the mouse emulation and the game-controller poll.
void EndInputFrame();
// The game-controller poll EndInputFrame runs last; the shell installs it, null removes it.
using GameControllerPoll = void (*)();
void SetGameControllerPoll(GameControllerPoll poll);

// The touches of the last closed frame, in slot order.
uint32_t GetTouchCount();
bool GetTouchRecord(uint32_t index, TouchRecord& record);
// The same touches copied in one pass, as many as `records` holds; returns how many were copied.
uint32_t GetTouchRecords(std::span<TouchRecord> records);
// Snapshot touches that are neither ended nor cancelled, whatever their frame.
uint32_t GetActiveTouchCount();

// Policies other than 0 and 1 leave the view in neither set (its own view measures it).
void SetTouchViewPolicy(TouchView view, int32_t policy);
void ClearTouchViewPolicy(TouchView view);

// A point of a view whose bounds are `viewSize` points, as screen pixels with the origin at the
// bottom-left corner of the screen manager's current size.
Vector2f ViewPointToScreenPixels(Vector2f viewSize, float x, float y);

uint32_t GetInputFrame();
uint32_t GetLiveTouchCount();
uint32_t GetSnapshotTouchCount();
const TouchSlot& GetSnapshotTouchSlot(uint32_t index);
const TouchSlot& GetLiveTouchSlot(uint32_t index);

// The service that follows the pool, installed by the shell; it may stay empty.
struct TouchPoolHooks
{
    // Ends the kit device's orientation notifications when it generates them.
    void (*stopOrientationNotifications)() = nullptr;
};

TouchPoolHooks& GetTouchPoolHooks();

// The pool as the Input calls' touch source and as the shell's event sink: changed touches are the
// set's members that are not stationary; the input update closes the frame.
InputTouchSource& GetTouchPoolSource();
PlatformEventSink& GetTouchPoolEventSink();
