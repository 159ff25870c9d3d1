#pragma once

// The tree wind parameter block: how a whole tree, two branch levels, two leaf groups and the fronds
// move in the wind. Plain floats and flag bytes laid out exactly as stored, 1376 bytes with no gaps.
// Runs of ten values, suffixed _0 to _9, sample a curve over the effective wind strength at ten
// evenly spaced strengths from 0 to 1. The transfer functions are in SpeedTreeWindTransfer.h.
#include <cstddef>
#include <cstdint>
#include <span>

constexpr int kWindCurveSamples = 10;
constexpr int kWindOscillationRows = 10;

struct SpeedTreeBranchWindLevel
{
    float m_afDistance[kWindCurveSamples];
    float m_afDirectionAdherence[kWindCurveSamples];
    float m_afWhip[kWindCurveSamples];
    float m_fTurbulence;
    float m_fTwitch;
    float m_fTwitchFreqScale;

    static const char* GetTypeString() { return "SBranchWindLevel"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

struct SpeedTreeWindGroup
{
    float m_afRippleDistance[kWindCurveSamples];
    float m_afTumbleFlip[kWindCurveSamples];
    float m_afTumbleTwist[kWindCurveSamples];
    float m_afTumbleDirectionAdherence[kWindCurveSamples];
    float m_afTwitchThrow[kWindCurveSamples];
    float m_fTwitchSharpness;
    float m_fRollMaxScale;
    float m_fRollMinScale;
    float m_fRollSpeed;
    float m_fRollSeparation;
    float m_fLeewardScalar;

    static const char* GetTypeString() { return "SWindGroup"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

struct SpeedTreeWindSParams
{
    float m_fStrengthResponse;
    float m_fDirectionResponse;
    float m_fAnchorOffset;
    float m_fAnchorDistanceScale;
    // Row R holds the speeds of the wind object's animation clock R.
    float m_afOscillation[kWindOscillationRows][kWindCurveSamples];
    float m_fGlobalHeight;
    float m_fGlobalHeightExponent;
    float m_afGlobalDistance[kWindCurveSamples];
    float m_afGlobalDirectionAdherence[kWindCurveSamples];
    SpeedTreeBranchWindLevel BranchLevel1;
    SpeedTreeBranchWindLevel BranchLevel2;
    SpeedTreeWindGroup LeafGroup1;
    SpeedTreeWindGroup LeafGroup2;
    float m_afFrondRippleDistance[kWindCurveSamples];
    float m_fFrondRippleTile;
    float m_fFrondRippleLightingScalar;
    float m_fRollingNoiseSize;
    float m_fRollingNoiseTwist;
    float m_fRollingNoiseTurbulence;
    float m_fRollingNoisePeriod;
    float m_fRollingNoiseSpeed;
    float m_fRollingBranchFieldMin;
    float m_fRollingBranchLightingAdjust;
    float m_fRollingBranchVerticalOffset;
    float m_fRollingLeafRippleMin;
    float m_fRollingLeafTumbleMin;
    float m_fGustFrequency;
    float m_fGustStrengthMin;
    float m_fGustStrengthMax;
    float m_fGustDurationMin;
    float m_fGustDurationMax;
    float m_fGustRiseScalar;
    float m_fGustFallScalar;

    static const char* GetTypeString() { return "SParams"; }

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

// The option flags, in stored order. A flag is set when its byte is not 0; stored bytes other than
// 0 and 1 are kept as they are.
enum SpeedTreeWindOption
{
    kWindGlobalWind = 0,
    kWindGlobalPreserveShape,
    kWindBranchSimple1,
    kWindBranchDirectional1,
    kWindBranchDirectionalFrond1,
    kWindBranchTurbulence1,
    kWindBranchWhip1,
    kWindBranchOscComplex1,
    kWindBranchSimple2,
    kWindBranchDirectional2,
    kWindBranchDirectionalFrond2,
    kWindBranchTurbulence2,
    kWindBranchWhip2,
    kWindBranchOscComplex2,
    kWindLeafRippleVertexNormal1,
    kWindLeafRippleComputed1,
    kWindLeafTumble1,
    kWindLeafTwitch1,
    kWindLeafOcclusion1,
    kWindLeafRippleVertexNormal2,
    kWindLeafRippleComputed2,
    kWindLeafTumble2,
    kWindLeafTwitch2,
    kWindLeafOcclusion2,
    kWindFrondRippleOneSided,
    kWindFrondRippleTwoSided,
    kWindFrondRippleAdjustLighting,
    kWindRolling,
    kWindOptionCount
};

// The stored names of the option flags, in option order.
std::span<const char* const> GetWindOptionNames();

struct SpeedTreeWindParams
{
    SpeedTreeWindSParams m_sParams;
    float BranchWindAnchor[3];
    float m_fMaxBranchLevel1Length;
    uint8_t m_abOptions[kWindOptionCount];

    static const char* GetTypeString() { return "SpeedTreeWind"; }

    bool IsOptionSet(SpeedTreeWindOption option) const { return m_abOptions[option] != 0; }

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

constexpr size_t kSpeedTreeWindParamsSize = 1376;
static_assert(sizeof(SpeedTreeBranchWindLevel) == 132);
static_assert(sizeof(SpeedTreeWindGroup) == 224);
static_assert(sizeof(SpeedTreeWindSParams) == 1332);
static_assert(sizeof(SpeedTreeWindParams) == kSpeedTreeWindParamsSize);
static_assert(offsetof(SpeedTreeWindParams, m_abOptions) == 1348);

// One non-zero default of the block: the float at `offset`, stored under the field path `name`
// ("/" between record and field names, from inside "m_Wind"). Every other byte defaults to 0.
struct SpeedTreeWindDefault
{
    uint32_t offset;
    const char* name;
    float value;
};

std::span<const SpeedTreeWindDefault> GetSpeedTreeWindDefaults();

// The default block: zeros with the table's values.
void ResetSpeedTreeWindParams(SpeedTreeWindParams& params);
SpeedTreeWindParams MakeDefaultSpeedTreeWindParams();

// Curve X sampled at strength s (clamped to 0..1): g = s * 9 truncated, f = s * 9 - g,
// (1 - f) * X_g + f * X_(g + 1), X_9 itself at g = 9.
float SampleWindCurve(const float (&curve)[kWindCurveSamples], float strength);
