#pragma once

#include "Runtime/Camera/Screen/DisplayQueries.h"

// The display table itself (`DisplayServices`) is the screen library's; the platform layer adds the
// script-side display calls over it and the main display's resolution request.

// The main display's resolution request: logged as "Requesting Resolution: %ux%u\n" and handed to the
// screen manager (full screen, refresh rate unspecified).
void RequestMainDisplayResolution(int width, int height);
