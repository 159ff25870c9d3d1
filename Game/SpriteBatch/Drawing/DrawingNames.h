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
// The play session's off-screen results: the elevator mask and the heat blobs as global textures,
// the solid-object mask (kMask) on the decal materials, the scene behind the bubbles and its size.
inline constexpr const char* kElevatorMask = "_ElevatorMask";
inline constexpr const char* kHeatTexture = "_HeatTex";
inline constexpr const char* kSceneTex = "_SceneTex";
inline constexpr const char* kRelativeSize = "_RelativeSize";
// A zapper's beam: turned by a quarter when _Rotate90 is 1, repeated _VMod times along the beam.
inline constexpr const char* kRotate90 = "_Rotate90";
inline constexpr const char* kVMod = "_VMod";
// Set to 1 once the mobile read-back of the solid-object mask exists.
inline constexpr const char* kMaskCaptured = "_MaskCaptured";
inline constexpr const char* kBloodDecalsPrefix = "Blood Decals ";
inline constexpr const char* kCompositeShader = "Game/Glow Composite";
inline constexpr const char* kPlaceholderTexture = "Game Placeholder";
inline constexpr const char* kBloodShader = "Game/Blood";
inline constexpr const char* kSpriteShader = "Game/Sprite";
inline constexpr const char* kOpaqueShader = "Game/Sprite Opaque";
// The camera image scripts' blur, heat and sun-shafts passes.
inline constexpr const char* kGlowBlurShader = "Game/Glow Blur";
inline constexpr const char* kHeatDistortionShader = "Game/Heat Distortion";
inline constexpr const char* kGrayscaleShader = "Game/Sprite Grayscale";
inline constexpr const char* kFontShader = "Game/Font";
inline constexpr const char* kMaskedShader = "Game/Sprite Masked";
inline constexpr const char* kElevatorMaskedShader = "Game/Sprite Elevator Masked";
// The scene generation's sprite clipped to an exit elevator's interior.
inline constexpr const char* kElevatorMaskShader = "Game/Elevator Mask";
// The scene generation's sprite whose lowest part is cut away (a button's sunken cap).
inline constexpr const char* kCutShader = "Game/Sprite Cut";
inline constexpr const char* kInvertShader = "Game/Invert";
inline constexpr const char* kZapperBeamShader = "Game/Zapper Beam";
inline constexpr const char* kBubbleShader = "Game/Bubble";
inline constexpr const char* kHeatBlobShader = "Game/Heat Blob";
inline constexpr const char* kTransitionShader = "Game/Transition";
// The glow composite's strength.
inline constexpr const char* kMult = "_Mult";
// The camera image effects' properties, the global switch of the captured screen and the type name
// of the sun-shafts effect.
inline constexpr const char* kPropColor = "_Color";
inline constexpr const char* kPropScreenWidth = "_ScreenWidth";
inline constexpr const char* kPropScreenHeight = "_ScreenHeight";
inline constexpr const char* kPropTiling = "_Tiling";
inline constexpr const char* kGlobalCapturedScreen = "_CapturedScreen";
inline constexpr const char* kSunShaftsType = "SunShafts";

// A shader property the play session and the selection glow set.
inline constexpr const char* kPropAddTex = "_AddTex";
} // namespace Game::DrawingNames
