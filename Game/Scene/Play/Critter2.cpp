/*
 * Runs a critter from its first landing to its death. FixedUpdate drives the walking through the
 * rigid body, Update watches health, and LateUpdate picks the animation and tint after the clips
 * have written theirs. Being dragged or paused suspends walking, and Flick ends the pause so that
 * the throw can take effect. Every death goes through Kill, which does the common work once, in a
 * fixed order, and then branches to the method for that DeathType. Dead is the shared flag that
 * shuts off the rest. The end of the file registers the class, the DeathType members and the
 * editor operations.
 */
#include "Game/Scene/Play/Critter2.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Camera/ScenePresence.h"
#include "Game/Scene/Loading/InputOutput.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/CritDeadChopped.h"
#include "Game/Scene/Play/CritDeadFire.h"
#include "Game/Scene/Play/CritterDeath.h"
#include "Game/Scene/Play/DecalManager2.h"
#include "Game/Scene/Play/FaceDir.h"
#include "Game/Scene/Play/OilDrum2.h"
#include "Game/Scene/Play/ParticleWorldCreator.h"
#include "Game/Scene/Play/ParticlesArc.h"
#include "Game/Scene/Play/PhysFreezeGround.h"
#include "Game/Scene/Play/PhysGround.h"
#include "Game/Scene/Play/Prediction.h"
#include "Game/Scene/Play/RulesSP.h"
#include "Game/Scene/Play/Target2.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/Scene/Services/VoiceManager.h"
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Animator.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Collision2D.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

#include <algorithm>
#include <cmath>

namespace Game::Scene
{
using Game::DeathType;
using Game::VocalsType;
using VorlaEngine::GameObject;
using VorlaEngine::Mathf;
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

Managed::ArrayOf<VorlaEngine::Texture2D*>* Critter2::texCritterHalfL = nullptr;
Managed::ArrayOf<VorlaEngine::Texture2D*>* Critter2::texCritterHalfR = nullptr;
Managed::ArrayOf<VorlaEngine::Texture2D*>* Critter2::texCritterGib = nullptr;
Managed::Object* Critter2::CritterLastFlicked = nullptr;
Managed::Delegate* Critter2::DeathHandler = nullptr;

namespace
{
// In seconds, as launchExplodedBits passes it to WaitForSeconds.
constexpr float kExplodedBitsDelay = 1.5f;
// Added to CamMobile::Height, so the bits start above that height and fall from there.
constexpr float kExplodedBitsAbove = 96.0f;
constexpr float kBurnRise = 8.0f;

Managed::ArrayOf<VorlaEngine::Texture2D*>* TextureTriple()
{
    return reinterpret_cast<Managed::ArrayOf<VorlaEngine::Texture2D*>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Texture2D>(), 3));
}

// Interning gives one managed string per text, so calls made every frame do not keep allocating
// new ones.
Managed::String* Name(const char* text)
{
    return Managed::InternString(text);
}

void PlayIfSet(VorlaEngine::ParticleSystem* system)
{
    if (Object::op_Implicit(system))
    {
        system->Play();
    }
}

void StopIfSet(VorlaEngine::AudioSource* source)
{
    if (Object::op_Implicit(source))
    {
        source->Stop();
    }
}

// Boxes the value as its own enum type when that class is registered and as a plain Int32
// otherwise. The local has to be 32 bits wide, because its address is what gets boxed.
Managed::Object* BoxedDeath(DeathType type)
{
    const int32_t value = int32_t(type);
    Managed::Class* klass = Managed::ClassOf<DeathType>();
    return Managed::Box(klass != nullptr ? klass : Managed::GetCorlib().int32, &value);
}

// The critter's forms of the level-object operations.
Critter2* AsCritter(LevelObject2* self)
{
    return static_cast<Critter2*>(self);
}

// A critter faces only two ways. 90 and 270 turn it half round the y axis, so that its right
// vector, and with it the walk direction read in Start, points to -x; other rotations leave it
// facing +x. The comparison is exact.
void RotateCritterInEditor(LevelObject2* self)
{
    const bool left = self->Rotation == 90.0f || self->Rotation == 270.0f;
    self->get_transform()->set_rotation(left ? VorlaEngine::Quaternion::Euler(0.0f, 180.0f, 0.0f)
                                             : VorlaEngine::Quaternion::Euler(0.0f, 0.0f, 0.0f));
}

// Registered as an empty operation, so toggling leaves a critter as it is.
void ToggleCritterInEditor(LevelObject2*) {}

void CritterExplosion(LevelObject2* self)
{
    if (!AsCritter(self)->Dead)
    {
        AsCritter(self)->Kill(DeathType::Exploded);
    }
}

Game::LevelObject* CritterRecord(LevelObject2* self)
{
    Game::Critter* record = Game::Critter::New();
    // A critter record made at every save is level data, not a body of the sprite-batch session: its
    // constructor put it on the session's flick event, where each save would add another for good.
    record->Unsubcribe();
    record->Permanent = self->Permanent;
    return record;
}
} // namespace

// The base part comes first, since IsGrabbable and other inherited fields are then set on top of
// it. Speed and VocalImpactThreshold are in units per second, SkipDeceleration in units per second
// squared, and fYStuckMoveAgainTime and VocalImpactDelay in seconds.
void Critter2::Construct(Critter2* self)
{
    PhysObject2::Construct(self);
    self->TimeFaded = -1.0f;
    self->TimeBeginFading = 4.0f;
    self->yCoordList = Managed::NewList<int32_t>();
    self->CountdownToDeath = -5.0f;
    self->VocalizationType = VocalsType::AboutToDie;
    self->Speed = 64.0f;
    self->vecWalk = Vector3(1.0f, 0.0f, 0.0f);
    self->SkipDeceleration = 512.0f;
    self->YvelocityList = Managed::NewList<float>();
    self->fYStuckMoveAgainTime = 0.67f;
    self->VocalImpactThreshold = 192.0f;
    self->VocalImpactDelay = 0.25f;
    self->strMsg = Name(SceneNames::kCritterDeathSignal);
    self->IsGrabbable = true;
}

// Delegates are immutable: combining yields a new one that must be stored back. The field is
// static, so a handler added here is shared by all critters. Removing the last handler leaves
// null.
void Critter2::add_DeathHandler(Managed::Delegate* handler)
{
    DeathHandler = Managed::CombineDelegates(DeathHandler, handler);
}

void Critter2::remove_DeathHandler(Managed::Delegate* handler)
{
    DeathHandler = Managed::RemoveDelegate(DeathHandler, handler);
}

// Health runs from 1 down to 0; LateUpdate starts tinting below 1 and Update kills at 0.
void Critter2::Start()
{
    IsExplosive = true;
    Animator = GetComponent<VorlaEngine::Animator>();
    CritterDeath = GetComponent<Game::Scene::CritterDeath>();
    HP = 1.0f;
    if (Object::op_Implicit(SpikeBlood))
    {
        LevelLoader::Grab(SpikeBlood->get_gameObject());
    }
    if (Object::op_Implicit(ChoppedTransform))
    {
        // Update copies the critter's position into ChoppedTransform every frame, so the halves
        // are in place when KillFromBuzzsaw starts them.
        LevelLoader::Grab(ChoppedTransform->get_gameObject());
    }
    if (Object::op_Implicit(AudioSourceDeath) && Object::op_Implicit(VoiceManager::Instance))
    {
        AudioSourceDeath->set_volume(VoiceManager::Instance->VoiceVolume);
    }
    // The right vector already contains the placed rotation: a critter turned by 180 degrees about
    // y walks towards (-1, 0, 0).
    vecWalk = get_transform()->get_right();
    FaceDir = GetComponent<Game::Scene::FaceDir>();
    if (Object::op_Implicit(FaceDir))
    {
        // Stays off until FixedUpdate sees the critter settled on the ground, so it does not act
        // during the first fall.
        FaceDir->set_enabled(false);
    }
}

bool Critter2::IsDragged() const
{
    return Object::op_Implicit(Target2::Instance) && Target2::Instance->DragObject == this;
}

void Critter2::PlayState(const char* state)
{
    if (Object::op_Implicit(Animator))
    {
        Animator->Play(Name(state));
    }
}

// The cases are tried in order of priority: dead, dragged, paused, walking on the ground, stuck in
// the air. The first one that applies ends the step, except that an ordinary fall matches none and
// leaves the velocity to gravity.
void Critter2::FixedUpdate()
{
    if (Dead)
    {
        return;
    }
    VorlaEngine::Rigidbody2D* body = Present(Rigidbody);
    const float step = VorlaEngine::Time::get_fixedDeltaTime();
    if (Object::op_Implicit(FaceDir) && !FaceDir->get_enabled() && IsGrounded && GroundTime > kSettleTime)
    {
        FaceDir->set_enabled(true);
    }
    // The pause is renewed on every step of the drag, so the critter stands still for the full
    // kHandledPause after it is let go. Only the sideways speed is cleared; the vertical part is
    // kept so that gravity goes on working.
    if (IsDragged())
    {
        PauseTimer = kHandledPause;
        body->set_velocity(Vector2(0.0f, body->get_velocity().y));
        vecWalk = get_transform()->get_right();
        return;
    }
    if (PauseTimer > 0.0f)
    {
        PauseTimer -= step;
        body->set_velocity(Vector2(0.0f, body->get_velocity().y));
        // Clamped to exactly 0 because LateUpdate compares PauseTimer with 0 by equality. With
        // 0.01 left and a step of 0.02 the timer would otherwise rest at -0.01 and the walk
        // animation would never start.
        if (PauseTimer < 0.0f)
        {
            PauseTimer = 0.0f;
        }
        return;
    }
    CurVelocity = body->get_velocity();

    // Despite its name the list holds heights, one for each step in the air. Touching the ground
    // empties it, so the samples belong to a single flight.
    if (IsGrounded)
    {
        YvelocityList->Clear();
    }
    else
    {
        YvelocityList->Add(get_transform()->get_position().y);
    }
    // Limits the list to the latest fYStuckMoveAgainTime seconds. At a step of 0.02 the limit is
    // 0.67 / 0.02 = 33.5, so the 34th sample pushes out the oldest and 33 remain. One removal is
    // enough, as at most one sample is added per step.
    if (float(YvelocityList->Count()) > fYStuckMoveAgainTime / step)
    {
        YvelocityList->RemoveAt(0);
    }
    vecWalk = get_transform()->get_right();
    const Vector2 walk(vecWalk.x * Speed, vecWalk.y * Speed);

    // The short settling time lets a landing play out before the walking speed is imposed. The
    // velocity is read again before each test because the one before may have changed it.
    if (IsGrounded && GroundTime > kSettleTime)
    {
        Vector2 v = body->get_velocity();
        // Sign gives 1 for 0, so a critter at rest that faces left is started here, while one
        // facing right is started by the test below.
        if (Mathf::Sign(v.x) != Mathf::Sign(vecWalk.x))
        {
            body->set_velocity(walk);
        }
        v = body->get_velocity();
        if (Mathf::Sign(v.x) == Mathf::Sign(vecWalk.x) && std::fabs(v.x) < Speed)
        {
            body->set_velocity(walk);
        }
        v = body->get_velocity();
        if (Mathf::Approximately(v.x, 0.0f))
        {
            body->set_velocity(walk);
        }
        v = body->get_velocity();
        // A critter that lands faster than it walks skids down to walking speed instead of
        // snapping to it. With 512 and a step of 0.02 it loses 10.24 per step, so 200 becomes
        // 189.76. A step that ends slightly under Speed is lifted back by the test above on the
        // next one.
        if (std::fabs(v.x) > Speed)
        {
            body->set_velocity(Vector2(v.x - SkipDeceleration * step * Mathf::Sign(vecWalk.x), v.y));
        }
        return;
    }
    // A full window of samples whose heights hardly differ means the critter hangs on something
    // without counting as grounded, so it is pushed on at walking speed. With a window of 33
    // samples this takes about two thirds of a second. The test for more than 0 keeps an empty
    // list away from Range when the step is longer than the window.
    if (YvelocityList->Count() >= int32_t(fYStuckMoveAgainTime / step) && YvelocityList->Count() > 0 &&
        Range(YvelocityList) < kStuckRange)
    {
        body->set_velocity(Vector2(Speed * vecWalk.x, body->get_velocity().y));
    }
}

void Critter2::Update()
{
    if (Object::op_Implicit(ChoppedTransform))
    {
        ChoppedTransform->set_position(get_transform()->get_position());
    }
    // Burning down is the one death the critter finds out for itself. IsOnFire is set by
    // KillFromFire, so a critter already alight is not sent there again.
    if (HP <= 0.0f && !IsOnFire)
    {
        Kill(DeathType::Burned);
    }
}

// Looks at animation layer 0 only and counts as walking when the current state is one of the walk
// variants. Without an animator the answer is false.
bool Critter2::get_PlayingWalkingAnim()
{
    if (!Object::op_Implicit(Animator))
    {
        return false;
    }
    const VorlaEngine::AnimatorStateInfo info = Animator->GetCurrentAnimatorStateInfo(0);
    for (const char* state : SceneNames::kCritterWalkStates)
    {
        if (info.IsName(Name(state)))
        {
            return true;
        }
    }
    return false;
}

void Critter2::LateUpdate()
{
    // The animation clips write the sprite's colour every frame, over the reddening fire gives a
    // critter (its green and blue fall with its health): a critter short of health keeps that tint
    // over what its clip shows, and an oil-black one stays black.
    if (!Dead && HP < 1.0f && Object::op_Implicit(Renderer))
    {
        VorlaEngine::Color shown = Renderer->get_color();
        // Checked first, so that a critter at or below the oiled health turns fully black instead
        // of red.
        if (HP <= OilDrum2::kOiledHealth)
        {
            Renderer->set_color(VorlaEngine::Color(0.0f, 0.0f, 0.0f, 1.0f));
        }
        else if (shown != VorlaEngine::Color(0.0f, 0.0f, 0.0f, 1.0f))
        {
            // Taking the smaller value caps the channel rather than multiplying it, so the tint
            // does not build up if the clip leaves the colour alone for a frame. White at a health
            // of 0.4 becomes (1, 0.4, 0.4).
            shown.g = std::min(shown.g, HP);
            shown.b = std::min(shown.b, HP);
            Renderer->set_color(shown);
        }
    }
    if (Dead || !Object::op_Implicit(Animator))
    {
        return;
    }
    // The falling state is requested only when it is not already showing, and the return keeps a
    // walk from being chosen in the air.
    if (!IsGrounded)
    {
        if (!Animator->GetCurrentAnimatorStateInfo(0).IsName(Name(SceneNames::kCritterFallingState)))
        {
            PlayState(SceneNames::kCritterFallingState);
        }
        return;
    }
    // A walk is chosen only when none is playing, so the variant stays the same until something
    // interrupts it. The drag and pause tests leave the grabbed pose in place while the critter is
    // handled.
    if (!get_PlayingWalkingAnim() && !IsDragged() && PauseTimer == 0.0f)
    {
        const float pick = VorlaEngine::Random::get_value();
        // Splits the random value into thirds: 0.2 gives 0, 0.5 gives 1, and 0.9 gives 2, as does
        // the upper end 1. The second random value below is the start point within the clip, so
        // critters do not walk in step.
        const int32_t index = pick < 1.0f / 3.0f ? 0 : pick < 2.0f / 3.0f ? 1 : 2;
        Animator->Play(Name(SceneNames::kCritterWalkStates[index]), 0, VorlaEngine::Random::get_value());
    }
}

// Rate-limits the impact cry: after one has been played, hits within VocalImpactDelay are ignored,
// as are hits during a drag. A hit that is too soft does not restart the delay.
void Critter2::OnCollisionEnter2D(VorlaEngine::Collision2D* collision)
{
    if (collision == nullptr || VorlaEngine::Time::get_time() < fLastImpactVoc + VocalImpactDelay || IsDragged())
    {
        return;
    }
    const Vector2 relative = collision->get_relativeVelocity();
    // Compares squares: the threshold of 192 becomes 36864, so a relative velocity of (150, 150),
    // with 45000, is loud enough and (100, 100), with 20000, is not.
    if (Vector2::SqrMagnitude(relative) > VocalImpactThreshold * VocalImpactThreshold && !Dead)
    {
        VoiceManager::Play(VocalsType::Impact, AudioSource, true, false, 1.0f);
        fLastImpactVoc = VorlaEngine::Time::get_time();
    }
}

// The grabbed state is played before the base class starts the selection; LateUpdate puts no walk
// over it while the drag lasts.
void Critter2::SelectionStart()
{
    PlayState(SceneNames::kCritterGrabbedState);
    BaseSelectionStart();
}

void Critter2::SelectionEnd()
{
    VoiceManager::Play(VocalsType::Ungrabbed, AudioSource, true, false, 1.0f);
    BaseSelectionEnd();
}

void Critter2::Flick()
{
    Target2* target = Present(Target2::Instance);
    // A power of 0 is a plain release, which keeps the pause from being handled. For a real throw
    // the pause must go, or FixedUpdate would clear the sideways speed on the next step, and
    // IsGrounded must be false, or the walking branch could overwrite the throw.
    if (target->FlickPower != 0.0f)
    {
        PauseTimer = 0.0f;
        IsGrounded = false;
        // No prediction is placed in every scene yet.
        if (Object::op_Implicit(Prediction::Instance))
        {
            Prediction::Instance->DoomedCritter = this;
        }
        StopIfSet(AudioSource);
    }
    BaseFlick();
}

// Mirrors the walk direction and, on the ground, applies it at once: (1, 0) at a Speed of 64 gives
// a velocity of (-64, 0). In the air the velocity is left alone.
void Critter2::TurnAround()
{
    vecWalk.x = -vecWalk.x;
    if (IsGrounded)
    {
        Present(Rigidbody)->set_velocity(Vector2(vecWalk.x * Speed, vecWalk.y * Speed));
    }
}

void Critter2::DisableMisc()
{
    if (Object::op_Implicit(OilEmission) && OilEmission->get_isPlaying())
    {
        OilEmission->Stop();
    }
}

// Counts only when the level's rules are a RulesSP, which the class test confirms before the cast.
// Permanent critters enter DeadCritters but not DeadCountable: three deaths with one permanent
// among them add 3 and 2.
void Critter2::TallyDeath()
{
    Game::Level* level = LevelLoader::LevelCurrent;
    Managed::Object* rules = level != nullptr ? level->Rules : nullptr;
    if (rules != nullptr && Managed::IsInstanceOf(rules, Managed::ClassOf<RulesSP>()))
    {
        auto* sp = reinterpret_cast<RulesSP*>(rules);
        ++sp->DeadCritters;
        if (!Permanent)
        {
            ++sp->DeadCountable;
        }
    }
}

// The one entrance to death, and harmless to call twice: the first cause wins and later calls
// return at once.
void Critter2::Kill(DeathType type)
{
    if (Dead)
    {
        return;
    }
    // Set before anything else, so that a receiver of the signal below that calls Kill again finds
    // the critter already dead.
    Dead = true;
    // Takes the critter out of the player's hand; otherwise the target would go on dragging a
    // body. IsDragged has already established that the instance exists.
    if (IsDragged())
    {
        Target2::Instance->IsFlicking = false;
        Target2::Instance->DragObject = nullptr;
    }
    IsGrabbable = false;
    // Counted before the signal goes out, so receivers that read the tally find this death
    // included.
    TallyDeath();
    InputOutput::SendMessage(strMsg, AsObject(), BoxedDeath(type));
    // Ends Update, FixedUpdate and LateUpdate for this critter. Coroutines still run on a disabled
    // behaviour as long as its game object is active, and the explosion and zap deaths depend on
    // that.
    set_enabled(false);
    StopIfSet(AudioSource);
    StopIfSet(AudioSourceDeath);
    DisableMisc();
    switch (type)
    {
        case DeathType::Impaled:
            KillFromSpikes();
            break;
        case DeathType::Chopped:
            KillFromBuzzsaw();
            break;
        case DeathType::Exploded:
            KillFromExplosion();
            break;
        case DeathType::Burned:
            KillFromFire();
            break;
        case DeathType::Zapped:
            KillFromZapped();
            break;
        case DeathType::Fell:
            KillFromFalling();
            break;
        default:
            break;
    }
}

// The body drops straight down: the bounce is taken away and the sideways speed cleared, while the
// fall goes on. FreezeWhenGrounded and the PhysFreezeGround component added at the end are both
// set up for the moment it lands.
void Critter2::KillFromSpikes()
{
    if (Object::op_Implicit(Collider))
    {
        Collider->set_sharedMaterial(NoBounceMaterial);
    }
    VorlaEngine::Rigidbody2D* body = Present(Rigidbody);
    body->set_velocity(Vector2(0.0f, body->get_velocity().y));
    PlayIfSet(SpikeBlood);
    if (Object::op_Implicit(SoundManager::Instance))
    {
        SoundManager::Instance->PlayOnce(Name(SceneNames::kSpikeDeathSound), 1.0f);
    }
    FreezeWhenGrounded = true;
    const Vector3 at = get_transform()->get_position();
    // The blood is decoration: a scene without its decal manager goes without it.
    if (Object::op_Implicit(DecalManager2::Instance))
    {
        DecalManager2::AddDecal(DecalType::BloodLarge, at - Vector3(0.0f, 16.0f, 0.0f));
        DecalManager2::AddDecal(DecalType::BloodLarge, at - Vector3(0.0f, 64.0f, 0.0f));
    }
    // Rolled once and used twice, so that the death state and the flying eyeballs agree. About one
    // death in four has them.
    const bool eyes = VorlaEngine::Random::get_value() <= 0.25f;
    if (Object::op_Implicit(CritterDeath))
    {
        CritterDeath->Activate(0.0f, Name(SceneNames::kCritterSpikeDeathStates[eyes ? 0 : 1]), NoBounceMaterial);
    }
    if (eyes && Object::op_Implicit(EyeballCreator))
    {
        EyeballCreator->Fire();
    }
    get_gameObject()->AddComponent<PhysFreezeGround>();
}

// The halves are started before the critter's own object is destroyed. Null entries and a missing
// array are passed over.
void Critter2::KillFromBuzzsaw()
{
    if (Object::op_Implicit(BuzzsawBlood))
    {
        if (Object::op_Implicit(Collider))
        {
            // The blood comes from the middle of the collider, which need not be where the
            // transform's position lies.
            BuzzsawBlood->get_transform()->set_position(Collider->get_bounds().center());
        }
        BuzzsawBlood->Play();
    }
    for (int32_t i = 0; ChoppedScripts != nullptr && i < ChoppedScripts->Length(); ++i)
    {
        if (Object::op_Implicit((*ChoppedScripts)[i]))
        {
            (*ChoppedScripts)[i]->Run();
        }
    }
    Object::Destroy(get_gameObject());
}

// The body stops dead and lingers twice as long as usual, which leaves time for the delayed bits
// to come down. The active test is needed because a coroutine cannot start on an inactive object.
void Critter2::KillFromExplosion()
{
    Present(Rigidbody)->set_velocity(Vector2(0.0f, 0.0f));
    PlayIfSet(DeathSmokeFX);
    if (Object::op_Implicit(CritterDeath))
    {
        CritterDeath->BodyLingerTime *= 2.0f;
        CritterDeath->Activate(0.0f, Name(SceneNames::kCritterExplodedState), NoBounceMaterial);
    }
    if (get_gameObject()->get_activeInHierarchy())
    {
        StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(launchExplodedBits().ToObject()));
    }
}

// After the delay the body's position is read afresh, as it may have moved. The bits start over
// the body's x but above the camera height, and the body's own y becomes their bounce threshold:
// with a camera height of 768 they start at 864. The creator is tested after the wait, when it may
// be gone.
Managed::Coroutine Critter2::launchExplodedBits()
{
    co_yield VorlaEngine::WaitForSeconds::New(kExplodedBitsDelay);
    if (!Object::op_Implicit(ExplodedBitsCreator))
    {
        co_return;
    }
    const Vector3 at = get_transform()->get_position();
    ExplodedBitsCreator->UpdateBounceThreshold(at.y);
    ExplodedBitsCreator->get_transform()->set_position(Vector3(at.x, CamMobile::Height + kExplodedBitsAbove, at.z));
    ExplodedBitsCreator->Fire();
}

// Sets the body alight and sends it running; from here CritDeadFire renews the hop at each landing
// and CritterDeath handles the end of the body.
void Critter2::KillFromFire()
{
    IsOnFire = true;
    if (Object::op_Implicit(Renderer))
    {
        // Removes the red or black tint that LateUpdate gave the living critter. LateUpdate leaves
        // dead critters alone, so the white stays.
        Renderer->set_color(VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    }
    PlayState(SceneNames::kCritterBurningState);
    if (Object::op_Implicit(CritDeadFire))
    {
        CritDeadFire->set_enabled(true);
    }
    VorlaEngine::Transform* own = get_transform();
    own->set_position(own->get_position() + Vector3(0.0f, kBurnRise, 0.0f));
    // A grounded critter gets its first hop here, because no new landing would trigger it: at a
    // Speed of 64 and a bounce of 640 it leaves with (64, 640), or (-64, 640) when facing left.
    // One in the air keeps its velocity until it lands.
    if (IsGrounded)
    {
        const float up = Object::op_Implicit(CritDeadFire) ? CritDeadFire->BounceUpVelocity : 0.0f;
        Present(Rigidbody)->set_velocity(Vector2(Speed * Mathf::Sign(vecWalk.x), up));
    }
    if (Object::op_Implicit(CaughtFire))
    {
        CaughtFire->Emit();
    }
    if (Object::op_Implicit(SoundManager::Instance))
    {
        SoundManager::Instance->PlayOnce(Name(SceneNames::kIgnitionSound), 1.0f);
    }
    VoiceManager::Play(VocalsType::OnFire, AudioSource, true, false, 1.0f);
    GameObject* fire = nullptr;
    LevelPrefabs* prefabs = LevelPrefabs::Instance;
    if (Object::op_Implicit(prefabs) && Object::op_Implicit(prefabs->FireCritter))
    {
        // Half the collider's height puts the flame at the feet; without a collider it sits at the
        // critter's position. Parenting it makes it follow the hopping body.
        const float half = Object::op_Implicit(Collider) ? Collider->get_bounds().extents().y : 0.0f;
        fire = static_cast<GameObject*>(Object::Instantiate(prefabs->FireCritter,
                                                            own->get_position() - Vector3(0.0f, half, 0.0f),
                                                            VorlaEngine::Quaternion::identity()));
        fire->get_transform()->set_parent(own);
    }
    if (Object::op_Implicit(CritterDeath))
    {
        CritterDeath->Activate(5.0f, Name(SceneNames::kCritterBurnedState), NoBounceMaterial);
        // Still null when no fire prefab was available; the death then runs its course without a
        // flame to watch.
        if (fire != nullptr)
        {
            CritterDeath->WatchFire(fire);
        }
    }
}

// A kinematic body is not moved by gravity or hits, so the critter hangs where the shock caught
// it. It also changes layer, and it keeps its present collider material instead of the no-bounce
// one that the other deaths pass on.
void Critter2::KillFromZapped()
{
    if (Object::op_Implicit(Renderer))
    {
        Renderer->set_color(VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    }
    get_gameObject()->set_layer(kZappedLayer);
    Present(Rigidbody)->set_isKinematic(true);
    PlayState(SceneNames::kCritterShockedState);
    if (Object::op_Implicit(CritterDeath))
    {
        CritterDeath->Activate(2.5f, Name(SceneNames::kCritterZappedState),
                               Object::op_Implicit(Collider) ? Collider->get_sharedMaterial() : nullptr);
        CritterDeath->WatchShocked();
        CritterDeath->BodyLingerTime *= 2.0f;
    }
    if (Object::op_Implicit(SoundManager::Instance))
    {
        SoundManager::Instance->PlayOnce(Name(SceneNames::kZapSound), 1.0f);
    }
    PlayIfSet(DeathShockFlashes);
    PlayIfSet(DeathShockSmoke);
    PlayIfSet(DeathShockSparks);
    if (get_gameObject()->get_activeInHierarchy())
    {
        StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(TurnOffZapParticles().ToObject()));
    }
}

// Checks once per frame until CritterDeath leaves stage 0 or is destroyed. Then only the emission
// is switched off, so particles already in the air finish their lives instead of vanishing.
Managed::Coroutine Critter2::TurnOffZapParticles()
{
    while (Object::op_Implicit(CritterDeath) && CritterDeath->stage == 0)
    {
        co_yield nullptr;
    }
    for (VorlaEngine::ParticleSystem* system : {DeathShockFlashes, DeathShockSmoke, DeathShockSparks})
    {
        if (Object::op_Implicit(system))
        {
            system->set_enableEmission(false);
        }
    }
}

// The cry is played without the critter's own AudioSource, which goes away with the game object
// destroyed on the next step.
void Critter2::KillFromFalling()
{
    VoiceManager::Play(VocalsType::AboutToDie, nullptr, false, true, 1.0f);
    Object::Destroy(get_gameObject());
}

namespace
{
using C = Critter2;

// Storage for the enum members: the builder below takes the address of each entry, so the order
// here must match the indices and names there, and the array has to live as long as the class.
DeathType s_DeathTypes[] = {DeathType::Impaled, DeathType::Shredded, DeathType::Exploded, DeathType::Chopped,
                            DeathType::Drowned, DeathType::Burned,   DeathType::Zapped,   DeathType::Fell};
constexpr uint32_t kMember = Managed::kFieldPublic | Managed::kFieldLiteral;

Managed::Class* const s_DeathType = Managed::ClassBuilder<DeathType>(kGameImage, "Game", "DeathType")
                                        .StaticField<DeathType>("Impaled", &s_DeathTypes[0], kMember)
                                        .StaticField<DeathType>("Shredded", &s_DeathTypes[1], kMember)
                                        .StaticField<DeathType>("Exploded", &s_DeathTypes[2], kMember)
                                        .StaticField<DeathType>("Chopped", &s_DeathTypes[3], kMember)
                                        .StaticField<DeathType>("Drowned", &s_DeathTypes[4], kMember)
                                        .StaticField<DeathType>("Burned", &s_DeathTypes[5], kMember)
                                        .StaticField<DeathType>("Zapped", &s_DeathTypes[6], kMember)
                                        .StaticField<DeathType>("Fell", &s_DeathTypes[7], kMember)
                                        .Register();

// Clears what one session would hand on to the next. The texture arrays are null until the first
// reset; each reset gives them three empty slots.
const GameStaticsReset s_Reset(
    []
    {
        C::CritterLastFlicked = nullptr;
        C::DeathHandler = nullptr;
        C::texCritterHalfL = TextureTriple();
        C::texCritterHalfR = TextureTriple();
        C::texCritterGib = TextureTriple();
    });

// The three VirtualMethod entries are reached through the base class as well, so calls made on a
// PhysObject2 end in the critter's versions. The cast on SelectionStart selects the form without
// parameters.
Managed::Class* const s_Critter2 =
    Managed::ClassBuilder<C>(kGameImage, "Game.Scene", "Critter2")
        .Parent<PhysObject2>()
        .Field<&C::TimeFaded>("TimeFaded")
        .Field<&C::TimeBeginFading>("TimeBeginFading")
        .Field<&C::Dead>("Dead")
        .Field<&C::yCoordList>("yCoordList")
        .Field<&C::wasBeingDragged>("wasBeingDragged")
        .Field<&C::blinkTimer>("blinkTimer")
        .Field<&C::IsOiled>("IsOiled")
        .Field<&C::OilEmitter>("OilEmitter")
        .Field<&C::IsOnFire>("IsOnFire")
        .Field<&C::Fire>("Fire")
        .Field<&C::OnFireTimer>("OnFireTimer")
        .Field<&C::NavigatingSpikes>("NavigatingSpikes")
        .Field<&C::Player_MP>("Player_MP")
        .Field<&C::DecoyCritter>("DecoyCritter")
        .Field<&C::DecoyParent>("DecoyParent")
        .Field<&C::CountdownToDeath>("CountdownToDeath")
        .Field<&C::DecoyCheckTimer>("DecoyCheckTimer")
        .Field<&C::BreakDecoyChecks>("BreakDecoyChecks")
        .Field<&C::Vocalization>("Vocalization")
        .Field<&C::VocalizationType>("VocalizationType")
        .Field<&C::IsSkidding>("IsSkidding")
        .Field<&C::Speed>("Speed")
        .Field<&C::Animator>("Animator")
        .Field<&C::PauseTimer>("PauseTimer")
        .Field<&C::vecWalk>("vecWalk")
        .Field<&C::ChoppedTemplate>("ChoppedTemplate")
        .Field<&C::SkipDeceleration>("SkipDeceleration")
        .Field<&C::CurVelocity>("CurVelocity")
        .Field<&C::CritterDeath>("CritterDeath")
        .Field<&C::AudioSourceDeath>("AudioSourceDeath")
        .Field<&C::FullBounceMaterial>("FullBounceMaterial")
        .Field<&C::NoBounceMaterial>("NoBounceMaterial")
        .Field<&C::DeathSmokeFX>("DeathSmokeFX")
        .Field<&C::DeathShockFlashes>("DeathShockFlashes")
        .Field<&C::DeathShockSmoke>("DeathShockSmoke")
        .Field<&C::DeathShockSparks>("DeathShockSparks")
        .Field<&C::OilEmission>("OilEmission")
        .Field<&C::SpikeBlood>("SpikeBlood")
        .Field<&C::BuzzsawBlood>("BuzzsawBlood")
        .Field<&C::CapturedFX>("CapturedFX")
        .Field<&C::CaughtFire>("CaughtFire")
        .Field<&C::EyeballCreator>("EyeballCreator")
        .Field<&C::ExplodedBitsCreator>("ExplodedBitsCreator")
        .Field<&C::ChoppedScripts>("ChoppedScripts")
        .Field<&C::ChoppedTransform>("ChoppedTransform")
        .Field<&C::CritDeadFire>("CritDeadFire")
        .Field<&C::YvelocityList>("YvelocityList")
        .Field<&C::fYStuckMoveAgainTime>("fYStuckMoveAgainTime")
        .Field<&C::VocalImpactThreshold>("VocalImpactThreshold")
        .Field<&C::VocalImpactDelay>("VocalImpactDelay")
        .Field<&C::fLastImpactVoc>("fLastImpactVoc")
        .Field<&C::FaceDir>("FaceDir")
        .Field<&C::fGroundedTimer>("fGroundedTimer")
        .Field<&C::strMsg>("strMsg")
        .Field<&C::boxsize>("boxsize")
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texCritterHalfL", &C::texCritterHalfL)
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texCritterHalfR", &C::texCritterHalfR)
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texCritterGib", &C::texCritterGib)
        .StaticField<Managed::Object*>("CritterLastFlicked", &C::CritterLastFlicked)
        .StaticField<Managed::Delegate*>("DeathHandler", &C::DeathHandler, Managed::kFieldPrivate)
        .Constructor<&C::Construct>()
        .Method<&C::add_DeathHandler>("add_DeathHandler")
        .Method<&C::remove_DeathHandler>("remove_DeathHandler")
        .Method<&C::Start>("Start", Managed::kMethodPrivate)
        .Method<&C::FixedUpdate>("FixedUpdate", Managed::kMethodPrivate)
        .Method<&C::Update>("Update", Managed::kMethodPrivate)
        .Method<&C::LateUpdate>("LateUpdate", Managed::kMethodPrivate)
        .Method<&C::OnCollisionEnter2D>("OnCollisionEnter2D", Managed::kMethodPrivate)
        .VirtualMethod<static_cast<void (C::*)()>(&C::SelectionStart)>("SelectionStart")
        .VirtualMethod<&C::SelectionEnd>("SelectionEnd")
        .VirtualMethod<&C::Flick>("Flick")
        .Method<&C::TurnAround>("TurnAround")
        .Method<&C::Kill>("Kill")
        .Method<&C::DisableMisc>("DisableMisc")
        .Method<&C::get_PlayingWalkingAnim>("get_PlayingWalkingAnim")
        .Method<&C::TallyDeath>("TallyDeath")
        .Register();

// Needs s_Critter2 to be initialised already, so it has to stay below it.
const bool s_Operations = []
{
    LevelObject2::Operations operations;
    operations.GenerateType = &CritterRecord;
    operations.RotateInEditor = &RotateCritterInEditor;
    operations.ToggleInEditor = &ToggleCritterInEditor;
    operations.HandleExplosion = &CritterExplosion;
    LevelObject2::RegisterOperations(s_Critter2, operations);
    return true;
}();
} // namespace
} // namespace Game::Scene
