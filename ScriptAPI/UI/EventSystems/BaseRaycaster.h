#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/UI/EventSystems/RaycastResult.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"

#include <cstdint>
#include <limits>

// VorlaEngine.EventSystems.BaseRaycaster: the base of everything that finds what lies under a screen
// point. A raycaster is registered with RaycasterManager exactly while it is enabled.
namespace VorlaEngine
{
class Camera;
}

namespace VorlaEngine::EventSystems
{
class PointerEventData;

class BaseRaycaster : public UIBehaviour
{
public:
    // Appends this raycaster's hits.
    virtual void Raycast(PointerEventData* eventData, Managed::List<RaycastResult>* resultAppendList) = 0;
    virtual Camera* get_eventCamera() = 0;

    // Nothing reads it.
    virtual int32_t get_priority() { return 0; }

    virtual int32_t get_sortOrderPriority() { return std::numeric_limits<int32_t>::min(); }

    virtual int32_t get_renderOrderPriority() { return std::numeric_limits<int32_t>::min(); }

    void OnEnable() override;
    void OnDisable() override;
};

// The registered raycasters in order of registration.
struct RaycasterManager
{
    static Managed::List<BaseRaycaster*>* s_Raycasters;

    // Adding twice or removing one that is not there changes nothing.
    static void AddRaycaster(BaseRaycaster* baseRaycaster);
    static void RemoveRaycasters(BaseRaycaster* baseRaycaster);
    // The registry itself: it changes as raycasters are enabled and disabled.
    static Managed::List<BaseRaycaster*>* GetRaycasters();
};
} // namespace VorlaEngine::EventSystems
