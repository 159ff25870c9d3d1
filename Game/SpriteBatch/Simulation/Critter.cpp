// The critter's construction, its frame, its death prediction and its collision reaction; its
// deaths and kill statistics are in CritterDeaths.cpp.
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Drawing/Animation.h"
#include "Game/SpriteBatch/Particles/ParticleEmitter.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/Fire.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Platform/Managed/XmlSerializer.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Time.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace Game
{
// One slot for the whole game: a new flick takes it over, and the critter flicked before stops
// building up time towards a new prediction.
Critter* Critter::CritterLastFlicked = nullptr;
DeathEventHandler* Critter::DeathHandler = nullptr;

namespace
{
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

// A row's index in the table is its animation key, so the order has to match the key constants.
// "Airborne", for instance, runs 4 frames at a framerate of 36 from y = 129 on sheet 30.
struct AnimationRow
{
    const char* key;
    int32_t framerate;
    int32_t frames;
    int32_t row;
    int32_t texture;
};

// The critter's animation set, by key: rows 64 pixels apart from y = 1 on the shared sheet 30, the
// burning and electrocuted strips on sheets 35 and 37.
constexpr AnimationRow kAnimations[Critter::kAnimationCount] = {
    {"Walk", 8, 8, 1, 30},          {"WalkA", 8, 8, 1, 30},      {"WalkB", 8, 8, 577, 30},
    {"WalkC", 8, 8, 641, 30},       {"Dead", 1, 1, 65, 30},      {"Airborne", 36, 4, 129, 30},
    {"Held", 1, 1, 193, 30},        {"DazedA", 8, 8, 257, 30},   {"Still", 1, 1, 321, 30},
    {"DazedB", 12, 4, 385, 30},     {"Exploded", 1, 1, 449, 30}, {"Burning", 12, 8, 1, 35},
    {"Electrocuted", 12, 8, 1, 37}, {"Charred", 1, 1, 513, 30},  {"EyeballPopped", 1, 1, 705, 30},
};

// The buzzsaw's animation shown once it has cut a critter.
constexpr const char* kBloodiedSawAnimation = "Bloodied";

using AnimationTable = Managed::Dictionary<Managed::String*, Animation*>;

// Does no range check: LoadAnimations loops within the table, and AnimationAt tests the key first.
Managed::String* KeyText(int32_t key)
{
    // Kept for the program's life, so lookups make no garbage.
    static Managed::String* keys[Critter::kAnimationCount] = {};
    if (keys[key] == nullptr)
    {
        keys[key] = Managed::NewString(kAnimations[key].key);
    }
    return keys[key];
}

// Finds a method by its registered name, so the names asked for in Construct must match those in
// the class registration below. Gives null when there is none.
const Managed::Method* MethodNamed(Managed::Class* klass, std::string_view name)
{
    for (const Managed::Method* method : klass->methods)
    {
        if (method->name == name)
        {
            return method;
        }
    }
    return nullptr;
}

// Zero counts as positive, so the result is never 0.
float Sign(float v)
{
    return v < 0.0f ? -1.0f : 1.0f;
}
} // namespace

void DeathEventHandler::Invoke(Critter* critter, DeathType deathType)
{
    // A reference argument is passed as the object pointer itself, a value argument by its
    // address. The order must match the parameter list the delegate is registered with.
    void* const args[] = {critter, &deathType};
    Managed::InvokeDelegate(this, args, 2);
}

void FlickEventHandler::Invoke(PhysObject* PhysObj, int32_t Player)
{
    void* const args[] = {PhysObj, &Player};
    Managed::InvokeDelegate(this, args, 2);
}

void Critter::add_DeathHandler(DeathEventHandler* value)
{
    // The combined delegate has to be stored back; that assignment is what subscribes the handler.
    DeathHandler = reinterpret_cast<DeathEventHandler*>(Managed::CombineDelegates(DeathHandler, value));
}

void Critter::remove_DeathHandler(DeathEventHandler* value)
{
    DeathHandler = reinterpret_cast<DeathEventHandler*>(Managed::RemoveDelegate(DeathHandler, value));
}

// The base is built first, so the values set here override its own. The two event handlers
// subscribed at the end must be given back through Unsubcribe, since the flick event is shared by
// the whole game and would go on calling a discarded critter.
void Critter::Construct(Critter* self)
{
    PhysObject::Construct(self);
    self->BoundingRect = Rect();
    // -1 means that the fade clock is not running. Burning out or the end of a shock sets it to 0,
    // and from then on Update advances it.
    self->TimeFaded = -1.0f;
    self->TimeBeginFading = 4.0f;
    self->yCoordList = Managed::NewList<int32_t>();
    self->isGrounded = true;
    self->CountdownToDeath = kNoCountdown;
    self->VocalizationType = VocalsType::AboutToDie;
    self->SetKind(Managed::ClassOf<Critter>(), LevelObjectKind::Critter);
    self->Gravity = 900.0f;
    self->IsPhysical = true;
    self->CollisionRules = CollisionRules::Critter;
    self->DrawOrder = MKIngame::sortCritters;
    self->Toggleable = true;
    self->HP = 255.0f;
    self->LoadAnimations();

    Managed::Class* klass = Managed::ClassOf<Critter>();
    // The delegate is kept in a field because Unsubcribe has to hand in the same one to remove it.
    self->eCritterCollision = reinterpret_cast<CollisionEventHandler*>(
        Managed::NewDelegate(Managed::ClassOf<CollisionEventHandler>(), self, MethodNamed(klass, "EvaluateCollision")));
    self->add_CollisionHandler(self->eCritterCollision);
    self->eCritterFlick = reinterpret_cast<FlickEventHandler*>(
        Managed::NewDelegate(Managed::ClassOf<FlickEventHandler>(), self, MethodNamed(klass, "WasFlicked")));
    MKIngame::add_FlickHandler(self->eCritterFlick);
}

void Critter::Construct(Critter* self, Rect boundingRect, int32_t texID)
{
    Construct(self);
    self->BoundingRect = boundingRect;
    self->TextureID = texID;
    // A strip 4 pixels high right under the body, used for the ground test: a body at y = 100 and
    // 64 high gets a strip from 164 to 168.
    self->GroundBoundingRect = Rect(boundingRect.x(), boundingRect.yMax(), boundingRect.width(), 4.0f);
}

void Critter::Construct(Critter* self, Rect boundingRect, int32_t texID, bool isDecoy)
{
    Level* level = MKIngame::LevelCurrent;
    // Read before construction, so that whatever construction does to the count can be undone for
    // a decoy. Decoys must not change the level's total.
    const int32_t counted = level != nullptr ? level->TotalObjects : 0;
    Construct(self, boundingRect, texID);
    self->IsDecoyCritter = isDecoy;
    if (isDecoy && level != nullptr)
    {
        level->TotalObjects = counted;
    }
}

Critter* Critter::New()
{
    auto* critter = reinterpret_cast<Critter*>(Managed::NewObject(Managed::ClassOf<Critter>()));
    if (critter != nullptr)
    {
        Construct(critter);
    }
    return critter;
}

Critter* Critter::New(Rect boundingRect, int32_t texID, bool isDecoy)
{
    auto* critter = reinterpret_cast<Critter*>(Managed::NewObject(Managed::ClassOf<Critter>()));
    if (critter != nullptr)
    {
        Construct(critter, boundingRect, texID, isDecoy);
    }
    return critter;
}

Critter* Critter::Clone()
{
    // Takes over just the box and the texture; speed, fire and fading start afresh.
    return New(BoundingRect, TextureID);
}

Critter* Critter::Clone(Level* level)
{
    Critter* copy = New();
    if (copy != nullptr && level != nullptr)
    {
        // The copy's contents come from CloneType; without a level the caller gets a critter with
        // default values.
        CloneType(copy, level);
    }
    return copy;
}

// Needed before a critter is dropped, for decoys as well. The voice is cleared once destroyed, so
// a second call does not destroy it again.
void Critter::Unsubcribe()
{
    remove_CollisionHandler(eCritterCollision);
    MKIngame::remove_FlickHandler(eCritterFlick);
    if (Vocalization != nullptr)
    {
        VorlaEngine::Object::Destroy(Vocalization);
        Vocalization = nullptr;
    }
}

void Critter::LoadAnimations()
{
    AnimationFrame = Rect(0, 0, 64, 63);
    AnimationTable* table = Managed::NewDictionary<Managed::String*, Animation*>();
    for (int32_t key = 0; key < kAnimationCount; ++key)
    {
        const AnimationRow& row = kAnimations[key];
        Animation* animation =
            Animation::New(Rect(0, float(row.row), 64, 63), MKMain::GetTexture(LevelStyle::Debug, row.texture),
                           row.framerate, row.frames, row.row);
        table->Set(KeyText(key), animation);
    }
    AnimationList = table;
    // The table must be in place first, as AnimationAt looks the key up in it. The placeholder is
    // exchanged for one of the real walks during Update.
    AnimationCurrent = AnimationAt(WalkPlaceholder);
    if (Animation* current = CurrentAnimation())
    {
        current->Play(true);
    }
}

// Null for a key out of range, for a missing table or for a missing entry; callers have to expect
// it.
Animation* Critter::AnimationAt(int32_t key) const
{
    auto* table = reinterpret_cast<AnimationTable*>(AnimationList);
    if (table == nullptr || key < 0 || key >= kAnimationCount)
    {
        return nullptr;
    }
    Animation** found = table->Find(KeyText(key));
    return found != nullptr ? *found : nullptr;
}

Animation* Critter::CurrentAnimation() const
{
    return reinterpret_cast<Animation*>(AnimationCurrent);
}

// Compares objects and not pictures: "Walk" and "WalkA" show the same row but are separate
// animations, and Update relies on telling them apart.
bool Critter::IsCurrent(int32_t key) const
{
    return AnimationCurrent != nullptr && CurrentAnimation() == AnimationAt(key);
}

// An unknown key leaves the current animation running. Play is called on each switch, so Update
// asks IsCurrent first to avoid calling it every frame.
void Critter::SwitchTo(int32_t key, bool randomFrame)
{
    Animation* next = AnimationAt(key);
    if (next == nullptr)
    {
        return;
    }
    AnimationCurrent = next;
    next->Play(randomFrame);
}

bool Critter::IsHeld() const
{
    Managed::ArrayOf<PhysObject*>* dragged = MKIngame::lvlDragObject;
    // Either of the two drag slots may hold the critter; the array must have both entries.
    return dragged != nullptr && ((*dragged)[0] == this || (*dragged)[1] == this);
}

void Critter::WasFlicked(PhysObject* p, int32_t i)
{
    // Each critter subscribes to the shared flick event, so it also hears of flicks meant for
    // others.
    if (p != this)
    {
        return;
    }
    CritterLastFlicked = this;
    PlayerLastFlicked = i;
    // The first prediction runs on the next airborne frame.
    DecoyCheckTimer = 0.5f;
}

void Critter::Update(Level* curLevel)
{
    const float dt = VorlaEngine::Time::get_deltaTime();
    const float step = dt * MKMain::GT;
    // Exchanges the ID for a random critter sheet from 30 up. It happens once, as the new value is
    // no longer 5, and comes before the early return, so it works on skipped frames too.
    if (TextureID == 5)
    {
        TextureID = 30 + VorlaEngine::Random::Range(0, 3);
    }
    // A skipped frame leaves motion, timers and fading untouched, so an unfocused game or one very
    // long frame does not push the critter ahead.
    if (!MKMain::get_IsFocused() || dt > kLongestFrame || curLevel == nullptr)
    {
        return;
    }

    TimeLapsed = dt;
    // The base update comes first, so the ground test and the state changes below work on its
    // results.
    PhysObject::Update(MKIngame::LevelCurrent != nullptr ? MKIngame::LevelCurrent : curLevel);

    isGrounded = false;
    Managed::List<LevelObject*>* all = curLevel->ListAllObjects;
    for (int32_t k = 0; all != nullptr && k < all->Count(); ++k)
    {
        LevelObject* obj = (*all)[k];
        // Prison blocks count as ground only for a captured critter; solid ones hold any critter.
        const bool holds =
            obj->CollisionRules == CollisionRules::Solid || (obj->CollisionRules == CollisionRules::Prison && Captured);
        if (obj->IsSolidObject && holds && Extensions::MyExtensions::Intersects(obj->BoundingRect, GroundBoundingRect))
        {
            isGrounded = true;
            break;
        }
    }

    // Cut to whole pixels, so 12.9 becomes 12.
    screenPosition = Vector2(float(int32_t(position.x)), float(int32_t(position.y)));
    if (screenPosition.y != fYPos)
    {
        fYPos = screenPosition.y;
    }

    ParticleManager* particles = MKMain::ParticleManager;
    if (IsOnFire)
    {
        // Made once per burn, together with its particles. The fire is hidden and permanent,
        // follows the critter's position and has its life ended by the fading below.
        if (Fire == nullptr)
        {
            Fire = Fire::New(curLevel, position);
            if (Fire != nullptr)
            {
                Fire->Drawable = false;
                Fire->Scale = 1.0f;
                Fire->Permanent = true;
            }
            if (particles != nullptr)
            {
                particles->CreateFX_FireRadial(this);
            }
        }
        if (Fire != nullptr)
        {
            Fire->Position = position;
        }
        if (OnFireTimer < kBurnSeconds)
        {
            OnFireTimer += step;
        }
        // The -1 test keeps a critter that is already fading from having its clock restarted.
        if (OnFireTimer >= kBurnSeconds && TimeFaded == -1.0f)
        {
            // Burnt out: charred, and the fade clock starts.
            TextureID = 36;
            Bounce = 0.25f;
            IsOnFire = false;
            TimeFaded = 0.0f;
        }
    }
    // Stands outside the burning branch because the fire outlives it: once the critter is charred,
    // the fire shrinks with Alpha and is given up for removal at 0.
    if (Fire != nullptr)
    {
        Fire->Scale = Alpha;
        if (Alpha <= 0.0f)
        {
            Fire->ScheduleRemoval = true;
        }
    }

    // Texture 37 marks the shock. Its time is counted in the same timer as burning, and the change
    // back to texture 30 ends both this branch and the freeze further down.
    if (TextureID == 37 && TimeFaded == -1.0f)
    {
        OnFireTimer += step;
        if (OnFireTimer >= kShockSeconds)
        {
            Gravity = 900.0f;
            TimeFaded = 0.0f;
            if (particles != nullptr)
            {
                particles->CreateFX_DeathExploded(this);
            }
            TextureID = 30;
            SwitchTo(Charred, false);
            if (Animation* current = CurrentAnimation())
            {
                // The charred picture is shown as a full 64 x 64 frame, whose middle is the origin
                // (32, 32) set below.
                current->animationFrame.set_width(64.0f);
                current->animationFrame.set_height(64.0f);
            }
            origin = Vector2(32, 32);
        }
    }

    // A hard throw ends the daze; otherwise the daze would zero the sideways speed below and stop
    // the throw.
    if (Velocity.magnitude() > kThrowSpeed)
    {
        blinkTimer = 0.0f;
    }

    // Continuous emitters that follow the critter end when it is removed or rescued.
    if (particles != nullptr && (ScheduleRemoval || Captured))
    {
        for (e = particles->ParticleEmitterList->Count() - 1; e >= 0; --e)
        {
            ParticleEmitter* emitter = (*particles->ParticleEmitterList)[e];
            if (emitter->Parent == this && emitter->eNoLimit)
            {
                emitter->ScheduleRemoval = true;
            }
        }
    }

    // Keeps the last four whole-pixel heights. Only four equal ones count as still: 100, 100, 100,
    // 100 does, 97, 100, 100, 100 does not. A new critter therefore needs four updates before it
    // can start walking.
    yCoordList->Add(int32_t(BoundingRect.y()));
    if (yCoordList->Count() > 4)
    {
        yCoordList->RemoveAt(0);
    }
    bool still = yCoordList->Count() == 4;
    for (int32_t k = 1; still && k < yCoordList->Count(); ++k)
    {
        still = (*yCoordList)[k] == (*yCoordList)[0];
    }
    // A last bounce off a surface with normal y of 1 stands in for the ground test, so a critter
    // can also walk when the strip under it touches nothing.
    if (still && (isGrounded || LastBounceNormal.y == 1.0f) && !Dead && !IsHeld())
    {
        if (Velocity.magnitude() < kSkidSpeed)
        {
            // With no sideways speed to give a direction, the critter walks the way its sprite
            // faces.
            if (Velocity.x == 0.0f)
            {
                Velocity.x = SpriteEffects == SpriteEffects::None ? kWalkSpeed : -kWalkSpeed;
            }
            else
            {
                Velocity.x = Sign(Velocity.x) * kWalkSpeed;
            }
            IsSkidding = false;
        }
        else
        {
            // The push is against the direction of travel, frame by frame, until the speed is
            // under kSkidSpeed and the walking branch takes over.
            Velocity.x += Sign(Velocity.x) * -kSkidDeceleration * step;
            IsSkidding = true;
        }
    }
    // Has to come after the walking code, which would otherwise set a dazed critter moving again.
    if (blinkTimer > 0.0f)
    {
        Velocity.x = 0.0f;
    }
    const bool held = IsHeld();
    if (!held)
    {
        IsBeingDragged = false;
    }
    // Letting go starts the daze. The sideways stop above has already been passed this frame, so a
    // critter still faster than kThrowSpeed on the next frame loses the daze before it can brake
    // the throw.
    if (!IsBeingDragged && wasBeingDragged)
    {
        blinkTimer = kDazeSeconds;
    }

    // The order is the priority: held, dazed, walking, airborne. A dead critter is left out, so
    // the animation chosen for its death stays.
    if (!Dead)
    {
        if (held)
        {
            // Also limits the grab sound to the first held frame.
            if (!IsCurrent(Held))
            {
                SwitchTo(Held, false);
                if (MKMain::Audio != nullptr)
                {
                    MKMain::Audio->PlayVocals(this, VocalsType::Grabbed);
                }
            }
        }
        else if (blinkTimer > 0.0f)
        {
            // Either daze will do; testing for both keeps the random choice from being made anew
            // each frame.
            if (!IsCurrent(DazedA) && !IsCurrent(DazedB))
            {
                SwitchTo(VorlaEngine::Random::Range(0, 2) == 0 ? DazedA : DazedB, false);
            }
            blinkTimer -= step;
        }
        else if (Velocity.magnitude() < 256.0f && isGrounded)
        {
            if (!IsCurrent(WalkA) && !IsCurrent(WalkB) && !IsCurrent(WalkC))
            {
                SwitchTo(WalkPlaceholder, true);
            }
        }
        else if (!IsCurrent(Airborne))
        {
            SwitchTo(Airborne, false);
        }
    }
    // Resolves the placeholder in the same update that chose it, whether that was the branch above
    // or LoadAnimations.
    if (IsCurrent(WalkPlaceholder))
    {
        SwitchTo(WalkA + VorlaEngine::Random::Range(0, 3), true);
    }
    // Done after the movement code, so nothing set there moves a critter during its shock.
    if (TextureID == 37)
    {
        Velocity = Vector2::zero();
    }

    if (TimeFaded >= 0.0f)
    {
        TimeFaded += step;
        if (TimeFaded >= TimeBeginFading)
        {
            // With fading begun at 4 s and a fade time of 2 s, a clock of 5 s gives an Alpha of
            // 0.5, and at 6 s the critter is scheduled for removal.
            Alpha = 1.0f - std::clamp((TimeFaded - TimeBeginFading) / MKIngame::CritterFadeTime, 0.0f, 1.0f);
        }
        if (TimeFaded >= MKIngame::CritterFadeTime + TimeBeginFading)
        {
            ScheduleRemoval = true;
        }
    }

    if (Animation* current = CurrentAnimation())
    {
        current->Update();
    }

    // Must run before wasBeingDragged is overwritten below, since it needs last frame's value. A
    // critter let go in the air makes no sound here.
    if (wasBeingDragged && !IsBeingDragged && isGrounded && MKMain::Audio != nullptr)
    {
        MKMain::Audio->PlayVocals(this, VocalsType::Ungrabbed);
    }
    wasBeingDragged = IsBeingDragged;

    // Leaving decoys out is essential: a decoy runs this same Update and would otherwise make
    // decoys of its own without end.
    if (curLevel->RulesetType != RulesetType::Multiplayer && !Dead && !IsDecoyCritter && !Captured)
    {
        PredictDeath(curLevel, dt);
    }
}

// Foretells a death by running a hidden copy through its own Update many times within one real
// frame. If the copy raises BreakDecoyChecks on run 26 with a dt of 0.02, the countdown is set to
// 25 * 0.02 = 0.5 seconds. If it never does, no countdown starts and the next try comes after
// another half second in the air.
void Critter::PredictDeath(Level* curLevel, float dt)
{
    if (CountdownToDeath == kNoCountdown && CritterLastFlicked == this && !isGrounded)
    {
        DecoyCheckTimer += dt * MKMain::GT;
    }
    // A frame without time has no frames to run ahead.
    if (DecoyCheckTimer >= 0.5f && CountdownToDeath == kNoCountdown && dt > 0.0f)
    {
        DecoyCritter = New(BoundingRect, TextureID, true);
        if (DecoyCritter != nullptr)
        {
            // The copy must start from the same motion state, or its path would part from the real
            // critter's.
            DecoyCritter->isGrounded = isGrounded;
            DecoyCritter->Velocity = Velocity;
            DecoyCritter->set_Position(get_Position());
            DecoyCritter->Gravity = Gravity;
        }
        DecoyCheckTimer = 0.0f;
    }
    if (DecoyCritter != nullptr)
    {
        Critter* copy = DecoyCritter;
        copy->UniqueID = VorlaEngine::Random::Range(2000, 8000);
        copy->DecoyParent = this;
        // The copy moves by the same frame time as the real critter, so dt sets how many runs
        // cover the prediction span. The cap limits the work when dt is tiny, and the prediction
        // then looks less far ahead.
        const int32_t runs = std::min(int32_t(std::ceil(kPredictionSeconds / dt)), kMaxPredictionFrames);
        for (int32_t run = 1; run <= runs; ++run)
        {
            // Set again before each run, because the run before may have changed them. Clearing
            // the fire state first keeps the copy from making a fire and particles in the real
            // level.
            copy->blinkTimer = blinkTimer;
            copy->IsOiled = false;
            copy->IsOnFire = false;
            copy->Fire = nullptr;
            copy->Visible = false;
            copy->Update(curLevel);
            if (copy->BreakDecoyChecks)
            {
                CountdownToDeath = float(run - 1) * dt;
                break;
            }
        }
        // Construction subscribed the copy to the shared flick event; without this, each
        // prediction would leave one more listener there.
        copy->Unsubcribe();
        DecoyCritter = nullptr;
    }
    // Counts down by plain dt because the prediction was measured in it: each real frame uses up
    // one predicted run while the frame rate holds. The first dt already goes off in the frame of
    // the prediction.
    if (CountdownToDeath > kNoCountdown)
    {
        CountdownToDeath -= dt;
        if (CountdownToDeath <= 0.0f)
        {
            CountdownToDeath = kNoCountdown;
        }
    }
}

void Critter::EvaluateCollision(PhysObject* collider, LevelObject* collidee, Vector2)
{
    // Ignores collisions reported for another body, and a dead critter cannot die again.
    if (collider != this || Dead || collidee == nullptr)
    {
        return;
    }
    const VorlaEngine::Color black = MKHUD::cBlack;
    // Black doubles as the mark for being oiled, so a second touch of a drum adds no second
    // emitter. A decoy turns black too but gets no particles.
    if (collidee->Kind == LevelObjectKind::Oildrum &&
        !(Color.r == black.r && Color.g == black.g && Color.b == black.b && Color.a == black.a))
    {
        Color = black;
        if (!IsDecoyCritter && MKMain::ParticleManager != nullptr)
        {
            OilEmitter = MKMain::ParticleManager->CreateFX_OilAnimal(this);
            IsOiled = true;
        }
    }
    if (!Dead && collidee->Kind == LevelObjectKind::Spikes)
    {
        Kill(DeathType::Impaled, collidee);
    }
    if (!Dead && collidee->Kind == LevelObjectKind::Buzzsaw)
    {
        auto* saw = static_cast<Buzzsaw*>(collidee);
        Kill(saw->Chops ? DeathType::Shredded : DeathType::Chopped, nullptr);
        // A decoy's death is only a forecast, so it must leave no blood on the real saw.
        if (!IsDecoyCritter)
        {
            if (auto* table = reinterpret_cast<AnimationTable*>(saw->AnimationList))
            {
                // A freshly made string finds the entry, so the table matches keys by text. A saw
                // without such an animation keeps its current one but is still marked as bloodied.
                if (Animation** bloodied = table->Find(Managed::NewString(kBloodiedSawAnimation)))
                {
                    saw->AnimationCurrent = *bloodied;
                    (*bloodied)->Play();
                }
            }
            saw->Bloodied = true;
        }
    }
}

namespace
{
using Managed::ClassBuilder;
using Managed::XmlIgnoreAttribute;
using C = Critter;

// The parameter types of both delegates stand in the order in which Invoke fills its argument
// array; changing one means changing the other.
Managed::Class* const s_DeathEventHandler = Managed::ClassHolder<DeathEventHandler>::klass = Managed::RegisterDelegate(
    kGameImage, "Game", "DeathEventHandler", {Managed::TypeSlot<Critter*>(), Managed::TypeSlot<DeathType>()});
Managed::Class* const s_FlickEventHandler = Managed::ClassHolder<FlickEventHandler>::klass = Managed::RegisterDelegate(
    kGameImage, "Game", "FlickEventHandler", {Managed::TypeSlot<PhysObject*>(), Managed::TypeSlot<int32_t>()});

// Only the stored members are written to a level file; the rest is rebuilt in play.
Managed::Class* const s_Critter =
    ClassBuilder<C>(kGameImage, "Game", "Critter")
        .Parent<PhysObject>()
        .Field<&C::TimeFaded>("TimeFaded")
        .Attribute<XmlIgnoreAttribute>()
        .Field<&C::TimeBeginFading>("TimeBeginFading")
        .Attribute<XmlIgnoreAttribute>()
        .Field<&C::Dead>("Dead")
        .Attribute<XmlIgnoreAttribute>()
        .Field<&C::yCoordList>("yCoordList")
        .Attribute<XmlIgnoreAttribute>()
        .Field<&C::isGrounded>("isGrounded")
        .Attribute<XmlIgnoreAttribute>()
        .Field<&C::wasBeingDragged>("wasBeingDragged")
        .Attribute<XmlIgnoreAttribute>()
        .Field<&C::blinkTimer>("blinkTimer")
        .Attribute<XmlIgnoreAttribute>()
        .Field<&C::IsOiled>("IsOiled")
        .Attribute<XmlIgnoreAttribute>()
        .Field<&C::OilEmitter>("OilEmitter")
        .Attribute<XmlIgnoreAttribute>()
        .Field<&C::IsOnFire>("IsOnFire")
        .Attribute<XmlIgnoreAttribute>()
        .Field<&C::Fire>("Fire")
        .Attribute<XmlIgnoreAttribute>()
        .Field<&C::OnFireTimer>("OnFireTimer")
        .Attribute<XmlIgnoreAttribute>()
        .Field<&C::NavigatingSpikes>("NavigatingSpikes")
        .Attribute<XmlIgnoreAttribute>()
        .Field<&C::Player_MP>("Player_MP")
        .Attribute<XmlIgnoreAttribute>()
        .Field<&C::DecoyCritter>("DecoyCritter")
        .Attribute<XmlIgnoreAttribute>()
        .Field<&C::DecoyParent>("DecoyParent")
        .Attribute<XmlIgnoreAttribute>()
        .Field<&C::CountdownToDeath>("CountdownToDeath")
        .Attribute<XmlIgnoreAttribute>()
        .Field<&C::DecoyCheckTimer>("DecoyCheckTimer")
        .Attribute<XmlIgnoreAttribute>()
        .Field<&C::BreakDecoyChecks>("BreakDecoyChecks")
        .Attribute<XmlIgnoreAttribute>()
        .Field<&C::Vocalization>("Vocalization")
        .Attribute<XmlIgnoreAttribute>()
        .Field<&C::IsSkidding>("IsSkidding")
        .Attribute<XmlIgnoreAttribute>()
        .Field<&C::eCritterCollision>("eCritterCollision", Managed::kFieldPrivate)
        .Attribute<XmlIgnoreAttribute>()
        .Field<&C::eCritterFlick>("eCritterFlick", Managed::kFieldPrivate)
        .Attribute<XmlIgnoreAttribute>()
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texCritterHalfL", &C::texCritterHalfL)
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texCritterHalfR", &C::texCritterHalfR)
        .StaticField<Managed::ArrayOf<VorlaEngine::Texture2D*>*>("texCritterGib", &C::texCritterGib)
        .StaticField<Critter*>("CritterLastFlicked", &C::CritterLastFlicked)
        .StaticField<DeathEventHandler*>("DeathHandler", &C::DeathHandler, Managed::kFieldPrivate)
        .Method<&C::EvaluateCollision>("EvaluateCollision")
        .Method<&C::WasFlicked>("WasFlicked")
        .Method<&C::NotifyOfFall>("NotifyOfFall")
        .Method<&C::Kill>("Kill")
        .VirtualMethod<&C::Unsubcribe>("Unsubcribe")
        .Method<&C::add_DeathHandler>("add_DeathHandler")
        .Method<&C::remove_DeathHandler>("remove_DeathHandler")
        .Constructor<static_cast<void (*)(C*)>(&C::Construct)>()
        .VirtualMethod<&C::Update>("Update")
        .Register();
} // namespace
} // namespace Game
