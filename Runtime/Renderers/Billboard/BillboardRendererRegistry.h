#pragma once

#include <cstdint>
#include <map>
#include <vector>

class BillboardRenderer;
class Camera;
class Material;
class Mesh;

// The registered billboard renderers of every asset, with the batch material and mesh last handed
// to them. Before each camera renders it hands every list the manager's current pair when it
// changed, so that a batch rebuilt or moved reaches renderers that do not re-register.
class BillboardRendererRegistry
{
public:
    struct Record
    {
        std::vector<BillboardRenderer*> renderers;
        Material* material = nullptr;
        Mesh* mesh = nullptr;
        // False until the first hook hands the pair over, so that it does so even when both are null.
        bool handedOut = false;
    };

    // The asset's record, made empty when it has none.
    Record& Register(int32_t assetID, BillboardRenderer& renderer);
    void Unregister(int32_t assetID, BillboardRenderer& renderer);

    const Record* Find(int32_t assetID) const;

    size_t GetRecordCount() const { return m_Records.size(); }

    // Drops the records left without renderers, then refreshes the rest from the batch manager.
    void PrepareForCamera();

private:
    std::map<int32_t, Record> m_Records;
};

// Null outside the start-up and shutdown of the engine's runtime.
BillboardRendererRegistry* GetBillboardRendererRegistry();
