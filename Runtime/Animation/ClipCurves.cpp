/*
 * Moves rotation curves with their path to and from the compressed form.
 */
#include "Runtime/Animation/ClipCurves.h"

void CompressQuaternionCurve(const QuaternionCurve& curve, CompressedAnimationCurve& compressed)
{
    compressed.m_Path = curve.path;
    compressed.CompressQuaternionCurve(curve.curve);
}

bool DecompressQuaternionCurve(const CompressedAnimationCurve& compressed, QuaternionCurve& curve)
{
    if (!compressed.DecompressQuaternionCurve(curve.curve))
    {
        return false;
    }
    // Set only after the keys were rebuilt, so a failed call leaves the old path too.
    curve.path = compressed.m_Path;
    return true;
}
