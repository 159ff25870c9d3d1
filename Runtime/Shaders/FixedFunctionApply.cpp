/*
 * Sends a pass's blend, colour, fog and material state to the device along one of two paths. A
 * device that is recording gets each value packed with its literal and property id, together with
 * the material's sheet. Otherwise the values are resolved here against both sheets and set as
 * plain floats. The global fog mode and density come from callbacks installed at run time, and
 * their getters stand apart from the Apply functions, which never call them.
 */
#include "Runtime/Shaders/FixedFunctionApply.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/ShaderValues.h"

namespace Prismark
{
namespace
{
GlobalFogModeSource g_GlobalFogModeSource = nullptr;
GlobalFogDensitySource g_GlobalFogDensitySource = nullptr;

// Carries both the literal and the property id, so the choice between them can wait until the
// recorded command is replayed.
ShaderFloatParam ToFloatParam(const ValuePair& value)
{
    ShaderFloatParam param;
    param.value = value.value;
    param.nameID = value.propertyId;
    return param;
}

// Keeps the colour's own property id, the four component parameters and the literal vector, so a
// replay can make the same choice as ResolveColorValue: whole property first, then single
// components.
ShaderVectorParam ToVectorParam(const ColorValue& color)
{
    ShaderVectorParam param;
    param.nameID = color.propertyId;
    param.components[0] = ToFloatParam(color.r);
    param.components[1] = ToFloatParam(color.g);
    param.components[2] = ToFloatParam(color.b);
    param.components[3] = ToFloatParam(color.a);
    param.value = Vector4f(color.r.value, color.g.value, color.b.value, color.a.value);
    return param;
}
} // namespace

float ResolveFloatValue(const ValuePair& value, const PropertySheet* sheet, const PropertySheet* globalSheet)
{
    // An id of -1 marks a literal, which needs no sheet.
    if (value.propertyId == -1)
    {
        return value.value;
    }
    int32_t source = 0;
    // The lookups end in a default, which is why the result is dereferenced without a null test.
    // The source output is required by the call and ignored here.
    return *PropertySheet::LookupFloat(sheet, globalSheet, value.propertyId, &source);
}

void ResolveColorValue(const ColorValue& color, const PropertySheet* sheet, const PropertySheet* globalSheet,
                       float out[4])
{
    // A property on the colour overrides all four components, even those naming properties
    // themselves. Without one, each component decides alone: red can be the literal 1 while green
    // comes from a property.
    if (color.propertyId != -1)
    {
        int32_t source = 0;
        const Vector4f& vector = *PropertySheet::LookupVector(sheet, globalSheet, color.propertyId, &source);
        out[0] = vector.x;
        out[1] = vector.y;
        out[2] = vector.z;
        out[3] = vector.w;
        return;
    }
    out[0] = ResolveFloatValue(color.r, sheet, globalSheet);
    out[1] = ResolveFloatValue(color.g, sheet, globalSheet);
    out[2] = ResolveFloatValue(color.b, sheet, globalSheet);
    out[3] = ResolveFloatValue(color.a, sheet, globalSheet);
}

// Only the alpha reference needs resolving; the interned blend state is handed on as it is. While
// recording, globalSheet is not used, here and in the other Apply functions.
void ApplyBlendState(const InternedBlendState* blend, const ValuePair& alphaRef, const PropertySheet* sheet,
                     const PropertySheet* globalSheet)
{
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
    {
        device.RecordSetBlendState(blend, ToFloatParam(alphaRef), sheet, nullptr);
        return;
    }
    device.SetBlendState(blend, ResolveFloatValue(alphaRef, sheet, globalSheet));
}

void ApplyFixedFunctionColor(const ColorValue& color, const PropertySheet* sheet, const PropertySheet* globalSheet)
{
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
    {
        device.RecordSetColor(ToVectorParam(color), sheet, nullptr);
        return;
    }
    float resolved[4];
    ResolveColorValue(color, sheet, globalSheet, resolved);
    device.SetColor(resolved);
}

void ApplyFixedFunctionFog(int32_t mode, const ValuePair& start, const ValuePair& end, const ValuePair& density,
                           const ColorValue& color, const PropertySheet* sheet, const PropertySheet* globalSheet)
{
    GfxDevice& device = GetGfxDevice();
    // Tested before the recording check because switching fog off carries no values to resolve;
    // both kinds of device get the same call.
    if (mode == 0)
    {
        device.DisableFog();
        return;
    }
    if (device.IsRecording())
    {
        ShaderFogParams fog;
        fog.mode = mode;
        fog.color = ToVectorParam(color);
        fog.start = ToFloatParam(start);
        fog.end = ToFloatParam(end);
        fog.density = ToFloatParam(density);
        device.RecordEnableFog(fog, sheet, nullptr);
        return;
    }
    FogSettings fog;
    fog.mode = mode;
    float resolved[4];
    ResolveColorValue(color, sheet, globalSheet, resolved);
    fog.color = Vector4f(resolved[0], resolved[1], resolved[2], resolved[3]);
    // Start, end and density are all resolved whatever the mode, so the device receives a complete
    // set.
    fog.start = ResolveFloatValue(start, sheet, globalSheet);
    fog.end = ResolveFloatValue(end, sheet, globalSheet);
    fog.density = ResolveFloatValue(density, sheet, globalSheet);
    device.EnableFog(fog);
}

void ApplyFixedFunctionMaterial(const ColorValue& ambient, const ColorValue& diffuse, const ColorValue& specular,
                                const ColorValue& emission, const ValuePair& shininess, const PropertySheet* sheet,
                                const PropertySheet* globalSheet)
{
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
    {
        device.RecordSetMaterial(ToVectorParam(ambient), ToVectorParam(diffuse), ToVectorParam(specular),
                                 ToVectorParam(emission), ToFloatParam(shininess), sheet, nullptr);
        return;
    }
    // One row per colour in the order SetMaterial takes them: ambient, diffuse, specular,
    // emission. Swapping rows would still compile, as every argument is a float array.
    float values[4][4];
    ResolveColorValue(ambient, sheet, globalSheet, values[0]);
    ResolveColorValue(diffuse, sheet, globalSheet, values[1]);
    ResolveColorValue(specular, sheet, globalSheet, values[2]);
    ResolveColorValue(emission, sheet, globalSheet, values[3]);
    device.SetMaterial(values[0], values[1], values[2], values[3], ResolveFloatValue(shininess, sheet, globalSheet));
}

void SetGlobalFogModeSource(GlobalFogModeSource source)
{
    g_GlobalFogModeSource = source;
}

int32_t GetGlobalFogMode()
{
    // The source is asked on every call and nothing is cached, so a changed setting shows at the
    // next query. Installing null brings back the answer 0.
    return g_GlobalFogModeSource != nullptr ? g_GlobalFogModeSource() : 0;
}

void SetGlobalFogDensitySource(GlobalFogDensitySource source)
{
    g_GlobalFogDensitySource = source;
}

float GetGlobalFogDensity()
{
    return g_GlobalFogDensitySource != nullptr ? g_GlobalFogDensitySource() : 0.0f;
}
} // namespace Prismark
