#pragma once

#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"

#include <gtest/gtest.h>

#include <memory>

class HeadlessGLContext;

// The GL tests' set-up step: one headless 16 x 16 ES 3 context installed as the platform, with the
// contexts initialised and the function table built. The platform is uninstalled when it goes.
class GlesTestContext
{
public:
    static constexpr int kSize = 16;

    GlesTestContext();
    ~GlesTestContext();
    GlesTestContext(const GlesTestContext&) = delete;
    GlesTestContext& operator=(const GlesTestContext&) = delete;

    // None when no headless context could be made.
    HeadlessGLContext* Get() const { return m_Context.get(); }

    const GlesTableCaps& GetCaps() const { return m_Caps; }

private:
    std::unique_ptr<HeadlessGLContext> m_Context;
    GlesTableCaps m_Caps;
};

// A fixture for GL tests: the context step held for the suite, current on the test's thread.
class GlesTest : public ::testing::Test
{
protected:
    static constexpr int kSize = GlesTestContext::kSize;

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static std::unique_ptr<GlesTestContext> s_Setup;
    static HeadlessGLContext* s_Context;
    static GlesTableCaps s_Caps;
};
