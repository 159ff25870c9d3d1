#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

// The main menu's glittering alerts over the two special-level buttons, asked for when a special
// level opens. Only its instance slot and request exist so far: no alert is made or shown yet.
namespace Game
{
struct Message;

struct FXMisc : Managed::Object
{
    // The one instance, set when the effects' behaviour starts; none until then.
    static FXMisc* Instance;

    // An alert over the message, `depth` in front of the camera's near plane; replaces the alert of
    // the same index.
    void CreateFX_SpecialLevelAlert(Message* msg, float depth, float size, float travelDist, int32_t index);
};
} // namespace Game
