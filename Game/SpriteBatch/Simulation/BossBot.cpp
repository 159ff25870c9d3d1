// The boss robots: set-up by kind, the per-frame step with its six kinds, the volley, hits and the
// crash; and the attachments that are classes of their own (drill, flame nozzle, shield).
#include "Game/SpriteBatch/Simulation/BossBot.h"

#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Drawing/Animation.h"
#include "Game/SpriteBatch/Drawing/AnimationNames.h"
#include "Game/SpriteBatch/Drawing/Helper.h"
#include "Game/SpriteBatch/Particles/ParticleEmitter.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Shell/Menus/MessageBox.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Time.h"

#include <cmath>
#include <numbers>

namespace Game
{
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

int32_t BossBot::NumberOfTypes = 6;
// Shared by all bosses: UpdateThreat sets it when a threat starts, and a boss whose ThreatIsLooped
// is false then does not start its own again.
bool BossBot::ThreatHasLooped = false;
// The boss that last ran its set-up; assigned in the first Update, not on construction.
BossBot* BossBot::ActiveBot = nullptr;

namespace
{
constexpr float kPi = std::numbers::pi_v<float>;
// Radians in one degree. Multiplying converts to radians, dividing converts back to degrees, as
// the emitters' eRotation needs.
constexpr float kDegrees = kPi / 180.0f;
// Half-angles of the volley's side bombs.
constexpr float kVolleyNear = 35.0f * kDegrees;
// Used on PC when the boss is down to its last HP.
constexpr float kVolleyFar = 70.0f * kDegrees;
constexpr float kBombSpeed = 256.0f;
constexpr float kRampageSpeed = 256.0f;
// Game-scaled seconds from the rampaging boss's last hit to its final blast, compared with
// AttachmentProjection.y.
constexpr float kRampageDeathSeconds = 3.0f;
// Every cell of the boss's sheets; the level's activation sizes AnimationFrame to the collision box,
// a quarter of it, so animations are cut from this instead.
const Rect kCell(0.0f, 0.0f, 512.0f, 512.0f);

// Plain frame time, unaffected by the game speed. The threat's delay and the rampaging boss's
// entry run on it.
float FrameTime()
{
    return VorlaEngine::Time::get_deltaTime();
}

// Frame time multiplied by the game speed MKMain::GT; movement, stun and attack timers run on it.
float GameStep()
{
    return VorlaEngine::Time::get_deltaTime() * MKMain::GT;
}

VorlaEngine::Texture2D* Sheet(int32_t id)
{
    return MKMain::GetTexture(LevelStyle::Debug, id);
}

// Gives null both for an object without a list and for a key that was not stored, so callers need
// only one test.
Animation* AnimationAt(LevelObject* obj, const char* key)
{
    Animation** found = obj->AnimationList != nullptr ? obj->AnimationList->Find(Managed::NewString(key)) : nullptr;
    return found != nullptr ? *found : nullptr;
}

// Stores the animation under the key and makes it current with its timer at 0.
void AddCurrentAnimation(LevelObject* obj, const char* key, Animation* anim)
{
    obj->AnimationList->Set(Managed::NewString(key), anim);
    obj->AnimationCurrent = anim;
    anim->Play();
}

void AdvanceAnimation(LevelObject* obj)
{
    if (obj->AnimationCurrent != nullptr)
    {
        reinterpret_cast<Animation*>(obj->AnimationCurrent)->Update();
    }
}

// Width and height times the factor in double precision, truncated toward zero.
void ScaleRect(Rect& rect, double factor)
{
    // Only the size changes, the corner stays. A side of 512 times 0.6 is 307.2 and becomes 307.
    rect.m_Width = float(std::trunc(double(rect.m_Width) * factor));
    rect.m_Height = float(std::trunc(double(rect.m_Height) * factor));
}

bool PauseBoxShown()
{
    const MKIngame* session = MKMain::MKIngame;
    return session != nullptr && session->mboxPause != nullptr && session->mboxPause->get_Visible();
}

bool Shown(const Message* message)
{
    return message != nullptr && message->Visible;
}

Managed::List<LevelObject*>* ObjectsOf(Level* level)
{
    return level != nullptr ? level->ListAllObjects : nullptr;
}

// The first critter in list order, which need not be the nearest, or null. The volley, the saw's
// first heading and the flame's aim all use this choice.
LevelObject* FirstCritter(Level* level)
{
    Managed::List<LevelObject*>* objects = ObjectsOf(level);
    for (int32_t k = 0; objects != nullptr && k < objects->Count(); ++k)
    {
        LevelObject* obj = (*objects)[k];
        if (obj != nullptr && obj->Kind == LevelObjectKind::Critter)
        {
            return obj;
        }
    }
    return nullptr;
}

void PlayClip(AudioManager::Clip* clip)
{
    if (MKMain::Audio != nullptr && clip != nullptr)
    {
        MKMain::Audio->PlaySound(clip);
    }
}

// Unlike PlayClip this also needs the DefaultSource to exist, and it goes through PlayVocalsOnce.
void PlayCry(AudioManager::Clip* clip)
{
    if (MKMain::Audio != nullptr && MKMain::Audio->DefaultSource != nullptr && clip != nullptr)
    {
        MKMain::Audio->PlayVocalsOnce(clip, 0.0f);
    }
}

void OpenExitElevator()
{
    Level* level = MKIngame::LevelCurrent;
    if (level != nullptr && level->Elevator1 != nullptr)
    {
        level->Elevator1->Enabled = true;
    }
}

// Both the SpecialLevel flag and the name have to match, so an ordinary level that happens to
// carry the same name does not count.
bool IsBossLevel(const Level* level)
{
    return level != nullptr && level->SpecialLevel && level->Name != nullptr &&
           Managed::ToUtf8(level->Name) == SessionTexts::kNameBoss;
}

// One of the nine sample points of the object within `reach` of the point.
bool AnyPointWithin(const LevelObject* obj, Vector2 at, float reach)
{
    const VertexInfo points(obj);
    for (const Vector2& point : points.Vertex)
    {
        if (Vector2::Distance(point, at) <= reach)
        {
            return true;
        }
    }
    return false;
}

// Attachments take the boss's depth and sit just in front of or behind it.
void Attach(LevelObject* self, LevelObject* parent, float modifier)
{
    // Intangible and not solid, so that the part does not act as an obstacle to the boss carrying
    // it. Without a parent it keeps its own depth but still joins the current level.
    self->CollisionRules = CollisionRules::Intangible;
    self->IsSolidObject = false;
    if (parent != nullptr)
    {
        self->DrawOrder = parent->DrawOrder;
        self->DrawOrderModifier = parent->DrawOrderModifier + modifier;
    }
    AppendToCurrentLevel(self);
}

template <class T>
T* Allocate()
{
    // Only allocates the managed object; each caller runs a Construct or ConstructEditor on it
    // before using it.
    return reinterpret_cast<T*>(Managed::NewObject(Managed::ClassOf<T>()));
}
} // namespace

// Sets what all six kinds share. The kind's own values, the start position and the patrol
// animation wait for the first Update, which reads BossType.
void BossBot::Construct(BossBot* self)
{
    // Has to come first: AnimationList is used below without being created here, and the values
    // that follow replace the base class's.
    PhysObject::Construct(self);
    self->BoundingRect = Rect();
    self->SetKind(Managed::ClassOf<BossBot>(), LevelObjectKind::BossBot);
    self->AttachmentProjection = Vector2(1.0f, 1.0f);
    self->StunThreshold = 2.0f;
    self->DescendSpeed = Vector2(0.0f, 128.0f);
    // One element, overwritten each frame with the colour the rampaging boss's shield takes.
    self->shieldColor = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Color>*>(
        Managed::NewArray(Managed::ClassOf<VorlaEngine::Color>(), 1));
    self->shieldRect = Rect(0.0f, 0.0f, 1.0f, 1.0f);
    // A starting value; Setup replaces it with a shorter delay for each kind.
    self->DelayBeforeVocalThreat = 10.0f;
    self->ThreatIsLooped = true;

    self->Gravity = 900.0f;
    self->IsPhysical = true;
    self->CollisionRules = CollisionRules::Critter;
    self->DrawOrder = MKIngame::sortCritters;
    self->Toggleable = true;
    // Three hits. Patrol speed, saw speed, bombs in a volley and smoke all follow from how far HP
    // has dropped below 3.
    self->HP = 3.0f;
    self->origin = Vector2(256.0f, 256.0f);
    self->Scale = 1.0f;

    self->AnimationFrame = kCell;
    const Rect frame = kCell;
    self->AnimationList->Set(Managed::NewString(AnimationNames::kBossDescend),
                             Animation::New(frame, Sheet(48), 1, 1, 1024));
    self->AnimationList->Set(Managed::NewString(AnimationNames::kBossHurt),
                             Animation::New(frame, Sheet(48), 12, 4, 512));
    self->AnimationList->Set(Managed::NewString(AnimationNames::kBossWreck),
                             Animation::New(frame, Sheet(62), 12, 4, 0));
    AddCurrentAnimation(self, AnimationNames::kDefault, Animation::New(frame, Sheet(48), 1, 1, 0));

    // The delegate is bound by the registered name of EvaluateCollision and kept in eBotCollision,
    // because Unsubcribe has to remove this same one.
    for (const Managed::Method* method : Managed::ClassOf<BossBot>()->methods)
    {
        if (method->name == "EvaluateCollision")
        {
            self->eBotCollision = reinterpret_cast<CollisionEventHandler*>(
                Managed::NewDelegate(Managed::ClassOf<CollisionEventHandler>(), self, method));
        }
    }
    self->add_CollisionHandler(self->eBotCollision);
}

// Builds the object without adding it to a level, unlike the attachments' New methods, which do so
// through Attach.
BossBot* BossBot::New(Rect boundingRect, int32_t texID)
{
    BossBot* boss = Allocate<BossBot>();
    ConstructEditor(boss, boundingRect, texID);
    return boss;
}

// Sets the origin to the centre of the 512 by 512 cell again, since the sprite is drawn from the
// whole cell and not from the collision box.
void BossBot::LegacyActivate(Level*)
{
    origin = Vector2(256.0f, 256.0f);
}

void BossBot::Unsubcribe()
{
    remove_CollisionHandler(eBotCollision);
}

// Does nothing when the animation is already current, so it can be called each frame without
// restarting it. An unknown key leaves the current animation running.
void BossBot::SwitchTo(const char* key)
{
    Animation* anim = AnimationAt(this, key);
    if (anim != nullptr && AnimationCurrent != anim)
    {
        AnimationCurrent = anim;
        anim->Play();
    }
}

// The place the boss was given in the level becomes StoredPosition, the row it patrols. The boss
// itself is lifted above the top edge, from where the entry brings it down.
void BossBot::Setup()
{
    StoredPosition = position;
    // The height is read before the cases below shrink the box. A height of 300 gives -200, and
    // the drill boss starts another 256 higher, at -456.
    float above = -BoundingRect.m_Height / 1.5f;
    if (BossType == BossBotType::Drill)
    {
        above -= 256.0f;
    }
    set_Position(Vector2(position.x, above));

    if (ParticleManager* particles = MKMain::ParticleManager)
    {
        SmokeEmitter = particles->CreateFX_BossSmoking(this);
        DebrisEmitterNuts = particles->CreateFX_BossDebrisNuts(this);
        DebrisEmitterScrews = particles->CreateFX_BossDebrisScrews(this);
    }

    // Construct's gravity of 900 would pull the boss off its row. It returns only for the drill's
    // plunge and, weaker, for the crash.
    Gravity = 0.0f;
    Velocity.y = 0.0f;
    Level* level = MKIngame::LevelCurrent;
    switch (BossType)
    {
        case BossBotType::Timebombs:
            vocThreat = AudioManager::vocBossDestroyPinchSE;
            DelayBeforeVocalThreat = 3.0f;
            AttackTreshold = 5.0f;
            Velocity.x = VorlaEngine::Random::Range(0, 2) != 0 ? -128.0f : 128.0f;
            break;
        case BossBotType::Drill:
            vocThreat = AudioManager::vocBossGotoSE;
            DelayBeforeVocalThreat = 2.0f;
            // The drill places itself below the boss in its own Update, so no offset is set here.
            Attachment = BossBotDrill::New(this);
            BoundingRect.m_Width -= 96.0f;
            break;
        case BossBotType::Buzzsaw:
        {
            vocThreat = AudioManager::vocBossMutilateSE;
            DelayBeforeVocalThreat = 2.0f;
            // The saw is an ordinary level object, so it goes through the same steps as one:
            // construction, activation, then joining the level. UpdateBuzzsaw moves it around the
            // boss.
            auto* saw = Allocate<Buzzsaw>();
            Buzzsaw::ConstructEditor(saw, Rect(0.0f, 0.0f, 64.0f, 64.0f), 10);
            saw->LegacyActivate(level);
            AppendToCurrentLevel(saw);
            Attachment = saw;
            ScaleRect(BoundingRect, 0.6);
            break;
        }
        case BossBotType::Zapper:
        {
            vocThreat = AudioManager::vocBossQuenvelSE;
            DelayBeforeVocalThreat = 2.0f;
            auto* zapper = Allocate<Zapper>();
            Zapper::ConstructEditor(zapper, Rect(0.0f, 0.0f, 32.0f, 32.0f), 40);
            // Turned by half a circle and hung 128 below the boss's centre; UpdateZapper keeps it
            // there.
            zapper->Rotation = kPi;
            zapper->Enabled = true;
            AppendToCurrentLevel(zapper);
            Attachment = zapper;
            AttachmentOffset = Vector2(0.0f, 128.0f);
            ScaleRect(BoundingRect, 0.6);
            break;
        }
        case BossBotType::Flamethrower:
            vocThreat = AudioManager::vocBossBeepDisappointSE;
            DelayBeforeVocalThreat = 2.0f;
            TextureID = 50;
            // Length of the whole flame cycle; the flame burns in its last second.
            AttackTreshold = 4.0f;
            Attachment = BossBotFlamethrower::New(this);
            if (MKMain::ParticleManager != nullptr)
            {
                Emitter = MKMain::ParticleManager->CreateFX_BossFlamethrower(this);
            }
            break;
        case BossBotType::Rampaging:
        {
            vocThreat = AudioManager::vocBossWelcomeSE;
            // This boss speaks its line once. The clip must not loop by itself, and ThreatIsLooped
            // below stops UpdateThreat from starting it over.
            if (vocThreat != nullptr)
            {
                vocThreat->set_loop(false);
            }
            DelayBeforeVocalThreat = 1.5f;
            SpriteEffects = Game::SpriteEffects::FlipHorizontally;
            BossBotShield* shield = BossBotShield::New(this);
            shield->Scale = 1.5f;
            Attachment = shield;
            // The direction of travel, to the right at first; EvaluateCollision turns it at walls.
            ComputeVector = Vector2(1.0f, 0.0f);
            ScaleRect(BoundingRect, 0.5);
            StunThreshold = 0.5f;
            DescendSpeed = Vector2(0.0f, 192.0f);
            ThreatIsLooped = false;
            break;
        }
    }
    // The voice volume is read once, when the boss is set up.
    if (vocThreat != nullptr)
    {
        vocThreat->set_volume(static_cast<float>(AudioManager::get_VolumeVoice()));
    }
}

// Shared work comes first: set-up, animation, facing, stun, debris and threat. The kind's own step
// runs last, so it sees this frame's stun and facing and decides the velocity that remains.
void BossBot::Update(Level* curLevel)
{
    // Set-up waits until here because it depends on BossType, the final position and the collision
    // box, which Construct does not know.
    if (!DoneSetup)
    {
        Setup();
        ActiveBot = this;
        const bool raisedTrack = BossType == BossBotType::Buzzsaw || BossType == BossBotType::Flamethrower ||
                                 BossType == BossBotType::Rampaging;
        AnimationList->Set(Managed::NewString(AnimationNames::kBossPatrol),
                           Animation::New(kCell, Sheet(48), 4, 4, raisedTrack ? 1536 : 0));
        SwitchTo(AnimationNames::kBossPatrol);
        DoneSetup = true;
    }
    PhysObject::Update(curLevel);
    AdvanceAnimation(this);

    // The crash outranks the stun, and the stun outranks the patrol. The patrol animation returns
    // only on the boss's row, so the descent keeps its own animation. The exact comparison works
    // because the entry assigns StoredPosition itself on arrival.
    if (Dying)
    {
        SwitchTo(BossType == BossBotType::Rampaging ? AnimationNames::kBossWreck : AnimationNames::kBossHurt);
    }
    else if (StunTimer > 0.0f)
    {
        SwitchTo(AnimationNames::kBossHurt);
    }
    else if (AnimationCurrent != AnimationAt(this, AnimationNames::kBossPatrol) && position.y == StoredPosition.y)
    {
        SwitchTo(AnimationNames::kBossPatrol);
    }

    // A standing boss counts as facing right.
    const bool movingRight = Velocity.x >= 0.0f;
    // JustChangedDirection is raised only on the frame of a turn. UpdateFlamethrower reads it to
    // aim a burning flame anew and then clears it.
    if (movingRight && SpriteEffects == Game::SpriteEffects::FlipHorizontally)
    {
        SpriteEffects = Game::SpriteEffects::None;
        JustChangedDirection = true;
    }
    else if (!movingRight && SpriteEffects == Game::SpriteEffects::None)
    {
        SpriteEffects = Game::SpriteEffects::FlipHorizontally;
        JustChangedDirection = true;
    }

    // The timer must end at exactly 0: Patrol and TakeDamage compare it with 0, and a small
    // negative rest would hold the boss still and unhurt.
    if (StunTimer >= 0.0f)
    {
        StunTimer -= GameStep();
        if (StunTimer < 0.0f)
        {
            StunTimer = 0.0f;
        }
    }

    // An ordinary hit stuns for 2 seconds, so parts fly during the first of them. From the second
    // hit on HP is below 2 and they fly all the time.
    const bool shedding = StunTimer > 1.0f || HP < 2.0f;
    for (ParticleEmitter* debris : {DebrisEmitterScrews, DebrisEmitterNuts})
    {
        if (debris != nullptr)
        {
            debris->eEmitting = shedding;
        }
    }

    UpdateThreat();

    switch (BossType)
    {
        case BossBotType::Timebombs:
            UpdateTimebomb(curLevel);
            break;
        case BossBotType::Drill:
            UpdateDrill(curLevel);
            break;
        case BossBotType::Buzzsaw:
            UpdateBuzzsaw(curLevel);
            break;
        case BossBotType::Zapper:
            UpdateZapper(curLevel);
            break;
        case BossBotType::Flamethrower:
            UpdateFlamethrower(curLevel);
            break;
        case BossBotType::Rampaging:
            UpdateRampaging(curLevel);
            break;
    }
}

// Starts, pauses and stops the boss's spoken threat. The steps depend on their order: pausing
// first, then the delay, then starting, and the conditions for silence last.
void BossBot::UpdateThreat()
{
    const bool paused = PauseBoxShown();
    // Without a clip there is nothing to play, but the delay still runs down outside the pause
    // box.
    if (vocThreat == nullptr)
    {
        if (DelayBeforeVocalThreat > 0.0f && !paused)
        {
            DelayBeforeVocalThreat -= FrameTime();
        }
        return;
    }
    if (paused)
    {
        if (vocThreat->get_isPlaying())
        {
            vocThreat->Pause();
        }
    }
    else if (!vocThreat->get_isPlaying() && DelayBeforeVocalThreat <= 0.0f && BossType != BossBotType::Rampaging)
    {
        vocThreat->Play();
    }
    // Counted in plain frame time and held while the pause box is shown, so slowing the game does
    // not postpone the threat.
    if (DelayBeforeVocalThreat > 0.0f && !paused)
    {
        DelayBeforeVocalThreat -= FrameTime();
    }
    // A looping threat starts again whenever it has fallen silent; one that does not loop starts
    // only while ThreatHasLooped is still false.
    if (DelayBeforeVocalThreat <= 0.0f && StunTimer <= 0.0f && !vocThreat->get_isPlaying() &&
        (ThreatIsLooped || !ThreatHasLooped) && !paused)
    {
        vocThreat->Play();
        ThreatHasLooped = true;
    }
    const MKIngame* session = MKMain::MKIngame;
    const bool resetShown = session != nullptr && Shown(session->msgResetLevel);
    // Comes after the starts above, so a clip started in this same frame is silenced again when
    // the level ends, the reset message shows or the boss is hit, dying or leaving.
    if (DelayBeforeVocalThreat <= 0.0f &&
        (MKIngame::get_EndLevelCheck() || resetShown || ScheduleRemoval || Dying || StunTimer > 0.0f))
    {
        vocThreat->Stop();
    }
}

// Moves the boss along its row and is called by all kinds but the rampaging one. It keeps out
// while something else drives the boss: the crash, the drill's plunge or the descent.
void BossBot::Patrol()
{
    if (Dying || (BossType == BossBotType::Drill && Attacking) || position.y != StoredPosition.y)
    {
        return;
    }
    if (StunTimer != 0.0f)
    {
        Velocity = Vector2(0.0f, 0.0f);
        return;
    }
    // After the entry or a stun the velocity is zero and has no direction, so the facing supplies
    // one. The size 1 does not matter, as the next step normalises it.
    if (Velocity == Vector2(0.0f, 0.0f))
    {
        Velocity.x = SpriteEffects == Game::SpriteEffects::None ? 1.0f : -1.0f;
    }
    // Damage makes the boss faster: 128 at 3 HP, 160 at 2 and 192 at 1. Normalising first keeps
    // only the direction.
    Velocity = Helper::NormVec2(Velocity) * ((3.0f - HP) * 32.0f + 128.0f);
}

// Lowers the boss to its row and snaps it there when it passes it. The position is moved directly,
// so the velocity is held at zero to avoid a second movement.
void BossBot::EntryDescent()
{
    if (Dying || position.y == StoredPosition.y)
    {
        return;
    }
    // The plunge takes the drill boss below its row. Without this return the check at the end
    // would count that as passing the row and snap the boss back at once.
    if (BossType == BossBotType::Drill && (DoneEntering || Attacking))
    {
        return;
    }
    // After its entry a fan may lift the saw boss; UpdateBuzzsaw then brings it down by its own
    // rules.
    if (BossType == BossBotType::Buzzsaw && DoneEntering)
    {
        return;
    }
    SwitchTo(AnimationNames::kBossDescend);
    Velocity = Vector2(0.0f, 0.0f);
    set_Position(position + DescendSpeed * GameStep());
    if (position.y > StoredPosition.y)
    {
        set_Position(StoredPosition);
        // The bomb-throwing boss does without this flag: its step compares the height with the row
        // instead.
        if (BossType != BossBotType::Timebombs)
        {
            DoneEntering = true;
        }
    }
}

void BossBot::UpdateTimebomb(Level* level)
{
    Patrol();
    EntryDescent();
    // The timer counts on the row alone, so the first volley comes AttackTreshold, 5 game seconds,
    // after the arrival.
    if (!Dying && position.y == StoredPosition.y)
    {
        AttackTimer += GameStep();
        if (AttackTimer >= AttackTreshold)
        {
            Attack(level);
        }
    }
}

void BossBot::Attack(Level* level)
{
    // The return comes before the timer is reset, so a due volley is tried again each frame as
    // long as a dead critter holds it back.
    if (BossType != BossBotType::Timebombs || MKIngame::TotalDeadCritters > 0)
    {
        return;
    }
    // Starting below zero lengthens the pause: from -5 up to the threshold of 5 makes 10 game
    // seconds between volleys.
    AttackTimer = -5.0f;
    const LevelObject* critter = FirstCritter(level);
    const Vector2 toTarget = critter != nullptr ? critter->get_Position() - position : Vector2(0.0f, 0.0f);
    // With no critter the boss aims at itself: the first bomb starts at rest (the unit of a zero
    // vector is zero here) and the side bombs fan out from angle 0.
    puBomb::New(position, Vector2(0.0f, 0.0f))->Velocity = Helper::NormVec2(toTarget) * kBombSpeed;
    // Angles are in radians, with y growing downward. For a target straight below, base is 90
    // degrees and the near side bombs go at 55 and 125.
    const float base = std::atan2(toTarget.y, toTarget.x);
    float second = base - kVolleyNear;
    float third = base + kVolleyNear;
    float fourth = 0.0f;
    if (MKMain::IsOnPC && HP <= 1.0f)
    {
        second = base - kVolleyFar;
        third = base + kVolleyNear;
        fourth = base + kVolleyFar;
    }
    // Velocity is assigned after New because the constructor multiplies the velocity it is given
    // by kLaunchSpeed. The bombs are to fly at exactly kBombSpeed.
    const auto throwAt = [this](float angle)
    {
        puBomb::New(position, Vector2(0.0f, 0.0f))->Velocity =
            Helper::NormVec2(Vector2(std::cos(angle), std::sin(angle))) * kBombSpeed;
    };
    // The volley grows with damage: one bomb at 3 HP, two at 2, and at 1 HP three, or four on PC.
    if (HP < 3.0f)
    {
        throwAt(second);
    }
    if (HP < 2.0f)
    {
        throwAt(third);
        if (MKMain::IsOnPC)
        {
            throwAt(fourth);
        }
    }
}

// The boss patrols until a critter is under the drill, plunges, and climbs back once its fall has
// been turned around. Attacking covers the plunge and the climb, and keeps Patrol and EntryDescent
// out.
void BossBot::UpdateDrill(Level* level)
{
    Patrol();
    EntryDescent();
    Managed::List<LevelObject*>* objects = ObjectsOf(level);
    // The boss must be 32 pixels or more from where it last struck. Otherwise it would plunge
    // again on the same spot as soon as it was back on its row.
    if (!Dying && !Attacking && position.y == StoredPosition.y && Attachment != nullptr && objects != nullptr &&
        Vector2::Distance(position, LastAttackPos) >= 32.0f)
    {
        const Rect drill = Attachment->BoundingRect;
        for (int32_t k = 0; k < objects->Count(); ++k)
        {
            const LevelObject* obj = (*objects)[k];
            if (obj == nullptr || obj->Kind != LevelObjectKind::Critter)
            {
                continue;
            }
            // The middle of the critter has to lie between the drill's edges; overlapping with one
            // side is not enough. With edges at 100 and 164, a centre at 164 does not count.
            const float centreX = obj->BoundingRect.m_XMin + obj->BoundingRect.m_Width / 2.0f;
            if (centreX > drill.xMin() && centreX < drill.xMax())
            {
                LastAttackPos = position;
                Attacking = true;
                Gravity = 900.0f;
                Velocity = Vector2(0.0f, 512.0f);
                PlayClip(AudioManager::sndDrill);
            }
        }
    }
    // A negative Velocity.y means that the plunge is over and the boss has been turned upward.
    if (Attacking && !Dying && Velocity.y < 0.0f && position.y >= StoredPosition.y)
    {
        Gravity = 0.0f;
        // Keeps the condition above true for the next frame. The climb itself is the position step
        // below, at DescendSpeed, 128 pixels per game second.
        Velocity.y = -1.0f;
        set_Position(position - DescendSpeed * GameStep());
        if (position.y <= StoredPosition.y)
        {
            // Snapping to the exact row matters, since Patrol compares the height for equality and
            // would otherwise stay idle.
            set_Position(Vector2(position.x, StoredPosition.y));
            Velocity = Vector2(0.0f, 0.0f);
            Attacking = false;
        }
    }
}

void BossBot::UpdateBuzzsaw(Level* level)
{
    if (Attachment != nullptr)
    {
        // The saw's turn speeds up with damage: 180 degrees per game second at 3 HP, 270 at 2 and
        // 360 at 1. It circles at 128 pixels from the boss's centre.
        AttachmentRotation += ((3.0f - HP) * 90.0f + 180.0f) * kDegrees * GameStep();
        AttachmentProjection = Vector2(std::cos(AttachmentRotation), std::sin(AttachmentRotation));
        Attachment->set_Position(position + Helper::NormVec2(AttachmentProjection) * 128.0f);
    }
    Patrol();
    // Catches the one frame in which the entry ends, so the first heading is chosen once: toward
    // the first critter, or left when there is none. Patrol turns the 1 into full speed on the
    // next frame.
    const bool wasEntering = !DoneEntering;
    EntryDescent();
    if (wasEntering && DoneEntering)
    {
        const LevelObject* critter = FirstCritter(level);
        Velocity.x = critter != nullptr && critter->get_Position().x > position.x ? 1.0f : -1.0f;
    }
    // One step down toward the row. Returns true on arrival, with the height set to the row
    // exactly.
    const auto sink = [this]()
    {
        set_Position(position + DescendSpeed * GameStep());
        const bool passed = position.y >= StoredPosition.y;
        if (passed)
        {
            set_Position(Vector2(position.x, StoredPosition.y));
        }
        return passed;
    };
    if (position.y != StoredPosition.y && !Dying && DoneEntering && StunTimer > 0.0f)
    {
        // Hit while a fan held it up: it sinks back to its row, hurt, and the stun ends there.
        SwitchTo(AnimationNames::kBossHurt);
        Velocity = Vector2(0.0f, 0.0f);
        // Renewed each frame, so that the stun cannot run out while the boss is still above its
        // row.
        StunTimer = 0.5f;
        if (sink())
        {
            StunTimer = 0.0f;
        }
    }
    // An unhurt boss above its row is either held up by a fan or has lost its lift. Enabled fans
    // whose push zone overlaps the box let it float; without one it sinks.
    if (position.y < StoredPosition.y && !Dying && DoneEntering && StunTimer == 0.0f)
    {
        InFanZone = false;
        Managed::List<LevelObject*>* objects = ObjectsOf(level);
        for (int32_t k = 0; objects != nullptr && k < objects->Count(); ++k)
        {
            const LevelObject* obj = (*objects)[k];
            if (obj == nullptr || obj->Kind != LevelObjectKind::Fan || !obj->Enabled)
            {
                continue;
            }
            const auto* zone = reinterpret_cast<const FanPushZone*>(static_cast<const Fan*>(obj)->PushZone);
            if (zone != nullptr && Extensions::MyExtensions::Intersects(zone->PushZone, BoundingRect))
            {
                InFanZone = true;
            }
        }
        // Returns before the velocity is cleared, so the boss keeps the movement it has in the air
        // stream.
        if (InFanZone)
        {
            return;
        }
        Velocity = Vector2(0.0f, 0.0f);
        sink();
    }
    // Being pushed below the row is undone at once, without a climb.
    if (position.y > StoredPosition.y && !Dying)
    {
        Velocity = Vector2(0.0f, 0.0f);
        set_Position(Vector2(position.x, StoredPosition.y));
    }
}

void BossBot::UpdateZapper(Level*)
{
    Patrol();
    EntryDescent();
    if (Attachment != nullptr)
    {
        Attachment->set_Position(position + AttachmentOffset);
    }
}

// Runs a repeating cycle in which the nozzle follows a critter while the flame is off and holds
// its target while it burns. A stun puts the flame out and starts the cycle again.
void BossBot::UpdateFlamethrower(Level* level)
{
    Patrol();
    EntryDescent();
    const bool facingRight = SpriteEffects == Game::SpriteEffects::None;
    // The nozzle sits on the side the boss faces. Its pivot is mirrored too: 17 from the left of
    // the 128 wide sprite becomes 128 - 17 = 111.
    AttachmentOffset = Vector2(facingRight ? 103.0f : -103.0f, 28.0f);
    LevelObject* nozzle = Attachment;
    if (nozzle != nullptr)
    {
        nozzle->origin = Vector2(facingRight ? 17.0f : 111.0f, 32.0f);
        nozzle->set_Position(position + AttachmentOffset);
        nozzle->SpriteEffects = SpriteEffects;
    }
    if (StunTimer <= 0.0f)
    {
        AttackTimer += GameStep();
    }
    // A missing emitter counts as no flame, so aiming still works without the particle manager.
    const auto flameOn = [this]()
    {
        return Emitter != nullptr && Emitter->eEmitting;
    };
    const auto setFlame = [this](bool on)
    {
        if (Emitter != nullptr)
        {
            Emitter->eEmitting = on;
        }
    };
    const Vector2 nozzleAt = nozzle != nullptr ? nozzle->get_Position() : position;
    if (!Dying)
    {
        bool aimed = false;
        // While the flame is off the aim follows the critter, and AttachmentProjection remembers
        // the critter's position as the target.
        if (!flameOn() && StunTimer <= 0.0f)
        {
            aimed = true;
            // With no critter, or one standing right at the nozzle, the previous aim stays.
            if (const LevelObject* critter = FirstCritter(level))
            {
                const Vector2 toCritter = critter->get_Position() - nozzleAt;
                if (toCritter != Vector2(0.0f, 0.0f))
                {
                    ComputeVector = Helper::NormVec2(toCritter);
                    AttachmentProjection = critter->get_Position();
                }
            }
        }
        else if (JustChangedDirection)
        {
            aimed = true;
            const Vector2 toAim = AttachmentProjection - position;
            if (toAim != Vector2(0.0f, 0.0f))
            {
                ComputeVector = Helper::NormVec2(toAim);
            }
        }
        if (aimed)
        {
            const float angle = std::atan2(ComputeVector.y, ComputeVector.x);
            if (Emitter != nullptr)
            {
                Emitter->eRotation = angle / kDegrees;
            }
            if (nozzle != nullptr)
            {
                // The mirrored sprite points left at rotation 0, so half a turn is added. For a
                // target straight left the angle is 180 degrees and the sum a full turn, which
                // leaves the nozzle level.
                nozzle->Rotation = angle + (SpriteEffects == Game::SpriteEffects::FlipHorizontally ? kPi : 0.0f);
            }
        }
    }
    if (Emitter != nullptr)
    {
        // The flame starts 112 pixels from the nozzle's pivot along the aim. The emitter is moved
        // each frame because the boss goes on patrolling while it burns.
        Emitter->ePosition = nozzleAt + ComputeVector * 112.0f;
    }

    // With a cycle of 4 the flame is off up to 3 seconds and on from 3 to 4, after which the timer
    // starts from 0.
    const float cycle = AttackTreshold;
    if (AttackTimer < cycle - 1.0f)
    {
        setFlame(false);
    }
    else if (AttackTimer > cycle - 1.0f && AttackTimer < cycle && !Dying)
    {
        setFlame(true);
    }
    else if (AttackTimer > cycle)
    {
        AttackTimer = 0.0f;
    }

    // Two clicks of a lighter warn of the flame. In an undisturbed cycle they come at about 2.5
    // and 2.75 seconds, shortly before the flame at 3.
    if (!flameOn() && StunTimer <= 0.0f && !Dying)
    {
        clickTimer += GameStep();
        if (clickTimer >= 2.5f && clickStage == 0)
        {
            PlayClip(AudioManager::sndLighter);
            clickTimer = 0.0f;
            clickStage = 1;
        }
        else if (clickTimer >= 0.25f && clickStage == 1)
        {
            PlayClip(AudioManager::sndLighter);
            clickTimer = 0.0f;
            clickStage = 0;
        }
    }
    else
    {
        clickTimer = 0.0f;
    }
    // Runs after the cycle above and so overrides it. After the stun the player has the full
    // flameless part of the cycle again.
    if (StunTimer > 0.0f)
    {
        setFlame(false);
        AttackTimer = 0.0f;
    }
    // Cleared only here, after the aim has used it, so that one turn leads to one correction.
    JustChangedDirection = false;
}

// The boss enters, then runs along the walls behind its shield. Once it is dying, the second half
// spins and enlarges the wreck until the final blast.
void BossBot::UpdateRampaging(Level*)
{
    if (position.y < StoredPosition.y && !Dying && !DoneEntering)
    {
        SwitchTo(AnimationNames::kBossDescend);
        Velocity = Vector2(0.0f, 0.0f);
        // The rampaging boss enters on unscaled time.
        set_Position(position + DescendSpeed * FrameTime());
        if (position.y >= StoredPosition.y)
        {
            set_Position(StoredPosition);
            DoneEntering = true;
        }
    }
    const MKIngame* session = MKMain::MKIngame;
    const bool everythingDied = session != nullptr && Shown(session->msgEverythingDied);
    // The boss halts while the message that everything died is shown.
    if (everythingDied)
    {
        Velocity = Vector2(0.0f, 0.0f);
    }
    else if (DoneEntering && !Dying)
    {
        // Set anew each frame from ComputeVector, so a change of speed from a collision does not
        // last; only EvaluateCollision changes the course.
        Velocity = ComputeVector * kRampageSpeed;
    }

    const float step = GameStep();
    // AttachmentOffset.y is no offset here but a running column in the shield's colour strip. It
    // advances 256 a game second and returns to 0 at 255, so the colours repeat about once a
    // second.
    AttachmentOffset.y += step * 256.0f;
    shieldRect.m_XMin = std::trunc(AttachmentOffset.y);
    if (shieldRect.m_XMin >= 255.0f)
    {
        AttachmentOffset.y = 0.0f;
        shieldRect.m_XMin = 0.0f;
    }
    if (MKIngame::texBossShieldSpectrum != nullptr && shieldColor != nullptr && shieldColor->Length() > 0)
    {
        (*shieldColor)[0] =
            MKIngame::texBossShieldSpectrum->GetPixel(int32_t(shieldRect.m_XMin), int32_t(shieldRect.m_YMin));
    }
    if (Attachment != nullptr)
    {
        // A random opacity from 0.75 upward each frame makes the shield flicker.
        Attachment->Alpha = float(VorlaEngine::Random::Range(192, 256)) / 256.0f;
        if (shieldColor != nullptr && shieldColor->Length() > 0)
        {
            Attachment->Color = (*shieldColor)[0];
        }
    }

    if (!Dying)
    {
        return;
    }
    Enabled = true;
    TextureID = 62;
    SpriteEffects = Game::SpriteEffects::None;
    // The attachment fields are reused for the crash: AttachmentProjection.x is the spin,
    // AttachmentProjection.y the time since death and AttachmentOffset.x the growth. Each game
    // second adds 270 degrees of turn and 1 to the scale.
    AttachmentProjection.x += 270.0f * kDegrees * step;
    Rotation = AttachmentProjection.x;
    AttachmentOffset.x += step;
    Scale = AttachmentOffset.x + 1.0f;
    AttachmentProjection.y += step;
    Velocity = Vector2(64.0f, 0.0f);
    // A wreck that has already crashed into something solid is scheduled for removal and must not
    // blow up again here.
    if (AttachmentProjection.y >= kRampageDeathSeconds && !ScheduleRemoval)
    {
        Explode(256.0f, 2.5f);
        OpenExitElevator();
        ScheduleRemoval = true;
    }
}

// The crash's blasts: one straight above at `spread`, two half as high to either side, and, for the
// large blast of the rampaging boss, one at the boss itself.
void BossBot::Explode(float spread, float scale)
{
    ParticleManager* particles = MKMain::ParticleManager;
    if (particles == nullptr)
    {
        return;
    }
    // With a spread of 48 the blasts are at (0, -48), (-48, -24) and (48, -24) from the boss.
    const Vector2 at[] = {position + Vector2(0.0f, -spread), position + Vector2(-spread, -spread / 2.0f),
                          position + Vector2(spread, -spread / 2.0f)};
    for (const Vector2& point : at)
    {
        // A scale of 0 selects the overload without a scale and also leaves out the blast at the
        // centre.
        if (scale > 0.0f)
        {
            particles->CreateFX_ExplosionNonLethal(point, scale);
        }
        else
        {
            particles->CreateFX_ExplosionNonLethal(point);
        }
    }
    if (scale > 0.0f)
    {
        particles->CreateFX_ExplosionNonLethal(position, scale);
    }
}

// Takes one HP and either stuns the boss or starts its crash. The stun doubles as protection: hits
// during it do nothing.
void BossBot::TakeDamage()
{
    if (StunTimer != 0.0f)
    {
        return;
    }
    HP -= 1.0f;
    // The rampaging boss is open to the next hit after half a second, the others after two.
    StunTimer = BossType == BossBotType::Rampaging ? 0.5f : 2.0f;
    if (SmokeEmitter != nullptr)
    {
        SmokeEmitter->eEmitting = true;
        // Doubles with each hit, so the third hit leaves the smoke at eight times its first rate.
        SmokeEmitter->EmissionsPerSecond *= 2.0f;
        // HP falls in whole steps from 3, so the comparisons with 1 and 0 are exact. The smoke
        // spreads as well: a box 400 wide gives a spawn width of 50 at 1 HP and 100 at 0.
        if (HP == 1.0f)
        {
            SmokeEmitter->pVelocity = 96.0f;
            SmokeEmitter->pScale = 1.0f;
            SmokeEmitter->pSpawnRectX = int32_t(BoundingRect.m_Width * 0.125f);
            SmokeEmitter->pSpawnRectY = int32_t(BoundingRect.m_Height * 0.125f);
        }
        else if (HP == 0.0f)
        {
            SmokeEmitter->pVelocity = 128.0f;
            SmokeEmitter->pScale = 1.25f;
            SmokeEmitter->pSpawnRectX = int32_t(BoundingRect.m_Width * 0.25f);
            SmokeEmitter->pSpawnRectY = int32_t(BoundingRect.m_Height * 0.25f);
        }
    }
    if (HP > 0.0f)
    {
        PlayCry(AudioManager::vocBossOw);
        return;
    }
    PlayCry(AudioManager::vocBossDie);
    Kill();
}

// Starts the crash but does not remove the boss. That happens in EvaluateCollision when the wreck
// touches something solid, or in UpdateRampaging when its time is up.
void BossBot::Kill()
{
    Dying = true;
    const float centreX = MKMain::TITLESAFEAREA.center().x;
    const float towardCentre = position.x < centreX ? 128.0f : -128.0f;
    // True when the boss is moving outward from the middle of the visible area. With the middle at
    // 400, a boss at 500 moving right is turned back, so the wreck falls toward the middle.
    const bool awayFromCentre =
        (Velocity.x > 0.0f && position.x > centreX) || (Velocity.x < 0.0f && position.x < centreX);
    Managed::List<LevelObject*>* objects = ObjectsOf(MKIngame::LevelCurrent);
    switch (BossType)
    {
        case BossBotType::Timebombs:
            Gravity = 200.0f;
            if (awayFromCentre)
            {
                Velocity.x = -Velocity.x;
            }
            break;
        case BossBotType::Drill:
            Gravity = 200.0f;
            // The negative y throws the wreck up first; gravity then brings it down in an arc.
            Velocity = Vector2(towardCentre, -256.0f);
            break;
        case BossBotType::Buzzsaw:
            Gravity = 100.0f;
            Velocity = Vector2(towardCentre, -256.0f);
            // Covers each saw in the level, not just the one the boss carried.
            for (int32_t k = 0; objects != nullptr && k < objects->Count(); ++k)
            {
                if ((*objects)[k] != nullptr && (*objects)[k]->Kind == LevelObjectKind::Buzzsaw)
                {
                    (*objects)[k]->ScheduleRemoval = true;
                }
            }
            break;
        case BossBotType::Zapper:
            Gravity = 200.0f;
            // The zapper leaves through the removal pass: Kill may run inside a walk of the level's
            // objects (an explosion's), which taking it out here would shift under the walker.
            if (Attachment != nullptr)
            {
                Attachment->Enabled = false;
                Attachment->ScheduleRemoval = true;
            }
            // All zappers in the level are switched off, but only the boss's own one is removed.
            for (int32_t k = 0; objects != nullptr && k < objects->Count(); ++k)
            {
                if ((*objects)[k] != nullptr && (*objects)[k]->Kind == LevelObjectKind::Zapper)
                {
                    (*objects)[k]->Enabled = false;
                }
            }
            if (awayFromCentre)
            {
                Velocity.x = -Velocity.x;
            }
            break;
        case BossBotType::Flamethrower:
            Gravity = 200.0f;
            Velocity = Vector2(position.x > centreX ? -128.0f : 128.0f, -400.0f);
            // Only the flame is removed here. The nozzle stays on the falling boss and goes when
            // the boss is scheduled for removal.
            if (Emitter != nullptr)
            {
                Emitter->ScheduleRemoval = true;
            }
            break;
        case BossBotType::Rampaging:
            if (Attachment != nullptr)
            {
                Attachment->ScheduleRemoval = true;
            }
            DrawOrder = 0.12f;
            // The spin and the death timer start from 0 here: the field's default (1, 1) would bring
            // the crash a second early.
            AttachmentProjection = Vector2(0.0f, 0.0f);
            break;
    }
}

// Has two tasks: ending the crash of a dying boss on solid ground, and steering the rampaging boss
// at walls.
void BossBot::EvaluateCollision(PhysObject* collider, LevelObject* collidee, Vector2)
{
    // Collisions in which this boss is not the moving party are ignored.
    if (collider != this || collidee == nullptr)
    {
        return;
    }
    // Once scheduled for removal the crash has happened: a second solid touched in the same frame
    // must not blow it up (and start the next boss) again.
    if (collidee->IsSolidObject && Dying && !ScheduleRemoval)
    {
        Level* level = MKIngame::LevelCurrent;
        // Only the boss level brings on a next boss; elsewhere the crash just opens the exit.
        if (IsBossLevel(level) && level->Ruleset != nullptr)
        {
            reinterpret_cast<Ruleset*>(level->Ruleset)->NextBoss();
        }
        Explode(48.0f, 0.0f);
        OpenExitElevator();
        ScheduleRemoval = true;
    }
    if (BossType == BossBotType::Rampaging && collidee->Kind == LevelObjectKind::LevelSolidObject)
    {
        // Each touch of a wall moves the course on by one step: right, then up, then left, then
        // right again. UpdateRampaging turns the new direction into velocity on its next run.
        if (ComputeVector == Vector2(1.0f, 0.0f))
        {
            ComputeVector = Vector2(0.0f, -1.0f);
        }
        else if (ComputeVector.y == -1.0f)
        {
            ComputeVector = Vector2(-1.0f, 0.0f);
        }
        else if (ComputeVector == Vector2(-1.0f, 0.0f))
        {
            ComputeVector = Vector2(1.0f, 0.0f);
        }
    }
}

// The form without a parent is the one registered with the class below; such a drill is not
// attached to a level and its Update returns at once.
void BossBotDrill::Construct(BossBotDrill* self)
{
    Construct(self, nullptr);
}

// The 64 by 160 box is the part that hurts and is much narrower than the 128 by 256 picture.
void BossBotDrill::Construct(BossBotDrill* self, BossBot* parent)
{
    LevelObject::Construct(self);
    self->SetKind(Managed::ClassOf<BossBotDrill>(), LevelObjectKind::BossBotDrill);
    self->Parent = parent;
    self->BoundingRect = Rect(0.0f, 0.0f, 64.0f, 160.0f);
    self->BoundingRectOffset = Point(80, 0);
    self->TextureID = 49;
    self->origin = Vector2(64.0f, 64.0f);
    self->AnimationFrame = Rect(0.0f, 0.0f, 128.0f, 256.0f);
    AddCurrentAnimation(self, AnimationNames::kDefault, Animation::New(self->AnimationFrame, Sheet(49), 24, 4, 0));
    if (parent != nullptr)
    {
        Attach(self, parent, 1.1f);
    }
}

BossBotDrill* BossBotDrill::New(BossBot* parent)
{
    auto* drill = Allocate<BossBotDrill>();
    Construct(drill, parent);
    return drill;
}

// Follows the boss and destroys what the drill touches. It works during the patrol as well as in
// the plunge, but not once the boss is dying.
void BossBotDrill::Update(Level* level)
{
    BossBot* boss = Parent;
    if (boss == nullptr)
    {
        return;
    }
    // A fresh shake of at most one pixel each way, on top of the place 64 below the boss's centre.
    f1 = float(VorlaEngine::Random::Range(0, 2) - 1);
    f2 = float(VorlaEngine::Random::Range(0, 2) - 1);
    set_Position(boss->get_Position() + Vector2(f1, f2 + 64.0f));
    SpriteEffects = boss->SpriteEffects;
    AdvanceAnimation(this);
    // Stands before the return for a dying boss: a crashed boss is dying and scheduled at the same
    // time, and the drill would otherwise be left behind.
    if (boss->ScheduleRemoval)
    {
        ScheduleRemoval = true;
    }
    Managed::List<LevelObject*>* objects = ObjectsOf(level);
    if (boss->Dying || objects == nullptr)
    {
        return;
    }
    for (int32_t k = 0; k < objects->Count(); ++k)
    {
        LevelObject* obj = (*objects)[k];
        if (obj == nullptr || obj == this || obj->ScheduleRemoval ||
            !Extensions::MyExtensions::Intersects(obj->BoundingRect, BoundingRect))
        {
            continue;
        }
        // The rolling bomb is explosive too and is kept out of this branch, because it has a fuse
        // of its own to end it.
        if (obj->IsExplosive && obj->Kind != LevelObjectKind::puBomb)
        {
            DestroyByKind(obj);
            obj->ScheduleRemoval = true;
        }
        else if (obj->Kind == LevelObjectKind::puBomb)
        {
            // Only the bomb's clock is moved on; the blast is left to puBomb::Update, which
            // creates the Explosion and removes the sparks.
            static_cast<puBomb*>(obj)->timer = kBombFuse;
        }
        else if (obj->Kind == LevelObjectKind::Critter)
        {
            auto* critter = static_cast<Critter*>(obj);
            // The drill can touch a critter for several frames, and a dead one is not killed
            // again.
            if (!critter->Dead)
            {
                critter->Kill(DeathType::Chopped, nullptr);
            }
        }
        else if (obj->Kind == LevelObjectKind::LevelBreakableObject)
        {
            PlayClip(AudioManager::sndDrill);
            obj->ScheduleRemoval = true;
        }
    }
}

void BossBotFlamethrower::Construct(BossBotFlamethrower* self)
{
    Construct(self, nullptr);
}

void BossBotFlamethrower::Construct(BossBotFlamethrower* self, LevelObject* parent)
{
    LevelObject::Construct(self);
    self->SetKind(Managed::ClassOf<BossBotFlamethrower>(), LevelObjectKind::BossBotFlamethrower);
    self->Parent = parent;
    self->BoundingRect = Rect(0.0f, 0.0f, 128.0f, 64.0f);
    self->TextureID = 51;
    // The pivot for a boss facing right; UpdateFlamethrower changes it with the facing.
    self->origin = Vector2(17.0f, 32.0f);
    if (parent != nullptr)
    {
        Attach(self, parent, -0.2f);
    }
}

BossBotFlamethrower* BossBotFlamethrower::New(LevelObject* parent)
{
    auto* nozzle = Allocate<BossBotFlamethrower>();
    Construct(nozzle, parent);
    return nozzle;
}

// Only ties the nozzle's life to the boss. Position, rotation and mirroring are set by
// UpdateFlamethrower.
void BossBotFlamethrower::Update(Level*)
{
    if (Parent != nullptr && Parent->ScheduleRemoval)
    {
        ScheduleRemoval = true;
    }
}

void BossBotShield::Construct(BossBotShield* self)
{
    Construct(self, nullptr);
}

void BossBotShield::Construct(BossBotShield* self, LevelObject* parent)
{
    LevelObject::Construct(self);
    self->SetKind(Managed::ClassOf<BossBotShield>(), LevelObjectKind::BossBotShield);
    self->Parent = parent;
    // The reach used in Update for critters and explosives. It is measured from the shield's
    // centre, independent of the box and the picture.
    self->Distance = kDistance;
    self->BoundingRect = Rect(0.0f, 0.0f, 512.0f, 512.0f);
    self->TextureID = 52;
    self->origin = Vector2(256.0f, 256.0f);
    self->AnimationFrame = Rect(0.0f, 0.0f, 512.0f, 512.0f);
    AddCurrentAnimation(self, AnimationNames::kDefault, Animation::New(self->AnimationFrame, Sheet(52), 12, 4, 0));
    if (parent != nullptr)
    {
        Attach(self, parent, -0.0001f);
    }
}

BossBotShield* BossBotShield::New(LevelObject* parent)
{
    auto* shield = Allocate<BossBotShield>();
    Construct(shield, parent);
    return shield;
}

// Stays centred on the boss and destroys what comes within Distance: explosives are set off,
// living critters are zapped.
void BossBotShield::Update(Level* level)
{
    AdvanceAnimation(this);
    if (Parent != nullptr)
    {
        set_Position(Parent->get_Position());
    }
    Managed::List<LevelObject*>* objects = ObjectsOf(level);
    // Walks backward, and the check below skips indexes past the end, because destroying an object
    // may shorten the list during the walk.
    for (int32_t k = objects != nullptr ? objects->Count() - 1 : -1; k >= 0; --k)
    {
        if (k >= objects->Count())
        {
            continue;
        }
        LevelObject* obj = (*objects)[k];
        if (obj == nullptr || obj == this)
        {
            continue;
        }
        if (obj->IsExplosive && !obj->ScheduleRemoval && AnyPointWithin(obj, position, Distance))
        {
            DestroyByKind(obj);
            obj->ScheduleRemoval = true;
        }
        // ScheduleRemoval is read again here, so an object removed by the explosive branch is not
        // killed as a critter too.
        if (obj->Kind == LevelObjectKind::Critter && !obj->ScheduleRemoval && AnyPointWithin(obj, position, Distance))
        {
            auto* critter = static_cast<Critter*>(obj);
            if (!critter->Dead)
            {
                critter->Kill(DeathType::Zapped, nullptr);
            }
        }
    }
    if (Parent != nullptr && Parent->ScheduleRemoval)
    {
        ScheduleRemoval = true;
    }
}

namespace
{
using Managed::ClassBuilder;

// Restores the starting values, so that a new run does not keep a pointer to a boss or a texture
// from the last one.
void ResetBossStatics()
{
    BossBot::NumberOfTypes = 6;
    BossBot::ThreatHasLooped = false;
    BossBot::ActiveBot = nullptr;
    MKIngame::texBossShieldSpectrum = nullptr;
}

// Constructing this object hands the reset function over during static initialisation; no other
// call is needed in this file.
const GameStaticsReset s_BossReset(&ResetBossStatics);

// Update is registered as a virtual method under its name. The cast picks the Construct overload
// that takes no parent, since the name alone would be ambiguous.
Managed::Class* const s_BossBotDrill =
    ClassBuilder<BossBotDrill>(kGameImage, "Game", "BossBotDrill")
        .Parent<LevelObject>()
        .Field<&BossBotDrill::Parent>("Parent")
        .Field<&BossBotDrill::f1>("f1")
        .Field<&BossBotDrill::f2>("f2")
        .Constructor<static_cast<void (*)(BossBotDrill*)>(&BossBotDrill::Construct)>()
        .VirtualMethod<&BossBotDrill::Update>("Update")
        .Register();

Managed::Class* const s_BossBotFlamethrower =
    ClassBuilder<BossBotFlamethrower>(kGameImage, "Game", "BossBotFlamethrower")
        .Parent<LevelObject>()
        .Field<&BossBotFlamethrower::Parent>("Parent")
        .Constructor<static_cast<void (*)(BossBotFlamethrower*)>(&BossBotFlamethrower::Construct)>()
        .VirtualMethod<&BossBotFlamethrower::Update>("Update")
        .Register();
} // namespace
} // namespace Game
