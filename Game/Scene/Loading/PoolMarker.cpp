/*
 * Describes the pool holder to the managed class system and gives each one constructed an empty
 * instance list.
 */
#include "Game/Scene/Loading/PoolMarker.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "ScriptAPI/Engine/GameObject.h"

namespace Game::Scene
{
void PoolMarker::Construct(PoolMarker* self)
{
    // Only the list is set here, so a new holder starts with an empty pool rather than a null one;
    // Prefab, Type and the method names are left for others to fill.
    self->Instances = Managed::NewList<VorlaEngine::Component*>();
}

namespace
{
using P = PoolMarker;

// Registration runs as this constant is initialised, with the file's other statics. A field added
// to the class needs its own line here to be registered; index is registered private although the
// C++ member is public.
Managed::Class* const s_PoolMarker = Managed::ClassBuilder<P>(kGameImage, "Game.Scene", "PoolMarker")
                                         .Parent<VorlaEngine::MonoBehaviour>()
                                         .Field<&P::Prefab>("Prefab")
                                         .Field<&P::Type>("Type")
                                         .Field<&P::Instances>("Instances")
                                         .Field<&P::index>("index", Managed::kFieldPrivate)
                                         .Field<&P::StartMethod>("StartMethod")
                                         .Field<&P::EndMethod>("EndMethod")
                                         .Constructor<&P::Construct>()
                                         .Register();
} // namespace
} // namespace Game::Scene
