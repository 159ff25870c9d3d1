#pragma once

#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"

#include <gtest/gtest.h>

#include <memory>

class HeadlessGLContext;

// A fixture for GL tests: one headless 16 x 16 ES 3 context for the suite, installed as the platform,
// current on the test's thread, with the function table built.
class GlesTest : public ::testing::Test
{
protected:
    static constexpr int kSize = 16;

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static std::unique_ptr<HeadlessGLContext> s_Context;
    static GlesTableCaps s_Caps;
};
