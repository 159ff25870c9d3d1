#pragma once

// Game objects with a transform and a legacy emitter for the legacy particle tests, a frame time
// the tests set, and the generators put back to their seeded states; every object made goes with
// the holder, and the slots (the animator's, collider's and renderer's by default) and the time
// source are put back.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/Legacy/MeshParticleEmitter.h"

#include <gtest/gtest.h>

#include <vector>

class Transform;

class LegacyEmitterTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Added from code on a new game object with a transform.
    template <class T>
    T& Make(bool active)
    {
        return static_cast<T&>(MakeEmitter(T::kClassID, active));
    }

    Transform& TransformOf(ParticleEmitter& emitter);

    // Adds a component of class T to the emitter's game object.
    template <class T>
    T& AddTo(ParticleEmitter& emitter)
    {
        return static_cast<T&>(AddComponent(emitter, T::kClassID));
    }

    void Destroy(ParticleEmitter& emitter);

    // The frame time UpdateAllEmitters reads.
    static void SetDeltaTime(float dt);
    static void ReseedGenerators();

private:
    ParticleEmitter& MakeEmitter(int32_t classID, bool active);
    Vorla::Component& AddComponent(ParticleEmitter& emitter, int32_t classID);

    LegacyParticleSlots m_Slots;

    std::vector<InstanceID> m_GameObjects; // some may be destroyed by the test
};

// A mesh of the given positions and normals (none when empty) and submesh 0 of the given indices
// and topology.
class Mesh;
Mesh& MakeEmitterMesh(const std::vector<Vector3f>& positions, const std::vector<Vector3f>& normals,
                      const std::vector<uint16_t>& indices, int32_t topology);
