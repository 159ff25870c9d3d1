/*
 * Forwards immediate drawing, blits and render target changes from script code to the engine. The
 * public methods fill in default arguments or choose a variant, then pass through an internal
 * method to a call site, which pairs a managed name with a native signature. No state is kept
 * here, so what a call leaves behind, such as the current render target, lives on the native side.
 * Static initializers at the end register the topology enum and then the class.
 */
#include "ScriptAPI/Engine/Graphics.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/ComputeBuffer.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/EnumSupport.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Matrix4x4.h"
#include "ScriptAPI/Engine/Mesh.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Vector2.h"

namespace VorlaEngine
{
namespace
{
using Managed::InternalCallSite;

// An ampersand in these names marks a by-reference parameter, which the matching C++ signature
// spells as a pointer. Name and signature have to be changed together, as nothing checks one
// against the other at compile time.
constinit InternalCallSite s_DrawMeshNow("VorlaEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow2("
                                         "VorlaEngine.Mesh,VorlaEngine.Matrix4x4&,System.Int32)");
constinit InternalCallSite s_DrawProceduralIndirect("VorlaEngine.Graphics::DrawProceduralIndirect("
                                                    "VorlaEngine.MeshTopology,VorlaEngine.ComputeBuffer,System.Int32)");
constinit InternalCallSite s_Blit("VorlaEngine.Graphics::Blit(VorlaEngine.Texture,VorlaEngine.RenderTexture)");
constinit InternalCallSite
    s_BlitMaterial("VorlaEngine.Graphics::Internal_BlitMaterial(VorlaEngine.Texture,VorlaEngine.RenderTexture,"
                   "VorlaEngine.Material,System.Int32,System.Boolean)");
constinit InternalCallSite
    s_BlitMultiTap("VorlaEngine.Graphics::Internal_BlitMultiTap(VorlaEngine.Texture,VorlaEngine.RenderTexture,"
                   "VorlaEngine.Material,VorlaEngine.Vector2[])");
constinit InternalCallSite s_SetRTSimple("VorlaEngine.Graphics::Internal_SetRTSimple(VorlaEngine.RenderBuffer&,"
                                         "VorlaEngine.RenderBuffer&,System.Int32,System.Int32)");
constinit InternalCallSite s_SetNullRT("VorlaEngine.Graphics::Internal_SetNullRT()");
constinit InternalCallSite s_SetRandomWriteTargetBuffer(
    "VorlaEngine.Graphics::Internal_SetRandomWriteTargetBuffer(System.Int32,VorlaEngine.ComputeBuffer)");
constinit InternalCallSite s_ClearRandomWriteTargets("VorlaEngine.Graphics::ClearRandomWriteTargets()");
} // namespace

// Passes -1 as the material index, since this form gives the caller no way to choose one.
void Graphics::DrawMeshNow(Mesh* mesh, const Matrix4x4& matrix)
{
    Internal_DrawMeshNow2(mesh, matrix, -1);
}

void Graphics::Internal_DrawMeshNow2(Mesh* mesh, const Matrix4x4& matrix, int32_t materialIndex)
{
    // The next step takes a mutable pointer, while the caller handed over a const reference. The
    // local copy supplies that pointer without casting const away, and it lives only until this
    // call returns.
    Matrix4x4 copy = matrix;
    INTERNAL_CALL_Internal_DrawMeshNow2(mesh, &copy, materialIndex);
}

void Graphics::INTERNAL_CALL_Internal_DrawMeshNow2(Mesh* mesh, Matrix4x4* matrix, int32_t materialIndex)
{
    s_DrawMeshNow.Get<void(Mesh*, Matrix4x4*, int32_t)>()(mesh, matrix, materialIndex);
}

// The topology is passed as the enum itself, so its underlying type is part of the native call's
// signature.
void Graphics::DrawProceduralIndirect(MeshTopology topology, ComputeBuffer* bufferWithArgs, int32_t argsOffset)
{
    s_DrawProceduralIndirect.Get<void(MeshTopology, ComputeBuffer*, int32_t)>()(topology, bufferWithArgs, argsOffset);
}

// The only blit that does not go through Internal_BlitMaterial; it has a call site of its own and
// takes no material, pass or setRT flag.
void Graphics::Blit(Texture* source, RenderTexture* dest)
{
    s_Blit.Get<void(Texture*, RenderTexture*)>()(source, dest);
}

// Same path as the overload with a pass, with -1 standing in for the pass the caller did not name.
void Graphics::Blit(Texture* source, RenderTexture* dest, Material* mat)
{
    Internal_BlitMaterial(source, dest, mat, -1, true);
}

void Graphics::Blit(Texture* source, RenderTexture* dest, Material* mat, int32_t pass)
{
    Internal_BlitMaterial(source, dest, mat, pass, true);
}

// Takes no destination and passes setRT as false. This is not the same as giving the four-argument
// overload a null dest: both send a null destination, but that one sends setRT as true.
void Graphics::Blit(Texture* source, Material* mat, int32_t pass)
{
    Internal_BlitMaterial(source, nullptr, mat, pass, false);
}

void Graphics::Internal_BlitMaterial(Texture* source, RenderTexture* dest, Material* mat, int32_t pass, bool setRT)
{
    s_BlitMaterial.Get<void(Texture*, RenderTexture*, Material*, int32_t, bool)>()(source, dest, mat, pass, setRT);
}

void Graphics::BlitMultiTap(Texture* source, RenderTexture* dest, Material* mat, Managed::ArrayOf<Vector2>* offsets)
{
    Internal_BlitMultiTap(source, dest, mat, offsets);
}

void Graphics::Internal_BlitMultiTap(Texture* source, RenderTexture* dest, Material* mat,
                                     Managed::ArrayOf<Vector2>* offsets)
{
    s_BlitMultiTap.Get<void(Texture*, RenderTexture*, Material*, Managed::ArrayOf<Vector2>*)>()(source, dest, mat,
                                                                                                offsets);
}

// Starts the chain with mip level 0 and face -1, the values used when a caller names only the
// texture.
void Graphics::SetRenderTarget(RenderTexture* rt)
{
    SetRenderTargetImpl(rt, 0, -1);
}

void Graphics::SetRenderTargetImpl(RenderTexture* rt, int32_t mipLevel, int32_t face)
{
    // Tests the native object and not just the pointer, so a destroyed texture takes the same
    // branch as null and its buffers are never asked for. SetRenderTarget(nullptr) therefore ends
    // in Internal_SetNullRT, and the mip level and face are dropped.
    if (Object::op_Implicit(rt))
    {
        // Resolves to the overload below that takes two buffers, not back to this one, because the
        // first argument is a RenderBuffer.
        SetRenderTargetImpl(rt->get_colorBuffer(), rt->get_depthBuffer(), mipLevel, face);
    }
    else
    {
        Internal_SetNullRT();
    }
}

void Graphics::SetRenderTargetImpl(const RenderBuffer& colorBuffer, const RenderBuffer& depthBuffer, int32_t mipLevel,
                                   int32_t face)
{
    // Both buffers arrive as const references but go on as mutable pointers, so copies are passed
    // and the caller's values cannot be altered through them. The pointers are good only for the
    // duration of the call.
    RenderBuffer color = colorBuffer;
    RenderBuffer depth = depthBuffer;
    Internal_SetRTSimple(&color, &depth, mipLevel, face);
}

void Graphics::Internal_SetRTSimple(RenderBuffer* color, RenderBuffer* depth, int32_t mip, int32_t face)
{
    s_SetRTSimple.Get<void(RenderBuffer*, RenderBuffer*, int32_t, int32_t)>()(color, depth, mip, face);
}

void Graphics::Internal_SetNullRT()
{
    s_SetNullRT.Get<void()>()();
}

// The index goes through unchecked and unchanged, so whatever limits apply to it are not enforced
// on this side.
void Graphics::SetRandomWriteTarget(int32_t index, ComputeBuffer* uav)
{
    Internal_SetRandomWriteTargetBuffer(index, uav);
}

void Graphics::Internal_SetRandomWriteTargetBuffer(int32_t index, ComputeBuffer* uav)
{
    s_SetRandomWriteTargetBuffer.Get<void(int32_t, ComputeBuffer*)>()(index, uav);
}

void Graphics::ClearRandomWriteTargets()
{
    s_ClearRandomWriteTargets.Get<void()>()();
}

namespace
{
using Detail::EnumMember;
using G = Graphics;

// The names script code sees for the enum. Each row ties a text to its enumerator by hand, so a
// new topology needs a row here as well as in the enum itself.
EnumMember<MeshTopology> s_MeshTopologyMembers[] = {
    {"Triangles", MeshTopology::Triangles}, {"Quads", MeshTopology::Quads},   {"Lines", MeshTopology::Lines},
    {"LineStrip", MeshTopology::LineStrip}, {"Points", MeshTopology::Points},
};

// Defined after the table it reads and before the class below. Statics in one file are initialized
// in order of definition, so the enum is registered before Graphics, whose DrawProceduralIndirect
// takes it as a parameter.
Managed::Class* const s_MeshTopology = Detail::RegisterEnum("VorlaEngine", "MeshTopology", s_MeshTopologyMembers);

constexpr uint32_t kPrivate = Managed::kMethodPrivate;

// Registration happens as a side effect of initializing this pointer. Four methods share the name
// Blit and two share SetRenderTargetImpl; the casts are needed because the bare member name would
// be ambiguous, and the parameter types are then all that tells the entries apart. The internal
// steps are marked private, leaving the public forms as the entry points for scripts.
Managed::Class* const s_Graphics =
    Managed::ClassBuilder<G>(kEngineImage, "VorlaEngine", "Graphics")
        .StaticClass()
        .Method<&G::DrawMeshNow>("DrawMeshNow")
        .Method<&G::Internal_DrawMeshNow2>("Internal_DrawMeshNow2", kPrivate)
        .Method<&G::INTERNAL_CALL_Internal_DrawMeshNow2>("INTERNAL_CALL_Internal_DrawMeshNow2", kPrivate)
        .Method<&G::DrawProceduralIndirect>("DrawProceduralIndirect")
        .Method<static_cast<void (*)(Texture*, RenderTexture*)>(&G::Blit)>("Blit")
        .Method<static_cast<void (*)(Texture*, RenderTexture*, Material*)>(&G::Blit)>("Blit")
        .Method<static_cast<void (*)(Texture*, RenderTexture*, Material*, int32_t)>(&G::Blit)>("Blit")
        .Method<static_cast<void (*)(Texture*, Material*, int32_t)>(&G::Blit)>("Blit")
        .Method<&G::Internal_BlitMaterial>("Internal_BlitMaterial", kPrivate)
        .Method<&G::BlitMultiTap>("BlitMultiTap")
        .Method<&G::Internal_BlitMultiTap>("Internal_BlitMultiTap", kPrivate)
        .Method<&G::SetRenderTarget>("SetRenderTarget")
        .Method<static_cast<void (*)(RenderTexture*, int32_t, int32_t)>(&G::SetRenderTargetImpl)>("SetRenderTargetImpl",
                                                                                                  kPrivate)
        .Method<static_cast<void (*)(const RenderBuffer&, const RenderBuffer&, int32_t, int32_t)>(
            &G::SetRenderTargetImpl)>("SetRenderTargetImpl", kPrivate)
        .Method<&G::Internal_SetRTSimple>("Internal_SetRTSimple", kPrivate)
        .Method<&G::Internal_SetNullRT>("Internal_SetNullRT", kPrivate)
        .Method<&G::SetRandomWriteTarget>("SetRandomWriteTarget")
        .Method<&G::Internal_SetRandomWriteTargetBuffer>("Internal_SetRandomWriteTargetBuffer", kPrivate)
        .Method<&G::ClearRandomWriteTargets>("ClearRandomWriteTargets")
        .Register();
} // namespace
} // namespace VorlaEngine
