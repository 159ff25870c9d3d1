/*
 * Turns level records into scene objects and back. InstantiateMobile picks a prefab by the
 * record's kind, clones and places it, copies the record in with GetPropertiesFrom, calls Prep and
 * hands the object to the level loader. ToLevelObject goes the other way: GenerateType makes the
 * record of the right kind and the shared fields are filled in afterwards. What differs between
 * kinds is found in a table keyed by run-time class, which the kinds fill through
 * RegisterOperations. Modern and older records differ in their y direction, angle unit and use of
 * the origin, so each has its own placing branch.
 */
#include "Game/Scene/Play/LevelObject2.h"

#include "Game/Scene/Camera/CamMobile.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/Scene/Play/HateBot2.h"
#include "Game/Scene/Play/InfoDialog.h"
#include "Game/Scene/Services/MusicManager.h"
#include "Game/Scene/Services/SoundManager.h"
#include "Game/Scene/Services/VoiceManager.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Shell/Ingame/MKIngame.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Game/SpriteBatch/Simulation/LevelDevices.h"
#include "Game/SpriteBatch/Simulation/PhysObject.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/AudioMixer.h"
#include "ScriptAPI/Engine/AudioSource.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"

#include <cmath>
#include <string>
#include <unordered_map>

namespace Game::Scene
{
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

// Filled by InstantiateMobile when a modern record finds it missing or empty, and then reused for
// later records.
Managed::List<GameObject*>* LevelObject2::Prefabs = nullptr;

namespace
{
// The older layout's rotations are radians.
constexpr float kRadiansToDegrees = 57.29578f;
// Sorting orders are drawn from 0 up to, not including, this bound.
constexpr int32_t kSortingOrderBound = 4096;

void Log(const std::string& line)
{
    VorlaEngine::Debug::Log(Managed::NewString(line));
}

std::string NameOf(Managed::String* name)
{
    return name != nullptr ? Managed::ToUtf8(name) : std::string();
}

// The record's kind as its run-time class names it.
std::string KindName(const Game::LevelObject& record)
{
    if (record.Type != nullptr)
    {
        if (const Managed::Class* type = reinterpret_cast<const Managed::TypeObject*>(record.Type)->m_Class)
        {
            return type->name;
        }
    }
    // A record without a run-time class is still told apart in the log, by the number of its kind.
    return "kind " + std::to_string(int32_t(record.Kind));
}

std::unordered_map<const Managed::Class*, LevelObject2::Operations>& OperationTable()
{
    // A local static is built on first use. Kinds register from static initializers in their own
    // files, whose order across files is not fixed, so a plain global might not exist yet.
    static std::unordered_map<const Managed::Class*, LevelObject2::Operations> table;
    return table;
}

// The nearest form of one operation from the object's class up; null when none registered one.
template <class Fn>
Fn FindOperation(LevelObject2* self, Fn LevelObject2::Operations::*slot)
{
    const auto& table = OperationTable();
    if (table.empty())
    {
        return nullptr;
    }
    for (const Managed::Class* klass = Managed::GetObjectClass(reinterpret_cast<Managed::Object*>(self));
         klass != nullptr; klass = klass->parent)
    {
        const auto found = table.find(klass);
        // A class that registered only some operations does not end the search: its empty slot
        // passes the question to the parent. InfoDialog, for one, registers GenerateType alone, so
        // its Prep is looked for further up.
        if (found != table.end() && found->second.*slot != nullptr)
        {
            return found->second.*slot;
        }
    }
    return nullptr;
}

GameObject* Element(Managed::ArrayOf<GameObject*>* array, int32_t index)
{
    // A missing array and an index past its end both give null, which InstantiateMobile logs as a
    // kind without a prefab. The index has to be 0 or more.
    return array != nullptr && index < array->Length() ? (*array)[index] : nullptr;
}

// A size within 4 of 64 or 128 is taken as that size.
float SnapBlockSide(float side)
{
    // The bound itself is outside: 60.5 becomes 64, while 60 is exactly 4 away and stays 60.
    if (std::fabs(side - 64.0f) < 4.0f)
    {
        return 64.0f;
    }
    if (std::fabs(side - 128.0f) < 4.0f)
    {
        return 128.0f;
    }
    return side;
}

// The solid block prefab of a record's snapped size; the record's rectangle keeps the snapped size.
GameObject* SolidBlockPrefab(LevelPrefabs* prefabs, Game::LevelObject* lo)
{
    // The reference writes into the record on purpose: BlockStretch and GetPropertiesFrom read the
    // same rectangle later and must see the snapped sides.
    VorlaEngine::Rect& box = lo->BoundingRect;
    box.m_Width = SnapBlockSide(box.m_Width);
    box.m_Height = SnapBlockSide(box.m_Height);
    // Snapping has to come before truncation. A side of 63.9 would otherwise be cut to 63 and miss
    // the block made for 64.
    const int32_t width = Game::Extensions::MyExtensions::TruncateToInt(box.m_Width);
    const int32_t height = Game::Extensions::MyExtensions::TruncateToInt(box.m_Height);
    int32_t index = -1;
    if (width == 64 && height == 64)
    {
        index = 0;
    }
    else if (width == 64 && height == 128)
    {
        index = 1;
    }
    else if (width == 128 && height == 64)
    {
        index = 2;
    }
    else if (width == 128 && height == 128)
    {
        index = 3;
    }
    // A block of another size is the smallest block stretched to its rectangle (see BlockStretch),
    // within the sides a level can hold; outside them, or not a number, there is none.
    constexpr float kLargestSide = 4096.0f;
    // The condition names what is allowed and negates it. Comparisons with a NaN are false, so
    // such a side is refused too, which a test for too small or too large would let through.
    if (index < 0 &&
        !(box.m_Width > 0.0f && box.m_Width <= kLargestSide && box.m_Height > 0.0f && box.m_Height <= kLargestSide))
    {
        return nullptr;
    }
    return Element(prefabs->SolidObjects, index >= 0 ? index : 0);
}

// How far a solid block's prefab is stretched to its record's rectangle: not at all for the four
// sizes with a prefab of their own, else the rectangle over the smallest block's 64 x 64.
Vector3 BlockStretch(const Game::LevelObject& lo)
{
    const float width = lo.BoundingRect.m_Width;
    const float height = lo.BoundingRect.m_Height;
    // Exact comparison is enough here because SolidBlockPrefab has already written the snapped
    // sides into the record; this must therefore run after PrefabFor.
    const auto standard = [](float side)
    {
        return side == 64.0f || side == 128.0f;
    };
    if (lo.Kind != Game::LevelObjectKind::LevelSolidObject || (standard(width) && standard(height)))
    {
        return Vector3(1.0f, 1.0f, 1.0f);
    }
    // A 96 x 64 block gives 1.5 by 1, and a 64 x 200 block gives 1 by 3.125. One odd side is
    // enough to come here, which agrees with SolidBlockPrefab choosing the smallest block for it.
    return Vector3(width / 64.0f, height / 64.0f, 1.0f);
}

// The registry's prefab for the record's kind; null for the kinds without one.
GameObject* PrefabFor(LevelPrefabs* prefabs, Game::LevelObject* lo)
{
    using K = Game::LevelObjectKind;
    switch (lo->Kind)
    {
        case K::Bomb:
            return prefabs->BombStationary;
        case K::LevelBreakableObject:
            // The breakable block shares the array of the solid ones and sits right behind their
            // four sizes, so the order of that array matters.
            return Element(prefabs->SolidObjects, 4);
        case K::BubbleMaker:
            return prefabs->BubbleMaker;
        case K::ButtonLight:
            return prefabs->ButtonLight;
        case K::Button:
            // The record's class follows from its kind, so each such cast is valid only under its
            // own case label.
            return static_cast<Game::Button*>(lo)->OneTouch ? prefabs->ButtonOneTouch : prefabs->ButtonPressure;
        case K::Buzzsaw:
            // The editor scale picks the prefab: 1 or more takes the large saw, 0.5 the small one.
            return lo->ScaleLevelEditor >= 1.0f ? prefabs->Buzzsaw : prefabs->BuzzsawSmall;
        case K::LevelColoredObject:
            return prefabs->ColoredBlock;
        case K::Critter:
            return Element(prefabs->Critters, 0);
        case K::Elevator:
            return prefabs->Elevator;
        case K::Fan:
            return prefabs->Fan;
        case K::FireStarter:
            return prefabs->Fire;
        case K::Glass:
            return prefabs->Glass;
        case K::BossBot:
            return prefabs->HateBot;
        case K::InfoPoint:
            return prefabs->InfoPoint;
        case K::LightSource:
            return static_cast<Game::LightSource*>(lo)->IsOrb ? prefabs->LightSourceOrb : prefabs->LightSourceBeam;
        case K::Oildrum:
            return prefabs->OilDrum;
        case K::LevelSolidObject:
            return SolidBlockPrefab(prefabs, lo);
        case K::Spikes:
            return prefabs->Spikes;
        case K::Spring:
            return prefabs->Spring;
        case K::StopSign:
            return prefabs->StopSign;
        case K::UtilityBox:
            return prefabs->UtilityBox;
        case K::Zapper:
            return prefabs->Zapper;
        case K::Ammo:
            return prefabs->Ammo;
        case K::AmmoCreator:
            return prefabs->AmmoCreator;
        case K::Bullseye:
            return prefabs->Bullseye;
        case K::ElevatorDoor:
            return prefabs->ElevatorDoor;
        case K::ElevatorRope:
            return prefabs->ElevatorRope;
        case K::Livewire:
            return prefabs->Livewire;
        case K::PhysObject:
            return prefabs->PhysObject;
        case K::Powerup:
            return prefabs->Powerup;
        case K::StopBlock:
            return prefabs->StopBlock;
        case K::WaterPipe:
            return prefabs->WaterPipe;
        default:
            // The caller logs the kind and skips the record, so a new kind needs a case here
            // before it can appear in a level.
            return nullptr;
    }
}

bool Finite(Vector2 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Whether the object or a child carries the component that keeps the prefab's own scale.
bool KeepsPrefabScale(GameObject* object)
{
    // The class is looked up on the first call and the answer kept, even when it is null; every
    // object then counts as having no such component.
    static Managed::Class* const instantScale = Managed::FindClassInAnyImage("Game.Scene", "InstantScale");
    return instantScale != nullptr && object->GetComponentInChildren(Object::TypeOf(instantScale)) != nullptr;
}
} // namespace

// Sets the defaults of an object that no record has filled yet. GetPropertiesFrom later replaces
// Visible, Color, Scale and ScaleLevelEditor; the origin switch, audio type, draw order override
// and Alpha are not taken from the record.
void LevelObject2::Construct(LevelObject2* self)
{
    self->InitAdjustOrigin = true;
    self->AudioSourceType = AudioSourceType::SFX;
    self->DrawOrderOverride = -1.0f;
    self->Visible = true;
    self->Color = VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    self->Alpha = 1.0f;
    self->AnimationList = Managed::NewDictionary<Managed::String*, Game::Animation*>();
    self->Scale = 1.0f;
    self->ScaleLevelEditor = 1.0f;
}

void LevelObject2::RegisterOperations(Managed::Class* kind, const Operations& operations)
{
    // A second registration for the same class replaces the whole entry, so all operations of a
    // kind have to be handed over in one call.
    OperationTable()[kind] = operations;
}

Game::LevelObject* LevelObject2::GenerateType()
{
    if (auto form = FindOperation(this, &Operations::GenerateType))
    {
        return form(this);
    }
    // Null tells ToLevelObject that the kind has no form of its own, and it falls back to an empty
    // record.
    return nullptr;
}

// A registered form runs instead of PrepBase, not in addition to it. A kind that also needs the
// sorting, colour and audio setup has to call PrepBase from its form.
void LevelObject2::Prep()
{
    if (auto form = FindOperation(this, &Operations::Prep))
    {
        form(this);
        return;
    }
    PrepBase();
}

// Unlike Prep, this has no base behaviour: a kind without a form ignores the call. The toggle,
// explosion and colour calls below work the same way.
void LevelObject2::RotateInEditor()
{
    if (auto form = FindOperation(this, &Operations::RotateInEditor))
    {
        form(this);
    }
}

void LevelObject2::ToggleInEditor()
{
    if (auto form = FindOperation(this, &Operations::ToggleInEditor))
    {
        form(this);
    }
}

void LevelObject2::HandleExplosion()
{
    if (auto form = FindOperation(this, &Operations::HandleExplosion))
    {
        form(this);
    }
}

void LevelObject2::ColorInEditor()
{
    if (auto form = FindOperation(this, &Operations::ColorInEditor))
    {
        form(this);
    }
}

// Takes the object out of sight and out of collisions but leaves it alive, so a burst attached to
// it can still play. Each part is optional, and a missing one is passed over.
void LevelObject2::Vanish(VorlaEngine::ParticleSystem* burst, const char* sound)
{
    if (auto* renderer = get_gameObject()->GetComponent<VorlaEngine::SpriteRenderer>())
    {
        renderer->set_enabled(false);
    }
    if (auto* collider = get_gameObject()->GetComponent<VorlaEngine::Collider2D>())
    {
        collider->set_enabled(false);
    }
    if (Object::op_Implicit(burst))
    {
        burst->Play();
    }
    if (Object::op_Implicit(SoundManager::Instance))
    {
        SoundManager::Instance->PlayOnce(Managed::InternString(sound), 1.0f);
    }
}

void LevelObject2::PrepBase()
{
    // A renderer already assigned is kept; only a missing one is looked up on the object itself.
    if (!Object::op_Implicit(Renderer))
    {
        Renderer = GetComponent<VorlaEngine::SpriteRenderer>();
    }
    // The random order decides which of two overlapping objects is drawn in front, so it can
    // differ from load to load. LockRenderOrder keeps the order the renderer already has.
    if (Object::op_Implicit(Renderer) && !LockRenderOrder)
    {
        Renderer->set_sortingOrder(VorlaEngine::Random::Range(0, kSortingOrderBound));
    }
    if (Colorable)
    {
        // With no palette, or an empty one, both the colour and the renderer stay as they are.
        Managed::List<VorlaEngine::Color>* colors = Game::MKIngame::ColorList;
        if (colors != nullptr && colors->Count() > 0)
        {
            int32_t index = ColorIndex;
            if (index < 0 || index >= colors->Count())
            {
                // Records made in code or by the editor are not checked as level text is.
                Log(SceneNames::kBadIndexLog + std::string("colour ") + std::to_string(index));
                // Only the local index is reset. ColorIndex keeps its value, so saving the object
                // writes back the number it was loaded with.
                index = 0;
            }
            // The palette's colour replaces the one copied from the record, which is why Prep has
            // to run after GetPropertiesFrom.
            Color = (*colors)[index];
            if (Object::op_Implicit(Renderer))
            {
                Renderer->set_color(Color);
            }
        }
    }
    // Routing applies only to a source found here. One that was assigned beforehand keeps its own
    // mixer group and blend.
    if (!Object::op_Implicit(AudioSource))
    {
        AudioSource = GetComponent<VorlaEngine::AudioSource>();
        if (Object::op_Implicit(AudioSource))
        {
            // Stays null when the manager for the source's type does not exist, and the source is
            // then given no group.
            VorlaEngine::Audio::AudioMixerGroup* group = nullptr;
            if (AudioSourceType == AudioSourceType::SFX && Object::op_Implicit(SoundManager::Instance))
            {
                group = SoundManager::Instance->AudioMixerGroup;
            }
            else if (AudioSourceType == AudioSourceType::Voice && Object::op_Implicit(VoiceManager::Instance))
            {
                group = VoiceManager::Instance->AudioMixerGroup;
            }
            else if (AudioSourceType == AudioSourceType::Music && Object::op_Implicit(MusicManager::Instance))
            {
                group = MusicManager::Instance->AudioMixerGroup;
            }
            AudioSource->set_outputAudioMixerGroup(group);
            AudioSource->set_spatialBlend(0.0f);
        }
    }
}

void LevelObject2::set_Position(Vector2 value)
{
    // Has to read the old position before the next line overwrites it.
    prevPos = Vector3(position.x, position.y, 0.0f);
    position = value;
    // The position is the rectangle's centre, moved by the offset: at x 100 with a width of 64 and
    // no offset, the left edge is 68. The width and height must therefore be in place before the
    // position is set.
    BoundingRect.m_XMin = value.x - BoundingRect.m_Width / 2.0f + float(BoundingRectOffset.x);
    BoundingRect.m_YMin = value.y - BoundingRect.m_Height / 2.0f + float(BoundingRectOffset.y);
}

Game::RectXNA LevelObject2::get_BoundingRectangle()
{
    // A width of 0 marks the whole-number rectangle as not filled yet. Once filled it is returned
    // as stored, and later moves change only BoundingRect.
    if (brContainer.Width == 0 && BoundingRect.m_Width > 0.0f)
    {
        using Game::Extensions::MyExtensions;
        brContainer = Game::RectXNA(
            MyExtensions::TruncateToInt(BoundingRect.m_XMin), MyExtensions::TruncateToInt(BoundingRect.m_YMin),
            MyExtensions::TruncateToInt(BoundingRect.m_Width), MyExtensions::TruncateToInt(BoundingRect.m_Height));
    }
    return brContainer;
}

void LevelObject2::set_BoundingRectangle(Game::RectXNA value)
{
    brContainer = value;
    // Only the size goes into BoundingRect; its corner is worked out again at the next
    // set_Position.
    BoundingRect.m_Width = float(value.Width);
    BoundingRect.m_Height = float(value.Height);
}

Vector3 LevelObject2::get_Color3()
{
    color3 = Vector3(Color.r / 255.0f, Color.g / 255.0f, Color.b / 255.0f);
    return color3;
}

Vector2 LevelObject2::get_ScreenPosition()
{
    screenPosition = Vector2(float(Game::Extensions::MyExtensions::TruncateToInt(position.x)),
                             float(Game::Extensions::MyExtensions::TruncateToInt(position.y)));
    return screenPosition;
}

// Copies the record's shared fields over the object's and keeps the record itself in Record. It
// neither moves the transform nor touches the renderer; InstantiateMobile and Prep do that.
void LevelObject2::GetPropertiesFrom(Game::LevelObject* o)
{
    if (o == nullptr)
    {
        Managed::RaiseNullReference();
    }
    Record = o;
    Type = o->Type;
    brContainer = o->get_BoundingRectangle();
    // Copied ahead of set_Position below, which needs the width and height to centre the
    // rectangle.
    BoundingRect = o->BoundingRect;
    TextureID = o->TextureID;
    // A fire starter keeps the Permanent value its prefab has, whatever the record says.
    if (o->Kind != Game::LevelObjectKind::FireStarter)
    {
        Permanent = o->Permanent;
    }
    DrawOrder = o->DrawOrder;
    Activator = o->Activator;
    UniqueID = o->UniqueID;
    IsPhysical = o->IsPhysical;
    IsSolidObject = o->IsSolidObject;
    Visible = o->Visible;
    // Health is held between 0 and 1: 1.7 becomes 1 and -0.2 becomes 0. NaN is caught separately,
    // because fmax and fmin would drop it and leave 0 only by way of the bound.
    HP = std::isnan(o->HP) ? 0.0f : std::fmin(std::fmax(o->HP, 0.0f), 1.0f);
    Rotatable = o->Rotatable;
    Toggleable = o->Toggleable;
    EventSubscribed = o->EventSubscribed;
    Enabled = o->Enabled;
    Colorable = o->Colorable;
    ColorIndex = o->ColorIndex;
    Color = o->Color;
    SpriteEffects = o->SpriteEffects;
    CollisionRules = o->CollisionRules;
    set_Position(o->get_Position());
    PositionOffsetLE = o->PositionOffsetLE;
    BoundingRectOffset = o->BoundingRectOffset;
    Rotation = o->Rotation;
    Scale = o->Scale;
    ScaleLevelEditor = o->ScaleLevelEditor;
    origin = o->get_Origin();
}

// Builds a new record from the object's present state; the Record it was loaded from is not
// changed. The result is null when the kind has neither a registered form nor a run-time type to
// make an empty record from.
Game::LevelObject* LevelObject2::ToLevelObject()
{
    Game::LevelObject* record = GenerateType();
    if (record == nullptr && Type != nullptr)
    {
        // A kind still described with the plain behaviour saves as an empty record of its kind.
        if (Managed::Class* kind = reinterpret_cast<Managed::TypeObject*>(Type)->m_Class)
        {
            record = Game::NewLevelObject(kind);
        }
    }
    if (record == nullptr)
    {
        return nullptr;
    }
    // The place below is written in scene coordinates and the rotation in degrees. Without this
    // mark InstantiateMobile would turn y over and convert the angle from radians on the next
    // load.
    record->IsModern = true;
    record->TextureID = TextureID;
    record->Permanent = Permanent;
    record->DrawOrder = DrawOrder;
    record->Activator = Activator;
    record->UniqueID = UniqueID;
    record->IsPhysical = IsPhysical;
    record->IsSolidObject = IsSolidObject;
    record->IsExplosive = IsExplosive;
    record->Visible = Visible;
    record->HP = HP;
    record->Rotatable = Rotatable;
    record->Toggleable = Toggleable;
    record->EventSubscribed = EventSubscribed;
    record->Enabled = Enabled;
    record->Colorable = Colorable;
    record->ColorIndex = ColorIndex;
    record->Color = Color;
    record->SpriteEffects = SpriteEffects;
    record->CollisionRules = CollisionRules;
    // The place is read from the transform, so a move made in the scene is saved even if the
    // position field was not told. Rotation and scale come from the fields instead.
    const Vector3 at = get_transform()->get_position();
    Vector2 place(at.x, at.y);
    if (InitSubtractOrigin)
    {
        // The factory added this shift when it placed the object.
        place = Vector2(place.x - origin.x, place.y + origin.y);
    }
    record->set_Position(place);
    record->PositionOffsetLE = PositionOffsetLE;
    record->BoundingRectOffset = BoundingRectOffset;
    record->Rotation = Rotation;
    record->Scale = Scale;
    record->ScaleLevelEditor = ScaleLevelEditor;
    record->set_Origin(origin);
    return record;
}

// Lists the prefabs in palette order: the first critter, the solid blocks, then the devices. It
// needs a LevelPrefabs object in the scene and raises a null reference without one.
Managed::List<GameObject*>* LevelObject2::GetPrefabList()
{
    auto* list = Managed::NewList<GameObject*>();
    LevelPrefabs* p = Object::FindObjectOfType<LevelPrefabs>();
    if (p == nullptr)
    {
        Managed::RaiseNullReference();
    }
    // A scene without critter prefabs has a palette that starts at the blocks, not a failed load.
    if (p->Critters != nullptr && p->Critters->Length() > 0)
    {
        list->Add((*p->Critters)[0]);
    }
    for (int32_t i = 0; p->SolidObjects != nullptr && i < p->SolidObjects->Length(); ++i)
    {
        list->Add((*p->SolidObjects)[i]);
    }
    for (GameObject* prefab :
         {p->ColoredBlock,    p->Elevator,       p->Spikes,      p->Buzzsaw,        p->BuzzsawSmall,
          p->UtilityBox,      p->Spring,         p->BubbleMaker, p->OilDrum,        p->Fan,
          p->ButtonOneTouch,  p->ButtonPressure, p->ButtonLight, p->BombStationary, p->Fire,
          p->Zapper,          p->HateBot,        p->StopSign,    p->InfoPoint,      p->Glass,
          p->LightSourceBeam, p->LightSourceOrb})
    {
        // Added even when it is null, so an unset device leaves a gap and does not shift the ones
        // behind it.
        list->Add(prefab);
    }
    return list;
}

// Makes the scene object of one record. A record that cannot be placed is logged and gives null,
// so callers have to expect null; a missing record, prefab registry or level loader raises a null
// reference instead.
LevelObject2* LevelObject2::InstantiateMobile(Game::LevelObject* lo)
{
    if (lo == nullptr)
    {
        Managed::RaiseNullReference();
    }
    // Tested before anything is cloned, so that a NaN or infinity never reaches a transform.
    if (!Finite(lo->get_Position()) || !std::isfinite(lo->Rotation) || !std::isfinite(lo->Scale))
    {
        Log(SceneNames::kNoPrefabLog + KindName(*lo) + ": a place, rotation or scale that is not a number");
        return nullptr;
    }
    if (lo->IsModern && (Prefabs == nullptr || Prefabs->Count() == 0))
    {
        Prefabs = GetPrefabList();
    }
    LevelPrefabs* prefabs = LevelPrefabs::Instance;
    if (!Object::op_Implicit(prefabs))
    {
        Managed::RaiseNullReference();
    }
    GameObject* prefab = PrefabFor(prefabs, lo);
    if (!Object::op_Implicit(prefab))
    {
        Log(SceneNames::kNoPrefabLog + KindName(*lo));
        return nullptr;
    }
    const Vector2 at = lo->get_Position();
    // Older records count y downwards from the top, so y 100 lands at Height - 100. A modern
    // record is moved to its own unflipped place further down.
    auto* object = static_cast<GameObject*>(
        Object::CastTo(Object::Instantiate(prefab, Vector3(at.x, CamMobile::Height - at.y, 1.0f),
                                           prefab->get_transform()->get_rotation()),
                       Managed::ClassOf<GameObject>()));
    // The boss type and the sign's text are not among the shared fields that GetPropertiesFrom
    // copies, so they are handed over here. Through the HateBot2 pointer, Type is the boss type
    // and not the record kind of the base class.
    if (lo->Kind == Game::LevelObjectKind::BossBot)
    {
        if (HateBot2* boss = object->GetComponent<HateBot2>())
        {
            boss->Type = static_cast<Game::BossBot*>(lo)->BossType;
        }
    }
    else if (lo->Kind == Game::LevelObjectKind::InfoPoint)
    {
        if (InfoDialog* dialog = object->GetComponent<InfoDialog>())
        {
            dialog->Text = static_cast<Game::InfoPoint*>(lo)->Message;
        }
    }
    VorlaEngine::Transform* transform = object->get_transform();
    LevelObject2* o2 = object->GetComponent<LevelObject2>();
    if (o2 == nullptr)
    {
        Log(SceneNames::kNoLevelObjectLog + NameOf(object->get_name()));
        // Left in the scene it would stand outside the level container and outlive the level.
        Object::Destroy(object);
        return nullptr;
    }
    if (lo->IsModern)
    {
        // Needed this early because the origin, the rotation and the two editor hooks below work
        // on the copied fields.
        o2->GetPropertiesFrom(lo);
        Vector3 place(at.x, at.y, 1.0f);
        if (o2->InitSubtractOrigin)
        {
            const Vector2 shift = o2->get_Origin();
            // The y part is subtracted because the origin counts downwards while the scene's y
            // goes up. ToLevelObject undoes exactly this shift.
            place = Vector3(place.x + shift.x, place.y - shift.y, place.z);
        }
        transform->set_position(place);
        if (!KeepsPrefabScale(object))
        {
            transform->set_localScale(Vector3(lo->Scale, lo->Scale, lo->Scale));
        }
        // Sets the angle outright, in degrees, whereas the older branch turns the object on from
        // its prefab's rotation.
        transform->set_rotation(VorlaEngine::Quaternion::Euler(0.0f, 0.0f, o2->Rotation));
        o2->ToggleInEditor();
        o2->RotateInEditor();
    }
    else
    {
        transform->set_localScale(Vector3(lo->Scale, lo->Scale, lo->Scale));
        // A stored 1.5708 becomes about 90 degrees, or -90 for a prefab that turns the other way.
        float angle = lo->Rotation * kRadiansToDegrees;
        if (o2->Reverse90DegreeRotation)
        {
            angle = -angle;
        }
        transform->Rotate(0.0f, 0.0f, angle);
        // The record must take the converted angle as well: GetPropertiesFrom below copies its
        // Rotation over the object's, which would otherwise be back in radians.
        lo->Rotation = angle;
        o2->Rotation = angle;
        if (o2->InitAdjustOrigin)
        {
            const Vector2 o = lo->get_Origin();
            // Moves the object so that its origin lies on the recorded point. With origin (32,
            // 16), scale 2 and angle 0 the offset is (64, -32), so an object at (200, 300) goes to
            // (136, 332); other angles turn the offset along with the object.
            const Vector3 offset =
                VorlaEngine::Quaternion::Euler(0.0f, 0.0f, angle) * (Vector3(o.x, -o.y, 0.0f) * lo->Scale);
            transform->set_position(transform->get_position() - offset);
        }
    }
    // Comes after both branches because each may set the local scale outright. Multiplying keeps
    // the record's scale: a 96 x 64 block at scale 2 ends at 3 by 2.
    if (const Vector3 stretch = BlockStretch(*lo); stretch != Vector3(1.0f, 1.0f, 1.0f))
    {
        const Vector3 scale = transform->get_localScale();
        transform->set_localScale(Vector3(scale.x * stretch.x, scale.y * stretch.y, scale.z));
    }
    // The first copy for an older record and the second for a modern one, where it puts back the
    // record's values in any shared field the editor hooks changed. Prep has to follow, since it
    // reads the colour and type fields.
    o2->GetPropertiesFrom(lo);
    o2->Prep();
    if (LevelLoader::ListAllObjects == nullptr || !Object::op_Implicit(LevelLoader::Instance))
    {
        Managed::RaiseNullReference();
    }
    // From here on the level holds the object, through the loader's list and as a child of its
    // container. The earlier returns leave neither behind.
    LevelLoader::ListAllObjects->Add(o2);
    transform->set_parent(LevelLoader::Instance->LevelContainer);
    return o2;
}

VorlaEngine::Vector2 LevelObject2::get_Origin()
{
    // An x of 0 stands for an origin not worked out yet. It is then taken as the middle of the
    // texture, (64, 32) for one of 128 x 64, and kept. Without a texture number the stored value
    // is returned as it is; a number whose texture is missing raises a null reference.
    if (origin.x == 0.0f && TextureID > 0)
    {
        VorlaEngine::Texture2D* texture = Game::MKMain::GetTexture(Game::LevelStyle::Debug, TextureID);
        if (!VorlaEngine::Object::op_Implicit(texture))
        {
            Managed::RaiseNullReference();
        }
        origin = VorlaEngine::Vector2(float(texture->get_width()) * 0.5f, float(texture->get_height()) * 0.5f);
    }
    return origin;
}

namespace
{
using L = LevelObject2;

// Gives the enum's members a storage place, since the registration below takes addresses. The
// indices used there must match the order here.
AudioSourceType s_AudioSourceTypes[] = {AudioSourceType::Voice, AudioSourceType::SFX, AudioSourceType::Music};
constexpr uint32_t kMember = Managed::kFieldPublic | Managed::kFieldLiteral;

Managed::Class* const s_AudioSourceType =
    Managed::ClassBuilder<AudioSourceType>(kGameImage, "Game.Scene", "AudioSourceType")
        .StaticField<AudioSourceType>("Voice", &s_AudioSourceTypes[0], kMember)
        .StaticField<AudioSourceType>("SFX", &s_AudioSourceTypes[1], kMember)
        .StaticField<AudioSourceType>("Music", &s_AudioSourceTypes[2], kMember)
        .Register();

// Type and Record are kept out of the stored form; HateBot2 stores a field of its own under the
// name Type. The six virtual methods are the ones that go through the operation table.
// InstantiateMobile is cast to its exact signature to pick the form that takes a record alone.
Managed::Class* const s_LevelObject2 =
    Managed::ClassBuilder<L>(kGameImage, "Game.Scene", "LevelObject2")
        .Parent<VorlaEngine::MonoBehaviour>()
        .Field<&L::InitAdjustOrigin>("InitAdjustOrigin")
        .Field<&L::InitSubtractOrigin>("InitSubtractOrigin")
        .Field<&L::Reverse90DegreeRotation>("Reverse90DegreeRotation")
        .Field<&L::Renderer>("Renderer")
        .Field<&L::LockRenderOrder>("LockRenderOrder")
        .Field<&L::AudioSourceType>("AudioSourceType")
        .Field<&L::AudioSource>("AudioSource")
        .Field<&L::LevelEditorSprite>("LevelEditorSprite")
        .Field<&L::position>("position")
        .Field<&L::origin>("origin")
        .Field<&L::brContainer>("brContainer")
        .Field<&L::BoundingRect>("BoundingRect")
        .Field<&L::Captured>("Captured")
        .Field<&L::Permanent>("Permanent")
        .Field<&L::CritterDeadCheck>("CritterDeadCheck")
        .Field<&L::TextureID>("TextureID")
        .Field<&L::DrawOrder>("DrawOrder")
        .Field<&L::DrawOrderModifier>("DrawOrderModifier")
        .Field<&L::DrawOrderOverride>("DrawOrderOverride")
        .Field<&L::IgnoreTinting>("IgnoreTinting")
        .Field<&L::color3>("color3")
        .Field<&L::Type>("Type", Managed::kFieldPublic | Managed::kFieldNotSerialized)
        .Field<&L::ScheduleRemoval>("ScheduleRemoval")
        .Field<&L::Activator>("Activator")
        .Field<&L::UniqueID>("UniqueID")
        .Field<&L::IsPhysical>("IsPhysical")
        .Field<&L::IsSolidObject>("IsSolidObject")
        .Field<&L::IsExplosive>("IsExplosive")
        .Field<&L::Visible>("Visible")
        .Field<&L::HP>("HP")
        .Field<&L::Rotatable>("Rotatable")
        .Field<&L::Toggleable>("Toggleable")
        .Field<&L::Linkable>("Linkable")
        .Field<&L::EventSubscribed>("EventSubscribed")
        .Field<&L::Enabled>("Enabled")
        .Field<&L::Colorable>("Colorable")
        .Field<&L::ColorIndex>("ColorIndex")
        .Field<&L::nullColor>("nullColor")
        .Field<&L::Color>("Color")
        .Field<&L::Alpha>("Alpha")
        .Field<&L::SpriteEffects>("SpriteEffects")
        .Field<&L::CollisionRules>("CollisionRules")
        .Field<&L::PreviousCollisionDepth>("PreviousCollisionDepth")
        .Field<&L::AnimationFrame>("AnimationFrame")
        .Field<&L::AnimationList>("AnimationList")
        .Field<&L::AnimationCurrent>("AnimationCurrent")
        .Field<&L::prevPos>("prevPos")
        .Field<&L::PositionOffsetLE>("PositionOffsetLE")
        .Field<&L::brOffset>("brOffset")
        .Field<&L::brReturn>("brReturn")
        .Field<&L::BoundingRectOffset>("BoundingRectOffset")
        .Field<&L::screenPosition>("screenPosition")
        .Field<&L::InitOffsetAmount>("InitOffsetAmount")
        .Field<&L::InitOffsetDir>("InitOffsetDir")
        .Field<&L::Rotation>("Rotation")
        .Field<&L::Scale>("Scale")
        .Field<&L::ScaleLevelEditor>("ScaleLevelEditor")
        .Field<&L::PlayerLastFlicked>("PlayerLastFlicked")
        .Field<&L::IsNotFlickable>("IsNotFlickable")
        .Field<&L::IsDecoyCritter>("IsDecoyCritter")
        .Field<&L::Record>("Record", Managed::kFieldPublic | Managed::kFieldNotSerialized)
        .StaticField<Managed::List<GameObject*>*>("Prefabs", &L::Prefabs)
        .Constructor<&L::Construct>()
        .VirtualMethod<&L::GenerateType>("GenerateType")
        .VirtualMethod<&L::Prep>("Prep")
        .VirtualMethod<&L::RotateInEditor>("RotateInEditor")
        .VirtualMethod<&L::ToggleInEditor>("ToggleInEditor")
        .VirtualMethod<&L::HandleExplosion>("HandleExplosion")
        .VirtualMethod<&L::ColorInEditor>("ColorInEditor")
        .Method<&L::Update>("Update", Managed::kMethodPrivate)
        .Method<&L::get_Position>("get_Position")
        .Method<&L::set_Position>("set_Position")
        .Method<&L::get_Origin>("get_Origin")
        .Method<&L::set_Origin>("set_Origin")
        .Method<&L::get_BoundingRectangle>("get_BoundingRectangle")
        .Method<&L::set_BoundingRectangle>("set_BoundingRectangle")
        .Method<&L::get_Color3>("get_Color3")
        .Method<&L::get_ScreenPosition>("get_ScreenPosition")
        .Method<&L::get_IsEditable>("get_IsEditable")
        .Method<&L::GetPropertiesFrom>("GetPropertiesFrom")
        .Method<&L::ToLevelObject>("ToLevelObject")
        .Method<&L::GetPrefabList>("GetPrefabList")
        .Method<static_cast<LevelObject2* (*)(Game::LevelObject*)>(&L::InstantiateMobile)>("InstantiateMobile")
        .Register();
} // namespace
} // namespace Game::Scene
