// The Metal device's programs, constants and textures: the constant block of each draw, the
// built-in matrices written into every stage's region, and the textures with their samplers.

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Metal/ConstantBufferRingMetal.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/Metal/MetalTextureEntry.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <type_traits>

using namespace MetalApi;

namespace
{
constexpr int32_t kFirstProgramStage = kShaderVertex;
constexpr uint32_t kVertexAndFragmentStages = (1u << kShaderVertex) | (1u << kShaderFragment);

int32_t RegionSize(const ProgramParamLayout& layout)
{
    const auto& buffers = layout.GetConstantBuffers();
    return buffers.empty() ? 0 : std::max(buffers.front().size, 0);
}

// Out of line, so the common call keeps its frame small.
[[gnu::noinline, gnu::cold]] void ReportRefusedConstantBlock(int64_t total)
{
    char message[160];
    std::snprintf(message, sizeof(message),
                  "Metal: a constant block of %lld bytes does not fit a %d-byte constant buffer; the draw is refused",
                  static_cast<long long>(total), int(kMetalConstantBufferSize));
    ErrorString(message);
}

Matrix4x4f AffineInverse(const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    if (!InvertMatrix4x4Affine(matrix, inverse))
    {
        inverse.SetIdentity();
    }
    return inverse;
}

Matrix4x4f Transposed(Matrix4x4f matrix)
{
    matrix.Transpose();
    return matrix;
}

// The upper 3 x 3 of `matrix`, inverted and transposed, in a 4 x 4 with no translation.
Matrix4x4f NormalMatrix(const Matrix4x4f& matrix)
{
    Matrix4x4f upper = matrix;
    upper.m_Data[3] = upper.m_Data[7] = upper.m_Data[11] = 0.0f;
    upper.m_Data[12] = upper.m_Data[13] = upper.m_Data[14] = 0.0f;
    upper.m_Data[15] = 1.0f;
    return Transposed(AffineInverse(upper));
}
} // namespace

void GfxDeviceMetal::SetShadersThreadable(const ShaderStageBinding stages[kShaderTypeCount])
{
    MetalEnsureRenderPass();
    static_assert(kShaderTypeCount == 6, "the ring lays out six stage regions");
    // A copy of a known size, made inline (std::copy of the array calls memmove).
    static_assert(std::is_trivially_copyable_v<ShaderStageBinding>);
    std::memcpy(m_Stages.data(), stages, sizeof(ShaderStageBinding) * kShaderTypeCount);
    // Placed from the caller's copy, whose fields are not waiting on the stores just made; the masks
    // are tested in registers, as a wide load of the two members just stored would wait for them too.
    const MetalStagePlacement placement = MetalPlaceStagePrograms(stages);
    const int64_t total = placement.total;
    m_BoundStageMask = placement.activeStages;
    m_BoundMatrixMask = placement.matrixMask;
    m_StageMasksCurrent = true;
    // A block larger than one ring buffer cannot be placed: refuse the draws, leave the ring alone.
    if (total > kMetalConstantBufferSize)
    {
        ReportRefusedConstantBlock(total);
        m_ConstantBlockRefused = true;
        m_PlainPairPlaced = false;
        return;
    }
    m_ConstantBlockRefused = false;
    m_PlainPairPlaced = (placement.activeStages == kVertexAndFragmentStages) & (placement.matrixMask == 0);
}

void GfxDeviceMetal::BeforeDrawCall()
{
    // The common draw: a placed vertex and fragment block, bound and committed as it stands.
    if (m_PlainPairPlaced)
    {
        // The device's own state first: past the pass check nothing of it is needed.
        m_BuiltinMatrixParams[kShaderVertex] = &m_Stages[kShaderVertex].parameters->GetBuiltinMatrixParams();
        m_BuiltinMatrixParams[kShaderFragment] = &m_Stages[kShaderFragment].parameters->GetBuiltinMatrixParams();
        MetalEnsureRenderPass();
        MetalBindVertexFragmentAndCommit(MetalCurrentEncoder());
        return;
    }
    BindStagesForDraw();
}

void GfxDeviceMetal::BindStagesForDraw()
{
    if (m_ConstantBlockRefused)
    {
        return;
    }
    MetalEnsureRenderPass();
    // A draw that reads no built-in matrix: its block is bound and committed as it stands.
    if (m_StageMasksCurrent && m_BoundMatrixMask == 0)
    {
        const uint32_t active = m_BoundStageMask;
        for (uint32_t rest = active; rest != 0; rest &= rest - 1)
        {
            const int type = std::countr_zero(rest);
            m_BuiltinMatrixParams[type] = &m_Stages[type].parameters->GetBuiltinMatrixParams();
        }
        MetalBindStagesAndCommit(active, MetalCurrentEncoder());
        return;
    }
    WriteBuiltinMatricesAndCommit();
}

void GfxDeviceMetal::WriteBuiltinMatricesAndCommit()
{
    // Only the matrices some current program reads are computed (three of them invert).
    uint32_t needed = m_BoundMatrixMask;
    // Bit s: stage s has a program and a layout.
    uint32_t active = m_BoundStageMask;
    if (!m_StageMasksCurrent)
    {
        needed = 0;
        active = 0;
        for (int type = kFirstProgramStage; type < kShaderTypeCount; ++type)
        {
            const ShaderStageBinding& stage = m_Stages[type];
            if (stage.program != nullptr && stage.parameters != nullptr)
            {
                needed |= stage.parameters->GetBuiltinMatrixMask();
                active |= 1u << type;
            }
        }
    }
    if (needed == 0)
    {
        for (uint32_t rest = active; rest != 0; rest &= rest - 1)
        {
            const int type = std::countr_zero(rest);
            m_BuiltinMatrixParams[type] = &m_Stages[type].parameters->GetBuiltinMatrixParams();
        }
        MetalBindStagesAndCommit(active, MetalCurrentEncoder());
        return;
    }
    const Matrix4x4f& worldView = GetWorldViewMatrix();
    Matrix4x4f matrices[BuiltinMatrixParams::kCount];
    if ((needed & 1u) != 0)
    {
        matrices[0] = m_DeviceProjection;
        matrices[0] *= worldView;
    }
    if ((needed & (1u << 1)) != 0)
    {
        matrices[1] = worldView;
    }
    if ((needed & (1u << 2)) != 0)
    {
        matrices[2] = m_World;
    }
    if ((needed & (1u << 3)) != 0)
    {
        matrices[3] = AffineInverse(m_World);
    }
    if ((needed & (1u << 4)) != 0)
    {
        matrices[4] = Transposed(worldView);
    }
    if ((needed & (1u << 5)) != 0)
    {
        matrices[5] = Transposed(AffineInverse(worldView));
    }
    if ((needed & (1u << 6)) != 0)
    {
        matrices[6] = NormalMatrix(worldView);
    }
    RenderCommandEncoder* encoder = MetalCurrentEncoder();
    for (int type = kFirstProgramStage; type < kShaderTypeCount; ++type)
    {
        const ShaderStageBinding& stage = m_Stages[type];
        if (stage.program == nullptr || stage.parameters == nullptr)
        {
            continue;
        }
        const BuiltinMatrixParams& slots = stage.parameters->GetBuiltinMatrixParams();
        m_BuiltinMatrixParams[type] = &slots;
        MetalBindStageConstants(type, encoder);
        uint8_t* region = MetalStageConstants(type);
        const int32_t regionSize = RegionSize(*stage.parameters);
        for (int i = 0; i < BuiltinMatrixParams::kCount && region != nullptr; ++i)
        {
            const BuiltinMatrixParam& slot = slots.slots[i];
            const int32_t bytes = ConstantValueBytesMetal(slot.valueType != 0 ? 3 : 0, 16);
            // -1: the program does not read this matrix; a slot past the region is dropped.
            if (slot.location < 0 || slot.location > regionSize - bytes)
            {
                continue;
            }
            WriteMatrixParamMetal(region + slot.location, slot.valueType, matrices[i].m_Data);
        }
    }
    MetalCommitConstantBlock();
}

void GfxDeviceMetal::ApplyShaderProperties(const ShaderPropertyValues& values)
{
    for (int type = kFirstProgramStage; type < kShaderTypeCount; ++type)
    {
        const ShaderStageBinding& stage = m_Stages[type];
        if (stage.program != nullptr && stage.parameters != nullptr)
        {
            ApplyPropertiesToStageMetal(static_cast<const GpuProgramMetal&>(*stage.program), *stage.parameters, values);
        }
    }
}

// ---- textures ----

void GfxDeviceMetal::SetTexture(int32_t shaderType, int32_t unit, int32_t samplerUnit, TextureID texture, int32_t,
                                float)
{
    if (shaderType < 0 || shaderType >= kShaderTypeCount || unit < 0 || unit >= kMaxTextureUnits)
    {
        return;
    }
    if (m_BoundTextures[shaderType][unit] == texture)
    {
        return;
    }
    // An id without a texture yet is not recorded, so the next call binds it once it has one.
    if (BindTextureMetal(shaderType, unit, samplerUnit, texture))
    {
        m_BoundTextures[shaderType][unit] = texture;
    }
}

bool GfxDeviceMetal::BindTextureMetal(int32_t shaderType, int32_t unit, int32_t samplerUnit, TextureID texture)
{
    MetalTextureEntry* entry = MetalTextureEntryForID(texture);
    if (entry == nullptr)
    {
        return false;
    }
    RenderCommandEncoder* encoder = MetalCurrentEncoder();
    if (encoder == nullptr)
    {
        // No pass is open: the recorded ids are bound on the next draw's encoder.
        m_TexturesDirty = true;
        return true;
    }
    SamplerState* sampler = GetSamplerStateMetal(MetalGetDevice(), m_StateCaches, entry->sampling);
    const uint32_t samplerIndex = uint32_t(std::clamp(samplerUnit, 0, kMaxTextureUnits - 1));
    if (shaderType == kShaderFragment)
    {
        encoder->SetFragmentTexture(entry->texture, uint32_t(unit));
        encoder->SetFragmentSamplerState(sampler, samplerIndex);
    }
    else if (shaderType == kShaderVertex)
    {
        encoder->SetVertexTexture(entry->texture, uint32_t(unit));
        encoder->SetVertexSamplerState(sampler, samplerIndex);
    }
    return true;
}

void GfxDeviceMetal::SetTextureParams(TextureID texture, int32_t, int32_t filter, int32_t wrap, int32_t anisoLevel,
                                      bool hasMipMap, int32_t)
{
    SetMetalSamplerParams(texture, filter, wrap, anisoLevel, hasMipMap);
}

void GfxDeviceMetal::RegisterNativeTexture(TextureID texture, uint64_t native)
{
    RegisterMetalTexture(texture, reinterpret_cast<Texture*>(uintptr_t(native)));
}

void GfxDeviceMetal::UnregisterNativeTexture(TextureID texture)
{
    UnregisterMetalTexture(texture);
}

void GfxDeviceMetal::DeleteTexture(TextureID texture)
{
    UnregisterMetalTexture(texture);
}

void* GfxDeviceMetal::GetNativeTexturePointer(TextureID texture)
{
    return MetalTextureForID(texture);
}

void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name)
{
    Texture* metal = MetalTextureForID(texture);
    if (metal != nullptr && name != nullptr)
    {
        metal->SetLabel(name);
    }
}
