// The internal calls of the script-side Graphics class: immediate mesh and procedural draws, the blit
// family over the image filters, render-target switching and random-write targets.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/RenderLoops/ImageFilters.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshDrawing.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"

#include <cstdint>

namespace
{
// clang-format off
constexpr const char* kDepthFromScreen = "SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set depth buffer from the screen.";
// The pair of messages covers the two mixed cases of Graphics_Internal_SetRTSimple: this one is
// for a depth texture given together with the screen's colour.
constexpr const char* kColorFromScreen = "SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set color buffer from the screen.";

// clang-format on

// VorlaEngine.RenderBuffer as script code passes it.
struct ScriptRenderBuffer
{
    // Script code hands over pointers to this struct, so the order and size of its fields must
    // stay equal to the script-side declaration; a change on one side makes the other read the
    // wrong bytes.
    int32_t renderTextureInstanceID;
    RenderSurfaceRef bufferPtr;
};

// Scales, plus the mirror bit when the matrix turns the winding.
TransformType TransformTypeOf(const Matrix4x4f& matrix)
{
    // The mirror bit comes from the determinant, not from counting negative axes. Scale (-1, 1, 1)
    // has determinant -1 and sets it; scale (-1, -1, 1) has determinant 1, keeps the winding and
    // leaves it clear.
    TransformType type = TransformType(ClassifyMatrixScale(matrix, 0.00001f));
    if (matrix.GetDeterminant() < 0.0)
    {
        type |= kOddNegativeScaleTransform;
    }
    return type;
}

// The native pointer lives in the script object's first field, so that field must stay first in
// the script class. Null comes back both for a null script object and for one whose field holds
// null, and callers cannot tell the two apart.
ComputeBuffer* NativeBufferOf(ScriptingObjectPtr buffer)
{
    return buffer != nullptr ? static_cast<ComputeBuffer*>(*FirstFieldOf(buffer)) : nullptr;
}

void Graphics_INTERNAL_CALL_Internal_DrawMeshNow2(ScriptingObjectPtr mesh, const Matrix4x4f* matrix,
                                                  int32_t materialIndex)
{
    // An immediate draw takes its shader and channels from the last pass that was set, not from an
    // argument. The shader is looked up by id, so a pass whose shader has since been destroyed is
    // reported just like a missing SetPass.
    const LastSetPass& pass = GetLastSetPass();
    if (dynamic_cast<Shader*>(InstanceIDToObject(pass.shaderInstanceID, false)) == nullptr)
    {
        ErrorString("DrawMesh requires material.SetPass before!");
        return;
    }
    Mesh& native = ResolveSelfAs<Mesh>(mesh);
    // A last pass without channel bindings draws nothing and logs nothing; the mesh has been
    // resolved by then, so a bad mesh argument is still dealt with first.
    if (pass.channels == nullptr)
    {
        return;
    }
    DrawMeshNow(*pass.channels, native, *matrix, materialIndex, TransformTypeOf(*matrix));
}

void Graphics_DrawProceduralIndirect(int32_t topology, ScriptingObjectPtr bufferWithArgs, int32_t argsOffset)
{
    DrawProceduralIndirect(topology, NativeBufferOf(bufferWithArgs), argsOffset);
}

void Graphics_Blit(ScriptingObjectPtr source, ScriptingObjectPtr dest)
{
    ImageFilters::Blit(ResolveOrNullAs<Texture>(source), ResolveOrNullAs<RenderTexture>(dest));
}

void Graphics_Internal_BlitMaterial(ScriptingObjectPtr source, ScriptingObjectPtr dest, ScriptingObjectPtr mat,
                                    int32_t pass, bool setRT)
{
    // The material is resolved first because BlitWithMaterial takes it by reference and so cannot
    // be given null. Source and destination go on as pointers and may be null.
    Material* material = ResolveOrNullAs<Material>(mat);
    if (material == nullptr)
    {
        ErrorString("Graphics.Blit: material is null");
        return;
    }
    ImageFilters::BlitWithMaterial(ResolveOrNullAs<Texture>(source), ResolveOrNullAs<RenderTexture>(dest), *material,
                                   pass, setRT);
}

// The taps the array really holds: an array of another element size is read by its bytes, never
// past its storage.
int32_t TapCountOf(ScriptingArrayPtr offsets)
{
    // Reads the array's class, so `offsets` must not be null; Graphics_Internal_BlitMultiTap
    // checks that before calling.
    const int32_t length = GetScriptingArrayLength(offsets);
    const int32_t elementSize = GetScriptingArrayElementSize(GetScriptingObjectClass(offsets));
    if (length <= 0 || elementSize <= 0)
    {
        return 0;
    }
    if (elementSize == int32_t(sizeof(Vector2f)))
    {
        return length;
    }
    // The byte count is divided by the 8 bytes of a tap and rounded down, so a partial tap at the
    // end is dropped: ten 4-byte elements make 5 taps, three make 1. The product is formed in 64
    // bits because length times element size can exceed 32.
    return int32_t(int64_t(length) * elementSize / int64_t(sizeof(Vector2f)));
}

void Graphics_Internal_BlitMultiTap(ScriptingObjectPtr source, ScriptingObjectPtr dest, ScriptingObjectPtr mat,
                                    ScriptingArrayPtr offsets)
{
    Material* material = ResolveOrNullAs<Material>(mat);
    if (material == nullptr)
    {
        ErrorString("Graphics.BlitMultiTap: material is null");
        return;
    }
    if (offsets == nullptr)
    {
        ErrorString("Graphics.BlitMultiTap: offsets is null");
        return;
    }
    const int32_t count = TapCountOf(offsets);
    // An empty array has no element 0 to point at, so a count of 0 goes with a null pointer. The
    // pointer leads straight into the script array's storage, with no copy made.
    const auto* taps = count > 0 ? static_cast<const Vector2f*>(GetScriptingArrayElementPtr(offsets, 0, 1)) : nullptr;
    ImageFilters::BlitMultiTap(ResolveOrNullAs<Texture>(source), ResolveOrNullAs<RenderTexture>(dest), *material, count,
                               taps);
}

// A buffer's surface only when it is really one of its texture's: script code can write any pointer
// into a RenderBuffer, so a foreign one is replaced by the texture's own surface of that kind.
RenderSurfaceRef OwnSurface(const RenderTexture& texture, RenderSurfaceRef claimed, bool depth)
{
    // `depth` picks just the fallback: a claimed surface that matches any of the three is returned
    // as it is. A null claim goes straight to the fallback.
    if (claimed != nullptr && (claimed == texture.GetColorSurface() || claimed == texture.GetResolveSurface() ||
                               claimed == texture.GetDepthSurface()))
    {
        return claimed;
    }
    return depth ? texture.GetDepthSurface() : texture.GetColorSurface();
}

// Instance id 0, or a texture that is gone, is the screen.
RenderTexture* RenderTextureOf(const ScriptRenderBuffer& buffer)
{
    if (buffer.renderTextureInstanceID == 0)
    {
        return nullptr;
    }
    // An id that names an object of another class is treated like a missing texture, so the
    // static_cast is reached only after the class check has passed.
    Object* object = InstanceIDToObject(buffer.renderTextureInstanceID, false);
    return object != nullptr && object->IsDerivedFrom(RenderTexture::kClassID) ? static_cast<RenderTexture*>(object)
                                                                               : nullptr;
}

void Graphics_Internal_SetRTSimple(const ScriptRenderBuffer* color, const ScriptRenderBuffer* depth, int32_t mip,
                                   int32_t face)
{
    // Colour and depth must both be render textures or both be the screen. The two checks below
    // reject the mixed cases and leave the current target as it was.
    RenderTexture* colorTexture = RenderTextureOf(*color);
    RenderTexture* depthTexture = RenderTextureOf(*depth);
    if (colorTexture != nullptr && depthTexture == nullptr)
    {
        ErrorString(kDepthFromScreen);
        return;
    }
    if (colorTexture == nullptr && depthTexture != nullptr)
    {
        ErrorString(kColorFromScreen);
        return;
    }
    // With the mixed cases gone, a null colour texture means the depth texture is null too, so
    // this is the screen; `mip` and `face` are not used for it.
    if (colorTexture == nullptr)
    {
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        return;
    }
    const RenderBufferHandle colorHandle{colorTexture->GetInstanceID(),
                                         OwnSurface(*colorTexture, color->bufferPtr, false)};
    const RenderBufferHandle depthHandle{depthTexture->GetInstanceID(),
                                         OwnSurface(*depthTexture, depth->bufferPtr, true)};
    SetRenderTargetsFromBuffers(colorHandle, depthHandle, mip, face);
}

void Graphics_Internal_SetNullRT()
{
    // The same call Graphics_Internal_SetRTSimple makes when both buffers are the screen; keep the
    // two alike so that both routes back to the screen agree.
    RenderTexture::SetActive(nullptr, 0, -1, 0);
}

void Graphics_Internal_SetRandomWriteTargetBuffer(int32_t index, ScriptingObjectPtr uav)
{
    ComputeBuffer* buffer = NativeBufferOf(uav);
    if (buffer == nullptr)
    {
        // The raise has to leave this function, since the line after the check uses `buffer`
        // without testing it again. It covers a null argument as well as a script buffer whose
        // native pointer is null.
        RaiseNullReferenceException("GetRef");
    }
    GetGfxDevice().SetRandomWriteTargetBuffer(index, buffer->GetBufferID());
}

void Graphics_ClearRandomWriteTargets()
{
    GetGfxDevice().ClearRandomWriteTargets();
}

// These static objects pass each name and function to the registry while the program's statics are
// initialised, so no start-up code has to call them. The string is the key for the script method
// and the parameter list is its calling contract: renaming or reordering either needs the same
// change on the script side.
const InternalCallRegistration s_DrawMeshNow("VorlaEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow2",
                                             &Graphics_INTERNAL_CALL_Internal_DrawMeshNow2);
const InternalCallRegistration s_DrawProceduralIndirect("VorlaEngine.Graphics::DrawProceduralIndirect",
                                                        &Graphics_DrawProceduralIndirect);
const InternalCallRegistration s_Blit("VorlaEngine.Graphics::Blit", &Graphics_Blit);
const InternalCallRegistration s_BlitMaterial("VorlaEngine.Graphics::Internal_BlitMaterial",
                                              &Graphics_Internal_BlitMaterial);
const InternalCallRegistration s_BlitMultiTap("VorlaEngine.Graphics::Internal_BlitMultiTap",
                                              &Graphics_Internal_BlitMultiTap);
const InternalCallRegistration s_SetRTSimple("VorlaEngine.Graphics::Internal_SetRTSimple",
                                             &Graphics_Internal_SetRTSimple);
const InternalCallRegistration s_SetNullRT("VorlaEngine.Graphics::Internal_SetNullRT", &Graphics_Internal_SetNullRT);
const InternalCallRegistration s_SetRandomWriteTarget("VorlaEngine.Graphics::Internal_SetRandomWriteTargetBuffer",
                                                      &Graphics_Internal_SetRandomWriteTargetBuffer);
const InternalCallRegistration s_ClearRandomWriteTargets("VorlaEngine.Graphics::ClearRandomWriteTargets",
                                                         &Graphics_ClearRandomWriteTargets);
} // namespace
