#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Application.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Device.h"

namespace VorlaEngine
{
class GameObject;
} // namespace VorlaEngine

namespace Game::Scene
{
// Switches parts of a scene off (or on) on old device generations, small phone screens and chosen
// platforms, once at wake-up. A small device on a listed platform is switched twice.
class QualityToggle : public VorlaEngine::MonoBehaviour
{
public:
    bool Enabled;
    // For the designer; never read.
    Managed::String* Notes;
    bool CheckPlatform;
    bool CheckOldDevice;
    bool CheckSmallDevice;
    // Screen diagonal in inches.
    float SmallDeviceCutoff;
    Managed::ArrayOf<VorlaEngine::Behaviour*>* DisableBehaviours;
    Managed::ArrayOf<VorlaEngine::Behaviour*>* EnableBehaviours;
    Managed::ArrayOf<VorlaEngine::GameObject*>* DisableObjects;
    Managed::ArrayOf<VorlaEngine::GameObject*>* EnableObjects;
    Managed::ArrayOf<VorlaEngine::RuntimePlatform>* Platforms;
    Managed::ArrayOf<VorlaEngine::iOS::DeviceGeneration>* iOS_OlderGens;

    static void Construct(QualityToggle* self);
    void Awake();
    // Tells this object's behaviours, then applies the four lists in order.
    void Set();
};
} // namespace Game::Scene
