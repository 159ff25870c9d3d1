/*
 * Supplies the shared lifecycle for effects that need one shader and one material, plus static
 * blit helpers that effects can call. The base tests support in Start, makes the material when
 * get_material is called and destroys it in OnDisable. The helpers keep no state of their own:
 * they pass their arguments on to EffectDraws, and RenderDistortion first fills in the material's
 * values.
 */
#include "Game/Scene/Effects/ImageEffectBase.h"

#include "Game/Scene/Effects/EffectDraws.h"
#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Game/Scene/Effects/EffectSupport.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Matrix4x4.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Vector4.h"

namespace Game::Scene
{
// Virtual, so a derived effect can test its own needs and then call this, as MotionBlur does.
void ImageEffectBase::Start()
{
    if (!EffectSupported({shader}))
    {
        set_enabled(false);
    }
}

VorlaEngine::Material* ImageEffectBase::get_material()
{
    return EnsureEffectMaterial(m_Material, shader);
}

// The shader reference is kept, which is what lets get_material rebuild the material later.
void ImageEffectBase::OnDisable()
{
    DestroyEffectObject(m_Material);
}

void ImageEffects::Blit(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture* dest)
{
    EffectDraws::Copy(source, dest);
}

// The material comes first here but last in EffectDraws::Blit.
void ImageEffects::BlitWithMaterial(VorlaEngine::Material* material, VorlaEngine::RenderTexture* source,
                                    VorlaEngine::RenderTexture* dest)
{
    EffectDraws::Blit(source, dest, material);
}

void ImageEffects::RenderDistortion(VorlaEngine::Material* material, VorlaEngine::RenderTexture* source,
                                    VorlaEngine::RenderTexture* destination, float angle, VorlaEngine::Vector2 center,
                                    VorlaEngine::Vector2 radius)
{
    // A negative texel height marks a source stored upside down. A centre at y 0.3 becomes 0.7 and
    // a turn of 30 degrees becomes -30. Both are by-value parameters, so the caller's values stay
    // as they were. This must precede the matrix and the angle below, which both use the mirrored
    // values.
    if (source->get_texelSize().y < 0.0f)
    {
        center.y = 1.0f - center.y;
        angle = -angle;
    }
    // A pure turn about z, with no offset and unit scale; the centre travels separately in the
    // vector below.
    const VorlaEngine::Matrix4x4 rotation = VorlaEngine::Matrix4x4::TRS(
        VorlaEngine::Vector3(0.0f, 0.0f, 0.0f), VorlaEngine::Quaternion::Euler(0.0f, 0.0f, angle),
        VorlaEngine::Vector3(1.0f, 1.0f, 1.0f));
    material->SetMatrix(Managed::NewString(EffectNames::kRotationMatrix), rotation);
    // Packed as centre in x and y, radius in z and w.
    material->SetVector(Managed::NewString(EffectNames::kCenterRadius),
                        VorlaEngine::Vector4(center.x, center.y, radius.x, radius.y));
    // Sent in radians, while Euler above took degrees: 90 becomes 1.5708.
    material->SetFloat(Managed::NewString(EffectNames::kAngle), angle * 0.017453292f);
    EffectDraws::Blit(source, destination, material);
}

namespace
{
using B = ImageEffectBase;
using E = ImageEffects;
constexpr uint32_t kFamilyVirtual = Managed::kMethodFamily | Managed::kMethodVirtual;

// Start and OnDisable are registered as virtual, matching their C++ declarations, so derived
// effects can replace them.
Managed::Class* const s_ImageEffectBase = Managed::ClassBuilder<B>(kGameImage, "Game.Scene", "ImageEffectBase")
                                              .Parent<VorlaEngine::MonoBehaviour>()
                                              .Field<&B::shader>("shader")
                                              .Field<&B::m_Material>("m_Material", Managed::kFieldPrivate)
                                              .Method<&B::Start>("Start", kFamilyVirtual)
                                              .Method<&B::OnDisable>("OnDisable", kFamilyVirtual)
                                              .Method<&B::get_material>("get_material", Managed::kMethodFamily)
                                              .Register();

// Registered as a static class, since its methods need no instance.
Managed::Class* const s_ImageEffects = Managed::ClassBuilder<E>(kGameImage, "Game.Scene", "ImageEffects")
                                           .StaticClass()
                                           .Method<&E::Blit>("Blit")
                                           .Method<&E::BlitWithMaterial>("BlitWithMaterial")
                                           .Method<&E::RenderDistortion>("RenderDistortion")
                                           .Register();
} // namespace
} // namespace Game::Scene
