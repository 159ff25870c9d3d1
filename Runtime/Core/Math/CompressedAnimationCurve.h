#pragma once

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/PackedBitVector.h"

#include <cstdint>

// A rotation curve stored compactly: key times as hundredths of a second between keys, key values
// as 32-bit quaternions and slopes as 6-bit floats (the out-slopes only when some key's differ from
// its in-slopes). The path names the object the curve animates.
class CompressedAnimationCurve
{
public:
    static const char* GetTypeString() { return "CompressedAnimationCurve"; }

    // Key times are stored from min(0, earliest key time) on, so an earlier start comes back at 0.
    void CompressQuaternionCurve(const AnimationCurveQuaternion& curve);
    // False (the curve untouched) when a stored array is inconsistent or the arrays disagree on
    // the key count.
    bool DecompressQuaternionCurve(AnimationCurveQuaternion& curve) const;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        transfer.Transfer(m_Times, "m_Times");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Slopes, "m_Slopes");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }

    EngineString m_Path;
    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    PackedFloatVector m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;
};
