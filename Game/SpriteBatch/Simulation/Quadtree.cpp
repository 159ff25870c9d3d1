/*
 * Splits the screen area into a four-way tree and hands back the solid objects near a rectangle.
 * Construction is recursive: the root makes its children through New, they make theirs, and the
 * bottom quads fill their lists from the level in play. That level must therefore be in play with
 * its object list filled before Quadtree::New runs, or the lists stay empty. Candidates then walks
 * the finished tree without changing it.
 */
#include "Game/SpriteBatch/Simulation/Quadtree.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Records/Level.h"
#include "Game/SpriteBatch/Records/LevelObject.h"
#include "Game/SpriteBatch/Records/MyExtensions.h"
#include "Game/SpriteBatch/Records/RecordsContext.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"

namespace Game
{
// Counted from the root at level 0, so the bottom holds 4 to the power of this many quads: 2 gives
// 16, 3 would give 64.
int32_t Quadtree::MaxLevels = 2;
bool Quadtree::ContainmentCheckOnly = true;

namespace
{
// Bit 0 of the index picks the right half and bit 1 the lower half. For a rectangle at (0, 0)
// sized 800 by 600, index 1 gives (400, 0, 400, 300) and index 2 gives (0, 300, 400, 300).
VorlaEngine::Rect Quarter(const VorlaEngine::Rect& r, int32_t index)
{
    const float halfW = r.width() * 0.5f;
    const float halfH = r.height() * 0.5f;
    const float x = (index & 1) != 0 ? r.x() + halfW : r.x();
    const float y = (index & 2) != 0 ? r.y() + halfH : r.y();
    return VorlaEngine::Rect(x, y, halfW, halfH);
}

} // namespace

bool Quad::IsListed(const LevelObject* obj)
{
    // Null is refused here, so the fill loop can pass list entries on unchecked.
    if (obj == nullptr || !obj->IsSolidObject)
        return false;
    switch (obj->Kind)
    {
        case LevelObjectKind::Buzzsaw:
        case LevelObjectKind::Bullseye:
        case LevelObjectKind::Bomb:
        case LevelObjectKind::Button:
            return false;
        default:
            return true;
    }
}

void Quad::Construct(Quad* self, Quad* parentQuad, int32_t creationNumber)
{
    self->QuadChildren = nullptr;
    self->ListOfSolidObjects = nullptr;
    self->IsBottomQuad = false;
    if (parentQuad == nullptr)
    {
        const VorlaEngine::Rect screen = RecordsContextInUse().ScreenArea();
        self->BoundingRect = VorlaEngine::Rect(0.0f, 0.0f, screen.width(), screen.height());
        self->QuadParent = nullptr;
        self->QuadLevel = 0;
    }
    else
    {
        self->QuadParent = parentQuad;
        self->QuadLevel = parentQuad->QuadLevel + 1;
        // The test is for equality and the root skips it, so MaxLevels must be at least 1;
        // otherwise the recursion would find no bottom.
        self->IsBottomQuad = self->QuadLevel == Quadtree::MaxLevels;
        self->BoundingRect = Quarter(parentQuad->BoundingRect, creationNumber);
    }

    // Level and rectangle must be set by now, because each child derives its own from this quad
    // inside New.
    if (!self->IsBottomQuad)
    {
        self->QuadChildren =
            reinterpret_cast<Managed::ArrayOf<Quad*>*>(Managed::NewArray(Managed::ClassOf<Quad>(), kChildCount));
        for (int32_t i = 0; i < kChildCount; ++i)
            (*self->QuadChildren)[i] = New(self, i);
        return;
    }

    // A bottom quad gets a list even with no level, so an empty list means nothing is near, while
    // null from Candidates means no quad fitted.
    self->ListOfSolidObjects = Managed::NewList<LevelObject*>();
    Level* level = RecordsContextInUse().LevelInPlay();
    if (level == nullptr || level->ListAllObjects == nullptr)
        return;
    Managed::List<LevelObject*>* all = level->ListAllObjects;
    for (int32_t i = 0; i < all->Count(); ++i)
    {
        LevelObject* obj = (*all)[i];
        // An object overlapping several quads is listed in each of them. A query reads one quad
        // only, so it does not meet the object twice.
        if (IsListed(obj) && Extensions::MyExtensions::Intersects(obj->BoundingRect, self->BoundingRect))
            self->ListOfSolidObjects->Add(obj);
    }
}

Quad* Quad::New(Quad* parentQuad, int32_t creationNumber)
{
    auto* quad = reinterpret_cast<Quad*>(Managed::NewObject(Managed::ClassOf<Quad>()));
    Construct(quad, parentQuad, creationNumber);
    return quad;
}

Managed::List<LevelObject*>* Quad::Candidates(Quad* root, const VorlaEngine::Rect& query)
{
    Quad* current = root;
    while (current != nullptr && !current->IsBottomQuad)
    {
        Quad* next = nullptr;
        for (int32_t i = 0; i < kChildCount && current->QuadChildren != nullptr; ++i)
        {
            Quad* child = (*current->QuadChildren)[i];
            // Neighbours share an edge, so a rectangle of no width on that edge fits two children;
            // the lower index wins.
            if (Extensions::MyExtensions::Contains2(child->BoundingRect, query))
            {
                next = child;
                break;
            }
        }
        current = next;
    }
    // This is the quad's own list, not a copy, so a caller that changes it changes later queries.
    return current != nullptr ? current->ListOfSolidObjects : nullptr;
}

void Quadtree::Construct(Quadtree* self)
{
    self->QuadRoot = Quad::New(nullptr, 0);
}

Quadtree* Quadtree::New()
{
    auto* tree = reinterpret_cast<Quadtree*>(Managed::NewObject(Managed::ClassOf<Quadtree>()));
    Construct(tree);
    return tree;
}

namespace
{
Managed::Class* const s_Quad = Managed::ClassBuilder<Quad>(kGameImage, "Game", "Quad")
                                   .Field<&Quad::BoundingRect>("BoundingRect")
                                   .Field<&Quad::QuadParent>("QuadParent")
                                   .Field<&Quad::QuadChildren>("QuadChildren")
                                   .Field<&Quad::ListOfSolidObjects>("ListOfSolidObjects")
                                   .Field<&Quad::IsBottomQuad>("IsBottomQuad")
                                   .Field<&Quad::QuadLevel>("QuadLevel")
                                   .Register();

Managed::Class* const s_Quadtree = Managed::ClassBuilder<Quadtree>(kGameImage, "Game", "Quadtree")
                                       .Field<&Quadtree::QuadRoot>("QuadRoot")
                                       .StaticField<int32_t>("MaxLevels", &Quadtree::MaxLevels)
                                       .StaticField<bool>("ContainmentCheckOnly", &Quadtree::ContainmentCheckOnly)
                                       .Register();
} // namespace
} // namespace Game
