#pragma once

#include "Game/Scene/Play/LevelObject2.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"

namespace Game::Scene
{
// A new empty record of `Record`'s kind, the level object's generated record.
template <class Record>
Game::LevelObject* NewEmptyRecord(LevelObject2*)
{
    auto* record = reinterpret_cast<Record*>(Managed::NewObject(Managed::ClassOf<Record>()));
    Record::Construct(record);
    return record;
}

// Registers `kind` as a level object whose only operation generates an empty `Record`.
template <class Record>
void RegisterRecordKind(Managed::Class* kind)
{
    LevelObject2::Operations operations;
    operations.GenerateType = &NewEmptyRecord<Record>;
    LevelObject2::RegisterOperations(kind, operations);
}
} // namespace Game::Scene
