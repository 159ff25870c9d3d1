/*
 * Checks how legacy particles become camera-facing or stretched quads, how their bounds are
 * computed and when their renderer joins a scene. The fixture installs a camera query backed by
 * one global, which tests change between fills. Most tests build an emitter and renderer pair,
 * write particles straight into the emitter's array and read back four vertices per particle. The
 * scene test instead runs emitter updates followed by a flush of pending renderers, and the render
 * test reads the chunks and call log recorded by a test device. Expected numbers are worked out by
 * hand, except for the sort, which is compared with a plain reference sort.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/Legacy/tests/LegacyParticleTestSupport.h"
#include "Runtime/Renderers/RendererSceneInterface.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A scene that counts its renderers.
class CountingScene final : public IRendererScene
{
public:
    // Registers itself as the global renderer scene for its lifetime. The destructor puts back
    // null, not a previous scene, so two of these must not overlap.
    CountingScene() { SetRendererSceneInterface(this); }

    ~CountingScene() override { SetRendererSceneInterface(nullptr); }

    // A copy would clear the global registration on its own destruction while the first scene was
    // still in use.
    CountingScene(const CountingScene&) = delete;
    CountingScene& operator=(const CountingScene&) = delete;

    int32_t AddRenderer(BaseRenderer& renderer, const RendererNodeState&) override
    {
        nodes.push_back(&renderer);
        // The handle is the node's index at the time it was added.
        return int32_t(nodes.size() - 1);
    }

    // Erasing moves later nodes down by one, so handles match indices as long as removals come
    // from the end. The scene test holds at most one renderer at a time.
    void RemoveRenderer(int32_t handle) override { nodes.erase(nodes.begin() + handle); }

    // This and the hooks below do nothing because the test looks at membership alone.
    void RefreshNode(int32_t, const RendererNodeState&) override {}

    void MarkNodeBoundsDirty(int32_t) override {}

    void SetNodeLayer(int32_t, int32_t) override {}

    void SetNodeWillRender(int32_t, bool) override {}

    void SetNodeLODGroup(int32_t, uint16_t, uint16_t, uint32_t) override {}

    void SetPreventAddRemove(bool) override {}

    // Borrowed pointers in the order of addition; the scene does not own the renderers.
    std::vector<BaseRenderer*> nodes;
};

// The perspective camera of the size cap: 40 units across at its far plane, 100 away.
LegacyParticleCameraTerms g_Camera;

// Copies the global at each query, so a change to g_Camera takes effect at the next fill without
// installing the query again.
void TestCamera(LegacyParticleCameraTerms& terms)
{
    terms = g_Camera;
}

class ParticleRendererTest : public LegacyEmitterTest
{
protected:
    void SetUp() override
    {
        LegacyEmitterTest::SetUp();
        // Starts each test from default terms; otherwise a velocity or far plane set by one test
        // would carry over into the next.
        g_Camera = LegacyParticleCameraTerms();
        SetLegacyParticleCameraQuery(&TestCamera);
    }

    void TearDown() override
    {
        // Undone in the reverse order of SetUp, so the query is gone before the base fixture takes
        // its own state down.
        SetLegacyParticleCameraQuery(nullptr);
        LegacyEmitterTest::TearDown();
    }

    // A renderer beside a world-space emitter that emits nothing by itself.
    ParticleRenderer& MakeRenderer()
    {
        auto& emitter = Make<EllipsoidParticleEmitter>(true);
        // With emission off, the particles are the ones a test adds by hand, which keeps quad
        // indices predictable.
        emitter.GetSettings().m_Emit = false;
        emitter.GetState().worldSpace = true;
        auto& renderer = AddTo<ParticleRenderer>(emitter);
        // The tests set neither the 0.25 of the size cap nor the stretch length of 2 sizes, so
        // their expected numbers depend on the renderer's settings as they stand after this call.
        renderer.Reset();
        return renderer;
    }

    // Returns a reference into the emitter's own array so that a caller can adjust velocity,
    // energy or rotation. Use it before the array is next added to, cleared or sorted.
    static LegacyParticle& AddParticle(ParticleRenderer& renderer, const Vector3f& position, float size = 1.0f)
    {
        LegacyParticle particle;
        particle.position = position;
        particle.size = size;
        particle.energy = 1.0f;
        // Energy equal to start energy means an age of zero, which is the first frame of a sheet.
        particle.startEnergy = 1.0f;
        // Four different channel values, so that a swapped channel shows up in the colour check.
        particle.color = ColorRGBA32(10, 20, 30, 40);
        LegacyParticleArray& particles = renderer.GetEmitter()->GetParticles();
        particles.push_back(particle);
        return particles.back();
    }

    // The quads seen through an identity view (the camera at the origin looking along -z).
    static std::vector<LegacyParticleVertex> Fill(ParticleRenderer& renderer)
    {
        ParticleEmitter& emitter = *renderer.GetEmitter();
        // The buffer is sized up front because FillVertices writes through a bare pointer, four
        // vertices for each particle.
        std::vector<LegacyParticleVertex> vertices(emitter.GetParticles().size() * 4);
        Matrix4x4f view;
        // With an identity view, view space equals world space, so expected corners can be written
        // as world coordinates.
        view.SetIdentity();
        LegacyParticleCameraTerms camera;
        TestCamera(camera);
        // The emitter is passed as mutable: in sorted mode the fill also reorders its particles.
        renderer.FillVertices(emitter, view, camera, vertices.data());
        return vertices;
    }

    // Signed x distance from the top left to the top right corner. It equals the drawn size for an
    // unturned billboard; turned or stretched quads need Area.
    static float Width(const std::vector<LegacyParticleVertex>& v, size_t quad = 0)
    {
        return v[quad * 4 + 1].position.x - v[quad * 4].position.x;
    }

    // The length of the cross product of the two edges leaving corner 0, which is the whole quad's
    // area whichever way it faces. It is zero as soon as either edge collapses.
    static float Area(const std::vector<LegacyParticleVertex>& v, size_t quad = 0)
    {
        const Vector3f a = v[quad * 4 + 1].position - v[quad * 4].position;
        const Vector3f b = v[quad * 4 + 3].position - v[quad * 4].position;
        return Magnitude(Cross(a, b));
    }
};

// The order the sort must reproduce: swaps on strictly greater keys only.
void GnomeSort(std::vector<float>& keys, std::vector<LegacyParticle>& particles)
{
    size_t i = 0;
    // Written as i + 1 < size rather than i < size - 1, which would wrap around for an empty list.
    while (i + 1 < keys.size())
    {
        if (keys[i] > keys[i + 1])
        {
            std::swap(keys[i], keys[i + 1]);
            std::swap(particles[i], particles[i + 1]);
            i = i == 0 ? 1 : i - 1;
        }
        else
        {
            ++i;
        }
    }
}
} // namespace

TEST_F(ParticleRendererTest, TheDrawnSizeIsCappedByTheCamera)
{
    struct Case
    {
        const char* what;
        bool present;
        bool orthographic;
        float depth;
        float size;
        float drawn;
    };

    // W = 0.25 * 40 = 10; a perspective camera caps at W * depth / 100.
    const Case cases[] = {
        {"perspective at depth 10 caps 5 at 1", true, false, 10, 5, 1},
        {"perspective keeps 0.5 at depth 10", true, false, 10, 0.5f, 0.5f},
        {"perspective at depth 50 caps at 5", true, false, 50, 20, 5},
        {"orthographic caps at W near", true, true, 10, 20, 10},
        {"orthographic caps at W far", true, true, 90, 20, 10},
        {"no camera caps nothing", false, false, 10, 20, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        g_Camera.present = c.present;
        g_Camera.orthographic = c.orthographic;
        g_Camera.farClip = 100;
        g_Camera.farPlaneWidth = 40;
        // A new emitter and renderer for each case, so quad 0 is the particle just added.
        ParticleRenderer& renderer = MakeRenderer();
        // Depth is a positive distance, and the camera looks along -z, hence the sign.
        AddParticle(renderer, Vector3f(3, 2, -c.depth), c.size);
        const std::vector<LegacyParticleVertex> v = Fill(renderer);
        EXPECT_NEAR(Width(v), c.drawn, 1e-5f);
        // Corners: top left, top right, bottom right, bottom left, around the particle.
        EXPECT_NEAR(v[0].position.y - v[3].position.y, c.drawn, 1e-5f);
        // Left and right x add up to twice the centre, 2 * 3 = 6, whatever the width. This shows
        // that the cap shrinks the quad about the particle and does not shift it.
        EXPECT_NEAR(v[0].position.x + v[1].position.x, 6.0f, 1e-5f);
        EXPECT_EQ(v[2].position.z, -c.depth);
        EXPECT_EQ(v[0].normal, Vector3f(0, 0, 1));
        EXPECT_EQ(v[3].color, ColorRGBA32(10, 20, 30, 40));
    }
}

TEST_F(ParticleRendererTest, TheSheetFrameFollowsTheParticlesAge)
{
    ParticleRenderer& renderer = MakeRenderer();
    renderer.m_UVAnimation.xTile = 4;
    renderer.m_UVAnimation.yTile = 2;
    // Called once the tile counts are set, since the frame table is derived from them: 4 * 2 = 8
    // frames.
    renderer.AfterLoad(kAfterLoadPlain);
    ASSERT_EQ(renderer.GetUVFrameCount(), 8);

    struct Case
    {
        const char* what;
        float energy; // of a start energy of 2
        float x;
        float y;
    };

    // The frame is the spent share of life times 8, rounded down, with rows counted from the top.
    // Energy 1.5 of 2 is 0.25 spent, so frame 2: column 2 gives x = 0.5 and row 0 gives y = 0.5.
    // Energy 0.0001 gives 7.9996, so frame 7. Energy 2.016 exceeds the start energy, and its
    // slightly negative age must still give frame 0.
    const Case cases[] = {
        {"a newborn shows frame 0, top left", 2.016f, 0.0f, 0.5f},
        {"half-way frame 4, bottom left", 1.0f, 0.0f, 0.0f},
        {"just before death frame 7", 0.0001f, 0.75f, 0.0f},
        {"a quarter through frame 2", 1.5f, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        renderer.GetEmitter()->GetParticles().clear();
        LegacyParticle& particle = AddParticle(renderer, Vector3f(0, 0, -5));
        particle.energy = c.energy;
        particle.startEnergy = 2.0f;
        const std::vector<LegacyParticleVertex> v = Fill(renderer);
        // x and y name the tile's bottom left corner, and a tile is 1/4 wide and 1/2 high. The
        // corners run top left, top right, bottom right, bottom left, as the positions do.
        const float expected[4][2] = {{c.x, c.y + 0.5f}, {c.x + 0.25f, c.y + 0.5f}, {c.x + 0.25f, c.y}, {c.x, c.y}};
        for (int corner = 0; corner < 4; ++corner)
        {
            EXPECT_FLOAT_EQ(v[corner].u, expected[corner][0]) << corner;
            EXPECT_FLOAT_EQ(v[corner].v, expected[corner][1]) << corner;
        }
    }

    // Two cycles over the life: half-way is frame 0 again.
    renderer.m_UVAnimation.cycles = 2.0f;
    renderer.GetEmitter()->GetParticles().clear();
    // AddParticle leaves the start energy at 1, so 0.5 is half-way here.
    AddParticle(renderer, Vector3f(0, 0, -5)).energy = 0.5f;
    // Frame 0 has its top edge at v = 1. With a single cycle this age would show frame 4, whose
    // top edge is at 0.5.
    EXPECT_FLOAT_EQ(Fill(renderer)[0].v, 1.0f);

    // One frame, or a sheet too large for the table, gives whole-texture coordinates.
    struct Sheet
    {
        int32_t x;
        int32_t y;
    };

    // Two of these sheets have products that do not fit in 32 bits: 65537 x 65537 would wrap to
    // 131073 and 0x7FFFFFFF x 2 to -2. The frame count must therefore not be judged by a wrapped
    // product.
    for (const Sheet sheet : {Sheet{1, 1}, Sheet{65537, 65537}, Sheet{0, -3}, Sheet{0x7FFFFFFF, 2}})
    {
        SCOPED_TRACE(testing::Message() << sheet.x << " x " << sheet.y);
        renderer.m_UVAnimation.xTile = sheet.x;
        renderer.m_UVAnimation.yTile = sheet.y;
        // The tile fields were changed directly, so the table has to be rebuilt before it is
        // checked.
        renderer.BuildFrameTable();
        EXPECT_EQ(renderer.GetUVFrameCount(), 0);
        EXPECT_TRUE(renderer.GetUVFrames().empty());
        const std::vector<LegacyParticleVertex> v = Fill(renderer);
        EXPECT_EQ(std::vector<float>({v[0].u, v[0].v, v[1].u, v[1].v, v[2].u, v[2].v, v[3].u, v[3].v}),
                  std::vector<float>({0, 1, 1, 1, 1, 0, 0, 0}));
    }
    renderer.m_UVAnimation = UVAnimation{0, -3, -1.0f};
    renderer.m_MaxParticleSize = -2.0f;
    // Raises fields below their range to the lowest allowed value: one tile each way, and zero for
    // the cycles and the size cap.
    renderer.CheckConsistency();
    EXPECT_EQ(renderer.m_UVAnimation.xTile, 1);
    EXPECT_EQ(renderer.m_UVAnimation.yTile, 1);
    EXPECT_EQ(renderer.m_UVAnimation.cycles, 0.0f);
    EXPECT_EQ(renderer.m_MaxParticleSize, 0.0f);
}

TEST_F(ParticleRendererTest, EachModeBuildsItsQuad)
{
    // A billboard turned a quarter: its top-left corner offset (-h, h) turns to (h, h).
    ParticleRenderer& turned = MakeRenderer();
    // Size 2 makes h = 1. A positive rotation turns clockwise on screen, taking (x, y) to (y, -x),
    // so the top right corner (1, 1) ends at (1, -1).
    AddParticle(turned, Vector3f(0, 0, -5), 2.0f).rotation = 1.5707964f;
    AddParticle(turned, Vector3f(4, 0, -5), 2.0f);
    std::vector<LegacyParticleVertex> v = Fill(turned);
    EXPECT_NEAR(v[0].position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(v[0].position.y, 1.0f, 1e-5f);
    EXPECT_NEAR(v[1].position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(v[1].position.y, -1.0f, 1e-5f);
    // The unturned one after it takes the turned path, which gives the plain quad.
    EXPECT_NEAR(v[4].position.x, 3.0f, 1e-5f);
    EXPECT_NEAR(v[4].position.y, 1.0f, 1e-5f);

    // Stretched forward along +x at speed 1: from the particle to 2 sizes ahead, as wide as its size.
    ParticleRenderer& stretched = MakeRenderer();
    stretched.m_StretchParticles = ParticleRenderer::kStretched;
    AddParticle(stretched, Vector3f(0, 0, -5)).velocity = Vector3f(1, 0, 0);
    AddParticle(stretched, Vector3f(0, 3, -5));
    v = Fill(stretched);
    EXPECT_NEAR(v[0].position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(v[0].position.y, 0.5f, 1e-5f);
    EXPECT_NEAR(v[1].position.x, 2.0f, 1e-5f);
    EXPECT_NEAR(v[2].position.y, -0.5f, 1e-5f);
    // 2 units long by 1 unit wide.
    EXPECT_NEAR(Area(v), 2.0f, 1e-5f);
    // At rest (and the camera still) it has no length.
    EXPECT_EQ(Area(v, 1), 0.0f);
    // Stretched backward, the tail goes the other way and a particle at rest has no area either.
    stretched.m_StretchParticles = ParticleRenderer::kStretchedBackward;
    v = Fill(stretched);
    EXPECT_NEAR(v[1].position.x, -2.0f, 1e-5f);
    EXPECT_NEAR(Area(v), 2.0f, 1e-5f);
    EXPECT_EQ(Area(v, 1), 0.0f);
    // The camera's velocity, scaled, is taken out first: a camera moving with the particle stills it.
    stretched.m_StretchParticles = ParticleRenderer::kStretched;
    stretched.m_CameraVelocityScale = 1.0f;
    g_Camera.velocity = Vector3f(1, 0, 0);
    // Quad 0 is the one measured. The particle at rest now moves at -1 relative to the camera, so
    // its own quad would have a length.
    EXPECT_EQ(Area(Fill(stretched)), 0.0f);
    // Reset because the flat and upright quads below are filled with the same global camera.
    g_Camera.velocity = Vector3f();

    // Horizontal: a square in the x-z plane; a tiny rotation gives nearly the same quad.
    ParticleRenderer& flat = MakeRenderer();
    flat.m_StretchParticles = ParticleRenderer::kHorizontalBillboard;
    // The reference stays usable through the fills below because no particle is added to this
    // emitter again and its modes do not sort.
    LegacyParticle& lying = AddParticle(flat, Vector3f(1, 0, -5), 2.0f);
    const std::vector<LegacyParticleVertex> plain = Fill(flat);
    // Size 2 around (1, 0, -5) spans x from 0 to 2 and z from -6 to -4, with corner 0 on the side
    // nearer the camera.
    EXPECT_NEAR(plain[0].position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(plain[0].position.z, -4.0f, 1e-5f);
    EXPECT_NEAR(plain[2].position.x, 2.0f, 1e-5f);
    EXPECT_NEAR(plain[2].position.z, -6.0f, 1e-5f);
    lying.rotation = 1e-6f;
    const std::vector<LegacyParticleVertex> tiny = Fill(flat);
    for (int corner = 0; corner < 4; ++corner)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            // A mirrored or reordered corner would be off by 2 units, far beyond this tolerance.
            EXPECT_NEAR(tiny[corner].position[axis], plain[corner].position[axis], 1e-4f);
        }
    }

    // Vertical: upright, across the camera's horizontal view direction.
    flat.m_StretchParticles = ParticleRenderer::kVerticalBillboard;
    lying.rotation = 0.0f;
    // The upright quad takes its direction from the camera's forward vector, not from the view
    // matrix, so it has to be set here. Looking along -z spreads the quad along x.
    g_Camera.forward = Vector3f(0, 0, -1);
    v = Fill(flat);
    EXPECT_NEAR(v[0].position.y, 1.0f, 1e-5f);
    EXPECT_NEAR(v[0].position.z, -5.0f, 1e-5f);
    // The absolute value leaves open which of the two corners lies on the left.
    EXPECT_NEAR(std::fabs(v[1].position.x - v[0].position.x), 2.0f, 1e-5f);

    // A mode outside the table leaves every corner at the view origin.
    flat.m_StretchParticles = 7;
    v = Fill(flat);
    for (const LegacyParticleVertex& vertex : v)
    {
        EXPECT_EQ(vertex.position, Vector3f());
    }
}

TEST_F(ParticleRendererTest, SortedModeLeavesTheParticlesBackToFrontInAGnomeSortsOrder)
{
    ParticleRenderer& renderer = MakeRenderer();
    renderer.m_StretchParticles = ParticleRenderer::kSortedBillboard;
    for (float z : {-1.0f, -7.0f, -3.0f, -9.0f})
    {
        AddParticle(renderer, Vector3f(0, 0, z));
    }
    // The vertices are dropped on purpose: what is checked is the order that the fill leaves in
    // the emitter's own array.
    Fill(renderer);
    std::vector<float> depths;
    for (const LegacyParticle& particle : renderer.GetEmitter()->GetParticles())
    {
        depths.push_back(particle.position.z);
    }
    EXPECT_EQ(depths, (std::vector<float>{-9, -7, -3, -1}));

    struct Case
    {
        const char* what;
        std::vector<float> keys;
    };

    std::vector<float> reversed;
    std::vector<float> ties;
    std::vector<float> nearly;
    // The reversed keys need about 4.5 million swaps in the reference sort. The ties repeat 0, 2,
    // 4, 1, 3, so each value occurs 600 times and a reordering of equals shows. In the nearly
    // sorted list, entry 3 becomes 0.5 and has to move back past 1 and 2.
    for (int i = 0; i < 3000; ++i)
    {
        reversed.push_back(float(3000 - i));
        ties.push_back(float((i * 7) % 5));
        nearly.push_back(float(i) + ((i % 10) == 3 ? -2.5f : 0.0f));
    }
    const Case cases[] = {
        {"reversed", reversed}, {"equal keys", ties}, {"nearly sorted", nearly}, {"one", {4}}, {"none", {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<LegacyParticle> particles(c.keys.size());
        for (size_t i = 0; i < particles.size(); ++i)
        {
            particles[i].size = float(i); // names the particle
        }
        std::vector<float> expectedKeys = c.keys;
        std::vector<LegacyParticle> expected = particles;
        GnomeSort(expectedKeys, expected);
        std::vector<float> keys = c.keys;
        // Keys and particles must move together. The last case passes a count of zero, where the
        // data pointers may be null.
        SortParticlesByKey(keys.data(), particles.data(), particles.size());
        EXPECT_EQ(keys, expectedKeys);
        for (size_t i = 0; i < particles.size(); ++i)
        {
            // ASSERT ends the test at the first mismatch, where EXPECT could report thousands.
            ASSERT_EQ(particles[i].size, expected[i].size) << i;
        }
    }
}

TEST_F(ParticleRendererTest, BoundsCoverTheParticlesTheirSizeAndTheTails)
{
    ParticleRenderer& renderer = MakeRenderer();
    ParticleEmitter& emitter = *renderer.GetEmitter();
    AddParticle(renderer, Vector3f(0, 0, 0)).velocity = Vector3f(2, 0, 0);
    AddParticle(renderer, Vector3f(0, 4, 0));
    ParticleEmitterState& state = emitter.GetState();
    // No update runs here, so the box of particle centres and the largest size are set by hand.
    // The box holds bare centres; the renderer has to add the padding.
    state.bounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(0, 4, 0));
    state.maxGrownParticleSize = 2.0f;
    // World space: the box is the world box, the transform's scale never counts.
    TransformOf(emitter).SetLocalPosition(Vector3f(10, 0, 0));
    TransformOf(emitter).SetLocalScale(Vector3f(3, 3, 3));
    // Half the diagonal of a square of side 2, about 1.414. That is the farthest a corner can get
    // from its particle under any rotation.
    const float pad = 2.0f * 0.70710677f;

    struct Case
    {
        const char* what;
        int32_t mode;
        float minX;
        float maxX;
    };

    // Mode 3's tail reaches back by velocity * (0 + 2 * size / speed) = 2 units.
    const Case cases[] = {{"stretched forward adds nothing for the heads", ParticleRenderer::kStretched, 0, 0},
                          {"stretched backward covers the tails", ParticleRenderer::kStretchedBackward, -2, 0},
                          {"billboards", ParticleRenderer::kBillboard, 0, 0}};
    // For the backward tail, velocity 2, speed 2 and size 1 give 2 * (2 * 1 / 2) = 2. This uses
    // the particle's own size; the largest size of 2 would reach back 4.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        renderer.m_StretchParticles = c.mode;
        // The mode is a plain field, so the renderer must be told to work out its box again before
        // it is read.
        renderer.BoundsChanged();
        const AABB world = renderer.GetWorldAABB();
        EXPECT_NEAR(world.GetMin().x, c.minX - pad, 1e-5f);
        EXPECT_NEAR(world.GetMax().x, c.maxX + pad, 1e-5f);
        EXPECT_NEAR(world.GetMax().y, 4 + pad, 1e-5f);
        // Local: the world box brought to the transform's position.
        EXPECT_NEAR(renderer.GetLocalAABB().GetMin().x, c.minX - pad - 10, 1e-5f);
    }

    // Local space: the box moves and turns with the transform, still unscaled.
    state.worldSpace = false;
    renderer.m_StretchParticles = ParticleRenderer::kBillboard;
    TransformOf(emitter).SetLocalRotation(EulerToQuaternion(Vector3f(0, 0, 1.5707964f)));
    renderer.BoundsChanged();
    const AABB world = renderer.GetWorldAABB();
    EXPECT_NEAR(world.GetMin().x, 10 - 4 - pad, 1e-4f);
    EXPECT_NEAR(world.GetMax().y, pad, 1e-4f);
    EXPECT_NEAR(renderer.GetLocalAABB().GetMax().y, 4 + pad, 1e-5f);
}

TEST_F(ParticleRendererTest, TheRendererIsInTheSceneExactlyWhileTheEmitterHasParticles)
{
    // Installed before the renderer exists, so that its first flush already reaches this scene.
    CountingScene scene;
    auto& emitter = Make<EllipsoidParticleEmitter>(true);
    // Equal minimum and maximum take the random spread out of emission and lifetime.
    emitter.GetSettings().minEmission = emitter.GetSettings().maxEmission = 100.0f;
    emitter.GetSettings().minEnergy = emitter.GetSettings().maxEnergy = 1.0f;
    auto& renderer = AddTo<ParticleRenderer>(emitter);
    // Created hidden.
    Renderer::FlushPendingRenderers();
    EXPECT_TRUE(scene.nodes.empty());

    SetDeltaTime(0.02f);
    ParticleEmitter::UpdateAllEmitters();
    ASSERT_FALSE(emitter.GetParticles().empty());
    // The update merely queues the renderer; the scene changes at the flush that follows.
    EXPECT_TRUE(renderer.IsPending());
    Renderer::FlushPendingRenderers();
    EXPECT_EQ(scene.nodes, std::vector<BaseRenderer*>{&renderer});

    // Emission off: once the particles are gone the renderer leaves.
    emitter.GetSettings().m_Emit = false;
    ParticleEmitter::UpdateAllEmitters();
    ParticleEmitter::UpdateAllEmitters();
    Renderer::FlushPendingRenderers();
    // Switching emission off is not enough to leave the scene: the particles already emitted are
    // still in the array after two updates.
    EXPECT_EQ(scene.nodes.size(), 1u);
    // Without an animator nothing ages: the array is emptied as the animator would.
    emitter.GetParticles().clear();
    // The update has to run after the clear, because that is where the emitter notices it is empty
    // and queues the renderer again.
    ParticleEmitter::UpdateAllEmitters();
    Renderer::FlushPendingRenderers();
    EXPECT_TRUE(scene.nodes.empty());

    // Without an emitter: zero bounds, and the renderer leaves the pending list and stays out.
    Vorla::GameObject& lone =
        NewGameObjectWithComponents("Lone", true, HideFlags(0), "Transform", "ParticleRenderer", nullptr);
    auto& alone = *static_cast<ParticleRenderer*>(lone.FindComponentOfExactClass(ParticleRenderer::kClassID));
    // Away from the origin, so that zero bounds cannot be mistaken for an empty box at the
    // transform's position.
    static_cast<Transform*>(lone.GetTransform())->SetLocalPosition(Vector3f(5, 5, 5));
    // Marked pending by hand, as there is no emitter to do it, and then registered directly
    // without a flush.
    alone.SetSceneUpdatePending(true);
    alone.UpdateSceneRegistration();
    EXPECT_FALSE(alone.IsPending());
    EXPECT_TRUE(scene.nodes.empty());
    alone.BoundsChanged();
    EXPECT_EQ(alone.GetWorldAABB().GetMax(), Vector3f(0, 0, 0));
    EXPECT_EQ(alone.GetWorldAABB().GetMin(), Vector3f(0, 0, 0));
    // This object was not created through the fixture's helpers, so the test destroys it, while
    // the scene is still registered.
    DestroyGameObject(lone);
}

TEST_F(ParticleRendererTest, RenderFillsOneChunkOfQuadsUnderAnIdentityView)
{
    ScopedCurrentTestDevice device;
    ShaderChannelBindings channels;
    ParticleRenderer& renderer = MakeRenderer();
    renderer.m_StretchParticles = ParticleRenderer::kSortedBillboard;
    // Added nearest first, so the sort has to swap the two.
    AddParticle(renderer, Vector3f(0, 0, 3));
    AddParticle(renderer, Vector3f(0, 0, -3));
    Matrix4x4f view;
    // Moves view-space z by -10: the particles at 3 and -3 land at -7 and -13.
    view.SetTranslate(Vector3f(0, 0, -10));
    device->SetViewMatrix(view);
    // Drops the call made by the setup, so the counts below cover Render alone.
    device->ClearCallLog();
    renderer.Render(0, channels);
    ASSERT_EQ(device->GetDrawnChunks().size(), 1u);
    const TestDynamicChunk& chunk = device->GetDrawnChunks().front();
    // Position 12, normal 12, colour 4 and texture coordinates 8 bytes.
    EXPECT_EQ(chunk.stride, 36u);
    EXPECT_EQ(chunk.vertexCount, 8u);
    EXPECT_EQ(chunk.indexCount, 0u);
    EXPECT_EQ(chunk.topology, kPrimitiveQuads);
    std::vector<LegacyParticleVertex> quads(8);
    // The chunk holds raw bytes, so they are copied into typed vertices. This relies on the stride
    // and vertex count checked above.
    std::memcpy(static_cast<void*>(quads.data()), chunk.vertices.data(), quads.size() * sizeof(LegacyParticleVertex));
    // In view space, farthest first; the view was identity for the draw and is the camera's again.
    EXPECT_FLOAT_EQ(quads[0].position.z, -13.0f);
    EXPECT_FLOAT_EQ(quads[4].position.z, -7.0f);
    // One call sets the identity and one restores the camera's view.
    EXPECT_EQ(device->CountCalls("SetViewMatrix"), 2);
    EXPECT_EQ(device->CountCalls("ApplyShaderProperties"), 0);
    // Row 2, column 3 holds the z translation, so -10 proves the restore.
    EXPECT_EQ(device->GetViewMatrix().Get(2, 3), -10.0f);

    // A property block is applied once, under the identity view, before the draw.
    renderer.GetOrCreatePropertyBlock().AddPropertyFloat(FastPropertyName("_Fade"), 0.5f);
    device->ClearCallLog();
    renderer.Render(0, channels);
    std::vector<std::string> calls;
    // Other device calls are filtered out, which leaves the relative order of these two kinds.
    for (const std::string& call : device->GetCallLog())
    {
        if (call == "SetViewMatrix" || call == "ApplyShaderProperties")
        {
            calls.push_back(call);
        }
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"SetViewMatrix", "ApplyShaderProperties", "SetViewMatrix"}));

    // A refused chunk skips the pass; no particles, or no emitter, draw nothing.
    device->ClearDrawnChunks();
    device->SetDynamicChunksFail(true);
    renderer.Render(0, channels);
    // Chunks are allowed again before the array is emptied, so the second Render draws nothing
    // because there are no particles, not because of a refusal.
    device->SetDynamicChunksFail(false);
    renderer.GetEmitter()->GetParticles().clear();
    renderer.Render(0, channels);
    EXPECT_TRUE(device->GetDrawnChunks().empty());
}
