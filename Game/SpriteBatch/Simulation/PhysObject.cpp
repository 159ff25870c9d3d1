/*
 * Builds the physics bodies of a level and registers their classes, plus a few related types, with
 * the managed runtime. Construction is layered: the subclass constructors here first run
 * PhysObject::Construct for the default physics, then overwrite what differs. The New functions
 * allocate a managed object and then call Construct on it. The last part is a run of static
 * initialisers that describe fields, constructors and methods by name. Ghost values and critter
 * texture arrays are static, so one copy serves all objects.
 */
#include "Game/SpriteBatch/Simulation/PhysObject.h"

#include "Game/SpriteBatch/Drawing/Animation.h"
#include "Game/SpriteBatch/Drawing/AnimationNames.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/RecordsContext.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/XmlSerializer.h"
#include "ScriptAPI/Engine/Texture.h"

namespace Game
{
using S = MKIngame;

// Gives a body its default physics: Solid, Gravity 900 and Bounce 0.5. Subclass constructors call
// this first and then override, so a changed default here reaches each subclass that does not set
// the value itself, as puWaterBalloon does not for Gravity and Bounce.
void PhysObject::Construct(PhysObject* self)
{
    LevelObject::Construct(self);
    self->SetKind(Managed::ClassOf<PhysObject>(), LevelObjectKind::PhysObject);
    self->Gravity = 900.0f;
    self->Bounce = 0.5f;
    self->IsPhysical = true;
    self->CollisionRules = CollisionRules::Solid;
    self->CollisionList = Managed::NewList<LevelObject*>();
    self->CustomCollisionList = Managed::NewList<LevelObject*>();
    // The ground box is a strip 4 units high that starts at the body's bottom edge, since y grows
    // downwards. A box at (100, 200) sized 64 by 48 gives a strip at (100, 248) sized 64 by 4.
    const VorlaEngine::Rect& box = self->BoundingRect;
    self->GroundBoundingRect = VorlaEngine::Rect(box.m_XMin, box.m_YMin + box.m_Height, box.m_Width, 4.0f);
}

void PhysObject::Construct(PhysObject* self, VorlaEngine::Rect boundingRect, int32_t texID)
{
    Construct(self);
    self->BoundingRect = boundingRect;
    self->TextureID = texID;
    // The one-argument constructor derived the ground strip before boundingRect was assigned, so
    // it has to be worked out again. GroundBoundingRect is a stored value and does not follow
    // BoundingRect by itself.
    const VorlaEngine::Rect& box = self->BoundingRect;
    self->GroundBoundingRect = VorlaEngine::Rect(box.m_XMin, box.m_YMin + box.m_Height, box.m_Width, 4.0f);
}

// Allocation and construction are separate steps. If NewObject returns null, the constructor is
// skipped and the caller receives null.
PhysObject* PhysObject::New()
{
    auto* body = reinterpret_cast<PhysObject*>(Managed::NewObject(Managed::ClassOf<PhysObject>()));
    if (body != nullptr)
        Construct(body);
    return body;
}

PhysObject* PhysObject::New(VorlaEngine::Rect boundingRect, int32_t texID)
{
    auto* body = reinterpret_cast<PhysObject*>(Managed::NewObject(Managed::ClassOf<PhysObject>()));
    if (body != nullptr)
        Construct(body, boundingRect, texID);
    return body;
}

// Carries over just the box and the texture ID. Everything else comes from the constructor, so a
// body whose Gravity was changed to 0 yields a clone with Gravity 900.
PhysObject* PhysObject::Clone()
{
    return New(BoundingRect, TextureID);
}

// Starts from a default body and hands it to CloneType together with the level. With a null level
// that step is skipped and the caller gets the constructor's values.
PhysObject* PhysObject::Clone(Level* level)
{
    PhysObject* copy = New();
    if (copy != nullptr && level != nullptr)
        CloneType(copy, level);
    return copy;
}

// The ghost state is one set of statics shared by all bodies, not a value per object. These
// definitions supply the storage whose addresses s_PhysObject registers below.
Managed::ArrayOf<VorlaEngine::Vector2>* PhysObject::GhostVectors = nullptr;
VorlaEngine::Color PhysObject::GhostColor{0.0f, 0.0f, 0.0f, 0.0f};
float PhysObject::GhostAlpha = 0.35f;
float PhysObject::GhostArrowAngle = 0.0f;
float PhysObject::GhostTimer = 0.0f;
float PhysObject::GhostTimerThreshold = 0.125f;
int32_t PhysObject::GhostTimerStep = 0;
int32_t PhysObject::GhostTimerStepThreshold = 8;
bool PhysObject::GhostAvailable = false;
VorlaEngine::Vector2 PhysObject::GhostTargetPosition{0.0f, 0.0f};
float PhysObject::GhostTargetArrowAngle = 0.0f;
float PhysObject::GhostTargetArrowScale = 0.0f;
PhysObject* PhysObject::GhostObject = nullptr;
bool PhysObject::GhostVisible = false;

// Cancels the base motion defaults: the collision rules become Intangible, and Gravity 900 and
// Bounce 0.5 both become 0. IsPhysical keeps the true set by the base constructor.
void Target::Construct(Target* self)
{
    PhysObject::Construct(self);
    self->BoundingRect = VorlaEngine::Rect();
    self->SetKind(Managed::ClassOf<Target>(), LevelObjectKind::Target);
    self->CollisionRules = CollisionRules::Intangible;
    self->DrawOrder = S::sortHUD;
    self->Bounce = 0.0f;
    self->Velocity = VorlaEngine::Vector2(0, 0);
    self->Gravity = 0.0f;
    self->DrawOrigin = VorlaEngine::Vector2(128, 128);
}

// Derives the side collision and drawing boxes from the position the base constructors left, then
// creates two animations. The boxes are stored values, so a later move does not shift them by
// itself.
void Spring::Construct(Spring* self)
{
    PhysObject::Construct(self);
    self->BoundingRect = VorlaEngine::Rect();
    self->SetKind(Managed::ClassOf<Spring>(), LevelObjectKind::Spring);
    // The cast drops the fraction, towards zero, so the boxes start on whole units. Position
    // (100.7, 50.2) becomes (100, 50), which gives a side box at (100, 82) sized 64 by 32 and a
    // draw box at (68, 18) sized 64 by 64.
    const float x = float(int32_t(self->position.x));
    const float y = float(int32_t(self->position.y));
    self->RectSideCollisions = VorlaEngine::Rect(x, y + 32.0f, 64.0f, 32.0f);
    self->DrawRect = VorlaEngine::Rect(x - 32.0f, y - 32.0f, 64.0f, 64.0f);
    self->CollisionRules = CollisionRules::Spring;
    self->DrawOrder = S::sortSprings;
    self->Bounce = 0.25f;
    self->origin = VorlaEngine::Vector2(32, 96);
    self->AnimationFrame = VorlaEngine::Rect(0, 0, 64, 128);
    VorlaEngine::Texture2D* sheet = RecordsContextInUse().Texture(kSheet);
    Animation* rest = Animation::New(self->AnimationFrame, sheet, 1, 1, 0);
    self->AnimationList->Set(Managed::NewString(AnimationNames::kDefault), rest);
    self->AnimationList->Set(Managed::NewString(AnimationNames::kSpringRelease),
                             Animation::New(self->AnimationFrame, sheet, 8, 8, 256));
    // The current animation is the same object that was stored under kDefault, not a copy. The
    // release animation is stored but not started here.
    self->AnimationCurrent = rest;
    rest->Play();
}

// Gravity and IsPhysical repeat the base values, so drums keep them even if the base defaults
// change. Bounce is halved from 0.5 to 0.25.
void Oildrum::Construct(Oildrum* self)
{
    PhysObject::Construct(self);
    self->BoundingRect = VorlaEngine::Rect();
    self->SetKind(Managed::ClassOf<Oildrum>(), LevelObjectKind::Oildrum);
    self->CollisionRules = CollisionRules::Oildrum;
    self->DrawOrder = S::sortSolidItems;
    self->Gravity = 900.0f;
    self->Bounce = 0.25f;
    self->IsPhysical = true;
    self->IsExplosive = true;
    self->HP = 255.0f;
    // Oildrum::Update assigns this same origin again on its first call, so a new value has to be
    // changed in both places.
    self->origin = VorlaEngine::Vector2(64, 64);
}

void Ammo::Construct(Ammo* self)
{
    PhysObject::Construct(self);
    self->BoundingRect = VorlaEngine::Rect();
    self->SetKind(Managed::ClassOf<Ammo>(), LevelObjectKind::Ammo);
    self->Lifespan = 3.0f;
    self->CollisionRules = CollisionRules::Solid;
    self->DrawOrder = S::sortSprings;
    self->Bounce = 0.1f;
}

void BubbleMaker::Construct(BubbleMaker* self)
{
    PhysObject::Construct(self);
    self->BoundingRect = VorlaEngine::Rect();
    self->SetKind(Managed::ClassOf<BubbleMaker>(), LevelObjectKind::BubbleMaker);
    self->EmissionReset = kEmissionReset;
    self->Gravity = 900.0f;
    self->IsPhysical = true;
    self->CollisionRules = CollisionRules::Intangible;
    self->Bounce = 0.25f;
    self->DrawOrder = S::sortSolidItems;
    self->DrawOrderOverride = S::sortSprings;
}

// These slots start null and are filled on first use by the getters below. Reading a slot directly
// before then gives null instead of an array.
Managed::ArrayOf<VorlaEngine::Texture2D*>* Critter::texCritterHalfL = nullptr;
Managed::ArrayOf<VorlaEngine::Texture2D*>* Critter::texCritterHalfR = nullptr;
Managed::ArrayOf<VorlaEngine::Texture2D*>* Critter::texCritterGib = nullptr;

namespace
{
// Creates a slot's array on first request and returns the same one afterwards. The slot is a
// reference to the pointer, so the assignment reaches the static member itself.
Managed::ArrayOf<VorlaEngine::Texture2D*>* SkinArray(Managed::ArrayOf<VorlaEngine::Texture2D*>*& slot)
{
    if (slot == nullptr)
    {
        slot = reinterpret_cast<Managed::ArrayOf<VorlaEngine::Texture2D*>*>(
            Managed::NewArray(Managed::ClassOf<VorlaEngine::Texture2D>(), Critter::kSkinCount));
    }
    return slot;
}
} // namespace

Managed::ArrayOf<VorlaEngine::Texture2D*>* Critter::get_texCritterHalfL()
{
    return SkinArray(texCritterHalfL);
}

Managed::ArrayOf<VorlaEngine::Texture2D*>* Critter::get_texCritterHalfR()
{
    return SkinArray(texCritterHalfR);
}

Managed::ArrayOf<VorlaEngine::Texture2D*>* Critter::get_texCritterGib()
{
    return SkinArray(texCritterGib);
}

// Tells whether tex is one of the left or right critter halves, comparing pointers and not image
// contents. The gib array just supplies the number of indices to visit; its own textures are not
// compared.
bool Critter::IsBloodGusherTexture(VorlaEngine::Texture2D* tex)
{
    // The early return also keeps null from matching an entry that has not been given a texture
    // yet.
    if (tex == nullptr)
    {
        return false;
    }
    Managed::ArrayOf<VorlaEngine::Texture2D*>* left = get_texCritterHalfL();
    Managed::ArrayOf<VorlaEngine::Texture2D*>* right = get_texCritterHalfR();
    // Arrays made by SkinArray all have kSkinCount entries. The bounds tests in the loop matter if
    // the lengths ever differ: with 4 gib entries and 3 left ones, index 3 checks the right array
    // alone.
    const int32_t count = get_texCritterGib()->Length();
    for (int32_t i = 0; i < count; ++i)
    {
        if ((i < left->Length() && (*left)[i] == tex) || (i < right->Length() && (*right)[i] == tex))
        {
            return true;
        }
    }
    return false;
}

void puWaterBalloon::Construct(puWaterBalloon* self)
{
    PhysObject::Construct(self);
    self->BoundingRect = VorlaEngine::Rect();
    self->SetKind(Managed::ClassOf<puWaterBalloon>(), LevelObjectKind::puWaterBalloon);
    self->IsPhysical = true;
}

// Creates a balloon and launches it. The velocity argument is multiplied by kLaunchSpeed, so it
// acts as a direction with strength: a unit vector launches at kLaunchSpeed, and (0.5, 0) at half
// of that.
puWaterBalloon* puWaterBalloon::New(VorlaEngine::Vector2 position, VorlaEngine::Vector2 velocity)
{
    auto* balloon = reinterpret_cast<puWaterBalloon*>(Managed::NewObject(Managed::ClassOf<puWaterBalloon>()));
    Construct(balloon);
    balloon->set_Position(position);
    balloon->Velocity = VorlaEngine::Vector2(velocity.x * kLaunchSpeed, velocity.y * kLaunchSpeed);
    // Without a current level or its object list the balloon is still returned, but it joins no
    // list here, so adding it is left to the caller.
    if (MKIngame::LevelCurrent != nullptr && MKIngame::LevelCurrent->ListAllObjects != nullptr)
    {
        MKIngame::LevelCurrent->ListAllObjects->Add(balloon);
    }
    return balloon;
}

namespace
{
using Managed::ClassBuilder;
using Managed::kFieldPrivate;
using Managed::XmlIgnoreAttribute;
using P = PhysObject;

// These namespace-scope constants are initialised in the order they are written, so the delegate
// is registered before PhysObject, and PhysObject before the classes that name it as parent. A new
// class belongs below its parent. The type slots give the handler's parameters in order.
Managed::Class* const s_CollisionEventHandler = Managed::ClassHolder<CollisionEventHandler>::klass =
    Managed::RegisterDelegate(kGameImage, "Game", "CollisionEventHandler",
                              {Managed::TypeSlot<PhysObject*>(), Managed::TypeSlot<LevelObject*>(),
                               Managed::TypeSlot<VorlaEngine::Vector2>()});

// Each Attribute call applies to the field named just before it, so a field inserted between the
// two would take over the XmlIgnore. Here it keeps both collision lists and the collision handler
// out of XML. The name strings are separate from the C++ members, so renaming a member does not
// rename the managed field. The cast picks the one-argument Construct from its overloads.
Managed::Class* const s_PhysObject =
    ClassBuilder<P>(kGameImage, "Game", "PhysObject")
        .Parent<LevelObject>()
        .Field<&P::Gravity>("Gravity")
        .Field<&P::Bounce>("Bounce")
        .Field<&P::LastBounceNormal>("LastBounceNormal")
        .Field<&P::LastCollision>("LastCollision")
        .Field<&P::Velocity>("Velocity")
        .Field<&P::CollisionDepth>("CollisionDepth")
        .Field<&P::CollisionList>("CollisionList")
        .Attribute<XmlIgnoreAttribute>()
        .Field<&P::CustomCollisionList>("CustomCollisionList")
        .Attribute<XmlIgnoreAttribute>()
        .Field<&P::centerA>("centerA")
        .Field<&P::centerB>("centerB")
        .Field<&P::GroundBoundingRect>("GroundBoundingRect")
        .Field<&P::IsBeingDragged>("IsBeingDragged")
        .Field<&P::IsGhostObject>("IsGhostObject")
        .Field<&P::depthCalc>("depthCalc")
        .Field<&P::velocityStorage>("velocityStorage")
        .Field<&P::TimeLapsed>("TimeLapsed")
        .Field<&P::fYPos>("fYPos")
        .Field<&P::LastUpdate>("LastUpdate")
        .Field<&P::customPresent>("customPresent")
        .Field<&P::isinCustReturn>("isinCustReturn")
        .Field<&P::testReflect>("testReflect")
        .Field<&P::CollisionHandler>("CollisionHandler")
        .Attribute<XmlIgnoreAttribute>()
        .StaticField<Managed::ArrayOf<VorlaEngine::Vector2>*>("GhostVectors", &P::GhostVectors)
        .StaticField<VorlaEngine::Color>("GhostColor", &P::GhostColor)
        .StaticField<float>("GhostAlpha", &P::GhostAlpha)
        .StaticField<float>("GhostArrowAngle", &P::GhostArrowAngle)
        .StaticField<float>("GhostTimer", &P::GhostTimer)
        .StaticField<float>("GhostTimerThreshold", &P::GhostTimerThreshold)
        .StaticField<int32_t>("GhostTimerStep", &P::GhostTimerStep)
        .StaticField<int32_t>("GhostTimerStepThreshold", &P::GhostTimerStepThreshold)
        .StaticField<bool>("GhostAvailable", &P::GhostAvailable)
        .StaticField<VorlaEngine::Vector2>("GhostTargetPosition", &P::GhostTargetPosition)
        .StaticField<float>("GhostTargetArrowAngle", &P::GhostTargetArrowAngle)
        .StaticField<float>("GhostTargetArrowScale", &P::GhostTargetArrowScale)
        .StaticField<PhysObject*>("GhostObject", &P::GhostObject)
        .StaticField<bool>("GhostVisible", &P::GhostVisible)
        .Constructor<static_cast<void (*)(P*)>(&P::Construct)>()
        .VirtualMethod<static_cast<void (P::*)(Level*)>(&P::Update)>("Update")
        .Register();

Managed::Class* const s_Target = ClassBuilder<Target>(kGameImage, "Game", "Target")
                                     .Parent<PhysObject>()
                                     .Field<&Target::DrawOrigin>("DrawOrigin")
                                     .Constructor<&Target::Construct>()
                                     .Constructor<&Target::ConstructEditor>()
                                     .Register();

// Under .NET rules XML serialisation covers public members, so the private Setup stays out without
// an attribute, while the public ResetTimer needs XmlIgnore for the same result.
Managed::Class* const s_Spring = ClassBuilder<Spring>(kGameImage, "Game", "Spring")
                                     .Parent<PhysObject>()
                                     .Field<&Spring::RectSideCollisions>("RectSideCollisions")
                                     .Field<&Spring::DrawRect>("DrawRect")
                                     .Field<&Spring::RecoverHeight>("RecoverHeight")
                                     .Field<&Spring::Setup>("Setup", kFieldPrivate)
                                     .Field<&Spring::ResetTimer>("ResetTimer")
                                     .Attribute<XmlIgnoreAttribute>()
                                     .Constructor<&Spring::Construct>()
                                     .Constructor<&Spring::ConstructEditor>()
                                     .VirtualMethod<&Spring::Update>("Update")
                                     .Register();

// ParticleEmitter can stay out of XML because Oildrum::Update creates one when the pointer is null
// and a particle manager exists.
Managed::Class* const s_Oildrum = ClassBuilder<Oildrum>(kGameImage, "Game", "Oildrum")
                                      .Parent<PhysObject>()
                                      .Field<&Oildrum::ParticleEmitter>("ParticleEmitter")
                                      .Attribute<XmlIgnoreAttribute>()
                                      .Field<&Oildrum::setup>("setup", kFieldPrivate)
                                      .Constructor<&Oildrum::Construct>()
                                      .Constructor<&Oildrum::ConstructEditor>()
                                      .VirtualMethod<&Oildrum::Update>("Update")
                                      .VirtualMethod<&Oildrum::Destroy>("Destroy")
                                      .Register();

// Parent<PhysObject> names the base class, whereas the field called Parent is ordinary data of the
// object. WasFlicked is registered as a plain method, unlike the virtual Update and Unsubcribe.
Managed::Class* const s_Ammo = ClassBuilder<Ammo>(kGameImage, "Game", "Ammo")
                                   .Parent<PhysObject>()
                                   .Field<&Ammo::Parent>("Parent")
                                   .Field<&Ammo::Timer>("Timer", kFieldPrivate)
                                   .Field<&Ammo::Lifespan>("Lifespan", kFieldPrivate)
                                   .Field<&Ammo::hasSubscribed>("hasSubscribed", kFieldPrivate)
                                   .Field<&Ammo::eAmmoFlick>("eAmmoFlick", kFieldPrivate)
                                   .Attribute<XmlIgnoreAttribute>()
                                   .Constructor<&Ammo::Construct>()
                                   .Constructor<&Ammo::ConstructEditor>()
                                   .VirtualMethod<&Ammo::Update>("Update")
                                   .VirtualMethod<&Ammo::Unsubcribe>("Unsubcribe")
                                   .Method<&Ammo::WasFlicked>("WasFlicked")
                                   .Register();

// EmissionReset is public and carries no XmlIgnore, so a saved value can replace the
// kEmissionReset that Construct assigns.
Managed::Class* const s_BubbleMaker = ClassBuilder<BubbleMaker>(kGameImage, "Game", "BubbleMaker")
                                          .Parent<PhysObject>()
                                          .Field<&BubbleMaker::EmissionTimer>("EmissionTimer")
                                          .Field<&BubbleMaker::EmissionReset>("EmissionReset")
                                          .Constructor<&BubbleMaker::Construct>()
                                          .Constructor<&BubbleMaker::ConstructEditor>()
                                          .Register();

// Stored by member name.
BossBotType s_BossTypes[] = {BossBotType::Timebombs, BossBotType::Drill,        BossBotType::Buzzsaw,
                             BossBotType::Zapper,    BossBotType::Flamethrower, BossBotType::Rampaging};
constexpr uint32_t kEnumMember = Managed::kFieldPublic | Managed::kFieldLiteral;
// Each member points at its entry in s_BossTypes, which gives the constant an address to register.
// Names and indices must stay in step: index 1 holds Drill, so reordering the array alone would
// attach that name to another value.
Managed::Class* const s_BossBotType = ClassBuilder<BossBotType>(kGameImage, "Game", "BossBotType")
                                          .StaticField<BossBotType>("Timebombs", &s_BossTypes[0], kEnumMember)
                                          .StaticField<BossBotType>("Drill", &s_BossTypes[1], kEnumMember)
                                          .StaticField<BossBotType>("Buzzsaw", &s_BossTypes[2], kEnumMember)
                                          .StaticField<BossBotType>("Zapper", &s_BossTypes[3], kEnumMember)
                                          .StaticField<BossBotType>("Flamethrower", &s_BossTypes[4], kEnumMember)
                                          .StaticField<BossBotType>("Rampaging", &s_BossTypes[5], kEnumMember)
                                          .Register();

using B = BossBot;
// Attachment, the emitters, shieldColor and vocThreat carry XmlIgnore and are not saved, while
// unmarked public fields such as BossType and StunTimer are. ActiveBot and ThreatHasLooped are
// static and shared by all bots; ThreatIsLooped, despite the similar name, belongs to one bot.
Managed::Class* const s_BossBot = ClassBuilder<B>(kGameImage, "Game", "BossBot")
                                      .Parent<PhysObject>()
                                      .Field<&B::BossType>("BossType")
                                      .Field<&B::Attachment>("Attachment")
                                      .Attribute<XmlIgnoreAttribute>()
                                      .Field<&B::AttachmentOffset>("AttachmentOffset")
                                      .Field<&B::AttachmentProjection>("AttachmentProjection")
                                      .Field<&B::AttachmentRotation>("AttachmentRotation")
                                      .Field<&B::StunTimer>("StunTimer")
                                      .Field<&B::StunThreshold>("StunThreshold")
                                      .Field<&B::AttackTimer>("AttackTimer")
                                      .Field<&B::AttackTreshold>("AttackTreshold")
                                      .Field<&B::Attacking>("Attacking")
                                      .Field<&B::DoneEntering>("DoneEntering")
                                      .Field<&B::DoneSetup>("DoneSetup")
                                      .Field<&B::SmokeEmitter>("SmokeEmitter")
                                      .Attribute<XmlIgnoreAttribute>()
                                      .Field<&B::DebrisEmitterScrews>("DebrisEmitterScrews")
                                      .Attribute<XmlIgnoreAttribute>()
                                      .Field<&B::DebrisEmitterNuts>("DebrisEmitterNuts")
                                      .Attribute<XmlIgnoreAttribute>()
                                      .Field<&B::Dying>("Dying")
                                      .Field<&B::StoredPosition>("StoredPosition")
                                      .Field<&B::InFanZone>("InFanZone")
                                      .Field<&B::LastAttackPos>("LastAttackPos")
                                      .Field<&B::DescendSpeed>("DescendSpeed")
                                      .Field<&B::Emitter>("Emitter")
                                      .Attribute<XmlIgnoreAttribute>()
                                      .Field<&B::ComputeVector>("ComputeVector")
                                      .Field<&B::JustChangedDirection>("JustChangedDirection")
                                      .Field<&B::shieldColor>("shieldColor")
                                      .Attribute<XmlIgnoreAttribute>()
                                      .Field<&B::shieldRect>("shieldRect")
                                      .Field<&B::clickTimer>("clickTimer", kFieldPrivate)
                                      .Field<&B::clickStage>("clickStage", kFieldPrivate)
                                      .Field<&B::vocThreat>("vocThreat")
                                      .Attribute<XmlIgnoreAttribute>()
                                      .Field<&B::DelayBeforeVocalThreat>("DelayBeforeVocalThreat")
                                      .Field<&B::ThreatIsLooped>("ThreatIsLooped")
                                      .Field<&B::eBotCollision>("eBotCollision", kFieldPrivate)
                                      .StaticField<int32_t>("NumberOfTypes", &B::NumberOfTypes)
                                      .StaticField<bool>("ThreatHasLooped", &B::ThreatHasLooped)
                                      .StaticField<BossBot*>("ActiveBot", &B::ActiveBot)
                                      .Constructor<&B::Construct>()
                                      .Constructor<&B::ConstructEditor>()
                                      .VirtualMethod<&B::Update>("Update")
                                      .VirtualMethod<&B::LegacyActivate>("LegacyActivate")
                                      .VirtualMethod<&B::Unsubcribe>("Unsubcribe")
                                      .Method<&B::TakeDamage>("TakeDamage")
                                      .Method<&B::EvaluateCollision>("EvaluateCollision")
                                      .Register();

// The cast fixes the constructor to the one that takes just the object. Emitter is kept out of
// XML; emitterOffset and timer are not.
Managed::Class* const s_puBomb = ClassBuilder<puBomb>(kGameImage, "Game", "puBomb")
                                     .Parent<PhysObject>()
                                     .Field<&puBomb::Emitter>("Emitter")
                                     .Attribute<XmlIgnoreAttribute>()
                                     .Field<&puBomb::emitterOffset>("emitterOffset")
                                     .Field<&puBomb::timer>("timer")
                                     .Constructor<static_cast<void (*)(puBomb*)>(&puBomb::Construct)>()
                                     .VirtualMethod<&puBomb::Update>("Update")
                                     .Register();

// The shield derives straight from LevelObject, so it has none of PhysObject's gravity, bounce or
// collision lists and cannot be used where a PhysObject is expected.
Managed::Class* const s_BossBotShield =
    ClassBuilder<BossBotShield>(kGameImage, "Game", "BossBotShield")
        .Parent<LevelObject>()
        .Field<&BossBotShield::Parent>("Parent")
        .Field<&BossBotShield::Distance>("Distance")
        .Constructor<static_cast<void (*)(BossBotShield*)>(&BossBotShield::Construct)>()
        .VirtualMethod<&BossBotShield::Update>("Update")
        .Register();

// The registered constructor does not launch anything. Scaling the velocity and joining the
// level's list happen in puWaterBalloon::New, a C++ function that is not registered here.
Managed::Class* const s_puWaterBalloon = ClassBuilder<puWaterBalloon>(kGameImage, "Game", "puWaterBalloon")
                                             .Parent<PhysObject>()
                                             .Field<&puWaterBalloon::eBalloonCollision>("eBalloonCollision")
                                             .Attribute<XmlIgnoreAttribute>()
                                             .Constructor<&puWaterBalloon::Construct>()
                                             .VirtualMethod<&puWaterBalloon::Update>("Update")
                                             .VirtualMethod<&puWaterBalloon::Destroy>("Destroy")
                                             .Method<&puWaterBalloon::EvaluateCollision>("EvaluateCollision")
                                             .Register();
} // namespace
} // namespace Game
