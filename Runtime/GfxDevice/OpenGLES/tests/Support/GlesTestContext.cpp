#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"

#include "Platform/GLContext/HeadlessGLContext.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"

std::unique_ptr<HeadlessGLContext> GlesTest::s_Context;
GlesTableCaps GlesTest::s_Caps;

void GlesTest::SetUpTestSuite()
{
    s_Context = HeadlessGLContext::Create(kSize, kSize);
    if (s_Context != nullptr)
    {
        SetGLESPlatform(s_Context.get());
        InitializeGLESContexts(3);
        InitGlesFunctionTable(kGlesRendererES30, s_Caps);
    }
}

void GlesTest::TearDownTestSuite()
{
    SetGLESPlatform(nullptr);
    s_Context.reset();
}

void GlesTest::SetUp()
{
    ASSERT_NE(s_Context, nullptr) << "no headless GL context";
    ASSERT_TRUE(MakeGLESContextCurrent());
}
