/*
 * Finds the keyword at an input position for the shader scanner: constant tables list the words,
 * and MatchShaderWord picks the longest one that the current lexical state allows. WordSetsOf
 * chooses one or two tables for the state, and IndexOf gives the index of each, so that only
 * entries sharing the input's first character are compared. Each row carries its token, value and
 * next state, which makes the switching between states a matter of table data; nothing here
 * changes the state itself. The indexes are built once, on first use, and are only read
 * afterwards.
 */
#include "Runtime/Shaders/ShaderScannerWords.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

namespace
{
// Stands for "no change" in a row's nextState. The lexical states count up from 0, so -1 cannot be
// mistaken for one of them.
constexpr int kStay = -1;

// In SC_MAIN and the four states that include these words.
const ShaderWord kMainWords[] = {
    {"PROPERTIES", TOK_PROPERTIES, 0, kStay},
    {"RANGE", TOK_RANGE, 0, kStay},
    {"BIND", TOK_BIND, 0, SC_CHANNEL},
    {"BINDCHANNELS", TOK_BINDCHANNELS, 0, kStay},
    {"TAGS", TOK_TAGS, 0, kStay},
    {"LOD", TOK_LOD, 0, kStay},
    {"SHADER", TOK_SHADER, 0, kStay},
    {"SUBSHADER", TOK_SUBSHADER, 0, kStay},
    {"CATEGORY", TOK_CATEGORY, 0, kStay},
    {"FALLBACK", TOK_FALLBACK, 0, kStay},
    {"DEPENDENCY", TOK_DEPENDENCY, 0, kStay},
    {"CUSTOMEDITOR", TOK_CUSTOMEDITOR, 0, kStay},
    {"ON", TOK_ON, 0, kStay},
    {"TRUE", TOK_ON, 0, kStay},
    {"OFF", TOK_OFF, 0, kStay},
    {"FALSE", TOK_OFF, 0, kStay},
    {"SEPARATESPECULAR", TOK_SEPARATESPECULAR, 0, kStay},
    {"OFFSET", TOK_OFFSET, 0, kStay},
    {"NAME", TOK_NAME, 0, kStay},
    {"ZWRITE", TOK_ZWRITE, 0, kStay},
    {"ZTEST", TOK_ZTEST, 0, SC_COMPARE},
    {"ALPHATEST", TOK_ALPHATEST, 0, SC_COMPARE},
    {"FOG", TOK_FOG, 0, SC_FOG},
    {"STENCIL", TOK_STENCIL, 0, SC_STENCIL},
    {"COLORMASK", TOK_COLORMASK, 0, SC_COLORMASK},
    {"ALPHATOMASK", TOK_ALPHATOMASK, 0, kStay},
    {"CULL", TOK_CULL, 0, kStay},
    {"MATERIAL", TOK_MATERIAL, 0, kStay},
    {"AMBIENT", TOK_AMBIENT, 0, kStay},
    {"DIFFUSE", TOK_DIFFUSE, 0, kStay},
    {"SPECULAR", TOK_SPECULAR, 0, kStay},
    {"EMISSION", TOK_EMISSION, 0, kStay},
    {"SHININESS", TOK_SHININESS, 0, kStay},
    {"BLEND", TOK_BLEND, 0, SC_MAIN},
    {"BLENDOP", TOK_BLENDOP, 0, SC_MAIN},
    {"COLORMATERIAL", TOK_COLORMATERIAL, 0, SC_COLORMATERIAL},
    {"COLOR", TOK_COLOR, 0, kStay},
    {"LIGHTING", TOK_LIGHTING, 0, kStay},
    {"PASS", TOK_PASS, 0, SC_MAIN},
    {"GRABPASS", TOK_GRABPASS, 0, SC_MAIN},
    {"USEPASS", TOK_USEPASS, 0, SC_MAIN},
    {"PROGRAM", TOK_PROGRAM, 0, SC_MAIN},
    {"SUBPROGRAM", TOK_SUBPROGRAM, 0, SC_MAIN},
    {"GPUPROGRAMID", TOK_GPUPROGRAMID, 0, kStay},
    {"FRONT", TOK_CULL_MODE, 1, kStay},
    {"BACK", TOK_CULL_MODE, 2, kStay},
    {"ZERO", TOK_BLEND_FACTOR, 0, kStay},
    {"ONE", TOK_BLEND_FACTOR, 1, kStay},
    {"DSTCOLOR", TOK_BLEND_FACTOR, 2, kStay},
    {"SRCCOLOR", TOK_BLEND_FACTOR, 3, kStay},
    {"ONEMINUSDSTCOLOR", TOK_BLEND_FACTOR, 4, kStay},
    {"SRCALPHA", TOK_BLEND_FACTOR, 5, kStay},
    {"ONEMINUSSRCCOLOR", TOK_BLEND_FACTOR, 6, kStay},
    {"DSTALPHA", TOK_BLEND_FACTOR, 7, kStay},
    {"ONEMINUSDSTALPHA", TOK_BLEND_FACTOR, 8, kStay},
    {"SRCALPHASATURATE", TOK_BLEND_FACTOR, 9, kStay},
    {"ONEMINUSSRCALPHA", TOK_BLEND_FACTOR, 10, kStay},
    // The constant-colour factors have no device counterpart and give One and Zero.
    {"CONSTANTCOLOR", TOK_BLEND_FACTOR, 1, kStay},
    {"ONEMINUSCONSTANTCOLOR", TOK_BLEND_FACTOR, 0, kStay},
    {"CONSTANTALPHA", TOK_BLEND_FACTOR, 1, kStay},
    {"ONEMINUSCONSTANTALPHA", TOK_BLEND_FACTOR, 0, kStay},
    {"ADD", TOK_BLEND_OPERATION, 0, kStay},
    {"SUB", TOK_BLEND_OPERATION, 1, kStay},
    {"REVSUB", TOK_BLEND_OPERATION, 2, kStay},
    {"MIN", TOK_BLEND_OPERATION, 3, kStay},
    {"MAX", TOK_BLEND_OPERATION, 4, kStay},
    {"LOGICALCLEAR", TOK_BLEND_OPERATION, 5, kStay},
    {"LOGICALSET", TOK_BLEND_OPERATION, 6, kStay},
    {"LOGICALCOPY", TOK_BLEND_OPERATION, 7, kStay},
    {"LOGICALCOPYINVERTED", TOK_BLEND_OPERATION, 8, kStay},
    {"LOGICALNOOP", TOK_BLEND_OPERATION, 9, kStay},
    {"LOGICALINVERT", TOK_BLEND_OPERATION, 10, kStay},
    {"LOGICALAND", TOK_BLEND_OPERATION, 11, kStay},
    {"LOGICALNAND", TOK_BLEND_OPERATION, 12, kStay},
    {"LOGICALOR", TOK_BLEND_OPERATION, 13, kStay},
    {"LOGICALNOR", TOK_BLEND_OPERATION, 14, kStay},
    {"LOGICALXOR", TOK_BLEND_OPERATION, 15, kStay},
    {"LOGICALEQUIV", TOK_BLEND_OPERATION, 16, kStay},
    {"LOGICALANDREVERSE", TOK_BLEND_OPERATION, 17, kStay},
    {"LOGICALANDINVERTED", TOK_BLEND_OPERATION, 18, kStay},
    {"LOGICALORREVERSE", TOK_BLEND_OPERATION, 19, kStay},
    {"LOGICALORINVERTED", TOK_BLEND_OPERATION, 20, kStay},
};

// In SC_MAIN and SC_TEXTURE.
const ShaderWord kTextureProgramWords[] = {
    {"SETTEXTURE", TOK_SETTEXTURE, 0, SC_TEXTURE},
    {"FLOAT", TOK_FLOAT, 0, kStay},
    {"INT", TOK_FLOAT, 0, kStay},
    {"VECTOR", TOK_VECTOR, 0, kStay},
    {"MATRIX", TOK_MATRIX, 0, kStay},
    {"MATRIXHALF", TOK_MATRIXHALF, 0, kStay},
    {"KEYWORDS", TOK_KEYWORDS, 0, kStay},
    {"CONSTBUFFER", TOK_CONSTBUFFER, 0, kStay},
    {"BINDCB", TOK_BINDCB, 0, kStay},
    {"SETBUFFER", TOK_SETBUFFER, 0, kStay},
    {"VECTORINT", TOK_VECTORINT, 0, kStay},
    {"SCALARINT", TOK_SCALARINT, 0, kStay},
    {"VECTORBOOL", TOK_VECTORBOOL, 0, kStay},
    {"SCALARBOOL", TOK_SCALARBOOL, 0, kStay},
    {"VECTORHALF", TOK_VECTORHALF, 0, kStay},
    {"SCALARHALF", TOK_SCALARHALF, 0, kStay},
    {"VECTORSHORT", TOK_VECTORSHORT, 0, kStay},
    {"SCALARSHORT", TOK_SCALARSHORT, 0, kStay},
    {"2D", TOK_TEXTURE_DIMENSION, 2, SC_TEXTURE},
    {"3D", TOK_TEXTURE_DIMENSION, 3, SC_TEXTURE},
    {"CUBE", TOK_TEXTURE_DIMENSION, 4, SC_TEXTURE},
    {"RECT", TOK_TEXTURE_DIMENSION, 2, SC_TEXTURE},
    {"ANY", TOK_TEXTURE_DIMENSION, 5, SC_TEXTURE},
};

// Searched before kTextureProgramWords in SC_TEXTURE. BIND keeps the state here, while the BIND of
// kMainWords enters SC_CHANNEL, and ONE is a token of its own instead of a blend factor. The
// two-word entries win by length: "texture alpha" matches TEXTURE with 7 characters and TEXTURE
// ALPHA with 13, so the value is 5 and not 1. The space is compared literally, so two spaces
// between the words leave only TEXTURE matching. The closing brace is listed as a word because it
// has to lead back to SC_MAIN.
const ShaderWord kTextureStageWords[] = {
    {"BIND", TOK_BIND, 0, kStay},
    {"CONSTANTCOLOR", TOK_CONSTANTCOLOR, 0, kStay},
    {"COMBINE", TOK_COMBINE, 0, kStay},
    {"ONE", TOK_ONE, 0, kStay},
    {"QUAD", TOK_QUAD, 0, kStay},
    {"DOUBLE", TOK_DOUBLE, 0, kStay},
    {"LERP", TOK_LERP, 0, kStay},
    {"DOT3", TOK_DOT3, 0, kStay},
    {"DOT3RGBA", TOK_DOT3RGBA, 0, kStay},
    {"LIGHTMAPMODE", TOK_LIGHTMAPMODE, 0, kStay},
    {"TEXGEN", TOK_TEXGEN, 0, SC_TEXGEN},
    {"}", '}', 0, SC_MAIN},
    {"PREVIOUS", TOK_COMBINER_SOURCE, 0, kStay},
    {"TEXTURE", TOK_COMBINER_SOURCE, 1, kStay},
    {"CONSTANT", TOK_COMBINER_SOURCE, 2, kStay},
    {"PRIMARY", TOK_COMBINER_SOURCE, 3, kStay},
    {"PREVIOUS ALPHA", TOK_COMBINER_SOURCE, 4, kStay},
    {"TEXTURE ALPHA", TOK_COMBINER_SOURCE, 5, kStay},
    {"CONSTANT ALPHA", TOK_COMBINER_SOURCE, 6, kStay},
    {"PRIMARY ALPHA", TOK_COMBINER_SOURCE, 7, kStay},
};

// The only set of SC_FOG, so words that a fog block needs must be repeated here even when
// kMainWords has them. OFF gives a fog mode with value 0 in this state, not TOK_OFF. "Exp2"
// matches both EXP (3 characters) and EXP2 (4), and the longer one gives mode 3. The state lasts
// until the closing brace.
const ShaderWord kFogWords[] = {
    {"COLOR", TOK_COLOR, 0, kStay},      {"MODE", TOK_MODE, 0, kStay},    {"DENSITY", TOK_DENSITY, 0, kStay},
    {"RANGE", TOK_RANGE, 0, kStay},      {"}", '}', 0, SC_MAIN},          {"OFF", TOK_FOG_MODE, 0, kStay},
    {"LINEAR", TOK_FOG_MODE, 1, kStay},  {"EXP", TOK_FOG_MODE, 2, kStay}, {"EXP2", TOK_FOG_MODE, 3, kStay},
    {"GLOBAL", TOK_FOG_MODE, -1, kStay},
};

// The only set of SC_STENCIL. PASS and ZERO mean something else here than in kMainWords: a stencil
// setting that keeps the state, and stencil operation 1 instead of blend factor 0. The comparison
// rows carry the same values as kCompareWords and must change together with them, but they keep
// the state, since the block goes on until its closing brace.
const ShaderWord kStencilWords[] = {
    {"REF", TOK_REF, 0, kStay},
    {"READMASK", TOK_READMASK, 0, kStay},
    {"WRITEMASK", TOK_WRITEMASK, 0, kStay},
    {"COMP", TOK_COMP, 0, kStay},
    {"COMPFRONT", TOK_COMPFRONT, 0, kStay},
    {"COMPBACK", TOK_COMPBACK, 0, kStay},
    {"PASS", TOK_STENCIL_PASS, 0, kStay},
    {"FAIL", TOK_STENCIL_FAIL, 0, kStay},
    {"ZFAIL", TOK_STENCIL_ZFAIL, 0, kStay},
    {"PASSFRONT", TOK_PASSFRONT, 0, kStay},
    {"FAILFRONT", TOK_FAILFRONT, 0, kStay},
    {"ZFAILFRONT", TOK_ZFAILFRONT, 0, kStay},
    {"PASSBACK", TOK_PASSBACK, 0, kStay},
    {"FAILBACK", TOK_FAILBACK, 0, kStay},
    {"ZFAILBACK", TOK_ZFAILBACK, 0, kStay},
    {"}", '}', 0, SC_MAIN},
    {"NEVER", TOK_COMPARE_FUNC, 1, kStay},
    {"LESS", TOK_COMPARE_FUNC, 2, kStay},
    {"EQUAL", TOK_COMPARE_FUNC, 3, kStay},
    {"LEQUAL", TOK_COMPARE_FUNC, 4, kStay},
    {"GREATER", TOK_COMPARE_FUNC, 5, kStay},
    {"NOTEQUAL", TOK_COMPARE_FUNC, 6, kStay},
    {"GEQUAL", TOK_COMPARE_FUNC, 7, kStay},
    {"ALWAYS", TOK_COMPARE_FUNC, 8, kStay},
    {"KEEP", TOK_STENCIL_OP, 0, kStay},
    {"ZERO", TOK_STENCIL_OP, 1, kStay},
    {"REPLACE", TOK_STENCIL_OP, 2, kStay},
    {"INCRSAT", TOK_STENCIL_OP, 3, kStay},
    {"DECRSAT", TOK_STENCIL_OP, 4, kStay},
    {"INVERT", TOK_STENCIL_OP, 5, kStay},
    {"INCRWRAP", TOK_STENCIL_OP, 6, kStay},
    {"DECRWRAP", TOK_STENCIL_OP, 7, kStay},
};

// One word ends this state, as both rows lead back to SC_MAIN. No second set is searched, so
// EMISSION can only be the mode with value 1 here, not TOK_EMISSION.
const ShaderWord kColorMaterialWords[] = {
    {"EMISSION", TOK_COLORMATERIAL_MODE, 1, SC_MAIN},
    {"AMBIENTANDDIFFUSE", TOK_COLORMATERIAL_MODE, 2, SC_MAIN},
};

// The rows go back to SC_TEXTURE and not to SC_MAIN: TEXGEN is met inside a texture stage whose
// block is still open, and the closing brace of that block is a word of SC_TEXTURE.
const ShaderWord kTexGenWords[] = {
    {"SPHEREMAP", TOK_TEXGEN_MODE, 0, SC_TEXTURE},    {"EYELINEAR", TOK_TEXGEN_MODE, 0, SC_TEXTURE},
    {"CUBEREFLECT", TOK_TEXGEN_MODE, 0, SC_TEXTURE},  {"CUBENORMAL", TOK_TEXGEN_MODE, 0, SC_TEXTURE},
    {"OBJECTLINEAR", TOK_TEXGEN_MODE, 0, SC_TEXTURE},
};

// Entered by the BIND of kMainWords and left for SC_MAIN after one channel name. COLOR is in
// kMainWords too, but this set comes first, so a match of equal length gives channel 1. Names that
// begin alike are told apart by length: "Attr12" matches ATTR1 with 5 characters and ATTR12 with
// 6, so the value is 24 and not 13. TEXCOORD without a digit has its own value, 3, apart from
// TEXCOORD0 with 4.
const ShaderWord kChannelWords[] = {
    {"VERTEX", TOK_CHANNEL, 0, SC_MAIN},     {"COLOR", TOK_CHANNEL, 1, SC_MAIN},
    {"COLOR0", TOK_CHANNEL, 1, SC_MAIN},     {"NORMAL", TOK_CHANNEL, 2, SC_MAIN},
    {"TEXCOORD", TOK_CHANNEL, 3, SC_MAIN},   {"TEXCOORD0", TOK_CHANNEL, 4, SC_MAIN},
    {"TEXCOORD1", TOK_CHANNEL, 5, SC_MAIN},  {"TEXCOORD2", TOK_CHANNEL, 6, SC_MAIN},
    {"TEXCOORD3", TOK_CHANNEL, 7, SC_MAIN},  {"TEXCOORD4", TOK_CHANNEL, 8, SC_MAIN},
    {"TEXCOORD5", TOK_CHANNEL, 9, SC_MAIN},  {"TEXCOORD6", TOK_CHANNEL, 10, SC_MAIN},
    {"TEXCOORD7", TOK_CHANNEL, 11, SC_MAIN}, {"ATTR0", TOK_CHANNEL, 12, SC_MAIN},
    {"ATTR1", TOK_CHANNEL, 13, SC_MAIN},     {"ATTR2", TOK_CHANNEL, 14, SC_MAIN},
    {"ATTR3", TOK_CHANNEL, 15, SC_MAIN},     {"ATTR4", TOK_CHANNEL, 16, SC_MAIN},
    {"ATTR5", TOK_CHANNEL, 17, SC_MAIN},     {"ATTR6", TOK_CHANNEL, 18, SC_MAIN},
    {"ATTR7", TOK_CHANNEL, 19, SC_MAIN},     {"ATTR8", TOK_CHANNEL, 20, SC_MAIN},
    {"ATTR9", TOK_CHANNEL, 21, SC_MAIN},     {"ATTR10", TOK_CHANNEL, 22, SC_MAIN},
    {"ATTR11", TOK_CHANNEL, 23, SC_MAIN},    {"ATTR12", TOK_CHANNEL, 24, SC_MAIN},
    {"ATTR13", TOK_CHANNEL, 25, SC_MAIN},    {"ATTR14", TOK_CHANNEL, 26, SC_MAIN},
    {"ATTR15", TOK_CHANNEL, 27, SC_MAIN},
};

// One comparison name after ZTEST or ALPHATEST leads back to SC_MAIN. Words of kMainWords are
// still found in this state: OFF gives TOK_OFF and, as its row keeps the state, the scanner stays
// in SC_COMPARE.
const ShaderWord kCompareWords[] = {
    {"NEVER", TOK_COMPARE_FUNC, 1, SC_MAIN},   {"LESS", TOK_COMPARE_FUNC, 2, SC_MAIN},
    {"EQUAL", TOK_COMPARE_FUNC, 3, SC_MAIN},   {"LEQUAL", TOK_COMPARE_FUNC, 4, SC_MAIN},
    {"GREATER", TOK_COMPARE_FUNC, 5, SC_MAIN}, {"NOTEQUAL", TOK_COMPARE_FUNC, 6, SC_MAIN},
    {"GEQUAL", TOK_COMPARE_FUNC, 7, SC_MAIN},  {"ALWAYS", TOK_COMPARE_FUNC, 8, SC_MAIN},
};

using WordSet = std::span<const ShaderWord>;

// The word sets of each state in priority order; the colour-mask word of SC_COLORMASK is matched
// before them.
struct StateWordSets
{
    // Wins over `second` when both hold a match of the same length, because it is searched first.
    WordSet first;
    WordSet second;
};

// The order of the two sets decides what a shared word means: in SC_CHANNEL, COLOR is found in
// kChannelWords before kMainWords and so names a channel. A table returned here must also be
// listed in IndexOf, which looks it up by address.
StateWordSets WordSetsOf(ShaderLexState state)
{
    switch (state)
    {
        case SC_MAIN:
            return {kMainWords, kTextureProgramWords};
        case SC_TEXTURE:
            return {kTextureStageWords, kTextureProgramWords};
        // Fog, colour-material and stencil stand alone: without kMainWords behind them, a word
        // such as CULL is no keyword there.
        case SC_FOG:
            return {kFogWords, {}};
        case SC_COLORMATERIAL:
            return {kColorMaterialWords, {}};
        case SC_STENCIL:
            return {kStencilWords, {}};
        case SC_TEXGEN:
            return {kTexGenWords, kMainWords};
        case SC_CHANNEL:
            return {kChannelWords, kMainWords};
        case SC_COMPARE:
            return {kCompareWords, kMainWords};
        case SC_COLORMASK:
            return {{}, kMainWords};
    }
    // Reached only for a value outside the enumeration; two empty sets mean that no word matches.
    return {};
}

// Folds only a to z, whatever the locale. Other bytes, among them those of multi-byte characters,
// come back unchanged.
char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

// A word set's entries grouped by their first character, each group in table order, so that the
// scanner, which tries the words at every character of a text, looks only at the words that can
// match there.
class FirstCharacterIndex
{
public:
    // A counting sort by first character: count the entries of each character, turn the counts
    // into start positions, then place the entries. For kColorMaterialWords, with EMISSION at 0
    // and AMBIENTANDDIFFUSE at 1, the A group starts at 0 and the E group at 1, so m_Order becomes
    // 1, 0.
    explicit FirstCharacterIndex(WordSet set)
        : m_Set(set)
    {
        std::array<uint16_t, 256> counts{};
        for (const ShaderWord& word : set)
        {
            // Plain char may be signed, so the cast keeps a byte above 127 from becoming a
            // negative index.
            ++counts[static_cast<unsigned char>(word.text[0])];
        }
        for (size_t c = 0; c < counts.size(); ++c)
        {
            // The end of one group is the start of the next, so a character without entries gets
            // two equal positions and an empty group.
            m_Start[c + 1] = static_cast<uint16_t>(m_Start[c] + counts[c]);
        }
        m_Order.resize(set.size());
        std::array<uint16_t, 256> filled{};
        for (size_t i = 0; i < set.size(); ++i)
        {
            const unsigned char c = static_cast<unsigned char>(set[i].text[0]);
            // `filled` counts the entries already placed in this group. Going through the set from
            // front to back keeps table order within a group, on which the rule that the earlier
            // entry wins a tie depends.
            m_Order[m_Start[c] + filled[c]++] = static_cast<uint16_t>(i);
        }
    }

    // Compares address and size, not the words. That is enough because the sets are views of the
    // tables above and not copies.
    bool Indexes(WordSet set) const { return set.data() == m_Set.data() && set.size() == m_Set.size(); }

    // The entries whose text starts with `first`, in table order.
    std::span<const uint16_t> WordsStartingWith(char first) const
    {
        // The caller must pass an upper-case character, as the groups are formed from the table
        // texts, which are in upper case.
        const unsigned char c = static_cast<unsigned char>(first);
        return {m_Order.data() + m_Start[c], size_t(m_Start[c + 1] - m_Start[c])};
    }

private:
    // A view, not a copy; the tables have static storage and so outlive every index.
    WordSet m_Set;
    // One position more than there are byte values, so that the group of byte 255 also finds its
    // end at c + 1.
    std::array<uint16_t, 257> m_Start{};
    // Positions in m_Set, not in the input; they mean nothing with another set.
    std::vector<uint16_t> m_Order;
};

// The local static is built on the first call, and the language makes that initialization happen
// once even when threads meet here. Finding the index takes at most nine comparisons of address
// and size. The reference stays valid until the program ends.
const FirstCharacterIndex& IndexOf(WordSet set)
{
    static const FirstCharacterIndex indexes[] = {
        FirstCharacterIndex(kMainWords),         FirstCharacterIndex(kTextureProgramWords),
        FirstCharacterIndex(kTextureStageWords), FirstCharacterIndex(kFogWords),
        FirstCharacterIndex(kStencilWords),      FirstCharacterIndex(kColorMaterialWords),
        FirstCharacterIndex(kTexGenWords),       FirstCharacterIndex(kChannelWords),
        FirstCharacterIndex(kCompareWords),
    };
    for (const FirstCharacterIndex& index : indexes)
    {
        if (index.Indexes(set))
        {
            return index;
        }
    }
    // Every set WordSetsOf hands out is listed above.
    assert(false);
    return indexes[0];
}

// The word's length when the input starts with it, else 0.
size_t MatchWord(const char* word, const char* at, size_t available)
{
    size_t i = 0;
    for (; word[i] != '\0'; ++i)
    {
        // The bound is tested before the character is read, because the input may end inside a
        // word. Only the input is folded, so a table text with a lower-case letter could never
        // match.
        if (i >= available || UpperAscii(at[i]) != word[i])
        {
            return 0;
        }
    }
    // What follows the word is not looked at: "passage" matches PASS with length 4. Telling a
    // keyword from the start of a longer name needs a comparison with the length of that name.
    return i;
}

// One or more of R, G, B, A (either case) and 0.
size_t MatchColorMask(const char* at, size_t available, int32_t& bits)
{
    // Each letter sets one bit, from R as 8 down to A as 1, in any order and with repeats allowed.
    // "RGA" gives 8 + 4 + 1 = 13 with length 3.
    bits = 0;
    size_t i = 0;
    for (; i < available; ++i)
    {
        switch (UpperAscii(at[i]))
        {
            case 'R':
                bits |= 8;
                break;
            case 'G':
                bits |= 4;
                break;
            case 'B':
                bits |= 2;
                break;
            case 'A':
                bits |= 1;
                break;
            case '0':
                // A zero counts towards the length but sets no bit, so "0" is a match of length 1
                // with an empty mask, which differs from no match at all.
                break;
            default:
                // The first other character ends the mask without spoiling it: "RGBX" gives length
                // 3 and bits 14.
                return i;
        }
    }
    return i;
}
} // namespace

// `word` ends up null, pointing into a constant table, or pointing at `scratch`; in the last case
// it is valid only as long as the caller's `scratch` is. Nothing is consumed: moving on by the
// returned length and entering nextState are left to the caller.
size_t MatchShaderWord(ShaderLexState state, const char* at, size_t available, const ShaderWord*& word,
                       ShaderWord& scratch)
{
    size_t best = 0;
    word = nullptr;
    if (state == SC_COLORMASK)
    {
        int32_t bits = 0;
        // The mask only sets the length to beat. For "Back" it takes "Ba" with length 2 and bits
        // 3, but BACK from kMainWords then matches 4 characters and wins as a cull mode.
        best = MatchColorMask(at, available, bits);
        if (best > 0)
        {
            // The row is made up on the spot because its value depends on the letters read. Like a
            // table row it names a next state, so one mask ends SC_COLORMASK.
            scratch = {"", TOK_COLOR_MASK_BITS, bits, SC_MAIN};
            word = &scratch;
        }
    }
    // Must come before at[0] is read. With no input the mask has matched nothing either, so the
    // answer is 0 and `word` is null.
    if (available == 0)
    {
        return best;
    }
    const char first = UpperAscii(at[0]);
    const StateWordSets sets = WordSetsOf(state);
    for (WordSet set : {sets.first, sets.second})
    {
        // States with one set, and SC_COLORMASK with its empty first set, come through here.
        // IndexOf knows only the real tables, so an empty set must not reach it.
        if (set.empty())
        {
            continue;
        }
        for (uint16_t entry : IndexOf(set).WordsStartingWith(first))
        {
            const ShaderWord& candidate = set[entry];
            // Only a strictly longer match displaces an earlier one.
            const size_t length = MatchWord(candidate.text, at, available);
            if (length > best)
            {
                best = length;
                word = &candidate;
            }
        }
    }
    return best;
}
