// The exit elevator of a single-player level: its sliding doors, cage walls and rope, the doors'
// response to its button, and the lift-off that ends the level.
#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/Ruleset.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Time.h"

namespace Game
{
using VorlaEngine::Rect;
using VorlaEngine::Vector2;

namespace
{
// Door distances from the cage's centre: shut at 32, fully open at 88.
constexpr float kDoorsShut = 32.0f;
// Doors stop opening at the first distance that reaches this value, so they may rest up to one
// step beyond it. Tests for open doors therefore use "at least", not equality.
constexpr float kDoorsOpen = 88.0f;
constexpr float kDoorSpeed = 64.0f;
constexpr float kLiftSpeed = 256.0f;

// Scaling by GT ties the doors and the lift to the game's speed; at a GT of 0 they stand still.
float GameFrameTime()
{
    return VorlaEngine::Time::get_deltaTime() * MKMain::GT;
}

void Play(AudioManager::Clip* clip)
{
    if (MKMain::Audio != nullptr)
    {
        MKMain::Audio->PlaySound(clip);
    }
}

// The rectangle is in level coordinates, but the wall keeps only its size and is placed by its
// centre. Rect(100, 84, 200, 16) becomes a 200 by 16 wall at (200, 92). The caller must still add
// the wall to the level.
LevelSolidObject* CageWall(Rect r)
{
    auto* wall = static_cast<LevelSolidObject*>(NewLevelObject(Managed::ClassOf<LevelSolidObject>()));
    wall->BoundingRect = Rect(0, 0, r.width(), r.height());
    wall->set_Position(Vector2(r.x() + r.width() * 0.5f, r.y() + r.height() * 0.5f));
    wall->CollisionRules = CollisionRules::Prison;
    return wall;
}

void Shift(LevelObject* obj, Vector2 by)
{
    obj->set_Position(obj->position + by);
}
} // namespace

// Each call builds a new set of doors, walls and rope and joins the button event, so it should run
// once per elevator. Update ensures this by calling it only while a door is missing.
void Elevator::SetUp(bool mirrorOnLeftHalf)
{
    if (Enabled)
    {
        StartsEnabled = true;
    }
    // The door constructor gives both doors the same texture, origin and place; the lines below
    // set them apart.
    DoorL = ElevatorDoor::New(this);
    DoorR = ElevatorDoor::New(this);
    DoorL->TextureID = 60;
    DoorL->origin = Vector2(96, 128);
    DoorR->TextureID = 61;
    DoorR->origin = Vector2(160, 128);
    const Rect& screen = MKMain::SCREENAREA;
    // In the left half of the screen the sprites are flipped and the two door textures trade
    // places. DoorL remains the door on the left, so the movement code needs no mirrored case.
    if (mirrorOnLeftHalf && position.x < screen.x() + screen.width() * 0.5f)
    {
        SpriteEffects = SpriteEffects::FlipHorizontally;
        DoorL->SpriteEffects = SpriteEffects::FlipHorizontally;
        DoorR->SpriteEffects = SpriteEffects::FlipHorizontally;
        DoorL->TextureID = 61;
        DoorR->TextureID = 60;
    }
    // This offset is the shut position. DoorDistance is compared with kDoorsShut, so the length of
    // vec32 and that constant have to agree.
    Shift(DoorL, -vec32);
    Shift(DoorR, vec32);
    GameEvents::JoinButtonEvent(this, eElevatorButton);

    // A copy, so the walls are measured from the full cage even though BoundingRect is shrunk
    // further down.
    const Rect r = BoundingRect;
    boundUp = CageWall(Rect(r.x(), r.y() - 16.0f, r.width(), 16.0f));
    boundDown = CageWall(Rect(r.x(), r.yMax(), r.width(), 16.0f));
    boundLeft = CageWall(Rect(r.x() - 16.0f, r.y(), 16.0f, r.height()));
    boundRight = CageWall(Rect(r.xMax(), r.y(), 16.0f, r.height()));
    // The side walls start just outside the cage and move 8 inwards, the floor 6 upwards. For a
    // cage from x 100 to 300, the left wall goes from 84..100 to 92..108 and the right one from
    // 300..316 to 292..308.
    Shift(boundLeft, Vector2(8, 0));
    Shift(boundRight, Vector2(-8, 0));
    Shift(boundDown, Vector2(0, -6));
    for (LevelSolidObject* wall : {boundUp, boundDown, boundLeft, boundRight})
    {
        AppendToCurrentLevel(wall);
    }
    DefaultHeight = position.y;
    BoundingRect = Rect(r.x() + 1.0f, r.y() + 1.0f, r.width() - 2.0f, r.height() - 2.0f);
    for (int32_t i = 0; i < kRopeSegments; ++i)
    {
        ElevatorRope* segment = ElevatorRope::New(this);
        // Segments are stacked upwards 128 apart: the first is 126 above the elevator's position,
        // the second 254.
        segment->set_Position(Vector2(position.x, position.y - 126.0f - 128.0f * float(i)));
        (*Rope)[i] = segment;
    }
}

// Sets up without mirroring. As the doors then exist, Update does not set up again.
void Elevator::LegacyActivate(Level*)
{
    SetUp(false);
}

void Elevator::Unsubcribe()
{
    GameEvents::LeaveButtonEvent(eElevatorButton);
}

// Enabled follows the matching button: Down opens the doors, and another alert from it lets them
// close. Buttons with a different UniqueID have no effect.
void Elevator::OnButtonClick(Button* button, ButtonAlert alert)
{
    if (button != nullptr && button->UniqueID == Activator)
    {
        Enabled = alert == ButtonAlert::Down;
    }
}

// Measuring one door is enough, because MoveDoors moves both by the same amount in opposite
// directions. The doors must exist.
float Elevator::DoorDistance() const
{
    return Vector2::Distance(DoorL->position, position);
}

// A direction of 1 opens and -1 closes.
void Elevator::MoveDoors(float direction)
{
    const Vector2 step = vecMove * (kDoorSpeed * GameFrameTime() * direction);
    Shift(DoorL, -step);
    Shift(DoorR, step);
}

// Moves the doors by one frame's worth and tells whether they are shut. Doors already shut stay
// put and give true at once.
bool Elevator::CloseStep()
{
    float d = DoorDistance();
    if (d > kDoorsShut)
    {
        // The sound belongs to the first step from fully open, so doors that turn back halfway
        // close silently.
        if (d >= kDoorsOpen)
        {
            Play(AudioManager::sndElevatorClose);
        }
        MoveDoors(-1.0f);
        d = DoorDistance();
        // The last step usually overshoots, say from 32.5 to 31.5. Putting both doors back at
        // their exact offset keeps such errors from adding up over many cycles.
        if (d <= kDoorsShut)
        {
            DoorL->set_Position(position - vec32);
            DoorR->set_Position(position + vec32);
        }
    }
    return d <= kDoorsShut;
}

void Elevator::LiftOff()
{
    if (DoorDistance() > kDoorsShut)
    {
        return;
    }
    // At this height the elevator's origin is its own distance above y 0. With an origin y of 128
    // the ride ends above -128.
    const float top = -get_Origin().y;
    if (position.y >= top)
    {
        const Vector2 rise = vecLiftoff * (-kLiftSpeed * GameFrameTime());
        Shift(this, rise);
        Shift(DoorL, rise);
        Shift(DoorR, rise);
        for (int32_t i = 0; i < kRopeSegments; ++i)
        {
            if ((*Rope)[i] != nullptr)
            {
                Shift((*Rope)[i], rise);
            }
        }
    }
    // Tested after the move, so the event is raised in the same frame that crosses the top.
    // Clearing levelEnding keeps it from being raised again. With no handler set, levelEnding
    // stays true and the next frame tries again.
    if (position.y < top && GameEvents::ElevatorHandler != nullptr)
    {
        GameEvents::RaiseElevator(this);
        levelEnding = false;
    }
}

// Before the level ends, the doors follow Enabled. Once levelEnding is set, the doors of an
// enabled elevator close first, then the captured objects are scheduled for removal, and then
// LiftOff carries the elevator up frame by frame.
void Elevator::Update(Level* level)
{
    if (DoorL == nullptr || DoorR == nullptr)
    {
        SetUp(true);
    }
    if (level->RulesetType == RulesetType::Multiplayer)
    {
        return;
    }
    if (!levelEnding)
    {
        const float d = DoorDistance();
        if (Enabled)
        {
            if (d < kDoorsOpen)
            {
                // The sound plays only when opening starts from shut, and an elevator that began
                // enabled opens without it.
                if (d <= kDoorsShut && !StartsEnabled)
                {
                    Play(AudioManager::sndElevatorOpen);
                }
                MoveDoors(1.0f);
            }
        }
        else
        {
            CloseStep();
        }
        return;
    }
    bool catchUp = false;
    if (Enabled)
    {
        if (!CloseStep())
        {
            return;
        }
        catchUp = true;
    }
    else
    {
        // The type is checked before the cast, since Tracker_ElevatorDeparted may be read only
        // from a real Ruleset.
        const bool isRuleset =
            level->Ruleset != nullptr && Managed::IsInstanceOf(level->Ruleset, Managed::ClassOf<Ruleset>());
        catchUp = isRuleset && reinterpret_cast<const Ruleset*>(level->Ruleset)->Tracker_ElevatorDeparted;
    }
    if (catchUp)
    {
        // The caught critters leave play with the elevator.
        Managed::List<LevelObject*>* objects = level->ListAllObjects;
        for (int32_t i = 0; i < objects->Count(); ++i)
        {
            LevelObject* obj = (*objects)[i];
            if (obj != nullptr && obj->Captured)
            {
                obj->ScheduleRemoval = true;
            }
        }
        // Later frames then skip the closing branch and go on to LiftOff.
        Enabled = false;
    }
    LiftOff();
}

void ElevatorDoor::Construct(ElevatorDoor* self)
{
    LevelObject::Construct(self);
    self->SetKind(Managed::ClassOf<ElevatorDoor>(), LevelObjectKind::ElevatorDoor);
}

// The constructor adds the door to the current level, so callers must not append it again. Texture
// and origin are defaults that SetUp overrides.
void ElevatorDoor::Construct(ElevatorDoor* self, Elevator* elevator)
{
    Construct(self);
    self->DrawOrder = MKIngame::sortElevatorDoors;
    self->DrawOrderModifier = elevator->DrawOrderModifier - 0.002f;
    self->origin = Vector2(32, 80);
    self->set_Position(elevator->position);
    self->TextureID = 20;
    self->CollisionRules = CollisionRules::Intangible;
    AppendToCurrentLevel(self);
}

ElevatorDoor* ElevatorDoor::New(Elevator* elevator)
{
    auto* door = reinterpret_cast<ElevatorDoor*>(Managed::NewObject(Managed::ClassOf<ElevatorDoor>()));
    Construct(door, elevator);
    return door;
}

void ElevatorRope::Construct(ElevatorRope* self)
{
    LevelObject::Construct(self);
    self->SetKind(Managed::ClassOf<ElevatorRope>(), LevelObjectKind::ElevatorRope);
}

// Starts at the elevator's own position; SetUp then moves each segment to its place on the rope.
void ElevatorRope::Construct(ElevatorRope* self, Elevator* elevator)
{
    Construct(self);
    self->DrawOrder = MKIngame::sortElevators;
    self->DrawOrderModifier = elevator->DrawOrderModifier - 0.002f;
    self->origin = Vector2(4, 128);
    self->set_Position(elevator->position);
    self->TextureID = 24;
    self->CollisionRules = CollisionRules::Intangible;
    AppendToCurrentLevel(self);
}

ElevatorRope* ElevatorRope::New(Elevator* elevator)
{
    auto* rope = reinterpret_cast<ElevatorRope*>(Managed::NewObject(Managed::ClassOf<ElevatorRope>()));
    Construct(rope, elevator);
    return rope;
}

void LevelEndButton::Construct(LevelEndButton* self)
{
    LevelObject::Construct(self);
    self->SetKind(Managed::ClassOf<LevelEndButton>(), LevelObjectKind::LevelEndButton);
}

void LevelEndButton::Construct(LevelEndButton* self, Vector2 position)
{
    Construct(self);
    self->DrawOrder = MKIngame::sortSolidItems;
    self->DrawOrderModifier = 0.0f;
    self->origin = Vector2(32, 32);
    self->set_Position(position);
    self->TextureID = 21;
    self->CollisionRules = CollisionRules::Intangible;
    AppendToCurrentLevel(self);
}

LevelEndButton* LevelEndButton::New(Vector2 position)
{
    auto* button = reinterpret_cast<LevelEndButton*>(Managed::NewObject(Managed::ClassOf<LevelEndButton>()));
    Construct(button, position);
    return button;
}

namespace
{
// The variable exists so that registration runs during static initialisation. The casts choose
// between the two Construct overloads.
Managed::Class* const s_LevelEndButton =
    Managed::ClassBuilder<LevelEndButton>(kGameImage, "Game", "LevelEndButton")
        .Parent<LevelObject>()
        .Constructor<static_cast<void (*)(LevelEndButton*)>(&LevelEndButton::Construct)>()
        .Constructor<static_cast<void (*)(LevelEndButton*, Vector2)>(&LevelEndButton::Construct)>()
        .Register();
} // namespace
} // namespace Game
