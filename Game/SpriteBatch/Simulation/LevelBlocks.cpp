/*
 * Builds the level's fixed blocks and traps and drives the ones that move in place. A Construct
 * first runs its base type's Construct, then writes its own kind and settings over those defaults.
 * Per-frame motion lives in Update, where frame time scaled by MKMain::GT advances a phase that
 * becomes an offset or an angle. A saw needs LegacyActivate before Update, because that is where
 * its current animation is chosen. State shared with the rest of the game, such as the current
 * level and the particle manager, is reached through MKIngame and MKMain. The constants at the end
 * register the types with the managed class system.
 */
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"

#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Drawing/Animation.h"
#include "Game/SpriteBatch/Drawing/AnimationNames.h"
#include "Game/SpriteBatch/Particles/ExplosionFlash.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/Fire.h"
#include "Game/SpriteBatch/Simulation/FluidManager.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/XmlSerializer.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Time.h"

#include <cmath>

namespace Game
{
using S = MKIngame;

void ColorFromPalette(LevelObject* self)
{
    Managed::List<VorlaEngine::Color>* palette = MKIngame::ColorList;
    // ColorIndex is signed, so both ends are tested: with 8 palette entries, 0 to 7 pick a colour,
    // while -1 or 8 leave Color alone. The null test covers a call made before the palette exists.
    if (palette != nullptr && self->ColorIndex >= 0 && self->ColorIndex < palette->Count())
    {
        self->Color = (*palette)[self->ColorIndex];
    }
}

void LevelSolidObject::Construct(LevelSolidObject* self)
{
    LevelObject::Construct(self);
    self->BoundingRect = VorlaEngine::Rect();
    self->SetKind(Managed::ClassOf<LevelSolidObject>(), LevelObjectKind::LevelSolidObject);
    self->CollisionRules = CollisionRules::Solid;
    self->DrawOrder = S::sortSolidObjects;
    self->IsSolidObject = true;
}

void LevelBreakableObject::Construct(LevelBreakableObject* self)
{
    // The parent is LevelObject, not LevelSolidObject, so the solid settings are written out again
    // here. A change to LevelSolidObject::Construct does not reach breakable blocks.
    LevelObject::Construct(self);
    self->BoundingRect = VorlaEngine::Rect();
    self->SetKind(Managed::ClassOf<LevelBreakableObject>(), LevelObjectKind::LevelBreakableObject);
    self->CollisionRules = CollisionRules::Solid;
    self->DrawOrder = S::sortSolidObjects;
    self->IsSolidObject = true;
}

void Bullseye::Construct(Bullseye* self)
{
    LevelObject::Construct(self);
    self->BoundingRect = VorlaEngine::Rect();
    self->SetKind(Managed::ClassOf<Bullseye>(), LevelObjectKind::Bullseye);
    // CollisionRules and IsSolidObject are separate settings: a bullseye is Intangible to
    // collisions and still carries the solid flag set below.
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = S::sortSolidObjects;
    self->IsSolidObject = true;
    self->Toggleable = true;
}

void InfoPoint::Construct(InfoPoint* self)
{
    LevelObject::Construct(self);
    self->BoundingRect = VorlaEngine::Rect();
    self->SetKind(Managed::ClassOf<InfoPoint>(), LevelObjectKind::InfoPoint);
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = S::sortSolidObjects;
    self->DrawOrderOverride = S::sortInfoPoints;
    self->origin = VorlaEngine::Vector2(64, 64);
    self->IgnoreTinting = true;
    self->Message = Managed::NewString("");
}

void Spikes::Construct(Spikes* self)
{
    // The base form runs first because it writes its own kind, the Solid rule and a draw order.
    // The lines below replace those, while IsSolidObject stays true from the base.
    LevelSolidObject::Construct(self);
    self->SetKind(Managed::ClassOf<Spikes>(), LevelObjectKind::Spikes);
    self->CollisionRules = CollisionRules::Spikes;
    self->DrawOrder = S::sortSolidItems;
    self->DrawOrderOverride = S::sortSolidObjectsBackground;
    self->Normal = VorlaEngine::Vector2(0, -1);
}

void Buzzsaw::Construct(Buzzsaw* self)
{
    LevelSolidObject::Construct(self);
    self->SetKind(Managed::ClassOf<Buzzsaw>(), LevelObjectKind::Buzzsaw);
    self->CollisionRules = CollisionRules::Buzzsaw;
    self->DrawOrder = S::sortSolidItems;
    // Radius and origin both follow Scale as it stands now: a scale of 0.5 gives a radius of 24
    // and an origin of (32, 32). Changing Scale later does not update either one.
    self->Radius = kRadius * self->Scale;
    self->origin = VorlaEngine::Vector2(64, 64) * self->Scale;
    self->AnimationFrame = VorlaEngine::Rect(0, 0, 128, 128);
    // Saws start at a random turn, from the shell's pre-drawn numbers while it runs.
    float turn = 0.0f;
    if (!MKMain::TakeRandomValue(turn))
    {
        turn = VorlaEngine::Random::get_value();
    }
    // Turns a fraction of a full circle into radians: 0.25 becomes 90 degrees, about 1.571.
    self->Rotation = turn * 360.0f * 0.017453292f;
    // Only the dictionary entry is made here. AnimationCurrent is not set, and LegacyActivate
    // later replaces this 48-rate animation with one at 16.
    self->AnimationList->Set(
        Managed::NewString(AnimationNames::kSawSpin),
        Animation::New(self->AnimationFrame, MKMain::GetTexture(LevelStyle::Debug, self->TextureID), 48, 4, 0));
}

void Livewire::Construct(Livewire* self)
{
    LevelObject::Construct(self);
    self->BoundingRect = VorlaEngine::Rect();
    self->SetKind(Managed::ClassOf<Livewire>(), LevelObjectKind::Livewire);
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = S::sortSolidItems;
    self->origin = VorlaEngine::Vector2(16, 0);
    self->Toggleable = true;
}

namespace
{
// Radians per degree, the same factor that Buzzsaw::Construct spells out because it stands above
// this declaration.
constexpr float kDegToRad = 0.017453292f;

float FrameTime()
{
    return VorlaEngine::Time::get_deltaTime();
}

Animation* NewSawAnimation(LevelObject* saw, int32_t framerate, int32_t row)
{
    // Takes the frame rectangle and texture from the saw as they are at the call, so
    // AnimationFrame and TextureID must be set beforehand.
    return Animation::New(saw->AnimationFrame, MKMain::GetTexture(LevelStyle::Debug, saw->TextureID), framerate, 4,
                          row);
}
} // namespace

void LevelBreakableObject::Destroy()
{
    Level* level = MKIngame::LevelCurrent;
    if (MKMain::ParticleManager != nullptr && level != nullptr)
    {
        MKMain::ParticleManager->CreateFX_BrokenWall(position, level->LevelStyle);
    }
    // Drops the mask that was made while the block still stood.
    MKIngame::texLight_Mask = nullptr;
    // The rule changes before the fire and fluid calls below, so both run with the block already
    // intangible. Moved after them, they would still find a Solid block in place.
    CollisionRules = CollisionRules::Intangible;
    FireManager::CheckForSolidObjects(this);
    if (MKIngame::HasFluids)
    {
        FluidManager::UpdatePermissibleFluidCells();
    }
}

void InfoPoint::Update(Level*)
{
    // A zero originalPosition means the rest position has not been captured yet. It has to be
    // taken before the first offset is applied, since set_Position below overwrites position every
    // frame.
    if (originalPosition == VorlaEngine::Vector2(0, 0))
    {
        originalPosition = position;
    }
    // The phase grows by 115 degrees per scaled second, so a full bob lasts about 3.1 seconds when
    // GT is 1. At 90 degrees the offset is +24, at 270 it is -24.
    timer += FrameTime() * 115.0f * MKMain::GT;
    positionModifier.y = std::sin(timer * kDegToRad) * 24.0f;
    // The wrap comes after the sine is taken, so a phase of 361 still gives its own small offset
    // this frame and the next frame counts up from 0.
    if (timer >= 360.0f)
    {
        timer = 0.0f;
    }
    // The offset is added to the stored rest position rather than to the current one, so offsets
    // do not pile up from frame to frame.
    set_Position(originalPosition + positionModifier);
}

void InfoPoint::LegacyActivate(Level*)
{
    // Repeats the origin from Construct, so a different value set between construction and
    // activation does not last.
    origin = VorlaEngine::Vector2(64, 64);
}

void Spikes::Update(Level*)
{
    // The new height of 32 no longer matches the test, so the cut happens once. A strip with its
    // top at 100 goes from 100-164 to 132-164: the lower edge stays put. Strips of other heights
    // are left as they are.
    if (BoundingRect.m_Height == 64.0f)
    {
        BoundingRect.m_Height = 32.0f;
        BoundingRect.m_YMin += 32.0f;
    }
}

void Buzzsaw::LegacyActivate(Level*)
{
    IsPhysical = false;
    AnimationFrame = VorlaEngine::Rect(0, 0, 128, 128);
    // A fresh dictionary discards the entry made by Construct, whose animation was built from the
    // TextureID held at that time. The frame rectangle is set first because NewSawAnimation reads
    // it.
    if (AnimationList->Count() > 0)
    {
        AnimationList = Managed::NewDictionary<Managed::String*, Animation*>();
    }
    Animation* spin = NewSawAnimation(this, 16, 0);
    AnimationList->Set(Managed::NewString(AnimationNames::kSawSpin), spin);
    AnimationList->Set(Managed::NewString(AnimationNames::kSawBloodied), NewSawAnimation(this, 16, 128));
    // The spin animation becomes the current one, which Update then advances. The bloodied one is
    // only stored under its name, to be picked by a later change of AnimationCurrent.
    AnimationCurrent = spin;
    spin->frameTimer = 0.0f;
    spin->Active = true;
    Rotation = float(VorlaEngine::Random::RandomRangeInt(0, 360)) * kDegToRad;
}

void Buzzsaw::Update(Level*)
{
    // Null until something selects an animation, as Construct does not. The cast relies on
    // AnimationCurrent holding an Animation, which is what LegacyActivate stores.
    if (AnimationCurrent != nullptr)
    {
        reinterpret_cast<Animation*>(AnimationCurrent)->Update();
    }
}

void Livewire::LegacyActivate(Level*)
{
    // eWireButton ties joining to leaving: Unsubcribe hands back the same field, so it must not be
    // overwritten in between.
    GameEvents::JoinButtonEvent(this, eWireButton);
}

void Livewire::Unsubcribe()
{
    GameEvents::LeaveButtonEvent(eWireButton);
}

void Livewire::Update(Level*)
{
    // EventSubscribed doubles as the wire's one-time set-up flag.
    if (!EventSubscribed)
    {
        // The lower end of the hanging wire, taken once on the first update. Flashes keep
        // appearing there even if position changes afterwards.
        vecFlashPos = VorlaEngine::Vector2(position.x, position.y + BoundingRect.m_Height);
        EventSubscribed = true;
    }
    period += FrameTime() * MKMain::GT;
    // The swing reaches 0.25 radians, about 14.3 degrees, to either side, and one full swing takes
    // about 6.28 scaled seconds. It is computed before Enabled is tested, so a switched-off wire
    // keeps moving.
    Rotation = std::sin(period) * 0.25f;
    // The angle is compared in degrees. It stays under 0.25 while period is within about 0.017 of
    // a multiple of pi, so sparks come in a short burst at each pass through the middle, once per
    // frame for as long as the test holds.
    if (std::fabs(Rotation * 57.29578f) < 0.25f && Enabled)
    {
        if (MKMain::ParticleManager != nullptr)
        {
            MKMain::ParticleManager->CreateFX_Sparks(this);
        }
        if (MKMain::Audio != nullptr)
        {
            MKMain::Audio->PlaySound(AudioManager::sndLiveWireSparks);
        }
        ExplosionFlash* spark = ExplosionFlash::New(vecFlashPos, 0.1f);
        spark->set_Color(MKHUD::cOrange);
        flash = spark;
    }
}

void Livewire::OnButtonClick(Button* button, ButtonAlert)
{
    // The handler can be told of buttons other than its own, so the sender's UniqueID must equal
    // this wire's Activator before anything toggles.
    if (button != nullptr && reinterpret_cast<LevelObject*>(button)->UniqueID == Activator)
    {
        Enabled = !Enabled;
    }
}

void Glass::Construct(Glass* self)
{
    // Sets nothing but its kind, so the rectangle, collision rule and draw order are whatever
    // LevelObject::Construct gives. UtilityBox and LightSource do the same.
    LevelObject::Construct(self);
    self->SetKind(Managed::ClassOf<Glass>(), LevelObjectKind::Glass);
}

void UtilityBox::Construct(UtilityBox* self)
{
    LevelObject::Construct(self);
    self->SetKind(Managed::ClassOf<UtilityBox>(), LevelObjectKind::UtilityBox);
}

void LightSource::Construct(LightSource* self)
{
    LevelObject::Construct(self);
    self->SetKind(Managed::ClassOf<LightSource>(), LevelObjectKind::LightSource);
}

namespace
{
using Managed::ClassBuilder;
using Managed::XmlIgnoreAttribute;

// These constants exist for their initialisers, which do the registering at program start. Within
// this file they run from top to bottom, so LevelSolidObject comes before Spikes and Buzzsaw,
// which name it as their parent.
Managed::Class* const s_LevelSolidObject = ClassBuilder<LevelSolidObject>(kGameImage, "Game", "LevelSolidObject")
                                               .Parent<LevelObject>()
                                               .Constructor<&LevelSolidObject::Construct>()
                                               .Constructor<&LevelSolidObject::ConstructEditor>()
                                               .Register();

Managed::Class* const s_LevelBreakableObject =
    ClassBuilder<LevelBreakableObject>(kGameImage, "Game", "LevelBreakableObject")
        .Parent<LevelObject>()
        .Constructor<&LevelBreakableObject::Construct>()
        .Constructor<&LevelBreakableObject::ConstructEditor>()
        .VirtualMethod<&LevelBreakableObject::Destroy>("Destroy")
        .Register();

Managed::Class* const s_Bullseye = ClassBuilder<Bullseye>(kGameImage, "Game", "Bullseye")
                                       .Parent<LevelObject>()
                                       .Constructor<&Bullseye::Construct>()
                                       .Constructor<&Bullseye::ConstructEditor>()
                                       .Register();

// An Attribute call applies to the Field just before it. Message is therefore kept in the level's
// XML, while the bob state and Open are left out.
Managed::Class* const s_InfoPoint = ClassBuilder<InfoPoint>(kGameImage, "Game", "InfoPoint")
                                        .Parent<LevelObject>()
                                        .Field<&InfoPoint::Message>("Message")
                                        .Field<&InfoPoint::positionModifier>("positionModifier")
                                        .Attribute<XmlIgnoreAttribute>()
                                        .Field<&InfoPoint::originalPosition>("originalPosition")
                                        .Attribute<XmlIgnoreAttribute>()
                                        .Field<&InfoPoint::timer>("timer")
                                        .Attribute<XmlIgnoreAttribute>()
                                        .Field<&InfoPoint::Open>("Open")
                                        .Attribute<XmlIgnoreAttribute>()
                                        .Constructor<&InfoPoint::Construct>()
                                        .Constructor<&InfoPoint::ConstructEditor>()
                                        .VirtualMethod<&InfoPoint::Update>("Update")
                                        .VirtualMethod<&InfoPoint::LegacyActivate>("LegacyActivate")
                                        .Register();

Managed::Class* const s_Spikes = ClassBuilder<Spikes>(kGameImage, "Game", "Spikes")
                                     .Parent<LevelSolidObject>()
                                     .Field<&Spikes::Normal>("Normal")
                                     .Constructor<&Spikes::Construct>()
                                     .Constructor<&Spikes::ConstructEditor>()
                                     .VirtualMethod<&Spikes::Update>("Update")
                                     .Register();

Managed::Class* const s_Buzzsaw = ClassBuilder<Buzzsaw>(kGameImage, "Game", "Buzzsaw")
                                      .Parent<LevelSolidObject>()
                                      .Field<&Buzzsaw::Radius>("Radius")
                                      .Field<&Buzzsaw::Chops>("Chops")
                                      .Field<&Buzzsaw::Bloodied>("Bloodied")
                                      .Attribute<XmlIgnoreAttribute>()
                                      .Constructor<&Buzzsaw::Construct>()
                                      .Constructor<&Buzzsaw::ConstructEditor>()
                                      .VirtualMethod<&Buzzsaw::LegacyActivate>("LegacyActivate")
                                      .VirtualMethod<&Buzzsaw::Update>("Update")
                                      .Register();

// The wire's own fields are registered as private, and OnButtonClick as a plain method beside the
// virtual ones.
Managed::Class* const s_Livewire = ClassBuilder<Livewire>(kGameImage, "Game", "Livewire")
                                       .Parent<LevelObject>()
                                       .Field<&Livewire::period>("period", Managed::kFieldPrivate)
                                       .Field<&Livewire::eWireButton>("eWireButton", Managed::kFieldPrivate)
                                       .Field<&Livewire::flash>("flash", Managed::kFieldPrivate)
                                       .Field<&Livewire::vecFlashPos>("vecFlashPos", Managed::kFieldPrivate)
                                       .Constructor<&Livewire::Construct>()
                                       .Constructor<&Livewire::ConstructEditor>()
                                       .VirtualMethod<&Livewire::LegacyActivate>("LegacyActivate")
                                       .VirtualMethod<&Livewire::Unsubcribe>("Unsubcribe")
                                       .VirtualMethod<&Livewire::Update>("Update")
                                       .Method<&Livewire::OnButtonClick>("OnButtonClick")
                                       .Register();

Managed::Class* const s_Glass =
    ClassBuilder<Glass>(kGameImage, "Game", "Glass").Parent<LevelObject>().Constructor<&Glass::Construct>().Register();

Managed::Class* const s_UtilityBox = ClassBuilder<UtilityBox>(kGameImage, "Game", "UtilityBox")
                                         .Parent<LevelObject>()
                                         .Constructor<&UtilityBox::Construct>()
                                         .Register();

Managed::Class* const s_LightSource = ClassBuilder<LightSource>(kGameImage, "Game", "LightSource")
                                          .Parent<LevelObject>()
                                          .Field<&LightSource::IsOrb>("IsOrb")
                                          .Constructor<&LightSource::Construct>()
                                          .Register();
} // namespace
} // namespace Game
