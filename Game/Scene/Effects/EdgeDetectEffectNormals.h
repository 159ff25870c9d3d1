#pragma once

#include "Game/Scene/Effects/PostEffectsBase.h"
#include "ScriptAPI/Engine/Color.h"

#include <cstdint>

namespace Game::Scene
{
// Outlines found from depth, normals or luminance with one of five detectors.
class EdgeDetectEffectNormals : public PostEffectsBase
{
public:
    enum EdgeDetectMode : int32_t
    {
        TriangleDepthNormals = 0,
        RobertsCrossDepthNormals = 1,
        SobelDepth = 2,
        SobelDepthThin = 3,
        TriangleLuminance = 4,
    };

    int32_t mode;
    float sensitivityDepth;
    float sensitivityNormals;
    float lumThreshhold;
    float edgeExp;
    float sampleDist;
    float edgesOnly;
    VorlaEngine::Color edgesOnlyBgColor;
    VorlaEngine::Shader* edgeDetectShader;
    VorlaEngine::Material* edgeDetectMaterial;
    // The mode last seen, so that a change at run time asks the camera for the texture it needs.
    int32_t oldMode;

    static void Construct(EdgeDetectEffectNormals* self);
    bool CheckResources() override;
    void Start() override;
    // Unlike the base's, it leaves isSupported as it is.
    void OnEnable() override;
    // Adds the depth flag for the modes past RobertsCrossDepthNormals, else the depth-and-normals flag;
    // flags already set stay set.
    virtual void SetCameraFlag();
    virtual void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
};

// Darkens creases by comparing the depth image with a blurred, half-size copy of it.
class Crease : public PostEffectsBase
{
public:
    float intensity;
    // Blur rounds over the half-size copy.
    int32_t softness;
    float spread;
    VorlaEngine::Shader* blurShader;
    VorlaEngine::Material* blurMaterial;
    VorlaEngine::Shader* depthFetchShader;
    VorlaEngine::Material* depthFetchMaterial;
    VorlaEngine::Shader* creaseApplyShader;
    VorlaEngine::Material* creaseApplyMaterial;

    static void Construct(Crease* self);
    bool CheckResources() override;
    virtual void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
};
} // namespace Game::Scene
