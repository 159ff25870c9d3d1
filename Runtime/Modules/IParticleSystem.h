#pragma once

// The particle module's interface as the player loop and level changes use it.
class IParticleSystem
{
public:
    virtual ~IParticleSystem() = default;

    // Prepares the particle renderers before the renderers waiting for a deferred update get it.
    virtual void PrepareRenderers() = 0;

    // Waits for the particle update jobs; called before particle data is read outside the particle
    // hooks.
    virtual void WaitForJobs() {}
};
