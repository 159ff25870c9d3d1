/*
 * Compares two vectors component by component, so a failure names the component outside the
 * tolerance.
 */
#pragma once

#include "Runtime/Core/Math/Vector3.h"

#include <gtest/gtest.h>

inline void ExpectVectorNear(const Vector3f& a, const Vector3f& b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
