#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class GameObject;
class TextAsset;
class Transform;
} // namespace VorlaEngine

namespace Game
{
// The scene generation's level loader, as far as the pools and the campaign need it; its own issue
// grows it.
class LevelLoader : public VorlaEngine::MonoBehaviour
{
public:
    static LevelLoader* Instance;

    VorlaEngine::TextAsset* DropInLevel;
    // Every object of the playing level hangs below it.
    VorlaEngine::Transform* LevelContainer;

    void Awake();
    // Parents the object to the loader's level container; nothing without a loader or container.
    static void Grab(VorlaEngine::GameObject* gameObject);
};
} // namespace Game
