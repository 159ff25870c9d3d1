#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"

class GUIStyle;
class Material;
class Texture;
class Texture2D;

namespace TextRenderingPrivate
{
class TextMeshGenerator;
} // namespace TextRenderingPrivate

// Everything the immediate-mode GUI draws is a textured rectangle or a text mesh, through one of
// two built-in materials whose shaders mask the output by the clip texture. The materials and the
// clip texture are made on first use, hidden and unsaved, and kept for the run. Main thread only.

// The texture material over "Internal-GUITextureClip.shader"; makes the clip texture first.
Material* GetGUITextureMaterial();
// The text material over "Internal-GUITextureClipText.shader"; makes the clip texture first.
Material* GetGUITextMaterial();
// "VorlaGUIClip": 16 x 16 Alpha8, opaque inside a one-texel transparent ring, point filtered and
// clamped; also the global "_GUIClipTexture". Made at most once per run.
Texture2D* GetGUIClipTexture();

// The texture in a GUI rectangle with unstretched borders (truncated to whole pixels), tinted.
void DrawClippedGUITexture(const Rectf& rect, Texture* texture, const ColorRGBAf& color, float left, float right,
                           float top, float bottom);
// The generator's mesh placed by its anchor inside `rect`, with the style's font texture.
void DrawClippedGUIText(GUIStyle& style, const Rectf& rect, TextRenderingPrivate::TextMeshGenerator& generator);

// Forgets the materials and the clip texture (destroying them), so the next draw makes them again.
void ResetGUIDrawingForTests();
