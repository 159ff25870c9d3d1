#pragma once

#include "Platform/Managed/CollectionTypes.h"
#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Rect.h"

#include <cstdint>

// A fixed spatial index of a level's solid geometry, built once when a level is activated: the screen
// area split twice into quarters. Only the sixteen bottom quads hold objects. Particles use it to test
// only the solid objects near them; later changes to the level's objects are not reflected.
namespace Game
{
struct LevelObject;

struct Quad : Managed::Object
{
    // Children in the order top left, top right, bottom left, bottom right.
    static constexpr int32_t kChildCount = 4;

    // Design units, y downwards.
    VorlaEngine::Rect BoundingRect;
    Quad* QuadParent;
    // Null for bottom quads.
    Managed::ArrayOf<Quad*>* QuadChildren;
    // Bottom quads only: the current level's solid objects overlapping this quad, in level order.
    Managed::List<LevelObject*>* ListOfSolidObjects;
    bool IsBottomQuad;
    int32_t QuadLevel;

    // Builds this quad and every quad below it; the root (no parent) covers MKMain::SCREENAREA.
    static void Construct(Quad* self, Quad* parentQuad, int32_t creationNumber);
    static Quad* New(Quad* parentQuad, int32_t creationNumber);

    // The candidates for a query rectangle: the list of the bottom quad reached by descending, from
    // the root, into the first child that wholly contains the rectangle (edges included). Null when
    // some level has no such child, so a rectangle across a quarter boundary finds nothing.
    static Managed::List<LevelObject*>* Candidates(Quad* root, const VorlaEngine::Rect& query);

    // Whether a level object is listed at all: solid, and not one of the kinds particles handle
    // themselves.
    static bool IsListed(const LevelObject* obj);
};

struct Quadtree : Managed::Object
{
    // The depth of the bottom quads.
    static int32_t MaxLevels;
    // Set at start; nothing reads it.
    static bool ContainmentCheckOnly;

    Quad* QuadRoot;

    static void Construct(Quadtree* self);
    static Quadtree* New();
};
} // namespace Game
