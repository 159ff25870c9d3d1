/*
 * Connects the Metal layer to the CPU recording device by supplying the shell services that the
 * layer calls back into. The constructor makes the device, queue and two back-buffer surfaces,
 * then installs callbacks that hand these out or count calls. PrepareFrame and TeardownFrame
 * bracket one frame, and the frame number travels with the command buffer to its completion
 * handler.
 */
#include "Platform/Metal/RecordingMetalShell.h"

using namespace MetalApi;

namespace RecordingMetal
{
// The service lambdas capture nothing and reach their shell through this pointer, so the most
// recently constructed shell answers them.
TestMetalShell* TestMetalShell::s_Current = nullptr;

TestMetalShell::TestMetalShell(int width, int height)
    : m_Device(new RecordingDevice)
    , m_Width(width)
    , m_Height(height)
{
    m_Queue = m_Device->NewCommandQueue();
    s_Current = this;

    TextureDescriptor colorDesc;
    colorDesc.pixelFormat = kPixelFormatBGRA8Unorm;
    colorDesc.width = uint32_t(width);
    colorDesc.height = uint32_t(height);
    m_Color.width = width;
    m_Color.height = height;
    m_Color.colorSurface = true;
    m_Color.backBuffer = true;
    m_Color.primaryTexture = m_Device->NewTextureWithDescriptor(colorDesc);
    // Copied from the colour descriptor so both surfaces keep the same size; only the format
    // differs.
    TextureDescriptor depthDesc = colorDesc;
    depthDesc.pixelFormat = kPixelFormatDepth32Float;
    m_Depth.width = width;
    m_Depth.height = height;
    m_Depth.colorSurface = false;
    m_Depth.backBuffer = true;
    m_Depth.primaryTexture = m_Device->NewTextureWithDescriptor(depthDesc);

    MetalShellServices services;
    services.getShellMetalDevice = []
    {
        return static_cast<Device*>(s_Current->m_Device);
    };
    services.getMainCommandQueue = []
    {
        return s_Current->m_Queue;
    };
    services.getMetalFrameworkBundle = []
    {
        return static_cast<const Bundle*>(&s_Current->m_Bundle);
    };
    services.requestTargetResolution = [](int* w, int* h)
    {
        *w = s_Current->m_Width;
        *h = s_Current->m_Height;
    };
    services.startFrameRenderingOnDisplays = []
    {
        ++s_Current->m_StartFrameRendering;
        MetalSetBackBufferSurfaces(&s_Current->m_Color, &s_Current->m_Depth);
    };
    services.isSystem81OrLater = []
    {
        return s_Current->IsSystem81OrLater();
    };
    services.drawClear = [](uint32_t, const float*, float, int32_t)
    {
        ++s_Current->m_ClearDraws;
    };
    services.present = []
    {
        ++s_Current->m_Presents;
    };
    SetMetalShellServices(services);
}

TestMetalShell::~TestMetalShell()
{
    // Drained first, so pending completion handlers finish while the device, queue and textures
    // still exist.
    m_Device->DrainCompletions();
    SetMetalShellServices(MetalShellServices{});
    ReleaseAndClear(m_Color.primaryTexture);
    ReleaseAndClear(m_Depth.primaryTexture);
    m_Queue->Release();
    m_Device->Release();
    // A shell constructed later may have taken the pointer over; it must then stay set.
    if (s_Current == this)
    {
        s_Current = nullptr;
    }
}

void TestMetalShell::SetSystemVersion(int major, int minor)
{
    m_VersionMajor = major;
    m_VersionMinor = minor;
}

bool TestMetalShell::IsSystem81OrLater() const
{
    // 8.0 gives false; 8.1 and 9.0 give true.
    return m_VersionMajor > 8 || (m_VersionMajor == 8 && m_VersionMinor >= 1);
}

int32_t TestMetalShell::PrepareFrame()
{
    const int32_t frame = ++m_FrameCounter;
    MetalStartFrame(&m_Color, &m_Depth, frame);
    return frame;
}

void TestMetalShell::TeardownFrame()
{
    CommandBuffer* buffer = MetalTakeCommandBuffer();
    // Without a command buffer nothing is presented and no completion is registered for this
    // frame.
    if (buffer == nullptr)
    {
        return;
    }
    buffer->PresentDrawable(m_Color.primaryTexture);
    // Copied by value because the handler runs later on the completion thread, when m_FrameCounter
    // may have advanced.
    const int32_t frame = m_FrameCounter;
    buffer->AddCompletedHandler([frame](CommandBuffer*) { MetalFrameCompleted(frame); });
    buffer->Commit();
    buffer->Release();
}
} // namespace RecordingMetal
