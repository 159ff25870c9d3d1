// The internal calls of the script-side Material class.
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Bindings/ShaderBindingSupport.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Textures/Texture.h"

namespace
{
// clang-format off
constexpr char kPassOutOfRangeError[] = "Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.";

// clang-format on

// The subshader the pass count reads; 0 without a built shader.
int32_t ActiveSubShaderOf(const Material& material)
{
    // Either step can yield null: the material may have no shader, and the shader may have no
    // built runtime form.
    const Shader* shader = material.GetShader();
    const Prismark::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr ? runtime->usedSubShader : 0;
}

// Turns the script object into its native material. It returns a reference, so the calls below
// need no null test of their own: a null self leaves through a script NullReferenceException.
Material& MaterialSelf(ScriptingObjectPtr self)
{
    return ResolveSelfAs<Material>(self);
}

// For the calls that take a property name as text. The text is interned on each call, and a null
// string gives the not-initialized index instead of an exception. Calls with an int32_t name skip
// this step and expect an id that was interned earlier.
FastPropertyName MaterialPropertyOfText(ScriptingStringPtr name)
{
    return FastPropertyName::FromIndex(ScriptingStringToPropertyID(name));
}

ScriptingObjectPtr Material_get_shader(ScriptingObjectPtr self)
{
    return ScriptObjectOf(MaterialSelf(self).GetShader());
}

// The colour arrives by address and is read without a test, so the caller has to pass a valid one.
// The same holds for the offset, scale and matrix setters below.
void Material_INTERNAL_CALL_SetColor(ScriptingObjectPtr self, int32_t name, const ColorRGBAf* color)
{
    MaterialSelf(self).SetColor(FastPropertyName::FromIndex(name), *color);
}

// A null texture is handed on to the material as a null pointer; only a bad self raises.
void Material_SetTexture(ScriptingObjectPtr self, int32_t name, ScriptingObjectPtr texture)
{
    MaterialSelf(self).SetTexture(FastPropertyName::FromIndex(name), ResolveOrNullAs<Texture>(texture));
}

ScriptingObjectPtr Material_GetTexture(ScriptingObjectPtr self, int32_t name)
{
    return ScriptObjectOf(MaterialSelf(self).GetTexture(FastPropertyName::FromIndex(name)));
}

// The result goes back through the pointer, so the caller supplies the storage for it.
void Material_Internal_GetTextureScale(ScriptingObjectPtr self, ScriptingStringPtr name, Vector2f* scale)
{
    *scale = MaterialSelf(self).GetTextureScale(MaterialPropertyOfText(name));
}

void Material_INTERNAL_CALL_SetTextureOffset(ScriptingObjectPtr self, ScriptingStringPtr name, const Vector2f* offset)
{
    MaterialSelf(self).SetTextureOffset(MaterialPropertyOfText(name), *offset);
}

void Material_INTERNAL_CALL_SetTextureScale(ScriptingObjectPtr self, ScriptingStringPtr name, const Vector2f* scale)
{
    MaterialSelf(self).SetTextureScale(MaterialPropertyOfText(name), *scale);
}

void Material_INTERNAL_CALL_SetMatrix(ScriptingObjectPtr self, int32_t name, const Matrix4x4f* matrix)
{
    MaterialSelf(self).SetMatrix(FastPropertyName::FromIndex(name), *matrix);
}

void Material_SetFloat(ScriptingObjectPtr self, int32_t name, float value)
{
    MaterialSelf(self).SetFloat(FastPropertyName::FromIndex(name), value);
}

float Material_GetFloat(ScriptingObjectPtr self, int32_t name)
{
    return MaterialSelf(self).GetFloat(FastPropertyName::FromIndex(name));
}

// The script-side buffer keeps its native record in its first field.
void Material_SetBuffer(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr buffer)
{
    // Resolved before the buffer is looked at, so a bad self raises whatever the other arguments
    // are.
    Material& material = MaterialSelf(self);
    // Stays 0 when the script passes no buffer, or one whose native record was released or never
    // created.
    uint64_t handle = 0;
    if (buffer != nullptr)
    {
        if (const auto* record = static_cast<const ComputeBuffer*>(*FirstFieldOf(buffer)))
        {
            // Going through uint32_t first keeps the upper half of the handle zero: an ID with the
            // bits 0xFFFFFFFF becomes 0x00000000FFFFFFFF and is not sign-extended to 64 set bits.
            handle = uint64_t(uint32_t(record->GetBufferID()));
        }
    }
    // Reached with a handle of 0 as well, so passing a null buffer still reaches the material and
    // is not silently skipped.
    material.SetComputeBuffer(MaterialPropertyOfText(name), handle);
}

bool Material_HasProperty(ScriptingObjectPtr self, int32_t name)
{
    return MaterialSelf(self).HasProperty(FastPropertyName::FromIndex(name));
}

int32_t Material_get_passCount(ScriptingObjectPtr self)
{
    return MaterialSelf(self).GetPassCount();
}

// Works in three stages: the index is checked against the pass count, then the pass requirements
// are checked, and only then is the pass applied and recorded as the last one set. A refusal in
// the first two stages returns false and leaves the record as it was.
bool Material_SetPass(ScriptingObjectPtr self, int32_t pass)
{
    Material& material = MaterialSelf(self);
    const int32_t passCount = material.GetPassCount();
    // With two passes, 0 and 1 get through, while -1 and 2 are reported and refused.
    if (pass < 0 || pass >= passCount)
    {
        // The instance ID goes along with the text so that the report is tied to this material.
        ErrorStringObject(FormatString(kPassOutOfRangeError, pass, material.GetName(), passCount).c_str(),
                          material.GetInstanceID());
        return false;
    }
    if (!PassRequirementsMet(pass, material))
    {
        return false;
    }
    LastSetPass& last = GetLastSetPass();
    // From here on the record is overwritten even if applying the pass fails, so code that reads
    // it has to test the channels for null.
    last.shaderInstanceID = material.GetShaderPPtr();
    // The pass index counts within the active subshader, which is why that subshader is passed
    // along with it.
    last.channels = material.SetPass(pass, GetGlobalKeywordState(), ActiveSubShaderOf(material));
    return last.channels != nullptr;
}

// A null or destroyed shader or source makes no material.
void Material_Internal_CreateWithShader(ScriptingObjectPtr mono, ScriptingObjectPtr shader)
{
    // The new native material is not yet known to the script object; the connection is made below,
    // and only when creation succeeded.
    Material* material = Material::CreateWithShader(&ResolveSelfAs<Shader>(shader), 0);
    if (material != nullptr)
    {
        // After this, a lookup through the script object finds the new material. Without it, later
        // calls on the same object would have nothing to resolve.
        ConnectScriptingWrapper(mono, *material);
    }
}

void Material_Internal_CreateWithMaterial(ScriptingObjectPtr mono, ScriptingObjectPtr source)
{
    // Same sequence as for a shader, except that the source is a material, and the new one ends up
    // with the same shader.
    Material* material = Material::CreateWithMaterial(&ResolveSelfAs<Material>(source), 0);
    if (material != nullptr)
    {
        ConnectScriptingWrapper(mono, *material);
    }
}

// MaterialPropertyBlock: the script object keeps its native block's address in its first field.

MaterialPropertyBlock& PropertyBlockSelf(ScriptingObjectPtr self)
{
    // Two cases give null here: a null script object, and an object whose field is empty because
    // InitBlock has not run or DestroyBlock already has. Both raise the same exception.
    auto* block = self != nullptr ? static_cast<MaterialPropertyBlock*>(*FirstFieldOf(self)) : nullptr;
    if (block == nullptr)
    {
        RaiseNullReferenceException("%s", "");
    }
    return *block;
}

// The script object owns the new block through its first field until DestroyBlock frees it.
void MaterialPropertyBlock_InitBlock(ScriptingObjectPtr self)
{
    if (self == nullptr)
    {
        RaiseNullReferenceException("%s", "");
    }
    *FirstFieldOf(self) = new MaterialPropertyBlock();
}

void MaterialPropertyBlock_DestroyBlock(ScriptingObjectPtr self)
{
    // Clean-up accepts a null object quietly, unlike the calls that go through PropertyBlockSelf.
    if (self == nullptr)
    {
        return;
    }
    void** field = FirstFieldOf(self);
    // Deleting a null pointer does nothing in C++, so an object whose field is already empty
    // passes through here unharmed.
    delete static_cast<MaterialPropertyBlock*>(*field);
    // Cleared so that a second clean-up cannot free it again.
    *field = nullptr;
}

void MaterialPropertyBlock_AddTexture(ScriptingObjectPtr self, int32_t name, ScriptingObjectPtr texture)
{
    // Comes before the texture check, so a missing block raises while a missing texture is only
    // logged.
    MaterialPropertyBlock& block = PropertyBlockSelf(self);
    Texture* resolved = ResolveOrNullAs<Texture>(texture);
    if (resolved == nullptr)
    {
        ErrorString("Invalid argument for AddTexture()");
        return;
    }
    // The block receives the dimension and the texture ID as they are now, not a pointer to the
    // texture object.
    block.AddPropertyTexture(FastPropertyName::FromIndex(name), resolved->GetDimension(), resolved->GetTextureID());
}

// Constructing these constants ties each script-side method name to its function. The names are
// looked up as text, so a changed string cuts the script method off from its code, and the
// parameter order has to agree with the script declaration.
const InternalCallRegistration s_PropertyBlockInit("VorlaEngine.MaterialPropertyBlock::InitBlock",
                                                   &MaterialPropertyBlock_InitBlock);
const InternalCallRegistration s_PropertyBlockDestroy("VorlaEngine.MaterialPropertyBlock::DestroyBlock",
                                                      &MaterialPropertyBlock_DestroyBlock);
const InternalCallRegistration s_PropertyBlockAddTexture("VorlaEngine.MaterialPropertyBlock::AddTexture",
                                                         &MaterialPropertyBlock_AddTexture);
const InternalCallRegistration s_MaterialGetShader("VorlaEngine.Material::get_shader", &Material_get_shader);
// Functions registered under an INTERNAL_CALL_ name take their struct arguments by address; ids,
// floats and script objects are passed directly.
const InternalCallRegistration s_MaterialSetColor("VorlaEngine.Material::INTERNAL_CALL_SetColor",
                                                  &Material_INTERNAL_CALL_SetColor);
const InternalCallRegistration s_MaterialSetTexture("VorlaEngine.Material::SetTexture", &Material_SetTexture);
const InternalCallRegistration s_MaterialGetTexture("VorlaEngine.Material::GetTexture", &Material_GetTexture);
const InternalCallRegistration s_MaterialGetTextureScale("VorlaEngine.Material::Internal_GetTextureScale",
                                                         &Material_Internal_GetTextureScale);
const InternalCallRegistration s_MaterialSetTextureOffset("VorlaEngine.Material::INTERNAL_CALL_SetTextureOffset",
                                                          &Material_INTERNAL_CALL_SetTextureOffset);
const InternalCallRegistration s_MaterialSetTextureScale("VorlaEngine.Material::INTERNAL_CALL_SetTextureScale",
                                                         &Material_INTERNAL_CALL_SetTextureScale);
const InternalCallRegistration s_MaterialSetMatrix("VorlaEngine.Material::INTERNAL_CALL_SetMatrix",
                                                   &Material_INTERNAL_CALL_SetMatrix);
const InternalCallRegistration s_MaterialSetFloat("VorlaEngine.Material::SetFloat", &Material_SetFloat);
const InternalCallRegistration s_MaterialGetFloat("VorlaEngine.Material::GetFloat", &Material_GetFloat);
const InternalCallRegistration s_MaterialSetBuffer("VorlaEngine.Material::SetBuffer", &Material_SetBuffer);
const InternalCallRegistration s_MaterialHasProperty("VorlaEngine.Material::HasProperty", &Material_HasProperty);
const InternalCallRegistration s_MaterialGetPassCount("VorlaEngine.Material::get_passCount", &Material_get_passCount);
const InternalCallRegistration s_MaterialSetPass("VorlaEngine.Material::SetPass", &Material_SetPass);
const InternalCallRegistration s_MaterialCreateWithShader("VorlaEngine.Material::Internal_CreateWithShader",
                                                          &Material_Internal_CreateWithShader);
const InternalCallRegistration s_MaterialCreateWithMaterial("VorlaEngine.Material::Internal_CreateWithMaterial",
                                                            &Material_Internal_CreateWithMaterial);
} // namespace
