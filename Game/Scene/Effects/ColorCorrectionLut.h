#pragma once

#include "Game/Scene/Effects/PostEffectsBase.h"

#include <cstdint>

namespace VorlaEngine
{
class Texture2D;
class Texture3D;
} // namespace VorlaEngine

namespace Managed
{
struct String;
}

namespace Game::Scene
{
// Grades the image through a 3D colour lookup built from a strip texture; until a strip is converted
// the lookup is the identity.
class ColorCorrectionLut : public PostEffectsBase
{
public:
    VorlaEngine::Shader* shader;
    VorlaEngine::Material* material;
    VorlaEngine::Texture3D* converted3DLut;
    // The path of the strip the lookup was built from; empty for the identity.
    Managed::String* basedOnTempTex;

    static void Construct(ColorCorrectionLut* self);
    bool CheckResources() override;
    virtual void OnDisable();
    virtual void OnDestroy();
    virtual void SetIdentityLut();
    // Only a strip of dim x dim slices of at least 2 x 2 (see ValidLookupStrip).
    virtual bool ValidDimensions(VorlaEngine::Texture2D* tex2d);
    // A strip that ValidDimensions refuses warns and leaves the previous lookup.
    virtual void Convert(VorlaEngine::Texture2D* temp2DTex, Managed::String* path);
    virtual void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
};

// Sharpens local contrast against a blurred quarter-size copy of the image.
class ContrastEnhance : public PostEffectsBase
{
public:
    float intensity;
    float threshhold;
    VorlaEngine::Material* separableBlurMaterial;
    VorlaEngine::Material* contrastCompositeMaterial;
    float blurSpread;
    VorlaEngine::Shader* separableBlurShader;
    VorlaEngine::Shader* contrastCompositeShader;

    static void Construct(ContrastEnhance* self);
    bool CheckResources() override;
    virtual void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
};

// Blends a texture over the image in one of five ways.
class ScreenOverlay : public PostEffectsBase
{
public:
    enum OverlayBlendMode : int32_t
    {
        Additive = 0,
        ScreenBlend = 1,
        Multiply = 2,
        Overlay = 3,
        AlphaBlend = 4,
    };

    int32_t blendMode;
    float intensity;
    VorlaEngine::Texture2D* texture;
    VorlaEngine::Shader* overlayShader;
    VorlaEngine::Material* overlayMaterial;

    static void Construct(ScreenOverlay* self);
    bool CheckResources() override;
    virtual void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
};
} // namespace Game::Scene
