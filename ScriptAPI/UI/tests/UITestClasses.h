#pragma once

// Script classes the toolkit's tests put into scenes: handlers that record what reaches them, input
// modules and raycasters whose answers a test sets, and canvas elements that record their rebuilds.
#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/EventSystems/BaseInputModule.h"
#include "ScriptAPI/UI/EventSystems/BaseRaycaster.h"

#include <functional>
#include <string>
#include <vector>

namespace UITesting
{
// What the recording classes saw, one entry a call: "name:Event".
std::vector<std::string>& Calls();
std::string Name(VorlaEngine::Object* object);

// Records clicks, selection and deselection; `onEvent` runs inside each call when set.
class RecordingHandler : public VorlaEngine::MonoBehaviour
{
public:
    bool m_Throws;

    static std::function<void(RecordingHandler*, const char*)> s_OnEvent;

    void OnPointerClick(VorlaEngine::EventSystems::PointerEventData* eventData);
    void OnSelect(VorlaEngine::EventSystems::BaseEventData* eventData);
    void OnDeselect(VorlaEngine::EventSystems::BaseEventData* eventData);

private:
    void Record(const char* event);
};

class TestInputModule : public VorlaEngine::EventSystems::BaseInputModule
{
public:
    Managed::String* m_Label;
    bool m_Supported;
    bool m_WantsActivate;

    // Runs inside each Process when set, where the frame's input is live.
    static std::function<void(TestInputModule*)> s_OnProcess;

    static void Construct(TestInputModule* self);

    void Process() override;

    bool IsModuleSupported() override { return m_Supported; }

    bool ShouldActivateModule() override;
    void ActivateModule() override;
    void DeactivateModule() override;
};

class TestRaycaster : public VorlaEngine::EventSystems::BaseRaycaster
{
public:
    VorlaEngine::Camera* m_Camera;
    int32_t m_SortOrderPriority;
    int32_t m_RenderOrderPriority;

    static void Construct(TestRaycaster* self);

    void Raycast(VorlaEngine::EventSystems::PointerEventData*,
                 Managed::List<VorlaEngine::EventSystems::RaycastResult>*) override
    {
    }

    VorlaEngine::Camera* get_eventCamera() override { return m_Camera; }

    int32_t get_sortOrderPriority() override { return m_SortOrderPriority; }

    int32_t get_renderOrderPriority() override { return m_RenderOrderPriority; }
};

// Overrides the notifications the engine sends by name.
class NotifiedBehaviour : public VorlaEngine::EventSystems::UIBehaviour
{
public:
    void OnRectTransformDimensionsChange() override;
    void OnCanvasGroupChanged() override;
    void OnBeforeTransformParentChanged() override;
    void OnTransformParentChanged() override;
};

// A plain script object in the rebuild queues; `onRebuild` runs inside each rebuild when set.
class TestElement : public Managed::Object
{
public:
    Managed::String* m_Name;
    VorlaEngine::Transform* m_Transform;
    bool m_Destroyed;

    static TestElement* New(const char* name, VorlaEngine::Transform* transform);
    static std::function<void(TestElement*, VorlaEngine::UI::CanvasUpdate)> s_OnRebuild;

    VorlaEngine::UI::ICanvasElement* AsElement() { return reinterpret_cast<VorlaEngine::UI::ICanvasElement*>(this); }

    void Rebuild(VorlaEngine::UI::CanvasUpdate executing);

    VorlaEngine::Transform* get_transform() { return m_Transform; }

    bool IsDestroyed() { return m_Destroyed; }

    Managed::String* ToString() { return m_Name; }
};
} // namespace UITesting
