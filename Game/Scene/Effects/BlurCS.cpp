/*
 * Declares a blur component's fields to the managed class system and gives its settings their
 * starting values. The registration below binds fields and a constructor but no methods, so
 * nothing here draws.
 */
#include "Game/Scene/Effects/BlurCS.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game::Scene
{
void BlurCS::Construct(BlurCS* self)
{
    // The base is constructed first, so the values below are the last ones written. The shader,
    // material and BufferContents pointers are not assigned here; whoever creates the component
    // has to supply the shader.
    PostEffectsBase::Construct(self);
    self->downsample = 1;
    self->blurSize = 3.0f;
    self->blurIterations = 2;
    self->blurType = StandardGauss;
}

namespace
{
using B = BlurCS;

Managed::Class* const s_BlurCS = Managed::ClassBuilder<B>(kGameImage, "Game.Scene", "BlurCS")
                                     .Parent<PostEffectsBase>()
                                     .Field<&B::WimpOut>("WimpOut")
                                     .Field<&B::downsample>("downsample")
                                     .Field<&B::blurSize>("blurSize")
                                     .Field<&B::blurIterations>("blurIterations")
                                     .Field<&B::blurType>("blurType")
                                     .Field<&B::blurShader>("blurShader")
                                     .Field<&B::blurMaterial>("blurMaterial", Managed::kFieldPrivate)
                                     .Field<&B::BufferContents>("BufferContents")
                                     .Constructor<&B::Construct>()
                                     .Register();
} // namespace
} // namespace Game::Scene
