#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Color.h"

namespace VorlaEngine
{
class Material;
class RenderTexture;
} // namespace VorlaEngine

namespace Game
{
// The glow behind a selected object or a HUD message: a picture of it, blurred and tinted. Until the
// camera image behaviours are built the picture is passed through unblurred.
class SelectionGlow : public VorlaEngine::MonoBehaviour
{
public:
    // The usable instance, or none.
    static SelectionGlow* Instance;

    VorlaEngine::Color GlowColor;
    VorlaEngine::Material* GlowMaterial;
    // The last glow picture handed to the frame.
    VorlaEngine::RenderTexture* texTemporary;

    static void Construct(SelectionGlow* self);

    void Awake();
    // Delivers the glow of `source` in `destination`.
    void RenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture*& destination);
};
} // namespace Game
