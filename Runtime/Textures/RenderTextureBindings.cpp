#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

#include <cstdint>

// The internal calls of the script-side RenderTexture class.
namespace
{
bool RenderTexture_INTERNAL_CALL_Create(ScriptingObjectPtr self)
{
    return ResolveSelfAs<RenderTexture>(self).Create();
}

void RenderTexture_INTERNAL_CALL_Release(ScriptingObjectPtr self)
{
    ResolveSelfAs<RenderTexture>(self).Release();
}

void RenderTexture_set_active(ScriptingObjectPtr value)
{
    RenderTexture* texture = ResolveOrNullAs<RenderTexture>(value);
    RenderTexture::SetActive(texture);
    RenderTexture::ApplySRGBWrite(texture);
}

ScriptingObjectPtr RenderTexture_GetTemporary(int32_t width, int32_t height, int32_t depthBuffer, int32_t format,
                                              int32_t readWrite, int32_t antiAliasing)
{
    const int32_t depthFormat = depthBuffer <= 0 ? 0 : depthBuffer <= 16 ? 1 : 2;
    RenderTexture* texture = GetRenderBufferManager().GetTempBuffer(
        width, height, depthFormat, format, RenderBufferManager::kDiscardOnReuse, readWrite, antiAliasing);
    return ScriptObjectOf(texture);
}

void RenderTexture_ReleaseTemporary(ScriptingObjectPtr temporary)
{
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
