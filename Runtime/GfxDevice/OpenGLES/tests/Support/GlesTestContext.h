#pragma once

#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class HeadlessGLContext;

namespace TestSetup
{
class FileSystem;
}

// The GL tests' set-up step: one headless ES 3 context (16 x 16 unless asked otherwise) installed as
// the platform, with the contexts initialised, the function table built and the capability record
// probed for OpenGL ES 3.0. The platform is uninstalled when it goes. Mesa's own shader cache and the
// application's caches folder (where the program binary cache lives) are temporary folders of the
// process, so no test writes under the user's home. A file-system registry exists while it lives.
class GlesTestContext
{
public:
    static constexpr int kSize = 16;

    explicit GlesTestContext(int width = kSize, int height = kSize);
    ~GlesTestContext();
    GlesTestContext(const GlesTestContext&) = delete;
    GlesTestContext& operator=(const GlesTestContext&) = delete;

    // None when no headless context could be made.
    HeadlessGLContext* Get() const { return m_Context.get(); }

    // Starts the capability record afresh and builds the table and record for OpenGL ES 3.0 again, as
    // device creation does; for tests that probed something else. The context must be current.
    static void ProbeES3();

    // The temporary folder that stands for the user's caches folder while the step lives.
    static const std::string& CachesFolder();

private:
    // Probing starts the program binary cache, whose folder goes through the file-system registry.
    std::unique_ptr<TestSetup::FileSystem> m_FileSystem;
    std::unique_ptr<HeadlessGLContext> m_Context;
};

// Sets a capability (or any value) for a scope and puts the old value back.
template <typename T>
class ScopedGlesValue
{
public:
    ScopedGlesValue(T& field, T value)
        : m_Field(field)
        , m_Saved(field)
    {
        field = value;
    }

    ~ScopedGlesValue() { m_Field = m_Saved; }

    ScopedGlesValue(const ScopedGlesValue&) = delete;
    ScopedGlesValue& operator=(const ScopedGlesValue&) = delete;

private:
    T& m_Field;
    T m_Saved;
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

    // The probed record of the suite's context.
    static GfxDeviceCaps& Caps() { return GetGraphicsCaps(); }
};
