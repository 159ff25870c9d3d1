/*
 * Keeps one process-wide table of function pointers and hands it out by reference, so whoever
 * fills an entry changes what every later reader gets. Until then the entries point at the small
 * functions here, which can be called without a null check on the pointer itself.
 */
#include "Game/SpriteBatch/Records/RecordsContext.h"

namespace Game
{
namespace
{
VorlaEngine::Vector2 NoTextureSize(int32_t)
{
    return VorlaEngine::Vector2(0.0f, 0.0f);
}

VorlaEngine::Texture2D* NoTexture(int32_t)
{
    return nullptr;
}

Level* NoLevelInPlay()
{
    return nullptr;
}

bool NotInPlay()
{
    return false;
}

Managed::Queue<float>* NoDrawOrderValues()
{
    return nullptr;
}

VorlaEngine::Rect NoArea()
{
    return VorlaEngine::Rect();
}

void KeepOffset(VorlaEngine::Vector2&) {}

void NoStoredKinds() {}

void KeepObject(LevelObject*) {}

constexpr RecordsContext kDefault = {&NoTextureSize, &NoTexture, &NoLevelInPlay, &NotInPlay,     &NoDrawOrderValues,
                                     &NoArea,        &NoArea,    &KeepOffset,    &NoStoredKinds, &KeepObject};

// Constant-initialised, so the fillers' start-up code finds the defaults whatever order it runs in.
constinit RecordsContext g_Context = kDefault;
} // namespace

// Returns the live table, not a copy; DefaultRecordsContext returns a separate copy that can be
// assigned back to undo replacements.
RecordsContext& RecordsContextInUse()
{
    return g_Context;
}

RecordsContext DefaultRecordsContext()
{
    return kDefault;
}
} // namespace Game
