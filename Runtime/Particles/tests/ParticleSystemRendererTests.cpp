/*
 * Checks the renderer that sits beside a particle system without drawing anything: its fresh
 * settings, the repairs of a consistency check, which render modes batch, and how bounds reach it.
 * Both tests work on inactive game objects, so nothing plays. The second one writes the playback
 * bounds by hand and calls FinishUpdate itself, which is the step that pushes them to the
 * renderer.
 */
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/tests/ParticleTestSupport.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(ParticleSystemRenderer, DefaultsRepairsAndBatching)
{
    ParticleTestObjects objects;
    ParticleSystemRenderer& renderer = RendererOf(objects.Make(false));
    EXPECT_EQ(renderer.GetRenderMode(), kRenderModeBillboard);
    EXPECT_EQ(renderer.GetMaxParticleSize(), 0.5f);
    EXPECT_EQ(renderer.GetNormalDirection(), 1.0f);
    EXPECT_EQ(renderer.GetLengthScale(), 2.0f);
    EXPECT_EQ(renderer.GetSortMode(), kParticleSortNone);

    struct Case
    {
        float maxSize;
        float normal;
        float maxSizeAfter;
        float normalAfter;
    };

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The size is only held at 0 or above, so 3 stays, while the normal direction is held to 0..1.
    // NaN must come out as 0 in both; a plain "below 0" comparison is false for it and would let
    // it through.
    for (const Case& c : {Case{-1.0f, 2.0f, 0.0f, 1.0f}, Case{3.0f, -0.5f, 3.0f, 0.0f}, Case{nan, nan, 0.0f, 0.0f},
                          Case{0.25f, 0.5f, 0.25f, 0.5f}})
    {
        SCOPED_TRACE(c.maxSize);
        renderer.SetMaxParticleSize(c.maxSize);
        renderer.SetNormalDirection(c.normal);
        renderer.CheckConsistency();
        EXPECT_EQ(renderer.GetMaxParticleSize(), c.maxSizeAfter);
        EXPECT_EQ(renderer.GetNormalDirection(), c.normalAfter);
    }

    // Every quad mode batches, meshes do not; a mode outside the table is kept.
    for (int32_t mode : {0, 1, 2, 3, 7})
    {
        renderer.SetRenderMode(mode);
        EXPECT_TRUE(renderer.CanBatch()) << mode;
    }
    EXPECT_EQ(renderer.GetRenderMode(), 7);
    renderer.SetRenderMode(kRenderModeMesh);
    EXPECT_FALSE(renderer.CanBatch());
    renderer.SetSortingFudge(2.5f);
    EXPECT_EQ(renderer.GetSortingFudge(), 2.5f);
}

TEST(ParticleSystemRenderer, TheUpdateHandsItsBoundsOverInTheTransformsFrame)
{
    ParticleTestObjects objects;
    ParticleSystem& system = objects.Make(false);
    ParticleSystemRenderer& renderer = RendererOf(system);
    system.GetPlayback().bounds = MinMaxAABB(Vector3f(1, 2, 3), Vector3f(3, 4, 5));
    system.FinishUpdate();
    // Min (1, 2, 3) and max (3, 4, 5) turn into centre (2, 3, 4) and half size 1 on each axis.
    EXPECT_EQ(renderer.GetParticleBounds().m_Center, Vector3f(2, 3, 4));
    EXPECT_EQ(renderer.GetParticleBounds().m_Extent, Vector3f(1, 1, 1));

    // World space: brought back into the frame of the transform, here at (10, 0, 0).
    system.GetSettings().moveWithTransform = false;
    static_cast<Transform*>(system.GetGameObjectPtr()->GetTransform())->SetLocalPosition(Vector3f(10, 0, 0));
    system.FinishUpdate();
    // World centre x 2 less the transform's 10 gives -8.
    EXPECT_EQ(renderer.GetParticleBounds().m_Center, Vector3f(-8, 3, 4));
    renderer.UpdateLocalAABB();
    EXPECT_EQ(renderer.GetLocalAABB().m_Center, Vector3f(-8, 3, 4));
}
