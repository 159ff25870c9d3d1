/*
 * Runs grab passes against a fake camera and a fake texture pool, so that sizes, copies, bindings
 * and returned textures can be checked without a renderer. GrabFixture installs both fakes, and
 * ApplyPass on a pass made by Grab then reaches them through the installed pointers. The textures
 * that grabs hold on to are shared state outside the fixture, so it is reset on the way in and
 * released on the way out.
 */
#include "Runtime/Shaders/GrabPass.h"
#include "Runtime/Shaders/Properties/tests/PropertyIdsHandedOutAnew.h"
#include "Runtime/Shaders/tests/RuntimeShaderTestBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ShaderTestBuilder;

namespace
{
class FakeGrabCamera : public Prismark::GrabCameraSource
{
public:
    // The view is filled in even when the answer is false, so a caller has to go by the return
    // value.
    bool GetCurrentCamera(View& out) const override
    {
        out = view;
        return rendering;
    }

    View view;
    bool rendering = true;
};

// Textures are numbered from 1 as the pool hands them out; every call is counted.
class FakeGrabTextures : public Prismark::GrabRenderTextures
{
public:
    struct Taken
    {
        int32_t width, height, depth, format, antiAliasing;
    };

    // With the width left at 0 this answers false, and the grab takes its size from the camera's
    // pixel rectangle instead.
    bool GetActiveRenderTextureSize(int32_t& width, int32_t& height) const override
    {
        width = activeWidth;
        height = activeHeight;
        return activeWidth > 0;
    }

    RenderTexture* GetTemporary(int32_t width, int32_t height, int32_t depth, int32_t format, uint32_t, int32_t,
                                int32_t antiAliasing) override
    {
        // An empty pool answers before anything is recorded, so taken and outstanding stay as they
        // were.
        if (empty)
        {
            return nullptr;
        }
        taken.push_back(Taken{width, height, depth, format, antiAliasing});
        ++outstanding;
        // The number is the list's size after the push, so the first texture is 1 and no handed
        // out texture equals the null pointer.
        return Texture(int32_t(taken.size()));
    }

    void ReleaseTemporary(RenderTexture*) override { --outstanding; }

    void SetName(RenderTexture*, const char* name) override { names.emplace_back(name); }

    void CopyFromCurrentTarget(RenderTexture* texture, const int32_t rect[4]) override
    {
        copies.push_back(Number(texture));
        lastRect.assign(rect, rect + 4);
    }

    void UpdateTexelSizeFlip(RenderTexture*, int32_t) override { ++flips; }

    void SetFilterMode(RenderTexture*, int32_t mode) override { lastFilter = mode; }

    void SetGlobalTexture(FastPropertyName name, RenderTexture* texture) override
    {
        bound.emplace_back(std::string(name.GetName()) + "=" + std::to_string(Number(texture)));
    }

    // The pointer is a bare number in disguise and must not be dereferenced; the fakes only turn
    // it back into its number.
    static RenderTexture* Texture(int32_t number) { return reinterpret_cast<RenderTexture*>(intptr_t(number)); }

    static int32_t Number(RenderTexture* texture) { return int32_t(reinterpret_cast<intptr_t>(texture)); }

    int32_t activeWidth = 0;
    int32_t activeHeight = 0;
    bool empty = false;
    std::vector<Taken> taken;
    int outstanding = 0;
    std::vector<std::string> names;
    std::vector<int32_t> copies;
    std::vector<int32_t> lastRect;
    int flips = 0;
    int lastFilter = -1;
    std::vector<std::string> bound;
};

struct GrabFixture
{
    GrabFixture()
    {
        // Textures remembered from an earlier test belong to fakes that are gone, so they are
        // forgotten here and not given back to the new pool.
        ResetGrabTextures();
        // The fractions show the rounding: 99.6 by 50.4 becomes 100 by 50, and the viewport 10.5,
        // 0.4, 20.2, 30.5 becomes 11, 0, 20, 31.
        camera.view.pixelRect = Rectf(0.0f, 0.0f, 99.6f, 50.4f);
        camera.view.viewport = Rectf(10.5f, 0.4f, 20.2f, 30.5f);
        Prismark::SetGrabCameraSource(&camera);
        Prismark::SetGrabRenderTextures(&textures);
    }

    ~GrabFixture()
    {
        // The release comes while the fakes are still installed, since it returns textures through
        // them. The pointers are cleared afterwards because both fakes die with the fixture.
        ReleaseGrabTextures();
        Prismark::SetGrabCameraSource(nullptr);
        Prismark::SetGrabRenderTextures(nullptr);
    }

    // A null name leaves the pass's texture name unset, which makes it an unnamed grab. The
    // fixture keeps the pass and releases it.
    Prismark::Pass* Grab(const char* name)
    {
        Prismark::Pass* pass = MakePass(Prismark::kPassGrab);
        if (name != nullptr)
        {
            pass->grabTextureName = FastPropertyName(name);
        }
        passes.push_back(pass);
        return pass;
    }

    FakeGrabCamera camera;
    FakeGrabTextures textures;
    std::vector<Prismark::Pass*> passes;

    // Declared after passes, so it is destroyed before the list it refers to. The fixture's
    // destructor body has run by then, so the passes outlive the release of the grabbed textures.
    struct Releaser
    {
        std::vector<Prismark::Pass*>& passes;

        ~Releaser()
        {
            for (Prismark::Pass* pass : passes)
            {
                pass->Release();
            }
        }
    } releaser{passes};
};
} // namespace

TEST(GrabPass, NamedGrabsCopyOnceAFrameUnnamedOnesEachTime)
{
    GrabFixture fixture;
    Prismark::Pass* first = fixture.Grab("_TestBackground");
    Prismark::Pass* second = fixture.Grab("_TestBackground");
    Prismark::Pass* unnamed = fixture.Grab(nullptr);

    EXPECT_EQ(first->ApplyPass(0, nullptr, nullptr, nullptr), nullptr);
    second->ApplyPass(0, nullptr, nullptr, nullptr);
    // The second pass has the same name, so it binds texture 1 again without a copy of its own.
    EXPECT_EQ(fixture.textures.copies, std::vector<int32_t>{1});
    EXPECT_EQ(fixture.textures.bound, (std::vector<std::string>{"_TestBackground=1", "_TestBackground=1"}));

    unnamed->ApplyPass(0, nullptr, nullptr, nullptr);
    unnamed->ApplyPass(0, nullptr, nullptr, nullptr);
    // Unnamed grabs share nothing, not even between two calls of one pass: they take textures 2
    // and 3.
    EXPECT_EQ(fixture.textures.copies, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(fixture.textures.bound.back(), "_GrabTexture=3");
    EXPECT_EQ(fixture.textures.flips, 3);
    // The second unnamed grab gave its earlier texture back.
    EXPECT_EQ(fixture.textures.outstanding, 2);

    // Each texture: the camera's rounded size, default format, named, filtered bilinearly; the copy
    // covers the rounded viewport.
    ASSERT_EQ(fixture.textures.taken.size(), 3u);
    const FakeGrabTextures::Taken& taken = fixture.textures.taken[0];
    EXPECT_EQ(taken.width, 100);
    EXPECT_EQ(taken.height, 50);
    EXPECT_EQ(taken.depth, 2);
    EXPECT_EQ(taken.format, 7);
    EXPECT_EQ(taken.antiAliasing, 1);
    EXPECT_EQ(fixture.textures.names, (std::vector<std::string>(3, "GrabPass Temp")));
    EXPECT_EQ(fixture.textures.lastFilter, 1);
    EXPECT_EQ(fixture.textures.lastRect, (std::vector<int32_t>{11, 0, 20, 31}));

    ReleaseGrabTextures();
    EXPECT_EQ(fixture.textures.outstanding, 0);
    // A new frame grabs the named texture again.
    first->ApplyPass(0, nullptr, nullptr, nullptr);
    EXPECT_EQ(fixture.textures.copies.size(), 4u);
}

TEST(GrabPass, SizeFormatAndAbsentCameraOrTexture)
{
    GrabFixture fixture;
    Prismark::Pass* pass = fixture.Grab(nullptr);
    // An active render texture's size wins over the camera's 100 by 50.
    fixture.textures.activeWidth = 64;
    fixture.textures.activeHeight = 32;
    fixture.camera.view.hdr = true;
    pass->ApplyPass(0, nullptr, nullptr, nullptr);
    ASSERT_EQ(fixture.textures.taken.size(), 1u);
    EXPECT_EQ(fixture.textures.taken[0].width, 64);
    EXPECT_EQ(fixture.textures.taken[0].height, 32);
    EXPECT_EQ(fixture.textures.taken[0].format, 9);

    fixture.camera.rendering = false;
    pass->ApplyPass(0, nullptr, nullptr, nullptr);
    // Without a rendering camera the pass ends before it asks the pool for a texture.
    EXPECT_EQ(fixture.textures.taken.size(), 1u);
    EXPECT_EQ(fixture.textures.copies.size(), 1u);

    fixture.camera.rendering = true;
    fixture.textures.empty = true;
    pass->ApplyPass(0, nullptr, nullptr, nullptr);
    // When the pool has nothing to give, the pass neither copies nor binds, so the counts of the
    // first grab stand.
    EXPECT_EQ(fixture.textures.copies.size(), 1u);
    EXPECT_EQ(fixture.textures.bound.size(), 1u);

    // Reset forgets the textures without giving them back.
    const int outstanding = fixture.textures.outstanding;
    ResetGrabTextures();
    ReleaseGrabTextures();
    EXPECT_EQ(fixture.textures.outstanding, outstanding);
}

TEST(GrabPass, TheUnnamedGrabsNameIsInternedAgainAfterTheNamesAreHandedOutAnew)
{
    const FastPropertyName before = Prismark::GetGrabTextureName();
    ASSERT_STREQ(before.GetName(), "_GrabTexture");
    // The id held in before now belongs to another name. A name id cached once and never renewed
    // would read as that other name in the checks below.
    HandKeptPropertyIdToAnotherName(before);
    EXPECT_STREQ(Prismark::GetGrabTextureName().GetName(), "_GrabTexture");
    EXPECT_EQ(Prismark::GetGrabTextureName(), FastPropertyName("_GrabTexture"));
}
