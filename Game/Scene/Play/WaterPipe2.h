#pragma once

#include "Game/Scene/Play/LevelObject2.h"

namespace VorlaEngine
{
class ParticleSystem;
} // namespace VorlaEngine

namespace Game::Scene
{
// A water pipe: while on it pours Amount + 1 drops every tenth of a second from its mouth, off it
// stays dry. Its activator toggles it.
class WaterPipe2 : public LevelObject2
{
public:
    static constexpr float kBurstSeconds = 0.1f;
    // The drops leave the mouth at the pipe's lower edge, falling.
    static constexpr float kDropSpeed = 240.0f;
    static constexpr float kDropLife = 1.6f;
    static constexpr float kDropSize = 12.0f;

    // Drops per burst minus one, from the record.
    int32_t Amount;
    // Seconds to the next burst; 0 when off, so the first burst after switching on comes at once.
    float timer;
    bool bSubscribed;
    VorlaEngine::ParticleSystem* Water;

    void Start();
    void Update();
    void Switch(LevelObject2* sender, Managed::Object* args);
    // The drops poured so far (what the water system holds now).
    int32_t DropsInFlight();
};
} // namespace Game::Scene
