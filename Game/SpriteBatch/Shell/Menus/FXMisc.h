#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class GameObject;
class ParticleSystem;
} // namespace VorlaEngine

// The main menu's glittering alerts over the two special-level buttons, asked for when a special
// level opens: engine particle systems copied from a prefab and placed in front of the camera over
// the buttons' messages.
namespace Game
{
struct Message;

struct FXMisc : VorlaEngine::MonoBehaviour
{
    // The alert to copy, set in the scene; when unset, the content bundle's prefab of that name.
    VorlaEngine::GameObject* SpecialLevelAlert;
    // The live alerts: 0 over the left special-level message, 1 over the right one.
    Managed::ArrayOf<VorlaEngine::ParticleSystem*>* psSpecialLevel;

    // The one instance, set by Start; none until then.
    static FXMisc* Instance;

    static void Construct(FXMisc* self);
    void Start();
    // An alert over the message, `depth` in front of the camera's near plane; replaces the alert of
    // the same index.
    void CreateFX_SpecialLevelAlert(Message* msg, float depth, float size, float travelDist, int32_t index);
    // Shows the alert beside the visible special-level message on the main menu, hides both
    // elsewhere, and destroys both once the special-level menu has been opened.
    void Update();
};
} // namespace Game
