/*
 * Gives scripts access to render textures, the temporary pool and the active colour space through
 * functions registered by name. Calls on a texture turn the script object into its native
 * RenderTexture and forward to one method there, keeping no state in between. Where a missing
 * texture is a valid input, ResolveOrNullAs is used and null is passed on or handled; the other
 * instance calls go through ResolveSelfAs. Size, depth, format and sRGB have to be set before the
 * texture is created, whether by Create or by fetching one of its buffers, because the setters
 * refuse afterwards.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

#include <cstdint>

// The internal calls of the script-side RenderTexture class.
namespace
{
// The script-side VorlaEngine.RenderBuffer value.
struct ScriptingRenderBuffer
{
    // FillRenderBuffer writes this struct straight into the script's value through a pointer, so
    // field order, types and sizes must stay in step with the script-side declaration.
    int32_t m_RenderTextureInstanceID;
    // Borrowed from the texture: holding this value does not keep the surface alive once the
    // texture releases it.
    void* m_BufferPtr;
};

// The depth format of a depth-buffer bit count: none, 16 bits, or 24 bits with stencil.
int32_t DepthFormatOfBits(int32_t depthBuffer)
{
    // Counts between the named sizes round up: 1 to 16 give format 1, and 17 or more give 2, so 24
    // and 32 end up the same. Zero and negative counts give 0, no depth.
    return depthBuffer <= 0 ? 0 : depthBuffer <= 16 ? 1 : 2;
}

void RenderTexture_Internal_CreateRenderTexture(ScriptingObjectPtr mono)
{
    if (mono == nullptr)
    {
        RaiseNullReferenceException("%s", "");
    }
    // The cast relies on the class table producing a RenderTexture for kClassID, which the
    // registration in RenderTextureHooks.cpp sets up.
    auto* texture = static_cast<RenderTexture*>(CreateObjectByClassID(RenderTexture::kClassID, 0, kMemTexture));
    texture->SetCreatedFromScript(true);
    texture->Reset();
    // By the time AfterLoad runs, the texture is marked as script-made, holds its reset values and
    // is tied to the script object, so code reached from there can count on all three.
    ConnectScriptingWrapper(mono, *texture);
    texture->AfterLoad(4);
}

int32_t RenderTexture_Internal_GetWidth(ScriptingObjectPtr self)
{
    return ResolveSelfAs<RenderTexture>(self).GetWidth();
}

int32_t RenderTexture_Internal_GetHeight(ScriptingObjectPtr self)
{
    return ResolveSelfAs<RenderTexture>(self).GetHeight();
}

// A created texture refuses ("Can't resize already created RenderTexture").
void RenderTexture_Internal_SetWidth(ScriptingObjectPtr self, int32_t width)
{
    ResolveSelfAs<RenderTexture>(self).SetWidth(width);
}

void RenderTexture_Internal_SetHeight(ScriptingObjectPtr self, int32_t height)
{
    ResolveSelfAs<RenderTexture>(self).SetHeight(height);
}

void RenderTexture_set_depth(ScriptingObjectPtr self, int32_t depth)
{
    // Scripts pass a bit count while the texture stores a format code, hence the conversion: 24 is
    // stored as 2. Passing the raw count would be outside the range below kDepthFormatCount.
    ResolveSelfAs<RenderTexture>(self).SetDepthFormat(DepthFormatOfBits(depth));
}

int32_t RenderTexture_get_format(ScriptingObjectPtr self)
{
    return ResolveSelfAs<RenderTexture>(self).GetColorFormat();
}

void RenderTexture_set_format(ScriptingObjectPtr self, int32_t format)
{
    ResolveSelfAs<RenderTexture>(self).SetColorFormat(format);
}

void RenderTexture_Internal_SetSRGBReadWrite(ScriptingObjectPtr self, bool srgb)
{
    ResolveSelfAs<RenderTexture>(self).SetSRGB(srgb);
}

void RenderTexture_INTERNAL_CALL_DiscardContents(ScriptingObjectPtr self)
{
    ResolveSelfAs<RenderTexture>(self).DiscardContents(true, true);
}

void RenderTexture_INTERNAL_CALL_MarkRestoreExpected(ScriptingObjectPtr self)
{
    ResolveSelfAs<RenderTexture>(self).MarkRestoreExpected();
}

// A destroyed texture gives both fields 0 rather than an exception.
void FillRenderBuffer(ScriptingObjectPtr self, ScriptingRenderBuffer* result, bool color)
{
    // Both fields are cleared before the lookup, so the early return leaves defined values in the
    // caller's memory.
    result->m_RenderTextureInstanceID = 0;
    result->m_BufferPtr = nullptr;
    RenderTexture* texture = ResolveOrNullAs<RenderTexture>(self);
    if (texture == nullptr)
    {
        return;
    }
    result->m_RenderTextureInstanceID = texture->GetInstanceID();
    // Fetching either buffer can create the device surfaces, so a plain read from script may fix
    // the texture's description: a width set after this call is refused.
    result->m_BufferPtr = color ? texture->GetColorBuffer() : texture->GetDepthBuffer();
}

void RenderTexture_GetColorBuffer(ScriptingObjectPtr self, ScriptingRenderBuffer* result)
{
    FillRenderBuffer(self, result, true);
}

void RenderTexture_GetDepthBuffer(ScriptingObjectPtr self, ScriptingRenderBuffer* result)
{
    FillRenderBuffer(self, result, false);
}

// The active colour space as scripts see it: linear only with linear player settings on a device
// that reads and writes sRGB; 0 (gamma) otherwise, also before the settings exist.
int32_t QualitySettings_get_activeColorSpace()
{
    // Scripts get a fixed 1 or 0 here, independent of the numeric value behind kLinearColorSpace.
    return GetActiveColorSpace() == kLinearColorSpace ? 1 : 0;
}

// These objects exist for their constructors, which tie a script-side name to a function during
// static initialization. The name has to match the script declaration exactly, and the function's
// parameters and return type have to match what the script passes, since a string lookup leaves
// the compiler unable to compare the two sides.
InternalCallRegistration s_RenderTextureCreateFromScript("VorlaEngine.RenderTexture::Internal_CreateRenderTexture",
                                                         &RenderTexture_Internal_CreateRenderTexture);
InternalCallRegistration s_RenderTextureGetWidth("VorlaEngine.RenderTexture::Internal_GetWidth",
                                                 &RenderTexture_Internal_GetWidth);
InternalCallRegistration s_RenderTextureGetHeight("VorlaEngine.RenderTexture::Internal_GetHeight",
                                                  &RenderTexture_Internal_GetHeight);
InternalCallRegistration s_RenderTextureSetWidth("VorlaEngine.RenderTexture::Internal_SetWidth",
                                                 &RenderTexture_Internal_SetWidth);
InternalCallRegistration s_RenderTextureSetHeight("VorlaEngine.RenderTexture::Internal_SetHeight",
                                                  &RenderTexture_Internal_SetHeight);
InternalCallRegistration s_RenderTextureSetDepth("VorlaEngine.RenderTexture::set_depth", &RenderTexture_set_depth);
InternalCallRegistration s_RenderTextureGetFormat("VorlaEngine.RenderTexture::get_format", &RenderTexture_get_format);
InternalCallRegistration s_RenderTextureSetFormat("VorlaEngine.RenderTexture::set_format", &RenderTexture_set_format);
InternalCallRegistration s_RenderTextureSetSRGB("VorlaEngine.RenderTexture::Internal_SetSRGBReadWrite",
                                                &RenderTexture_Internal_SetSRGBReadWrite);
InternalCallRegistration s_RenderTextureDiscard("VorlaEngine.RenderTexture::INTERNAL_CALL_DiscardContents",
                                                &RenderTexture_INTERNAL_CALL_DiscardContents);
InternalCallRegistration s_RenderTextureRestore("VorlaEngine.RenderTexture::INTERNAL_CALL_MarkRestoreExpected",
                                                &RenderTexture_INTERNAL_CALL_MarkRestoreExpected);
InternalCallRegistration s_RenderTextureColorBuffer("VorlaEngine.RenderTexture::GetColorBuffer",
                                                    &RenderTexture_GetColorBuffer);
InternalCallRegistration s_RenderTextureDepthBuffer("VorlaEngine.RenderTexture::GetDepthBuffer",
                                                    &RenderTexture_GetDepthBuffer);
InternalCallRegistration s_QualityActiveColorSpace("VorlaEngine.QualitySettings::get_activeColorSpace",
                                                   &QualitySettings_get_activeColorSpace);

bool RenderTexture_INTERNAL_CALL_Create(ScriptingObjectPtr self)
{
    // A failed creation reaches the script as false, so the script has to look at the result
    // before it relies on the surfaces.
    return ResolveSelfAs<RenderTexture>(self).Create();
}

void RenderTexture_INTERNAL_CALL_Release(ScriptingObjectPtr self)
{
    ResolveSelfAs<RenderTexture>(self).Release();
}

void RenderTexture_set_active(ScriptingObjectPtr value)
{
    // Null is a meaningful value here: assigning no texture sends rendering back to the back
    // buffer.
    RenderTexture* texture = ResolveOrNullAs<RenderTexture>(value);
    RenderTexture::SetActive(texture);
    // Runs after the switch and with the same texture, so that the sRGB write state follows the
    // new target instead of staying as the previous one left it.
    RenderTexture::ApplySRGBWrite(texture);
}

ScriptingObjectPtr RenderTexture_GetTemporary(int32_t width, int32_t height, int32_t depthBuffer, int32_t format,
                                              int32_t readWrite, int32_t antiAliasing)
{
    // The pool works with format codes, as the texture does; a request for 16 bits asks it for
    // format 1.
    const int32_t depthFormat = DepthFormatOfBits(depthBuffer);
    // With kDiscardOnReuse a script cannot count on finding earlier pixels in the texture it
    // receives, and has to clear or fully draw it first.
    RenderTexture* texture = GetRenderBufferManager().GetTempBuffer(
        width, height, depthFormat, format, RenderBufferManager::kDiscardOnReuse, readWrite, antiAliasing);
    return ScriptObjectOf(texture);
}

void RenderTexture_ReleaseTemporary(ScriptingObjectPtr temporary)
{
    // A null or already destroyed script object arrives at the pool as a null texture instead of
    // raising an exception here.
    GetRenderBufferManager().ReleaseTempBuffer(ResolveOrNullAs<RenderTexture>(temporary));
}

InternalCallRegistration s_RenderTextureCreate("VorlaEngine.RenderTexture::INTERNAL_CALL_Create",
                                               &RenderTexture_INTERNAL_CALL_Create);
InternalCallRegistration s_RenderTextureRelease("VorlaEngine.RenderTexture::INTERNAL_CALL_Release",
                                                &RenderTexture_INTERNAL_CALL_Release);
InternalCallRegistration s_RenderTextureSetActive("VorlaEngine.RenderTexture::set_active", &RenderTexture_set_active);
InternalCallRegistration s_RenderTextureGetTemporary("VorlaEngine.RenderTexture::GetTemporary",
                                                     &RenderTexture_GetTemporary);
InternalCallRegistration s_RenderTextureReleaseTemporary("VorlaEngine.RenderTexture::ReleaseTemporary",
                                                         &RenderTexture_ReleaseTemporary);
} // namespace
