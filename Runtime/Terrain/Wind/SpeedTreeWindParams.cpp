/*
 * Holds the fixed data of the wind parameter block and the helpers that work on it. The default
 * block is made in two passes: all bytes are zeroed, then each table value is written at its byte
 * offset, so a field without a table entry starts at 0. The option names are indexed by
 * SpeedTreeWindOption, and the transfer code pairs name i with flag byte i. The curve sampler is
 * independent of both tables and keeps no state.
 */
#include "Runtime/Terrain/Wind/SpeedTreeWindParams.h"

#include <cstring>

namespace
{
// The order is that of SpeedTreeWindOption and the names are stored field names, so moving or
// renaming one changes which flag a file's byte reaches. Leaving a string out still compiles but
// puts a null pointer at the end.
constexpr const char* kOptionNames[kWindOptionCount] = {
    "GLOBAL_WIND",
    "GLOBAL_PRESERVE_SHAPE",
    "BRANCH_SIMPLE_1",
    "BRANCH_DIRECTIONAL_1",
    "BRANCH_DIRECTIONAL_FROND_1",
    "BRANCH_TURBULENCE_1",
    "BRANCH_WHIP_1",
    "BRANCH_OSC_COMPLEX_1",
    "BRANCH_SIMPLE_2",
    "BRANCH_DIRECTIONAL_2",
    "BRANCH_DIRECTIONAL_FROND_2",
    "BRANCH_TURBULENCE_2",
    "BRANCH_WHIP_2",
    "BRANCH_OSC_COMPLEX_2",
    "LEAF_RIPPLE_VERTEX_NORMAL_1",
    "LEAF_RIPPLE_COMPUTED_1",
    "LEAF_TUMBLE_1",
    "LEAF_TWITCH_1",
    "LEAF_OCCLUSION_1",
    "LEAF_RIPPLE_VERTEX_NORMAL_2",
    "LEAF_RIPPLE_COMPUTED_2",
    "LEAF_TUMBLE_2",
    "LEAF_TWITCH_2",
    "LEAF_OCCLUSION_2",
    "FROND_RIPPLE_ONE_SIDED",
    "FROND_RIPPLE_TWO_SIDED",
    "FROND_RIPPLE_ADJUST_LIGHTING",
    "ROLLING",
};

// The offsets are those of the stored block; the tests check each against the generated type tree.
constexpr SpeedTreeWindDefault kDefaults[] = {
    {0, "m_sParams/m_fStrengthResponse", 5.0f},
    {4, "m_sParams/m_fDirectionResponse", 2.5f},
    {12, "m_sParams/m_fAnchorDistanceScale", 1.0f},
    {416, "m_sParams/m_fGlobalHeight", 50.0f},
    {420, "m_sParams/m_fGlobalHeightExponent", 2.0f},
    {624, "m_sParams/BranchLevel1/m_fTurbulence", 0.3f},
    {628, "m_sParams/BranchLevel1/m_fTwitch", 0.75f},
    {632, "m_sParams/BranchLevel1/m_fTwitchFreqScale", 0.3f},
    {756, "m_sParams/BranchLevel2/m_fTurbulence", 0.3f},
    {760, "m_sParams/BranchLevel2/m_fTwitch", 0.75f},
    {764, "m_sParams/BranchLevel2/m_fTwitchFreqScale", 0.3f},
    {968, "m_sParams/LeafGroup1/m_fTwitchSharpness", 20.0f},
    {972, "m_sParams/LeafGroup1/m_fRollMaxScale", 1.0f},
    {976, "m_sParams/LeafGroup1/m_fRollMinScale", 1.0f},
    {980, "m_sParams/LeafGroup1/m_fRollSpeed", 0.3f},
    {984, "m_sParams/LeafGroup1/m_fRollSeparation", 0.005f},
    {988, "m_sParams/LeafGroup1/m_fLeewardScalar", 1.0f},
    {1192, "m_sParams/LeafGroup2/m_fTwitchSharpness", 20.0f},
    {1196, "m_sParams/LeafGroup2/m_fRollMaxScale", 1.0f},
    {1200, "m_sParams/LeafGroup2/m_fRollMinScale", 1.0f},
    {1204, "m_sParams/LeafGroup2/m_fRollSpeed", 0.3f},
    {1208, "m_sParams/LeafGroup2/m_fRollSeparation", 0.005f},
    {1212, "m_sParams/LeafGroup2/m_fLeewardScalar", 1.0f},
    {1256, "m_sParams/m_fFrondRippleTile", 10.0f},
    {1260, "m_sParams/m_fFrondRippleLightingScalar", 1.0f},
    {1264, "m_sParams/m_fRollingNoiseSize", 0.005f},
    {1268, "m_sParams/m_fRollingNoiseTwist", 9.0f},
    {1272, "m_sParams/m_fRollingNoiseTurbulence", 32.0f},
    {1276, "m_sParams/m_fRollingNoisePeriod", 0.4f},
    {1280, "m_sParams/m_fRollingNoiseSpeed", 0.05f},
    {1284, "m_sParams/m_fRollingBranchFieldMin", 0.5f},
    {1288, "m_sParams/m_fRollingBranchLightingAdjust", 0.5f},
    {1292, "m_sParams/m_fRollingBranchVerticalOffset", -0.5f},
    {1296, "m_sParams/m_fRollingLeafRippleMin", 0.5f},
    {1300, "m_sParams/m_fRollingLeafTumbleMin", 0.5f},
    {1308, "m_sParams/m_fGustStrengthMin", 0.5f},
    {1312, "m_sParams/m_fGustStrengthMax", 1.0f},
    {1316, "m_sParams/m_fGustDurationMin", 1.0f},
    {1320, "m_sParams/m_fGustDurationMax", 4.0f},
    {1324, "m_sParams/m_fGustRiseScalar", 1.0f},
    {1328, "m_sParams/m_fGustFallScalar", 1.0f},
};
} // namespace

// The span points at static storage, so it stays valid after the call.
std::span<const char* const> GetWindOptionNames()
{
    return kOptionNames;
}

std::span<const SpeedTreeWindDefault> GetSpeedTreeWindDefaults()
{
    return kDefaults;
}

void ResetSpeedTreeWindParams(SpeedTreeWindParams& params)
{
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&params);
    // Must come before the table loop, which it would otherwise wipe; it also clears the option
    // bytes.
    std::memset(bytes, 0, sizeof(params));
    for (const SpeedTreeWindDefault& entry : kDefaults)
    {
        // The offset counts bytes from the block's start. For example, 624 is BranchLevel1 at 504
        // plus 120 bytes for its three curves, which is its m_fTurbulence.
        std::memcpy(bytes + entry.offset, &entry.value, sizeof(float));
    }
}

SpeedTreeWindParams MakeDefaultSpeedTreeWindParams()
{
    SpeedTreeWindParams params;
    ResetSpeedTreeWindParams(params);
    return params;
}

// Blends the two samples around the strength. At 0.5, scaled is 4.5, so g is 4, f is 0.5 and the
// result is the mean of curve[4] and curve[5].
float SampleWindCurve(const float (&curve)[kWindCurveSamples], float strength)
{
    // Not-a-number counts as calm, so the index below is always in range.
    const float s = strength >= 0.0f ? (strength <= 1.0f ? strength : 1.0f) : 0.0f;
    const float scaled = s * float(kWindCurveSamples - 1);
    const int g = int(scaled);
    // Strength 1 or more gives g = 9, where the blend below would read curve[10], past the end.
    if (g >= kWindCurveSamples - 1)
    {
        return curve[kWindCurveSamples - 1];
    }
    const float f = scaled - float(g);
    return (1.0f - f) * curve[g] + f * curve[g + 1];
}
