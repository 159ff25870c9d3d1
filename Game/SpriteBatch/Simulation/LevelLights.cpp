/*
 * Drives two kinds of light effect in a level, a glow whose opacity drifts between random levels
 * and a wrapper that runs a particle emitter as a level object, and holds the settings of a global
 * light. The full constructors of the glow and the wrapper add the new object to the current level
 * themselves, and from then on Update carries it forward. The wrapper asks for its own removal
 * once its emitter has run out, and it also computes the angle and strength of a particle's glow.
 * The static objects at the end register these types by name with the managed class system.
 */
#include "Game/SpriteBatch/Simulation/LevelLights.h"

#include "Game/SpriteBatch/Particles/Particle.h"
#include "Game/SpriteBatch/Particles/ParticleEmitter.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/RecordsContext.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Time.h"

#include <cmath>

namespace Game
{
using VorlaEngine::Vector2;

namespace
{
// Glow levels are drawn in steps of 1/1024.
constexpr float kLevelSteps = 1024.0f;
} // namespace

void LightGlow::Construct(LightGlow* self)
{
    LevelObject::Construct(self);
    // Follows the base constructor, so the kind set here is the one that stays.
    self->SetKind(Managed::ClassOf<LightGlow>(), LevelObjectKind::LightGlow);
    self->Period = 0.5f;
    self->Max = 1.0f;
}

void LightGlow::Construct(LightGlow* self, Vector2 position, float scale, VorlaEngine::Color color, float period,
                          float min, float max)
{
    Construct(self);
    self->BoundingRect = VorlaEngine::Rect(0, 0, 128, 128);
    self->TextureID = 0;
    self->CollisionRules = CollisionRules::Intangible;
    // Half of 128 x 128, the middle of the rectangle set above.
    self->origin = Vector2(64, 64);
    self->set_Position(position);
    self->Scale = scale;
    self->Color = color;
    self->Period = period;
    self->Min = min;
    self->Max = max;
    // Because the timer starts full, the first Update replaces this value with the goal, so the
    // first Alpha it computes equals max.
    self->current = min;
    self->goal = max;
    // The first frame starts a new drift at once.
    self->timer = period;
    self->Visible = true;
    self->Enabled = true;
    // Comes last, so the level receives a glow whose fields are all set. The parameterless form
    // does not add the object to a level.
    AppendToCurrentLevel(self);
}

LightGlow* LightGlow::New(Vector2 position, float scale, VorlaEngine::Color color, float period, float min, float max)
{
    auto* glow = reinterpret_cast<LightGlow*>(Managed::NewObject(Managed::ClassOf<LightGlow>()));
    Construct(glow, position, scale, color, period, min, max);
    return glow;
}

void LightGlow::Update(Level*)
{
    // A glow with a parent copies its Enabled on every update, so setting Enabled on the glow
    // itself does not last. Without a parent the glow keeps its own value.
    if (Parent != nullptr)
    {
        Enabled = Parent->Enabled;
    }
    // Engine time: the glows keep drifting while the session slows the game.
    timer += VorlaEngine::Time::get_deltaTime();
    if (timer >= Period)
    {
        timer = 0.0f;
        // The new drift sets off from the level the last one was heading for, which avoids a jump
        // in Alpha. Time beyond the period is dropped, not carried over.
        current = goal;
        // The limits are cut to whole steps: Min 0.25 and Max 0.5 give 256 and 512, and a drawn
        // 384 becomes a goal of 0.375.
        const int32_t low = int32_t(Min * kLevelSteps);
        const int32_t high = int32_t(Max * kLevelSteps);
        goal = float(VorlaEngine::Random::Range(low, high)) / kLevelSteps;
    }
    // A period of 0 would divide by zero; such a glow simply sits at its goal.
    const float t = Period > 0.0f ? timer / Period : 1.0f;
    // Linear blend: from 0.2 towards 0.6 with timer 0.125 and Period 0.5, t is 0.25 and Alpha 0.3.
    Alpha = current + (goal - current) * t;
}

void SmokeEmitter::Construct(SmokeEmitter* self)
{
    self->TimerGlowLife = 0.5f;
    self->TimerGlowFadeout = 0.5f;
    LevelObject::Construct(self);
    self->SetKind(Managed::ClassOf<SmokeEmitter>(), LevelObjectKind::SmokeEmitter);
}

void SmokeEmitter::Construct(SmokeEmitter* self, ParticleEmitter* emitter, VorlaEngine::Texture2D* basetex,
                             VorlaEngine::Texture2D* matte, bool foreground)
{
    Construct(self);
    self->Visible = false;
    self->CollisionRules = CollisionRules::Intangible;
    self->Emitter = emitter;
    // An emitter is optional here; Update and CalcGlowRotation both check for null.
    if (emitter != nullptr)
    {
        emitter->Level = RecordsContextInUse().LevelInPlay();
    }
    self->TextureBase = basetex;
    self->TextureMatte = matte;
    // The drawing puts emitters with Enabled set in its foreground pass.
    self->Enabled = foreground;
    AppendToCurrentLevel(self);
}

SmokeEmitter* SmokeEmitter::New(ParticleEmitter* emitter, VorlaEngine::Texture2D* basetex,
                                VorlaEngine::Texture2D* matte, bool foreground)
{
    auto* smoke = reinterpret_cast<SmokeEmitter*>(Managed::NewObject(Managed::ClassOf<SmokeEmitter>()));
    Construct(smoke, emitter, basetex, matte, foreground);
    return smoke;
}

// Runs whatever Enabled says, since that flag holds the drawing pass here and does not switch the
// emitter.
void SmokeEmitter::Update(Level*)
{
    if (Emitter == nullptr)
    {
        return;
    }
    Emitter->Update();
    // Both conditions are needed: an emitter marked for removal keeps updating until its last
    // particle is gone, so smoke already in the air is not cut off. Clearing Emitter makes later
    // calls return early.
    if (Emitter->ScheduleRemoval && Emitter->TotalParticles == 0)
    {
        Emitter = nullptr;
        ScheduleRemoval = true;
    }
}

// Angle in radians from the particle's offset to the emitter's position, or to a default Vector2
// once the emitter is gone. The result also stays in f, which CalcGlowFade overwrites, so callers
// should use the returned value.
float SmokeEmitter::CalcGlowRotation(Particle* p)
{
    f = 0.0f;
    const Vector2 source = Emitter != nullptr ? Emitter->ePosition : Vector2();
    const Vector2 d = source - p->Position;
    // The left name is the field; before the :: the same name can only mean the enum.
    if (GlowRotation == GlowRotation::RotateAwayFromSource)
    {
        test = Vector2(-d.x, d.y);
        // Only x changes sign: an offset of (3, 0) gives pi here and 0 in the other branch.
        f = std::atan2(d.y, -d.x);
    }
    else
    {
        f = std::atan2(d.y, d.x);
    }
    return f;
}

// Full strength up to TimerGlowLife, then a linear fall to zero over TimerGlowFadeout. With both
// at 0.5, a LifeInSeconds of 0.75 gives 0.5, and 1.0 or more gives 0.
float SmokeEmitter::CalcGlowFade(Particle* p)
{
    if (p->LifeInSeconds <= TimerGlowLife)
    {
        f = 1.0f;
    }
    else
    {
        f = 1.0f - VorlaEngine::Mathf::Clamp((p->LifeInSeconds - TimerGlowLife) / TimerGlowFadeout, 0.0f, 1.0f);
    }
    return f;
}

void LightGlobal::Construct(LightGlobal* self)
{
    self->weight = 0.0f;
    self->IncludeLevelSolidObjects = false;
}

void LightGlobal::Construct(LightGlobal* self, VorlaEngine::Vector3 direction, VorlaEngine::Color, VorlaEngine::Color)
{
    self->Direction = direction;
}

void LightGlobal::Construct(LightGlobal* self, VorlaEngine::Color, float w, bool includeLSOs)
{
    self->weight = w;
    self->IncludeLevelSolidObjects = includeLSOs;
}

float LightGlobal::get_Weight() const
{
    // The stored weight is kept as given and limited only on reading, so 1.5 reads as 1.
    return VorlaEngine::Mathf::Clamp(weight, 0.0f, 1.0f);
}

namespace
{
using Managed::ClassBuilder;
using Managed::kFieldPrivate;
using LG = LightGlow;
using SE = SmokeEmitter;
using GL = LightGlobal;

// Registration takes the address of each enum value, so the values need storage that lasts as long
// as the program.
GlowRotation s_GlowRotations[] = {GlowRotation::TowardsSource, GlowRotation::RotateAwayFromSource};
constexpr uint32_t kMember = Managed::kFieldPublic | Managed::kFieldLiteral;

// Registration happens as a side effect of initialising these statics, which run from top to
// bottom within this source, so the enum is registered before the class with a field of its type.
Managed::Class* const s_GlowRotation =
    ClassBuilder<GlowRotation>(kGameImage, "Game", "GlowRotation")
        .StaticField<GlowRotation>("TowardsSource", &s_GlowRotations[0], kMember)
        .StaticField<GlowRotation>("RotateAwayFromSource", &s_GlowRotations[1], kMember)
        .Register();

// Construct is overloaded, so each static_cast picks the signature to register; a changed
// parameter list must be changed here too.
Managed::Class* const s_LightGlow =
    ClassBuilder<LG>(kGameImage, "Game", "LightGlow")
        .Parent<LevelObject>()
        .Field<&LG::Parent>("Parent")
        .Field<&LG::Period>("Period")
        .Field<&LG::Min>("Min")
        .Field<&LG::Max>("Max")
        .Field<&LG::timer>("timer", kFieldPrivate)
        .Field<&LG::current>("current", kFieldPrivate)
        .Field<&LG::goal>("goal", kFieldPrivate)
        .Constructor<static_cast<void (*)(LG*)>(&LG::Construct)>()
        .Constructor<static_cast<void (*)(LG*, Vector2, float, VorlaEngine::Color, float, float, float)>(
            &LG::Construct)>()
        .VirtualMethod<&LG::Update>("Update")
        .Register();

Managed::Class* const s_SmokeEmitter =
    ClassBuilder<SE>(kGameImage, "Game", "SmokeEmitter")
        .Parent<LevelObject>()
        .Field<&SE::Emitter>("Emitter")
        .Field<&SE::TextureBase>("TextureBase")
        .Field<&SE::TextureMatte>("TextureMatte")
        .Field<&SE::TextureOverlay>("TextureOverlay")
        .Field<&SE::TextureGlow>("TextureGlow")
        .Field<&SE::Foreground>("Foreground")
        .Field<&SE::TimerGlowLife>("TimerGlowLife")
        .Field<&SE::TimerGlowFadeout>("TimerGlowFadeout")
        .Field<&SE::GlowRotation>("GlowRotation")
        .Field<&SE::f>("f", kFieldPrivate)
        .Field<&SE::test>("test", kFieldPrivate)
        .Constructor<static_cast<void (*)(SE*)>(&SE::Construct)>()
        .Constructor<static_cast<void (*)(SE*, ParticleEmitter*, VorlaEngine::Texture2D*, VorlaEngine::Texture2D*,
                                          bool)>(&SE::Construct)>()
        .VirtualMethod<&SE::Update>("Update")
        .Method<&SE::CalcGlowRotation>("CalcGlowRotation")
        .Method<&SE::CalcGlowFade>("CalcGlowFade")
        .Register();

// Registered without a parent class, unlike the two above: this is a plain settings object, not a
// level object.
Managed::Class* const s_LightGlobal =
    ClassBuilder<GL>(kGameImage, "Game", "LightGlobal")
        .Field<&GL::Direction>("Direction")
        .Field<&GL::Ambient>("Ambient")
        .Field<&GL::Diffuse>("Diffuse")
        .Field<&GL::Tint>("Tint")
        .Field<&GL::IncludeLevelSolidObjects>("IncludeLevelSolidObjects")
        .Field<&GL::weight>("weight", kFieldPrivate)
        .Constructor<static_cast<void (*)(GL*)>(&GL::Construct)>()
        .Constructor<static_cast<void (*)(GL*, VorlaEngine::Vector3, VorlaEngine::Color, VorlaEngine::Color)>(
            &GL::Construct)>()
        .Constructor<static_cast<void (*)(GL*, VorlaEngine::Color, float, bool)>(&GL::Construct)>()
        .Method<&GL::get_Weight>("get_Weight")
        .Method<&GL::set_Weight>("set_Weight")
        .Register();
} // namespace
} // namespace Game
