#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class GameObject;
} // namespace VorlaEngine

namespace Game::Scene
{
// The holder of one prefab's pool: the ready, deactivated instances' components, first in first out.
class PoolMarker : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::GameObject* Prefab;
    Managed::TypeObject* Type;
    // Taken from the front, given back at the end.
    Managed::List<VorlaEngine::Component*>* Instances;
    int32_t index;
    // Invoked on an instance leaving the pool without a position; may be empty.
    Managed::String* StartMethod;
    Managed::String* EndMethod;

    static void Construct(PoolMarker* self);
};
} // namespace Game::Scene
