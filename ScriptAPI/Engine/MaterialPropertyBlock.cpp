/*
 * Carries script calls on property blocks and gradients over to native code, and registers those
 * two classes and the gradient key types with the script runtime. Construction goes through a
 * native initialiser and the finalizer through the matching native release, so m_Ptr is left to
 * the native side and never written here. Adding a texture by name reduces to adding it by id. The
 * key types make no native call. The registrations at the end run as initialisers of
 * namespace-scope pointers.
 */
#include "ScriptAPI/Engine/MaterialPropertyBlock.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Texture.h"

namespace VorlaEngine
{
namespace
{
// Each text names the class, method and parameter types but not the receiver. The function type
// given to Get puts the receiver first, so AddTexture has two parameters here and three there, and
// a signature change must touch both. Being constinit, the call sites are set up before any
// dynamic initialiser runs.
constinit Managed::InternalCallSite s_InitBlock("VorlaEngine.MaterialPropertyBlock::InitBlock()");
constinit Managed::InternalCallSite s_DestroyBlock("VorlaEngine.MaterialPropertyBlock::DestroyBlock()");
constinit Managed::InternalCallSite
    s_AddTexture("VorlaEngine.MaterialPropertyBlock::AddTexture(System.Int32,VorlaEngine.Texture)");
constinit Managed::InternalCallSite s_GradientInit("VorlaEngine.Gradient::Init()");
constinit Managed::InternalCallSite s_GradientCleanup("VorlaEngine.Gradient::Cleanup()");
} // namespace

void MaterialPropertyBlock::Construct(MaterialPropertyBlock* self)
{
    self->InitBlock();
}

void MaterialPropertyBlock::AddTexture(Managed::String* name, Texture* value)
{
    // A null name becomes id -1 and is passed on like any other id.
    AddTexture(Shader::PropertyToID(name), value);
}

void MaterialPropertyBlock::AddTexture(int32_t nameID, Texture* value)
{
    s_AddTexture.Get<void(MaterialPropertyBlock*, int32_t, Texture*)>()(this, nameID, value);
}

void MaterialPropertyBlock::InitBlock()
{
    s_InitBlock.Get<void(MaterialPropertyBlock*)>()(this);
}

void MaterialPropertyBlock::DestroyBlock()
{
    s_DestroyBlock.Get<void(MaterialPropertyBlock*)>()(this);
}

void MaterialPropertyBlock::Finalize(Managed::Object* self)
{
    // The base finalizer does nothing, so catching here is the same as raising it again after it.
    try
    {
        // The cast is unchecked, so self must really be a property block. Only managed exceptions
        // stop here; any other C++ exception would leave the finalizer.
        reinterpret_cast<MaterialPropertyBlock*>(self)->DestroyBlock();
    }
    catch (const Managed::ManagedException&)
    {
    }
}

void Gradient::Construct(Gradient* self)
{
    self->Init();
}

void Gradient::Init()
{
    s_GradientInit.Get<void(Gradient*)>()(this);
}

void Gradient::Cleanup()
{
    s_GradientCleanup.Get<void(Gradient*)>()(this);
}

void Gradient::Finalize(Managed::Object* self)
{
    try
    {
        reinterpret_cast<Gradient*>(self)->Cleanup();
    }
    catch (const Managed::ManagedException&)
    {
    }
}

// Stores both values as given: time is neither clamped nor ordered against other keys.
void GradientColorKey::Construct(GradientColorKey* self, const Color& col, float time)
{
    self->color = col;
    self->time = time;
}

void GradientAlphaKey::Construct(GradientAlphaKey* self, float alpha, float time)
{
    self->alpha = alpha;
    self->time = time;
}

namespace
{
using MPB = MaterialPropertyBlock;
constexpr uint32_t kPrivate = Managed::kMethodPrivate;

// AddTexture is registered twice under one name, and the casts choose the overload because its
// bare address would be ambiguous. InitBlock and DestroyBlock are public in C++ for the code above
// but private to scripts.
Managed::Class* const s_MaterialPropertyBlock =
    Managed::ClassBuilder<MPB>(kEngineImage, "VorlaEngine", "MaterialPropertyBlock")
        .Field<&MPB::m_Ptr>("m_Ptr", Managed::kFieldPrivate)
        .Constructor<&MPB::Construct>()
        .Method<static_cast<void (MPB::*)(Managed::String*, Texture*)>(&MPB::AddTexture)>("AddTexture")
        .Method<static_cast<void (MPB::*)(int32_t, Texture*)>(&MPB::AddTexture)>("AddTexture")
        .Method<&MPB::InitBlock>("InitBlock", kPrivate)
        .Method<&MPB::DestroyBlock>("DestroyBlock", kPrivate)
        .Finalizer(&MPB::Finalize)
        .Register();

Managed::Class* const s_Gradient = Managed::ClassBuilder<Gradient>(kEngineImage, "VorlaEngine", "Gradient")
                                       .Flags(Managed::kClassSealed)
                                       .Field<&Gradient::m_Ptr>("m_Ptr", Managed::kFieldPrivate)
                                       .Constructor<&Gradient::Construct>()
                                       .Method<&Gradient::Init>("Init", kPrivate)
                                       .Method<&Gradient::Cleanup>("Cleanup", kPrivate)
                                       .Finalizer(&Gradient::Finalize)
                                       .Register();

Managed::Class* const s_GradientColorKey =
    Managed::ClassBuilder<GradientColorKey>(kEngineImage, "VorlaEngine", "GradientColorKey")
        .Field<&GradientColorKey::color>("color")
        .Field<&GradientColorKey::time>("time")
        .Constructor<&GradientColorKey::Construct>()
        .Register();

Managed::Class* const s_GradientAlphaKey =
    Managed::ClassBuilder<GradientAlphaKey>(kEngineImage, "VorlaEngine", "GradientAlphaKey")
        .Field<&GradientAlphaKey::alpha>("alpha")
        .Field<&GradientAlphaKey::time>("time")
        .Constructor<&GradientAlphaKey::Construct>()
        .Register();
} // namespace
} // namespace VorlaEngine
