#pragma once

#include "Game/Scene/Effects/PostEffectsBase.h"

#include <cstdint>

namespace VorlaEngine
{
class ComputeBuffer;
class Texture2D;
class Transform;
} // namespace VorlaEngine

namespace Game::Scene
{
// A depth of field that writes each pixel's blur amount into the source's alpha, then blurs with a
// disc kernel; where the device runs compute shaders it can scatter bokeh sprites from an append
// buffer instead.
class DepthOfFieldScatter : public PostEffectsBase
{
public:
    enum BlurType : int32_t
    {
        DiscBlur = 0,
        DX11 = 1,
    };

    enum BlurSampleCount : int32_t
    {
        Low = 0,
        Medium = 1,
        High = 2,
    };

    // The point buffer's records and its size; the draw-arguments buffer holds four integers.
    static constexpr int32_t kPointCount = 90000;
    static constexpr int32_t kPointStride = 28;

    bool visualizeFocus;
    float focalLength;
    float focalSize;
    float aperture;
    VorlaEngine::Transform* focalTransform;
    float maxBlurSize;
    bool highResolution;
    int32_t blurType;
    int32_t blurSampleCount;
    bool nearBlur;
    float foregroundOverlap;
    VorlaEngine::Shader* dofHdrShader;
    VorlaEngine::Shader* dx11BokehShader;
    VorlaEngine::Material* dofHdrMaterial;
    VorlaEngine::Material* dx11bokehMaterial;
    float dx11BokehThreshhold;
    float dx11SpawnHeuristic;
    VorlaEngine::Texture2D* dx11BokehTexture;
    float dx11BokehScale;
    float dx11BokehIntensity;
    float focalDistance01;
    VorlaEngine::ComputeBuffer* cbDrawArgs;
    VorlaEngine::ComputeBuffer* cbPoints;
    float internalBlurWidth;

    static void Construct(DepthOfFieldScatter* self);
    bool CheckResources() override;
    void OnEnable() override;
    virtual void OnDisable();
    virtual void ReleaseComputeResources();
    virtual void CreateComputeResources();
    virtual float FocalDistance01(float worldDist);
    virtual void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);

private:
    void WriteCoc(VorlaEngine::RenderTexture* fromTo, bool fgDilate);
    void ScatterHighResolution(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
    void ScatterLowResolution(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
    void BlurOnDisc(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
    void SetBokehSplats(VorlaEngine::RenderTexture* bokehSource, VorlaEngine::RenderTexture* foreground);
    void DrawSplats(VorlaEngine::RenderTexture* target, int32_t pass);
};
} // namespace Game::Scene
