#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"

#include "Platform/GLContext/HeadlessGLContext.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GlesCapsProbe.h"

GlesTestContext::GlesTestContext(int width, int height)
    : m_Context(HeadlessGLContext::Create(width, height))
{
    if (m_Context != nullptr)
    {
        SetGLESPlatform(m_Context.get());
        InitializeGLESContexts(3);
        ProbeES3();
    }
}

void GlesTestContext::ProbeES3()
{
    // The driver summary the probe prints is the same every time; the tests that look at it probe
    // themselves.
    testing::internal::CaptureStdout();
    GetGraphicsCaps() = GfxDeviceCaps();
    InitGlesFunctionTable(kGlesRendererES30, GetGraphicsCaps());
    ProbeCapsGLES30(GetGraphicsCaps());
    (void)testing::internal::GetCapturedStdout();
}

GlesTestContext::~GlesTestContext()
{
    SetGLESPlatform(nullptr);
}

std::unique_ptr<GlesTestContext> GlesTest::s_Setup;
HeadlessGLContext* GlesTest::s_Context = nullptr;

void GlesTest::SetUpTestSuite()
{
    s_Setup = std::make_unique<GlesTestContext>();
    s_Context = s_Setup->Get();
}

void GlesTest::TearDownTestSuite()
{
    s_Context = nullptr;
    s_Setup.reset();
}

void GlesTest::SetUp()
{
    ASSERT_NE(s_Context, nullptr) << "no headless GL context";
    ASSERT_TRUE(MakeGLESContextCurrent());
}
