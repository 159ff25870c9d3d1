// The kinds' editor forms and the copy pair every kind shares: a palette copy through the editor form,
// a placed copy through the parameterless form and CloneType.
#include "Game/SpriteBatch/Drawing/Animation.h"
#include "Game/SpriteBatch/Drawing/AnimationNames.h"
#include "Game/SpriteBatch/Drawing/Helper.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Game/SpriteBatch/Shell/HUD/MKHUD.h"
#include "Game/SpriteBatch/Shell/HUD/Message.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Random.h"

#include <cmath>

namespace Game
{
using S = MKIngame;
using VorlaEngine::Rect;
using VorlaEngine::Texture2D;
using VorlaEngine::Vector2;

namespace
{
// The texture every spring animates and the one every fire starter shows, whatever id they are given.
constexpr int32_t kSpringTexture = 8;

// The rectangle, texture id and kind are stored exactly as given, and nothing here moves position.
// The editor forms call this after their base constructor, so the class and kind set here replace
// any that the base has set.
void Place(LevelObject* self, const Rect& boundingRect, int32_t texID, Managed::Class* klass, LevelObjectKind kind)
{
    self->BoundingRect = boundingRect;
    self->TextureID = texID;
    self->SetKind(klass, kind);
}

// The origin is measured from the object's own corner, so only the size counts: a 128 by 64
// rectangle gives (64, 32) wherever it lies.
void CentreOrigin(LevelObject* self, const Rect& boundingRect)
{
    self->origin = Vector2(boundingRect.width() / 2.0f, boundingRect.height() / 2.0f);
}

// This function runs no constructor on the new object, so the caller must run one of the kind's
// construct forms before handing the object on.
template <class T>
T* Allocate()
{
    return reinterpret_cast<T*>(Managed::NewObject(Managed::ClassOf<T>()));
}

// Each instantiation is a plain function with the same signature, which lets EditorFormOf return
// any of them as one pointer type. T needs a static ConstructEditor and must derive from
// LevelObject for the return to convert.
template <class T>
LevelObject* MadeByEditorForm(const Rect& boundingRect, int32_t texID)
{
    T* made = Allocate<T>();
    T::ConstructEditor(made, boundingRect, texID);
    return made;
}

using EditorForm = LevelObject* (*)(const Rect&, int32_t);

// The editor form of a kind; none for the kinds whose palette copy is a plain object or whose editor
// form is not built yet.
EditorForm EditorFormOf(LevelObjectKind kind)
{
    switch (kind)
    {
        case LevelObjectKind::LevelSolidObject:
            return &MadeByEditorForm<LevelSolidObject>;
        case LevelObjectKind::LevelBreakableObject:
            return &MadeByEditorForm<LevelBreakableObject>;
        case LevelObjectKind::Spikes:
            return &MadeByEditorForm<Spikes>;
        case LevelObjectKind::Spring:
            return &MadeByEditorForm<Spring>;
        case LevelObjectKind::Oildrum:
            return &MadeByEditorForm<Oildrum>;
        case LevelObjectKind::Livewire:
            return &MadeByEditorForm<Livewire>;
        case LevelObjectKind::Fan:
            return &MadeByEditorForm<Fan>;
        case LevelObjectKind::Button:
            return &MadeByEditorForm<Button>;
        case LevelObjectKind::ButtonLight:
            return &MadeByEditorForm<ButtonLight>;
        case LevelObjectKind::InfoPoint:
            return &MadeByEditorForm<InfoPoint>;
        case LevelObjectKind::Elevator:
            return &MadeByEditorForm<Elevator>;
        case LevelObjectKind::LevelColoredObject:
            return &MadeByEditorForm<LevelColoredObject>;
        case LevelObjectKind::Bomb:
            return &MadeByEditorForm<Bomb>;
        case LevelObjectKind::FireStarter:
            return &MadeByEditorForm<FireStarter>;
        case LevelObjectKind::Zapper:
            return &MadeByEditorForm<Zapper>;
        case LevelObjectKind::Bullseye:
            return &MadeByEditorForm<Bullseye>;
        case LevelObjectKind::AmmoCreator:
            return &MadeByEditorForm<AmmoCreator>;
        case LevelObjectKind::Critter:
            // Critter supplies its own New with these arguments, so it bypasses MadeByEditorForm.
            // The lambda captures nothing, which is what lets it convert to the function pointer,
            // and its stated return type turns the Critter pointer into a LevelObject pointer.
            return [](const Rect& boundingRect, int32_t texID) -> LevelObject*
            {
                return Critter::New(boundingRect, texID);
            };
        case LevelObjectKind::Target:
            return &MadeByEditorForm<Target>;
        case LevelObjectKind::BubbleMaker:
            return &MadeByEditorForm<BubbleMaker>;
        case LevelObjectKind::Buzzsaw:
            return &MadeByEditorForm<Buzzsaw>;
        case LevelObjectKind::BossBot:
            return &MadeByEditorForm<BossBot>;
        case LevelObjectKind::StopSign:
            return &MadeByEditorForm<StopSign>;
        case LevelObjectKind::Powerup:
            return &MadeByEditorForm<Powerup>;
        case LevelObjectKind::WaterPipe:
            return &MadeByEditorForm<WaterPipe>;
        case LevelObjectKind::Ammo:
            return &MadeByEditorForm<Ammo>;
        // Null is a normal answer here: LevelObject::Clone() tests for it and returns a plain
        // object instead. A kind newly added to the enum lands here until it gets a case.
        default:
            return nullptr;
    }
}

// The kinds whose placed copy the level's copy makes: every stored kind but the auxiliary ones.
bool HasPlacedCopy(LevelObjectKind kind)
{
    // The list names the exclusions, so a kind newly added to the enum counts as placeable unless
    // it is added here. EditorFormOf works the other way round and leaves unlisted kinds out.
    switch (kind)
    {
        case LevelObjectKind::None:
        case LevelObjectKind::ElevatorDoor:
        case LevelObjectKind::ElevatorRope:
        case LevelObjectKind::LevelEndButton:
        case LevelObjectKind::ButtonLightGlow:
        case LevelObjectKind::LightGlow:
        case LevelObjectKind::SmokeEmitter:
        case LevelObjectKind::PowerupChild:
        case LevelObjectKind::puFireball:
        case LevelObjectKind::puShockwave:
        case LevelObjectKind::puOilspray:
        case LevelObjectKind::puLaserBeam:
        case LevelObjectKind::puLaserBeamChild:
            return false;
        default:
            return true;
    }
}

// Tells the editor's player that the level already holds as many of these as it has players.
void ShowPlayerLimit(const char* text)
{
    Message* limit = Message::New(Managed::NewString(text), MKMain::Font24, MKHUD::cWhite, 2.5f,
                                  HorizontalPosition::Center, VerticalPosition::Bottom);
    limit->Visible = true;
    limit->TimerActive = true;
    limit->AddOutline(1.0f, MKHUD::cBlack);
    MKHUD::AddMessage(limit);
}

// Targets and elevators are placed one per player: the first free player slot of the level takes the
// copy's id; a single-player level has only the first slot. With no free slot nothing is placed.
LevelObject* PlacedForAPlayer(LevelObject* self, Level* level, int32_t& first, int32_t& second, const char* limitText)
{
    // Both ids come in by reference, so the pointer leads to the level's own field and the write
    // below changes the level. A negative id marks a free slot: with -1 and -1 the first is taken,
    // with 12 and -1 the second is taken in multiplayer only, and with 12 and 15 none is.
    int32_t* slot = nullptr;
    if (first < 0)
    {
        slot = &first;
    }
    else if (level->RulesetType == RulesetType::Multiplayer && second < 0)
    {
        slot = &second;
    }
    if (slot == nullptr)
    {
        // The refusal happens before anything is allocated, so a full level is left as it was and
        // the caller gets null.
        ShowPlayerLimit(limitText);
        return nullptr;
    }
    // The copy is made from the run-time class of self, so one function serves targets and
    // elevators alike.
    LevelObject* copy = NewLevelObject(Managed::GetObjectClass(self));
    // The slot is filled only after CloneType has run, so an id that CloneType assigns to the copy
    // is the one the level remembers.
    self->CloneType(copy, level);
    *slot = copy->UniqueID;
    return copy;
}
} // namespace

// The palette copy starts from the defaults of its kind's editor form and takes over only the
// rectangle and the texture id, plus one further field for buttons and for saws. Other state
// changed on this object since it was made is not carried over. No level is involved, so no player
// slot is used up.
LevelObject* LevelObject::Clone()
{
    const EditorForm form = EditorFormOf(Kind);
    if (form == nullptr)
    {
        // The plain object receives neither this object's rectangle nor its texture id.
        return LevelObject::New();
    }
    LevelObject* copy = form(BoundingRect, TextureID);
    if (Kind == LevelObjectKind::Button)
    {
        // Kind chose the form that built the copy, so the copy is known to be a Button as well and
        // both casts hold.
        static_cast<Button*>(copy)->OneTouch = static_cast<Button*>(this)->OneTouch;
    }
    else if (Kind == LevelObjectKind::Buzzsaw)
    {
        copy->Scale = Scale;
    }
    return copy;
}

// The result can be null in two cases, a kind that has no placed copy and a target or elevator for
// which no player slot is free, so callers must test it. Other kinds are made from their run-time
// class and filled in by CloneType.
LevelObject* LevelObject::Clone(Level* level)
{
    if (!HasPlacedCopy(Kind))
    {
        return nullptr;
    }
    if (Kind == LevelObjectKind::Target)
    {
        // The two ids are passed as the level's own fields, so a successful copy also marks a
        // player's slot as taken.
        return PlacedForAPlayer(this, level, level->MP_TargetPlayer1, level->MP_TargetPlayer2, SessionTexts::kTargetLimit);
    }
    if (Kind == LevelObjectKind::Elevator)
    {
        return PlacedForAPlayer(this, level, level->MP_Elevator1, level->MP_Elevator2, SessionTexts::kElevatorLimit);
    }
    LevelObject* copy = NewLevelObject(Managed::GetObjectClass(this));
    if (Kind == LevelObjectKind::Button)
    {
        // The flag is copied before CloneType runs, so it is already in place on the copy for
        // whatever CloneType does.
        static_cast<Button*>(copy)->OneTouch = static_cast<Button*>(this)->OneTouch;
    }
    CloneType(copy, level);
    return copy;
}

// A kind with no work of its own for an update falls back on this empty body.
void LevelObject::Update(Level*) {}

// Kinds that react to buttons, such as ButtonLight, LevelColoredObject and Fan, join the button
// event in their own version.
void LevelObject::LegacyActivate(Level*) {}

// The counterpart to LegacyActivate, where those kinds leave the button event again. The spelling
// has to stay the same here and in each kind's version, or the calls would no longer meet.
void LevelObject::Unsubcribe() {}

void LevelObject::Destroy() {}

// The base constructor runs first and the kind's values follow, so the values written here are the
// ones that last.
void LevelSolidObject::ConstructEditor(LevelSolidObject* self, Rect boundingRect, int32_t texID)
{
    LevelObject::Construct(self);
    Place(self, boundingRect, texID, Managed::ClassOf<LevelSolidObject>(), LevelObjectKind::LevelSolidObject);
    self->CollisionRules = CollisionRules::Solid;
    self->DrawOrder = S::sortSolidObjects;
    CentreOrigin(self, boundingRect);
    self->IsSolidObject = true;
}

// Unlike LevelSolidObject's form, this one does not centre the origin on the rectangle, so the
// origin stays as the base constructor leaves it.
void LevelBreakableObject::ConstructEditor(LevelBreakableObject* self, Rect boundingRect, int32_t texID)
{
    LevelObject::Construct(self);
    Place(self, boundingRect, texID, Managed::ClassOf<LevelBreakableObject>(), LevelObjectKind::LevelBreakableObject);
    self->CollisionRules = CollisionRules::Solid;
    self->DrawOrder = S::sortSolidObjects;
    self->IsSolidObject = true;
}

void Spikes::ConstructEditor(Spikes* self, Rect boundingRect, int32_t texID)
{
    // The normal points up, since y grows downwards in the level. It is set ahead of the base
    // constructor, which works only for a field the base does not write itself; shared fields such
    // as CollisionRules have to wait until after it.
    self->Normal = Vector2(0, -1);
    LevelSolidObject::Construct(self);
    Place(self, boundingRect, texID, Managed::ClassOf<Spikes>(), LevelObjectKind::Spikes);
    // Spikes are built on LevelSolidObject but get a collision rule of their own, which has to be
    // set after that constructor to replace a rule it may have set.
    self->CollisionRules = CollisionRules::Spikes;
    self->DrawOrder = S::sortSolidItems;
    self->DrawOrderOverride = S::sortSolidObjectsBackground;
}

void Spring::ConstructEditor(Spring* self, Rect boundingRect, int32_t texID)
{
    PhysObject::Construct(self);
    Place(self, boundingRect, texID, Managed::ClassOf<Spring>(), LevelObjectKind::Spring);
    self->CollisionRules = CollisionRules::Spring;
    self->DrawOrder = S::sortSprings;
    self->Bounce = 0.25f;
    // From the position the base leaves, not from the rectangle.
    const float x = float(int32_t(self->position.x));
    // The casts drop the fraction towards zero, so 10.7 becomes 10 and -10.7 becomes -10.
    const float y = float(int32_t(self->position.y));
    // For a position of (100, 200) the drawn rectangle runs from (68, 168) to (132, 232), and the
    // side rectangle below starts at (100, 232). Spring::Update later works out both corners
    // again, taking the side rectangle from BoundingRect instead of the position.
    self->DrawRect = Rect(x - 32.0f, y - 32.0f, 64.0f, 64.0f);
    self->RectSideCollisions = Rect(x, y + 32.0f, 64.0f, 32.0f);
    // In the 64 by 128 frame set below, this point is centred across and 32 above the bottom edge.
    self->origin = Vector2(32, 96);
    // Only the size is replaced; the corner of the frame is kept.
    self->AnimationFrame = Rect(self->AnimationFrame.x(), self->AnimationFrame.y(), 64, 128);
    Texture2D* sheet = MKMain::GetTexture(LevelStyle::Debug, kSpringTexture);
    Animation* idle = Animation::New(self->AnimationFrame, sheet, 1, 1, 0);
    // Spring::Launch and Spring::Update look the animations up by these two names. If a name is
    // not found there, the spring simply keeps the animation it has.
    self->AnimationList->Set(Managed::NewString(AnimationNames::kDefault), idle);
    self->AnimationList->Set(Managed::NewString(AnimationNames::kSpringRelease),
                             Animation::New(self->AnimationFrame, sheet, 8, 8, 256));
    // The list and AnimationCurrent share one object, so when the spring later returns to its
    // default animation it gets this same instance back.
    self->AnimationCurrent = idle;
    idle->Play();
}

void Oildrum::ConstructEditor(Oildrum* self, Rect boundingRect, int32_t texID)
{
    PhysObject::Construct(self);
    Place(self, boundingRect, texID, Managed::ClassOf<Oildrum>(), LevelObjectKind::Oildrum);
    self->CollisionRules = CollisionRules::Oildrum;
    self->DrawOrder = S::sortSolidItems;
    self->Gravity = 900.0f;
    // This flag makes the drum count for the level's devices: Button::Update and the fan's air
    // stream skip objects without it.
    self->IsPhysical = true;
    self->Bounce = 0.25f;
    self->origin = Vector2(64, 64);
    self->IsExplosive = true;
    self->HP = 255.0f;
}

void Livewire::ConstructEditor(Livewire* self, Rect boundingRect, int32_t texID)
{
    LevelObject::Construct(self);
    Place(self, boundingRect, texID, Managed::ClassOf<Livewire>(), LevelObjectKind::Livewire);
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = S::sortSolidObjects;
    // The origin lies on the top edge, at y 0, and not in the middle of the wire.
    self->origin = Vector2(16, 0);
    self->Toggleable = true;
}

void Fan::ConstructEditor(Fan* self, Rect boundingRect, int32_t texID)
{
    LevelObject::Construct(self);
    Place(self, boundingRect, texID, Managed::ClassOf<Fan>(), LevelObjectKind::Fan);
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = S::sortSolidItems;
    self->Toggleable = true;
    self->Rotatable = true;
    self->origin = Vector2(64, 64);
    self->AnimationFrame = Rect(self->AnimationFrame.x(), self->AnimationFrame.y(), 128, 64);
    // The texture is read back from the object, so Place must have stored the id before this line.
    auto* spin = Animation::New(self->AnimationFrame, MKMain::GetTexture(LevelStyle::Debug, self->TextureID), 6, 2, 0);
    // Fan::Update advances this animation only while the fan is enabled, so a fan that is switched
    // off holds its frame.
    self->AnimationCurrent = spin;
    self->AnimationList->Set(Managed::NewString(AnimationNames::kDefault), spin);
    spin->Play();
}

void Button::ConstructEditor(Button* self, Rect boundingRect, int32_t texID)
{
    self->Axis = Vector2();
    self->tempVec = Vector2();
    self->moveAmount = Vector2();
    // Zero in this field and in pushPosition means not yet known. The first Button::Update takes
    // the resting place from the position and derives the pushed one from it, so neither may be
    // given another placeholder.
    self->defaultPosition = Vector2();
    self->pushPosition = Vector2();
    LevelSolidObject::Construct(self);
    self->BoundingRect = boundingRect;
    // Place has no parameter for this offset; the button sets it together with its rectangle,
    // texture id and kind, which are written out one by one here.
    self->BoundingRectOffset = Point(0, -16);
    self->TextureID = texID;
    self->SetKind(Managed::ClassOf<Button>(), LevelObjectKind::Button);
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = S::sortSolidObjects;
    self->Rotatable = true;
    self->Colorable = true;
    ColorFromPalette(self);
    self->origin = Vector2(32, 32);
    // A quarter turn in radians, about 1.5708. With Rotation 0 the axis becomes (0, -1) and
    // moveAmount (0, -320). Button::Update works both out again, with the sign reversed, before it
    // moves the button, so these values last only until its first call.
    const float quarter = 90.0f * 0.017453292f;
    self->Axis = Helper::NormVec2(Vector2(std::cos(self->Rotation - quarter), std::sin(self->Rotation - quarter)));
    self->moveAmount = self->Axis * 320.0f;
    self->IgnoreTinting = true;
}

void ButtonLight::ConstructEditor(ButtonLight* self, Rect boundingRect, int32_t texID)
{
    // Black stands for a colour not chosen yet: ButtonLight::Update fills in both colours when it
    // finds both black. The alpha of 1 plays no part in that test.
    self->ColorOn = VorlaEngine::Color(0, 0, 0, 1);
    self->ColorOff = VorlaEngine::Color(0, 0, 0, 1);
    LevelObject::Construct(self);
    Place(self, boundingRect, texID, Managed::ClassOf<ButtonLight>(), LevelObjectKind::ButtonLight);
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = S::sortDecalsFront;
    self->Colorable = true;
    ColorFromPalette(self);
    self->origin = Vector2(32, 32);
    // Both colours are taken only after ColorFromPalette has run, because until then Color does
    // not hold the palette's value. The lit and unlit colours therefore start out equal.
    self->ColorOff = self->Color;
    self->ColorOn = self->Color;
}

void InfoPoint::ConstructEditor(InfoPoint* self, Rect boundingRect, int32_t texID)
{
    self->Message = Managed::NewString("");
    self->positionModifier = Vector2();
    self->originalPosition = Vector2();
    LevelObject::Construct(self);
    Place(self, boundingRect, texID, Managed::ClassOf<InfoPoint>(), LevelObjectKind::InfoPoint);
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = S::sortSolidObjects;
    self->DrawOrderOverride = S::sortInfoPoints;
    self->origin = Vector2(64, 64);
    self->IgnoreTinting = true;
}

// A palette copy made through this form takes no player slot; only a copy placed through
// Clone(Level*) is counted against the limit.
void Elevator::ConstructEditor(Elevator* self, Rect boundingRect, int32_t texID)
{
    // Only the array is made here; this form creates no rope segments to put in it. Its length is
    // fixed at kRopeSegments.
    self->Rope = reinterpret_cast<Managed::ArrayOf<ElevatorRope*>*>(
        Managed::NewArray(Managed::ClassOf<ElevatorRope>(), kRopeSegments));
    self->vecMove = Vector2(1, 0);
    self->vec32 = Vector2(32, 0);
    self->vecLiftoff = Vector2(0, 1);
    LevelObject::Construct(self);
    Place(self, boundingRect, texID, Managed::ClassOf<Elevator>(), LevelObjectKind::Elevator);
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = S::sortElevators;
    // The editor's scale is a field apart from Scale, which this form leaves as the base
    // constructor set it.
    self->ScaleLevelEditor = 0.45f;
    self->origin = Vector2(128, 128);
    self->Toggleable = true;
}

void LevelColoredObject::ConstructEditor(LevelColoredObject* self, Rect boundingRect, int32_t texID)
{
    LevelSolidObject::Construct(self);
    Place(self, boundingRect, texID, Managed::ClassOf<LevelColoredObject>(), LevelObjectKind::LevelColoredObject);
    self->CollisionRules = CollisionRules::Solid;
    self->DrawOrder = S::sortSolidObjects;
    CentreOrigin(self, boundingRect);
    self->IsSolidObject = true;
    self->Rotatable = true;
    self->Toggleable = true;
    // Enabled and the Solid rule above have to agree. Each button click switches the rule and
    // Enabled together, so a block that started with the two out of step would stay so until
    // something else set them right.
    self->Enabled = true;
    self->Colorable = true;
    ColorFromPalette(self);
    self->IgnoreTinting = true;
}

// Bombs share the hit points and the explosive flag of oil drums, but they are built on
// LevelObject instead of PhysObject, so no gravity or bounce is set for them.
void Bomb::ConstructEditor(Bomb* self, Rect boundingRect, int32_t texID)
{
    LevelObject::Construct(self);
    Place(self, boundingRect, texID, Managed::ClassOf<Bomb>(), LevelObjectKind::Bomb);
    self->CollisionRules = CollisionRules::Solid;
    self->DrawOrder = S::sortDecalsFront;
    CentreOrigin(self, boundingRect);
    self->IsSolidObject = true;
    self->Toggleable = true;
    self->HP = 255.0f;
    self->IsExplosive = true;
}

void FireStarter::ConstructEditor(FireStarter* self, Rect boundingRect, int32_t texID)
{
    LevelObject::Construct(self);
    Place(self, boundingRect, texID, Managed::ClassOf<FireStarter>(), LevelObjectKind::FireStarter);
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = S::sortParticleFX;
    self->origin = Vector2(64, 96);
    // This comes after Place, so whatever texture it puts on the object replaces the id passed in.
    FireStarter::ShowMarker(self);
}

void Zapper::ConstructEditor(Zapper* self, Rect boundingRect, int32_t texID)
{
    // Each zapper gets a new list of its own, so a copy never shares its colliders with the object
    // it was copied from.
    self->ColliderList = Managed::NewList<LevelObject*>();
    self->ColliderRect = Rect();
    LevelObject::Construct(self);
    Place(self, boundingRect, texID, Managed::ClassOf<Zapper>(), LevelObjectKind::Zapper);
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = S::sortSolidObjectsBackground;
    self->DrawOrderOverride = S::sortSolidObjects;
    self->Rotatable = true;
    self->origin = Vector2(32, 32);
    self->Toggleable = true;
}

void Bullseye::ConstructEditor(Bullseye* self, Rect boundingRect, int32_t texID)
{
    LevelObject::Construct(self);
    Place(self, boundingRect, texID, Managed::ClassOf<Bullseye>(), LevelObjectKind::Bullseye);
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = S::sortSolidObjects;
    CentreOrigin(self, boundingRect);
    // IsSolidObject is separate from CollisionRules: a bullseye is marked solid here although its
    // rule is Intangible. Neither value can be worked out from the other.
    self->IsSolidObject = true;
    self->Toggleable = true;
}

void AmmoCreator::ConstructEditor(AmmoCreator* self, Rect boundingRect, int32_t texID)
{
    self->StartUp = true;
    LevelObject::Construct(self);
    Place(self, boundingRect, texID, Managed::ClassOf<AmmoCreator>(), LevelObjectKind::AmmoCreator);
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = S::sortPhysItems;
    CentreOrigin(self, boundingRect);
    self->IsSolidObject = false;
    self->Toggleable = true;
}

void Target::ConstructEditor(Target* self, Rect boundingRect, int32_t texID)
{
    self->DrawOrigin = Vector2(128, 128);
    PhysObject::Construct(self);
    // Bounce, velocity and gravity are zeroed after the PhysObject constructor so that they
    // replace its values. With no gravity and no speed, a target starts at rest.
    self->Bounce = 0.0f;
    self->Velocity = Vector2(0, 0);
    self->Gravity = 0.0f;
    Place(self, boundingRect, texID, Managed::ClassOf<Target>(), LevelObjectKind::Target);
    // Button::Update and the fan's stream also leave targets out by kind, so a target does not
    // press a button even if it is physical.
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = S::sortHUD;
}

void BubbleMaker::ConstructEditor(BubbleMaker* self, Rect boundingRect, int32_t texID)
{
    self->EmissionTimer = 0.0f;
    // Each maker holds its own copy of the interval, so changing it on one object leaves the
    // others alone.
    self->EmissionReset = kEmissionReset;
    PhysObject::Construct(self);
    Place(self, boundingRect, texID, Managed::ClassOf<BubbleMaker>(), LevelObjectKind::BubbleMaker);
    self->Gravity = 900.0f;
    // The Intangible rule below does not keep a bubble maker from pressing buttons. Button::Update
    // looks at IsPhysical, the kind and the overlap of the rectangles, and not at CollisionRules.
    self->IsPhysical = true;
    self->CollisionRules = CollisionRules::Intangible;
    self->Bounce = 0.25f;
    self->DrawOrder = S::sortSolidItems;
    self->DrawOrderOverride = S::sortSprings;
}

void Buzzsaw::ConstructEditor(Buzzsaw* self, Rect boundingRect, int32_t texID)
{
    // This is the unscaled radius; it is multiplied by the scale further down, once the base
    // constructor has set one.
    self->Radius = kRadius;
    LevelSolidObject::Construct(self);
    Place(self, boundingRect, texID, Managed::ClassOf<Buzzsaw>(), LevelObjectKind::Buzzsaw);
    self->CollisionRules = CollisionRules::Buzzsaw;
    // Saws start at a random turn, from the shell's pre-drawn numbers while it runs.
    float turn = 0.0f;
    // A false result means that no prepared number was handed out, and the engine's generator is
    // asked instead.
    if (!MKMain::TakeRandomValue(turn))
    {
        turn = VorlaEngine::Random::get_value();
    }
    // A share of a full turn becomes radians: 0.25 gives 90 degrees, about 1.5708.
    self->Rotation = turn * 360.0f * 0.017453292f;
    self->DrawOrder = S::sortSolidItems;
    // Radius and origin follow the scale that the base constructor leaves. At a scale of 0.5 the
    // radius is halved and the origin becomes (32, 32), while the animation frame keeps its 128 by
    // 128 size.
    self->Radius = self->Radius * self->Scale;
    self->origin = Vector2(64, 64) * self->Scale;
    self->AnimationFrame = Rect(0, 0, 128, 128);
    Animation* spin = Animation::New(self->AnimationFrame, MKMain::GetTexture(LevelStyle::Debug, texID), 48, 4, 0);
    self->AnimationList->Set(Managed::NewString(AnimationNames::kSawSpin), spin);
    self->AnimationCurrent = spin;
}

// Class and kind are not set here, so they are whatever the parameterless Construct gives. The
// rectangle and texture id come after it so that the caller's values win over any defaults.
void BossBot::ConstructEditor(BossBot* self, Rect boundingRect, int32_t texID)
{
    Construct(self);
    self->BoundingRect = boundingRect;
    self->TextureID = texID;
}

void StopSign::ConstructEditor(StopSign* self, Rect boundingRect, int32_t texID)
{
    LevelObject::Construct(self);
    Place(self, boundingRect, texID, Managed::ClassOf<StopSign>(), LevelObjectKind::StopSign);
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = S::sortSolidItems;
    self->DrawOrderOverride = S::sortStopBlocks;
    // The origin is fixed and does not follow the size of the rectangle passed in.
    self->origin = Vector2(32, 32);
}

// As with BossBot, the parameterless Construct supplies everything, the kind included, and the
// caller's rectangle and texture id are laid over it.
void Powerup::ConstructEditor(Powerup* self, Rect boundingRect, int32_t texID)
{
    Construct(self);
    self->BoundingRect = boundingRect;
    self->TextureID = texID;
}

void WaterPipe::ConstructEditor(WaterPipe* self, Rect boundingRect, int32_t texID)
{
    self->threshold = 0.1f;
    LevelObject::Construct(self);
    Place(self, boundingRect, texID, Managed::ClassOf<WaterPipe>(), LevelObjectKind::WaterPipe);
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = S::sortPhysItems;
    // The origin depends on the rectangle, so pipes of different sizes each get their own centre.
    CentreOrigin(self, boundingRect);
    self->IsSolidObject = false;
    self->Toggleable = true;
}

// Gravity and IsPhysical are not touched here, so ammunition keeps what the PhysObject constructor
// gives it. Bounce is replaced, and so must be set after that constructor.
void Ammo::ConstructEditor(Ammo* self, Rect boundingRect, int32_t texID)
{
    self->Lifespan = 3.0f;
    PhysObject::Construct(self);
    Place(self, boundingRect, texID, Managed::ClassOf<Ammo>(), LevelObjectKind::Ammo);
    self->CollisionRules = CollisionRules::Solid;
    self->DrawOrder = S::sortSprings;
    self->Bounce = 0.1f;
}
} // namespace Game
