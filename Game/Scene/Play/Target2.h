#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace Game::Scene
{
class PhysObject2;

// The aiming target, as far as loading and the touch controller need it: one per scene, the newest
// replacing the one before (each load makes its level's target outside the level container). It holds
// the selected object and the aiming state; its transform follows the selected object.
class Target2 : public VorlaEngine::MonoBehaviour
{
public:
    static Target2* Instance;
    // The selected object; null when nothing is selected.
    PhysObject2* DragObject;
    bool IsFlicking;
    // The grab finger alone aims.
    bool DoubleTapAiming;
    // Sideways drags the double-tap handling was told about.
    int32_t DragsForDoubleTap;

    void Awake();
    // A drag of more than one unit, which ends a pending double tap.
    void HandleDragForDoubleTap();
};
} // namespace Game::Scene
