/*
 * Picks one texture at random from NewTexture and shows it through a property block instead of
 * changing the sprite or its material. LateUpdate does all the work and block doubles as the
 * marker that the pick was made: while it is null the next run draws a texture, afterwards the
 * same block is handed over again. Awake runs that step early when a level is already current, and
 * Start switches the component off when there is nothing to pick.
 */
#include "Game/Scene/Play/SpriteTextureSwap.h"

#include "Game/Scene/Loading/LevelLoader.h"
#include "Game/Scene/Loading/SceneNames.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/MaterialPropertyBlock.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Renderer.h"
#include "ScriptAPI/Engine/Texture.h"

namespace Game::Scene
{
using VorlaEngine::Object;

namespace
{
// A null array, an empty one, or one whose first entry is unset counts as having no choices.
bool HasChoices(Managed::ArrayOf<VorlaEngine::Texture2D*>* textures)
{
    return textures != nullptr && textures->Length() > 0 && Object::op_Implicit((*textures)[0]);
}
} // namespace

void SpriteTextureSwap::Awake()
{
    if (LevelLoader::LevelCurrent != nullptr)
    {
        // Applying the pick here means the sprite need not wait for the first LateUpdate to get
        // its texture.
        LateUpdate();
    }
}

void SpriteTextureSwap::Start()
{
    if (!HasChoices(NewTexture))
    {
        set_enabled(false);
    }
}

void SpriteTextureSwap::LateUpdate()
{
    if (!Object::op_Implicit(SpriteRenderer))
    {
        SpriteRenderer = GetComponent<VorlaEngine::SpriteRenderer>();
    }
    // Nothing is drawn at random until both renderer and textures are there, so block stays null
    // and a later frame can still make the pick.
    if (!Object::op_Implicit(SpriteRenderer) || !HasChoices(NewTexture))
    {
        return;
    }
    if (block == nullptr)
    {
        block = reinterpret_cast<VorlaEngine::MaterialPropertyBlock*>(
            Managed::NewObject(Managed::ClassOf<VorlaEngine::MaterialPropertyBlock>()));
        VorlaEngine::MaterialPropertyBlock::Construct(block);
        // The integer draw excludes its upper bound: every entry can be picked.
        const int32_t pick = VorlaEngine::Random::Range(0, NewTexture->Length());
        // The texture is put in once, when the block is made; later frames reuse it, so the choice
        // stays fixed for the life of this component.
        block->AddTexture(Managed::NewString(SceneNames::kSpriteTextureProperty), (*NewTexture)[pick]);
    }
    SpriteRenderer->SetPropertyBlock(block);
}

namespace
{
using S = SpriteTextureSwap;

Managed::Class* const s_SpriteTextureSwap = Managed::ClassBuilder<S>(kGameImage, "Game.Scene", "SpriteTextureSwap")
                                                .Parent<VorlaEngine::MonoBehaviour>()
                                                .Field<&S::NewTexture>("NewTexture")
                                                .Field<&S::SpriteRenderer>("SpriteRenderer")
                                                .Field<&S::block>("block")
                                                .Method<&S::Awake>("Awake", Managed::kMethodPrivate)
                                                .Method<&S::Start>("Start", Managed::kMethodPrivate)
                                                .Method<&S::LateUpdate>("LateUpdate", Managed::kMethodPrivate)
                                                .Register();
} // namespace
} // namespace Game::Scene
