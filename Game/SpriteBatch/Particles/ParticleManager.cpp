/*
 * Keeps the pool of particles and the list of active emitters, and drives both once per frame.
 * NewParticle takes a particle from the queue or grows the pool, clears what its last use left
 * behind and applies the emitter's settings. Update first runs the pre-warm of emitters that ask
 * for it, then updates the named emitters and finally drops those that have retired and hold no
 * particles. The particle counters are static and shared with ParticleEmitter, which lowers the
 * active count and refills the queue.
 */
#include "Game/SpriteBatch/Particles/ParticleManager.h"

#include "Game/SpriteBatch/Particles/Particle.h"
#include "Game/SpriteBatch/Particles/ParticleEmitter.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Simulation/Fire.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Time.h"

#include <algorithm>
#include <string>

namespace Game
{
int32_t ParticleManager::TotalParticlesActive = 0;
Managed::Stopwatch ParticleManager::Watch;
// The size of the whole pool, including particles in use, not the number that are free.
// NewParticle compares it with TotalParticlesActive to see whether one should be free.
int32_t ParticleManager::TotalParticlesAvailable = 0;

namespace
{
bool InPlay()
{
    return MKMain::GameState == GameState::Ingame || MKMain::GameState == GameState::Preview;
}

bool Frozen()
{
    MessageBox* box = MKHUD::get_CurrentMessageBox();
    return (box != nullptr && box->get_Visible()) ||
           (MKMain::MKIngame != nullptr && MKMain::MKIngame->msgResetLevel != nullptr &&
            MKMain::MKIngame->msgResetLevel->Visible);
}

std::string Utf8(Managed::String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : std::string();
}
} // namespace

void ParticleManager::InitializeClass()
{
    Watch = Managed::Stopwatch();
    TotalParticlesActive = 0;
    TotalParticlesAvailable = 0;
}

// Fills the queue and backupParticleList with the same particles. The backup list keeps each
// pooled particle, in use or not, so the queue can be rebuilt from it. The counter is static and
// is added to, not set.
void ParticleManager::Construct(ParticleManager* self)
{
    self->GlobalParticleList = Managed::NewQueue<Particle*>();
    self->backupParticleList = Managed::NewList<Particle*>();
    self->GlobalEmitterList = Managed::NewQueue<ParticleEmitter*>();
    self->ParticleEmitterList = Managed::NewList<ParticleEmitter*>();
    self->strEmpty = Managed::NewString("");
    for (int32_t k = 0; k < kInitialParticles; ++k)
    {
        self->testPart = Particle::New(nullptr);
        self->GlobalParticleList->Enqueue(self->testPart);
        self->backupParticleList->Add(self->testPart);
        ++TotalParticlesAvailable;
    }
}

ParticleManager* ParticleManager::New()
{
    auto* manager = reinterpret_cast<ParticleManager*>(Managed::NewObject(Managed::ClassOf<ParticleManager>()));
    if (manager != nullptr)
    {
        Construct(manager);
    }
    return manager;
}

// Drops the emitters of the previous level. Their particles are not requeued here although the
// active count goes to 0; RefreshGlobalParticleList puts them back.
void ParticleManager::Activate(Game::Level* level)
{
    TotalEmittersAvailable = 0;
    Level = level;
    for (int32_t k = 0; k < ParticleEmitterList->Count(); ++k)
    {
        ++TotalEmittersAvailable;
        (*ParticleEmitterList)[k]->Reset();
    }
    ParticleEmitterList->Clear();
    ActiveEmitters = 0;
    TotalParticlesActive = 0;
}

// Requeues the whole pool without touching the emitters' own lists. Call it when no emitter holds
// particles, as after Activate, or a particle could serve two emitters at once.
void ParticleManager::RefreshGlobalParticleList()
{
    Managed::ListClear(GlobalParticleList);
    for (int32_t k = 0; k < backupParticleList->Count(); ++k)
    {
        Particle* part = (*backupParticleList)[k];
        part->AvailableForUse = true;
        part->ColliderList->Clear();
        part->ParentEmitter = nullptr;
        GlobalParticleList->Enqueue(part);
    }
    TotalParticlesActive = 0;
    TotalParticlesAvailable = backupParticleList->Count();
}

// The new emitter has an empty aName, so the main pass of Update skips it until the caller names
// it. Without a current level its Level is not set here.
ParticleEmitter* ParticleManager::NewEmitter()
{
    ParticleEmitter* emitter = ParticleEmitter::New();
    if (emitter == nullptr)
    {
        return nullptr;
    }
    ++ActiveEmitters;
    if (MKIngame::LevelCurrent != nullptr)
    {
        emitter->Level = MKIngame::LevelCurrent;
    }
    ParticleEmitterList->Add(emitter);
    e = emitter;
    return emitter;
}

Particle* ParticleManager::NewParticle(ParticleEmitter* pE)
{
    Particle* part = nullptr;
    // The pool never refuses: past its size it grows, and keeps what it grew.
    if (TotalParticlesActive < TotalParticlesAvailable && GlobalParticleList->Count() > 0)
    {
        // The queue's own length is tested beside the counters, because after Activate the
        // counters can promise free particles that are not in the queue.
        part = GlobalParticleList->Dequeue();
        ++TotalParticlesActive;
    }
    else
    {
        part = Particle::New(pE);
        backupParticleList->Add(part);
        ++TotalParticlesActive;
        ++TotalParticlesAvailable;
    }

    part->AvailableForUse = false;
    if (pE->aName != nullptr && pE->aName->m_Length > 0)
    {
        part->Name = pE->aName;
    }
    part->Alpha = 1.0f;
    part->Transparency = 0.0f;
    part->Scale = 1.0f;
    part->Rotation = 0.0f;
    part->UniqueSort = 0.0f;
    part->LifeInSeconds = 0.0f;
    part->BoundingRectScale = 1.0f;
    part->ColliderList->Clear();
    part->Origin = VorlaEngine::Vector2::zero();
    part->IsSolid = false;
    part->ScheduleRemoval = false;
    if (part->ChildEmitter != nullptr)
    {
        // A reused particle can still carry the child emitter of its last life. Stopping it keeps
        // its effect from following the new particle.
        part->ChildEmitter->eEmitting = false;
        part->ChildEmitter->ScheduleRemoval = true;
    }
    part->centerA = part->centerB = part->collisionDepth = part->LastBounceNormal = VorlaEngine::Vector2::zero();
    part->NumBouncesX = 0;
    part->NumBouncesY = 0;
    part->ParentEmitter = pE;

    if (pE->pSpawnType == ParticleSpawnType::Rect)
    {
        const VorlaEngine::Vector2 at = pE->ePosition;
        const int32_t w = pE->pSpawnRectX;
        const int32_t h = pE->pSpawnRectY;
        // Subtracting the whole-number half from the width keeps the odd pixel. With x at 100 and
        // a width of 33, the bounds are 84 and 117, which are 33 apart.
        part->Position.x = float(VorlaEngine::Random::Range(int32_t(at.x - float(w / 2)), int32_t(at.x) + w - w / 2));
        part->Position.y = float(VorlaEngine::Random::Range(int32_t(at.y - float(h / 2)), int32_t(at.y) + h - h / 2));
    }
    else
    {
        part->Position = pE->ePosition;
    }

    part->Texture = pE->Texture;
    part->Scale = pE->pScale;
    if (pE->pScaleVariance != 0)
    {
        const int32_t v = pE->pScaleVariance;
        // The variance is in hundredths and centred on pScale: with 20, a draw of 5 gives 0.05 -
        // 0.10, so the scale drops by 0.05. The rectangle below uses the result, so this has to
        // come first.
        part->Scale += float(VorlaEngine::Random::Range(0, v)) / 100.0f - float(v) / 100.0f * 0.5f;
    }
    part->BoundingRectScale = pE->pBoundingRectScale;

    int32_t halfW = 0;
    int32_t halfH = 0;
    if (pE->pCustomBoundingRect.width() != 0.0f || pE->pCustomBoundingRect.height() != 0.0f)
    {
        // Copied with its own corner; StepParticle centres it on the particle.
        part->BoundingRect = pE->pCustomBoundingRect;
    }
    if (part->Texture != nullptr)
    {
        const int32_t width = part->Texture->get_width();
        const int32_t height = part->Texture->get_height();
        halfW = width / 2;
        halfH = height / 2;
        if (pE->pCustomBoundingRect.width() == 0.0f && pE->pCustomBoundingRect.height() == 0.0f)
        {
            // A 32 by 16 texture at scale 0.5 and position (100, 100) gives a corner at (92, 96)
            // and a size of 16 by 8.
            const float k = part->Scale * part->BoundingRectScale;
            part->BoundingRect = VorlaEngine::Rect(float(int32_t(part->Position.x - k * float(halfW))),
                                                   float(int32_t(part->Position.y - k * float(halfH))),
                                                   float(int32_t(float(width) * k)), float(int32_t(float(height) * k)));
        }
    }
    else if (pE->pCustomBoundingRect.width() == 0.0f && pE->pCustomBoundingRect.height() == 0.0f &&
             !pE->missingTextureReported)
    {
        // The particle keeps the rectangle it had.
        pE->missingTextureReported = true;
        VorlaEngine::Debug::Log(
            Managed::NewString("ParticleManager: a particle has no texture, emitter " + Utf8(pE->aName)));
    }

    part->Origin = (pE->pOrigin.x != 0.0f || pE->pOrigin.y != 0.0f) ? pE->pOrigin
                                                                    : VorlaEngine::Vector2(float(halfW), float(halfH));
    part->Color = pE->pColor;
    const int32_t tv = pE->pTransparencyVariance;
    // Varied like the scale and then clamped, since the sum can leave the range: 0.95 + 0.18 -
    // 0.10 is 1.03 and becomes 1.
    part->Transparency = std::clamp(
        pE->pTransparency + float(VorlaEngine::Random::Range(0, tv)) / 100.0f - float(tv) / 100.0f * 0.5f, 0.0f, 1.0f);
    // Stays between 0.000001 and about 0.001. Two particles can draw the same value.
    part->UniqueSort = float(VorlaEngine::Random::Range(1, 1024)) * 0.000001f;

    if (Critter::IsBloodGusherTexture(part->Texture))
    {
        // The test reads the texture assigned above; any earlier it would judge a reused particle
        // by its previous one.
        CreateFX_BloodGusher(part);
    }
    if (pE->pImpactType == ParticleImpactType::Fireball)
    {
        Fire* fire = Fire::New(MKIngame::LevelCurrent, part->Position);
        if (fire != nullptr)
        {
            // The fire depends on its particle: StepParticle moves it and RemoveFinishedParticles
            // retires it.
            fire->Drawable = false;
            fire->Permanent = true;
            fire->Scale = 1.0f;
            fire->BoundingRect = part->BoundingRect;
            fire->BossFireballs = true;
        }
        part->FireAttachment = fire;
    }
    else
    {
        // Without this, a reused particle would drag along the fire of its last life in
        // StepParticle.
        part->FireAttachment = nullptr;
    }
    if (pE->pIsSolid)
    {
        temp = VorlaEngine::Random::Range(0, 101);
        // One roll decides for the particle's whole life. With a chance of 25, a roll of 25 makes
        // it solid and 26 does not; StepParticle skips collisions for the rest.
        part->IsSolid = temp <= pE->pSolidChance;
    }
    else
    {
        part->IsSolid = false;
    }
    p = part;
    return part;
}

void ParticleManager::Update()
{
    if (Frozen() || !InPlay())
    {
        return;
    }
    if (ActiveEmitters < 1)
    {
        return;
    }
    const float step = VorlaEngine::Time::get_deltaTime() * MKMain::GT;
    // A frame that does not advance game time leaves the pre-warm for a later frame; otherwise it
    // would never end.
    if (step > 0.0f)
    {
        for (n = 0; n < ParticleEmitterList->Count(); ++n)
        {
            ParticleEmitter* emitter = (*ParticleEmitterList)[n];
            if (emitter->ePrepTime <= 0.0f)
            {
                continue;
            }
            // Limits the work when the step is tiny. Otherwise the number of runs is about the
            // prep time over the step, so 2 seconds at 0.02 takes about 100.
            const int32_t cap = int32_t(emitter->ePrepTime * kPrepUpdatesPerSecond) + 1;
            float remaining = emitter->ePrepTime;
            int32_t runs = 0;
            do
            {
                emitter->Update();
                remaining -= step;
                ++runs;
            } while (remaining > 0.0f && runs < cap);
            // Cleared so that the pre-warm happens once. A named emitter still gets its normal
            // update below in the same frame.
            emitter->ePrepTime = 0.0f;
        }
    }
    // Emitters made during the pass (gushers, impacts) are updated in the same frame.
    for (n = 0; n < ParticleEmitterList->Count(); ++n)
    {
        ParticleEmitter* emitter = (*ParticleEmitterList)[n];
        if (emitter->aName != nullptr && emitter->aName->m_Length > 0)
        {
            emitter->Update();
        }
    }
    for (n = ParticleEmitterList->Count() - 1; n >= 0; --n)
    {
        ParticleEmitter* emitter = (*ParticleEmitterList)[n];
        // A retired emitter stays in the list until its last particle is gone, because only its
        // own Update moves and removes them. Going backwards keeps RemoveAt from skipping entries.
        if (emitter->ScheduleRemoval && emitter->TotalParticles == 0)
        {
            --ActiveEmitters;
            emitter->Reset();
            ++TotalEmittersAvailable;
            ParticleEmitterList->RemoveAt(n);
        }
    }
}

const char* ParticleManager::SmallExplosionLevel = "Tight Squeeze";

namespace
{
using PM = ParticleManager;

Managed::Class* const s_ParticleManager =
    Managed::ClassBuilder<PM>(kGameImage, "Game", "ParticleManager")
        .Field<&PM::GlobalParticleList>("GlobalParticleList")
        .Field<&PM::backupParticleList>("backupParticleList")
        .Field<&PM::testPart>("testPart", Managed::kFieldPrivate)
        .Field<&PM::Level>("Level")
        .Field<&PM::ListOfSolidObjects>("ListOfSolidObjects")
        .Field<&PM::CountOfSolidObjects>("CountOfSolidObjects")
        .Field<&PM::peRainSplash>("peRainSplash")
        .Field<&PM::GlobalEmitterList>("GlobalEmitterList")
        .Field<&PM::ParticleEmitterList>("ParticleEmitterList")
        .Field<&PM::TotalEmittersAvailable>("TotalEmittersAvailable")
        .Field<&PM::ActiveEmitters>("ActiveEmitters")
        .Field<&PM::strEmpty>("strEmpty", Managed::kFieldPrivate)
        .StaticField<int32_t>("TotalParticlesActive", &PM::TotalParticlesActive)
        .StaticField<int32_t>("TotalParticlesAvailable", &PM::TotalParticlesAvailable)
        .Method<&PM::Update>("Update")
        .Method<&PM::Activate>("Activate")
        .Method<&PM::RefreshGlobalParticleList>("RefreshGlobalParticleList")
        .Method<&PM::NewEmitter>("NewEmitter")
        .Register();
} // namespace
} // namespace Game

namespace Game
{
namespace
{
// Back at their start values for the next game started in the process.
void ResetParticleManagerStatics()
{
    // Construct adds its particles to the available count, so a value left from an earlier game
    // would overstate the new pool.
    ParticleManager::TotalParticlesActive = 0;
    ParticleManager::TotalParticlesAvailable = 0;
}

const GameStaticsReset s_ParticleManagerReset(&ResetParticleManagerStatics);
} // namespace
} // namespace Game
