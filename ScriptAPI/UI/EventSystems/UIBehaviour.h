#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

// VorlaEngine.EventSystems.UIBehaviour: the base of every UI toolkit component. The engine's
// life-cycle and notification messages arrive at these virtual members, so a derived component
// overrides only what it needs.
namespace VorlaEngine::EventSystems
{
class UIBehaviour : public MonoBehaviour
{
public:
    virtual void Awake() {}

    virtual void OnEnable() {}

    virtual void Start() {}

    virtual void OnDisable() {}

    virtual void OnDestroy() {}

    // Enabled, active and enabled, and on a game object active in the hierarchy; asked in that
    // order, stopping at the first false.
    virtual bool IsActive();

    virtual void OnRectTransformDimensionsChange() {}

    virtual void OnBeforeTransformParentChanged() {}

    virtual void OnTransformParentChanged() {}

    virtual void OnDidApplyAnimationProperties() {}

    virtual void OnCanvasGroupChanged() {}

    // The engine object no longer exists.
    bool IsDestroyed();
};
} // namespace VorlaEngine::EventSystems
