#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace Game
{
// A scene's content behaviour: carries no state and does nothing; the content service is static.
class ContentMgr : public VorlaEngine::MonoBehaviour
{
public:
    static void Construct(ContentMgr*) {}

    void Awake() {}

    void Update() {}
};
} // namespace Game
