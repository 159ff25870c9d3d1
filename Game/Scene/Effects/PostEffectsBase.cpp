/*
 * Decides whether an image effect can run on this device and turns its shaders into materials.
 * Start calls the virtual CheckResources, where an effect is expected to call CheckSupport first
 * and then get its materials. Failures meet in NotSupported, which disables the component and
 * clears isSupported; a missing shader in CheckShaderAndCreateMaterial disables it without
 * touching that flag. The support flags hold the answers of the latest CheckSupport, and effects
 * read them to choose a path.
 */
#include "Game/Scene/Effects/PostEffectsBase.h"

#include "Game/Scene/Effects/EffectSupport.h"
#include "Game/Scene/Effects/PostEffectsHelper.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Texture.h"

#include <string>

namespace Game::Scene
{
using VorlaEngine::Object;

namespace
{
constexpr auto kDepthFormat = VorlaEngine::RenderTextureFormat(1);
constexpr auto kHalfFormat = VorlaEngine::RenderTextureFormat(2);
// The camera's depth-texture flag for the plain depth texture.
constexpr int32_t kDepthFlag = 1;

// Gives "(none)" for a missing object or a null name, so the log lines can be built even when the
// missing shader is the very thing being reported.
std::string NameOf(Object* object)
{
    Managed::String* name = Object::op_Implicit(object) ? object->get_name() : nullptr;
    return name != nullptr ? Managed::ToUtf8(name) : std::string("(none)");
}

void Warn(const std::string& text)
{
    VorlaEngine::Debug::LogWarning(reinterpret_cast<Managed::Object*>(Managed::NewString(text.c_str())));
}

void Debug(const std::string& text)
{
    VorlaEngine::Debug::Log(reinterpret_cast<Managed::Object*>(Managed::NewString(text.c_str())));
}
} // namespace

// Support is assumed until CheckSupport has asked the device. supportDX11 is not assigned here.
void PostEffectsBase::Construct(PostEffectsBase* self)
{
    self->supportHDRTextures = true;
    self->isSupported = true;
}

VorlaEngine::Material* PostEffectsBase::CheckShaderAndCreateMaterial(VorlaEngine::Shader* s,
                                                                     VorlaEngine::Material* m2Create)
{
    if (!Object::op_Implicit(s))
    {
        Warn("Image effect: a shader is missing on " + NameOf(this));
        // isSupported stays as it was, so a caller that returns it must test the material for null
        // as well.
        set_enabled(false);
        return nullptr;
    }
    // The given material is reused only while it still belongs to `s`. Effects can therefore
    // repeat the call for every image, and assigning another shader leads to a new material.
    if (s->get_isSupported() && Object::op_Implicit(m2Create) && m2Create->get_shader() == s)
    {
        return m2Create;
    }
    if (!s->get_isSupported())
    {
        NotSupported();
        Warn("Image effect: the shader " + NameOf(s) + " on " + NameOf(this) + " is not supported on this device");
        return nullptr;
    }
    return CreateEffectMaterial(s, kSharedEffectHideFlags);
}

// Suits a material the effect can do without: neither failure disables the component, so the
// caller has to handle null itself.
VorlaEngine::Material* PostEffectsBase::CreateMaterial(VorlaEngine::Shader* s, VorlaEngine::Material* m2Create)
{
    if (!Object::op_Implicit(s))
    {
        Warn("Image effect: a shader is missing on " + NameOf(this));
        return nullptr;
    }
    if (Object::op_Implicit(m2Create) && m2Create->get_shader() == s && s->get_isSupported())
    {
        return m2Create;
    }
    if (!s->get_isSupported())
    {
        return nullptr;
    }
    return CreateEffectMaterial(s, kSharedEffectHideFlags);
}

void PostEffectsBase::OnEnable()
{
    isSupported = true;
}

bool PostEffectsBase::CheckSupport()
{
    return CheckSupport(false);
}

// The fallback for an effect without its own override: it tests nothing and returns the flag as it
// stands.
bool PostEffectsBase::CheckResources()
{
    Warn("Image effect: " + NameOf(this) + " does not check its resources; it runs as it is");
    return isSupported;
}

// The result is dropped because a failed check has already disabled the component.
void PostEffectsBase::Start()
{
    CheckResources();
}

bool PostEffectsBase::CheckSupport(bool needDepth)
{
    // Each call starts a new verdict, so it also wipes out a NotSupported from an earlier shader
    // check. Call this before checking shaders. The component itself is not enabled again.
    isSupported = true;
    // Both capability flags are filled in before the first early return, so they are current even
    // when the check fails.
    supportHDRTextures = VorlaEngine::SystemInfo::SupportsRenderTextureFormat(kHalfFormat);
    supportDX11 = VorlaEngine::SystemInfo::get_graphicsShaderLevel() >= 50 &&
                  VorlaEngine::SystemInfo::get_supportsComputeShaders();
    if (!EffectSupported({}) || !VorlaEngine::SystemInfo::get_supportsRenderTextures())
    {
        NotSupported();
        return false;
    }
    if (needDepth)
    {
        if (!EffectSupported({}, {kDepthFormat}))
        {
            NotSupported();
            return false;
        }
        VorlaEngine::Camera* camera = GetComponent<VorlaEngine::Camera>();
        if (Object::op_Implicit(camera))
        {
            // The flag is added with OR so that modes requested by others survive: 2 becomes 3,
            // and 1 stays 1. Without a camera on the object this step is skipped and the check
            // still succeeds.
            camera->set_depthTextureMode(
                VorlaEngine::DepthTextureMode(int32_t(camera->get_depthTextureMode()) | kDepthFlag));
        }
    }
    return true;
}

bool PostEffectsBase::CheckSupport(bool needDepth, bool needHdr)
{
    // Must run before the HDR test, because it is what sets supportHDRTextures.
    if (!CheckSupport(needDepth))
    {
        return false;
    }
    if (needHdr && !supportHDRTextures)
    {
        NotSupported();
        return false;
    }
    return true;
}

bool PostEffectsBase::Dx11Support()
{
    return supportDX11;
}

bool PostEffectsBase::CheckShader(VorlaEngine::Shader* s)
{
    Debug("Image effect: the shader " + NameOf(s) + " on " + NameOf(this) + " was checked");
    // A missing shader counts as unsupported here and clears isSupported, unlike in
    // CheckShaderAndCreateMaterial.
    if (!Object::op_Implicit(s) || !s->get_isSupported())
    {
        NotSupported();
    }
    return false;
}

void PostEffectsBase::DrawBorder(VorlaEngine::RenderTexture* dest, VorlaEngine::Material* material)
{
    PostEffectsHelper::DrawBorder(dest, material);
}

bool PostEffectsBase::CheckPasses(VorlaEngine::Material* material, int32_t highestPass)
{
    // Passes are numbered from 0, so a highestPass of 4 needs a pass count of at least 5.
    if (!Object::op_Implicit(material) || material->get_passCount() <= highestPass)
    {
        NotSupported();
        return false;
    }
    return true;
}

// Only logs; the switching off is done by NotSupported.
void PostEffectsBase::ReportAutoDisable()
{
    Warn("Image effect: " + NameOf(this) + " is switched off: this device cannot run it");
}

void PostEffectsBase::NotSupported()
{
    set_enabled(false);
    isSupported = false;
}

namespace
{
using P = PostEffectsBase;
constexpr uint32_t kFamilyVirtual = Managed::kMethodFamily | Managed::kMethodVirtual;

// The three CheckSupport overloads share one registered name, and the casts tell the compiler
// which one each entry means. CheckPasses is not registered and can be called from C++ only.
Managed::Class* const s_PostEffectsBase =
    Managed::ClassBuilder<P>(kGameImage, "Game.Scene", "PostEffectsBase")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Field<&P::supportHDRTextures>("supportHDRTextures", Managed::kFieldFamily)
        .Field<&P::supportDX11>("supportDX11", Managed::kFieldFamily)
        .Field<&P::isSupported>("isSupported", Managed::kFieldFamily)
        .Method<&P::CheckShaderAndCreateMaterial>("CheckShaderAndCreateMaterial", kFamilyVirtual)
        .Method<&P::CreateMaterial>("CreateMaterial", kFamilyVirtual)
        .Method<&P::OnEnable>("OnEnable", kFamilyVirtual)
        .Method<static_cast<bool (P::*)()>(&P::CheckSupport)>("CheckSupport", kFamilyVirtual)
        .Method<&P::CheckResources>("CheckResources", kFamilyVirtual)
        .Method<&P::Start>("Start", kFamilyVirtual)
        .Method<static_cast<bool (P::*)(bool)>(&P::CheckSupport)>("CheckSupport", kFamilyVirtual)
        .Method<static_cast<bool (P::*)(bool, bool)>(&P::CheckSupport)>("CheckSupport", kFamilyVirtual)
        .Method<&P::Dx11Support>("Dx11Support", kFamilyVirtual)
        .Method<&P::ReportAutoDisable>("ReportAutoDisable", kFamilyVirtual)
        .Method<&P::CheckShader>("CheckShader", kFamilyVirtual)
        .Method<&P::NotSupported>("NotSupported", kFamilyVirtual)
        .Method<&P::DrawBorder>("DrawBorder", kFamilyVirtual)
        .Method<&P::Main>("Main", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Constructor<&P::Construct>()
        .Register();
} // namespace
} // namespace Game::Scene
