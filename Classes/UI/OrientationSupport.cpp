/*
 * Computes how a view must be turned and resized when the interface goes from one orientation to
 * another. OrientationTransform gives an orientation its rotation, OrientationTransformBetween
 * joins two of them, and OrientView applies the result to a view's transform and size.
 * OrientationAfterTransform goes the other way, from a rotation to the orientation it leads to. No
 * state is kept between calls.
 */
#include "Classes/UI/OrientationSupport.h"

#include "Runtime/Core/Logging/LogAssert.h"

#include <cmath>
#include <numbers>

namespace
{
OrientationAffine RotationAffine(float radians)
{
    OrientationAffine t;
    t.a = std::cos(radians);
    t.b = std::sin(radians);
    t.c = -t.b;
    t.d = t.a;
    return t;
}

// The transform between two orientations is a rotation by a multiple of 90 degrees; the sine and
// cosine of such angles are snapped to exact values so that sizes come out whole.
float OrientationSnap(float value)
{
    // In float arithmetic cos(pi/2) is about -4.4e-8 instead of 0, so it is rounded; 0.707 is
    // outside the tolerance and comes back unchanged.
    const float rounded = std::round(value);
    return std::fabs(value - rounded) < 1e-6f ? rounded : value;
}

OrientationAffine OrientationSnapped(OrientationAffine t)
{
    t.a = OrientationSnap(t.a);
    t.b = OrientationSnap(t.b);
    t.c = OrientationSnap(t.c);
    t.d = OrientationSnap(t.d);
    return t;
}
} // namespace

OrientationAffine ConcatAffine(const OrientationAffine& first, const OrientationAffine& second)
{
    OrientationAffine r;
    r.a = first.a * second.a + first.b * second.c;
    r.b = first.a * second.b + first.b * second.d;
    r.c = first.c * second.a + first.d * second.c;
    r.d = first.c * second.b + first.d * second.d;
    r.tx = first.tx * second.a + first.ty * second.c + second.tx;
    r.ty = first.tx * second.b + first.ty * second.d + second.ty;
    return r;
}

OrientationAffine InvertAffine(const OrientationAffine& t)
{
    const float determinant = t.a * t.d - t.b * t.c;
    // A NaN or infinite determinant also leaves here, before the divisions.
    if (determinant == 0.0f || !std::isfinite(determinant))
    {
        return OrientationAffine();
    }
    OrientationAffine r;
    r.a = t.d / determinant;
    r.b = -t.b / determinant;
    r.c = -t.c / determinant;
    r.d = t.a / determinant;
    r.tx = (t.c * t.ty - t.d * t.tx) / determinant;
    r.ty = (t.b * t.tx - t.a * t.ty) / determinant;
    return r;
}

// 0 passes through instead of becoming portrait; OrientationTransform then gives it the identity,
// and OrientationAfterTransform hands it back unrotated.
int ConvertToVorlaScreenOrientation(int interfaceOrientation)
{
    return interfaceOrientation >= 0 && interfaceOrientation <= 4 ? interfaceOrientation : 1;
}

int ConvertToIosScreenOrientation(int screenOrientation)
{
    return screenOrientation >= 0 && screenOrientation <= 4 ? screenOrientation : 1;
}

OrientationAffine OrientationTransform(int orientation)
{
    constexpr float pi = std::numbers::pi_v<float>;
    switch (orientation)
    {
        case 2:
            return OrientationSnapped(RotationAffine(pi));
        case 3:
            return OrientationSnapped(RotationAffine(pi / 2.0f));
        case 4:
            return OrientationSnapped(RotationAffine(-pi / 2.0f));
        default:
            return OrientationAffine();
    }
}

OrientationAffine OrientationTransformBetween(int from, int to)
{
    return ConcatAffine(InvertAffine(OrientationTransform(from)), OrientationTransform(to));
}

int OrientationAfterTransform(int orientation, const OrientationAffine& transform)
{
    const float degrees = std::atan2(transform.b, transform.a) * (180.0f / std::numbers::pi_v<float>);
    const long rotDeg = std::lround(degrees); // halves away from zero
    // Tested before the range of `orientation`, so 0 or an unknown value with no turn comes back
    // without a message.
    if (rotDeg == 0)
    {
        return orientation;
    }
    if (!(rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180))
    {
        AssertString("rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180");
        return orientation;
    }
    if (orientation < 1 || orientation > 4)
    {
        LogToConsole("rotation unhandled: %d\n", static_cast<int>(rotDeg));
        return orientation;
    }
    // Rows: 180 (either sign), 90, -90; columns: from 1 to 4.
    static constexpr int kAfter[3][4] = {{2, 1, 4, 3}, {3, 4, 2, 1}, {4, 3, 1, 2}};
    // atan2 can give a half turn either sign, so both share row 0. From 3, a turn of 90 reads
    // kAfter[1][2] and gives 2: pi/2 and another pi/2 make pi.
    const int row = (rotDeg == 180 || rotDeg == -180) ? 0 : rotDeg == 90 ? 1 : 2;
    return kAfter[row][orientation - 1];
}

void OrientView(int current, OrientedView* view, int target)
{
    if (view == nullptr)
    {
        return;
    }
    const OrientationAffine next = OrientationTransformBetween(ConvertToVorlaScreenOrientation(current), target);
    // Only the difference from the view's old transform resizes it, so repeating a call changes
    // nothing. A 320 by 480 view with the identity transform, taken from 1 to 3, gets change.a = 0
    // and change.c = -1: its width becomes |480 * -1| = 480 and its height 320.
    const OrientationAffine change = ConcatAffine(InvertAffine(view->transform), next);
    const float w = view->width;
    const float h = view->height;
    view->transform = next;
    view->width = std::fabs(w * change.a + h * change.c);
    view->height = std::fabs(w * change.b + h * change.d);
}
