#pragma once

#include "ScriptAPI/Engine/Behaviour.h"

#include <cstdint>

namespace VorlaEngine
{
class Material;
class RenderTexture;
class Shader;
class Texture2D;
} // namespace VorlaEngine

namespace Game::Scene
{
// Screen-space ambient occlusion from the camera's depth-and-normals texture: computed at a reduced
// size, optionally blurred across and then along into full-size textures, and laid over the image.
// The shader has five passes: 0 to 2 the occlusion at low, medium and high sample counts, 3 the
// separable blur, 4 the composite.
class SSAOEffect : public VorlaEngine::MonoBehaviour
{
public:
    enum SSAOSamples : int32_t
    {
        Low = 0,
        Medium = 1,
        High = 2,
    };

    static constexpr int32_t kBlurPass = 3;
    static constexpr int32_t kCompositePass = 4;
    static constexpr int32_t kPassCount = 5;

    float m_Radius;
    int32_t m_SampleCount;
    float m_OcclusionIntensity;
    int32_t m_Blur;
    int32_t m_Downsampling;
    float m_OcclusionAttenuation;
    float m_MinZ;
    VorlaEngine::Shader* m_SSAOShader;
    VorlaEngine::Material* m_SSAOMaterial;
    VorlaEngine::Texture2D* m_RandomTexture;
    bool m_Supported;

    static void Construct(SSAOEffect* self);
    static VorlaEngine::Material* CreateMaterial(VorlaEngine::Shader* shader);
    static void DestroyMaterial(VorlaEngine::Material* mat);
    void Start();
    void OnEnable();
    void OnDisable();
    void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);

private:
    void CreateMaterials();
};
} // namespace Game::Scene
