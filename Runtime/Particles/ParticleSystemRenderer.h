#pragma once

// The renderer a particle system adds to its game object. It is a real renderer, so the messages
// every renderer receives (transform and layer changes) reach an object of the right type; it has
// the renderer's stored fields and draws nothing yet.
#include "Runtime/Renderers/Renderer.h"

#include <cstdint>

class ParticleSystemRenderer : public Renderer
{
public:
    static constexpr int32_t kClassID = 199;

    explicit ParticleSystemRenderer(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void Render(int32_t subset, const ShaderChannelBindings& channels) override;

protected:
    ~ParticleSystemRenderer() override = default;
};
