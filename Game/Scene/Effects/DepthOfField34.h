#pragma once

#include "Game/Scene/Effects/PostEffectsBase.h"

#include <cstdint>

namespace VorlaEngine
{
class Camera;
class Texture2D;
class Transform;
} // namespace VorlaEngine

namespace Game::Scene
{
// The viewport depth of the point `worldDist` - near ahead of `camera`, over the clip range: where a
// plane that far away lies in 0..1 depth.
float FocalDistanceOf(VorlaEngine::Camera* camera, float worldDist);

// Blurs what lies in front of and behind a focal plane at reduced sizes, with an optional bokeh pass
// that splats a shape over bright, contrasting spots.
class DepthOfField34 : public PostEffectsBase
{
public:
    // Scoped: the members repeat across the enumerations. Fields keep them as 32-bit numbers.
    enum class Dof34QualitySetting : int32_t
    {
        OnlyBackground = 1,
        BackgroundAndForeground = 2,
    };

    enum class DofResolution : int32_t
    {
        High = 2,
        Medium = 3,
        Low = 4,
    };

    // Every value above High blurs alike.
    enum class DofBlurriness : int32_t
    {
        Low = 1,
        High = 2,
        VeryHigh = 4,
    };

    enum class BokehDestination : int32_t
    {
        Background = 1,
        Foreground = 2,
        BackgroundAndForeground = 3,
    };

    static int32_t SMOOTH_DOWNSAMPLE_PASS;
    static float BOKEH_EXTRA_BLUR;

    int32_t quality;
    int32_t resolution;
    bool simpleTweakMode;
    float focalPoint;
    float smoothness;
    float focalZDistance;
    float focalZStartCurve;
    float focalZEndCurve;
    float focalStartCurve;
    float focalEndCurve;
    float focalDistance01;
    VorlaEngine::Transform* objectFocus;
    float focalSize;
    int32_t bluriness;
    float maxBlurSpread;
    float foregroundBlurExtrude;
    VorlaEngine::Shader* dofBlurShader;
    VorlaEngine::Shader* dofShader;
    VorlaEngine::Shader* bokehShader;
    VorlaEngine::Material* dofBlurMaterial;
    VorlaEngine::Material* dofMaterial;
    VorlaEngine::Material* bokehMaterial;
    bool visualize;
    int32_t bokehDestination;
    float widthOverHeight;
    float oneOverBaseSize;
    bool bokeh;
    bool bokehSupport;
    VorlaEngine::Texture2D* bokehTexture;
    float bokehScale;
    float bokehIntensity;
    float bokehThreshholdContrast;
    float bokehThreshholdLuminance;
    int32_t bokehDownsample;
    VorlaEngine::RenderTexture* foregroundTexture;
    VorlaEngine::RenderTexture* mediumRezWorkTexture;
    VorlaEngine::RenderTexture* finalDefocus;
    VorlaEngine::RenderTexture* lowRezWorkTexture;
    VorlaEngine::RenderTexture* bokehSource;
    VorlaEngine::RenderTexture* bokehSource2;

    static void Construct(DepthOfField34* self);
    bool CheckResources() override;
    void OnEnable() override;
    virtual void CreateMaterials();
    virtual void OnDisable();
    virtual float FocalDistance01(float worldDist);
    virtual int32_t GetDividerBasedOnQuality();
    virtual int32_t GetLowResolutionDividerBasedOnQuality(int32_t baseDivider);
    virtual void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
    virtual void Blur(VorlaEngine::RenderTexture* from, VorlaEngine::RenderTexture* to, int32_t iterations,
                      int32_t blurPass, float spread);
    virtual void BlurFg(VorlaEngine::RenderTexture* from, VorlaEngine::RenderTexture* to, int32_t iterations,
                        int32_t blurPass, float spread);
    virtual void BlurHex(VorlaEngine::RenderTexture* from, VorlaEngine::RenderTexture* to, int32_t blurPass,
                         float spread, VorlaEngine::RenderTexture* tmp);
    virtual void Downsample(VorlaEngine::RenderTexture* from, VorlaEngine::RenderTexture* to);
    virtual void AddBokeh(VorlaEngine::RenderTexture* bokehInfo, VorlaEngine::RenderTexture* tempTex,
                          VorlaEngine::RenderTexture* finalTarget);
    virtual void ReleaseTextures();
    virtual void AllocateTextures(bool blurForeground, VorlaEngine::RenderTexture* source, int32_t divider,
                                  int32_t lowTexDivider);
};
} // namespace Game::Scene
