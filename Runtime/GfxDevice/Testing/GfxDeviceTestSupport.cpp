/*
 * Puts process-wide graphics state into a known condition for a test. The scoped classes save what
 * they replace (capability record, devices, outer capture) in their constructors and put it back
 * in their destructors, so nested scopes have to end in reverse order. Reports and console lines
 * reach the innermost capture through two free functions and one global pointer.
 * RegisterTestGfxDevice works differently: it registers a creator for a renderer type and has no
 * scope that undoes it.
 */
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace
{
// The innermost live capture, or null. The hooks receive no context argument, so this is how they
// find the object to write to.
ScopedReportCapture* g_Capture = nullptr;

// A null message is stored as empty text, since a std::string cannot be built from null. The
// reference arguments are left unchanged.
void CapturePreFormat(const char* message, LabelledString<kMemString>&, LabelledString<kMemString>&, int32_t,
                      LabelledString<kMemString>&, int32_t&, int32_t mode)
{
    if (g_Capture != nullptr)
    {
        g_Capture->m_Reports.push_back({message != nullptr ? message : "", mode});
    }
}

bool CaptureConsole(int, const char* format, va_list args)
{
    if (g_Capture == nullptr)
    {
        return true;
    }
    char buffer[4096];
    va_list copy;
    // vsnprintf uses up the list it reads, so it works on a copy and the caller's `args` stays
    // usable. Text beyond 4095 characters is cut.
    va_copy(copy, args);
    std::vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    g_Capture->m_ConsoleLines.emplace_back(buffer);
    // False marks the line as taken, which keeps it off the standard output; the true above lets
    // it through when no capture is alive.
    return false;
}

// A test device of the kind the real device of the renderer type is: threadable, and following
// the OpenGL conventions unless it stands for Metal.
template <int32_t RendererType>
GfxDevice* MakeTestDevice()
{
    TestGfxDevice* device = new TestGfxDevice;
    device->SetDeviceKind(RendererType, RendererType != kGfxRendererMetal, false, true);
    return device;
}
} // namespace

GfxDeviceCaps MakeTestGfxDeviceCaps()
{
    GfxDeviceCaps caps;
    caps.rendererString = "Vorla test device";
    caps.vendorString = "Vorla";
    caps.versionString = "OpenGL ES 3.0 test";
    caps.fixedVersionString = caps.versionString;
    caps.driverVersionString = "test";
    caps.shaderLevel = 30;
    caps.maxTextureSize = 4096;
    caps.maxCubeMapSize = 2048;
    caps.maxRenderBufferSize = 4096;
    caps.maxTexImageUnits = 16;
    caps.maxTexCoords = 16;
    caps.maxTexUnits = 16;
    caps.maxMRTs = 4;
    caps.npotTextureLevel = 2;
    caps.npotRenderTextureLevel = 2;
    caps.hasRenderToTexture = 1;
    caps.hasRenderToCubemap = 1;
    caps.hasRenderTextureMips = 1;
    caps.has3DTextures = 1;
    caps.hasMultiSample = 1;
    caps.hasExtendedBlendFactors = 1;
    caps.hasBlendSrcColorFactors = 1;
    caps.hasBlendDstColorFactors = 1;
    caps.hasSeparateAlphaBlend = 1;
    caps.hasBlendSubtract = 1;
    caps.hasBlendMinMax = 1;
    caps.hasMipLevelBias = 1;
    caps.hasMipMaxLevel = 1;
    caps.hasPackedDepthStencil = 1;
    caps.hasDepthTexture = 1;
    caps.hasRenderableDepthTexture = 1;
    caps.hasDepthStencilTexture = 1;
    caps.hasStencil = 1;
    caps.hasShadowCompare = 1;
    caps.hasGPUSkinning = 1;
    caps.hasVertexHalfFloat = 1;
    caps.supportsRenderTextureFormat[0] = 1;
    caps.supportsRenderTextureFormat[1] = 1;
    caps.supportsRenderTextureFormat[2] = 1;
    return caps;
}

ScopedGfxDeviceCaps::ScopedGfxDeviceCaps()
    : ScopedGfxDeviceCaps(MakeTestGfxDeviceCaps())
{
}

// The initialiser copies the current record before the body overwrites it. In the other order the
// destructor would bring back the test profile.
ScopedGfxDeviceCaps::ScopedGfxDeviceCaps(const GfxDeviceCaps& profile)
    : m_Saved(std::make_unique<GfxDeviceCaps>(GetGraphicsCaps()))
{
    GetGraphicsCaps() = profile;
}

ScopedGfxDeviceCaps::~ScopedGfxDeviceCaps()
{
    GetGraphicsCaps() = *m_Saved;
}

GfxDeviceCaps& ScopedGfxDeviceCaps::Get()
{
    return GetGraphicsCaps();
}

ScopedCurrentTestDevice::ScopedCurrentTestDevice()
    : m_Device(std::make_unique<TestGfxDevice>())
    , m_PreviousCurrent(GetUncheckedGfxDevice())
    , m_PreviousReal(nullptr)
{
    // The real device answers the current one while none is registered; keep only a registration.
    if (m_PreviousCurrent != nullptr && &GetRealGfxDevice() != m_PreviousCurrent)
    {
        m_PreviousReal = &GetRealGfxDevice();
    }
    // With no real device registered, GetRealGfxDevice answers the current one, so both lookups
    // now lead to the test device.
    SetRealGfxDevice(nullptr);
    SetGfxDevice(m_Device.get());
}

// m_Device is destroyed after this body has run, so the test device is no longer current by the
// time it is deleted.
ScopedCurrentTestDevice::~ScopedCurrentTestDevice()
{
    SetGfxDevice(m_PreviousCurrent);
    SetRealGfxDevice(m_PreviousReal);
}

ScopedReportCapture::ScopedReportCapture()
    : m_Outer(g_Capture)
{
    g_Capture = this;
    SetPreFormatHook(&CapturePreFormat);
    SetConsoleHook(&CaptureConsole);
}

ScopedReportCapture::~ScopedReportCapture()
{
    // Capturing goes back to the outer scope, and the hooks stay installed as long as there is
    // one.
    g_Capture = m_Outer;
    if (g_Capture == nullptr)
    {
        SetPreFormatHook(nullptr);
        SetConsoleHook(nullptr);
    }
}

bool ScopedReportCapture::HasReport(const char* text, int32_t mode) const
{
    // Empty text is found in every report, so HasReport("", 2) asks only whether a report of mode
    // 2 arrived.
    return std::any_of(m_Reports.begin(), m_Reports.end(),
                       [&](const Report& report)
                       { return report.text.find(text) != std::string::npos && (mode == 0 || report.mode == mode); });
}

void ScopedReportCapture::Clear()
{
    m_Reports.clear();
    m_ConsoleLines.clear();
}

Vector4f TestShaderTextureSource::GetHDRDecodeValues(ColorSpace colorSpace) const
{
    return colorSpace == kLinearColorSpace ? hdrLinear : hdrGamma;
}

void TestShaderTextureSource::AddSlotUser(Prismark::TexEnv* slot)
{
    users.push_back(slot);
}

void TestShaderTextureSource::RemoveSlotUser(Prismark::TexEnv* slot)
{
    // Takes out one entry per call, so a slot added twice is still listed once afterwards. An
    // unknown slot changes nothing.
    const auto found = std::find(users.begin(), users.end(), slot);
    if (found == users.end())
    {
        return;
    }
    // The last user moves into the freed place.
    *found = users.back();
    users.pop_back();
}

void RegisterTestGfxDevice(int32_t rendererType)
{
    // The renderer type is a template argument of MakeTestDevice, which makes each creator a
    // function without parameters; that is why each type needs its own case.
    switch (rendererType)
    {
        case kGfxRendererOpenGLES20:
            RegisterRealGfxDeviceCreator(rendererType, &MakeTestDevice<kGfxRendererOpenGLES20>);
            break;
        case kGfxRendererOpenGLES30:
            RegisterRealGfxDeviceCreator(rendererType, &MakeTestDevice<kGfxRendererOpenGLES30>);
            break;
        case kGfxRendererMetal:
            RegisterRealGfxDeviceCreator(rendererType, &MakeTestDevice<kGfxRendererMetal>);
            break;
        default:
            // Refused (and reported) like any other creator for a type without a real device.
            RegisterRealGfxDeviceCreator(rendererType, nullptr);
            break;
    }
}
