/*
 * Forwards questions about the processors and the graphics device to the engine, and registers
 * them as a static script class. Each method has its own call site, asks it for a function of a
 * given C++ signature and calls that at once. No answer is stored in this class, so a caller that
 * needs a value often may want to keep it.
 */
#include "ScriptAPI/Engine/SystemInfo.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "ScriptAPI/Engine/EngineImage.h"

namespace VorlaEngine
{
namespace
{
// Each string identifies one engine function, so it has to match the engine's spelling exactly,
// including the parameter list. Being constinit, the sites are ready before any dynamic
// initializer runs.
constinit Managed::InternalCallSite s_ProcessorCount("VorlaEngine.SystemInfo::get_processorCount()");
constinit Managed::InternalCallSite s_GraphicsShaderLevel("VorlaEngine.SystemInfo::get_graphicsShaderLevel()");
constinit Managed::InternalCallSite s_SupportsRenderTextures("VorlaEngine.SystemInfo::get_supportsRenderTextures()");
constinit Managed::InternalCallSite s_SupportsImageEffects("VorlaEngine.SystemInfo::get_supportsImageEffects()");
constinit Managed::InternalCallSite s_Supports3DTextures("VorlaEngine.SystemInfo::get_supports3DTextures()");
constinit Managed::InternalCallSite s_SupportsComputeShaders("VorlaEngine.SystemInfo::get_supportsComputeShaders()");
constinit Managed::InternalCallSite s_SupportsRenderTextureFormat(
    "VorlaEngine.SystemInfo::SupportsRenderTextureFormat(VorlaEngine.RenderTextureFormat)");
} // namespace

int32_t SystemInfo::get_processorCount()
{
    // The signature given to Get is not checked against the string above, so the two have to be
    // changed together.
    return s_ProcessorCount.Get<int32_t()>()();
}

int32_t SystemInfo::get_graphicsShaderLevel()
{
    return s_GraphicsShaderLevel.Get<int32_t()>()();
}

bool SystemInfo::get_supportsRenderTextures()
{
    return s_SupportsRenderTextures.Get<bool()>()();
}

bool SystemInfo::get_supportsImageEffects()
{
    return s_SupportsImageEffects.Get<bool()>()();
}

bool SystemInfo::get_supports3DTextures()
{
    return s_Supports3DTextures.Get<bool()>()();
}

bool SystemInfo::get_supportsComputeShaders()
{
    return s_SupportsComputeShaders.Get<bool()>()();
}

bool SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat format)
{
    // The site is called with a plain int32_t, the underlying type of the enum, so the code passes
    // through unchanged. No range test happens on this side.
    return s_SupportsRenderTextureFormat.Get<bool(int32_t)>()(static_cast<int32_t>(format));
}

namespace
{
using S = SystemInfo;

// Memberless here: the render texture classes name the formats.
Managed::Class* const s_RenderTextureFormat =
    Managed::ClassBuilder<RenderTextureFormat>(kEngineImage, "VorlaEngine", "RenderTextureFormat").Register();

// StaticClass goes with the absence of a constructor: the members are all static and there is no
// instance to build.
Managed::Class* const s_SystemInfo = Managed::ClassBuilder<S>(kEngineImage, "VorlaEngine", "SystemInfo")
                                         .StaticClass()
                                         .Method<&S::get_processorCount>("get_processorCount")
                                         .Method<&S::get_graphicsShaderLevel>("get_graphicsShaderLevel")
                                         .Method<&S::get_supportsRenderTextures>("get_supportsRenderTextures")
                                         .Method<&S::get_supportsImageEffects>("get_supportsImageEffects")
                                         .Method<&S::get_supports3DTextures>("get_supports3DTextures")
                                         .Method<&S::get_supportsComputeShaders>("get_supportsComputeShaders")
                                         .Method<&S::SupportsRenderTextureFormat>("SupportsRenderTextureFormat")
                                         .Register();
} // namespace
} // namespace VorlaEngine
