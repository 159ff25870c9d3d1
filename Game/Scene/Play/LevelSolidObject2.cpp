/*
 * Gives a solid block its name and bounds when it starts, and makes the empty record that its kind
 * is saved as. Start reads the object's transform and collider once, while SolidRecord measures
 * the collider afresh at each call and does not use the stored Bounds. The static initialisers at
 * the end register the class and then its single operation.
 */
#include "Game/Scene/Play/LevelSolidObject2.h"

#include "Game/Scene/Loading/LevelLoaderSort.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Formatting.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Physics2D.h"
#include "ScriptAPI/Engine/Transform.h"

#include <string>

namespace Game::Scene
{
void LevelSolidObject2::Start()
{
    // The name is built from world x and y only, so two blocks that differ just in z get the same
    // name.
    const VorlaEngine::Vector3 place = get_transform()->get_position();
    const std::string name = std::string(SceneNames::kSolidBlockPrefix) + Managed::FormatSingle(place.x, "") +
                             SceneNames::kSolidBlockSeparator + Managed::FormatSingle(place.y, "");
    get_gameObject()->set_name(Managed::NewString(name));
    ForgetLevelSortOrder();
    auto* collider = GetComponent<VorlaEngine::Collider2D>();
    if (VorlaEngine::Object::op_Implicit(collider))
    {
        // Bounds is a copy taken here, so later changes to the collider do not reach it. An object
        // without a collider keeps the value it had.
        Bounds = collider->get_bounds();
    }
}

namespace
{
using T = LevelSolidObject2;

// An empty block record of the collider's size, whole units.
Game::LevelObject* SolidRecord(LevelObject2* self)
{
    auto* record =
        reinterpret_cast<Game::LevelSolidObject*>(Managed::NewObject(Managed::ClassOf<Game::LevelSolidObject>()));
    Game::LevelSolidObject::Construct(record);
    auto* collider = self->GetComponent<VorlaEngine::Collider2D>();
    if (VorlaEngine::Object::op_Implicit(collider))
    {
        const VorlaEngine::Vector3 size = collider->get_bounds().size();
        // Only the size is filled in, with the corner left at 0, 0. The casts drop the fraction,
        // so a collider of 2.5 by 1 gives a rectangle of 2 by 1.
        record->BoundingRect = VorlaEngine::Rect(0.0f, 0.0f, float(int32_t(size.x)), float(int32_t(size.y)));
    }
    return record;
}

Managed::Class* const s_LevelSolidObject2 = Managed::ClassBuilder<T>(kGameImage, "Game.Scene", "LevelSolidObject2")
                                                .Parent<LevelObject2>()
                                                .Field<&T::Bounds>("Bounds")
                                                .Method<&T::Start>("Start", Managed::kMethodPrivate)
                                                .Register();

// Must stay below s_LevelSolidObject2: statics of one source file are initialised in the order
// they are defined, and the registration needs the finished class pointer.
const bool s_Operations = []
{
    LevelObject2::Operations operations;
    operations.GenerateType = &SolidRecord;
    LevelObject2::RegisterOperations(s_LevelSolidObject2, operations);
    return true;
}();
} // namespace
} // namespace Game::Scene
