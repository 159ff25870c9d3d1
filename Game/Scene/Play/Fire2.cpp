/*
 * Drives fires through growing, burning and dying, and keeps the class-wide tally that sets the
 * shared sound and heat effect. A puddle fire is taken from a pool by CreateFireFromOilPuddle,
 * advanced by Update and returned by Kill; a Permanent one enters the list in Start and is skipped
 * by Update. Fires lists the registered fires, while Active counts burning ones and changes only
 * through AdjustVolume or a reset. A rise of one when a fire starts has to be matched by one fall,
 * in Kill or in OnDestroy, or the loop would outlast the flames.
 */
#include "Game/Scene/Play/Fire2.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Effects/FullscreenFX.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelLoaderSort.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/DecalManager2.h"
#include "Game/Scene/Play/HateBot2.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Camera.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"

#include <algorithm>

namespace Game::Scene
{
using Rgba = VorlaEngine::Color;
using VorlaEngine::Object;
using VorlaEngine::Vector3;

Managed::List<Fire2*>* Fire2::Fires = nullptr;
float Fire2::Active = 0.0f;
VorlaEngine::AudioSource* Fire2::sfx = nullptr;
FSFX_HeatDistortion* Fire2::FXCam = nullptr;

void Fire2::Construct(Fire2* self)
{
    LevelObject2::Construct(self);
    // With these defaults a puddle fire lasts about 18 seconds: 4 growing, 10 at full size and 4
    // dying down, since GrowthTime is used for both ends.
    self->Lifespan = 10.0f;
    // At this rate one fire takes an object from 1 HP to 0 in five seconds. Overlapping fires each
    // drain it, so two need half that time.
    self->BurnHPPerSecond = 0.2f;
    self->GrowthTime = 4.0f;
    self->Register = true;
    self->cModA = Rgba(1.0f, 1.0f, 1.0f, 1.0f);
    self->cBlack = Rgba(0.0f, 0.0f, 0.0f, 1.0f);
}

void Fire2::ResetLevelState()
{
    if (Fires == nullptr)
    {
        Fires = Managed::NewList<Fire2*>();
    }
    // The list object is kept and only emptied. The sound and camera effect are merely forgotten
    // here, not destroyed, and are looked up again when next needed.
    Fires->Clear();
    Active = 0.0f;
    sfx = nullptr;
    FXCam = nullptr;
}

void Fire2::CreateFireFromOilPuddle(VorlaEngine::Collider2D* collider, bool instant)
{
    if (LevelLoader::LevelCurrent == nullptr || !Object::op_Implicit(collider) ||
        !Object::op_Implicit(LevelPrefabs::Instance))
    {
        return;
    }
    if (Fires == nullptr)
    {
        Fires = Managed::NewList<Fire2*>();
    }
    for (int32_t i = 0; i < Fires->Count(); ++i)
    {
        Fire2* burning = (*Fires)[i];
        // One fire per puddle. The search covers Fires alone, so a fire with Register off does not
        // block a second one on the same puddle.
        if (Object::op_Implicit(burning) && burning->OilPuddleCollider == collider)
        {
            return;
        }
    }
    auto* fire = LevelPrefabs::PoolDequeue<Fire2>(LevelPrefabs::Instance->FireNew);
    if (!Object::op_Implicit(fire))
    {
        // An exhausted pool leaves the puddle as it is.
        return;
    }
    // Called by hand because the object is reused: each lighting gets its name and a new animation
    // offset. Start does not count a fire that is not Permanent, so the count is raised below.
    fire->Start();
    fire->get_transform()->set_position(collider->get_transform()->get_position());
    if (fire->Register)
    {
        Fires->Add(fire);
    }
    // Raised whether or not the fire is registered, just as Kill lowers it in both cases.
    AdjustVolume(1.0f);
    fire->OilPuddleCollider = collider;
    fire->OilPuddleRenderer = collider->GetComponent<VorlaEngine::SpriteRenderer>();
    if (instant)
    {
        // Skips most of the growth. With GrowthTime 4 the timer starts at 3.33, so the first
        // update shows the fire at about 83 percent of its size.
        fire->timer = fire->GrowthTime - kInstantGrowth;
    }
}

void Fire2::Awake()
{
    if (!Object::op_Implicit(Animator))
    {
        Animator = GetComponent<VorlaEngine::Animator>();
    }
    // The effect is shared by the class, so the lookup is skipped while an earlier result is still
    // valid.
    if (!Object::op_Implicit(FXCam) && Object::op_Implicit(CamMobile::Instance) &&
        Object::op_Implicit(CamMobile::Instance->Camera))
    {
        FXCam = CamMobile::Instance->Camera->GetComponent<FSFX_HeatDistortion>();
    }
}

void Fire2::Start()
{
    if (Object::op_Implicit(Animator))
    {
        // The random start time keeps neighbouring flames from moving in step.
        Animator->Play(Managed::NewString(SceneNames::kFlameState), 0, VorlaEngine::Random::get_value());
    }
    get_gameObject()->set_name(Managed::NewString(SceneNames::kFireName));
    ForgetLevelSortOrder();
    if (Permanent)
    {
        if (Fires == nullptr)
        {
            Fires = Managed::NewList<Fire2*>();
        }
        // A placed fire does not pass through CreateFireFromOilPuddle, so it enters the list and
        // the count here.
        Fires->Add(this);
        AdjustVolume(1.0f);
    }
}

void Fire2::Update()
{
    if (Permanent)
    {
        return;
    }
    const float dt = VorlaEngine::Time::get_deltaTime();
    VorlaEngine::Transform* own = get_transform();
    if (phase == 0)
    {
        // The clamp makes the timer land exactly on GrowthTime, which is what lets the equality
        // test below succeed.
        timer = std::min(timer + dt, GrowthTime);
        own->set_localScale(Vector3(1.0f, 1.0f, 1.0f) * (timer / GrowthTime));
        if (timer == GrowthTime)
        {
            phase = 1;
            timer = 0.0f;
        }
    }
    else if (phase == 1)
    {
        timer += dt;
        if (timer >= Lifespan)
        {
            // The last phase counts down from GrowthTime, so the same ratio now shrinks the fire.
            // With 1 of 4 seconds left, the scale and the puddle's alpha are both 0.25.
            timer = GrowthTime;
            phase = 2;
        }
    }
    else if (phase == 2)
    {
        timer -= dt;
        own->set_localScale(Vector3(1.0f, 1.0f, 1.0f) * std::max(timer / GrowthTime, 0.0f));
        cModA.a = timer / GrowthTime;
        if (Object::op_Implicit(OilPuddleRenderer))
        {
            OilPuddleRenderer->set_color(cModA);
        }
        if (timer > 0.0f)
        {
            return;
        }
        if (Object::op_Implicit(OilPuddleRenderer))
        {
            // The puddle is handed back before Kill, which clears the pointers to it.
            OilPuddleRenderer->set_enabled(false);
            if (Object::op_Implicit(OilPuddleCollider))
            {
                OilPuddleCollider->set_enabled(false);
            }
            cModA.a = 1.0f;
            // The fade left the sprite transparent. Puddles are reused through the pool, so full
            // opacity is restored while the renderer is disabled.
            OilPuddleRenderer->set_color(Rgba(1.0f, 1.0f, 1.0f, 1.0f));
            DecalManager2::SetOilDensity(OilPuddleRenderer->get_transform()->get_position(), false);
            if (Object::op_Implicit(DecalManager2::Instance) && DecalManager2::Instance->PoolWColliders != nullptr)
            {
                DecalManager2::Instance->PoolWColliders->Enqueue(OilPuddleRenderer);
            }
        }
        Kill();
    }
}

void Fire2::Kill()
{
    // A fire leaves the list before it goes back to the pool, so a pooled fire no longer marks a
    // puddle as burning.
    if (Register && Fires != nullptr)
    {
        for (int32_t i = Fires->Count() - 1; i >= 0; --i)
        {
            if ((*Fires)[i] == this)
            {
                Fires->RemoveAt(i);
                break;
            }
        }
    }
    // A pooled object keeps its fields, so phase and timer are cleared to make the next use begin
    // with growth.
    phase = 0;
    timer = 0.0f;
    OilPuddleCollider = nullptr;
    OilPuddleRenderer = nullptr;
    if (Object::op_Implicit(LevelPrefabs::Instance))
    {
        LevelPrefabs::PoolEnqueue(LevelPrefabs::Instance->FireNew, this);
    }
    AdjustVolume(-1.0f);
}

void Fire2::OnDestroy()
{
    if (Fires == nullptr)
    {
        return;
    }
    // Being in the list is the sign that the fire is still counted. One that Kill has already
    // removed is not found, so destroying it later does not lower the count twice.
    for (int32_t i = Fires->Count() - 1; i >= 0; --i)
    {
        if ((*Fires)[i] == this)
        {
            Fires->RemoveAt(i);
            AdjustVolume(-1.0f);
            return;
        }
    }
}

void Fire2::OnTriggerStay2D(VorlaEngine::Collider2D* collider)
{
    if (LevelLoader::LevelCurrent == nullptr || !Object::op_Implicit(collider))
    {
        return;
    }
    testObj = collider->GetComponent<LevelObject2>();
    // Burns only living explosive objects on the critter layer. Anything carrying a HateBot2 is
    // spared.
    if (!Object::op_Implicit(testObj) || !testObj->IsExplosive ||
        collider->get_gameObject()->get_layer() != kCritterLayer || testObj->HP <= 0.0f ||
        Object::op_Implicit(testObj->GetComponent<HateBot2>()))
    {
        return;
    }
    testObj->HP = std::max(testObj->HP - BurnHPPerSecond * VorlaEngine::Time::get_fixedDeltaTime(), 0.0f);
    // A renderer that is already black keeps its colour, though the HP still falls.
    if (Object::op_Implicit(testObj->Renderer) && testObj->Renderer->get_color() != cBlack)
    {
        const Rgba white(1.0f, 1.0f, 1.0f, 1.0f);
        const Rgba red(1.0f, 0.0f, 0.0f, 1.0f);
        // The blend expects HP between 0 and 1: at 1 the sprite is white, at 0.25 it is (1, 0.25,
        // 0.25), at 0 pure red.
        testObj->Renderer->set_color(white * testObj->HP + red * (1.0f - testObj->HP));
    }
}

void Fire2::OnTriggerEnter2D(VorlaEngine::Collider2D* collider)
{
    if (Object::op_Implicit(collider) && collider->get_gameObject()->get_layer() == kOilPuddleLayer)
    {
        // Spreads the fire at normal growth speed. Touching a puddle that a registered fire
        // already holds does nothing, as the callee checks for it.
        CreateFireFromOilPuddle(collider, false);
    }
}

void Fire2::AdjustVolume(float increment)
{
    if (!Object::op_Implicit(sfx))
    {
        if (Object::op_Implicit(SoundManager::Instance))
        {
            // Started silent; the real volume is set at the end of the method, once the count is
            // known.
            sfx = SoundManager::Instance->PlayLooped(Managed::NewString(SceneNames::kFireLoopSound), 0.0f, 1.0f);
            // A child of the level, so the next level makes its own.
            if (Object::op_Implicit(sfx) && Object::op_Implicit(LevelLoader::Instance) &&
                Object::op_Implicit(LevelLoader::Instance->LevelContainer))
            {
                sfx->get_transform()->set_parent(LevelLoader::Instance->LevelContainer);
            }
        }
        // A missing loop means the count starts afresh, so it is cleared before the increment is
        // applied.
        Active = 0.0f;
    }
    // The lower bound keeps a surplus decrease from going negative and swallowing the next fire's
    // increase.
    Active = std::clamp(Active + increment, 0.0f, kMaxActive);
    if (Object::op_Implicit(FXCam))
    {
        const bool on = Active > 0.0f;
        if (FXCam->get_enabled() != on)
        {
            FXCam->set_enabled(on);
        }
    }
    // Loudness rises in a straight line and then levels off: 4 fires give 0.5, while 8 and 12 both
    // give 1.
    SoundManager::SetVolume(sfx, std::clamp(Active, 0.0f, kLoudFires) / kLoudFires);
}

namespace
{
using F = Fire2;

// Unlike ResetLevelState this drops the list itself, which is why the methods above test Fires for
// null before using it.
const GameStaticsReset s_Reset(
    []
    {
        F::Fires = nullptr;
        F::Active = 0.0f;
        F::sfx = nullptr;
        F::FXCam = nullptr;
    });

Game::LevelObject* FireRecord(LevelObject2*)
{
    return Game::NewLevelObject(Managed::ClassOf<Game::FireStarter>());
}

Managed::Class* const s_Fire2 = Managed::ClassBuilder<F>(kGameImage, "Game.Scene", "Fire2")
                                    .Parent<LevelObject2>()
                                    .Field<&F::Lifespan>("Lifespan")
                                    .Field<&F::BurnHPPerSecond>("BurnHPPerSecond")
                                    .Field<&F::GrowthTime>("GrowthTime")
                                    .Field<&F::timer>("timer", Managed::kFieldPrivate)
                                    .Field<&F::OilPuddleCollider>("OilPuddleCollider")
                                    .Field<&F::OilPuddleRenderer>("OilPuddleRenderer")
                                    .Field<&F::Animator>("Animator")
                                    .Field<&F::Register>("Register")
                                    .Field<&F::phase>("phase", Managed::kFieldPrivate)
                                    .Field<&F::cModA>("cModA", Managed::kFieldPrivate)
                                    .Field<&F::testObj>("testObj", Managed::kFieldPrivate)
                                    .Field<&F::cBlack>("cBlack", Managed::kFieldPrivate)
                                    .StaticField<Managed::List<F*>*>("Fires", &F::Fires)
                                    .StaticField<float>("Active", &F::Active)
                                    .StaticField<VorlaEngine::AudioSource*>("sfx", &F::sfx)
                                    .StaticField<FSFX_HeatDistortion*>("FXCam", &F::FXCam)
                                    .Method<&F::CreateFireFromOilPuddle>("CreateFireFromOilPuddle")
                                    .Method<&F::Kill>("Kill")
                                    .Method<&F::Awake>("Awake", Managed::kMethodPrivate)
                                    .Method<&F::Start>("Start")
                                    .Method<&F::Update>("Update", Managed::kMethodPrivate)
                                    .Method<&F::OnTriggerStay2D>("OnTriggerStay2D", Managed::kMethodPrivate)
                                    .Method<&F::OnTriggerEnter2D>("OnTriggerEnter2D", Managed::kMethodPrivate)
                                    .Method<&F::OnDestroy>("OnDestroy", Managed::kMethodPrivate)
                                    .Constructor<&F::Construct>()
                                    .Register();

// Runs after s_Fire2 has been initialised, as it stands below it in the same file. Only the record
// factory is set here.
const bool s_Operations = []
{
    LevelObject2::Operations operations;
    operations.GenerateType = &FireRecord;
    LevelObject2::RegisterOperations(s_Fire2, operations);
    return true;
}();
} // namespace
} // namespace Game::Scene
