#pragma once

#include "ScriptAPI/Engine/Behaviour.h"
#include "ScriptAPI/Engine/Color.h"

#include <cstdint>

namespace VorlaEngine
{
class Material;
class RenderTexture;
class Shader;
class Transform;
} // namespace VorlaEngine

namespace Game
{
// Light shafts from a sun over the bright parts of its camera's image: the light sources are taken at
// a reduced size, blurred radially towards the sun and laid over the image. The sprite camera has no
// depth, so the light sources are the pixels brighter than a threshold within reach of the sun.
struct SunShafts : VorlaEngine::MonoBehaviour
{
    // The shafts' texture is the source divided by 4, 2 or 1 for Low, Normal and High.
    enum Resolution : int32_t
    {
        Low = 0,
        Normal = 1,
        High = 2,
    };

    enum BlendMode : int32_t
    {
        Screen = 0,
        Add = 1,
    };

    int32_t resolution;
    int32_t screenBlendMode;
    // The sun; with none it sits at the image's centre.
    VorlaEngine::Transform* sunTransform;
    // Blur rounds of two passes each, kept within 1 to 4.
    int32_t radialBlurIterations;
    VorlaEngine::Color sunColor;
    float sunShaftBlurRadius;
    float sunShaftIntensity;
    // How much of the image counts as sky: the brightness threshold of the light sources is one minus it.
    float useSkyBoxAlpha;
    // Viewport distance from the sun at which the light sources fade out.
    float maxRadius;
    VorlaEngine::Shader* sunShaftsShader;
    VorlaEngine::Material* sunShaftsMaterial;

    static void Construct(SunShafts* self);
    // Makes the material from the shader; false when the effect cannot run here.
    bool CheckResources();
    void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);

    // The size divider of the shafts' texture for the current resolution.
    int32_t Divider() const;
};
} // namespace Game
