// The quad writers and the particle sort, on hand-made particles and per-draw terms.
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleSort.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/tests/ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace
{
// Particles of size `size` at the given view-space positions, with their render values.
struct QuadFixture
{
    explicit QuadFixture(const std::vector<Vector3f>& positions, float size = 1.0f)
    {
        for (const Vector3f& position : positions)
        {
            ParticleRecord record = TestParticle(1.0f, 2.0f);
            record.m_Position = position;
            record.m_Velocity = Vector3f(0, 0, 0);
            record.m_Size = size;
            particles.AddParticle(record);
            colors.push_back(0xFF0000FFu);
            sizes.push_back(size);
        }
        values.colors = colors.data();
        values.sizes = sizes.data();
        view.SetIdentity();
    }

    std::vector<ParticleQuadVertex> Write(ParticleSystemRenderer& renderer, ParticleSystem& system,
                                          const ParticleCameraTerms& camera = ParticleCameraTerms())
    {
        BuildBillboardRenderParameters(view, camera, renderer, system, values.frames != nullptr, parameters);
        std::vector<ParticleQuadVertex> out(particles.GetCount() * 4);
        Matrix4x4f viewInverse;
        InvertMatrix4x4Affine(view, viewInverse);
        EXPECT_TRUE(WriteParticleQuads(renderer.GetRenderMode(), out.data(), parameters, particles, values, 0,
                                       particles.GetCount(), view, viewInverse));
        return out;
    }

    ParticleArrays particles;
    std::vector<uint32_t> colors;
    std::vector<float> sizes;
    ParticleRenderValues values;
    Matrix4x4f view;
    BillboardRenderParameters parameters;
};

void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace

TEST(ParticleQuads, BillboardCornersTurnWithTheRotationAndNormalsFollowTheNormalDirection)
{
    ParticleTestObjects objects;
    ParticleSystem& system = objects.Make(false);
    ParticleSystemRenderer& renderer = RendererOf(system);
    QuadFixture quads({Vector3f(0, 0, -5)}, 2.0f);

    // Rotation 0: top-left, top-right, bottom-right, bottom-left, with the texture's corners.
    std::vector<ParticleQuadVertex> v = quads.Write(renderer, system);
    const Vector3f corners[4] = {Vector3f(-1, 1, -5), Vector3f(1, 1, -5), Vector3f(1, -1, -5), Vector3f(-1, -1, -5)};
    const Vector2f uvs[4] = {Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0), Vector2f(0, 0)};
    for (int c = 0; c < 4; ++c)
    {
        SCOPED_TRACE(c);
        ExpectNear(v[c].position, corners[c]);
        EXPECT_EQ(v[c].uv, uvs[c]);
        EXPECT_EQ(v[c].tangent.z, 0.0f);
        EXPECT_EQ(v[c].color, 0xFF0000FFu);
        // Normal direction 1: the face normal alone, towards the viewer.
        ExpectNear(v[c].normal, Vector3f(0, 0, 1));
    }

    // A quarter turn moves each corner one place on; direction 0 bends the normals out along the
    // diagonals, of length 1.
    quads.particles.rotation[0] = std::numbers::pi_v<float> / 2.0f;
    renderer.SetNormalDirection(0.0f);
    v = quads.Write(renderer, system);
    ExpectNear(v[0].position, corners[1]);
    ExpectNear(v[1].position, corners[2]);
    ExpectNear(v[0].normal, Vector3f(std::sqrt(0.5f), std::sqrt(0.5f), 0));

    // The face normal is taken back into world space: the camera turned half about y sees (0, 0, -1).
    renderer.SetNormalDirection(1.0f);
    quads.view.SetTR(Vector3f(0, 0, 0), Quaternionf(0, 1, 0, 0));
    v = quads.Write(renderer, system);
    for (int c = 0; c < 4; ++c)
    {
        ExpectNear(v[c].normal, Vector3f(0, 0, -1));
    }
}

TEST(ParticleQuads, HorizontalAndVerticalQuadsOfSizeOneCoverASquareOfSideOneOverRootTwo)
{
    ParticleTestObjects objects;
    ParticleSystem& system = objects.Make(false);
    ParticleSystemRenderer& renderer = RendererOf(system);

    struct Case
    {
        int32_t mode;
        Vector3f normal; // the face normal of the quad's world plane, with normal direction 1
    };

    for (const Case& c : {Case{kRenderModeHorizontal, Vector3f(0, 1, 0)}, Case{kRenderModeVertical, Vector3f(0, 0, 1)}})
    {
        SCOPED_TRACE(c.mode);
        renderer.SetRenderMode(c.mode);
        QuadFixture quads({Vector3f(0, 0, -5)}, 1.0f);
        const std::vector<ParticleQuadVertex> v = quads.Write(renderer, system);
        for (int corner = 0; corner < 4; ++corner)
        {
            const Vector3f side = v[(corner + 1) % 4].position - v[corner].position;
            EXPECT_NEAR(Magnitude(side), std::sqrt(0.5f), 1e-5f);
            ExpectNear(v[corner].normal, c.normal);
        }
        // A square: the diagonals are of equal length and cross at the particle.
        ExpectNear((v[0].position + v[2].position) * 0.5f, Vector3f(0, 0, -5));
        EXPECT_NEAR(Magnitude(v[0].position - v[2].position), 1.0f, 1e-5f);
        EXPECT_NEAR(Dot(v[0].position - v[2].position, v[1].position - v[3].position), 0.0f, 1e-5f);
    }
}

// Seen through a camera's view matrix (the z flip of the camera times its world-to-local matrix), a
// vertical quad stands upright with its first corner top-left and its second top-right, as a
// billboard's do, whichever way the camera turns about the vertical.
TEST(ParticleQuads, VerticalQuadsKeepTheBillboardsCornerOrderOnScreen)
{
    ParticleTestObjects objects;
    ParticleSystem& system = objects.Make(false);
    ParticleSystemRenderer& renderer = RendererOf(system);
    renderer.SetRenderMode(kRenderModeVertical);
    for (float yaw : {0.0f, 0.5f, 1.5707964f, 3.1415927f, 4.0f})
    {
        SCOPED_TRACE(yaw);
        const Quaternionf turn(0.0f, std::sin(yaw * 0.5f), 0.0f, std::cos(yaw * 0.5f));
        const Vector3f forward(std::sin(yaw), 0.0f, std::cos(yaw));
        QuadFixture quads({Vector3f(0, 0, 0)}, 1.0f);
        Matrix4x4f worldToLocal;
        worldToLocal.SetTRInverse(Vector3f(0, 0, 0) - forward * 5.0f, turn);
        quads.view.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        quads.view *= worldToLocal;
        quads.particles.position[0] = Vector3f(0, 0, 0);
        const std::vector<ParticleQuadVertex> v = quads.Write(renderer, system, ParticleCameraTerms());
        // The writer works in view space: the particle lies 5 units ahead of the camera.
        const Vector3f centre = (v[0].position + v[2].position) * 0.5f;
        ExpectNear(centre, Vector3f(0, 0, -5));
        EXPECT_LT(v[0].position.x, centre.x);
        EXPECT_GT(v[0].position.y, centre.y);
        EXPECT_GT(v[1].position.x, centre.x);
        EXPECT_GT(v[1].position.y, centre.y);
        EXPECT_NEAR(v[0].position.z, -5.0f, 1e-4f);
        EXPECT_NEAR(v[1].position.z, -5.0f, 1e-4f);
        EXPECT_EQ(v[0].uv, Vector2f(0, 1));
        EXPECT_EQ(v[1].uv, Vector2f(1, 1));
    }
}

TEST(ParticleQuads, StretchedQuadsRunBackAlongTheRelativeVelocity)
{
    ParticleTestObjects objects;
    ParticleSystem& system = objects.Make(false);
    ParticleSystemRenderer& renderer = RendererOf(system);
    renderer.SetRenderMode(kRenderModeStretched);
    QuadFixture quads({Vector3f(0, 0, -5)}, 1.0f);

    // At rest: a segment of length 2h along the view x axis, the tail on the particle.
    std::vector<ParticleQuadVertex> v = quads.Write(renderer, system);
    ExpectNear(v[0].position, Vector3f(0.5f, 0, -5));
    ExpectNear(v[1].position, Vector3f(0.5f, 0, -5));
    ExpectNear(v[2].position, Vector3f(-0.5f, 0, -5));
    ExpectNear(v[3].position, Vector3f(-0.5f, 0, -5));

    // Moving up at speed 4 with velocity scale 0.5 and length scale 2: the tail lies
    // 0.5 x 4 + 2 x 1 = 4 below, and the width across the screen direction.
    renderer.SetVelocityScale(0.5f);
    quads.particles.velocity[0] = Vector3f(0, 3, 0);
    quads.particles.animatedVelocity[0] = Vector3f(0, 1, 0);
    v = quads.Write(renderer, system);
    ExpectNear((v[0].position + v[3].position) * 0.5f, Vector3f(0, 0, -5));
    ExpectNear((v[1].position + v[2].position) * 0.5f, Vector3f(0, -4, -5));
    EXPECT_NEAR(Magnitude(v[0].position - v[3].position), 1.0f, 1e-5f);
    EXPECT_NEAR(v[0].position.y, v[3].position.y, 1e-5f);

    // Moving with the camera at its full velocity: at rest relative to it.
    renderer.SetCameraVelocityScale(1.0f);
    ParticleCameraTerms camera;
    camera.present = true;
    camera.orthographic = true;
    camera.farPlaneWidth = 1000.0f;
    camera.velocity = Vector3f(0, 4, 0);
    v = quads.Write(renderer, system, camera);
    ExpectNear(v[1].position, Vector3f(0.5f, 0, -5));
}

TEST(ParticleQuads, TheMaximumSizeIsAShareOfTheViewportWidthAtTheParticlesDepth)
{
    ParticleTestObjects objects;
    ParticleSystem& system = objects.Make(false);
    ParticleSystemRenderer& renderer = RendererOf(system);
    // A perspective camera 200 wide at its far plane 100 away: 20 wide at depth 10.
    ParticleCameraTerms perspective;
    perspective.present = true;
    perspective.farClip = 100.0f;
    perspective.farPlaneWidth = 200.0f;
    ParticleCameraTerms orthographic = perspective;
    orthographic.orthographic = true;
    orthographic.farPlaneWidth = 8.0f;

    struct Case
    {
        const char* what;
        const ParticleCameraTerms* camera;
        float depth;
        float drawnWidth;
    };

    const ParticleCameraTerms none;
    const Case cases[] = {
        {"in front: half the width at its depth", &perspective, -10.0f, 10.0f},
        {"behind: not clamped", &perspective, 10.0f, 50.0f},
        {"orthographic: half the width anywhere", &orthographic, -80.0f, 4.0f},
        {"no camera: not clamped", &none, -10.0f, 50.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QuadFixture quads({Vector3f(0, 0, c.depth)}, 50.0f);
        const std::vector<ParticleQuadVertex> v = quads.Write(renderer, system, *c.camera);
        EXPECT_NEAR(v[1].position.x - v[0].position.x, c.drawnWidth, 1e-4f);
    }
}

TEST(ParticleQuads, FlipBookFramesAndTheirSuccessorsInTheTangents)
{
    ParticleTestObjects objects;
    ParticleSystem& system = objects.Make(false);
    ParticleSystemRenderer& renderer = RendererOf(system);
    system.GetUVModule().SetEnabled(true);
    system.GetUVModule().tilesX = 4;
    system.GetUVModule().tilesY = 4;
    QuadFixture quads({Vector3f(0, 0, -5)});
    float frame = 0.99f;
    quads.values.frames = &frame;
    // 16 x 0.99 = 15.84: frame 15 (column 3, row 3) blending 0.84 into frame 16, one row below the sheet.
    const std::vector<ParticleQuadVertex> v = quads.Write(renderer, system);
    const Vector2f uvs[4] = {Vector2f(0.75f, 0.25f), Vector2f(1, 0.25f), Vector2f(1, 0), Vector2f(0.75f, 0)};
    const Vector2f next[4] = {Vector2f(0, 0), Vector2f(0.25f, 0), Vector2f(0.25f, -0.25f), Vector2f(0, -0.25f)};
    for (int c = 0; c < 4; ++c)
    {
        SCOPED_TRACE(c);
        EXPECT_NEAR(v[c].uv.x, uvs[c].x, 1e-6f);
        EXPECT_NEAR(v[c].uv.y, uvs[c].y, 1e-6f);
        EXPECT_NEAR(v[c].tangent.x, next[c].x, 1e-6f);
        EXPECT_NEAR(v[c].tangent.y, next[c].y, 1e-6f);
        EXPECT_NEAR(v[c].tangent.z, 0.84f, 1e-4f);
        EXPECT_EQ(v[c].tangent.w, 0.0f);
    }

    // A frame value far past the sheet (a script can set any) ends at the frame after the last.
    frame = 1e30f;
    const std::vector<ParticleQuadVertex> past = quads.Write(renderer, system);
    EXPECT_EQ(past[0].uv, Vector2f(0, 0));
    EXPECT_EQ(past[0].tangent.z, 0.0f);
}

TEST(ParticleSort, OrdersByDepthOrAgeAndCarriesEveryArrayAndRenderValue)
{
    struct Case
    {
        int32_t mode;
        const char* what;
        bool nearlyInOrder; // each particle a few places from where the sort puts it
    };

    for (const Case& c :
         {Case{kParticleSortByDepth, "depth", false}, Case{kParticleSortByDepth, "depth, nearly in order", true},
          Case{kParticleSortYoungestFirst, "youngest first", false},
          Case{kParticleSortOldestFirst, "oldest first", false}, Case{7, "outside the table", false}})
    {
        SCOPED_TRACE(c.what);
        // 300 particles take the pair buffer off the stack.
        std::mt19937 random(42);
        std::uniform_real_distribution<float> spread(-50.0f, 50.0f);
        std::vector<Vector3f> positions;
        for (int i = 0; i < 300; ++i)
        {
            // Nearly in order: the view below turns -x into depth.
            const float x = c.nearlyInOrder ? float(i) * -0.1f + spread(random) * 0.01f : spread(random);
            positions.emplace_back(x, spread(random), spread(random));
        }
        QuadFixture quads(positions);
        for (size_t i = 0; i < positions.size(); ++i)
        {
            quads.particles.randomSeed[i] = uint32_t(i);
            quads.particles.lifetime[i] = 1.0f + spread(random) / 100.0f;
            quads.particles.startLifetime[i] = 2.0f;
            quads.colors[i] = uint32_t(i);
            quads.sizes[i] = float(i);
        }
        Matrix4x4f view;
        view.SetTR(Vector3f(0, 0, 7), Quaternionf(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)));
        SortParticles(view, quads.particles, c.mode, &quads.values);

        std::vector<bool> seen(positions.size(), false);
        for (size_t i = 0; i < positions.size(); ++i)
        {
            const uint32_t id = quads.particles.randomSeed[i];
            ASSERT_LT(id, positions.size());
            EXPECT_FALSE(seen[id]);
            seen[id] = true;
            EXPECT_EQ(quads.particles.position[i], positions[id]);
            EXPECT_EQ(quads.colors[i], id);
            EXPECT_EQ(quads.sizes[i], float(id));
            if (c.mode == 7)
            {
                EXPECT_EQ(id, i);
            }
            if (i == 0 || c.mode == 7)
            {
                continue;
            }
            const ParticleArrays& p = quads.particles;
            const float depthBefore = Dot(view.MultiplyVector3(p.position[i - 1]), Vector3f(0, 0, 1));
            const float depthNow = Dot(view.MultiplyVector3(p.position[i]), Vector3f(0, 0, 1));
            const float ageBefore = p.startLifetime[i - 1] - p.lifetime[i - 1];
            const float ageNow = p.startLifetime[i] - p.lifetime[i];
            // Keys are 1/40000 steps: neighbours may share one.
            const float slack = 1.0f / 40000.0f;
            if (c.mode == kParticleSortByDepth)
            {
                EXPECT_LE(depthBefore, depthNow + slack);
            }
            else if (c.mode == kParticleSortYoungestFirst)
            {
                EXPECT_LE(ageBefore, ageNow + slack);
            }
            else
            {
                EXPECT_GE(ageBefore, ageNow - slack);
            }
        }
    }
}
