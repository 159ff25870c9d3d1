#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Quaternion.h"

namespace VorlaEngine
{
class Transform;
}

namespace Game::Scene
{
// Follows another transform without being its child: its place and scale when asked, and the
// rotation it started with unless its rotation is left to others. It goes the frame after the
// followed object does.
class ParentCustom : public VorlaEngine::MonoBehaviour
{
public:
    VorlaEngine::Transform* ParentTransform;
    VorlaEngine::Transform* transform;
    bool MatchPosition;
    bool MatchRotation;
    VorlaEngine::Quaternion myRotation;
    bool MatchScale;

    void Start();
    void Update();
};
} // namespace Game::Scene
