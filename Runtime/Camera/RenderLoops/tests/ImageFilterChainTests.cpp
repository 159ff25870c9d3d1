/*
 * Runs image effect chains and blits with filters that draw nothing and only record what they were
 * given. A test fills an ImageEffectChain, lets PrepareImageFilters take the pooled targets and
 * then runs the opaque stage, the final stage or both. RunImageFilterChain calls the recording
 * filter, which appends to one shared list, and the test compares that list with the chain's
 * targets. TakenNow tells how many pooled buffers are still out, so each path can be checked for
 * giving its targets back. Preparing has to come before running, and the opaque stage before the
 * final one.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ImageFilterChain.h"
#include "Runtime/Camera/RenderLoops/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/tests/RenderTargetDeviceTest.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// What one filter saw: its source and destination, whether the source was a high-range texture,
// and the depth surface a switch to its destination would bind.
struct FilterCall
{
    int tag;
    RenderTexture* source;
    RenderTexture* destination;
    bool sourceHDR;
    RenderSurfaceRef destinationDepth;
};

// Global because a filter is a plain function pointer and can carry no state of its own. It is
// emptied for each test, and again by tests that run several chains.
std::vector<FilterCall> g_Calls;
// Filters are told apart by their target pointer: the tag is its address offset.
int g_TargetTags[8] = {0, 1, 2, 3, 4, 5, 6, 7};

// The result is only an address to carry a number through the chain and must never be used as an
// Object. The tag has to be from 0 to 7, the size of the array.
Object* Tag(int tag)
{
    return reinterpret_cast<Object*>(&g_TargetTags[tag]);
}

// Stands in for a real filter. The tag comes back by pointer subtraction: Tag(3) points three ints
// into the array, so the difference is 3. A null destination means the back buffer.
void RecordFilter(Object* target, Object* source, Object* destination)
{
    auto* from = static_cast<RenderTexture*>(source);
    auto* to = static_cast<RenderTexture*>(destination);
    RenderSurfaceRef color = nullptr;
    RenderSurfaceRef depth = nullptr;
    // Asked while the filter runs, because the answer depends on the running chain: a destination
    // may be given the chain source's depth, which it no longer gets once the chain has ended.
    ImageFilters::GetTargetSurfaces(to, color, depth);
    // The range is noted now, not read from the pointer later, since the texture may go back to
    // the pool as soon as the filter returns.
    g_Calls.push_back(FilterCall{int(reinterpret_cast<int*>(target) - g_TargetTags), from, to,
                                 from != nullptr && from->GetColorFormat() == GetGfxDevice().GetDefaultHDRRTFormat(),
                                 depth});
}

// The order of the flags differs from the structure's, where the low-range flag comes before the
// opaque one.
CameraImageEffect Filter(int tag, bool opaque, bool toLDR = false)
{
    return CameraImageEffect{Tag(tag), &RecordFilter, toLDR, opaque};
}

class ImageFilterChainTest : public RenderTargetDeviceTest
{
protected:
    ImageFilterChainTest() { g_Calls.clear(); }

    // The missing-support error is reported once and then held back. Without the reset, a later
    // test that expects it would not see it.
    ~ImageFilterChainTest() override { ImageFilters::ResetImageFilterError(); }
};

TEST_F(ImageFilterChainTest, OnlyFinalFiltersDrawFromTheFirstTargetToTheDestination)
{
    ImageEffectChain chain;
    chain.finalEffects = {Filter(1, false), Filter(2, false)};
    // The second argument forces targets even without filters, and the third asks for high-range
    // ones.
    RenderTexture* cameraTarget = ImageFilters::PrepareImageFilters(chain, true, false, 1);
    ASSERT_NE(cameraTarget, nullptr);
    EXPECT_EQ(cameraTarget, chain.firstTarget);
    EXPECT_EQ(std::string(cameraTarget->GetName()), "ImageEffects Temp");
    // The camera renders its scene into the first target, so that one needs depth. The second only
    // receives filter output and has none.
    EXPECT_EQ(cameraTarget->GetDepthFormat(), 2);
    EXPECT_EQ(chain.secondTarget->GetDepthFormat(), 0);
    EXPECT_EQ(cameraTarget->GetWidth(), 64);
    EXPECT_EQ(cameraTarget->GetHeight(), 32);
    EXPECT_EQ(ImageFilters::GetCameraTarget(chain, false), chain.firstTarget);
    EXPECT_EQ(TakenNow(), 2u);

    // The fourth argument picks the stage: false runs the final filters, true the opaque ones.
    ImageFilters::RunImageFilterChain(chain, nullptr, true, false, false, false);
    ASSERT_EQ(g_Calls.size(), 2u);
    EXPECT_EQ(g_Calls[0].tag, 1);
    EXPECT_EQ(g_Calls[0].source, cameraTarget);
    // A filter cannot read and write the same texture, so the first one writes to another
    // temporary. The second reads that one and writes to the chain's destination, here null for
    // the back buffer.
    ASSERT_NE(g_Calls[0].destination, nullptr);
    EXPECT_NE(g_Calls[0].destination, cameraTarget);
    EXPECT_EQ(g_Calls[1].tag, 2);
    EXPECT_EQ(g_Calls[1].source, g_Calls[0].destination);
    EXPECT_EQ(g_Calls[1].destination, nullptr);
    // After the final stage both targets and the spare are back in the pool.
    EXPECT_EQ(chain.firstTarget, nullptr);
    EXPECT_EQ(chain.secondTarget, nullptr);
    EXPECT_EQ(TakenNow(), 0u);
}

TEST_F(ImageFilterChainTest, OpaqueStageWritesIntoTheDestinationOrTheSecondTarget)
{
    // Taken from the same pool as the chain's targets, so it counts as one in TakenNow until the
    // end of the test.
    RenderTexture* destination = GetRenderBufferManager().GetTempBuffer(64, 32, 0, 0, 0, 1, 1);

    struct Case
    {
        const char* what;
        bool withFinal;
        bool intermediate;
        bool intoSecond;
    };

    // The opaque output may go straight to the destination only if nothing follows. A final filter
    // or a forced intermediate sends it to the second target, from which the final stage goes on.
    const Case cases[] = {
        {"only opaque, no intermediate", false, false, false},
        {"only opaque, intermediate", false, true, true},
        {"opaque and final", true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The intermediate copy of an empty final stage finds no copy shader here.
        ScopedReportCapture reports;
        g_Calls.clear();
        ImageEffectChain chain;
        chain.opaqueEffects = {Filter(1, true)};
        if (c.withFinal)
        {
            chain.finalEffects = {Filter(2, false)};
        }
        ImageFilters::PrepareImageFilters(chain, c.intermediate, false, 1);
        // Saved before running, because the final stage clears the chain's pointers.
        RenderTexture* second = chain.secondTarget;
        ImageFilters::RunImageFilterChain(chain, destination, c.intermediate, true, false, false);
        ASSERT_EQ(g_Calls.size(), 1u);
        EXPECT_EQ(g_Calls[0].source, chain.firstTarget);
        EXPECT_EQ(g_Calls[0].destination, c.intoSecond ? second : destination);
        // After the opaque stage the camera's target is wherever that stage wrote, so later
        // drawing lands on top of the filtered image and not in the first target.
        EXPECT_EQ(ImageFilters::GetCameraTarget(chain, true), c.intoSecond ? second : destination);
        // The final stage reads what the opaque stage wrote when it wrote into the second target.
        ImageFilters::RunImageFilterChain(chain, destination, c.intermediate, false, false, false);
        if (c.withFinal)
        {
            ASSERT_EQ(g_Calls.size(), 2u);
            EXPECT_EQ(g_Calls[1].source, second);
            EXPECT_EQ(g_Calls[1].destination, destination);
        }
        // Only the destination taken at the top is still out; the chain has returned its own
        // targets in all three cases.
        EXPECT_EQ(TakenNow(), 1u);
    }
    GetRenderBufferManager().ReleaseTempBuffer(destination);
}

TEST_F(ImageFilterChainTest, FiltersAfterTheTransformToLowRangeSeeLowRange)
{
    // Were the two formats the same, the recorded range flag could not tell them apart and the
    // checks below would prove nothing.
    ASSERT_NE(GetGfxDevice().GetDefaultHDRRTFormat(), GetGfxDevice().GetDefaultRTFormat());
    ImageEffectChain chain;
    // Filter 2 makes the change, so it still reads high range itself, and filters 3 and 4 read low
    // range.
    chain.finalEffects = {Filter(1, false), Filter(2, false, true), Filter(3, false), Filter(4, false)};
    ImageFilters::PrepareImageFilters(chain, false, true, 1);
    RenderTexture* first = chain.firstTarget;
    ImageFilters::RunImageFilterChain(chain, nullptr, false, false, false, true);
    ASSERT_EQ(g_Calls.size(), 4u);
    EXPECT_TRUE(g_Calls[0].sourceHDR);
    EXPECT_TRUE(g_Calls[1].sourceHDR);
    EXPECT_FALSE(g_Calls[2].sourceHDR);
    EXPECT_FALSE(g_Calls[3].sourceHDR);
    // The transforming filter's high-range source went back to the pool before the next filter ran,
    // so the next filter's spare is not the old high-range texture.
    EXPECT_NE(g_Calls[2].destination, g_Calls[1].source);
    // The second filter reads what the first one wrote, not the camera's target.
    EXPECT_NE(g_Calls[1].source, first);
    EXPECT_EQ(TakenNow(), 0u);
}

TEST_F(ImageFilterChainTest, ChainDestinationOfTheSourceSizeKeepsTheSourceDepth)
{
    // The chain's source is 64 by 32. This destination matches it, while the next one, 32 by 16,
    // does not and so keeps its own depth.
    RenderTexture* destination = GetRenderBufferManager().GetTempBuffer(64, 32, 0, 0, 0, 1, 1);
    RenderTexture* smaller = GetRenderBufferManager().GetTempBuffer(32, 16, 0, 0, 0, 1, 1);
    for (RenderTexture* target : {destination, smaller})
    {
        g_Calls.clear();
        ImageEffectChain chain;
        chain.finalEffects = {Filter(1, false)};
        ImageFilters::PrepareImageFilters(chain, false, false, 1);
        RenderTexture* source = chain.firstTarget;
        // Surfaces are compared by pointer, so the source is created before the run that is to
        // hand out its depth.
        source->Create();
        ImageFilters::RunImageFilterChain(chain, target, false, false, false, false);
        ASSERT_EQ(g_Calls.size(), 1u);
        target->Create();
        EXPECT_EQ(g_Calls[0].destinationDepth,
                  target == destination ? source->GetDepthSurface() : target->GetDepthSurface());
    }
    // Outside a chain a texture binds its own surfaces.
    RenderSurfaceRef color = nullptr;
    RenderSurfaceRef depth = nullptr;
    ImageFilters::GetTargetSurfaces(destination, color, depth);
    EXPECT_EQ(color, destination->GetColorSurface());
    EXPECT_EQ(depth, destination->GetDepthSurface());
    // A null texture stands for the screen and gives the back buffer's surfaces.
    ImageFilters::GetTargetSurfaces(nullptr, color, depth);
    EXPECT_EQ(color, m_BackColor);
    EXPECT_EQ(depth, m_BackDepth);
    GetRenderBufferManager().ReleaseTempBuffer(destination);
    GetRenderBufferManager().ReleaseTempBuffer(smaller);
}

TEST_F(ImageFilterChainTest, NestedChainRestoresTheOuterState)
{
    // A filter of the outer chain runs a whole chain of its own before the outer look-up is asked.
    static ImageEffectChain* inner = nullptr;
    // The static pointer lets the lambda below reach the inner chain without a capture; a lambda
    // with captures would not convert to the function pointer a filter needs.
    ImageEffectChain innerChain;
    innerChain.finalEffects = {Filter(2, false)};
    inner = &innerChain;
    CameraImageEffect outerFilter{Tag(1),
                                  [](Object* target, Object* source, Object* destination)
                                  {
                                      // The inner chain prepares, runs and returns its targets
                                      // before the outer filter is recorded. If it left the chain
                                      // state cleared, the look-up in RecordFilter would give the
                                      // destination's own depth.
                                      ImageFilters::PrepareImageFilters(*inner, false, false, 1);
                                      ImageFilters::RunImageFilterChain(*inner, nullptr, false, false, false, false);
                                      RecordFilter(target, source, destination);
                                  },
                                  false, false};
    RenderTexture* destination = GetRenderBufferManager().GetTempBuffer(64, 32, 0, 0, 0, 1, 1);
    ImageEffectChain chain;
    chain.finalEffects = {outerFilter};
    ImageFilters::PrepareImageFilters(chain, false, false, 1);
    RenderTexture* source = chain.firstTarget;
    source->Create();
    ImageFilters::RunImageFilterChain(chain, destination, false, false, false, false);
    ASSERT_EQ(g_Calls.size(), 2u);
    // The inner filter recorded itself first, so the outer one is the second entry.
    EXPECT_EQ(g_Calls[1].tag, 1);
    EXPECT_EQ(g_Calls[1].destinationDepth, source->GetDepthSurface());
    GetRenderBufferManager().ReleaseTempBuffer(destination);
    EXPECT_EQ(TakenNow(), 0u);
}

TEST_F(ImageFilterChainTest, WithoutRenderTexturesFiltersAreSkippedWithOneError)
{
    // With this capability at 0 the chain cannot have targets of the screen's size.
    m_Caps.Get().npotRenderTextureLevel = 0;
    ScopedReportCapture reports;
    // Three frames fail in the same way but may report only once. Running the chain after a failed
    // preparation has to be harmless and call no filter.
    for (int frame = 0; frame < 3; ++frame)
    {
        ImageEffectChain chain;
        chain.finalEffects = {Filter(1, false)};
        EXPECT_EQ(ImageFilters::PrepareImageFilters(chain, false, false, 1), nullptr);
        ImageFilters::RunImageFilterChain(chain, nullptr, false, false, false, false);
    }
    EXPECT_TRUE(g_Calls.empty());
    int errors = 0;
    for (const auto& report : reports.GetReports())
    {
        // The comparison adds 1 for a report with this text and 0 for others, so unrelated reports
        // do not disturb the count.
        errors += report.text.find("can't use image filters (npot-RT are not supported or RT are disabled "
                                   "completely)") != std::string::npos;
    }
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(TakenNow(), 0u);
}

TEST_F(ImageFilterChainTest, NoFiltersTakeNoTargetsUnlessForced)
{
    ImageEffectChain chain;
    EXPECT_EQ(ImageFilters::PrepareImageFilters(chain, false, false, 1), nullptr);
    EXPECT_EQ(TakenNow(), 0u);
    // A forced chain without filters still copies the camera's image through to the destination.
    EXPECT_NE(ImageFilters::PrepareImageFilters(chain, true, false, 1), nullptr);
    EXPECT_EQ(TakenNow(), 2u);
    // Preparing the same chain again without force gives back the two targets it still held;
    // otherwise they would stay taken.
    ImageFilters::PrepareImageFilters(chain, false, false, 1);
    EXPECT_EQ(TakenNow(), 0u);
}

TEST_F(ImageFilterChainTest, BlitWithOnlyADestinationCopiesTheCameraRectClipped)
{
    // The camera covers the upper right quarter of this window, so its rectangle starts at 32, 16
    // and is 32 by 16.
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 64.0f, 32.0f));
    Vorla::GameObject& object = CreateGameObjectWithComponents("BlitCamera", "Transform", "Camera", nullptr);
    auto* camera = dynamic_cast<Camera*>(object.FindComponentOfExactClass(Camera::kClassID));
    camera->SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 0.5f, 0.5f));
    RenderTexture* destination = GetRenderBufferManager().GetTempBuffer(16, 64, 0, 0, 0, 1, 1);
    destination->Create();

    GetRenderManager().SetCurrentCameraID(camera->GetInstanceID());
    m_Device->ClearCallLog();
    ImageFilters::Blit(nullptr, destination);
    GetRenderManager().SetCurrentCameraID(0);
    // With no current camera there is no rectangle to clip to, so the copy starts at 0, 0 and
    // takes the destination's full 16 by 64.
    ImageFilters::Blit(nullptr, destination);
    EXPECT_EQ(m_Device->CountCalls("GrabIntoRenderTexture"), 2);
    std::vector<std::string> grabs;
    for (const std::string& line : m_Device->GetCallLog())
    {
        // A search limited to position 0 is a test for the beginning of the line.
        if (line.rfind("GrabIntoRenderTexture", 0) == 0)
        {
            grabs.push_back(line);
        }
    }
    ASSERT_EQ(grabs.size(), 2u);
    // The width is cut from the camera's 32 to the destination's 16, and the height stays at the
    // camera's 16 since the destination is taller.
    EXPECT_EQ(grabs[0], "GrabIntoRenderTexture 32 16 16 16");
    EXPECT_EQ(grabs[1], "GrabIntoRenderTexture 0 0 16 64");
    GetRenderBufferManager().ReleaseTempBuffer(destination);
    DestroyGameObject(object);
}

TEST_F(ImageFilterChainTest, TheBlitMaterialIsMadeAgainFromTheShaderFoundOnceItsOwnShaderIsGone)
{
    Prismark::InitializeGlobals();
    GameManager* previousMapper = GetManagerBySlot(kScriptMapperSlot);
    auto* mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
    SetManagerBySlot(kScriptMapperSlot, mapper);
    // Used twice, so that the second shader answers to the same name as the deleted one.
    const auto addBlitShader = [&]
    {
        auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        shader->SetScript(EngineString("Shader \"Hidden/BlitCopy\" { SubShader { Pass { } } }"));
        mapper->AddShader(shader->GetInstanceID(), EngineString("Hidden/BlitCopy"));
        return shader;
    };
    Shader* first = nullptr;
    Material* material = nullptr;
    // Without built-in resources the error shader's look-up reports itself.
    CaptureReports(
        [&]
        {
            // The shader has to be registered before the look-up, which finds it by name.
            first = addBlitShader();
            material = ImageFilters::GetBlitCopyMaterial();
        });
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetShader(), first);
    // A second request returns the kept material as long as its shader is alive.
    EXPECT_EQ(ImageFilters::GetBlitCopyMaterial(), material);

    // An unload of every object takes the shader and leaves the kept material on the error shader.
    DeleteObjectNow(first);
    Shader* second = nullptr;
    Material* again = nullptr;
    CaptureReports(
        [&]
        {
            second = addBlitShader();
            again = ImageFilters::GetBlitCopyMaterial();
        });
    ASSERT_NE(again, nullptr);
    // Only the shader is compared. The first material pointer is not used again, as the material
    // may have been replaced.
    EXPECT_EQ(again->GetShader(), second);

    // The kept material is released while its shader still exists, and the slot gets its old
    // mapper back before this one is deleted.
    ImageFilters::ReleaseBlitCopyMaterial();
    SetManagerBySlot(kScriptMapperSlot, previousMapper);
    DeleteObjectNow(mapper);
    DeleteObjectNow(second);
    Shader::CleanupPrismark();
}
} // namespace
