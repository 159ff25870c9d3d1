#pragma once

// Interface orientations as the shell reasons about them: 0 none, 1 portrait, 2 portrait upside
// down, 3 and 4 the two landscape orientations (the same numbers on the engine's side). The masks
// of the supported orientations are 1 shifted left by the orientation.

// A 2D affine transform of the view layer: x' = a x + c y + tx, y' = b x + d y + ty.
struct OrientationAffine
{
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;
};

// `first` applied, then `second`.
OrientationAffine ConcatAffine(const OrientationAffine& first, const OrientationAffine& second);
// The identity for a transform that cannot be inverted.
OrientationAffine InvertAffine(const OrientationAffine& transform);

// Identity for 0 to 4; any other value gives portrait.
int ConvertToVorlaScreenOrientation(int interfaceOrientation);
int ConvertToIosScreenOrientation(int screenOrientation);

// The view rotation of an orientation: none, pi, pi/2 (3) or -pi/2 (4); identity otherwise.
OrientationAffine OrientationTransform(int orientation);
// The inverse of `from`'s transform, then `to`'s.
OrientationAffine OrientationTransformBetween(int from, int to);
// The orientation after rotating by the transform's angle (multiples of 90 degrees). A zero angle
// leaves any orientation as it was; other angles than 0, 90, -90, 180 and -180 are reported as an
// assertion, and an orientation outside 1 to 4 prints "rotation unhandled: %d\n"; both keep it.
int OrientationAfterTransform(int orientation, const OrientationAffine& transform);

// A view rotated by hand: its layer transform and its bounds size.
struct OrientedView
{
    OrientationAffine transform;
    float width = 0.0f;
    float height = 0.0f;
};

// Rotates `view` from the controller's `current` orientation to `target`: the transform between the
// two becomes the view's, and the bounds take the size the change turns the old size into.
void OrientView(int current, OrientedView* view, int target);
