#pragma once

#include <cstdint>

// The installed time manager's clocks as plain numbers, for code that needs no more of the manager;
// zeros while there is no manager.
double ReadTimeManagerFixedTime();
double ReadTimeManagerFrameTime();
double ReadTimeManagerCurrentTime();
int32_t ReadTimeManagerFrameCount();
