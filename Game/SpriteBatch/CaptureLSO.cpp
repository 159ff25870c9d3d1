/*
 * Copies the rendered screen into a texture once on mobile, then hands it to the play session and
 * the shaders. RenderResult doubles as the done mark: while it is set, later renders return at
 * once, and clearing it lets the next render capture again.
 */
#include "Game/SpriteBatch/CaptureLSO.h"

#include "Game/SpriteBatch/DrawingNames.h"
#include "Game/SpriteBatch/GameImage.h"
#include "Game/SpriteBatch/Shell/MKIngame.h"
#include "Game/SpriteBatch/Shell/XNAGame.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/Shader.h"
#include "ScriptAPI/Engine/Texture.h"

namespace Game
{
void CaptureLSO::OnPostRender()
{
    if (!XNAGame::get_IsMobile() || RenderResult != nullptr)
    {
        return;
    }
    const int32_t width = VorlaEngine::Screen::get_width();
    const int32_t height = VorlaEngine::Screen::get_height();
    auto* capture =
        reinterpret_cast<VorlaEngine::Texture2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Texture2D>()));
    VorlaEngine::Texture2D::Construct(capture, width, height);
    // The read covers the full screen from its origin, matching the size the texture was made
    // with; Apply has to follow to make the pixels usable for drawing.
    capture->ReadPixels(VorlaEngine::Rect(0.0f, 0.0f, float(width), float(height)), 0, 0);
    capture->Apply();
    RenderResult = capture;
    MKIngame::texNonProLSOMask = capture;
    // Raised last, when the texture is filled and stored.
    VorlaEngine::Shader::SetGlobalInt(Managed::InternString(DrawingNames::kMaskCaptured), 1);
}

namespace
{
using C = CaptureLSO;

Managed::Class* const s_CaptureLSO = Managed::ClassBuilder<C>(kGameImage, "Game", "CaptureLSO")
                                         .Parent<VorlaEngine::MonoBehaviour>()
                                         .Field<&C::RenderResult>("RenderResult")
                                         .Method<&C::OnPostRender>("OnPostRender", Managed::kMethodPrivate)
                                         .Register();
} // namespace
} // namespace Game
