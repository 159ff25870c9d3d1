#pragma once

// The fog pass lives with the other full-screen passes of play.
#include "Game/Scene/Effects/FullscreenFX.h"
