/*
 * Gives the level's devices their starting state and works the stop signs. A Construct form runs
 * the base set-up, through Begin or LevelSolidObject's form, and then writes its own collision
 * rule, draw order and flags over those defaults. Colourable kinds then look up their colour with
 * ColorFromPalette. StopSign and StopBlock work as a pair: on its first Update a sign looks for
 * solid objects on its left and right and places an invisible block on each side that has none.
 * The constants at the end register the types with the managed class system.
 */
#include "Game/SpriteBatch/Simulation/LevelDevices.h"

#include "Game/SpriteBatch/Drawing/Animation.h"
#include "Game/SpriteBatch/Drawing/AnimationNames.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Records/RecordsContext.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Simulation/GameEvents.h"
#include "Game/SpriteBatch/Simulation/SessionTexts.h"
#include "Game/SpriteBatch/Simulation/ZapZone.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/XmlSerializer.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Object.h"

#include <cmath>
#include <numbers>

namespace Game
{
using S = MKIngame;

namespace
{
// The parameterless forms of most kinds start from an empty rectangle and their own type.
template <class K>
void Begin(K* self, LevelObjectKind kind)
{
    // Has to come before a kind's own settings, because base construction writes defaults into the
    // same members. K must derive from LevelObject, and kind must be the value that belongs to K,
    // as nothing here checks that the two agree.
    LevelObject::Construct(self);
    self->BoundingRect = VorlaEngine::Rect();
    self->SetKind(Managed::ClassOf<K>(), kind);
}
} // namespace

void Fan::Construct(Fan* self)
{
    Begin(self, LevelObjectKind::Fan);
    // Intangible applies to the fan body itself. The push is kept apart from it, in the separate
    // PushZone member.
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = S::sortSolidItems;
    self->Toggleable = true;
    self->Rotatable = true;
    self->origin = VorlaEngine::Vector2(64, 64);
    // Set before the animation is made, since the next call reads it as the frame rectangle.
    self->AnimationFrame = VorlaEngine::Rect(0, 0, 128, 64);
    // Every fan spins the shared blade strip, whatever its own texture.
    auto* blades = Animation::New(self->AnimationFrame, RecordsContextInUse().Texture(15), 20, 2, 0);
    // The same object is stored under the default name and made current, so looking it up by name
    // and advancing AnimationCurrent act on one animation. Play starts it at once, whereas a saw
    // waits for LegacyActivate.
    self->AnimationList->Set(Managed::NewString(AnimationNames::kDefault), blades);
    self->AnimationCurrent = blades;
    blades->Play();
}

void Button::Construct(Button* self)
{
    // Begin is not used because the parent is LevelSolidObject, whose form already empties the
    // rectangle. That form also sets the Solid rule and the solid flag: the rule is replaced by
    // Intangible below, the flag stays.
    LevelSolidObject::Construct(self);
    self->SetKind(Managed::ClassOf<Button>(), LevelObjectKind::Button);
    self->BoundingRectOffset = Point(int32_t(-16), int32_t(0));
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = S::sortSolidObjects;
    self->Rotatable = true;
    self->Colorable = true;
    // Reads ColorIndex, so it must follow base construction. An index outside the palette keeps
    // the colour set there.
    ColorFromPalette(self);
    self->origin = VorlaEngine::Vector2(32, 32);
    self->IgnoreTinting = true;
    // Rotation 0 points up the screen, and the quarter turn taken off here converts that to the
    // angle that cosine and sine expect. Rotation 0 gives an Axis of (0, -1), and a Rotation of
    // half pi gives (1, 0).
    const float angle = self->Rotation - std::numbers::pi_v<float> * 0.5f;
    self->Axis = VorlaEngine::Vector2(std::cos(angle), std::sin(angle)).normalized();
    // Has the direction of Axis and a length of 320: an unrotated button gets (0, -320). Both
    // vectors come from the Rotation held now, so code that turns the button later has to work
    // them out again.
    self->moveAmount = self->Axis * 320.0f;
}

void ButtonLight::Construct(ButtonLight* self)
{
    Begin(self, LevelObjectKind::ButtonLight);
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = S::sortDecalsFront;
    self->Colorable = true;
    ColorFromPalette(self);
    self->origin = VorlaEngine::Vector2(32, 32);
    // Both colours start out as the same opaque black, so the lit and unlit states do not differ
    // until ColorOn and ColorOff are given real values. ColorFromPalette fills only Color, not
    // these two.
    self->ColorOn = VorlaEngine::Color(0, 0, 0, 1);
    self->ColorOff = VorlaEngine::Color(0, 0, 0, 1);
}

void LevelColoredObject::Construct(LevelColoredObject* self)
{
    LevelSolidObject::Construct(self);
    self->SetKind(Managed::ClassOf<LevelColoredObject>(), LevelObjectKind::LevelColoredObject);
    // The rule, draw order and solid flag repeat what LevelSolidObject::Construct has just set.
    // They keep this kind solid even if the base form changes.
    self->CollisionRules = CollisionRules::Solid;
    self->DrawOrder = S::sortSolidObjects;
    self->IsSolidObject = true;
    self->Rotatable = true;
    self->Toggleable = true;
    // Set explicitly so that the object starts switched on; Toggleable alone only marks it as
    // something that can be switched.
    self->Enabled = true;
    self->Colorable = true;
    ColorFromPalette(self);
    self->IgnoreTinting = true;
}

void Elevator::Construct(Elevator* self)
{
    Begin(self, LevelObjectKind::Elevator);
    // Makes the array alone: no ElevatorRope is constructed here, so the slots must be filled
    // before they are used. The element class passed in has to match the type in the cast, because
    // the cast itself checks nothing.
    self->Rope = reinterpret_cast<Managed::ArrayOf<ElevatorRope*>*>(
        Managed::NewArray(Managed::ClassOf<ElevatorRope>(), kRopeSegments));
    // Fixed step vectors kept on the object: one unit and 32 units along x, and one unit along y.
    // They are left out of the XML, so this is where they get their values.
    self->vecMove = VorlaEngine::Vector2(1, 0);
    self->vec32 = VorlaEngine::Vector2(32, 0);
    self->vecLiftoff = VorlaEngine::Vector2(0, 1);
    // The elevator object itself blocks nothing. Its doors and rope are level objects of their
    // own, with their own construction.
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = S::sortElevators;
    self->ScaleLevelEditor = 0.45f;
    self->origin = VorlaEngine::Vector2(128, 128);
    self->Toggleable = true;
}

void Bomb::Construct(Bomb* self)
{
    Begin(self, LevelObjectKind::Bomb);
    self->CollisionRules = CollisionRules::Solid;
    // Drawn in the front decal layer although it collides as Solid; the draw order has no effect
    // on the collision rule.
    self->DrawOrder = S::sortDecalsFront;
    self->IsSolidObject = true;
    self->Toggleable = true;
    // Starting hit points. They are written after Begin so that they replace whatever the base
    // form left in HP.
    self->HP = 255.0f;
    self->IsExplosive = true;
}

void WaterPipe::Construct(WaterPipe* self)
{
    Begin(self, LevelObjectKind::WaterPipe);
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = S::sortPhysItems;
    // Stated outright although the pipe is also Intangible, because the flag and the collision
    // rule are read separately. A bullseye, for instance, is intangible with the flag on.
    self->IsSolidObject = false;
    self->Toggleable = true;
    self->threshold = 0.1f;
}

Managed::String* WaterPipe::GetAmount() const
{
    // Folds any Amount into one of three captions: 0 gives the first, 1 the second, and everything
    // else the third, so 7 and -1 both give index 2. The index cannot leave the table as long as
    // kPipeAmounts has at least three entries.
    const int32_t caption = Amount == 0 ? 0 : (Amount == 1 ? 1 : 2);
    // Creates a new managed string on every call, so callers should compare the text and not the
    // pointer.
    return Managed::NewString(SessionTexts::kPipeAmounts[caption]);
}

void AmmoCreator::Construct(AmmoCreator* self)
{
    Begin(self, LevelObjectKind::AmmoCreator);
    // Starts out true and is registered as private, so it is state for the creator's own code.
    // Child is not touched here.
    self->StartUp = true;
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = S::sortPhysItems;
    self->IsSolidObject = false;
    self->Toggleable = true;
}

void FireStarter::Construct(FireStarter* self)
{
    Begin(self, LevelObjectKind::FireStarter);
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = S::sortParticleFX;
    self->origin = VorlaEngine::Vector2(64, 96);
    // Comes last so that the marker call gets an object whose kind, draw order and origin are
    // already in place.
    ShowMarker(self);
}

void Zapper::Construct(Zapper* self)
{
    // The list is created before base construction, in the order managed languages use for field
    // initialisers. This relies on LevelObject::Construct writing only its own members: if it
    // cleared the whole object, the list would be lost.
    self->ColliderList = Managed::NewList<LevelObject*>();
    Begin(self, LevelObjectKind::Zapper);
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = S::sortSolidObjectsBackground;
    // Two layers are given: the ordinary order places the zapper behind solid objects, and the
    // override names the solid object layer itself.
    self->DrawOrderOverride = S::sortSolidObjects;
    self->Rotatable = true;
    self->origin = VorlaEngine::Vector2(32, 32);
    self->Toggleable = true;
}

void StopBlock::Construct(StopBlock* self)
{
    // Leaves the rectangle and collision rule at the base defaults. The form below, which takes a
    // rectangle, is the one that makes a block that stops things.
    LevelObject::Construct(self);
    self->SetKind(Managed::ClassOf<StopBlock>(), LevelObjectKind::StopBlock);
}

void StopBlock::Construct(StopBlock* self, VorlaEngine::Rect boundingRect, float f)
{
    // Runs first, since base construction would otherwise overwrite the rectangle, visibility and
    // rule set below.
    Construct(self);
    self->BoundingRect = boundingRect;
    self->TextureID = 0;
    self->Visible = false;
    self->CollisionRules = CollisionRules::StopBlock;
    // The rectangle, visibility and rule are set before the block joins the level, so whatever
    // walks the level's objects finds them complete. The origin is the one value that follows
    // afterwards.
    AppendToCurrentLevel(self);
    // The origin carries a direction here, with f as its x part: StopSign passes -1 for its left
    // block and 1 for its right one. The block is not visible, so this value does not shift a
    // picture.
    self->set_Origin(VorlaEngine::Vector2(f, 0));
}

StopBlock* StopBlock::New(VorlaEngine::Rect boundingRect, float f)
{
    // Allocation and construction are separate steps, and the object is unusable between them. The
    // returned pointer may be dropped, as StopSign does, because construction has already added
    // the block to the current level.
    auto* block = reinterpret_cast<StopBlock*>(Managed::NewObject(Managed::ClassOf<StopBlock>()));
    Construct(block, boundingRect, f);
    return block;
}

void StopSign::Construct(StopSign* self)
{
    LevelObject::Construct(self);
    self->SetKind(Managed::ClassOf<StopSign>(), LevelObjectKind::StopSign);
    // Being Intangible also matters to the sign's own Update: if the sign is in the list it
    // searches, it does not count as a wall.
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = S::sortSolidItems;
    self->DrawOrderOverride = S::sortStopBlocks;
    self->origin = VorlaEngine::Vector2(32, 32);
}

void StopSign::Update(Level* level)
{
    // The search runs on the first update only. Walls that appear, break or move afterwards
    // neither add nor remove stop blocks.
    if (done)
    {
        return;
    }
    const VorlaEngine::Rect& r = BoundingRect;
    // Two columns, 16 wide and 80 high, stand against the left and right edges. They start 64
    // above the sign's top and end 16 below it. For a 64-wide sign at (100, 200) they are x 84-100
    // and x 164-180, both covering y 136-216.
    const VorlaEngine::Rect sides[] = {VorlaEngine::Rect(r.x() - 16.0f, r.y() - 64.0f, 16.0f, 80.0f),
                                       VorlaEngine::Rect(r.xMax(), r.y() - 64.0f, 16.0f, 80.0f)};
    // Matches sides by index: -1 goes with the left column and 1 with the right, so the two arrays
    // must keep the same order.
    const float directions[] = {-1.0f, 1.0f};
    Managed::List<LevelObject*>* objects = level->ListAllObjects;
    for (int32_t side = 0; side < 2; ++side)
    {
        bool walled = false;
        // Stops at the first wall found. The count is read again on each step, and blocks are
        // created only after this loop ends, so the list does not grow while it is being walked.
        for (int32_t i = 0; i < objects->Count() && !walled; ++i)
        {
            const LevelObject* obj = (*objects)[i];
            // Empty slots are skipped, and only the exact rule Solid counts as a wall. Spikes and
            // saws have rules of their own, and a broken block has become Intangible, so none of
            // them closes a side. A StopBlock placed for the left side is likewise not taken for a
            // wall when the right side is checked.
            walled = obj != nullptr && obj->CollisionRules == CollisionRules::Solid &&
                     Extensions::MyExtensions::Intersects(obj->BoundingRect, sides[side]);
        }
        if (!walled)
        {
            // A side that already has a wall needs no block, so a sign gets none, one or two. With
            // a wall on the left only, a single block is made at the right with direction 1.
            StopBlock::New(sides[side], directions[side]);
        }
    }
    done = true;
}

namespace
{
using Managed::ClassBuilder;
using Managed::kFieldPrivate;
using Managed::XmlIgnoreAttribute;

// PushZone is marked to stay out of the XML, as it is a link to another object. The mark belongs
// to the field registered just before it, so a field added between the two would take it over.
Managed::Class* const s_Fan = ClassBuilder<Fan>(kGameImage, "Game", "Fan")
                                  .Parent<LevelObject>()
                                  .Field<&Fan::PushZone>("PushZone")
                                  .Attribute<XmlIgnoreAttribute>()
                                  .Field<&Fan::eFanButton>("eFanButton", kFieldPrivate)
                                  .Constructor<&Fan::Construct>()
                                  .Constructor<&Fan::ConstructEditor>()
                                  .VirtualMethod<&Fan::LegacyActivate>("LegacyActivate")
                                  .VirtualMethod<&Fan::Unsubcribe>("Unsubcribe")
                                  .VirtualMethod<&Fan::Update>("Update")
                                  .Method<&Fan::OnButtonClick>("OnButtonClick")
                                  .Register();

// OriginalPosition and vecOriginalPosition are two separate fields: the first is private, the
// second public but kept out of the XML. Check which one is meant before using either.
Managed::Class* const s_Button = ClassBuilder<Button>(kGameImage, "Game", "Button")
                                     .Parent<LevelSolidObject>()
                                     .Field<&Button::Axis>("Axis")
                                     .Field<&Button::tempVec>("tempVec", kFieldPrivate)
                                     .Field<&Button::moveAmount>("moveAmount", kFieldPrivate)
                                     .Field<&Button::defaultPosition>("defaultPosition", kFieldPrivate)
                                     .Field<&Button::pushPosition>("pushPosition", kFieldPrivate)
                                     .Field<&Button::OneTouch>("OneTouch")
                                     .Field<&Button::HasBeenTouched>("HasBeenTouched", kFieldPrivate)
                                     .Field<&Button::HasCollider>("HasCollider", kFieldPrivate)
                                     .Field<&Button::OriginalPosition>("OriginalPosition", kFieldPrivate)
                                     .Field<&Button::vecOriginalPosition>("vecOriginalPosition")
                                     .Attribute<XmlIgnoreAttribute>()
                                     .Constructor<&Button::Construct>()
                                     .Constructor<&Button::ConstructEditor>()
                                     .VirtualMethod<&Button::Update>("Update")
                                     .Register();

Managed::Class* const s_ButtonLight = ClassBuilder<ButtonLight>(kGameImage, "Game", "ButtonLight")
                                          .Parent<LevelObject>()
                                          .Field<&ButtonLight::ColorOn>("ColorOn")
                                          .Attribute<XmlIgnoreAttribute>()
                                          .Field<&ButtonLight::ColorOff>("ColorOff")
                                          .Attribute<XmlIgnoreAttribute>()
                                          .Field<&ButtonLight::eLightButton>("eLightButton", kFieldPrivate)
                                          .Constructor<&ButtonLight::Construct>()
                                          .Constructor<&ButtonLight::ConstructEditor>()
                                          .VirtualMethod<&ButtonLight::LegacyActivate>("LegacyActivate")
                                          .VirtualMethod<&ButtonLight::Unsubcribe>("Unsubcribe")
                                          .VirtualMethod<&ButtonLight::Update>("Update")
                                          .Method<&ButtonLight::OnButtonClick>("OnButtonClick")
                                          .Register();

Managed::Class* const s_LevelColoredObject = ClassBuilder<LevelColoredObject>(kGameImage, "Game", "LevelColoredObject")
                                                 .Parent<LevelSolidObject>()
                                                 .Field<&LevelColoredObject::OriginalColor>("OriginalColor")
                                                 .Attribute<XmlIgnoreAttribute>()
                                                 .Field<&LevelColoredObject::eObjButton>("eObjButton", kFieldPrivate)
                                                 .Constructor<&LevelColoredObject::Construct>()
                                                 .Constructor<&LevelColoredObject::ConstructEditor>()
                                                 .VirtualMethod<&LevelColoredObject::LegacyActivate>("LegacyActivate")
                                                 .VirtualMethod<&LevelColoredObject::Unsubcribe>("Unsubcribe")
                                                 .VirtualMethod<&LevelColoredObject::Update>("Update")
                                                 .Method<&LevelColoredObject::OnButtonClick>("OnButtonClick")
                                                 .Register();

// The private levelEnding field is reached through its registered get and set methods. The doors,
// the rope and the step vectors are left out of the XML, so a loaded elevator depends on code to
// supply them.
Managed::Class* const s_Elevator = ClassBuilder<Elevator>(kGameImage, "Game", "Elevator")
                                       .Parent<LevelObject>()
                                       .Field<&Elevator::DoorL>("DoorL")
                                       .Attribute<XmlIgnoreAttribute>()
                                       .Field<&Elevator::DoorR>("DoorR")
                                       .Attribute<XmlIgnoreAttribute>()
                                       .Field<&Elevator::Rope>("Rope")
                                       .Attribute<XmlIgnoreAttribute>()
                                       .Field<&Elevator::vecMove>("vecMove")
                                       .Attribute<XmlIgnoreAttribute>()
                                       .Field<&Elevator::vec32>("vec32")
                                       .Attribute<XmlIgnoreAttribute>()
                                       .Field<&Elevator::vecLiftoff>("vecLiftoff")
                                       .Attribute<XmlIgnoreAttribute>()
                                       .Field<&Elevator::boundUp>("boundUp", kFieldPrivate)
                                       .Field<&Elevator::boundDown>("boundDown", kFieldPrivate)
                                       .Field<&Elevator::boundLeft>("boundLeft", kFieldPrivate)
                                       .Field<&Elevator::boundRight>("boundRight", kFieldPrivate)
                                       .Field<&Elevator::levelEnding>("levelEnding", kFieldPrivate)
                                       .Field<&Elevator::DefaultHeight>("DefaultHeight")
                                       .Attribute<XmlIgnoreAttribute>()
                                       .Field<&Elevator::eElevatorButton>("eElevatorButton", kFieldPrivate)
                                       .Field<&Elevator::StartsEnabled>("StartsEnabled", kFieldPrivate)
                                       .Constructor<&Elevator::Construct>()
                                       .Constructor<&Elevator::ConstructEditor>()
                                       .Method<&Elevator::get_LevelEnding>("get_LevelEnding")
                                       .Method<&Elevator::set_LevelEnding>("set_LevelEnding")
                                       .VirtualMethod<&Elevator::LegacyActivate>("LegacyActivate")
                                       .VirtualMethod<&Elevator::Unsubcribe>("Unsubcribe")
                                       .VirtualMethod<&Elevator::Update>("Update")
                                       .Method<&Elevator::OnButtonClick>("OnButtonClick")
                                       .Register();

// Construct has two overloads here, and its bare address would be ambiguous as a template
// argument. Each cast picks one by its full signature, so a changed parameter list must be changed
// in the cast as well. ElevatorRope and StopBlock are registered the same way.
Managed::Class* const s_ElevatorDoor =
    ClassBuilder<ElevatorDoor>(kGameImage, "Game", "ElevatorDoor")
        .Parent<LevelObject>()
        .Constructor<static_cast<void (*)(ElevatorDoor*)>(&ElevatorDoor::Construct)>()
        .Constructor<static_cast<void (*)(ElevatorDoor*, Elevator*)>(&ElevatorDoor::Construct)>()
        .Register();

Managed::Class* const s_ElevatorRope =
    ClassBuilder<ElevatorRope>(kGameImage, "Game", "ElevatorRope")
        .Parent<LevelObject>()
        .Constructor<static_cast<void (*)(ElevatorRope*)>(&ElevatorRope::Construct)>()
        .Constructor<static_cast<void (*)(ElevatorRope*, Elevator*)>(&ElevatorRope::Construct)>()
        .Register();

Managed::Class* const s_Bomb = ClassBuilder<Bomb>(kGameImage, "Game", "Bomb")
                                   .Parent<LevelObject>()
                                   .Field<&Bomb::eBombButton>("eBombButton", kFieldPrivate)
                                   .Constructor<&Bomb::Construct>()
                                   .Constructor<&Bomb::ConstructEditor>()
                                   .Method<&Bomb::OnButtonClick>("OnButtonClick")
                                   .VirtualMethod<&Bomb::Update>("Update")
                                   .VirtualMethod<&Bomb::LegacyActivate>("LegacyActivate")
                                   .VirtualMethod<&Bomb::Unsubcribe>("Unsubcribe")
                                   .VirtualMethod<&Bomb::Destroy>("Destroy")
                                   .Register();

// Amount is the one public field, and so the setting a level can store for a pipe. The cell
// position, threshold, timer and drops are private working state.
Managed::Class* const s_WaterPipe = ClassBuilder<WaterPipe>(kGameImage, "Game", "WaterPipe")
                                        .Parent<LevelObject>()
                                        .Field<&WaterPipe::ePipeButton>("ePipeButton", kFieldPrivate)
                                        .Field<&WaterPipe::FluidCellsX>("FluidCellsX", kFieldPrivate)
                                        .Field<&WaterPipe::FluidCellsY>("FluidCellsY", kFieldPrivate)
                                        .Field<&WaterPipe::Amount>("Amount")
                                        .Field<&WaterPipe::threshold>("threshold", kFieldPrivate)
                                        .Field<&WaterPipe::timer>("timer", kFieldPrivate)
                                        .Field<&WaterPipe::drops>("drops", kFieldPrivate)
                                        .Attribute<XmlIgnoreAttribute>()
                                        .Constructor<&WaterPipe::Construct>()
                                        .Method<&WaterPipe::OnButtonClick>("OnButtonClick")
                                        .Constructor<&WaterPipe::ConstructEditor>()
                                        .Method<&WaterPipe::GetAmount>("GetAmount")
                                        .VirtualMethod<&WaterPipe::Update>("Update")
                                        .VirtualMethod<&WaterPipe::LegacyActivate>("LegacyActivate")
                                        .VirtualMethod<&WaterPipe::Unsubcribe>("Unsubcribe")
                                        .Register();

// Child carries no ignore mark here, unlike the Zapper field of the same name, so the two are
// treated differently when a level is written as XML.
Managed::Class* const s_AmmoCreator = ClassBuilder<AmmoCreator>(kGameImage, "Game", "AmmoCreator")
                                          .Parent<LevelObject>()
                                          .Field<&AmmoCreator::Child>("Child")
                                          .Field<&AmmoCreator::StartUp>("StartUp", kFieldPrivate)
                                          .Constructor<&AmmoCreator::Construct>()
                                          .Constructor<&AmmoCreator::ConstructEditor>()
                                          .VirtualMethod<&AmmoCreator::Update>("Update")
                                          .Register();

Managed::Class* const s_FireStarter = ClassBuilder<FireStarter>(kGameImage, "Game", "FireStarter")
                                          .Parent<LevelObject>()
                                          .Field<&FireStarter::HasRun>("HasRun", kFieldPrivate)
                                          .Constructor<&FireStarter::Construct>()
                                          .Constructor<&FireStarter::ConstructEditor>()
                                          .VirtualMethod<&FireStarter::Update>("Update")
                                          .Register();

// Child, Direction, ChildRotation and Material are public yet kept out of the XML, so they have to
// be set up again after a level is loaded.
Managed::Class* const s_Zapper = ClassBuilder<Zapper>(kGameImage, "Game", "Zapper")
                                     .Parent<LevelObject>()
                                     .Field<&Zapper::Child>("Child")
                                     .Attribute<XmlIgnoreAttribute>()
                                     .Field<&Zapper::eZapperButton>("eZapperButton", kFieldPrivate)
                                     .Field<&Zapper::ColliderList>("ColliderList", kFieldPrivate)
                                     .Field<&Zapper::ColliderRect>("ColliderRect", kFieldPrivate)
                                     .Field<&Zapper::checkObj>("checkObj", kFieldPrivate)
                                     .Field<&Zapper::Direction>("Direction")
                                     .Attribute<XmlIgnoreAttribute>()
                                     .Field<&Zapper::ChildRotation>("ChildRotation")
                                     .Attribute<XmlIgnoreAttribute>()
                                     .Field<&Zapper::Material>("Material")
                                     .Attribute<XmlIgnoreAttribute>()
                                     .Constructor<&Zapper::Construct>()
                                     .Constructor<&Zapper::ConstructEditor>()
                                     .VirtualMethod<&Zapper::Update>("Update")
                                     .VirtualMethod<&Zapper::LegacyActivate>("LegacyActivate")
                                     .VirtualMethod<&Zapper::Unsubcribe>("Unsubcribe")
                                     .Method<&Zapper::OnButtonClick>("OnButtonClick")
                                     .Register();

Managed::Class* const s_StopBlock =
    ClassBuilder<StopBlock>(kGameImage, "Game", "StopBlock")
        .Parent<LevelObject>()
        .Constructor<static_cast<void (*)(StopBlock*)>(&StopBlock::Construct)>()
        .Constructor<static_cast<void (*)(StopBlock*, VorlaEngine::Rect, float)>(&StopBlock::Construct)>()
        .Register();

// The done flag is private and Construct does not set it, so a new sign depends on its storage
// starting at false for the search in Update to run.
Managed::Class* const s_StopSign = ClassBuilder<StopSign>(kGameImage, "Game", "StopSign")
                                       .Parent<LevelObject>()
                                       .Field<&StopSign::done>("done", kFieldPrivate)
                                       .Constructor<&StopSign::Construct>()
                                       .Constructor<&StopSign::ConstructEditor>()
                                       .VirtualMethod<&StopSign::Update>("Update")
                                       .Register();
} // namespace
} // namespace Game
