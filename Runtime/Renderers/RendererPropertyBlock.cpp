/*
 * Puts property blocks into the form the device reads, and implements the Renderer methods that
 * own such a block or hand out material instances. The block is allocated on first use, reused by
 * later sets and freed by ClearPropertyBlock. The device form points into the block's own arrays,
 * so it must not be used after the block changes or goes.
 */
#include "Runtime/Renderers/RendererPropertyBlock.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPropertyValues.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererMaterialAccess.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"

#include <algorithm>
#include <new>

ShaderPropertyValues GetPropertyValues(const MaterialPropertyBlock& block)
{
    ShaderPropertyValues values;
    values.records = block.GetPropertiesBegin();
    values.recordCount = int32_t(block.GetPropertyCount());
    values.values = block.GetValuesBegin();
    values.valueCount = int32_t(block.GetValueCount());
    return values;
}

void ApplyPropertyBlock(const MaterialPropertyBlock& block)
{
    if (!block.IsEmpty())
    {
        GetGfxDevice().ApplyShaderProperties(GetPropertyValues(block));
    }
}

const ShaderPropertyValues* GetRendererPropertyValues(const Renderer& renderer)
{
    const MaterialPropertyBlock* block = renderer.GetPropertyBlock();
    if (block == nullptr || block->IsEmpty())
    {
        return nullptr;
    }
    // The storage belongs to the renderer, so the returned pointer outlives this call, but the
    // next call for the same renderer overwrites it.
    ShaderPropertyValues& values = renderer.GetPropertyValuesStorage();
    values = GetPropertyValues(*block);
    return &values;
}

void ApplyRendererPropertyBlock(const Renderer& renderer)
{
    if (const ShaderPropertyValues* values = GetRendererPropertyValues(renderer))
    {
        GetGfxDevice().ApplyShaderProperties(*values);
    }
}

MaterialPropertyBlock& Renderer::GetOrCreatePropertyBlock()
{
    if (m_PropertyBlock == nullptr)
    {
        void* memory = MemAllocLabelled(sizeof(MaterialPropertyBlock), GetMemoryLabel(), alignof(MaterialPropertyBlock),
                                        "", __LINE__);
        m_PropertyBlock = new (memory) MaterialPropertyBlock();
    }
    return *m_PropertyBlock;
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block)
{
    MaterialPropertyBlock& own = GetOrCreatePropertyBlock();
    // A caller may pass the renderer's own block back; the copy is then skipped, but the hash is
    // still recomputed.
    if (&own != &block)
    {
        own = block;
    }
    own.ComputeHash();
}

void Renderer::ClearPropertyBlock()
{
    if (m_PropertyBlock == nullptr)
    {
        return;
    }
    // The block was built by placement new, so it is destroyed by hand and its memory returned
    // under the label it was allocated with.
    m_PropertyBlock->~MaterialPropertyBlock();
    MemFreeLabelled(m_PropertyBlock, GetMemoryLabel());
    m_PropertyBlock = nullptr;
}

Material* Renderer::GetMaterialInstance(int32_t index, bool)
{
    IRendererMaterials* materials = GetRendererMaterials();
    if (materials == nullptr)
    {
        return nullptr;
    }
    const int32_t material = index >= 0 && index < GetMaterialCount() ? m_Materials[index].GetInstanceID() : 0;
    int32_t instanceID = 0;
    Material* instance = materials->GetInstance(material, *this, instanceID);
    // A slot that already holds the instance is left alone. For index 2 in a list of 1, the count
    // first grows to 3 so that the slot exists. A negative index gets an instance that is not
    // stored.
    if (instance != nullptr && instanceID != material && index >= 0)
    {
        SetMaterialCount(std::max(GetMaterialCount(), index + 1));
        m_Materials[index] = PPtr<Material>(instanceID);
    }
    return instance;
}

namespace
{
// Null is set by constant initialisation, so a static initialiser in another source file can
// install its object first without being overwritten.
IRendererMaterials* g_RendererMaterials = nullptr;
} // namespace

void SetRendererMaterials(IRendererMaterials* materials)
{
    g_RendererMaterials = materials;
}

IRendererMaterials* GetRendererMaterials()
{
    return g_RendererMaterials;
}
