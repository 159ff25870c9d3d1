/*
 * Builds the GL environment for a test suite: temporary folders, a file-system registry, a
 * headless context and a probed capability record. The suite creates it once and each test only
 * makes the context current again. Construction goes from folders to context to probe because each
 * step uses the ones before it, and teardown uninstalls the platform before freeing its context.
 */
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"

#include "Platform/GLContext/HeadlessGLContext.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GlesCapsProbe.h"
#include "Runtime/Testing/TestSetup.h"

#include <cstdlib>
#include <filesystem>

namespace
{
// Folders made once for the process and removed when it ends. Mesa reads its cache folder when a
// context is made, so the variable is set before the first one.
class GlesTestFolders final : public PlatformFolders
{
public:
    GlesTestFolders()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/vorla-gles-XXXXXX";
        // On failure m_Root stays empty, which tells the destructor that there is nothing to
        // remove.
        if (mkdtemp(pattern.data()) == nullptr)
        {
            return;
        }
        m_Root = pattern;
        m_Caches = m_Root + "/caches";
        std::filesystem::create_directories(m_Root + "/mesa");
        std::filesystem::create_directories(m_Caches);
        setenv("MESA_SHADER_CACHE_DIR", (m_Root + "/mesa").c_str(), 1);
    }

    ~GlesTestFolders() override
    {
        if (!m_Root.empty())
        {
            // The error_code overload keeps a failed removal from throwing out of the destructor.
            std::error_code ignored;
            std::filesystem::remove_all(m_Root, ignored);
        }
    }

    FileString GetApplicationBundlePath() const override { return FileString(m_Root.c_str()); }

    FileString GetUserDocumentsPath() const override { return FileString(); }

    FileString GetUserCachesPath() const override { return FileString(m_Caches.c_str()); }

    FileString GetHomePath() const override { return FileString(); }

    const std::string& Caches() const { return m_Caches; }

private:
    std::string m_Root;
    std::string m_Caches;
};

GlesTestFolders& GetGlesTestFolders()
{
    // Being static, the folders outlast every suite's context and are shared by them all.
    static GlesTestFolders folders;
    return folders;
}
} // namespace

GlesTestContext::GlesTestContext(int width, int height)
{
    SetPlatformFolders(&GetGlesTestFolders());
    m_FileSystem = std::make_unique<TestSetup::FileSystem>();
    m_Context = HeadlessGLContext::Create(width, height);
    // A failed creation is not reported here; Get() then returns null and GlesTest::SetUp fails
    // each test with a message.
    if (m_Context != nullptr)
    {
        SetGLESPlatform(m_Context.get());
        InitializeGLESContexts(3);
        ProbeES3();
    }
}

const std::string& GlesTestContext::CachesFolder()
{
    return GetGlesTestFolders().Caches();
}

void GlesTestContext::ProbeES3()
{
    // The driver summary the probe prints is the same every time; the tests that look at it probe
    // themselves.
    testing::internal::CaptureStdout();
    GetGraphicsCaps() = GfxDeviceCaps();
    // The table comes before the probe, which queries GL through it. The record is reset first so
    // that values from an earlier probe do not linger.
    InitGlesFunctionTable(kGlesRendererES30, GetGraphicsCaps());
    ProbeCapsGLES30(GetGraphicsCaps());
    (void)testing::internal::GetCapturedStdout();
}

GlesTestContext::~GlesTestContext()
{
    SetGLESPlatform(nullptr);
    m_Context.reset();
    m_FileSystem.reset();
    SetPlatformFolders(nullptr);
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
