/*
 * Maps shader names to shader source texts compiled into the program. One table pairs the shared
 * name constants with text pointers defined elsewhere; callers either walk it whole or look up one
 * name.
 */
#include "Game/SpriteBatch/Drawing/GameShaders.h"

#include "Game/SpriteBatch/Drawing/DrawingNames.h"

#include <cstring>

namespace Game
{
// A const pointer at namespace scope is local to its file by default, so each definition must be
// extern too or linking fails.
extern const char* const kGameShaderSprite;
extern const char* const kGameShaderSpriteOpaque;
extern const char* const kGameShaderSpriteGrayscale;
extern const char* const kGameShaderBlood;
extern const char* const kGameShaderFont;
extern const char* const kGameShaderGlowBlur;
extern const char* const kGameShaderHeatDistortion;
extern const char* const kGameShaderSpriteMasked;
extern const char* const kGameShaderSpriteElevatorMasked;
extern const char* const kGameShaderInvert;
extern const char* const kGameShaderZapperBeam;
extern const char* const kGameShaderBubble;
extern const char* const kGameShaderHeatBlob;
extern const char* const kGameShaderGlowComposite;
extern const char* const kGameShaderTransition;
extern const char* const kGameShaderElevatorMask;
extern const char* const kGameShaderSpriteCut;

namespace
{
// The entries copy the pointers' values during static initialization, so read the table only after
// that, not from another file's static initializer. A new shader needs its declaration above and a
// row here; the sprite row stays first, as the header promises.
const GameShaderText s_Texts[] = {
    {DrawingNames::kSpriteShader, kGameShaderSprite},
    {DrawingNames::kOpaqueShader, kGameShaderSpriteOpaque},
    {DrawingNames::kGrayscaleShader, kGameShaderSpriteGrayscale},
    {DrawingNames::kBloodShader, kGameShaderBlood},
    {DrawingNames::kFontShader, kGameShaderFont},
    {DrawingNames::kGlowBlurShader, kGameShaderGlowBlur},
    {DrawingNames::kHeatDistortionShader, kGameShaderHeatDistortion},
    {DrawingNames::kMaskedShader, kGameShaderSpriteMasked},
    {DrawingNames::kElevatorMaskedShader, kGameShaderSpriteElevatorMasked},
    {DrawingNames::kInvertShader, kGameShaderInvert},
    {DrawingNames::kZapperBeamShader, kGameShaderZapperBeam},
    {DrawingNames::kBubbleShader, kGameShaderBubble},
    {DrawingNames::kHeatBlobShader, kGameShaderHeatBlob},
    {DrawingNames::kCompositeShader, kGameShaderGlowComposite},
    {DrawingNames::kTransitionShader, kGameShaderTransition},
    {DrawingNames::kElevatorMaskShader, kGameShaderElevatorMask},
    {DrawingNames::kCutShader, kGameShaderSpriteCut},
};
} // namespace

const GameShaderText* GameShaderTexts(int& count)
{
    // Derived from the array, so added rows are counted without a change here.
    count = int(sizeof(s_Texts) / sizeof(s_Texts[0]));
    return s_Texts;
}

// Needs a non-null name and matches it whole and case-sensitively: "Game/Sprite" is found,
// "Sprite" gives null.
const char* FindGameShaderText(const char* shaderName)
{
    for (const GameShaderText& entry : s_Texts)
    {
        if (std::strcmp(entry.name, shaderName) == 0)
        {
            return entry.text;
        }
    }
    return nullptr;
}
} // namespace Game
