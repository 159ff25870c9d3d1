/*
 * Holds compile-time string constants in two groups, property names first and shader names after
 * them. An effect passes a shader name to MakeSceneShader when it is added to a camera, and passes
 * property names to its material's setters before a draw. The constant's C++ name is free to
 * change, but its text has to match the shader letter for letter. Being inline constexpr, each
 * constant is one variable shared by the files that include it and needs no definition elsewhere.
 */
#pragma once

// The material property names the scene generation's image effects set, and the names of the shaders
// they are set on. Every shader of Data/Game/Scene/Shaders is checked against the names its effect
// sets when it is made (SceneShaders), so a name changed on one side only is an error, not a blank pass.
namespace Game::Scene::EffectNames
{
// Properties.
inline constexpr const char* kColor = "_Color";
// The compiler checks that a constant exists, not that it belongs to the shader in hand: any two
// of these are interchangeable as far as its type goes.
inline constexpr const char* kRampTex = "_RampTex";
inline constexpr const char* kRampOffset = "_RampOffset";
inline constexpr const char* kRotationMatrix = "_RotationMatrix";
inline constexpr const char* kCenterRadius = "_CenterRadius";
inline constexpr const char* kAngle = "_Angle";
inline constexpr const char* kGrainTex = "_GrainTex";
inline constexpr const char* kScratchTex = "_ScratchTex";
inline constexpr const char* kGrainOffsetScale = "_GrainOffsetScale";
inline constexpr const char* kScratchOffsetScale = "_ScratchOffsetScale";
// Crease doesn't send its intensity field here; that goes under kStrength.
inline constexpr const char* kIntensity = "_Intensity";
inline constexpr const char* kCurTex = "_CurTex";
inline constexpr const char* kAdaptParams = "_AdaptParams";
inline constexpr const char* kAdaptTex = "_AdaptTex";
inline constexpr const char* kAccumTex = "_AccumTex";
inline constexpr const char* kAccumOrig = "_AccumOrig";
inline constexpr const char* kRandomTexture = "_RandomTexture";
inline constexpr const char* kFarCorner = "_FarCorner";
inline constexpr const char* kNoiseScale = "_NoiseScale";
// Separate from kParameter below: "_Params" and "_Parameter" are two properties, and swapping the
// constants still compiles.
inline constexpr const char* kParams = "_Params";
inline constexpr const char* kTexelOffsetScale = "_TexelOffsetScale";
// The property, not the shader; the shader's name is kSSAOShader, further down.
inline constexpr const char* kSSAO = "_SSAO";
// The post-effect family's roles, one name each across its effects: the offsets and blur-parameter
// vector, the bloom texture, the strength vector.
inline constexpr const char* kParameter = "_Parameter";
inline constexpr const char* kBloom = "_Bloom";
// Crease sets a single float under this name, its intensity, which is 0.5 unless changed.
inline constexpr const char* kStrength = "_Strength";
inline constexpr const char* kEdgeThresholdMin = "_EdgeThresholdMin";
inline constexpr const char* kEdgeThreshold = "_EdgeThreshold";
inline constexpr const char* kEdgeSharpness = "_EdgeSharpness";
// Close to kTexelOffsetScale above and to kOffset and kScale below, but names match as whole
// strings, so none of them stands in for another.
inline constexpr const char* kOffsetScale = "_OffsetScale";
// Three radius names sit close together: this one, kBlurRadius4 and the obscurance's kRadius.
inline constexpr const char* kBlurRadius = "_BlurRadius";
// Depth of field, tilt shift, sun shafts, fog, edges and creases.
inline constexpr const char* kMainTex = "_MainTex";
inline constexpr const char* kForegroundBlurExtrude = "_ForegroundBlurExtrude";
inline constexpr const char* kCurveParams = "_CurveParams";
inline constexpr const char* kInvRenderTargetSize = "_InvRenderTargetSize";
// The double h is part of the property's name. "_Threshold", with one h, is a different property,
// held by kLuminanceThreshold, so correcting the spelling here would point at that one instead.
inline constexpr const char* kThreshhold = "_Threshhold";
inline constexpr const char* kTapLow = "_TapLow";
inline constexpr const char* kTapMedium = "_TapMedium";
// The Low in the name counts: "_TapLowForeground" and "_TapForeground" are both in this list as
// separate properties.
inline constexpr const char* kTapLowBackground = "_TapLowBackground";
inline constexpr const char* kTapLowForeground = "_TapLowForeground";
inline constexpr const char* kTapForeground = "_TapForeground";
inline constexpr const char* kSource = "_Source";
inline constexpr const char* kArScale = "_ArScale";
inline constexpr const char* kFgOverlap = "_FgOverlap";
inline constexpr const char* kLowRez = "_LowRez";
inline constexpr const char* kSpawnHeuristic = "_SpawnHeuristic";
inline constexpr const char* kBokehParams = "_BokehParams";
inline constexpr const char* kFgCocMask = "_FgCocMask";
// The one property in this file with no leading underscore; adding one for uniformity would break
// the match with the shader.
inline constexpr const char* kPointBuffer = "pointBuffer";
inline constexpr const char* kScreen = "_Screen";
inline constexpr const char* kBlurSize = "_BlurSize";
inline constexpr const char* kBlurArea = "_BlurArea";
// The constant ends in Tex but the property does not. "_Blurred" also differs from kBlur, "_Blur",
// and from kMainTexBlurred, "_MainTexBlurred".
inline constexpr const char* kBlurredTex = "_Blurred";
inline constexpr const char* kBlurRadius4 = "_BlurRadius4";
inline constexpr const char* kSunPosition = "_SunPosition";
inline constexpr const char* kNoSkyBoxMask = "_NoSkyBoxMask";
inline constexpr const char* kSkybox = "_Skybox";
inline constexpr const char* kSunColor = "_SunColor";
inline constexpr const char* kFrustumCornersWS = "_FrustumCornersWS";
inline constexpr const char* kCameraWS = "_CameraWS";
inline constexpr const char* kStartDistance = "_StartDistance";
inline constexpr const char* kY = "_Y";
inline constexpr const char* kGlobalDensity = "_GlobalDensity";
inline constexpr const char* kFogColor = "_FogColor";
// EdgeDetectEffectNormals packs a vector here: depth sensitivity in x, normal sensitivity in y and
// w, and 1 in z.
inline constexpr const char* kSensitivity = "_Sensitivity";
// Takes the outline effect's edgesOnly value as it stands, with no clamping on the C++ side.
inline constexpr const char* kBgFade = "_BgFade";
// Takes sampleDist unscaled, 1 by default. Crease's spread, in contrast, is multiplied by 1/512
// before it goes out under kParameter.
inline constexpr const char* kSampleDistance = "_SampleDistance";
// A colour sent as a vector in the order red, green, blue, alpha; the outline effect starts it as
// opaque white.
inline constexpr const char* kBgColor = "_BgColor";
// Takes the outline effect's edgeExp, 1 by default.
inline constexpr const char* kExponent = "_Exponent";
// The text is plain "_Threshold", without the constant's Luminance. The outline effect sends
// lumThreshhold here, 0.2 by default, in each mode and not just for TriangleLuminance.
inline constexpr const char* kLuminanceThreshold = "_Threshold";
// The full-size depth image of Crease. It is a temporary target, so the binding is good for the
// apply draw and is set again in the next frame.
inline constexpr const char* kHrDepthTex = "_HrDepthTex";
// The half-size depth image, after softness rounds of blur. It has to be bound after the loop,
// because each round ends with lr pointing at a newly taken target.
inline constexpr const char* kLrDepthTex = "_LrDepthTex";
// The obscurance's projection vector and inverse matrix, its radius plain and squared, the depth
// distance its blur keeps within, the blur axis and the term's texture.
inline constexpr const char* kProjInfo = "_ProjInfo";
inline constexpr const char* kProjectionInv = "_ProjectionInv";
inline constexpr const char* kRadius = "_Radius";
// Squared, not doubled: a radius of 0.5 goes with 0.25 here. The two are separate properties, so
// whoever changes one must set the other as well.
inline constexpr const char* kRadius2 = "_Radius2";
inline constexpr const char* kBlurFilterDistance = "_BlurFilterDistance";
inline constexpr const char* kAxis = "_Axis";
inline constexpr const char* kAOTex = "_AOTex";
// The curves' lookup textures, the saturation role and the selective pass's colours.
inline constexpr const char* kRgbTex = "_RgbTex";
inline constexpr const char* kZCurve = "_ZCurve";
inline constexpr const char* kRgbDepthTex = "_RgbDepthTex";
inline constexpr const char* kSaturation = "_Saturation";
inline constexpr const char* kKeyColor = "_KeyColor";
// Pairs with kKeyColor above; the two hold the same kind of value, so nothing but the name shows a
// swap.
inline constexpr const char* kTargetColor = "_TargetColor";

// The blooms, tone mapping, colour lookup, contrast, overlay, vignetting and grain. The older bloom's
// taps have a name of their own; the contrast and vignette blurs take kParameter, as the bloom does.
inline constexpr const char* kTapOffsets = "_Offsets";
inline constexpr const char* kTintColor = "_TintColor";
inline constexpr const char* kStretchWidth = "_StretchWidth";
inline constexpr const char* kColorBuffer = "_ColorBuffer";
// The four flare colours are separate properties rather than an array, so each takes a set call of
// its own.
inline constexpr const char* kFlareColorA = "_FlareColorA";
inline constexpr const char* kFlareColorB = "_FlareColorB";
inline constexpr const char* kFlareColorC = "_FlareColorC";
inline constexpr const char* kFlareColorD = "_FlareColorD";
inline constexpr const char* kUseSrcAlphaAsMask = "_UseSrcAlphaAsMask";
inline constexpr const char* kRangeScale = "_RangeScale";
// Not to be mixed up with kCurveParams, which belongs to the depth of field group.
inline constexpr const char* kCurve = "_Curve";
inline constexpr const char* kExposureAdjustment = "_ExposureAdjustment";
inline constexpr const char* kAdaptionSpeed = "_AdaptionSpeed";
inline constexpr const char* kHdrParams = "_HdrParams";
inline constexpr const char* kSmallTex = "_SmallTex";
inline constexpr const char* kScale = "_Scale";
// One letter short of kTapOffsets, which is "_Offsets".
inline constexpr const char* kOffset = "_Offset";
inline constexpr const char* kClutTex = "_ClutTex";
inline constexpr const char* kMainTexBlurred = "_MainTexBlurred";
// The underscore in the middle belongs to the property's name, although the constant's name gives
// no sign of it.
inline constexpr const char* kUVTransform = "_UV_Transform";
inline constexpr const char* kOverlay = "_Overlay";
inline constexpr const char* kBlur = "_Blur";
inline constexpr const char* kVignetteTex = "_VignetteTex";
inline constexpr const char* kChromaticAberration = "_ChromaticAberration";
inline constexpr const char* kAxialAberration = "_AxialAberration";
inline constexpr const char* kBlurDistance = "_BlurDistance";
inline constexpr const char* kLuminance = "_Luminance";
inline constexpr const char* kNoiseTex = "_NoiseTex";
inline constexpr const char* kNoisePerChannel = "_NoisePerChannel";
inline constexpr const char* kNoiseTilingPerChannel = "_NoiseTilingPerChannel";
inline constexpr const char* kMidGrey = "_MidGrey";
inline constexpr const char* kNoiseAmount = "_NoiseAmount";
inline constexpr const char* kDX11NoiseTime = "_DX11NoiseTime";
// How much colour a grey canvas image shows, 0 to 1.
inline constexpr const char* kColorize = "_Colorize";

// Shaders.
inline constexpr const char* kColorCorrectionShader = "Game/Scene/Color Correction";
// Shader names share the prefix "Game/Scene/" and may contain spaces, which are part of the name.
inline constexpr const char* kGrayscaleShader = "Game/Scene/Grayscale";
inline constexpr const char* kSepiaToneShader = "Game/Scene/Sepia Tone";
inline constexpr const char* kTwirlShader = "Game/Scene/Twirl";
inline constexpr const char* kVortexShader = "Game/Scene/Vortex";
inline constexpr const char* kNoiseRGBShader = "Game/Scene/Noise RGB";
inline constexpr const char* kNoiseYUVShader = "Game/Scene/Noise YUV";
inline constexpr const char* kContrastLuminanceShader = "Game/Scene/Contrast Luminance";
inline constexpr const char* kContrastReduceShader = "Game/Scene/Contrast Reduce";
inline constexpr const char* kContrastAdaptShader = "Game/Scene/Contrast Adapt";
inline constexpr const char* kContrastApplyShader = "Game/Scene/Contrast Apply";
inline constexpr const char* kFourTapBlurShader = "Game/Scene/Four Tap Blur";
inline constexpr const char* kGlowDownsampleShader = "Game/Scene/Glow Downsample";
inline constexpr const char* kGlowCompositeShader = "Game/Scene/Glow Composite";
inline constexpr const char* kMotionBlurShader = "Game/Scene/Motion Blur Accumulate";
inline constexpr const char* kSSAOShader = "Game/Scene/SSAO";
// Three names begin with "Separable Blur": this one and the Offsets and Parameter shaders below.
// They are separate shaders, so a material made from one can't stand in for another without
// checking which properties it declares.
inline constexpr const char* kSeparableBlurShader = "Game/Scene/Separable Blur";
inline constexpr const char* kFastBloomShader = "Game/Scene/Fast Bloom";
inline constexpr const char* kFisheyeShader = "Game/Scene/Fisheye";
// The FXAA variants are separate shaders rather than passes of one, so changing variant means a
// material made from another name.
inline constexpr const char* kFXAAPresetAShader = "Game/Scene/FXAA Preset A";
inline constexpr const char* kFXAAPresetBShader = "Game/Scene/FXAA Preset B";
inline constexpr const char* kFXAAIIShader = "Game/Scene/FXAA II";
inline constexpr const char* kFXAAIIIConsoleShader = "Game/Scene/FXAA III Console";
inline constexpr const char* kNFAAShader = "Game/Scene/NFAA";
inline constexpr const char* kSSAAShader = "Game/Scene/SSAA";
inline constexpr const char* kDLAAShader = "Game/Scene/DLAA";
inline constexpr const char* kDepthOfFieldShader = "Game/Scene/Depth Of Field";
// The depth of field names extend one another, from "Depth Of Field" to "Depth Of Field Blur" and
// "Depth Of Field Scatter". A search by prefix would find all three, so compare the whole name.
inline constexpr const char* kDepthOfFieldBlurShader = "Game/Scene/Depth Of Field Blur";
inline constexpr const char* kBokehShader = "Game/Scene/Bokeh";
inline constexpr const char* kDepthOfFieldScatterShader = "Game/Scene/Depth Of Field Scatter";
// The constant is singular, the shader's name plural.
inline constexpr const char* kBokehSplatShader = "Game/Scene/Bokeh Splats";
inline constexpr const char* kTiltShiftShader = "Game/Scene/Tilt Shift";
inline constexpr const char* kSunShaftsShader = "Game/Scene/Sun Shafts";
inline constexpr const char* kSimpleClearShader = "Game/Scene/Simple Clear";
inline constexpr const char* kGlobalFogShader = "Game/Scene/Global Fog";
// Its passes are chosen by EdgeDetectMode, 0 to 4, so reordering them in the shader means
// renumbering that enum too.
inline constexpr const char* kEdgeDetectNormalsShader = "Game/Scene/Edge Detect Normals";
// Crease needs this shader and the two after it, each with its own material. They run in a
// different order from the listing: depth fetch, then blur, then apply; if one material can't be
// made, the source is copied unchanged.
inline constexpr const char* kCreaseBlurShader = "Game/Scene/Crease Blur";
inline constexpr const char* kCreaseDepthFetchShader = "Game/Scene/Crease Depth Fetch";
inline constexpr const char* kCreaseApplyShader = "Game/Scene/Crease Apply";
inline constexpr const char* kAmbientObscuranceShader = "Game/Scene/Ambient Obscurance";
inline constexpr const char* kColorCorrectionCurvesShader = "Game/Scene/Color Correction Curves";
// The Simple shader is separate from the one above, so an effect that uses both needs two
// materials.
inline constexpr const char* kColorCorrectionCurvesSimpleShader = "Game/Scene/Color Correction Curves Simple";
inline constexpr const char* kColorCorrectionSelectiveShader = "Game/Scene/Color Correction Selective";
inline constexpr const char* kFogScreenShader = "Game/Scene/Fog Screen";
inline constexpr const char* kHeatDistortionShader = "Game/Scene/Heat Distortion";
inline constexpr const char* kBloomScreenBlendShader = "Game/Scene/Bloom Screen Blend";
inline constexpr const char* kLensFlareCreateShader = "Game/Scene/Lens Flare Create";
inline constexpr const char* kBlurAndFlaresShader = "Game/Scene/Blur And Flares";
inline constexpr const char* kBrightPassFilter2Shader = "Game/Scene/Bright Pass Filter 2";
// Differs from the constant above by the 2 alone, both in C++ and in the text.
inline constexpr const char* kBrightPassFilterShader = "Game/Scene/Bright Pass Filter";
inline constexpr const char* kLensFlareVignetteShader = "Game/Scene/Lens Flare Vignette";
inline constexpr const char* kSeparableBlurOffsetsShader = "Game/Scene/Separable Blur Offsets";
inline constexpr const char* kSeparableBlurParameterShader = "Game/Scene/Separable Blur Parameter";
inline constexpr const char* kBlendOneOneShader = "Game/Scene/Blend One One";
inline constexpr const char* kHollywoodFlaresShader = "Game/Scene/Hollywood Flares";
inline constexpr const char* kTonemapperShader = "Game/Scene/Tonemapper";
inline constexpr const char* kColorCorrection3DLutShader = "Game/Scene/Color Correction 3D Lut";
inline constexpr const char* kContrastCompositeShader = "Game/Scene/Contrast Composite";
inline constexpr const char* kBlendModesOverlayShader = "Game/Scene/Blend Modes Overlay";
inline constexpr const char* kVignettingShader = "Game/Scene/Vignetting";
inline constexpr const char* kChromaticAberrationShader = "Game/Scene/Chromatic Aberration";
inline constexpr const char* kNoiseAndGrainShader = "Game/Scene/Noise And Grain";
// A separate shader from the plain one above, not a switch within it.
inline constexpr const char* kNoiseAndGrainDX11Shader = "Game/Scene/Noise And Grain DX11";
inline constexpr const char* kUIGreyShader = "Game/Scene/UI Grey";
inline constexpr const char* kZapperBeamShader = "Game/Scene/Zapper Beam";
} // namespace Game::Scene::EffectNames
