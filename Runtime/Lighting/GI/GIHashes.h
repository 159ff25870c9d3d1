#pragma once

// The 128-bit hashes the GI runtime finds changes by: of a light's GI-relevant settings, of
// matrices and vectors quantised to thousandths, of a material's saved values, and of the scene's
// ambient environment. Each is SpookyHash chained over its fields in a fixed order from zero seeds.
#include "Runtime/Core/Utilities/Hash128.h"

#include <cstdint>

class Light;
class Material;
class RenderSettings;
struct Matrix4x4f;
struct Vector3f;

// Mixed into light and environment hashes last.
inline constexpr int32_t kGIHashConstant = 0x0C02AE35;

// The quantised form of one value: value x 1000 + 0.5 truncated towards zero, clamped to the int32
// range, NaN counting as 0 (the plain conversion is undefined outside the range).
int32_t QuantizeForGIHash(float value);
// The 16 values column by column, quantised; the hash of those 64 bytes.
Hash128 HashMatrix(const Matrix4x4f& matrix);
// The three components, quantised; the hash of those 12 bytes.
Hash128 HashVector(const Vector3f& vector);
// Type, placement (a directional light's without its translation), range, spot angle, colour,
// intensity, bounce intensity and shadow type.
Hash128 LightHash(const Light& light);
// The saved textures' scale and offset (not the textures), floats and colours by name, in an order
// that does not depend on the maps', then the GI flags and the keyword text. Zero for none.
Hash128 HashMaterial(const Material* material);
// Zero when nothing lights the scene from around it: no intensity, or a flat black sky.
Hash128 ComputeEnvironmentHash(const RenderSettings& settings);
