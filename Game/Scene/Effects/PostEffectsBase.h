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
// The base of the newer image-effect family: it checks what the device supports (through the same
// check as ImageEffectBase), turns shaders into materials, and switches an effect off with a log line
// when the device or a shader cannot run it. An effect overrides CheckResources; Start runs it.
class PostEffectsBase : public VorlaEngine::MonoBehaviour
{
public:
    // Half-float colour targets; set by CheckSupport.
    bool supportHDRTextures;
    // Shader level 50 or more with compute shaders; set by CheckSupport.
    bool supportDX11;
    // Cleared by NotSupported, set again by OnEnable and by CheckSupport.
    bool isSupported;

    static void Construct(PostEffectsBase* self);

    // The material for `s`: `m2Create` when it already uses it, else a new one (hide flags 52). A
    // missing shader switches the effect off leaving isSupported set; an unsupported one calls
    // NotSupported. Both give null.
    virtual VorlaEngine::Material* CheckShaderAndCreateMaterial(VorlaEngine::Shader* s,
                                                                VorlaEngine::Material* m2Create);
    // As CheckShaderAndCreateMaterial, but the effect stays on; an unsupported shader gives null quietly.
    virtual VorlaEngine::Material* CreateMaterial(VorlaEngine::Shader* s, VorlaEngine::Material* m2Create);
    virtual void OnEnable();
    virtual bool CheckSupport();
    virtual bool CheckResources();
    virtual void Start();
    // With needDepth the camera of the same object is asked for its depth texture too.
    virtual bool CheckSupport(bool needDepth);
    virtual bool CheckSupport(bool needDepth, bool needHdr);
    virtual bool Dx11Support();
    virtual void ReportAutoDisable();
    // Logs the shader and the effect; calls NotSupported when the shader is unsupported. Always false.
    virtual bool CheckShader(VorlaEngine::Shader* s);
    virtual void NotSupported();
    // Overwrites a one-pixel frame of `dest` with every pass of `material`.
    virtual void DrawBorder(VorlaEngine::RenderTexture* dest, VorlaEngine::Material* material);

    virtual void Main() {}

    // A shader that lacks a pass its effect draws draws nothing: such a material counts as unsupported.
    // False (and NotSupported) when `material` is missing or has no pass `highestPass`.
    bool CheckPasses(VorlaEngine::Material* material, int32_t highestPass);
};
} // namespace Game::Scene
