#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"

namespace Game::Scene
{
// A fire of play, as far as loading needs it: the pooled component of the fire prefab and the list
// of the level's fires, emptied at every load.
class Fire2 : public VorlaEngine::MonoBehaviour
{
public:
    static Managed::List<Fire2*>* Fires;
};
} // namespace Game::Scene
