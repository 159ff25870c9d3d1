/*
 * Publishes the glow component through a static pointer and copies a source picture into a
 * destination by a plain blit. Awake sets the pointer, and callers reach RenderImage through it,
 * so they have to allow for none being present.
 */
#include "Game/SpriteBatch/SelectionGlow.h"

#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/GameStatics.h"
#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Graphics.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/Texture.h"

namespace Game
{
SelectionGlow* SelectionGlow::Instance = nullptr;

void SelectionGlow::Construct(SelectionGlow* self)
{
    self->GlowColor = VorlaEngine::Color(1.0f, 1.0f, 0.0f, 1.0f);
}

void SelectionGlow::Awake()
{
    // The last component to wake takes the place of an earlier one.
    Instance = this;
}

void SelectionGlow::RenderImage(VorlaEngine::RenderTexture* source, VorlaEngine::RenderTexture*& destination)
{
    // With either picture missing nothing is drawn. The destination pointer is passed by reference
    // but is not reassigned, so the caller must supply the target and still owns the choice of it.
    if (source != nullptr && destination != nullptr)
    {
        VorlaEngine::Graphics::Blit(source, destination);
    }
}

namespace
{
using G = SelectionGlow;

// Registers a function that clears the static pointer, so that after a reset it does not refer to
// a component from before; Awake fills it again.
const GameStaticsReset s_SelectionGlowReset([] { SelectionGlow::Instance = nullptr; });

// Awake is registered by name as a private method, while RenderImage is not registered and is
// reached by direct C++ calls.
Managed::Class* const s_SelectionGlow = Managed::ClassBuilder<G>(kGameImage, "Game", "SelectionGlow")
                                            .Parent<VorlaEngine::MonoBehaviour>()
                                            .StaticField<G*>("Instance", &G::Instance)
                                            .Field<&G::GlowColor>("GlowColor")
                                            .Field<&G::GlowMaterial>("GlowMaterial")
                                            .Field<&G::texTemporary>("texTemporary")
                                            .Constructor<&G::Construct>()
                                            .Method<&G::Awake>("Awake", Managed::kMethodPrivate)
                                            .Register();
} // namespace
} // namespace Game
