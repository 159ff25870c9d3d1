#pragma once

// Legacy particle emitters the data builder writes: every setting off its default, so that a round
// trip or a dump shows any field a transfer drops, and records of the first stored version for the
// old-version reads.
#include <cstdint>
#include <vector>

class EllipsoidParticleEmitter;
class MeshParticleEmitter;
class ParticleAnimator;
class ParticleRenderer;
class TypeTree;
class WorldParticleCollider;

// Sets every stored field of the emitter to a value other than its default.
void FillSampleEllipsoidEmitter(EllipsoidParticleEmitter& emitter);
// As above; the mesh reference names `meshID` (0 leaves it empty).
void FillSampleMeshEmitter(MeshParticleEmitter& emitter, int32_t meshID);

// Every stored field off its default; the renderer stretches its particles (mode 1) over a sheet of
// 4 by 2 frames.
void FillSampleParticleAnimator(ParticleAnimator& animator);
void FillSampleParticleRenderer(ParticleRenderer& renderer);
void FillSampleWorldParticleCollider(WorldParticleCollider& collider);

// A serialized file of three game objects with a transform and an emitter each: an ellipsoid emitter
// with every field set and beside it an animator, a renderer and a world collider with theirs, a
// mesh emitter naming a small mesh the file also holds, and a one-shot ellipsoid emitter. False when
// the file could not be written.
bool BuildLegacyParticleSampleFile(std::vector<uint8_t>& bytes);

// A record of the class (15 or 87) as the first version of the emitters stored it, with
// "emitterVelocityScale" 2, and the tree it is read against. False for another class.
bool BuildFirstVersionEmitterRecord(int32_t classID, TypeTree& tree, std::vector<uint8_t>& bytes);

// A renderer record as the first version stored it, with "m_AnimatedTextureCount" 3 in place of the
// sheet, and the tree it is read against.
bool BuildFirstVersionRendererRecord(TypeTree& tree, std::vector<uint8_t>& bytes);
