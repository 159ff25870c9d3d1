#pragma once

// The light-probe asset the data builder writes for the read-back tests: a 4 x 3 x 3 probe grid cut
// into tetrahedra with its hull cells, two probe sets and a non-tetrahedralized one, and baked
// probes that vary with position. The damaged variants are what the load check must refuse.
#include <cstdint>
#include <vector>

class LightProbes;

enum class LightProbeSampleDamage
{
    kNone,
    // A cell's neighbour one past the last cell.
    kNeighbourPastEnd,
    // One hull ray fewer than there are positions.
    kShortHullRays,
    // A NaN in a cell's matrix.
    kNaNMatrix,
};

// The probe sets' hashes: the first byte names the set (1, 2, and 3 for the non-tetrahedralized one).
constexpr int32_t kLightProbeSampleSets = 3;

// Fills the asset (named "Sample Light Probes") with the grid, its sets and probes, then damages
// it as asked.
void FillSampleLightProbes(LightProbes& probes, LightProbeSampleDamage damage);

// A serialized file holding the one asset. False when it could not be written.
bool BuildLightProbeSampleFile(std::vector<uint8_t>& bytes, LightProbeSampleDamage damage);
