#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Vector2.h"

#include <cstdint>

namespace Game
{
// The kind tag every kind's constructor sets, which kind tests compare exactly (never a cast).
enum class LevelObjectKind : int32_t
{
    None = 0,
};

// The base of every item placed in a level: the simulation object, the editor's item and one entry of
// a stored level. Only Position is stored here; the kinds and the other base members build on it.
struct LevelObject : Managed::Object
{
    // Design pixels, y downwards; re-centred on the position when it is set.
    VorlaEngine::Rect BoundingRect;
    // The object's run-time type (a System.Type object) and its kind tag.
    Managed::Object* Type;
    LevelObjectKind Kind;
    VorlaEngine::Vector2 position;

    static void Construct(LevelObject* self);

    // Sets the run-time type and the kind tag, as each kind's constructor does for itself.
    void SetKind(Managed::Class* klass, LevelObjectKind kind);

    VorlaEngine::Vector2 get_Position() const { return position; }

    void set_Position(VorlaEngine::Vector2 value);
};
} // namespace Game
