#pragma once

// The renderer a particle system adds to its game object. It is a real renderer, so the messages
// every renderer receives (transform and layer changes) reach an object of the right type; it has
// the renderer's stored fields and draws nothing yet.
#include "Runtime/Renderers/Renderer.h"

#include <cstdint>

class ParticleSystem;

class ParticleSystemRenderer : public Renderer
{
public:
    static constexpr int32_t kClassID = 199;

    explicit ParticleSystemRenderer(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void Render(int32_t subset, const ShaderChannelBindings& channels) override;

    // 0 billboard, 1 stretched, 2 horizontal, 3 vertical, 4 mesh.
    int32_t GetRenderMode() const { return m_RenderMode; }

    // Also tells a particle system beside it, whose closed-form simulation the stretched mode rules out.
    void SetRenderMode(int32_t mode);

    // The renderer's own handling, then the particle system beside it is told.
    void BecameVisible() override;
    void BecameInvisible() override;

protected:
    ~ParticleSystemRenderer() override = default;

private:
    ParticleSystem* GetParticleSystem() const;

    int32_t m_RenderMode = 0;
};
