#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class Material;
class RenderTexture;
class Shader;
} // namespace VorlaEngine

namespace Game::Scene
{
// A cone blur over a quarter-size copy of the image, widening by blurSpread with every pass. One
// material serves every blur effect; disabling any of them destroys it and the next use makes it again.
class BlurEffect : public VorlaEngine::MonoBehaviour
{
public:
    int32_t iterations;
    float blurSpread;
    VorlaEngine::Shader* blurShader;
    static VorlaEngine::Material* m_Material;

    static void Construct(BlurEffect* self);
    VorlaEngine::Material* get_material();
    void OnDisable();
    void Start();

    // The tap distance of a pass, in source texels.
    float ConeOffset(int32_t iteration) const { return 0.5f + float(iteration) * blurSpread; }

    void FourTapCone(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* dest, int32_t iteration);
    void DownSample4x(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* dest);
    void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
};
} // namespace Game::Scene
