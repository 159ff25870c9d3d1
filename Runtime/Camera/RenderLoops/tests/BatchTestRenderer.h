/*
 * Turns render calls into lines of text in a log that the caller owns, so renderers sharing one
 * log show the order in which they were called. Render and RenderBatch write the lines, and
 * RenderBatch also keeps the objects it was given, while the getters answer from values a test
 * sets beforehand. The log is held by address, so it must outlive the renderer.
 */
#pragma once

#include "Runtime/GfxDevice/RenderObjectBatching.h"
#include "Runtime/Renderers/BaseRenderer.h"

#include <string>
#include <utility>
#include <vector>

// A renderer that draws nothing and writes what it was asked into a shared log: "<name> render
// <subset>" and "<name> batch <count> dynamic <0|1>". Its material slots are instance ids.
class BatchTestRenderer final : public BaseRenderer
{
public:
    BatchTestRenderer(uint8_t kind, bool canBatch, std::string name, std::vector<std::string>& log)
        : BaseRenderer(kind)
        , m_CanBatch(canBatch)
        , m_Name(std::move(name))
        , m_Log(&log)
    {
    }

    void Render(int32_t subset, const ShaderChannelBindings&) override
    {
        m_Log->push_back(m_Name + " render " + std::to_string(subset));
    }

    bool CanBatch() const override { return m_CanBatch; }

    void RenderBatch(const BatchRenderObject* objects, int32_t count, bool allowDynamicBatching,
                     const ShaderChannelBindings&) override
    {
        m_Log->push_back(m_Name + " batch " + std::to_string(count) + " dynamic " +
                         std::to_string(allowDynamicBatching ? 1 : 0));
        // Copies the objects, so a test can inspect them after the caller has reused or freed its
        // array.
        batches.emplace_back(objects, objects + count);
    }

    int32_t GetLayer() const override { return layer; }

    int32_t GetMaterialCount() const override { return int32_t(materials.size()); }

    // The index is not checked: it must lie between 0 and GetMaterialCount() - 1.
    int32_t GetMaterial(int32_t index) const override { return materials[size_t(index)]; }

    // Does nothing, so a box given to SetWorldAABB is not recomputed from a transform here.
    void UpdateTransformInfo() override {}

    float GetSortingFudge() const override { return sortingFudge; }

    int32_t GetStaticBatchMeshID() const override { return staticBatchMeshID; }

    void SetLightmap(uint16_t staticIndex, const Vector4f& scaleOffset)
    {
        m_LightmapIndex[0] = staticIndex;
        m_LightmapTilingOffset[0] = scaleOffset;
    }

    void SetLayeringKey(uint32_t key) { m_LayeringKey = key; }

    // Clears both dirty flags along with setting the box, which marks it as current.
    void SetWorldAABB(const AABB& box)
    {
        m_WorldAABB = box;
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }

    std::vector<int32_t> materials;
    int32_t layer = 0;
    float sortingFudge = 0.0f;
    int32_t staticBatchMeshID = 0;
    std::vector<std::vector<BatchRenderObject>> batches;

private:
    bool m_CanBatch;
    std::string m_Name;
    std::vector<std::string>* m_Log;
};
