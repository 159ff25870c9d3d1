// The level's switches and what they drive in place, and the objects that move bodies without harm:
// pressure buttons, button lights and their halos, coloured blocks, fans with their air streams and
// springs.
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Drawing/Animation.h"
#include "Game/SpriteBatch/Drawing/AnimationNames.h"
#include "Game/SpriteBatch/Particles/ParticleEmitter.h"
#include "Game/SpriteBatch/Particles/ParticleManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/Bubble.h"
#include "Game/SpriteBatch/Simulation/FluidManager.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Time.h"

#include <cmath>
#include <numbers>

namespace Game
{
using Extensions::MyExtensions;
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

namespace
{
// Pi divided by 180. Rotation is kept in radians, so values written in degrees are multiplied by
// this: 90 becomes about 1.5708.
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

// Movement and timers in these devices go through this value, so MKMain::GT slows or stops them
// together: with GT at 0.5 a frame of 0.02 seconds counts as 0.01, and with 0 nothing advances.
float GameFrameTime()
{
    return VorlaEngine::Time::get_deltaTime() * MKMain::GT;
}

// Zero counts as positive, so the result is never 0. Code that has to leave an axis alone must
// therefore test the direction itself.
float Sign(float v)
{
    return v < 0.0f ? -1.0f : 1.0f;
}

// The comparison is exact and ignores alpha. Black serves as the mark for a colour not set yet, so
// a light that is deliberately black in both states is treated as unset.
bool IsBlack(const VorlaEngine::Color& c)
{
    return c.r == 0.0f && c.g == 0.0f && c.b == 0.0f;
}

void PlayClick()
{
    if (MKMain::Audio != nullptr)
    {
        MKMain::Audio->PlaySound(AudioManager::sndButtonClickPressure, 0.5f);
    }
}

// The IsPhysical flag says nothing about the class, so this test is what justifies the later cast
// to PhysObject.
bool IsBody(const LevelObject* obj)
{
    return Managed::IsInstanceOf(obj, Managed::ClassOf<PhysObject>());
}
} // namespace

// Moves the button towards goal along its axis, with sense 1 for pressing and -1 for returning,
// and stops it exactly there. With Axis (0, 1) and a frame of 0.02 seconds it moves 6.4: from y
// 118 with the goal at 120 it would reach 124.4, so it is set to 120.
void Button::Step(Vector2 goal, float sense)
{
    const Vector2 axis = Axis * sense;
    Vector2 next = position + moveAmount * (sense * GameFrameTime());
    // Only the axis components that really move are tested, so a crumb of the other axis never snaps.
    const bool passedX = (axis.x > 0.2f && next.x > goal.x) || (axis.x < -0.2f && next.x < goal.x);
    // Passing the goal on one axis is enough, and then both coordinates are taken from it.
    const bool passedY = (axis.y > 0.2f && next.y > goal.y) || (axis.y < -0.2f && next.y < goal.y);
    if (passedX || passedY)
    {
        // Landing exactly on the goal matters because Update compares position with
        // defaultPosition for equality to decide when the button goes down or is up again.
        next = goal;
    }
    set_Position(next);
}

// Each call works out the axis, fills in the resting and pushed places the first time, looks for
// bodies on the button, moves it and puts the rectangle back. Down is raised as the button leaves
// its resting place and Up when it returns there.
void Button::Update(Level* level)
{
    // With Rotation 0 the angle is -90 degrees, the cosine is about 0 and the sine -1, so the
    // negated axis is (0, 1) and the button is pushed downwards. A rotation of 90 degrees gives
    // (-1, 0).
    const float angle = Rotation - std::numbers::pi_v<float> * 0.5f;
    Axis = -Vector2(std::cos(angle), std::sin(angle));
    if (Axis.magnitude() > 1.0f)
    {
        // Rounding can leave the length slightly above 1, which would make the button travel a
        // little too fast and too far.
        Axis = Axis.normalized();
    }
    // The trigonometry leaves crumbs where an axis should be exactly 0.
    Axis.x = std::fabs(Axis.x) < 0.001f ? 0.0f : Axis.x;
    // The placement below asks whether Axis.y is exactly 0 before it looks at Axis.x, so a crumb
    // left in y would send a sideways button down the wrong branch.
    Axis.y = std::fabs(Axis.y) < 0.001f ? 0.0f : Axis.y;
    moveAmount = Axis * 320.0f;
    // The point (0, 0) means that no resting place has been recorded. The position is taken before
    // any movement, so it is the place where the button was put.
    if (defaultPosition.x == 0.0f && defaultPosition.y == 0.0f)
    {
        defaultPosition = position;
    }
    if (pushPosition.x == 0.0f && pushPosition.y == 0.0f)
    {
        // The button travels 20 units, which at 320 units a second takes about 0.06 seconds.
        pushPosition = defaultPosition + Axis * 20.0f;
        vecOriginalPosition = position;
        const float px = float(int32_t(position.x));
        const float py = float(int32_t(position.y));
        float x = px - 32.0f;
        float y = py - 32.0f;
        // For a button at (200, 300) the corner is (168, 268) with axis (0, 1), (168, 300) with
        // (0, -1) and (200, 268) with (-1, 0). Only the corner moves; the size of the rectangle
        // stays.
        if (Axis.y != 0.0f)
        {
            y = Axis.y == -1.0f ? py : py - 32.0f;
        }
        else if (Axis.x != 0.0f)
        {
            x = Axis.x == -1.0f ? px : px - 32.0f;
        }
        BoundingRect.m_XMin = x;
        BoundingRect.m_YMin = y;
        // The corner is kept for the end of each update. Both values are whole numbers already, so
        // the casts lose nothing.
        OriginalPosition = Point(int32_t(x), int32_t(y));
    }
    HasCollider = false;
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    // Walking from the end means that if an event raised below removes the current entry, no entry
    // still to be visited is skipped.
    for (int32_t i = objects->Count() - 1; i >= 0; --i)
    {
        LevelObject* obj = (*objects)[i];
        if (obj == nullptr || !obj->IsPhysical || obj->Kind == LevelObjectKind::Target ||
            !MyExtensions::Intersects(obj->BoundingRect, BoundingRect))
        {
            continue;
        }
        // The test must come before Step, which moves the button off its resting place. Once it
        // has moved, a second body in the same pass raises no second Down. Without a handler
        // neither the event nor the click happens.
        if (position == defaultPosition && GameEvents::ButtonHandler != nullptr)
        {
            GameEvents::RaiseButton(this, ButtonAlert::Down);
            PlayClick();
        }
        HasBeenTouched = true;
        HasCollider = true;
        Step(pushPosition, 1.0f);
    }
    // A one-touch button has no way back here. Once touched, it finishes its travel even if the
    // body has already left, whereas an ordinary button returns as soon as nothing rests on it.
    if (OneTouch)
    {
        if (HasBeenTouched && !HasCollider)
        {
            Step(pushPosition, 1.0f);
        }
    }
    else if (!HasCollider && position != defaultPosition)
    {
        Step(defaultPosition, -1.0f);
        // Up is raised only in the update in which Step lands on the resting place; from then on
        // the outer condition is false and the event is not repeated.
        if (position == defaultPosition && GameEvents::ButtonHandler != nullptr)
        {
            GameEvents::RaiseButton(this, ButtonAlert::Up);
            PlayClick();
        }
    }
    // The pressing rectangle stays where the button was placed while the drawn button moves.
    BoundingRect.m_XMin = float(OriginalPosition.x);
    BoundingRect.m_YMin = float(OriginalPosition.y);
}

void ButtonLight::LegacyActivate(Level*)
{
    GameEvents::JoinButtonEvent(this, eLightButton);
    ColorFromPalette(this);
    Color.a = 1.0f;
}

void ButtonLight::Unsubcribe()
{
    // The same field was passed when joining, so it has to stay unchanged in between for the light
    // to leave with its own subscription.
    GameEvents::LeaveButtonEvent(eLightButton);
}

void ButtonLight::Update(Level*)
{
    // If Color is black too, both states stay black in this call, the palette colour is fetched
    // below, and the next call copies it into them.
    if (IsBlack(ColorOn) && IsBlack(ColorOff))
    {
        ColorOn = Color;
        ColorOff = Color;
    }
    if (IsBlack(Color))
    {
        ColorFromPalette(this);
    }
}

// Lights answer to colour alone, not to a button's id. The alert is ignored, so Down and Up each
// switch the light: pressing changes it and releasing changes it back.
void ButtonLight::OnButtonClick(Button* button, ButtonAlert)
{
    if (button == nullptr || button->ColorIndex != ColorIndex)
    {
        return;
    }
    // Enabled still holds the old state here, so a lit light takes its off colour. Flipping it
    // first would choose the wrong one.
    Color = Enabled ? ColorOff : ColorOn;
    Enabled = !Enabled;
}

void ButtonLightGlow::Construct(ButtonLightGlow* self)
{
    LevelObject::Construct(self);
    self->SetKind(Managed::ClassOf<ButtonLightGlow>(), LevelObjectKind::ButtonLightGlow);
    self->Modifier = 1;
}

// The halo copies the light's position and colour once. Update goes on following position, scale
// and the on state, but not the colour.
void ButtonLightGlow::Construct(ButtonLightGlow* self, LevelObject* light, int32_t modifier)
{
    Construct(self);
    self->set_Position(light->position);
    self->Color = light->Color;
    self->origin = Vector2(128, 128);
    self->TextureID = 45;
    self->DrawOrder = MKIngame::sortParticleFX;
    self->CollisionRules = CollisionRules::Intangible;
    // This scale lasts until the first Update, which takes over the scale of the parent.
    self->Scale = 0.75f;
    self->Alpha = 0.5f;
    self->Parent = light;
    self->Modifier = modifier;
    // A random starting angle in whole degrees, turned into radians, keeps neighbouring halos from
    // lining up.
    self->Rotation = float(VorlaEngine::Random::RandomRangeInt(0, 360)) * kDegToRad;
    self->IgnoreTinting = true;
    // Joining the level comes last, so the level receives a halo with its fields already set.
    AppendToCurrentLevel(self);
}

ButtonLightGlow* ButtonLightGlow::New(LevelObject* light, int32_t modifier)
{
    auto* glow = reinterpret_cast<ButtonLightGlow*>(Managed::NewObject(Managed::ClassOf<ButtonLightGlow>()));
    Construct(glow, light, modifier);
    return glow;
}

void ButtonLightGlow::Update(Level*)
{
    // Without a parent the halo keeps its last place, angle and visibility.
    if (Parent == nullptr)
    {
        return;
    }
    Visible = Parent->Enabled;
    pos = Parent->position;
    set_Position(pos);
    Scale = Parent->Scale;
    // It turns 30 degrees per game second, a full turn in 12 seconds when Modifier is 1. A
    // Modifier of -1 turns it the other way.
    Rotation += GameFrameTime() * 30.0f * float(Modifier) * kDegToRad;
}

namespace
{
// Collision rule, solid flag and texture change together here so that a block looks the way it
// collides. Enabled is not touched, so the callers must keep it in step.
void ShowColoredBlock(LevelColoredObject* block, bool solid)
{
    block->CollisionRules = solid ? CollisionRules::Solid : CollisionRules::Intangible;
    block->IsSolidObject = solid;
    block->TextureID = solid ? LevelColoredObject::kSolidTexture : LevelColoredObject::kOpenTexture;
}
} // namespace

void LevelColoredObject::LegacyActivate(Level*)
{
    GameEvents::JoinButtonEvent(this, eObjButton);
}

void LevelColoredObject::Unsubcribe()
{
    GameEvents::LeaveButtonEvent(eObjButton);
}

void LevelColoredObject::Update(Level*)
{
    // An alpha of 0 marks a block not yet prepared. The first update remembers its colour and
    // brings its rule and texture in line with Enabled; after that the stored alpha, if not 0,
    // stops this from running again.
    if (OriginalColor.a == 0.0f)
    {
        OriginalColor = Color;
        ShowColoredBlock(this, Enabled);
    }
}

void LevelColoredObject::OnButtonClick(Button* button, ButtonAlert)
{
    // A button matches by colour or by id. A block with ColorIndex 2 and Activator 17 reacts to
    // any button of colour 2 and to button 17 of any colour. Activator 0 means that no particular
    // button is tied to it.
    if (button == nullptr || (button->ColorIndex != ColorIndex && (Activator == 0 || Activator != button->UniqueID)))
    {
        return;
    }
    // The present rule decides the direction, and the else matters: with two separate tests the
    // second would undo the first. A block with any other rule is left alone.
    if (CollisionRules == CollisionRules::Solid)
    {
        ShowColoredBlock(this, false);
        Enabled = !Enabled;
    }
    else if (CollisionRules == CollisionRules::Intangible)
    {
        ShowColoredBlock(this, true);
        Enabled = !Enabled;
    }
    // The fluid cells are worked out again after the block's rule has changed, so that they are
    // based on its new state.
    if (MKIngame::HasFluids)
    {
        FluidManager::UpdatePermissibleFluidCells();
    }
}

void Fan::LegacyActivate(Level*)
{
    GameEvents::JoinButtonEvent(this, eFanButton);
    // Update joins the event itself when this flag is unset, so setting it here prevents a second
    // subscription.
    EventSubscribed = true;
}

void Fan::Unsubcribe()
{
    GameEvents::LeaveButtonEvent(eFanButton);
}

void Fan::Update(Level* level)
{
    if (!EventSubscribed)
    {
        LegacyActivate(level);
    }
    if (Enabled && AnimationCurrent != nullptr)
    {
        reinterpret_cast<Animation*>(AnimationCurrent)->Update();
    }
    if (PushZone != nullptr)
    {
        // The zone is updated even while the fan is off, because it is the zone that stops the
        // wind particles.
        static_cast<FanPushZone*>(PushZone)->Update(level);
    }
    else
    {
        // The zone is built in the first update, from the fan's position and rotation at that
        // moment, and starts pushing in the next one. A fan moved later keeps its old zone.
        PushZone = FanPushZone::New(this);
    }
}

void Fan::OnButtonClick(Button* button, ButtonAlert)
{
    // A fan listens only to the button whose id is its Activator; colour plays no part. Both Down
    // and Up switch it.
    if (button != nullptr && button->UniqueID == Activator)
    {
        Enabled = !Enabled;
    }
}

void FanPushZone::Construct(FanPushZone* self, Fan* fan)
{
    self->Parent = fan;
    self->TargetSpeed = 96.0f;
    self->TargetSpeedModifier = 1024.0f;
    const float x = float(int32_t(fan->position.x));
    const float y = float(int32_t(fan->position.y));
    const float degrees = fan->Rotation * kRadToDeg;
    // Only the four right angles get a zone, the last three with a tolerance of one degree for
    // rounding. The angle is not wrapped, so -90 does not count as 270. A fan at (500, 2000) with
    // rotation 0 blows upwards through x 436 to 564 and y 912 to 1936.
    if (degrees == 0.0f)
    {
        self->PushZone = Rect(x - 64.0f, y - 1088.0f, 128.0f, 1024.0f);
        self->Direction = Vector2(0, -1);
    }
    else if (std::fabs(degrees - 90.0f) <= 1.0f)
    {
        self->PushZone = Rect(x + 64.0f, y - 64.0f, 1088.0f, 128.0f);
        self->Direction = Vector2(1, 0);
    }
    else if (std::fabs(degrees - 180.0f) <= 1.0f)
    {
        self->PushZone = Rect(x - 64.0f, y + 64.0f, 128.0f, 1088.0f);
        self->Direction = Vector2(0, 1);
    }
    else if (std::fabs(degrees - 270.0f) <= 1.0f)
    {
        self->PushZone = Rect(x - 1088.0f, y - 64.0f, 1024.0f, 128.0f);
        self->Direction = Vector2(-1, 0);
    }
    // This velocity is the limit that bodies are brought up to, not an amount added to them: an
    // upward fan gives (0, -96).
    self->Velocity = self->Direction * self->TargetSpeed;
    // Without a particle manager no emitter is assigned here, and Update tests for that.
    if (MKMain::ParticleManager != nullptr)
    {
        self->Emitter = MKMain::ParticleManager->CreateFX_WindZone(fan);
    }
}

FanPushZone* FanPushZone::New(Fan* fan)
{
    auto* zone = reinterpret_cast<FanPushZone*>(Managed::NewObject(Managed::ClassOf<FanPushZone>()));
    Construct(zone, fan);
    return zone;
}

void FanPushZone::Update(Level*)
{
    const bool on = Parent != nullptr && Parent->Enabled;
    if (Emitter != nullptr)
    {
        // This must come before the early return, or the particles would keep flowing after the
        // fan is switched off.
        Emitter->eEmitting = on;
    }
    // The bodies come from the running level, not from the level passed in.
    Level* current = MKIngame::LevelCurrent;
    if (!on || current == nullptr)
    {
        return;
    }
    // The change of speed for this frame: 20.48 for a frame of 0.02 seconds.
    const float step = TargetSpeedModifier * GameFrameTime();
    const float ax = step * Sign(Direction.x);
    const float ay = step * Sign(Direction.y);
    Managed::List<LevelObject*>* objects = current->ListAllObjects;
    for (int32_t i = 0; i < objects->Count(); ++i)
    {
        LevelObject* obj = (*objects)[i];
        // The class test stands before the casts below and keeps them valid, since a physical
        // object need not be a PhysObject.
        if (obj == nullptr || !obj->IsPhysical || obj->Kind == LevelObjectKind::Target || obj->Captured ||
            !IsBody(obj) || !MyExtensions::Intersects(obj->BoundingRect, PushZone))
        {
            continue;
        }
        if (obj->Kind == LevelObjectKind::Critter && static_cast<Critter*>(obj)->Dead)
        {
            continue;
        }
        tempPhys = static_cast<PhysObject*>(obj);
        crit = obj->Kind == LevelObjectKind::Critter ? static_cast<Critter*>(obj) : nullptr;
        // A reference, so the changes below go straight into the body's velocity.
        Vector2& v = tempPhys->Velocity;
        // A downward stream leaves bodies to gravity.
        if (Direction.y < 0.0f && v.y > Velocity.y)
        {
            v.y += ay;
        }
        // A body at rest in a leftward stream goes to -20.48, -40.96 and so on, and is left alone
        // once it has reached or passed -96. The last step can carry it to -102.4, which is not
        // corrected, and a body already faster is not slowed.
        if (Direction.x < 0.0f && v.x > Velocity.x)
        {
            v.x += ax;
        }
        if (Direction.x > 0.0f && v.x < Velocity.x)
        {
            v.x += ax;
        }
    }
    // Bubbles are pushed in all four directions and held back when faster than the stream.
    Managed::List<Bubble*>* bubbles = BubbleManager::get_Bubbles();
    for (int32_t i = 0; i < bubbles->Count(); ++i)
    {
        Bubble* bubble = (*bubbles)[i];
        if (bubble != nullptr && MyExtensions::Intersects(bubble->BoundingRect, PushZone))
        {
            PushBubble(bubble->Velocity, step);
        }
    }
}

void FanPushZone::PushBubble(Vector2& velocity, float step) const
{
    // Brings one component towards the stream's speed. Multiplying both sides by the sign lets one
    // comparison serve both directions: with direction -1, target -96 and speed -50 it compares 50
    // with 96 and changes the speed by -20.48 to -70.48.
    const auto towards = [step](float& v, float target, float direction)
    {
        if (direction == 0.0f)
        {
            // The axis across the stream keeps its speed; without this test it would be braked
            // towards 0, as Sign treats zero as positive.
            return;
        }
        const float a = step * Sign(direction);
        if (v * Sign(direction) < target * Sign(direction))
        {
            v += a;
        }
        // This test sees the speed already changed above, so a push beyond the target is taken
        // back within the same call.
        if (target * Sign(direction) < v * Sign(direction))
        {
            v -= a;
        }
    };
    towards(velocity.x, Velocity.x, Direction.x);
    towards(velocity.y, Velocity.y, Direction.y);
}

namespace
{
// Returns null when the spring has no animation under that name; Restart accepts this.
Animation* SpringAnimation(Spring* spring, const char* name)
{
    Animation** found = spring->AnimationList->Find(Managed::NewString(name));
    return found != nullptr ? *found : nullptr;
}

void Restart(LevelObject* obj, Animation* animation)
{
    // With no animation to show, the current one stays in place untouched.
    if (animation != nullptr)
    {
        obj->AnimationCurrent = animation;
        animation->frameTimer = 0.0f;
        animation->Active = true;
    }
}
} // namespace

// Starts the release animation and gives it one game second before Update goes back to the
// default. Launching again within that second starts the second anew.
void Spring::Launch()
{
    Restart(this, SpringAnimation(this, AnimationNames::kSpringRelease));
    ResetTimer = 1.0f;
}

void Spring::Update(Level* curLevel)
{
    if (!Setup)
    {
        // Runs once per spring. The height of 96 matches the editor form, so springs made in other
        // ways get the same anchor.
        origin = Vector2(get_Origin().x, 96);
        Setup = true;
    }
    if (AnimationCurrent != nullptr)
    {
        reinterpret_cast<Animation*>(AnimationCurrent)->Update();
    }
    if (ResetTimer > 0.0f)
    {
        ResetTimer -= GameFrameTime();
        if (ResetTimer <= 0.0f)
        {
            // Exactly 0 makes the outer test fail from now on, so the default animation is
            // restarted only once per launch.
            ResetTimer = 0.0f;
            Restart(this, SpringAnimation(this, AnimationNames::kDefault));
        }
    }
    // The physics step comes first because the two rectangles below are derived from the place it
    // leaves the spring in.
    PhysObject::Update(curLevel);
    RectSideCollisions.m_XMin = BoundingRect.m_XMin;
    RectSideCollisions.m_YMin = BoundingRect.m_YMin + 32.0f;
    // Anchored at the bottom, so a lower height shows the compression.
    DrawRect.m_XMin = float(int32_t(position.x)) - 32.0f;
    // With position y at 200, a height of 64 gives a top of 168 and a height of 16 gives 216; the
    // bottom is 232 in both cases.
    DrawRect.m_YMin = float(int32_t(position.y)) + 32.0f - DrawRect.m_Height;
    // A height of 16 or less starts the recovery, and a RecoverHeight other than 0 keeps it going
    // in later updates while the height is already above 16.
    if (RecoverHeight != 0.0f || DrawRect.m_Height <= 16.0f)
    {
        // The spring regains 256 units a second. A frame of 0.02 seconds gives 5.12, of which the
        // whole 5 are added, so growing from 16 to 64 takes ten such frames.
        RecoverHeight = GameFrameTime() * 256.0f;
        DrawRect.m_Height += float(int32_t(RecoverHeight));
        if (DrawRect.m_Height >= 64.0f)
        {
            // The cap keeps the last step from overshooting the full height, and zeroing
            // RecoverHeight ends the recovery.
            DrawRect.m_Height = 64.0f;
            RecoverHeight = 0.0f;
        }
    }
}

namespace
{
using Managed::ClassBuilder;
using Managed::kFieldPrivate;

// The class is registered while the program's static objects are set up. Construct has two
// overloads, so each must be picked by a cast to its exact signature.
Managed::Class* const s_ButtonLightGlow =
    ClassBuilder<ButtonLightGlow>(kGameImage, "Game", "ButtonLightGlow")
        .Parent<LevelObject>()
        .Field<&ButtonLightGlow::Parent>("Parent")
        .Field<&ButtonLightGlow::Modifier>("Modifier")
        .Field<&ButtonLightGlow::pos>("pos")
        .Constructor<static_cast<void (*)(ButtonLightGlow*)>(&ButtonLightGlow::Construct)>()
        .Constructor<static_cast<void (*)(ButtonLightGlow*, LevelObject*, int32_t)>(&ButtonLightGlow::Construct)>()
        .VirtualMethod<&ButtonLightGlow::Update>("Update")
        .Register();

// The zone is registered without a parent class, since it is no level object: it is in no object
// list here, and Fan::Update calls its Update directly.
Managed::Class* const s_FanPushZone = ClassBuilder<FanPushZone>(kGameImage, "Game", "FanPushZone")
                                          .Field<&FanPushZone::PushZone>("PushZone")
                                          .Field<&FanPushZone::Parent>("Parent", kFieldPrivate)
                                          .Field<&FanPushZone::Emitter>("Emitter")
                                          .Field<&FanPushZone::Velocity>("Velocity", kFieldPrivate)
                                          .Field<&FanPushZone::Direction>("Direction", kFieldPrivate)
                                          .Field<&FanPushZone::TargetSpeed>("TargetSpeed")
                                          .Field<&FanPushZone::TargetSpeedModifier>("TargetSpeedModifier")
                                          .Field<&FanPushZone::tempPhys>("tempPhys", kFieldPrivate)
                                          .Field<&FanPushZone::crit>("crit", kFieldPrivate)
                                          .Constructor<&FanPushZone::Construct>()
                                          .Method<&FanPushZone::Update>("Update")
                                          .Register();
} // namespace
} // namespace Game
