/*
 * Holds the table of built-in scene shaders and makes engine shaders from it. A row joins a
 * shader's name, its text and the list of properties its effect sets. MakeSceneShader looks up the
 * row, loads the text into a new shader and lets MissingSceneShaderProperties check it against the
 * list; a shader that lacks a property is deleted and reported instead of returned. Callers
 * therefore get a complete shader or null, and a mismatch shows up when the shader is made and not
 * as a wrong picture later.
 */
#include "Game/Scene/Effects/SceneShaders.h"

#include "Game/Scene/Effects/EffectPropertyNames.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "ScriptAPI/Engine/Shader.h"

#include <cstring>
#include <memory>

namespace Game::Scene
{
// Without extern these would be definitions: a const at namespace scope has internal linkage and
// needs an initialiser. The definitions must have external linkage under exactly these names, or
// the program does not link.
extern const char* const kSceneShaderColorCorrection;
extern const char* const kSceneShaderGrayscale;
extern const char* const kSceneShaderSepiaTone;
extern const char* const kSceneShaderTwirl;
extern const char* const kSceneShaderVortex;
extern const char* const kSceneShaderNoiseRGB;
extern const char* const kSceneShaderNoiseYUV;
extern const char* const kSceneShaderContrastLuminance;
extern const char* const kSceneShaderContrastReduce;
extern const char* const kSceneShaderContrastAdapt;
extern const char* const kSceneShaderContrastApply;
extern const char* const kSceneShaderFourTapBlur;
extern const char* const kSceneShaderGlowDownsample;
extern const char* const kSceneShaderGlowComposite;
extern const char* const kSceneShaderMotionBlurAccumulate;
extern const char* const kSceneShaderSSAO;
extern const char* const kSceneShaderSeparableBlur;
extern const char* const kSceneShaderFastBloom;
extern const char* const kSceneShaderFisheye;
extern const char* const kSceneShaderFXAAPresetA;
extern const char* const kSceneShaderFXAAPresetB;
extern const char* const kSceneShaderFXAAII;
extern const char* const kSceneShaderFXAAIIIConsole;
extern const char* const kSceneShaderNFAA;
extern const char* const kSceneShaderSSAA;
extern const char* const kSceneShaderDLAA;
extern const char* const kSceneShaderDepthOfField;
extern const char* const kSceneShaderDepthOfFieldBlur;
extern const char* const kSceneShaderBokeh;
extern const char* const kSceneShaderDepthOfFieldScatter;
extern const char* const kSceneShaderBokehSplats;
extern const char* const kSceneShaderTiltShift;
extern const char* const kSceneShaderSunShafts;
extern const char* const kSceneShaderSimpleClear;
extern const char* const kSceneShaderGlobalFog;
extern const char* const kSceneShaderEdgeDetectNormals;
extern const char* const kSceneShaderCreaseDepthFetch;
extern const char* const kSceneShaderCreaseBlur;
extern const char* const kSceneShaderCreaseApply;
extern const char* const kSceneShaderUIGrey;
extern const char* const kSceneShaderZapperBeam;
extern const char* const kSceneShaderAmbientObscurance;
extern const char* const kSceneShaderColorCorrectionCurves;
extern const char* const kSceneShaderColorCorrectionCurvesSimple;
extern const char* const kSceneShaderColorCorrectionSelective;
extern const char* const kSceneShaderFogScreen;
extern const char* const kSceneShaderHeatDistortion;
extern const char* const kSceneShaderBloomScreenBlend;
extern const char* const kSceneShaderLensFlareCreate;
extern const char* const kSceneShaderBlurAndFlares;
extern const char* const kSceneShaderBrightPassFilter2;
extern const char* const kSceneShaderBrightPassFilter;
extern const char* const kSceneShaderLensFlareVignette;
extern const char* const kSceneShaderSeparableBlurOffsets;
extern const char* const kSceneShaderSeparableBlurParameter;
extern const char* const kSceneShaderBlendOneOne;
extern const char* const kSceneShaderHollywoodFlares;
extern const char* const kSceneShaderTonemapper;
extern const char* const kSceneShaderColorCorrection3DLut;
extern const char* const kSceneShaderContrastComposite;
extern const char* const kSceneShaderBlendModesOverlay;
extern const char* const kSceneShaderVignetting;
extern const char* const kSceneShaderChromaticAberration;
extern const char* const kSceneShaderNoiseAndGrain;
extern const char* const kSceneShaderNoiseAndGrainDX11;

namespace
{
using namespace EffectNames;

// Property lists end with a null pointer, and MissingSceneShaderProperties walks them until it
// meets one, so a list without it would be read past its end. A shader with nothing to check uses
// kNone, which holds just the terminator, and not a null list, because the walk reads the first
// element without testing the list itself.
const char* const kNone[] = {nullptr};
const char* const kRamp[] = {kRampTex, nullptr};
const char* const kGrayscale[] = {kRampTex, kRampOffset, nullptr};
// Shared by the twirl and vortex shaders, so a property added here is demanded of both. The same
// goes for the other shared lists: check which rows use one before changing it.
const char* const kDistortion[] = {kRotationMatrix, kCenterRadius, kAngle, nullptr};
const char* const kNoise[] = {kGrainTex, kScratchTex, kGrainOffsetScale, kScratchOffsetScale, kIntensity, nullptr};
const char* const kAdapt[] = {kCurTex, kAdaptParams, nullptr};
const char* const kApply[] = {kAdaptTex, nullptr};
// Used by the four-tap blur and by both glow shaders.
const char* const kTinted[] = {kColor, nullptr};
const char* const kMotion[] = {kAccumTex, kAccumOrig, nullptr};
// Used by three rows: the separable blur, the crease blur and the separable blur that takes a
// parameter.
const char* const kOffsets[] = {kParameter, nullptr};
const char* const kBloomed[] = {kParameter, kBloom, nullptr};
const char* const kStrengthOnly[] = {kStrength, nullptr};
const char* const kConsoleEdges[] = {kEdgeThresholdMin, kEdgeThreshold, kEdgeSharpness, nullptr};
const char* const kNormalFilter[] = {kOffsetScale, kBlurRadius, nullptr};
// The depth-of-field shader names its low taps separately for background and foreground, while the
// blur shader below has a single kTapLow and a kTapForeground; kTapMedium is the one property the
// two lists have in common.
const char* const kDepthOfField[] = {kForegroundBlurExtrude, kCurveParams,      kInvRenderTargetSize, kThreshhold,
                                     kTapLowBackground,      kTapLowForeground, kTapMedium,           nullptr};
const char* const kDepthOfFieldBlur[] = {kParameter, kTapLow, kTapMedium, kTapForeground, nullptr};
const char* const kBokeh[] = {kSource, kMainTex, kArScale, kIntensity, nullptr};
const char* const kScatter[] = {kCurveParams, kParameter, kFgOverlap, kLowRez, nullptr};
const char* const kSplats[] = {kSource, kSpawnHeuristic, kBokehParams, kFgCocMask, kMainTex, kScreen, nullptr};
const char* const kTiltShift[] = {kBlurSize, kBlurArea, kBlurredTex, nullptr};
const char* const kSunShafts[] = {kBlurRadius4, kSunPosition, kNoSkyBoxMask, kSkybox, kSunColor, kBloom, nullptr};
const char* const kFog[] = {kFrustumCornersWS, kCameraWS, kStartDistance, kY,
                            kGlobalDensity,    kFogColor, kMainTex,       nullptr};
const char* const kEdges[] = {kSensitivity,        kBgFade, kSampleDistance, kBgColor, kExponent,
                              kLuminanceThreshold, nullptr};
const char* const kCreaseApply[] = {kHrDepthTex, kLrDepthTex, kStrength, nullptr};
// Matches what SSAOEffect sets: kRandomTexture when CreateMaterials makes the material, the other
// five in OnRenderImage. kTexelOffsetScale is set only when blurring, but the shader must offer it
// regardless, since the blur can be switched on at any time.
const char* const kOcclusion[] = {kRandomTexture, kFarCorner, kNoiseScale, kParams, kTexelOffsetScale, kSSAO, nullptr};
const char* const kObscurance[] = {kProjInfo,  kProjectionInv,      kRandomTexture, kRadius, kRadius2,
                                   kIntensity, kBlurFilterDistance, kAxis,          kAOTex,  nullptr};
const char* const kCurves[] = {kRgbTex, kSaturation, nullptr};
// The simple curves' two properties plus a second set for depth, kZCurve and kRgbDepthTex. The
// simple shader has a list of its own because it would fail the check against this one.
const char* const kDepthCurves[] = {kRgbTex, kZCurve, kRgbDepthTex, kSaturation, nullptr};
const char* const kSelective[] = {kKeyColor, kTargetColor, nullptr};
const char* const kFogScreen[] = {kFogColor, nullptr};
const char* const kScreenBlend[] = {kIntensity, kColorBuffer, nullptr};
const char* const kGhosts[] = {kFlareColorA, kFlareColorB, kFlareColorC, kFlareColorD, nullptr};
const char* const kBlurFlares[] = {kParameter, kThreshhold, kTintColor, kSaturation, kStretchWidth, nullptr};
const char* const kThresholdOnly[] = {kThreshhold, nullptr};
// Adds the alpha mask switch to kThresholdOnly. The shader named BrightPassFilter uses this list
// and BrightPassFilter2 the shorter one, so the two are not interchangeable.
const char* const kMaskedThreshold[] = {kThreshhold, kUseSrcAlphaAsMask, nullptr};
const char* const kIntensityOnly[] = {kIntensity, nullptr};
const char* const kTaps[] = {kTapOffsets, nullptr};
// Differs from kBlurFlares in taking kTapOffsets where that has kParameter, and in having no
// kSaturation.
const char* const kStreaks[] = {kTapOffsets, kThreshhold, kTintColor, kStretchWidth, nullptr};
const char* const kTonemap[] = {kRangeScale, kCurve, kExposureAdjustment, kAdaptionSpeed, kHdrParams,
                                kSmallTex,   nullptr};
const char* const kLookup[] = {kScale, kOffset, kClutTex, nullptr};
const char* const kContrast[] = {kMainTexBlurred, kStrength, kThreshhold, nullptr};
const char* const kOverlayed[] = {kUVTransform, kIntensity, kOverlay, nullptr};
const char* const kVignette[] = {kIntensity, kBlur, kVignetteTex, nullptr};
const char* const kAberration[] = {kChromaticAberration, kAxialAberration, kBlurDistance, kLuminance, nullptr};
const char* const kGrain[] = {kNoiseTex, kNoisePerChannel, kNoiseTilingPerChannel, kMidGrey, kNoiseAmount, nullptr};
const char* const kUIGrey[] = {kColorize, nullptr};
const char* const kBeamSheet[] = {kMainTex, nullptr};
// Compared with kGrain, this drops kNoiseTilingPerChannel and adds kDX11NoiseTime, so the two
// grain shaders need separate lists.
const char* const kComputeGrain[] = {kNoiseTex, kNoisePerChannel, kMidGrey, kNoiseAmount, kDX11NoiseTime, nullptr};
} // namespace

// The table is built on the first call and never changes afterwards, so pointers to its rows, such
// as those FindEntry returns, stay valid while the program runs. Its rows refer to the names,
// texts and lists without copying them.
const std::vector<SceneShaderText>& SceneShaderTexts()
{
    // A new shader needs three things: a declaration of its text above, a property list (its own,
    // a shared one or kNone) and a row here. The order of rows matters only if a name appears
    // twice, since the searches stop at the first match.
    static const std::vector<SceneShaderText> texts = {
        {kColorCorrectionShader, kSceneShaderColorCorrection, kRamp},
        {kGrayscaleShader, kSceneShaderGrayscale, kGrayscale},
        {kSepiaToneShader, kSceneShaderSepiaTone, kNone},
        {kTwirlShader, kSceneShaderTwirl, kDistortion},
        {kVortexShader, kSceneShaderVortex, kDistortion},
        {kNoiseRGBShader, kSceneShaderNoiseRGB, kNoise},
        {kNoiseYUVShader, kSceneShaderNoiseYUV, kNoise},
        {kContrastLuminanceShader, kSceneShaderContrastLuminance, kNone},
        {kContrastReduceShader, kSceneShaderContrastReduce, kNone},
        {kContrastAdaptShader, kSceneShaderContrastAdapt, kAdapt},
        {kContrastApplyShader, kSceneShaderContrastApply, kApply},
        {kFourTapBlurShader, kSceneShaderFourTapBlur, kTinted},
        {kGlowDownsampleShader, kSceneShaderGlowDownsample, kTinted},
        {kGlowCompositeShader, kSceneShaderGlowComposite, kTinted},
        {kMotionBlurShader, kSceneShaderMotionBlurAccumulate, kMotion},
        {kSSAOShader, kSceneShaderSSAO, kOcclusion},
        {kSeparableBlurShader, kSceneShaderSeparableBlur, kOffsets},
        {kFastBloomShader, kSceneShaderFastBloom, kBloomed},
        {kFisheyeShader, kSceneShaderFisheye, kStrengthOnly},
        {kFXAAPresetAShader, kSceneShaderFXAAPresetA, kNone},
        {kFXAAPresetBShader, kSceneShaderFXAAPresetB, kNone},
        {kFXAAIIShader, kSceneShaderFXAAII, kNone},
        {kFXAAIIIConsoleShader, kSceneShaderFXAAIIIConsole, kConsoleEdges},
        {kNFAAShader, kSceneShaderNFAA, kNormalFilter},
        {kSSAAShader, kSceneShaderSSAA, kNone},
        {kDLAAShader, kSceneShaderDLAA, kNone},
        {kDepthOfFieldShader, kSceneShaderDepthOfField, kDepthOfField},
        {kDepthOfFieldBlurShader, kSceneShaderDepthOfFieldBlur, kDepthOfFieldBlur},
        {kBokehShader, kSceneShaderBokeh, kBokeh},
        {kDepthOfFieldScatterShader, kSceneShaderDepthOfFieldScatter, kScatter},
        {kBokehSplatShader, kSceneShaderBokehSplats, kSplats},
        {kTiltShiftShader, kSceneShaderTiltShift, kTiltShift},
        {kSunShaftsShader, kSceneShaderSunShafts, kSunShafts},
        {kSimpleClearShader, kSceneShaderSimpleClear, kNone},
        {kGlobalFogShader, kSceneShaderGlobalFog, kFog},
        {kEdgeDetectNormalsShader, kSceneShaderEdgeDetectNormals, kEdges},
        {kCreaseBlurShader, kSceneShaderCreaseBlur, kOffsets},
        {kCreaseDepthFetchShader, kSceneShaderCreaseDepthFetch, kNone},
        {kCreaseApplyShader, kSceneShaderCreaseApply, kCreaseApply},
        {kUIGreyShader, kSceneShaderUIGrey, kUIGrey},
        {kZapperBeamShader, kSceneShaderZapperBeam, kBeamSheet},
        {kAmbientObscuranceShader, kSceneShaderAmbientObscurance, kObscurance},
        {kColorCorrectionCurvesShader, kSceneShaderColorCorrectionCurves, kDepthCurves},
        {kColorCorrectionCurvesSimpleShader, kSceneShaderColorCorrectionCurvesSimple, kCurves},
        {kColorCorrectionSelectiveShader, kSceneShaderColorCorrectionSelective, kSelective},
        {kFogScreenShader, kSceneShaderFogScreen, kFogScreen},
        {kHeatDistortionShader, kSceneShaderHeatDistortion, kStrengthOnly},
        {kBloomScreenBlendShader, kSceneShaderBloomScreenBlend, kScreenBlend},
        {kLensFlareCreateShader, kSceneShaderLensFlareCreate, kGhosts},
        {kBlurAndFlaresShader, kSceneShaderBlurAndFlares, kBlurFlares},
        {kBrightPassFilter2Shader, kSceneShaderBrightPassFilter2, kThresholdOnly},
        {kBrightPassFilterShader, kSceneShaderBrightPassFilter, kMaskedThreshold},
        {kLensFlareVignetteShader, kSceneShaderLensFlareVignette, kIntensityOnly},
        {kSeparableBlurOffsetsShader, kSceneShaderSeparableBlurOffsets, kTaps},
        {kSeparableBlurParameterShader, kSceneShaderSeparableBlurParameter, kOffsets},
        {kBlendOneOneShader, kSceneShaderBlendOneOne, kIntensityOnly},
        {kHollywoodFlaresShader, kSceneShaderHollywoodFlares, kStreaks},
        {kTonemapperShader, kSceneShaderTonemapper, kTonemap},
        {kColorCorrection3DLutShader, kSceneShaderColorCorrection3DLut, kLookup},
        {kContrastCompositeShader, kSceneShaderContrastComposite, kContrast},
        {kBlendModesOverlayShader, kSceneShaderBlendModesOverlay, kOverlayed},
        {kVignettingShader, kSceneShaderVignetting, kVignette},
        {kChromaticAberrationShader, kSceneShaderChromaticAberration, kAberration},
        {kNoiseAndGrainShader, kSceneShaderNoiseAndGrain, kGrain},
        {kNoiseAndGrainDX11Shader, kSceneShaderNoiseAndGrainDX11, kComputeGrain},
    };
    return texts;
}

// Compares names exactly, including case, and gives null for an unknown one. `shaderName` must not
// be null, because strcmp reads it. The result is the table's own text, so the caller must not
// free it.
const char* FindSceneShaderText(const char* shaderName)
{
    for (const SceneShaderText& entry : SceneShaderTexts())
    {
        if (std::strcmp(entry.name, shaderName) == 0)
        {
            return entry.text;
        }
    }
    return nullptr;
}

namespace
{
// The same search as FindSceneShaderText, but it returns the whole row, because MakeSceneShader
// needs the property list along with the text.
const SceneShaderText* FindEntry(const char* shaderName)
{
    for (const SceneShaderText& entry : SceneShaderTexts())
    {
        if (std::strcmp(entry.name, shaderName) == 0)
        {
            return &entry;
        }
    }
    return nullptr;
}

// A program reads a property it binds: "Vector 5 [_Name]", "SetTexture 1 [_Name] 2D 1".
bool BindsProperty(const char* text, const char* property)
{
    // The brackets make the match cover the whole name: a search for "[_Blur]" does not stop at
    // "[_BlurRadius]". The entire text is searched, so the kind of binding and the pass it stands
    // in make no difference.
    const std::string binding = std::string("[") + property + "]";
    return std::strstr(text, binding.c_str()) != nullptr;
}
} // namespace

// A property counts as present if the shader's property sheet has it or if a program in the text
// binds it; it is missing only when both fail. With the list {kRampTex, kRampOffset}, a shader
// that declares the first and merely binds the second passes, while one that does neither for the
// second yields just that name. Missing names come back in list order, and an empty result means
// the shader is complete.
std::vector<std::string> MissingSceneShaderProperties(const ::Shader& shader, const char* text,
                                                      const char* const* properties)
{
    // The sheet is created for this check alone and freed on return. If none could be made,
    // nothing counts as declared and the bindings in the text decide alone.
    const std::unique_ptr<Prismark::PropertySheet> sheet(shader.CreatePropertySheet());
    std::vector<std::string> missing;
    for (const char* const* p = properties; *p != nullptr; ++p)
    {
        const bool declared = sheet != nullptr && sheet->HasProperty(FastPropertyName(*p));
        if (!declared && !BindsProperty(text, *p))
        {
            missing.push_back(*p);
        }
    }
    return missing;
}

// Gives null after logging an error, either because no row has the name or because the shader
// lacks a property. In the second case there is one message for each missing property, so a faulty
// text can be corrected in one go.
VorlaEngine::Shader* MakeSceneShader(const char* shaderName)
{
    const SceneShaderText* entry = FindEntry(shaderName);
    if (entry == nullptr)
    {
        ErrorString(("Scene effect shader \"" + std::string(shaderName) + "\" is not compiled in").c_str());
        return nullptr;
    }
    auto* shader = static_cast<::Shader*>(CreateObjectByClassID(::Shader::kClassID, 0, kMemShader));
    // Must come before the check, which asks the shader object for its property sheet; without its
    // text the shader would have no declarations to offer.
    shader->SetScript(EngineString(entry->text));
    const std::vector<std::string> missing = MissingSceneShaderProperties(*shader, entry->text, entry->properties);
    if (!missing.empty())
    {
        // No scripting wrapper exists yet, so nothing on the script side can refer to the shader
        // being deleted. The messages below need only `missing`, which holds its own copies of the
        // names.
        DeleteObjectNow(shader);
        for (const std::string& property : missing)
        {
            ErrorString(("Scene effect shader \"" + std::string(shaderName) + "\" lacks the property \"" + property +
                         "\" its effect sets")
                            .c_str());
        }
        return nullptr;
    }
    // The wrapper is made last, so scripts see just those shaders that passed the check. The
    // effect receives this wrapper and not the native shader behind it.
    return reinterpret_cast<VorlaEngine::Shader*>(GetOrCreateScriptingWrapper(shader));
}
} // namespace Game::Scene
