#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

namespace VorlaEngine
{
class Texture2D;
} // namespace VorlaEngine

namespace Game
{
// On the mask camera: on mobile, reads the solid-object mask it has just rendered back into a
// texture once, for the play session's decals; elsewhere it does nothing.
class CaptureLSO : public VorlaEngine::MonoBehaviour
{
public:
    // The captured mask; none until the next render takes one.
    VorlaEngine::Texture2D* RenderResult;

    void OnPostRender();
};
} // namespace Game
