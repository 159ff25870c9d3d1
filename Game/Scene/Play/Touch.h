#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Input.h"
#include "ScriptAPI/Engine/Vector3.h"

#include <cstdint>

namespace Game::Scene
{
// One finger the touch controller follows from frame to frame: where it is on the screen and in the
// world, how far it moved in the world since the previous update, and whether it went down or up in
// this frame. The controller assigns Index from the current touch list; the record remembers the
// finger behind it, so a list that shrank under it (another finger ended earlier in the list) finds
// the finger again by its id, and a finger gone without an end counts as ended. JustDown and JustUp
// hold for the frame of the update that saw them only, a free record's update included.
struct Touch : Managed::Object
{
    // Position in the engine's current touch list; -1 when no finger is followed.
    int32_t Index;
    // Pixels, z = 0.
    VorlaEngine::Vector3 ScreenPos;
    // World units moved since the previous update.
    VorlaEngine::Vector3 Delta;
    VorlaEngine::TouchPhase Phase;
    bool JustDown;
    bool JustUp;

    // A new free record on the collector heap.
    static Touch* New();
    static void Construct(Touch* self);

    // ScreenPos through the main camera.
    VorlaEngine::Vector3 get_WorldPos() const;

    bool get_IsDown() const { return !isUp; }

    bool get_IsUp() const { return isUp; }

    // Follows the finger at `index` of the current touch list from the next update on.
    void Follow(int32_t index);
    // Frees the record; JustUp keeps its value.
    void Reset();
    void Update();

private:
    VorlaEngine::Vector3 OldWorldPos;
    bool isUp;
    // The finger id behind Index and the Index it belongs to; a different Index was assigned anew.
    int32_t m_FingerId;
    int32_t m_FollowedIndex;

    friend struct TouchClass;
};
} // namespace Game::Scene
