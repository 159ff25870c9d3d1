/*
 * Runs an oil drum's leak effect, which starts when the drum moves fast enough and stops when it
 * lands or loses gravity, and sets off the explosion on destruction.
 */
#include "Game/SpriteBatch/Particles/ParticleEmitter.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"

namespace Game
{
void Oildrum::Update(Level* curLevel)
{
    if (!setup)
    {
        origin = VorlaEngine::Vector2(64, 64);
        setup = true;
    }
    if (ParticleEmitter == nullptr && MKMain::ParticleManager != nullptr)
    {
        ParticleEmitter = MKMain::ParticleManager->CreateFX_OilLeak(this);
    }
    PhysObject::Update(curLevel);
    if (ParticleEmitter == nullptr)
    {
        return;
    }
    // Starting the leak returns at once, so a floor normal left from an earlier bounce cannot stop
    // it in the same update.
    if (Velocity.magnitude() > kLeakSpeed && !ParticleEmitter->eEmitting)
    {
        ParticleEmitter->eEmitting = true;
        return;
    }
    // Landed on a floor (y points down), or picked up.
    if (ParticleEmitter->eEmitting && (LastBounceNormal.y <= -0.9f || Gravity == 0.0f))
    {
        ParticleEmitter->eEmitting = false;
    }
}

void Oildrum::Destroy()
{
    // A drum already scheduled for removal skips the explosion but still ends its leak.
    if (!ScheduleRemoval && MKMain::ParticleManager != nullptr)
    {
        MKMain::ParticleManager->CreateFX_Explosion(get_ScreenPosition());
    }
    StopLeaking();
}

void Oildrum::StopLeaking()
{
    if (ParticleEmitter != nullptr)
    {
        ParticleEmitter->ScheduleRemoval = true;
    }
}
} // namespace Game
