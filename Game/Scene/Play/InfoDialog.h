#pragma once

#include "Game/Scene/Play/LevelObject2.h"
#include "Platform/Managed/Coroutine.h"
#include "ScriptAPI/Engine/Vector3.h"

namespace VorlaEngine
{
class Transform;
} // namespace VorlaEngine

namespace Game::Scene
{
// The bobbing info sign: pressing it shows its text in the scene's dialog box (the touch controller
// does that) and plays the audio source on its object.
class InfoDialog : public LevelObject2
{
public:
    Managed::String* Text;
    // Bobbing amplitude in world units, and a factor on it.
    float Bounce;
    float BounceDamp;
    // Seconds since Start: the bob's phase in radians.
    float timer;
    VorlaEngine::Transform* transform;
    // The rest position.
    VorlaEngine::Vector3 pos;

    static void Construct(InfoDialog* self);
    void Start();
    void Update();
    // Waits until the text has arrived, then turns its line-break markers into line breaks.
    Managed::Coroutine FixText();
};
} // namespace Game::Scene
