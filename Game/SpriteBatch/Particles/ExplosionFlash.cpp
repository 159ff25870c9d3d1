/*
 * Makes the flash, hands it to the explosion manager's list and works out its opacity from its
 * age. Timer starts at 0 and is only read here, so the fade advances as other code raises it.
 */
#include "Game/SpriteBatch/Particles/ExplosionFlash.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Simulation/Explosion.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
ExplosionFlash* ExplosionFlash::New(VorlaEngine::Vector2 position, float scale)
{
    auto* flash = reinterpret_cast<ExplosionFlash*>(Managed::NewObject(Managed::ClassOf<ExplosionFlash>()));
    if (flash == nullptr)
    {
        // Leaves before the append, so a failed allocation puts no null entry in the list.
        return nullptr;
    }
    flash->Position = position;
    flash->Timer = 0.0f;
    // Must stay above zero, because get_Alpha divides by it.
    flash->TimeThreshold = 0.37f;
    flash->Scale = 2.0f * scale;
    flash->BaseAlpha = 255.0f;
    flash->color = VorlaEngine::Color(1, 1, 1, 1);
    ExplosionManager::get_Flashes()->Add(flash);
    return flash;
}

float ExplosionFlash::get_Alpha()
{
    // Halfway through, at Timer 0.185, a BaseAlpha of 255 gives 0.5. The result is not clamped, so
    // it stays between 0 and 1 only while Timer lies between 0 and TimeThreshold.
    alpha = BaseAlpha * (1.0f - Timer / TimeThreshold) / 255.0f;
    return alpha;
}

namespace
{
Managed::Class* const s_ExplosionFlash = Managed::ClassBuilder<ExplosionFlash>(kGameImage, "Game", "ExplosionFlash")
                                             .Field<&ExplosionFlash::Position>("Position")
                                             .Field<&ExplosionFlash::Timer>("Timer")
                                             .Field<&ExplosionFlash::TimeThreshold>("TimeThreshold")
                                             .Field<&ExplosionFlash::Scale>("Scale")
                                             .Field<&ExplosionFlash::BaseAlpha>("BaseAlpha")
                                             .Field<&ExplosionFlash::alpha>("alpha", Managed::kFieldPrivate)
                                             .Field<&ExplosionFlash::color>("color", Managed::kFieldPrivate)
                                             .Method<&ExplosionFlash::get_Alpha>("get_Alpha")
                                             .Register();
} // namespace
} // namespace Game
