#pragma once

// The names the drawing layer and its shaders agree on: material properties, the placeholder
// texture and the blood overlay's shader. The shader texts in Data/Game/Shaders use the same names.
namespace Game::DrawingNames
{
inline constexpr const char* kUStart = "_UStart";
inline constexpr const char* kVStart = "_VStart";
inline constexpr const char* kUWidth = "_UWidth";
inline constexpr const char* kVWidth = "_VWidth";
inline constexpr const char* kUFlip = "_UFlip";
inline constexpr const char* kVFlip = "_VFlip";
inline constexpr const char* kCorners = "_Corners";
inline constexpr const char* kMainTex = "_MainTex";
inline constexpr const char* kMask = "_MaskTex";
inline constexpr const char* kPlaceholderTexture = "Game Placeholder";
inline constexpr const char* kBloodShader = "Game/Blood";
inline constexpr const char* kSpriteShader = "Game/Sprite";
inline constexpr const char* kOpaqueShader = "Game/Sprite Opaque";
// The camera image scripts' blur and heat passes.
inline constexpr const char* kGlowBlurShader = "Game/Glow Blur";
inline constexpr const char* kHeatDistortionShader = "Game/Heat Distortion";
inline constexpr const char* kGrayscaleShader = "Game/Sprite Grayscale";
inline constexpr const char* kFontShader = "Game/Font";
} // namespace Game::DrawingNames
