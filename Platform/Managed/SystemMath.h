#pragma once

// The members of System.Math that script-side code calls directly.
namespace Managed
{
// System.Math.Log (value, newBase): NaN for a base of 1, 0 or infinity (unless value is 1).
double MathLog(double value, double newBase);
} // namespace Managed
