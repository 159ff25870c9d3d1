/*
 * Takes a power-up from its appearance to its use. A Powerup is an unseen spawner: Trigger makes
 * an icon of a random kind, and Update slides the icons across the screen, credits the player
 * whose ammo touches one and marks those that have left. Collected kinds sit in the slot arrays of
 * MKIngame, which Store fills and UsePowerup empties as it launches the weapon. The first Update
 * works out where icons start, so it has to run before Trigger.
 */
#include "Game/SpriteBatch/Simulation/Powerups.h"

#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Drawing/Animation.h"
#include "Game/SpriteBatch/Particles/ExplosionFlash.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/Explosion.h"
#include "Game/SpriteBatch/Simulation/LaserBeam.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Game/SpriteBatch/Simulation/PowerupWeapons.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/XmlSerializer.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Time.h"

#include <cmath>

namespace Game
{
using Extensions::MyExtensions;

// The kind UsePowerup last read from a slot. It stays set after the launch and is None when the
// slot was empty or the player number out of range.
PowerupType Powerup::tempType = PowerupType::None;
// Null until ResetStatics runs; UsePowerup tests for that before it compares names.
Managed::String* Powerup::LaserLevelName = nullptr;

VorlaEngine::Rect PowerupSheetCell(PowerupType type)
{
    switch (type)
    {
        case PowerupType::Bomb:
            return MKIngame::rectPU_Bomb;
        case PowerupType::Fireball:
            return MKIngame::rectPU_Fireball;
        case PowerupType::Shockwave:
            return MKIngame::rectPU_Shockwave;
        case PowerupType::Oilspray:
            return MKIngame::rectPU_Oil;
        case PowerupType::WaterBalloon:
            return MKIngame::rectPU_Water;
        case PowerupType::Laser:
            return MKIngame::rectPU_Laser;
        case PowerupType::Gravity:
            return MKIngame::rectPU_Gravity;
        // None has no cell on the sheet and gives an empty rectangle.
        default:
            return VorlaEngine::Rect();
    }
}

// The part shared with the two-argument form. It picks no kind, sets no position and joins no
// level.
void PowerupChild::Construct(PowerupChild* self)
{
    LevelObject::Construct(self);
    self->SetKind(Managed::ClassOf<PowerupChild>(), LevelObjectKind::PowerupChild);
}

void PowerupChild::Construct(PowerupChild* self, VorlaEngine::Vector2 startPos)
{
    Construct(self);
    self->origin = VorlaEngine::Vector2(64.0f, 64.0f);
    // The hit area is 96 square while the picture is 128 square, so ammo can brush the drawn edge
    // without collecting the icon.
    self->BoundingRect = VorlaEngine::Rect(0.0f, 0.0f, 96.0f, 96.0f);
    self->TextureID = 56;
    self->DrawOrder = MKIngame::sortHUD;
    self->CollisionRules = CollisionRules::Intangible;
    self->IgnoreTinting = true;
    self->set_Position(startPos);
    // Each entry is equally likely, so a kind listed twice is drawn twice as often: with Bomb,
    // Bomb, Laser a Bomb comes up two times in three. The index relies on the random upper bound
    // being exclusive. An empty list gives None.
    const std::vector<Game::PowerupType>& odds = Ruleset::PowerupOdds_AvailableTypes;
    self->PowerupType =
        odds.empty() ? PowerupType::None : odds[size_t(VorlaEngine::Random::RandomRangeInt(0, int32_t(odds.size())))];
    Animation* anim = Animation::New(VorlaEngine::Rect(0.0f, 0.0f, 128.0f, 128.0f),
                                     MKMain::GetTexture(LevelStyle::Debug, 30), 1, 1, 0);
    self->AnimationCurrent = anim;
    anim->Play(true);
    self->rectDrawFrame = PowerupSheetCell(self->PowerupType);
    // Only the corner moves to the chosen cell; the frame keeps the 128 by 128 size it was made
    // with.
    anim->animationFrame.m_XMin = self->rectDrawFrame.m_XMin;
    anim->animationFrame.m_YMin = self->rectDrawFrame.m_YMin;
    // Joining the level is part of construction, so callers must not append the icon again.
    AppendToCurrentLevel(self);
}

PowerupChild* PowerupChild::New(VorlaEngine::Vector2 startPos)
{
    auto* icon = reinterpret_cast<PowerupChild*>(Managed::NewObject(Managed::ClassOf<PowerupChild>()));
    Construct(icon, startPos);
    return icon;
}

void Powerup::Construct(Powerup* self)
{
    PhysObject::Construct(self);
    self->BoundingRect = VorlaEngine::Rect();
    self->SetKind(Managed::ClassOf<Powerup>(), LevelObjectKind::Powerup);
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = MKIngame::sortSolidObjects;
    self->IsSolidObject = false;
    // Rotation is what aims the spawner: Update turns it into the direction of travel and the edge
    // where icons start.
    self->Rotatable = true;
    self->origin = VorlaEngine::Vector2(64.0f, 64.0f);
    self->Visible = false;
    // A spawner is no body: nothing flings or drops it.
    self->IsPhysical = false;
    self->Gravity = 0.0f;
    self->ActivePowerups = Managed::NewList<PowerupChild*>();
    self->Speed = kSpeed;
    self->testPassed = true;
}

// Adds one icon per call with no upper limit, so several can be crossing at once.
void Powerup::Trigger()
{
    // Update does nothing while the list is null, so it is made here if need be.
    if (ActivePowerups == nullptr)
    {
        ActivePowerups = Managed::NewList<PowerupChild*>();
    }
    ActivePowerups->Add(PowerupChild::New(InceptionPoint));
}

namespace
{
// Allows a degree of slack because radians turned into float degrees seldom land exactly on 90,
// 180 or 270. It does not wrap: 359.5 is not near 0.
bool Near(float degrees, float target)
{
    return std::fabs(degrees - target) < 1.0f;
}

// Stores the kind in the player's first free slot; with both held nothing is stored.
void Store(int32_t player, PowerupType type, VorlaEngine::Rect cell)
{
    // The number comes straight from the ammo's PlayerLastFlicked, so it has to be checked before
    // it indexes the arrays.
    if (player < 0 || player > 1)
    {
        return;
    }
    // Kind and picture cell are written together. A player with a Bomb in slot 1 who collects a
    // Laser gets it in slot 2.
    if (MKIngame::PowerupSlot1[player] == PowerupType::None)
    {
        MKIngame::PowerupSlot1[player] = type;
        MKIngame::PowerupSlot1Frame[player] = cell;
    }
    else if (MKIngame::PowerupSlot2[player] == PowerupType::None)
    {
        MKIngame::PowerupSlot2[player] = type;
        MKIngame::PowerupSlot2Frame[player] = cell;
    }
}
} // namespace

void Powerup::Update(Level* level)
{
    // Runs once, ahead of the list and level checks. A later change to Rotation or the screen area
    // does not alter the direction or the starting point.
    if (!Initialized)
    {
        rectScreen = MKMain::SCREENAREA;
        // Squared cosine and sine add up to 1, so the division below only trims rounding.
        const float length =
            std::sqrt(std::cos(Rotation) * std::cos(Rotation) + std::sin(Rotation) * std::sin(Rotation));
        vecDirection = VorlaEngine::Vector2(std::cos(Rotation) / length, std::sin(Rotation) / length);
        const float degrees = Rotation * 57.29578f;
        const VorlaEngine::Vector2 at = get_Position();
        // Icons start 64 pixels beyond the edge they travel away from and take the other
        // coordinate from the spawner. Rotation 0 moves right from x = -64, 90 degrees moves down
        // from above the top, and on a screen spanning 0 to 1280, 180 degrees moves left from x =
        // 1344.
        if (Rotation == 0.0f)
        {
            InceptionPoint = VorlaEngine::Vector2(-64.0f, at.y);
        }
        else if (Near(degrees, 90.0f))
        {
            InceptionPoint = VorlaEngine::Vector2(at.x, -64.0f);
        }
        else if (Near(degrees, 180.0f))
        {
            InceptionPoint = VorlaEngine::Vector2(rectScreen.m_XMin + rectScreen.m_Width + 64.0f, at.y);
        }
        else if (Near(degrees, 270.0f))
        {
            InceptionPoint = VorlaEngine::Vector2(at.x, rectScreen.m_YMin + rectScreen.m_Height + 64.0f);
        }
        Initialized = true;
    }
    if (ActivePowerups == nullptr || level == nullptr || level->ListAllObjects == nullptr)
    {
        return;
    }
    const float step = Speed * VorlaEngine::Time::get_deltaTime() * MKMain::GT;
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    for (int32_t k = 0; k < ActivePowerups->Count(); ++k)
    {
        PowerupChild* c = (*ActivePowerups)[k];
        if (c == nullptr)
        {
            continue;
        }
        // Stays true once set. Icons start outside the screen, so without it the leaving test at
        // the end of the loop would remove them before they arrive.
        if (!c->HasEnteredScreen && MyExtensions::Intersects(c->BoundingRect, rectScreen))
        {
            c->HasEnteredScreen = true;
        }
        c->set_Position(c->get_Position() + vecDirection * step);
        for (int32_t o = 0; o < objects->Count(); ++o)
        {
            LevelObject* r = (*objects)[o];
            // The ScheduleRemoval tests make shot and icon good for one use each: one shot cannot
            // take two overlapping icons, and an icon already marked cannot be collected.
            if (r == nullptr || r->Kind != LevelObjectKind::Ammo || r->ScheduleRemoval || c->ScheduleRemoval ||
                !MyExtensions::Intersects(r->BoundingRect, c->BoundingRect))
            {
                continue;
            }
            testPassed = true;
            crit = nullptr;
            auto* anim = static_cast<Animation*>(c->AnimationCurrent);
            // Shot and icon are used up even if Store keeps nothing because both slots are full.
            // The cell comes from the animation, and rectDrawFrame serves when there is none.
            Store(r->PlayerLastFlicked, c->PowerupType, anim != nullptr ? anim->animationFrame : c->rectDrawFrame);
            if (MKMain::ParticleManager != nullptr)
            {
                MKMain::ParticleManager->CreateFX_PowerupAcquired(c->get_Position());
            }
            ExplosionFlash* flash = ExplosionFlash::New(c->get_Position(), 0.5f);
            if (flash != nullptr)
            {
                flash->color = VorlaEngine::Color(0.0f, 1.0f, 0.0f, 1.0f);
            }
            if (MKMain::Audio != nullptr && AudioManager::sndPowerupAcquired != nullptr)
            {
                MKMain::Audio->PlaySound(AudioManager::sndPowerupAcquired);
            }
            c->ScheduleRemoval = true;
            r->ScheduleRemoval = true;
            // The icon is spent after its first hit, so the remaining objects need no test.
            break;
        }
        // Tested after the move, so an icon is marked in the very frame it leaves.
        if (c->HasEnteredScreen && !MyExtensions::Intersects(c->BoundingRect, rectScreen))
        {
            c->ScheduleRemoval = true;
        }
    }
}

void Powerup::UsePowerup(int32_t player, int32_t slot, VorlaEngine::Vector2 position, VorlaEngine::Vector2 angle)
{
    // Cleared ahead of the range test, so a bad player number leaves None and not the kind from an
    // earlier call.
    tempType = PowerupType::None;
    if (player < 0 || player > 1)
    {
        return;
    }
    // Slot 0 means the first array and any other number the second. The pointer reaches the shared
    // array itself, so the write at the end empties the real slot.
    PowerupType* slots = slot == 0 ? MKIngame::PowerupSlot1 : MKIngame::PowerupSlot2;
    tempType = slots[player];
    switch (tempType)
    {
        case PowerupType::None:
            return;
        case PowerupType::Bomb:
            puBomb::New(position, angle);
            break;
        case PowerupType::Fireball:
            puFireball::New(position, angle);
            break;
        case PowerupType::Shockwave:
            puShockwave::New(position, angle);
            break;
        case PowerupType::Oilspray:
            puOilspray::New(player);
            break;
        case PowerupType::WaterBalloon:
            puWaterBalloon::New(position, angle);
            break;
        case PowerupType::Laser:
        {
            puLaserBeam* beam = puLaserBeam::New(position, angle, false);
            const Level* level = MKIngame::LevelCurrent;
            // MaxTime is replaced only in a special level whose name equals LaserLevelName. The
            // names are compared as text, because two managed strings with the same letters can be
            // different objects.
            if (beam != nullptr && level != nullptr && level->SpecialLevel && level->Name != nullptr &&
                LaserLevelName != nullptr && Managed::ToUtf8(level->Name) == Managed::ToUtf8(LaserLevelName))
            {
                beam->MaxTime = kSpecialLaserTime;
            }
            break;
        }
        case PowerupType::Gravity:
            // Laser and gravity share one beam class; the last argument tells them apart.
            puLaserBeam::New(position, angle, true);
            break;
    }
    // Reached only after a launch, since None returned early. The stored picture cell may stay,
    // because Store recognises a free slot by its kind alone.
    slots[player] = PowerupType::None;
}

void Powerup::ResetStatics()
{
    tempType = PowerupType::None;
    // Makes a new managed string on each reset, replacing the null or older one.
    LaserLevelName = Managed::NewString(SessionTexts::kNameLaser);
}

namespace
{
using Managed::ClassBuilder;
using Managed::XmlIgnoreAttribute;

const GameStaticsReset s_PowerupReset(&Powerup::ResetStatics);

// All the instance fields listed here are marked XmlIgnore, so none of this state is read from
// XML: Construct sets the defaults and the first Update derives direction and start from the
// spawner's position and Rotation.
Managed::Class* const s_Powerup = ClassBuilder<Powerup>(kGameImage, "Game", "Powerup")
                                      .Parent<PhysObject>()
                                      .Field<&Powerup::ActivePowerups>("ActivePowerups")
                                      .Attribute<XmlIgnoreAttribute>()
                                      .Field<&Powerup::Initialized>("Initialized")
                                      .Attribute<XmlIgnoreAttribute>()
                                      .Field<&Powerup::rectScreen>("rectScreen")
                                      .Attribute<XmlIgnoreAttribute>()
                                      .Field<&Powerup::Speed>("Speed")
                                      .Attribute<XmlIgnoreAttribute>()
                                      .Field<&Powerup::vecDirection>("vecDirection")
                                      .Attribute<XmlIgnoreAttribute>()
                                      .Field<&Powerup::testPassed>("testPassed")
                                      .Attribute<XmlIgnoreAttribute>()
                                      .Field<&Powerup::InceptionPoint>("InceptionPoint")
                                      .Attribute<XmlIgnoreAttribute>()
                                      .Field<&Powerup::crit>("crit")
                                      .Attribute<XmlIgnoreAttribute>()
                                      .StaticField<Managed::String*>("LaserLevelName", &Powerup::LaserLevelName)
                                      .Constructor<&Powerup::Construct>()
                                      .Constructor<&Powerup::ConstructEditor>()
                                      .VirtualMethod<&Powerup::Update>("Update")
                                      .Method<&Powerup::Trigger>("Trigger")
                                      .Method<&Powerup::UsePowerup>("UsePowerup")
                                      .Register();

// The cast picks the one-argument Construct, as the bare name would be ambiguous between the two
// overloads.
Managed::Class* const s_PowerupChild =
    ClassBuilder<PowerupChild>(kGameImage, "Game", "PowerupChild")
        .Parent<LevelObject>()
        .Field<&PowerupChild::HasEnteredScreen>("HasEnteredScreen")
        .Field<&PowerupChild::PowerupType>("PowerupType")
        .Field<&PowerupChild::rectDrawFrame>("rectDrawFrame")
        .Constructor<static_cast<void (*)(PowerupChild*)>(&PowerupChild::Construct)>()
        .VirtualMethod<&PowerupChild::Update>("Update")
        .Register();
} // namespace
} // namespace Game
