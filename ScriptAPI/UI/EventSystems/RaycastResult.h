#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>

// VorlaEngine.EventSystems.RaycastResult: one hit of a raycaster, a value copied on assignment.
namespace VorlaEngine
{
class GameObject;
}

namespace VorlaEngine::EventSystems
{
class BaseRaycaster;

struct RaycastResult
{
    GameObject* m_GameObject = nullptr;
    BaseRaycaster* module = nullptr;
    float distance = 0.0f;
    // The hit's position in the result list when its raycaster appended it.
    float index = 0.0f;
    int32_t depth = 0;
    int32_t sortingLayer = 0;
    int32_t sortingOrder = 0;

    GameObject* get_gameObject() const { return m_GameObject; }

    void set_gameObject(GameObject* value) { m_GameObject = value; }

    // The raycaster and the game object are both alive.
    bool get_isValid() const;
    // The sorting layer and order keep their values.
    void Clear();
    // Needs a game object and a raycaster.
    Managed::String* ToString() const;
};
} // namespace VorlaEngine::EventSystems
