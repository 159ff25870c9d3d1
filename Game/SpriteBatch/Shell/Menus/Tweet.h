#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Vector3.h"

namespace Game
{
// The share button of the title screen. No scene here carries one, so Exists stays false and the
// main menu never places it; the main menu's placement code is kept for a scene that does.
class Tweet : public VorlaEngine::MonoBehaviour
{
public:
    // A share object is in the scene.
    static bool Exists;
    static Tweet* Instance;

    // Where the object rests when shown, in world units.
    VorlaEngine::Vector3 posDefault;

    // Rebuilds the click rectangle after the object was moved; nothing to rebuild without a picture.
    void GenerateRect() {}

    static void ResetStatics();
};
} // namespace Game
