#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Color.h"

namespace Game::Scene
{
// Seeds the palette coloured level objects index by colour number: at wake-up the shared colour list
// becomes a new list of Colors, in order; a later wake-up replaces it again.
class LevelEmulation : public VorlaEngine::MonoBehaviour
{
public:
    Managed::ArrayOf<VorlaEngine::Color>* Colors;
    static LevelEmulation* Instance;

    // Colors must be set.
    void Awake();

    void Update() {}
};
} // namespace Game::Scene
