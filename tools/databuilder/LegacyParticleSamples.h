#pragma once

// Legacy particle emitters the data builder writes: every setting off its default, so that a round
// trip or a dump shows any field a transfer drops, and records of the first stored version for the
// old-version reads.
#include <cstdint>
#include <vector>

class EllipsoidParticleEmitter;
class MeshParticleEmitter;
class TypeTree;

// Sets every stored field of the emitter to a value other than its default.
void FillSampleEllipsoidEmitter(EllipsoidParticleEmitter& emitter);
// As above; the mesh reference names `meshID` (0 leaves it empty).
void FillSampleMeshEmitter(MeshParticleEmitter& emitter, int32_t meshID);

// A serialized file of three game objects with a transform and an emitter each: an ellipsoid emitter
// with every field set, a mesh emitter naming a small mesh the file also holds, and a one-shot
// ellipsoid emitter. False when the file could not be written.
bool BuildLegacyParticleSampleFile(std::vector<uint8_t>& bytes);

// A record of the class (15 or 87) as the first version of the emitters stored it, with
// "emitterVelocityScale" 2, and the tree it is read against. False for another class.
bool BuildFirstVersionEmitterRecord(int32_t classID, TypeTree& tree, std::vector<uint8_t>& bytes);
