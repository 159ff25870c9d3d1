#pragma once

#include "Platform/Managed/CollectionTypes.h"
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
// Stretches the image's contrast towards the range its luminance covers: the luminance is halved down
// to one pixel holding the darkest and brightest values, the range kept in two 1 x 1 textures adapts
// towards it over time (the same time at any frame rate), and the image is stretched by it.
class ContrastStretchEffect : public VorlaEngine::MonoBehaviour
{
public:
    // The share of the way to the new range covered per frame at 30 frames a second.
    float adaptationSpeed;
    float limitMinimum;
    float limitMaximum;
    // Read one, write the other, alternately; made on enable, destroyed on disable.
    Managed::ArrayOf<VorlaEngine::RenderTexture*>* adaptRenderTex;
    int32_t curAdaptIndex;
    VorlaEngine::Shader* shaderLum;
    VorlaEngine::Material* m_materialLum;
    VorlaEngine::Shader* shaderReduce;
    VorlaEngine::Material* m_materialReduce;
    VorlaEngine::Shader* shaderAdapt;
    VorlaEngine::Material* m_materialAdapt;
    VorlaEngine::Shader* shaderApply;
    VorlaEngine::Material* m_materialApply;

    static void Construct(ContrastStretchEffect* self);
    VorlaEngine::Material* get_materialLum();
    VorlaEngine::Material* get_materialReduce();
    VorlaEngine::Material* get_materialAdapt();
    VorlaEngine::Material* get_materialApply();
    void Start();
    void OnEnable();
    void OnDisable();
    void OnRenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* destination);
    void CalculateAdaptation(VorlaEngine::RenderTexture* curTexture);

    // How far the range moves this frame: the same time at any frame rate, at least 1 % of the way.
    static float AdaptLerp(float adaptationSpeed, float deltaTime);
};
} // namespace Game::Scene
