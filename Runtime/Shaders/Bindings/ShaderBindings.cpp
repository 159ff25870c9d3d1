// The internal calls of the script-side Shader class and of the spherical-harmonics value type.
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Shaders/Bindings/ShaderBindingSupport.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture.h"

namespace
{
ScriptingObjectPtr Shader_Find(ScriptingStringPtr name)
{
    // Without a mapper the search ends in a null object, not an exception.
    const ScriptMapper* mapper = GetScriptMapper();
    if (mapper == nullptr)
    {
        return nullptr;
    }
    // The converted name is a temporary that lives until the end of the full expression, so the
    // pointer from c_str() stays valid during the lookup.
    return ScriptObjectOf(mapper->FindShaderByName(ScriptingStringArg(name).ToEngineString().c_str()));
}

bool Shader_get_isSupported(ScriptingObjectPtr self)
{
    return ResolveSelfAs<Shader>(self).IsSupported();
}

// Gives scripts the id that the int32_t name parameters expect, so a name can be interned once and
// its id reused. A null string gives -1.
int32_t Shader_PropertyToID(ScriptingStringPtr name)
{
    return ScriptingStringToPropertyID(name);
}

// The global setters store what they are given: no colour-space conversion.
void Shader_INTERNAL_CALL_SetGlobalColor(int32_t nameID, const ColorRGBAf* color)
{
    // The global setters do nothing, and report nothing, while there is no global property sheet.
    if (Prismark::PropertySheet* sheet = Prismark::GetGlobalPropertySheet())
    {
        // Red, green, blue and alpha become x, y, z and w in that order: (1, 0.5, 0, 1) is stored
        // as exactly that vector.
        sheet->SetVector(FastPropertyName::FromIndex(nameID), Vector4f(color->r, color->g, color->b, color->a));
    }
}

void Shader_SetGlobalFloat(int32_t nameID, float value)
{
    if (Prismark::PropertySheet* sheet = Prismark::GetGlobalPropertySheet())
    {
        sheet->SetFloat(FastPropertyName::FromIndex(nameID), value);
    }
}

void Shader_SetGlobalTexture(int32_t nameID, ScriptingObjectPtr texture)
{
    if (Prismark::PropertySheet* sheet = Prismark::GetGlobalPropertySheet())
    {
        // The texture is resolved only once a sheet is there to take it, and a null one is passed
        // on as a null pointer.
        sheet->SetTexture(FastPropertyName::FromIndex(nameID), ResolveOrNullAs<Texture>(texture));
    }
}

// The script value is the engine's probe, 27 floats in the same order.
void SphericalHarmonicsL2_INTERNAL_CALL_ClearInternal(SphericalHarmonicsL2* sh)
{
    // Works directly on the caller's memory. There is no native object behind the value, so
    // nothing is resolved first. The 27 floats are nine coefficients for each of three colour
    // channels.
    sh->Clear();
}

void SphericalHarmonicsL2_INTERNAL_CALL_AddAmbientLightInternal(const ColorRGBAf* color, SphericalHarmonicsL2* sh)
{
    // Adds to what the probe already holds, so a caller that wants only this light has to clear
    // the probe beforehand.
    sh->AddAmbientLight(*color);
}

void SphericalHarmonicsL2_INTERNAL_CALL_AddDirectionalLightInternal(const Vector3f* direction, const ColorRGBAf* color,
                                                                    SphericalHarmonicsL2* sh)
{
    // The direction is passed on as given; no normalization happens at this point.
    sh->AddDirectionalLight(*direction, *color);
}

// As with the material calls, these strings are the link to the script methods and must match them
// exactly.
const InternalCallRegistration s_ShaderFind("VorlaEngine.Shader::Find", &Shader_Find);
const InternalCallRegistration s_ShaderIsSupported("VorlaEngine.Shader::get_isSupported", &Shader_get_isSupported);
const InternalCallRegistration s_ShaderPropertyToID("VorlaEngine.Shader::PropertyToID", &Shader_PropertyToID);
const InternalCallRegistration s_ShaderSetGlobalColor("VorlaEngine.Shader::INTERNAL_CALL_SetGlobalColor",
                                                      &Shader_INTERNAL_CALL_SetGlobalColor);
const InternalCallRegistration s_ShaderSetGlobalFloat("VorlaEngine.Shader::SetGlobalFloat", &Shader_SetGlobalFloat);
const InternalCallRegistration s_ShaderSetGlobalTexture("VorlaEngine.Shader::SetGlobalTexture",
                                                        &Shader_SetGlobalTexture);
// The probe type sits in the Rendering namespace on the script side, so its names carry that extra
// part.
const InternalCallRegistration
    s_SphericalHarmonicsClear("VorlaEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_ClearInternal",
                              &SphericalHarmonicsL2_INTERNAL_CALL_ClearInternal);
const InternalCallRegistration
    s_SphericalHarmonicsAmbient("VorlaEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_AddAmbientLightInternal",
                                &SphericalHarmonicsL2_INTERNAL_CALL_AddAmbientLightInternal);
const InternalCallRegistration s_SphericalHarmonicsDirectional(
    "VorlaEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_AddDirectionalLightInternal",
    &SphericalHarmonicsL2_INTERNAL_CALL_AddDirectionalLightInternal);
} // namespace
