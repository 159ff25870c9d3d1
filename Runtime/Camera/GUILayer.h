#pragma once

#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/GameCode/Behaviour.h"

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

class GUIElement;

// The instance ids of the enabled, active GUI elements in ascending order, with the changes queued
// since the last layer render. Changes reach the set only when a layer renders, so an element enabled
// this frame is drawn by the next layer render and cannot be hit before it.
class GUIElementSet
{
public:
    void QueueAdd(InstanceID id) { m_Pending.emplace_back(true, id); }

    void QueueRemove(InstanceID id) { m_Pending.emplace_back(false, id); }

    // Applies the queue in arrival order and empties it.
    void ApplyPendingChanges();

    const std::set<InstanceID>& GetElements() const { return m_Elements; }

private:
    std::set<InstanceID> m_Elements;
    std::vector<std::pair<bool, InstanceID>> m_Pending;
};

// The set, from the GUI layer class's start-up to its shutdown; none outside that time.
GUIElementSet* GetGUIElementSet();

// Put on a camera's game object, it draws the GUI elements of the camera's culling mask after the
// scene, lowest local z first, and answers which element lies under a screen position.
class GUILayer final : public Behaviour
{
public:
    static constexpr int32_t kClassID = 92;

    explicit GUILayer(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    // Make and end the element set.
    static void InitializeClass();
    static void CleanupClass();

    void AddToUpdateLists() override {}

    void RemoveFromUpdateLists() override {}

    void RenderGUILayer();
    // The element with the greatest local z under the screen position among those in the set as it
    // stands (queued changes wait), leaving out layer 2; none outside the camera's pixel rect, and none
    // for a layer without a camera.
    GUIElement* HitTest(const Vector2f& screenPosition);

protected:
    ~GUILayer() override = default;
};
