/*
 * Registers the UtilityBox2 component during static initialization and gives it the operation that
 * creates a constructed UtilityBox record.
 */
#include "Game/Scene/Play/UtilityBox2.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Simulation/LevelBlocks.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"

namespace Game::Scene
{
namespace
{
Game::LevelObject* UtilityBoxRecord(LevelObject2*)
{
    auto* record = reinterpret_cast<Game::UtilityBox*>(Managed::NewObject(Managed::ClassOf<Game::UtilityBox>()));
    Game::UtilityBox::Construct(record);
    return record;
}

Managed::Class* const s_UtilityBox2 = Managed::ClassBuilder<UtilityBox2>(kGameImage, "Game.Scene", "UtilityBox2")
                                          .Parent<PhysObject2>()
                                          .Constructor<&UtilityBox2::Construct>()
                                          .Register();

// The bool exists to run the lambda once at static initialization. It has to stay below
// s_UtilityBox2, because statics of one source file are initialized in order and the lambda needs
// the class.
const bool s_Operations = []
{
    LevelObject2::Operations operations;
    operations.GenerateType = &UtilityBoxRecord;
    LevelObject2::RegisterOperations(s_UtilityBox2, operations);
    return true;
}();
} // namespace
} // namespace Game::Scene
