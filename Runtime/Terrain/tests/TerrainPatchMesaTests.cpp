// Terrain patches drawn by a camera through the whole frame (culling of the camera's one-frame
// renderers, the forward loop) on the OpenGL ES 3 device over Mesa's headless context, with the
// built-in flat-colour shader: one patch from its own source, then whole terrains through the
// heightmap renderer. The orthographic camera 10 units above (8, 0, 8), looking straight down,
// sees world x and z from -8 to 24 at 2 pixels a unit. Set VORLA_TERRAIN_PATCH_CAPTURE to a folder
// to keep the frames as PPM images.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Pools/MemoryPool.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Terrain/HeightmapRenderer.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/tests/TestPatchSource.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Transform/Transform.h"
#include "tools/databuilder/TerrainSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Everything that touches the frame shares this side length: the context, the window rectangle,
// the readback and the PPM header. The tests also rest on it with fixed pixel numbers (15, 16, 47,
// 48), so a new size means working those out again.
constexpr int kSize = 64;
// The clear colour SetUp gives the camera, as bytes: 0.2, 0.4 and 0.6 times 255 are 51, 102 and
// 153. Change both together.
const ColorRGBA32 kBackground(51, 102, 153, 255);
// The bytes of the material's _Color in SetUp: 1, 128/255 and 64/255.
const ColorRGBA32 kPatchColour(255, 128, 64, 255);

// A file that cannot be opened gives an empty string, not an error, so the caller has to check
// what it builds from the text; SetUp does so by asking whether the shader is supported.
std::string ShaderText(const char* file)
{
    std::ifstream in(std::string(VORLA_SHADER_DATA_DIR) + "/" + file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Near(const ColorRGBA32& a, const ColorRGBA32& b)
{
    // Each channel may be off by 2 for rounding, so 126 to 130 all match 128. Alpha is left out.
    // The two test colours are 204 apart in red, so no pixel can match both.
    return std::abs(int(a.r) - int(b.r)) <= 2 && std::abs(int(a.g) - int(b.g)) <= 2 &&
           std::abs(int(a.b) - int(b.b)) <= 2;
}

// Sets up a device, a flat-colour material and a camera for each test, and undoes the global state
// afterwards. A test places the camera, adds renderers to it and calls Draw, which renders one
// frame and returns its pixels.
class TerrainPatchMesaTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Context = std::make_unique<GlesTestContext>(kSize, kSize);
        // The skip returns from SetUp with m_Device still null. TearDown runs even then, and uses
        // that null to see that there is nothing to undo.
        if (m_Context->Get() == nullptr)
        {
            GTEST_SKIP() << "no headless GL context";
        }
        ASSERT_TRUE(MakeGLESContextCurrent());
        // The device is built only after the context has been made current, because GL calls need
        // a current context on the calling thread.
        CaptureReports([&] { m_Device = std::make_unique<GfxDeviceGLES30>(); });
        // Kept before the new device is installed, so that TearDown can put it back.
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(m_Device.get());
        SetRealGfxDevice(m_Device.get());
        m_Device->InvalidateState();
        RegisterGlslProgramCreatorGLES();
        Prismark::InitializeGlobals();
        CreateJobQueue(0);
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kSize), float(kSize)));

        // The reports are kept so that a failed support check can print why the shader was
        // refused.
        const std::string log = CaptureReports(
            [&]
            {
                m_Shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
                m_Shader->SetScript(EngineString(ShaderText("Unlit-Color.shader").c_str()));
                m_Material = Material::CreateWithShader(m_Shader, 0);
            });
        ASSERT_TRUE(m_Shader->IsSupported()) << log;
        m_Material->SetColor(FastPropertyName("_Color"), ColorRGBAf(1.0f, 128.0f / 255.0f, 64.0f / 255.0f, 1.0f));

        m_CameraObject = &CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        m_Camera = dynamic_cast<Camera*>(m_CameraObject->FindComponentOfExactClass(Camera::kClassID));
        auto* transform = static_cast<Transform*>(m_CameraObject->GetTransform());
        transform->SetLocalPosition(Vector3f(8.0f, 10.0f, 8.0f));
        // A quarter turn about x, in radians, tips the view to straight down.
        transform->SetLocalRotation(EulerToQuaternion(Vector3f(0.5f * std::numbers::pi_v<float>, 0.0f, 0.0f)));
        m_Camera->SetOrthographic(true);
        // The size is half the height of the view: 32 units over 64 pixels, 2 pixels a unit.
        // Around x = 8 that shows -8 to 24, so world 0 falls on pixel coordinate (0 + 8) * 2 = 16
        // and world 16 on 48.
        m_Camera->SetOrthographicSize(16.0f);
        m_Camera->SetRenderingPath(1);
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));

        // A level surface at 0.3 of the vertical scale, 1.2 units up. Only the single-patch test
        // draws it; the others build and delete their own data.
        TerrainRecipe recipe;
        recipe.scale = Vector3f(1.0f, 4.0f, 1.0f);
        recipe.height = [](float, float)
        {
            return 0.3f;
        };
        m_Data = MakeTerrainData(recipe);
    }

    void TearDown() override
    {
        // Without a device SetUp stopped before changing any of the global state undone below.
        if (m_Device == nullptr)
        {
            return;
        }
        // SetUp can stop at the shader check, before the camera object exists.
        if (m_CameraObject != nullptr)
        {
            DestroyGameObject(*m_CameraObject);
        }
        // The objects go while the device is still installed, users before what they use: the
        // material before the shader it was created with.
        DeleteObjectNow(m_Data);
        DeleteObjectNow(m_Material);
        DeleteObjectNow(m_Shader);
        Shader::CleanupPrismark();
        DestroyJobQueue();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 128.0f, 128.0f));
        // Default bindings, one for each shader type, replace whatever the last frame left set on
        // the device, whose shader has just been deleted.
        ShaderStageBinding none[kShaderTypeCount];
        m_Device->SetShadersThreadable(none);
        // Both global pointers move away from the device before it is destroyed, so neither is
        // left pointing at freed memory.
        SetGfxDevice(m_Previous);
        SetRealGfxDevice(nullptr);
        m_Device.reset();
    }

    // Draws a frame of `draws` draw calls (any number for -1) and reads it back, bottom row first.
    std::vector<ColorRGBA32> Draw(const char* name, int draws = 1)
    {
        // Starts the count at zero, so that the statistics are those of this frame alone. They
        // stay readable after the return, and the crack test reads them there.
        m_Device->ResetFrameStats();
        const std::string log = CaptureReports([&] { m_Camera->StandaloneRender(0, nullptr, ""); });
        if (draws >= 0)
        {
            EXPECT_EQ(m_Device->GetFrameStats().m_Draw.drawCalls, draws) << log;
        }
        std::vector<ColorRGBA32> pixels(size_t(kSize) * kSize);
        GfxReadbackImage image;
        // The engine's colours serve directly as the byte buffer: four bytes a pixel, hence rows
        // of 64 * 4 = 256 bytes.
        image.pixels = reinterpret_cast<uint8_t*>(pixels.data());
        image.width = kSize;
        image.height = kSize;
        image.rowBytes = kSize * 4;
        // An EXPECT, as the ASSERT macros return without a value and cannot be used in a function
        // that returns one.
        EXPECT_TRUE(m_Device->ReadbackImage(0, 0, kSize, kSize, image));
        // The folder has to exist already: an output stream does not create directories, and one
        // that failed to open drops what is written to it.
        if (const char* folder = std::getenv("VORLA_TERRAIN_PATCH_CAPTURE"))
        {
            std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
            out << "P6\n" << kSize << " " << kSize << "\n255\n";
            // PPM stores the top row first while the buffer starts with the bottom one, so the
            // rows are written from 63 down to 0. Alpha has no place in the format.
            for (int y = kSize - 1; y >= 0; --y)
            {
                for (int x = 0; x < kSize; ++x)
                {
                    const ColorRGBA32& p = pixels[size_t(y * kSize + x)];
                    out.put(char(p.r)).put(char(p.g)).put(char(p.b));
                }
            }
        }
        return pixels;
    }

    // Declared before the device so that it is destroyed after it: members go in reverse order.
    // The raw pointers further down own nothing by themselves; TearDown deletes the objects behind
    // them.
    std::unique_ptr<GlesTestContext> m_Context;
    std::unique_ptr<GfxDeviceGLES> m_Device;
    GfxDevice* m_Previous = nullptr;
    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
    Vorla::GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    TerrainData* m_Data = nullptr;
};
} // namespace

TEST_F(TerrainPatchMesaTest, AFlatPatchSeenFromAboveCoversExactlyItsProjectedSquare)
{
    // The source writes down each call made on it, which lets the test check what the renderer
    // asked for as well as what it drew.
    TestPatchSource source(*m_Device, m_Data->GetHeightmap());
    HeightmapPatch patch;
    patch.edgeMask = 0;
    MemoryPool* pool = GetQuadTreeNodeRendererPool();
    // Counted before the renderer is created, so that an equal count after the frame means its
    // block went back to the pool. The test itself never frees it.
    const size_t blocks = pool->GetAllocatedCount();
    QuadTreeNodeRenderer* renderer = QuadTreeNodeRenderer::Create();
    ASSERT_NE(renderer, nullptr);
    Matrix4x4f identity;
    identity.SetIdentity();
    // Two steps make the renderer ready: this overload sets the transform, bounds and material,
    // the next one the patch and its source. With the identity matrix the patch's own coordinates
    // are world coordinates.
    renderer->Initialize(identity, m_Data->GetHeightmap().GetPatchBounds(0, 0, 0), m_Material->GetInstanceID(), 0, 0,
                         false);
    // Both are passed by address and live on this test's stack, so they have to outlast the frame
    // drawn below.
    renderer->Initialize(&source, &patch, 0, nullptr);
    m_Camera->GetIntermediateRenderers().Add(renderer);

    const std::vector<ColorRGBA32> pixels = Draw("patch");
    // The comparison covers the whole log, so a second acquire, a missing index request or another
    // order fails too.
    EXPECT_EQ(source.log, (std::vector<std::string>{"acquire 0 0 0", "index 0"}));
    EXPECT_EQ(pool->GetAllocatedCount(), blocks) << "the frame's end gives the renderer back";

    // World x and z from 0 to 16 land on pixels 16 to 47; the rows and columns on its border may
    // go either way.
    const auto border = [](int p)
    {
        // The square's edges lie at pixel coordinates 16 and 48, between pixels 15 and 16 and
        // between 47 and 48. One pixel on either side of each edge is left unchecked.
        return p == 15 || p == 16 || p == 47 || p == 48;
    };
    int covered = 0;
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            if (border(x) || border(y))
            {
                continue;
            }
            // With the border skipped, inside means 17 to 46 on both axes.
            const bool inside = x > 16 && x < 47 && y > 16 && y < 47;
            const ColorRGBA32& p = pixels[size_t(y * kSize + x)];
            EXPECT_TRUE(Near(p, inside ? kPatchColour : kBackground))
                << "pixel " << x << ", " << y << ": " << int(p.r) << " " << int(p.g) << " " << int(p.b);
            covered += inside ? 1 : 0;
        }
    }
    // Counts the positions checked as inside, whatever their colour: 17 to 46 is 30 a side. It
    // shows that the loop really looked at the square's interior.
    EXPECT_EQ(covered, 30 * 30);
}

namespace
{
// Background pixels the image border cannot reach through other background pixels: holes in what
// was drawn.
int EnclosedBackground(const std::vector<ColorRGBA32>& pixels)
{
    // A breadth-first flood fill that starts from all four image edges. It moves in four
    // directions only, so background that touches the outside just at a corner still counts as a
    // hole.
    std::vector<bool> reached(pixels.size(), false);
    std::deque<int> open;
    const auto visit = [&](int x, int y)
    {
        // The index is worked out before the range tests but used only after them. The test on x
        // matters even where the index is valid: x = -1, y = 3 gives 191, which is pixel (63, 2)
        // on the other side of the image.
        const int i = y * kSize + x;
        if (x >= 0 && y >= 0 && x < kSize && y < kSize && !reached[size_t(i)] && Near(pixels[size_t(i)], kBackground))
        {
            // Marked when queued, not when taken out, so a pixel enters the queue at most once and
            // the loop below ends.
            reached[size_t(i)] = true;
            open.push_back(i);
        }
    };
    // The corners are visited twice; the second visit finds them reached and does nothing.
    for (int k = 0; k < kSize; ++k)
    {
        visit(k, 0);
        visit(k, kSize - 1);
        visit(0, k);
        visit(kSize - 1, k);
    }
    while (!open.empty())
    {
        // Undoes y * kSize + x: 191 gives x = 191 % 64 = 63 and y = 191 / 64 = 2.
        const int i = open.front();
        open.pop_front();
        visit(i % kSize - 1, i / kSize);
        visit(i % kSize + 1, i / kSize);
        visit(i % kSize, i / kSize - 1);
        visit(i % kSize, i / kSize + 1);
    }
    int enclosed = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        // A pixel that matches neither colour is not counted, though it stops the fill just as
        // terrain does.
        enclosed += Near(pixels[i], kBackground) && !reached[i] ? 1 : 0;
    }
    return enclosed;
}

// Stays within 0.5 - 0.45 = 0.05 and 0.5 + 0.45 = 0.95, so no height has to be clamped. The last
// term mixes u and v, which keeps the surface from repeating evenly along either axis.
float Bumps(float u, float v)
{
    return 0.5f + 0.3f * std::sin(23.0f * u + 1.0f) * std::cos(19.0f * v) + 0.15f * std::sin(61.0f * u * v);
}
} // namespace

TEST_F(TerrainPatchMesaTest, AHeightmapSeenFromAboveFillsItsOutlineExactly)
{
    // 65 x 65 samples over 16 x 16 units: pixels 16 to 47 again, drawn as several patches.
    TerrainRecipe recipe;
    recipe.levels = 2;
    // Two levels give 64 steps a side, and 64 * 0.25 = 16 units. The bumps reach at most 0.95 * 3
    // = 2.85 units, well below the camera at 10, and an orthographic view from straight above does
    // not shift them sideways.
    recipe.scale = Vector3f(0.25f, 3.0f, 0.25f);
    recipe.height = Bumps;
    TerrainData* data = MakeTerrainData(recipe);
    {
        // The inner scope ends the renderer before the terrain data it was given is deleted.
        HeightmapRenderer renderer(data, Vector3f(0.0f, 0.0f, 0.0f));
        // The order counts: levels are chosen for this camera first, then neighbouring patches are
        // brought into line with each other, and only then does Render hand the result to the
        // camera. Nothing is drawn until Draw.
        renderer.SelectLOD(*m_Camera, 0, 4.0f, 0.0f);
        renderer.RestrictNeighbourLevels();
        renderer.Render(*m_Camera, 0, false, 0, nullptr, nullptr, 0, m_Material);
        // Read before Draw, since the camera's renderers last one frame only. Here the whole
        // terrain is in view, so each of them is expected to cost one draw call.
        const int drawn = int(m_Camera->GetIntermediateRenderers().GetCount());
        EXPECT_GT(drawn, 1);
        const std::vector<ColorRGBA32> pixels = Draw("heightmap-above", drawn);
        const auto border = [](int p)
        {
            return p == 15 || p == 16 || p == 47 || p == 48;
        };
        for (int y = 0; y < kSize; ++y)
        {
            for (int x = 0; x < kSize; ++x)
            {
                if (border(x) || border(y))
                {
                    continue;
                }
                const bool inside = x > 16 && x < 47 && y > 16 && y < 47;
                const ColorRGBA32& p = pixels[size_t(y * kSize + x)];
                EXPECT_TRUE(Near(p, inside ? kPatchColour : kBackground))
                    << "pixel " << x << ", " << y << ": " << int(p.r) << " " << int(p.g) << " " << int(p.b);
            }
        }
    }
    DeleteObjectNow(data);
}

TEST_F(TerrainPatchMesaTest, PatchesOfThreeLevelsSideBySideLeaveNoCrack)
{
    // 129 x 129 samples over 128 x 128 units, seen at 45 degrees down from 30 units above the -x -z
    // corner: the finest patches near the camera, two coarser levels beyond, their borders in view.
    TerrainRecipe recipe;
    recipe.levels = 3;
    recipe.scale = Vector3f(1.0f, 12.0f, 1.0f);
    // Every other sample up or down: a side drawn with all its vertices against one with every
    // second opens gaps wherever they meet unstitched (drawing every side at full resolution shows
    // some 40 background pixels inside the terrain).
    recipe.height = [](float u, float v)
    {
        // At sample i, u is i / 128, so each cosine is cos(pi * i): 1 on even samples, -1 on odd
        // ones. Along a patch side one cosine stays fixed and the other flips, which moves
        // neighbouring samples 2 * 0.15 * 12 = 3.6 units apart.
        const float ripple =
            std::cos(128.0f * std::numbers::pi_v<float> * u) + std::cos(128.0f * std::numbers::pi_v<float> * v);
        return 0.6f * Bumps(u, v) + 0.15f * ripple;
    };
    TerrainData* data = MakeTerrainData(recipe);
    auto* transform = static_cast<Transform*>(m_CameraObject->GetTransform());
    transform->SetLocalPosition(Vector3f(0.0f, 30.0f, 0.0f));
    const float quarter = 0.25f * std::numbers::pi_v<float>;
    // Pitch and yaw of 45 degrees each, in radians: down, and along the diagonal from the corner
    // across the terrain.
    transform->SetLocalRotation(EulerToQuaternion(Vector3f(quarter, quarter, 0.0f)));
    m_Camera->SetOrthographic(false);
    m_Camera->SetFieldOfView(60.0f);
    {
        HeightmapRenderer renderer(data, Vector3f(0.0f, 0.0f, 0.0f));
        renderer.SelectLOD(*m_Camera, 0, 8.0f, 0.0f);
        renderer.RestrictNeighbourLevels();
        // The distinct levels among the patches to be drawn. With fewer than three, the crack
        // check below would pass without having seen the borders it is about.
        std::set<int> levels;
        for (const HeightmapPatch& patch : renderer.GetPatches())
        {
            if (patch.state == HeightmapPatch::kDrawn)
            {
                levels.insert(patch.level);
            }
        }
        EXPECT_GE(levels.size(), 3u);
        renderer.Render(*m_Camera, 0, false, 0, nullptr, nullptr, 0, m_Material);
        // Only an upper limit here: culling may drop patches outside the view, so Draw is told to
        // accept any number of calls.
        const int submitted = int(m_Camera->GetIntermediateRenderers().GetCount());
        const std::vector<ColorRGBA32> pixels = Draw("heightmap-corner", -1);

        EXPECT_GT(m_Device->GetFrameStats().m_Draw.drawCalls, 1);
        EXPECT_LE(m_Device->GetFrameStats().m_Draw.drawCalls, submitted);
        int terrain = 0;
        for (const ColorRGBA32& p : pixels)
        {
            terrain += Near(p, kPatchColour) ? 1 : 0;
        }
        // Guards the next check: a frame with no terrain at all has no enclosed background either.
        // At least 1366 of the 4096 pixels have to be terrain.
        EXPECT_GT(terrain, kSize * kSize / 3);
        EXPECT_EQ(EnclosedBackground(pixels), 0) << "a crack shows the background inside the terrain";
    }
    DeleteObjectNow(data);
}

TEST_F(TerrainPatchMesaTest, TheTerrainSampleShowsTerrainWhereRaysMeetItAndBackgroundAboveIt)
{
    // The data builder's terrain sample from its camera, in one flat colour.
    TerrainData* data = MakeTerrainData(TerrainSampleRecipe());
    const Heightmap& map = data->GetHeightmap();
    auto* transform = static_cast<Transform*>(m_CameraObject->GetTransform());
    transform->SetLocalPosition(TerrainSampleLayout::kCameraPosition);
    transform->SetLocalEulerAngles(Vector3f(TerrainSampleLayout::kCameraPitch, 0.0f, 0.0f));
    m_Camera->SetOrthographic(false);
    m_Camera->SetFieldOfView(60.0f);
    const Vector3f size = map.GetSize();
    // The terrain stands at the origin, so the map's own bounds can be compared with world heights
    // directly.
    const float highest = map.GetBounds().GetMax().y;
    {
        HeightmapRenderer renderer(data, Vector3f(0.0f, 0.0f, 0.0f));
        renderer.SelectLOD(*m_Camera, 0, 5.0f, 0.0f);
        renderer.RestrictNeighbourLevels();
        renderer.Render(*m_Camera, 0, false, 0, nullptr, nullptr, 0, m_Material);
        const std::vector<ColorRGBA32> pixels = Draw("terrain-sample", -1);
        int terrain = 0;
        int sky = 0;
        for (int y = 0; y < kSize; ++y)
        {
            for (int x = 0; x < kSize; ++x)
            {
                // The half steps aim at the pixel's centre. Screen y counts upwards from the
                // bottom, as the rows of the readback do.
                const Ray ray = m_Camera->ScreenPointToRay(Vector2f(float(x) + 0.5f, float(y) + 0.5f));
                const ColorRGBA32& p = pixels[size_t(y * kSize + x)];
                // Where the ray meets height 0, a unit or more inside the square, it has crossed the
                // surface.
                if (ray.direction.y < 0.0f)
                {
                    // Solves origin.y + t * direction.y = 0. From 30 units up with direction.y =
                    // -0.5, t is 60. Rays that are level or climbing never get here, so the
                    // divisor is not zero.
                    const Vector3f ground = ray.GetPoint(-ray.origin.y / ray.direction.y);
                    if (ground.x > 1.0f && ground.z > 1.0f && ground.x < size.x - 1.0f && ground.z < size.z - 1.0f)
                    {
                        EXPECT_TRUE(Near(p, kPatchColour)) << "pixel " << x << ", " << y;
                        ++terrain;
                        // Such a pixel is settled as terrain and skips the sky test.
                        continue;
                    }
                }
                // The part of the ray over the square, lowest where it leaves: half a unit above the
                // highest sample there, it misses the terrain.
                float enter = 0.0f;
                // Cuts the ray down to the part over the square, one axis at a time: enter only
                // grows and leave only shrinks. Starting enter at 0 drops what lies behind the
                // camera.
                float leave = 1e6f;
                for (int axis : {0, 2})
                {
                    const float o = axis == 0 ? ray.origin.x : ray.origin.z;
                    const float d = axis == 0 ? ray.direction.x : ray.direction.z;
                    const float extent = axis == 0 ? size.x : size.z;
                    if (std::fabs(d) < 1e-9f)
                    {
                        // A ray parallel to this pair of sides either stays between them and sets
                        // no limit, or never comes between them. Then -1 puts leave below enter,
                        // which marks the interval as empty.
                        leave = o >= 0.0f && o <= extent ? leave : -1.0f;
                        continue;
                    }
                    const float t0 = (0.0f - o) / d;
                    const float t1 = (extent - o) / d;
                    // Which side is met first depends on the sign of d, so the two are sorted.
                    // With o = -10, d = 0.5 and an extent of 128, the ray is between the sides
                    // from t = 20 to 276.
                    enter = std::max(enter, std::min(t0, t1));
                    leave = std::min(leave, std::max(t0, t1));
                }
                const bool over = enter < leave;
                // Height changes evenly along a ray, so the lower end of the interval is its
                // lowest point. A ray that misses the square gets a huge height and counts as sky.
                const float lowest = over ? std::min(ray.GetPoint(enter).y, ray.GetPoint(leave).y) : 1e9f;
                // Pixels that pass neither test, mostly near the skyline and the terrain's edges,
                // are left unchecked because the ray alone does not settle them.
                if (lowest > highest + 0.5f)
                {
                    EXPECT_TRUE(Near(p, kBackground)) << "pixel " << x << ", " << y;
                    ++sky;
                }
            }
        }
        // Both kinds of pixel have to turn up in number, at least 1025 of terrain and 257 of sky;
        // otherwise the loop could pass with next to nothing checked.
        EXPECT_GT(terrain, kSize * kSize / 4);
        EXPECT_GT(sky, kSize * 4);
    }
    DeleteObjectNow(data);
}
