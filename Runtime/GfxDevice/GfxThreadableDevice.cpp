/*
 * Turns the texture stages of a fixed-function pass into plain arrays of bindings, matrices and
 * colours, and gives a threadable device its default answers. ResolveTextureStages does the
 * lookups against the sheet and the global state, so SetTextureCombinersThreadable can take
 * finished values. The class sets the inherited threadable flag and refuses the main-thread shader
 * call; the binding itself is left to derived devices.
 */
#include "Runtime/GfxDevice/GfxThreadableDevice.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/TexEnv.h"
#include "Runtime/Shaders/Properties/TextureStageDesc.h"

GfxThreadableDevice::GfxThreadableDevice()
{
    m_IsThreadable = true;
}

void GfxThreadableDevice::SetShadersMainThread(const ShaderStageBinding*)
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

void GfxThreadableDevice::NotifyThreadChange(bool) {}

bool GfxThreadableDevice::IsCombineModeSupported(uint32_t)
{
    return true;
}

void ResolveTextureStages(const Prismark::TextureStageDesc* stages, int32_t count, const Prismark::PropertySheet* sheet,
                          Prismark::TexEnvBindingValue* textures, Matrix4x4f* matrices, Vector4f* colors)
{
    // Without stages no output is written, whatever `count` says.
    if (stages == nullptr)
    {
        return;
    }
    Prismark::GlobalShaderState* global = Prismark::GetGlobalShaderState();
    const Prismark::PropertySheet* globalSheet = global != nullptr ? global->sheet : nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        const Prismark::TextureStageDesc& stage = stages[i];
        // Set before the lookup, so a stage without a slot still has a valid matrix; `textures[i]`
        // then keeps what the caller put there.
        matrices[i].SetIdentity();
        FastPropertyName name;
        name.index = stage.textureName;
        if (Prismark::TexEnv* slot = Prismark::LookupTexEnvAnyDimension(name, sheet, global))
        {
            Prismark::TexEnv::PrepareBinding(*slot, textures[i]);
            // A UV scale of 0.5 and a scale of 4 give 2 on the diagonal.
            matrices[i].Get(0, 0) = slot->m_UVScale[0] * slot->m_Scale[0];
            matrices[i].Get(1, 1) = slot->m_UVScale[1] * slot->m_Scale[1];
            matrices[i].Get(0, 3) = slot->m_Offset[0];
            matrices[i].Get(1, 3) = slot->m_Offset[1];
        }
        int32_t source = 0;
        if (stage.colorPropertyID >= 0)
        {
            colors[i] = *Prismark::PropertySheet::LookupVector(sheet, globalSheet, stage.colorPropertyID, &source);
        }
        else
        {
            // Without a colour property each component is chosen on its own, so one colour may mix
            // both sorts: ids (7, -1, -1, -1) look up the first component and take the other three
            // from `value`.
            float components[4];
            for (int c = 0; c < 4; ++c)
            {
                const Prismark::TextureStageDesc::ConstantComponent& component = stage.constantColor[c];
                components[c] =
                    component.propertyID >= 0
                        ? *Prismark::PropertySheet::LookupFloat(sheet, globalSheet, component.propertyID, &source)
                        : component.value;
            }
            colors[i] = Vector4f(components[0], components[1], components[2], components[3]);
        }
    }
}
