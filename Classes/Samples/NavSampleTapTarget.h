#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

// The navigation sample's camera script: when the left button is released it casts the camera's ray
// through the pointer onto the platforms' plane (height 0) and sends every agent the navigation
// manager lists to the point it meets there, logging the point and how many agents took it (an agent
// outside the crowd, or a point off the mesh, is refused). A ray that misses the plane does nothing.
class NavSampleTapTarget : public VorlaEngine::MonoBehaviour
{
public:
    static constexpr float kPlatformHeight = 0.0f;

    void Update();
};
