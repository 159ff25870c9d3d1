#pragma once

#include <cstdint>

// The installed time manager's clocks as plain numbers, for code that cannot include its header
// (game code's clock interface shares its clock type's name); zeros while there is no manager.
double ReadTimeManagerFixedTime();
double ReadTimeManagerFrameTime();
double ReadTimeManagerCurrentTime();
int32_t ReadTimeManagerFrameCount();
