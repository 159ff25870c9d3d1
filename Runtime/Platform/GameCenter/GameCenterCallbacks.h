#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// Answers to the script side: each calls the named static method of GameCenterPlatform (the common
// scripting classes' `gameCenterPlatform`) at once. Script code runs on the main thread only: a call
// from another thread is logged and dropped. Without the class nothing is called. A managed
// exception of the answer is logged and does not reach the caller.
void InvokeGameCenterCallback(const char* method);
void InvokeGameCenterCallback(const char* method, int32_t argument);
void InvokeGameCenterCallback(const char* method, ScriptingArrayPtr array);

// A new script array of `length` zeroed records of the named common class ("GcAchievementData",
// "GcScoreData"); null when the class is missing or the heap is exhausted.
ScriptingArrayPtr NewGameCenterAchievementArray(int32_t length);
ScriptingArrayPtr NewGameCenterScoreArray(int32_t length);
