#pragma once

#include <cstdint>

class Camera;
class Material;
class MaterialPropertyBlock;
class Mesh;
struct ShaderChannelBindings;

// What billboard renderers ask of the billboard batch manager, which makes materials and so sits in
// the renderer-material library above this module. The manager installs itself when it is created
// at start-up; without it billboards get no batch material and draw nothing.
class IBillboardBatching
{
public:
    virtual ~IBillboardBatching() = default;

    // One reference on the asset's entry per registered renderer; instance id 0 is ignored.
    virtual void AddBillboard(int32_t assetID) = 0;
    virtual void RemoveBillboard(int32_t assetID) = 0;

    // The batch material served to renderers and the asset's own mesh; null while the asset has no
    // batch.
    virtual Material* GetRendererMaterial(int32_t assetID) = 0;
    virtual Mesh* GetMesh(int32_t assetID) const = 0;

    // The camera values every billboard draw applies first.
    virtual const MaterialPropertyBlock& GetSharedProperties() const = 0;

    virtual bool BeginBatch(Material* material, const ShaderChannelBindings& channels) = 0;
    virtual void AddInstance(int32_t assetID, const float position[3], float scaleX, float scaleY, float angle,
                             float fourth) = 0;
    virtual void EndBatch() = 0;
};

void SetBillboardBatching(IBillboardBatching* batching);
IBillboardBatching* GetBillboardBatching();
