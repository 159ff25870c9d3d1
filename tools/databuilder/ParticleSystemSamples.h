#pragma once

// Particle systems the data builder writes: every setting and every one of the sixteen modules set
// to values other than their defaults, so that a round trip or a dump shows any field a transfer
// drops, and the record fuzzer starts from a record that reaches every field.
#include <cstdint>
#include <vector>

class ParticleSystem;

// Sets every field of `system` to a non-default value that its repairs keep. References name the
// given instance ids (0 leaves them empty): `meshID` the shape's mesh, `transformID` the collision
// planes, `subEmitterID` the six sub-emitters.
void FillSampleParticleSystem(ParticleSystem& system, int32_t meshID = 0, int32_t transformID = 0,
                              int32_t subEmitterID = 0);

// A serialized file of two game objects with a transform and a particle system each: the first
// system with every module set (its collision planes its own transform, its sub-emitters the second
// system), the second with the defaults. False when the file could not be written.
bool BuildParticleSystemSampleFile(std::vector<uint8_t>& bytes);
