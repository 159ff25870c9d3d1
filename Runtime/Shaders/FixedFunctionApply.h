#pragma once

// What a pass sets on the device for its fixed-function state and its blend state. Each value is a
// literal or a shader property resolved through the lookups (built-in values, the material's
// sheet, the global sheet, a default); a device that records for a render thread gets the
// unresolved values with the material's sheet and resolves them when it replays.
#include <cstdint>

struct InternedBlendState;

namespace Prismark
{
class PropertySheet;
struct ColorValue;
struct ValuePair;

float ResolveFloatValue(const ValuePair& value, const PropertySheet* sheet, const PropertySheet* globalSheet);
// The whole colour from its property when it names one, else component by component.
void ResolveColorValue(const ColorValue& color, const PropertySheet* sheet, const PropertySheet* globalSheet,
                       float out[4]);

void ApplyBlendState(const InternedBlendState* blend, const ValuePair& alphaRef, const PropertySheet* sheet,
                     const PropertySheet* globalSheet);
void ApplyFixedFunctionColor(const ColorValue& color, const PropertySheet* sheet, const PropertySheet* globalSheet);
// Mode 0 switches fog off; the caller has already replaced a pass's -1 by the global fog mode.
void ApplyFixedFunctionFog(int32_t mode, const ValuePair& start, const ValuePair& end, const ValuePair& density,
                           const ColorValue& color, const PropertySheet* sheet, const PropertySheet* globalSheet);
// Ambient, diffuse, specular and emission, in that order, then the shininess.
void ApplyFixedFunctionMaterial(const ColorValue& ambient, const ColorValue& diffuse, const ColorValue& specular,
                                const ColorValue& emission, const ValuePair& shininess, const PropertySheet* sheet,
                                const PropertySheet* globalSheet);

// The scene's fog mode, which passes that say -1 use. The render settings install their source;
// until then the answer is 0 (no fog).
using GlobalFogModeSource = int32_t (*)();
void SetGlobalFogModeSource(GlobalFogModeSource source);
int32_t GetGlobalFogMode();
// The scene's fog density, from the same render settings; 0 until they install their source.
using GlobalFogDensitySource = float (*)();
void SetGlobalFogDensitySource(GlobalFogDensitySource source);
float GetGlobalFogDensity();
} // namespace Prismark
