/*
 * Serves blood, oil and scorch decals from sprite objects built in advance. Start fills two queues
 * and allocates the oil grid. Both shorter AddDecal forms pass through to the longest one, which
 * takes a renderer from a queue, places it, gives it a random sprite and, for the two blood types,
 * sends a signal and plays a pooled splash. The static methods reach the queues and the grid
 * through Instance, so Start has to run before them.
 */
#include "Game/Scene/Play/DecalManager2.h"

#include "Game/Scene/Loading/InputOutput.h"
#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/LevelPrefabs.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/SpriteBatch/Records/GameEnum.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/ParticleSystem.h"
#include "ScriptAPI/Engine/Physics.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Quaternion.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Time.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/Engine/YieldInstruction.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Game::Scene
{
using VorlaEngine::GameObject;
using VorlaEngine::Object;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

DecalManager2* DecalManager2::Instance = nullptr;

namespace
{
// Unused decals wait here, well outside the 1280 by 960 grid area, with their renderers off as
// well.
const Vector3 kParked(-2048.0f, -2048.0f, 0.0f);
// Sorting orders are drawn from 0 to this, both ends included.
constexpr int32_t kHighestOrder = 4097;

VorlaEngine::CircleCollider2D* CircleOf(SpriteRenderer* renderer)
{
    return renderer->GetComponent<VorlaEngine::CircleCollider2D>();
}
} // namespace

// Start sizes the queues and the grid from these numbers, so new values must be in place before it
// runs. A density changed afterwards would still divide positions in CheckCell, while the column
// and row counts kept their old values.
void DecalManager2::Construct(DecalManager2* self)
{
    self->TotalColliderDecals = 256;
    self->TotalBlankDecals = 256;
    self->OilGridDensity = 16;
    self->PoolNoColliders = Managed::NewQueue<SpriteRenderer*>();
    self->PoolWColliders = Managed::NewQueue<SpriteRenderer*>();
    self->strMessage = Managed::NewString(SceneNames::kBloodDecalSignal);
}

// The renderer and the circle both start switched off, so a queued decal is neither drawn nor felt
// by physics until AddDecal turns it on. The index keeps names apart within one prefix.
SpriteRenderer* DecalManager2::MakeDecal(const char* prefix, int32_t index, bool withCollider)
{
    auto* object = reinterpret_cast<GameObject*>(Managed::NewObject(Managed::ClassOf<GameObject>()));
    GameObject::Construct(object, Managed::NewString(std::string(prefix) + std::to_string(index)));
    object->set_layer(kDecalLayer);
    VorlaEngine::Transform* transform = object->get_transform();
    transform->set_parent(get_transform());
    transform->set_position(kParked);
    auto* renderer = object->AddComponent<SpriteRenderer>();
    renderer->set_material(DefaultDecalMaterial);
    renderer->set_enabled(false);
    renderer->set_sortingLayerName(Managed::NewString(SceneNames::kDecalSortingLayer));
    // The integer Range leaves out its upper bound, hence the + 1. The order is drawn once and
    // stays with the renderer, so which of two overlapping decals lies on top does not follow the
    // order of placing.
    renderer->set_sortingOrder(VorlaEngine::Random::Range(0, kHighestOrder + 1));
    if (withCollider)
    {
        auto* circle = object->AddComponent<VorlaEngine::CircleCollider2D>();
        circle->set_enabled(false);
    }
    return renderer;
}

// The manager started last becomes Instance, and the static methods then work on its pools and
// grid.
void DecalManager2::Start()
{
    Instance = this;
    LevelLoader::Grab(get_gameObject());
    // Has to come before the divisions below, which cannot take a density of 0. A density of 1
    // gives one flag per world unit, 1280 by 960.
    if (OilGridDensity <= 0)
    {
        VorlaEngine::Debug::LogWarning(Managed::NewString(SceneNames::kOilGridDensityLog));
        OilGridDensity = 1;
    }
    // A count of 0 or less leaves the queue empty, and AddDecal then returns null for the types it
    // serves.
    for (int32_t i = 0; i < TotalBlankDecals; ++i)
    {
        PoolNoColliders->Enqueue(MakeDecal(SceneNames::kBlankDecalPrefix, i, false));
    }
    for (int32_t i = 0; i < TotalColliderDecals; ++i)
    {
        PoolWColliders->Enqueue(MakeDecal(SceneNames::kColliderDecalPrefix, i, true));
    }
    // Whole division: the default density of 16 gives 80 columns and 60 rows, so 4800 flags. With
    // 50 the 25 columns span only 1250 units, and the clamp in CheckCell adds the remaining strip
    // to the last column.
    OilGridColumns = int32_t(kGridWidth) / OilGridDensity;
    OilGridRows = int32_t(kGridHeight) / OilGridDensity;
    OilGridOccupied = reinterpret_cast<Managed::ArrayOf<bool>*>(
        Managed::NewArray(Managed::ClassOf<bool>(), OilGridColumns * OilGridRows));
}

// With a density of 16, position (100.7, -5) truncates to (100, -5) and lands in column 6, row 0.
// An x of 2000 gives 125, clamped to column 79, so positions outside the grid share the cells
// along its border.
Vector2 DecalManager2::CheckCell(Vector3 position, Vector2)
{
    const DecalManager2* self = Instance;
    // Truncated towards zero first, as the grid's integer cells are.
    const float x = std::clamp(std::trunc(position.x), -1.0e9f, 1.0e9f);
    // Converting a float outside the int32_t range is undefined in C++, so huge coordinates are
    // cut to one billion either way before the casts below.
    const float y = std::clamp(std::trunc(position.y), -1.0e9f, 1.0e9f);
    const int32_t column = std::clamp(int32_t(x) / self->OilGridDensity, 0, self->OilGridColumns - 1);
    const int32_t row = std::clamp(int32_t(y) / self->OilGridDensity, 0, self->OilGridRows - 1);
    return Vector2(float(column), float(row));
}

// In an 80 by 60 grid, cell (6, 0) has index 360 and the last cell (79, 59) has 4799. The clamped
// cell from CheckCell is what keeps the index inside the array.
int32_t DecalManager2::CellIndex(Vector3 position)
{
    const Vector2 cell = CheckCell(position, Vector2());
    return int32_t(cell.x) * Instance->OilGridRows + int32_t(cell.y);
}

bool DecalManager2::CheckOilDensity(Vector3 position, bool)
{
    return (*Instance->OilGridOccupied)[CellIndex(position)];
}

// Marks the whole cell, not the point: at density 16, setting (100, 5) also blocks (111, 15),
// since both fall in column 6, row 0. Any position inside the cell can clear it again.
void DecalManager2::SetOilDensity(Vector3 position, bool enable)
{
    (*Instance->OilGridOccupied)[CellIndex(position)] = enable;
}

// AddDecal treats a null result like an empty array: the decal is still placed, but with no
// sprite.
Managed::ArrayOf<VorlaEngine::Sprite*>* DecalManager2::PickSprite(DecalType type)
{
    switch (type)
    {
        case DecalType::Blood:
            return BloodSpatterSmall;
        case DecalType::Oil:
            return OilSpatter;
        case DecalType::Explosion:
            return CharMarks;
        case DecalType::BloodLarge:
            return BloodSpatterLarge;
    }
    return nullptr;
}

// The random value runs from 0 to 1, so the product covers a full turn in degrees; 0.25 gives 90.
GameObject* DecalManager2::AddDecal(DecalType type, Vector3 position)
{
    return AddDecal(type, position, VorlaEngine::Random::get_value() * 360.0f, 1.0f, 0.0f, nullptr);
}

GameObject* DecalManager2::AddDecal(DecalType type, Vector3 position, float rotation, float scale, float colliderRadius)
{
    return AddDecal(type, position, rotation, scale, colliderRadius, nullptr);
}

// The refusal checks for an empty queue or a taken cell come before Dequeue, so such a call
// changes neither queue nor grid. Blood, BloodLarge and Explosion draw on the same plain queue, so
// heavy use of one type leaves fewer for the others.
GameObject* DecalManager2::AddDecal(DecalType type, Vector3 position, float rotation, float scale, float colliderRadius,
                                    VorlaEngine::Collider* checkCollider)
{
    DecalManager2* self = Instance;
    // A call made before Start has set Instance, or after the statics reset has cleared it, ends
    // as a managed null reference.
    if (self == nullptr)
    {
        Managed::RaiseNullReference();
    }
    SpriteRenderer* renderer = nullptr;
    VorlaEngine::CircleCollider2D* circle = nullptr;
    if (type == DecalType::Oil)
    {
        if (self->PoolWColliders->Count() == 0 || CheckOilDensity(position, false))
        {
            return nullptr;
        }
        renderer = self->PoolWColliders->Dequeue();
        circle = CircleOf(renderer);
        // The circle gets its radius and is switched on before the bounds test below reads it.
        circle->set_radius(colliderRadius);
        SetOilDensity(position, true);
        circle->set_enabled(true);
    }
    else
    {
        if (self->PoolNoColliders->Count() == 0)
        {
            return nullptr;
        }
        renderer = self->PoolNoColliders->Dequeue();
    }
    // Position and scale are set before the bounds test because the circle's bounds depend on
    // both. Rotation can wait until the decal is accepted.
    VorlaEngine::Transform* transform = renderer->get_transform();
    transform->set_position(position);
    transform->set_localScale(Vector3(scale, scale, scale));
    // The circle is set for oil only, so checkCollider has no effect on the other types. Bounds
    // are boxes, so a circle that just misses a corner can still count as touching.
    if (checkCollider != nullptr && circle != nullptr)
    {
        if (!circle->get_bounds().Intersects(checkCollider->get_bounds()))
        {
            // Given back as fire gives a burnt puddle back, so a failed placement costs neither a
            // decal nor the cell.
            circle->set_enabled(false);
            renderer->set_enabled(false);
            // The cell was free when this call marked it, so clearing it cannot release a cell
            // held by another puddle.
            SetOilDensity(position, false);
            // The renderer goes back with this attempt's position, scale and radius; the next oil
            // decal to use it overwrites all three.
            self->PoolWColliders->Enqueue(renderer);
            return nullptr;
        }
    }
    Managed::ArrayOf<VorlaEngine::Sprite*>* sprites = self->PickSprite(type);
    VorlaEngine::Sprite* sprite = nullptr;
    if (sprites != nullptr && sprites->Length() > 0)
    {
        // The upper bound is left out, so four sprites give an index from 0 to 3. The length test
        // above keeps an empty array from being indexed.
        sprite = (*sprites)[VorlaEngine::Random::Range(0, sprites->Length())];
    }
    renderer->set_sprite(sprite);
    transform->set_rotation(VorlaEngine::Quaternion::Euler(0.0f, 0.0f, rotation));
    renderer->set_enabled(true);
    GameObject* decal = renderer->get_gameObject();
    if (type != DecalType::Blood && type != DecalType::BloodLarge)
    {
        return decal;
    }
    // Stays 0 when no sprite was found; the signal is sent all the same.
    float size = 0.0f;
    if (Object::op_Implicit(sprite))
    {
        const VorlaEngine::Rect rect = sprite->get_textureRect();
        size = std::max(rect.width(), rect.height());
    }
    // The third component carries the sprite's longer side, not a depth, and the scale argument is
    // not applied to it. A decal at (100, 50) with a 64 by 40 sprite sends (100, 50, 64).
    const Vector3 value(position.x, position.y, size);
    InputOutput::SendMessage(self->strMessage, nullptr, Managed::Box(Managed::ClassOf<Vector3>(), &value));
    LevelPrefabs* prefabs = LevelPrefabs::Instance;
    // The decal is already placed and announced by now, so a missing LevelPrefabs costs only the
    // splash.
    if (!Object::op_Implicit(prefabs))
    {
        return decal;
    }
    auto* splash = LevelPrefabs::PoolDequeue<VorlaEngine::ParticleSystem>(
        prefabs->FXBloodDecalSplash, position,
        Object::op_Implicit(prefabs->FXBloodDecalSplash) ? prefabs->FXBloodDecalSplash->get_transform()->get_rotation()
                                                         : VorlaEngine::Quaternion::Euler(0.0f, 0.0f, 0.0f));
    if (!Object::op_Implicit(splash))
    {
        return decal;
    }
    splash->Play();
    // This method is static, so the manager itself has to run the coroutine.
    self->StartCoroutine(reinterpret_cast<VorlaEngine::Enumerator*>(self->EnqueueBloodSplash(splash).ToObject()));
    return decal;
}

Managed::Coroutine DecalManager2::EnqueueBloodSplash(VorlaEngine::ParticleSystem* ps)
{
    if (!Object::op_Implicit(ps))
    {
        co_return;
    }
    // The frame time is a margin on top of the duration: 0.5 seconds at 60 frames per second waits
    // about 0.517.
    co_yield VorlaEngine::WaitForSeconds::New(ps->get_duration() + VorlaEngine::Time::get_deltaTime());
    // The splash or the prefabs object can be destroyed during the wait, so both are tested again
    // before use.
    if (!Object::op_Implicit(ps) || !Object::op_Implicit(LevelPrefabs::Instance))
    {
        co_return;
    }
    // This has to be the same prefab that AddDecal passed to PoolDequeue, so that the splash
    // returns to the pool it came from.
    LevelPrefabs::PoolEnqueue(LevelPrefabs::Instance->FXBloodDecalSplash, ps);
}

namespace
{
using D = DecalManager2;

const GameStaticsReset s_Reset([] { D::Instance = nullptr; });

// Registration takes the address of each value, so the table has static storage and the loop below
// goes through it by reference; a copy in the loop would leave dangling addresses.
EnumMember<DecalType> s_DecalTypes[] = {{"Blood", DecalType::Blood},
                                        {"Oil", DecalType::Oil},
                                        {"Explosion", DecalType::Explosion},
                                        {"BloodLarge", DecalType::BloodLarge}};

Managed::Class* RegisterDecalType()
{
    Managed::ClassBuilder<DecalType> builder(kGameImage, "Game.Scene", "DecalType");
    for (EnumMember<DecalType>& member : s_DecalTypes)
    {
        builder.StaticField<DecalType>(member.name, &member.value, Managed::kFieldPublic | Managed::kFieldLiteral);
    }
    return builder.Register();
}

// Statics in one file are initialised from top to bottom, so the enum is registered before the
// class whose methods take it.
Managed::Class* const s_DecalType = RegisterDecalType();

using AddShort = GameObject* (*)(DecalType, Vector3);
using AddScaled = GameObject* (*)(DecalType, Vector3, float, float, float);
using AddChecked = GameObject* (*)(DecalType, Vector3, float, float, float, VorlaEngine::Collider*);

// The casts pick one overload each, as the bare name AddDecal would be ambiguous. MakeDecal,
// CellIndex and EnqueueBloodSplash are not registered and are reached from C++ only.
Managed::Class* const s_DecalManager2 = Managed::ClassBuilder<D>(kGameImage, "Game.Scene", "DecalManager2")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .StaticField<D*>("Instance", &D::Instance)
                                            .Field<&D::BloodSpatterLarge>("BloodSpatterLarge")
                                            .Field<&D::BloodSpatterSmall>("BloodSpatterSmall")
                                            .Field<&D::OilSpatter>("OilSpatter")
                                            .Field<&D::CharMarks>("CharMarks")
                                            .Field<&D::DefaultDecalMaterial>("DefaultDecalMaterial")
                                            .Field<&D::TotalColliderDecals>("TotalColliderDecals")
                                            .Field<&D::TotalBlankDecals>("TotalBlankDecals")
                                            .Field<&D::OilGridDensity>("OilGridDensity")
                                            .Field<&D::PoolNoColliders>("PoolNoColliders")
                                            .Field<&D::PoolWColliders>("PoolWColliders")
                                            .Field<&D::OilGridOccupied>("OilGridOccupied")
                                            .Field<&D::OilGridColumns>("OilGridColumns", Managed::kFieldPrivate)
                                            .Field<&D::OilGridRows>("OilGridRows", Managed::kFieldPrivate)
                                            .Field<&D::strMessage>("strMessage", Managed::kFieldPrivate)
                                            .Constructor<&D::Construct>()
                                            .Method<&D::Start>("Start", Managed::kMethodPrivate)
                                            .Method<static_cast<AddShort>(&D::AddDecal)>("AddDecal")
                                            .Method<static_cast<AddScaled>(&D::AddDecal)>("AddDecal")
                                            .Method<static_cast<AddChecked>(&D::AddDecal)>("AddDecal")
                                            .Method<&D::PickSprite>("PickSprite")
                                            .Method<&D::CheckOilDensity>("CheckOilDensity")
                                            .Method<&D::SetOilDensity>("SetOilDensity")
                                            .Method<&D::CheckCell>("CheckCell")
                                            .Register();
} // namespace
} // namespace Game::Scene
