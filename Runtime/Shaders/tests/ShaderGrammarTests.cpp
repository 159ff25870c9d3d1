/*
 * Feeds small shader texts to the parser and compares the resulting tree and messages with
 * expected values. Each text goes through ParseGrammarText, which returns the tree, the collected
 * errors and the duty to destroy the tree in one object. InOnePass wraps a fragment so that
 * FirstNormalPass can fetch the pass built from it, and Lit and Ref build the expected values.
 * Messages are compared as strings made of a letter for error or warning, a line number and the
 * text, so moving a line break in a shader text changes expectations. One test skips the grammar
 * and calls the builder functions directly.
 */
#include "Runtime/Shaders/ParserBuilders.h"
#include "Runtime/Shaders/ParserErrors.h"
#include "Runtime/Shaders/ParserShader.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/ShaderGrammar.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "Runtime/Shaders/TagNames.h"
#include "Runtime/Shaders/tests/ShaderTokenTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Prismark;

namespace
{
// One parse of a text; the tree goes with it.
struct GrammarParse
{
    ParserErrors errors;
    // Owned by this struct and released in its destructor. It stays null when the parse is
    // refused, so tests check it before following it.
    ParserShader* tree = nullptr;

    GrammarParse() = default;
    // A copy would hold the same tree pointer and both destructors would destroy it, so the struct
    // is handed around by unique_ptr instead.
    GrammarParse(const GrammarParse&) = delete;
    GrammarParse& operator=(const GrammarParse&) = delete;

    // Also runs after a refused parse, so DestroyParserShader gets a null tree there and has to
    // accept it.
    ~GrammarParse() { DestroyParserShader(tree); }

    std::vector<std::string> Messages() const { return DescribeMessages(errors); }
};

// The text is passed with its length, and errors are written straight into the returned object. A
// refused text is not a failure here: the caller decides whether a null tree was expected.
std::unique_ptr<GrammarParse> ParseGrammarText(const std::string& text, int rendererType = 11)
{
    auto parse = std::make_unique<GrammarParse>();
    parse->tree = ParseShaderText(text.data(), text.size(), rendererType, parse->errors);
    // Checked after accepted and refused texts alike: a pass state left on the shared stack by one
    // parse would still be there for the next one.
    EXPECT_TRUE(GetPassStateStack().empty());
    return parse;
}

// The text as the only pass of the only subshader.
std::string InOnePass(const std::string& body)
{
    return "Shader \"T\" {\nSubShader {\nPass {\n" + body + "\n}\n}\n}";
}

// Gives null for a refused parse, for a shader without subshaders or passes, and for a first pass
// of another kind. The kind test has to come before the cast, since use passes and grab passes sit
// in the same list.
const ParserPass* FirstNormalPass(const GrammarParse& parse)
{
    if (parse.tree == nullptr || parse.tree->subShaders.empty() || parse.tree->subShaders[0]->passes.empty())
    {
        return nullptr;
    }
    const ParserBasePass* pass = parse.tree->subShaders[0]->passes[0].get();
    return pass->GetKind() == kParserPassNormal ? static_cast<const ParserPass*>(pass) : nullptr;
}

int PropertyId(const char* name)
{
    return FastPropertyName(name).index;
}

ValuePair Lit(float value)
{
    // A property id of -1 marks a literal, so the number itself counts.
    return ValuePair{value, -1};
}

ValuePair Ref(const char* name)
{
    // The literal part is 0 when a property supplies the value, so Ref("_Src") expects both the id
    // and a zero value.
    return ValuePair{0, PropertyId(name)};
}

// The bytes of a combiner word from byte 3 down.
std::vector<int> CombinerBytes(uint32_t word)
{
    // For example 0x02010103 becomes {2, 1, 1, 3}, so a failed comparison shows which byte is off.
    return {int(word >> 24), int((word >> 16) & 0xFF), int((word >> 8) & 0xFF), int(word & 0xFF)};
}

// Starts at -1 so that a test can tell "the grammar function never ran" from a real result.
int g_GrammarResult = -1;

// Stands in for the grammar function and runs the real grammar. It returns the result unchanged,
// so the parse goes on as usual while a test can still read the number afterwards.
int RecordingGrammar()
{
    g_GrammarResult = ParseShaderGrammar();
    return g_GrammarResult;
}
} // namespace

TEST(ShaderGrammar, WholeShaderParsesIntoItsTree)
{
    const auto parse = ParseGrammarText(R"(Shader "Custom/Whole" {
Properties {
    [HideInInspector] [sRGB] [MyDrawer] _Color ("Main Color", Color) = (1, 0.5, 0.25, 1)
    _Cutoff ("Cutoff", Range(0, 1)) = 0.5
    _Count ("Count", Int) = 3
    _Dir ("Direction", Float) = (1, 2, 3)
    _Offset ("Offset", Vector) = (1, 2, 3, 4)
    _MainTex ("Base", 2D) = "white" { TexGen SphereMap Matrix [_Old] LightmapMode }
    _Cube ("Cube", Cube) = "" {}
}
Category {
    Tags { "Queue"="Transparent" }
    Blend SrcAlpha OneMinusSrcAlpha
    SubShader {
        LOD 200
        Pass { Name "first" ZWrite Off SetTexture [_MainTex] { Combine texture * primary } }
        UsePass "Other/SHADOW"
        GrabPass { "_Grab" Name "grab" Tags { "LightMode"="Always" } }
    }
}
SubShader { Pass { } }
Dependency "BaseMap" = "Diffuse"
CustomEditor "MyEditor"
Fallback "Diffuse", 1
}
)");
    // ASSERT leaves the test at once, which keeps the dereference below from running on a null
    // tree. The messages are printed so that a refusal explains itself.
    ASSERT_NE(parse->tree, nullptr) << ::testing::PrintToString(parse->Messages());
    const ParserShader& shader = *parse->tree;
    EXPECT_EQ(shader.name, "Custom/Whole");
    // The current shader name is still readable once the parse has returned.
    EXPECT_EQ(GetCurrentShaderName(), "Custom/Whole");
    EXPECT_EQ(shader.fallback, "Diffuse");
    EXPECT_EQ(shader.customEditor, "MyEditor");
    ASSERT_EQ(shader.dependencies.size(), 1u);
    EXPECT_EQ(shader.dependencies[0].first, "BaseMap");
    EXPECT_EQ(shader.dependencies[0].second, "Diffuse");
    // TexGen and an ordinary matrix each give a warning and the tree is still built. LightmapMode
    // in the same block gives none.
    EXPECT_EQ(parse->Messages(),
              (std::vector<std::string>{"w8:Fixed function TexGen used; it doesn't do anything now",
                                        "w8:Fixed function texture matrix '_Old' used; they don't do anything now"}));

    ASSERT_EQ(shader.properties.size(), 7u);
    const ParserProperty& color = shader.properties[0];
    EXPECT_EQ(color.name, "_Color");
    EXPECT_EQ(color.description, "Main Color");
    EXPECT_EQ(color.kind, kParserPropertyColor);
    // HideInInspector and sRGB turn into flag bits and leave the attribute list, so MyDrawer is
    // the one attribute that remains as text.
    EXPECT_EQ(color.flags, kPropertyHideInInspector | kPropertyGamma);
    ASSERT_EQ(color.attributes.size(), 1u);
    EXPECT_EQ(color.attributes[0], "MyDrawer");
    EXPECT_EQ(std::vector<float>(color.defaults, color.defaults + 4), (std::vector<float>{1, 0.5f, 0.25f, 1}));
    const ParserProperty& range = shader.properties[1];
    EXPECT_EQ(range.kind, kParserPropertyRange);
    // The order is default value, minimum, maximum, although the text gives the limits first:
    // Range(0, 1) = 0.5 is stored as {0.5, 0, 1}.
    EXPECT_EQ(std::vector<float>(range.defaults, range.defaults + 3), (std::vector<float>{0.5f, 0, 1}));
    // Int has no kind of its own here and is stored as a float.
    EXPECT_EQ(shader.properties[2].kind, kParserPropertyFloat);
    EXPECT_EQ(shader.properties[2].defaults[0], 3.0f);
    // The shape of the default decides the kind: _Dir is declared Float, but a default in
    // parentheses makes it a vector. The missing fourth component is filled with 1, so (1, 2, 3)
    // becomes {1, 2, 3, 1}.
    EXPECT_EQ(shader.properties[3].kind, kParserPropertyVector);
    EXPECT_EQ(std::vector<float>(shader.properties[3].defaults, shader.properties[3].defaults + 4),
              (std::vector<float>{1, 2, 3, 1}));
    EXPECT_EQ(shader.properties[4].kind, kParserPropertyVector);
    const ParserProperty& texture = shader.properties[5];
    EXPECT_EQ(texture.kind, kParserPropertyTexture);
    EXPECT_EQ(texture.defaultTexture, "white");
    EXPECT_EQ(texture.textureDimension, 2);
    EXPECT_EQ(shader.properties[6].textureDimension, 4);

    ASSERT_EQ(shader.subShaders.size(), 2u);
    const ParserSubShader& first = *shader.subShaders[0];
    EXPECT_EQ(first.lod, 200);
    // Tag names match regardless of case: the text says "Queue"="Transparent", and the lookup with
    // other capitals finds the same ids. The tag itself comes from the category around the
    // subshader.
    EXPECT_EQ(first.tags.at(TagNames::Intern("QUEUE")), TagNames::Intern("transparent"));
    ASSERT_EQ(first.passes.size(), 3u);
    const ParserPass& pass = static_cast<const ParserPass&>(*first.passes[0]);
    // Pass names are stored in upper case, while the name in UsePass below keeps its spelling.
    EXPECT_EQ(pass.state.name, "FIRST");
    // The pass sets no LOD itself; 200 comes from the subshader, and the blend factors checked
    // next come from the category one level further out.
    EXPECT_EQ(pass.state.lod, 200);
    EXPECT_EQ(pass.state.srcBlend, Lit(5));
    EXPECT_EQ(pass.state.destBlendAlpha, Lit(10));
    EXPECT_EQ(pass.state.depthWrite, Lit(0));
    ASSERT_EQ(pass.stages.size(), 1u);
    EXPECT_EQ(pass.stages[0].textureProperty, PropertyId("_MainTex"));
    // The kind is asserted before the cast, because the list holds base pointers and a static_cast
    // to the wrong pass type would be undefined behaviour.
    ASSERT_EQ(first.passes[1]->GetKind(), kParserPassUse);
    EXPECT_EQ(static_cast<const ParserUsePass&>(*first.passes[1]).passName, "Other/SHADOW");
    ASSERT_EQ(first.passes[2]->GetKind(), kParserPassGrab);
    const ParserGrabPass& grab = static_cast<const ParserGrabPass&>(*first.passes[2]);
    EXPECT_EQ(grab.textureName, "_Grab");
    EXPECT_EQ(grab.name, "GRAB");
    EXPECT_EQ(grab.tags.size(), 1u) << "a grab pass carries only its own tags";
    EXPECT_TRUE(shader.subShaders[1]->tags.empty()) << "the category's tags stay inside it";
}

TEST(ShaderGrammar, RenderStateCommands)
{
    // A line of commands and a check that gets the state of the pass they produce. The check looks
    // at just the fields those commands concern.
    struct Case
    {
        const char* commands;
        std::function<void(const ParserShaderState&)> check;
    };

    // Each entry is parsed in its own pass, so no state carries over between entries. Where a
    // command appears twice in one entry, the later one is meant to overwrite the earlier.
    const Case cases[] = {
        {"Blend DstColor SrcColor Blend Off",
         [](const ParserShaderState& s)
         {
             // Blend Off writes the factors 1 and 0, the same numbers as One and Zero, over the
             // earlier pair. The alpha factors are reset too, or they would keep DstColor and
             // SrcColor.
             EXPECT_EQ(s.srcBlend, Lit(1));
             EXPECT_EQ(s.srcBlendAlpha, Lit(1));
             EXPECT_EQ(s.destBlend, Lit(0));
             EXPECT_EQ(s.destBlendAlpha, Lit(0));
         }},
        {"Blend One One",
         [](const ParserShaderState& s)
         {
             // A single pair without a comma sets the colour and alpha factors alike.
             EXPECT_EQ(s.srcBlend, Lit(1));
             EXPECT_EQ(s.srcBlendAlpha, Lit(1));
             EXPECT_EQ(s.destBlend, Lit(1));
             EXPECT_EQ(s.destBlendAlpha, Lit(1));
         }},
        {"Blend [_Src] [_Dst]",
         [](const ParserShaderState& s)
         {
             EXPECT_EQ(s.srcBlend, Ref("_Src"));
             EXPECT_EQ(s.srcBlendAlpha, Ref("_Src"));
             EXPECT_EQ(s.destBlend, Ref("_Dst"));
             EXPECT_EQ(s.destBlendAlpha, Ref("_Dst"));
         }},
        {"Blend SrcAlpha OneMinusSrcAlpha, One Zero",
         [](const ParserShaderState& s)
         {
             // The pair before the comma goes to colour, the pair after it to alpha: 5 and 10 for
             // colour, 1 and 0 for alpha.
             EXPECT_EQ(s.srcBlend, Lit(5));
             EXPECT_EQ(s.destBlend, Lit(10));
             EXPECT_EQ(s.srcBlendAlpha, Lit(1));
             EXPECT_EQ(s.destBlendAlpha, Lit(0));
         }},
        {"BlendOp Max",
         [](const ParserShaderState& s)
         {
             // Reads the alpha operation because the command names just one, which has to reach
             // alpha as well.
             EXPECT_EQ(s.blendOpAlpha, Lit(4));
         }},
        {"BlendOp RevSub, [_Op]",
         [](const ParserShaderState& s)
         {
             EXPECT_EQ(s.blendOp, Lit(2));
             EXPECT_EQ(s.blendOpAlpha, Ref("_Op"));
         }},
        {"ZTest Greater ZTest On",
         [](const ParserShaderState& s)
         {
             // On is shorthand for one particular comparison, 4, and replaces the Greater set just
             // before it.
             EXPECT_EQ(s.depthFunc, Lit(4));
         }},
        {"ZTest Off",
         [](const ParserShaderState& s)
         {
             EXPECT_EQ(s.depthFunc, Lit(0));
         }},
        {"ZTest [_ZTest]",
         [](const ParserShaderState& s)
         {
             EXPECT_EQ(s.depthFunc, Ref("_ZTest"));
         }},
        {"AlphaTest Greater 0.5 AlphaTest Off",
         [](const ParserShaderState& s)
         {
             // Off resets the function to 0 but leaves the reference value of the earlier command
             // in place, so 0.5 survives.
             EXPECT_EQ(s.alphaTestFunc, Lit(0));
             EXPECT_EQ(s.alphaTestRef, Lit(0.5f));
         }},
        {"AlphaTest On [_Cutoff]",
         [](const ParserShaderState& s)
         {
             EXPECT_EQ(s.alphaTestFunc, Lit(4));
             EXPECT_EQ(s.alphaTestRef, Ref("_Cutoff"));
         }},
        {"Color (1, 0.5, [_G], 1)",
         [](const ParserShaderState& s)
         {
             // The last field of a colour is the id of a property that supplies the whole colour,
             // with -1 for none. Single components can still refer to properties, as the third
             // does here.
             EXPECT_EQ(s.constantColor, (ColorValue{Lit(1), Lit(0.5f), Ref("_G"), Lit(1), -1}));
         }},
        {"Color (0.25, 0.5, 0.75)",
         [](const ParserShaderState& s)
         {
             // With three components, alpha defaults to 1.
             EXPECT_EQ(s.constantColor, (ColorValue{Lit(0.25f), Lit(0.5f), Lit(0.75f), Lit(1), -1}));
         }},
        {"Color [_Tint]",
         [](const ParserShaderState& s)
         {
             // When one property supplies the whole colour, its id goes in the last field and the
             // four components stay literal zeros.
             EXPECT_EQ(s.constantColor, (ColorValue{Lit(0), Lit(0), Lit(0), Lit(0), PropertyId("_Tint")}));
         }},
        {"Cull Off",
         [](const ParserShaderState& s)
         {
             EXPECT_EQ(s.cull, Lit(0));
         }},
        {"Cull Front",
         [](const ParserShaderState& s)
         {
             EXPECT_EQ(s.cull, Lit(1));
         }},
        {"ZWrite [_ZWrite] AlphaToMask On",
         [](const ParserShaderState& s)
         {
             EXPECT_EQ(s.depthWrite, Ref("_ZWrite"));
             EXPECT_EQ(s.alphaToMask, Lit(1));
         }},
        {"Offset -1, [_Units]",
         [](const ParserShaderState& s)
         {
             EXPECT_EQ(s.offsetFactor, Lit(-1));
             EXPECT_EQ(s.offsetUnits, Ref("_Units"));
         }},
        {"ColorMask RGB",
         [](const ParserShaderState& s)
         {
             // 14 is binary 1110: red, green and blue are on and the lowest bit, which belongs to
             // alpha, is clear.
             EXPECT_EQ(s.colorMask, Lit(14));
         }},
        {"ColorMask Off",
         [](const ParserShaderState& s)
         {
             EXPECT_EQ(s.colorMask, Lit(0));
         }},
        {"Lighting On SeparateSpecular On ColorMaterial Emission GpuProgramID 12.7 LOD 300",
         [](const ParserShaderState& s)
         {
             EXPECT_EQ(s.lighting, 1);
             EXPECT_EQ(s.separateSpecular, 1);
             EXPECT_EQ(s.colorMaterialMode, 1);
             // The fraction is cut off rather than rounded: 12.7 gives 12, not 13.
             EXPECT_EQ(s.programNumber, 12);
             EXPECT_EQ(s.lod, 300);
         }},
        {"Material { Diffuse [_Color] Ambient (1, 1, 1, 1) Shininess [_Shininess] } Lighting Off",
         [](const ParserShaderState& s)
         {
             // A material colour taken from a property has the same form as the Color command, so
             // comparing its id is enough here.
             EXPECT_EQ(s.diffuse.propertyId, PropertyId("_Color"));
             EXPECT_EQ(s.ambient, (ColorValue{Lit(1), Lit(1), Lit(1), Lit(1), -1}));
             EXPECT_EQ(s.shininess, Ref("_Shininess"));
             EXPECT_EQ(s.lighting, 0);
         }},
        {"Fog { Mode Linear Range 1, [_End] Density 0.25 Color (1, 0, 0, 1) }",
         [](const ParserShaderState& s)
         {
             EXPECT_EQ(s.fogMode, 1);
             EXPECT_EQ(s.fogStart, Lit(1));
             EXPECT_EQ(s.fogEnd, Ref("_End"));
             EXPECT_EQ(s.fogDensity, Lit(0.25f));
             EXPECT_EQ(s.fogColor, (ColorValue{Lit(1), Lit(0), Lit(0), Lit(1), -1}));
         }},
        {"Stencil { Ref [_Ref] ReadMask 3 WriteMask 7 Comp Equal Pass Replace Fail Zero ZFail Keep }",
         [](const ParserShaderState& s)
         {
             EXPECT_EQ(s.stencilRef, Ref("_Ref"));
             EXPECT_EQ(s.stencilReadMask, Lit(3));
             EXPECT_EQ(s.stencilWriteMask, Lit(7));
             // The block does not follow the order of the text: Comp Equal is written first, but
             // its value 3 is the last member, while Pass Replace gives the leading 2.
             EXPECT_EQ(s.stencil, (ParserStencilBlock{Lit(2), Lit(1), Lit(0), Lit(3)}));
         }},
        {"Stencil { CompFront Less PassFront IncrSat FailBack DecrWrap ZFailBack Invert CompBack [_Back] }",
         [](const ParserShaderState& s)
         {
             // Keys ending in Front or Back land in a block of their own for that side. A
             // comparison can also come from a property, as CompBack does.
             EXPECT_EQ(s.stencilFront.comparison, Lit(2));
             EXPECT_EQ(s.stencilFront.pass, Lit(3));
             EXPECT_EQ(s.stencilBack.fail, Lit(7));
             EXPECT_EQ(s.stencilBack.depthFail, Lit(5));
             EXPECT_EQ(s.stencilBack.comparison, Ref("_Back"));
         }},
        {"BindChannels { Bind \"Vertex\", vertex Bind \"texcoord\", texcoord0 Bind \"Color\", color }",
         [](const ParserShaderState& s)
         {
             // The array is indexed by target slot and holds the source bound to it: texcoord is
             // source 3 and texcoord0 is slot 4, so channels[4] is 3. The masks hold one bit per
             // slot or source used: slots 0, 1 and 4 give 0x13, sources 0, 2 and 3 give 0xD.
             EXPECT_EQ(s.channels.channels[0], 0);
             EXPECT_EQ(s.channels.channels[4], 3);
             EXPECT_EQ(s.channels.channels[1], 2);
             EXPECT_EQ(s.channels.targetMask, 0x13u);
             EXPECT_EQ(s.channels.sourceMask, 0xDu);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.commands);
        const auto parse = ParseGrammarText(InOnePass(c.commands));
        const ParserPass* pass = FirstNormalPass(*parse);
        // A failure here ends the whole test, so the entries after it do not run. The EXPECT
        // checks below let the loop go on.
        ASSERT_NE(pass, nullptr) << ::testing::PrintToString(parse->Messages());
        // Stricter than asking for errors: a warning would fail the entry as well.
        EXPECT_TRUE(parse->errors.empty()) << ::testing::PrintToString(parse->Messages());
        c.check(pass->state);
    }
}

TEST(ShaderGrammar, TagsMergeWithOldKeysWinningAndTheLastOfOneListWinning)
{
    // Two rules are at work. Between separate Tags blocks the key already present wins, also when
    // the later block is in an inner pass. Within one list the last entry wins, so "LightMode"
    // ends up as "Always".
    const auto parse = ParseGrammarText(R"(Shader "T" {
SubShader {
    Tags { "Queue"="Transparent" "RenderType"="Opaque" }
    Tags { "Queue"="Overlay" IgnoreProjector=Yes }
    Pass { Tags { "Queue"="Geometry" "LightMode"="Vertex" "LightMode"="Always" } }
    GrabPass { }
}
})");
    ASSERT_NE(parse->tree, nullptr) << ::testing::PrintToString(parse->Messages());
    const ParserSubShader& subShader = *parse->tree->subShaders[0];
    // Returns "-" for an absent key, so a missing tag shows as a readable mismatch.
    const auto tag = [](const ParserTagMap& map, const char* key)
    {
        const auto found = map.find(TagNames::Intern(key));
        return found != map.end() ? std::string(TagNames::GetName(found->second)) : std::string("-");
    };
    EXPECT_EQ(tag(subShader.tags, "Queue"), "Transparent");
    EXPECT_EQ(tag(subShader.tags, "IgnoreProjector"), "Yes");
    const ParserPass& pass = static_cast<const ParserPass&>(*subShader.passes[0]);
    // The pass asked for "Geometry", but the subshader had set the key before, so its value stays.
    EXPECT_EQ(tag(pass.state.tags, "Queue"), "Transparent");
    EXPECT_EQ(tag(pass.state.tags, "RenderType"), "Opaque");
    EXPECT_EQ(tag(pass.state.tags, "LightMode"), "Always");
    // The grab pass lists no tags, and those of the subshader are not copied into it.
    EXPECT_TRUE(static_cast<const ParserGrabPass&>(*subShader.passes[1]).tags.empty());
}

TEST(ShaderGrammar, TextureStageCombiners)
{
    struct Case
    {
        // One texture stage, the expected bytes of its colour and alpha words from the highest
        // byte down, and the single warning it may raise.
        const char* stage;
        std::vector<int> color;
        std::vector<int> alpha;
        const char* warning; // "" for none
    };

    // Comparing rows shows the layout: DOUBLE and Quad put 2 and 4 in the first byte; "one -
    // texture" turns the texture source 1 into 9; and "previous alpha" is 4 where plain "previous"
    // is 0. Without a comma the alpha word equals the colour word. The removed combiners still
    // produce a word, that of an addition: "texture dot3 primary" gives {1, 1, 2, 3}, and the
    // forms with a third operand share 0xA3 with "* ... +".
    const Case cases[] = {
        {"SetTexture [_MainTex]", {1, 1, 0, 0}, {1, 5, 0, 4}, ""},
        {"SetTexture [_T] { Combine texture * primary DOUBLE }", {2, 1, 1, 3}, {2, 1, 1, 3}, ""},
        {"SetTexture [_T] { Combine texture, previous }", {1, 1, 0, 0}, {1, 4, 0, 4}, ""},
        {"SetTexture [_T] { Combine one - texture }", {1, 9, 0, 0}, {1, 9, 0, 0}, ""},
        {"SetTexture [_T] { Combine texture + previous Quad }", {4, 1, 2, 0}, {4, 1, 2, 0}, ""},
        {"SetTexture [_T] { Combine texture - previous }", {1, 1, 4, 0}, {1, 1, 4, 0}, ""},
        {"SetTexture [_T] { Combine texture lerp(texture) previous }", {1, 1, 0x81, 0}, {1, 1, 0x81, 0}, ""},
        {"SetTexture [_T] { Combine texture * primary + previous alpha }", {1, 1, 0xA3, 4}, {1, 1, 0xA3, 4}, ""},
        {"SetTexture [_T] { Combine texture dot3 primary }",
         {1, 1, 2, 3},
         {1, 1, 2, 3},
         "w4:Support for SetTexture combiner dot3 has been removed"},
        {"SetTexture [_T] { Combine texture dot3rgba primary }",
         {1, 1, 2, 3},
         {1, 1, 2, 3},
         "w4:Support for SetTexture combiner dot3rgba has been removed"},
        {"SetTexture [_T] { Combine texture + - primary }",
         {1, 1, 2, 3},
         {1, 1, 2, 3},
         "w4:Support for SetTexture combiner +- has been removed"},
        {"SetTexture [_T] { Combine texture * primary - previous }",
         {1, 1, 0xA3, 0},
         {1, 1, 0xA3, 0},
         "w4:Support for SetTexture combiner *- has been removed"},
        {"SetTexture [_T] { Combine texture * primary + - previous }",
         {1, 1, 0xA3, 0},
         {1, 1, 0xA3, 0},
         "w4:Support for SetTexture combiner *+- has been removed"},
        {"SetTexture [_T] { Matrix [_MyMatrix] }",
         {1, 1, 0, 0},
         {1, 5, 0, 4},
         "w4:Fixed function texture matrix '_MyMatrix' used; they don't do anything now"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stage);
        const auto parse = ParseGrammarText(InOnePass(c.stage));
        const ParserPass* pass = FirstNormalPass(*parse);
        ASSERT_NE(pass, nullptr) << ::testing::PrintToString(parse->Messages());
        ASSERT_EQ(pass->stages.size(), 1u);
        EXPECT_EQ(CombinerBytes(pass->stages[0].colorCombiner), c.color);
        EXPECT_EQ(CombinerBytes(pass->stages[0].alphaCombiner), c.alpha);
        // Tests the first character of the warning: an empty string means that no message at all
        // is expected, not an empty one.
        EXPECT_EQ(parse->Messages(), *c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
    }

    // The lightmap matrix is the one matrix name here that sets a flag instead of raising a
    // warning, so the error list has to stay empty. The second stage checks that its colour and
    // texture are not mixed up with those of the first.
    const auto parse = ParseGrammarText(InOnePass("SetTexture [_A] { Matrix [vorla_LightmapMatrix] }\n"
                                                  "SetTexture [_B] { ConstantColor [_Tint] combine previous }"));
    const ParserPass* pass = FirstNormalPass(*parse);
    ASSERT_NE(pass, nullptr);
    ASSERT_EQ(pass->stages.size(), 2u);
    EXPECT_TRUE(parse->errors.empty());
    EXPECT_EQ(pass->stages[0].usesLightmapMatrix, 1);
    EXPECT_EQ(pass->stages[1].hasConstantColor, 1);
    EXPECT_EQ(pass->stages[1].constantColor, (ColorValue{Lit(0), Lit(0), Lit(0), Lit(0), PropertyId("_Tint")}));
    EXPECT_EQ(pass->stages[1].textureProperty, PropertyId("_B"));
}

TEST(ShaderGrammar, ProgramBlocks)
{
    const std::string programs = R"(
Program "vp" { SubProgram "gles " { "first" } }
Program "vp" {
    SubProgram "gles " {
        Keywords { "SPOT" "MY_KEYWORD" }
        Bind "vertex" Vertex
        Bind "normal" ATTR3
        "!!GLES vertex text"
        Vector 0 [_Color]
        Float 1 [_Scale]
        VectorInt 2 [_Counts] 3
        Matrix 0 [_World]
        MatrixHalf 4 [_Half] 3
        ConstBuffer "Globals" 64
        Vector 5 [_InBuffer] 2
        Matrix 6 [_InBufferMatrix]
        BindCB "Globals" 1
        SetBuffer 2 [_Data]
        SetTexture [_A] 2D
        SetTexture [_B] 2D
        SetTexture 5 [_C] Cube 7
        SetTexture 6 [_D] 3D
    }
    SubProgram "d3d11 " { "skipped" }
    SubProgram { "unnamed" }
}
Program "xp" { SubProgram { "bad" } }
Program "fp" { SubProgram "gles " { "fragment" } }
)";
    const auto parse = ParseGrammarText(InOnePass(programs), 8);
    const ParserPass* pass = FirstNormalPass(*parse);
    ASSERT_NE(pass, nullptr) << ::testing::PrintToString(parse->Messages());
    EXPECT_EQ(parse->Messages(), (std::vector<std::string>{"e29:Shader program of type 'vp' already exists",
                                                           "e30:Shader program had errors"}));
    EXPECT_EQ(pass->programs[0], nullptr);
    // Index 1 holds the "vp" program and index 2 the "fp" one. Of the two "vp" blocks the later is
    // kept, as its sub programs below show.
    ASSERT_NE(pass->programs[1], nullptr);
    ASSERT_NE(pass->programs[2], nullptr);
    EXPECT_EQ(pass->programs[3], nullptr);
    ASSERT_EQ(pass->programs[1]->subPrograms.size(), 2u) << "the d3d11 sub program is skipped on gles";
    // A sub program without a renderer name is not skipped, so it follows the gles one directly.
    EXPECT_EQ(pass->programs[1]->subPrograms[1]->text, "unnamed");

    const ParserSubProgram& sub = *pass->programs[1]->subPrograms[0];
    EXPECT_EQ(sub.text, "!!GLES vertex text");
    EXPECT_TRUE(sub.keywords.IsEnabled(kKeywordSpot));
    EXPECT_TRUE(sub.keywords.IsEnabled(ShaderKeyword::Create("MY_KEYWORD")));
    EXPECT_EQ(sub.channels.channels[0], 0);
    EXPECT_EQ(sub.channels.channels[15], 1) << "unvalidated: normal into attribute 3";
    // Three and not four: _InBuffer comes after ConstBuffer and is found in the buffer instead.
    // The same goes for the third matrix.
    ASSERT_EQ(sub.vectorParams.size(), 3u);
    EXPECT_EQ(sub.vectorParams[0].name, "_Color");
    // Without a trailing count a Vector has 4 components and a Float 1; the 3 after _Counts sets
    // its dimension explicitly.
    EXPECT_EQ(sub.vectorParams[0].dimension, 4);
    EXPECT_EQ(sub.vectorParams[1].dimension, 1);
    EXPECT_EQ(sub.vectorParams[2].type, 1);
    EXPECT_EQ(sub.vectorParams[2].index, 2);
    EXPECT_EQ(sub.vectorParams[2].dimension, 3);
    ASSERT_EQ(sub.matrixParams.size(), 2u);
    EXPECT_EQ(sub.matrixParams[1].type, 3);
    EXPECT_EQ(sub.matrixParams[1].rows, 3);
    ASSERT_EQ(sub.constantBuffers.size(), 1u);
    EXPECT_EQ(sub.constantBuffers[0].name, "Globals");
    EXPECT_EQ(sub.constantBuffers[0].size, 64);
    ASSERT_EQ(sub.constantBuffers[0].vectorParams.size(), 1u);
    EXPECT_EQ(sub.constantBuffers[0].vectorParams[0].name, "_InBuffer");
    ASSERT_EQ(sub.constantBuffers[0].matrixParams.size(), 1u);
    ASSERT_EQ(sub.constantBufferBindings.size(), 1u);
    EXPECT_EQ(sub.constantBufferBindings[0].bindIndex, 1);
    ASSERT_EQ(sub.bufferParams.size(), 1u);
    EXPECT_EQ(sub.bufferParams[0].index, 2);
    ASSERT_EQ(sub.textureParams.size(), 4u);
    const auto texture = [&](size_t i)
    {
        const ParserTextureParam& p = sub.textureParams[i];
        return std::vector<int>{p.unit, p.sampler, p.dimension};
    };
    // Textures without a unit are numbered in the order they come, here 0 and 1. The sampler
    // equals the unit unless a second number follows the dimension, as with unit 5 and sampler 7.
    EXPECT_EQ(texture(0), (std::vector<int>{0, 0, 2}));
    EXPECT_EQ(texture(1), (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(texture(2), (std::vector<int>{5, 7, 4}));
    EXPECT_EQ(texture(3), (std::vector<int>{6, 6, 3}));
    EXPECT_EQ(pass->programs[2]->subPrograms[0]->text, "fragment");

    // On renderer 11 nothing is skipped.
    const auto all = ParseGrammarText(
        InOnePass("Program \"vp\" { SubProgram \"gles \" { \"a\" } SubProgram \"d3d11 \" { \"b\" } }"), 11);
    ASSERT_NE(FirstNormalPass(*all), nullptr);
    EXPECT_EQ(FirstNormalPass(*all)->programs[1]->subPrograms.size(), 2u);

    // A program outside a pass is parsed and dropped.
    const auto outside =
        ParseGrammarText("Shader \"T\" { SubShader { Program \"vp\" { SubProgram { \"x\" } } Pass { } } }");
    ASSERT_NE(FirstNormalPass(*outside), nullptr);
    EXPECT_EQ(FirstNormalPass(*outside)->programs[1], nullptr);
}

TEST(ShaderGrammar, InvalidChannelBindingIsReportedAndParsingGoesOn)
{
    const auto parse = ParseGrammarText(InOnePass("BindChannels { Bind \"NORMAL\", COLOR Bind \"Vertex\", vertex }"));
    const ParserPass* pass = FirstNormalPass(*parse);
    ASSERT_NE(pass, nullptr);
    // The numbers are source and target: the normal, source 1, may not feed the colour slot, also
    // 1. An error of this kind does not discard the tree, so errors in the list and a null tree
    // are separate outcomes.
    EXPECT_EQ(parse->Messages(), std::vector<std::string>{"e0:Invalid channel binding (1 to 1)"});
    // The refused binding leaves its slot at -1, and the valid one after it is still applied.
    EXPECT_EQ(pass->state.channels.channels[1], -1);
    EXPECT_EQ(pass->state.channels.channels[0], 0);
}

TEST(ShaderGrammar, TexturePropertyWithoutItsBlockLeavesTheTextureState)
{
    // A property placed right after a texture property that has no braces, and whether the whole
    // text is then accepted.
    struct Case
    {
        const char* next;
        bool parses;
    };

    // The Color and Range declarations are refused in this position, while Float, Vector and
    // another texture are accepted. The empty entry shows that a texture without its block is fine
    // when nothing follows.
    const Case cases[] = {
        {"_Color (\"c\", Color) = (1, 1, 1, 1)", false},
        {"_Range (\"r\", Range(0, 1)) = 0.5", false},
        {"_Float (\"f\", Float) = 1", true},
        {"_Vector (\"v\", Vector) = (1, 2, 3, 4)", true},
        {"_Other (\"t\", 2D) = \"black\" {}", true},
        {"", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.next);
        const std::string text =
            std::string("Shader \"T\" {\nProperties {\n_MainTex (\"Base\", 2D) = \"white\"\n") + c.next + "\n}\n}";
        const auto parse = ParseGrammarText(text);
        EXPECT_EQ(parse->tree != nullptr, c.parses) << ::testing::PrintToString(parse->Messages());
        if (!c.parses)
        {
            EXPECT_EQ(parse->Messages(), std::vector<std::string>{"e4:Parse error: syntax error"});
        }
    }
}

TEST(ShaderGrammar, SyntaxErrorsStopAtTheFirstAndDiscardTheTree)
{
    struct Case
    {
        std::string text;
        const char* message;
    };

    const Case cases[] = {
        {"Shader \"T\" {\nSubShader { Pass { } }\n", "e3:Parse error: syntax error"},
        {"", "e1:Parse error: syntax error"},
        {"Shader \"T\" { }\n}", "e2:Parse error: syntax error"},
        {"Shader \"T\" {\nSubShader {\n}\n}", "e3:Parse error: syntax error"},
        {"Shader \"T\" {\nSubShader {\nPass {\nSetTexture [_A]\nZWrite Off\n}\n}\n}", "e5:Parse error: syntax error"},
        {"Shader \"T\" { Properties { _A (\"a\", Color) = (1, [_B], 1, 1) } }", "e1:Parse error: syntax error"},
        {"Shader \"T\" { SubShader { Pass { Blend One } } } }", "e1:Parse error: syntax error"},
        {"Shader \"T\" { SubShader { Pass {\nProgram \"vp\" { SubProgram { SetTexture [_A] 2D Bind \"texcoord\" "
         "texcoord0 } }"
         " } } }",
         "e2:Parse error: syntax error"},
        {"Shader \"T\" { SubShader { Pass { Cull Front } } /* open",
         "e1:Parse error: Block comment not closed (EOF in comment)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const auto parse = ParseGrammarText(c.text);
        EXPECT_EQ(parse->tree, nullptr);
        const std::vector<std::string> messages = parse->Messages();
        ASSERT_FALSE(messages.empty());
        // Compares the first message alone, since the unclosed comment may be followed by a syntax
        // error for the missing rest.
        EXPECT_EQ(messages[0], c.message);
        size_t syntaxErrors = 0;
        for (const std::string& message : messages)
        {
            // The comparison adds 1 for a match and 0 otherwise. At most one syntax error is
            // allowed, as the parser must not resume and report follow-up errors.
            syntaxErrors += message.find("syntax error") != std::string::npos;
        }
        EXPECT_LE(syntaxErrors, 1u);
    }
}

TEST(ShaderGrammar, DeepNestingExhaustsTheStacksCleanly)
{
    std::string text = "Shader \"T\" {\n";
    for (int i = 0; i < 10000; ++i)
    {
        text += "Category { ";
    }
    // The grammar function is shared by all parses, so the former one is put back straight after
    // this parse, before the checks. Otherwise later tests would keep running through the
    // recorder.
    const ShaderGrammarFunction previous = SetShaderGrammarFunction(&RecordingGrammar);
    const auto parse = ParseGrammarText(text);
    SetShaderGrammarFunction(previous);
    // The value 2 sets exhausted memory apart from an ordinary syntax error, which the null tree
    // alone could not show.
    EXPECT_EQ(g_GrammarResult, 2);
    EXPECT_EQ(parse->tree, nullptr);
    EXPECT_EQ(parse->Messages(), std::vector<std::string>{"e2:Parse error: memory exhausted"});

    // Deep but within the stacks: parses.
    std::string nested = "Shader \"T\" {\n";
    // The counterpart to the case above: 500 open categories must still fit, which guards against
    // a limit set too low.
    for (int i = 0; i < 500; ++i)
    {
        nested += "Category { ";
    }
    nested += "SubShader { Pass { } }";
    for (int i = 0; i < 500; ++i)
    {
        nested += " }";
    }
    nested += " }";
    const auto deep = ParseGrammarText(nested);
    EXPECT_NE(deep->tree, nullptr) << ::testing::PrintToString(deep->Messages());
}

TEST(ShaderParserBuilders, AttributesChannelsAndParameterScopes)
{
    ParserProperties list;
    const float defaults[4] = {1, 2, 3, 4};
    // The names are matched regardless of case, so "srgb" and "NOSCALEOFFSET" become flags.
    // "Whatever" is no known flag and is kept as an attribute.
    AddVectorProperty(list, "_V", "v", {"srgb", "Whatever", "HDR", "NOSCALEOFFSET"}, defaults);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].flags, kPropertyGamma | kPropertyHDR | kPropertyNoScaleOffset);
    ASSERT_EQ(list[0].attributes.size(), 1u);
    EXPECT_EQ(list[0].attributes[0], "Whatever");

    ParserErrors errors;
    ParserChannelBindings bindings;
    // With validation on, a refused binding returns false, adds an error and leaves the bindings
    // exactly as they were.
    EXPECT_FALSE(BindChannel(bindings, 1, 1, true, &errors));
    EXPECT_EQ(DescribeMessages(errors), std::vector<std::string>{"e0:Invalid channel binding (1 to 1)"});
    EXPECT_EQ(bindings, ParserChannelBindings());
    // A target of -1 stands for no slot and is accepted. The source bit is set, 1 << 5, but no
    // slot and no target bit change.
    EXPECT_TRUE(BindChannel(bindings, 5, -1, true, &errors));
    EXPECT_EQ(bindings.sourceMask, 1u << 5);
    EXPECT_EQ(bindings.targetMask, 0u);
    for (int slot = 0; slot < kShaderInputSlotCount; ++slot)
    {
        EXPECT_EQ(bindings.channels[slot], -1);
    }

    struct Pair
    {
        int source;
        int target;
        bool valid;
    };

    // Covers both sides of the rule: source 7 may go to 5 or 12, source 3 to 3 but not to 2. A
    // target of -1 is valid, a source of -1 is not.
    const Pair pairs[] = {{0, 0, true},  {1, 2, true},  {2, 1, true},   {3, 3, true},   {6, 11, true},
                          {7, 5, true},  {4, 12, true}, {9, 27, true},  {0, 1, false},  {3, 2, false},
                          {7, 12, true}, {8, 3, false}, {1, 28, false}, {-1, 0, false}, {2, -1, true}};
    for (const Pair& pair : pairs)
    {
        SCOPED_TRACE(std::to_string(pair.source) + " to " + std::to_string(pair.target));
        EXPECT_EQ(ValidateChannelBinding(pair.source, pair.target, nullptr), pair.valid);
    }

    ParserChannelBindings merged;
    // Validation is off here, so no error list is needed.
    BindChannel(merged, 2, 1, false, nullptr);
    ParserChannelBindings more;
    BindChannel(more, 0, 0, false, nullptr);
    BindChannel(more, 4, -1, false, nullptr);
    // Adds slot 0 from source 0 to slot 1 from source 2: target bits 1 and 2 give 3, source bits 1
    // and 4 give 5. Source 4 has no slot, so its bit 16 is missing from the result.
    MergeChannelBindings(merged, more);
    EXPECT_EQ(merged.channels[0], 0);
    EXPECT_EQ(merged.channels[1], 2);
    EXPECT_EQ(merged.targetMask, 3u);
    EXPECT_EQ(merged.sourceMask, 5u) << "a source bound to no slot is not merged";
    ResetChannelBindings(merged);
    EXPECT_EQ(merged, ParserChannelBindings());

    // Renderer 8 skips text beginning with "d3d11 " but keeps text beginning with "gles", even
    // with d3d11 later in it. A null name is kept, which is how unnamed sub programs survive.
    EXPECT_TRUE(ProgramTextSkippedForRenderer(8, "d3d11 "));
    EXPECT_FALSE(ProgramTextSkippedForRenderer(8, "gles d3d11"));
    EXPECT_FALSE(ProgramTextSkippedForRenderer(8, nullptr));
    EXPECT_FALSE(ProgramTextSkippedForRenderer(11, "anything"));
    EXPECT_TRUE(ProgramTextSkippedForRenderer(0, "gles "));
}

TEST(ShaderGrammar, RefusedTextsLeakNothing)
{
    const std::string programPrefix = "Shader \"T\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { ";
    std::string deep = "Shader \"T\" {\n";
    for (int i = 0; i < 10000; ++i)
    {
        // Each level carries a tag list, so thousands of partly built states are alive when the
        // parse gives up.
        deep += "Category { Tags { \"A\"=\"B\" } ";
    }
    // Each text breaks off or goes wrong while a different object is half built: an attribute
    // list, a tag list, a colour, a grab pass, channels, a material, a combiner, keywords or a sub
    // program. A new construct that allocates needs an entry here.
    const std::string texts[] = {
        "Shader \"T\" { Properties { [A] [B] _A (\"a\", Color) = (1, 1, 1",
        "Shader \"T\" { Properties { _A (\"a\", 2D) = \"white\" { TexGen CubeNormal } _B (\"b\", Color) }",
        "Shader \"T\" { SubShader { Tags { \"A\"=\"B\" \"C\"= } } }",
        "Shader \"T\" { SubShader { Pass { Color (1, [_B], 0.5 } } }",
        "Shader \"T\" { SubShader { Pass { Blend [_A] [_B], [_C] } } }",
        "Shader \"T\" { SubShader { Pass { } GrabPass { \"_G\" Tags { \"A\"=\"B\" } ",
        "Shader \"T\" { SubShader { Pass { BindChannels { Bind \"Vertex\", vertex ",
        "Shader \"T\" { SubShader { Pass { Material { Diffuse (1, 1, 1, 1) Ambient [_X] ",
        "Shader \"T\" { SubShader { Pass { SetTexture [_A] { Combine texture * primary ConstantColor (1, 1",
        programPrefix + "Keywords { \"A\" \"B\" ",
        programPrefix + "\"text\" Vector 0 [_A] ConstBuffer \"G\" 16 SetTexture [_T] 2D } SubProgram { \"x\" ",
        "Shader \"T\" { SubShader { Pass { Program \"fp\" { SubProgram { \"x\" } } } } UsePass \"A/B\" ",
        deep,
    };
    for (const std::string& text : texts)
    {
        // Cut to 80 characters because the nested text is about 280,000 long and would flood the
        // output.
        SCOPED_TRACE(text.substr(0, 80));
        // What a refused parse leaves behind shows as a leak under the address sanitizer.
        const auto parse = ParseGrammarText(text);
        EXPECT_EQ(parse->tree, nullptr);
        EXPECT_TRUE(parse->errors.HasErrors());
    }
}

TEST(ShaderGrammar, PassesInheritTheStateAroundThem)
{
    // A shader with no content is valid, unlike a subshader with no passes.
    const auto empty = ParseGrammarText("Shader \"Empty\" { }");
    ASSERT_NE(empty->tree, nullptr);
    EXPECT_TRUE(empty->tree->properties.empty());
    EXPECT_TRUE(empty->tree->subShaders.empty());

    const auto parse = ParseGrammarText(R"(Shader "T" {
Category {
    Fog { Mode Exp }
    SubShader {
        Name "shared" Tags { "Queue"="Overlay" } LOD 150 Cull Front Stencil { Ref 3 }
        Pass { }
        Pass { ZWrite Off }
        Pass { Name "own" LOD 7 Tags { "Queue"="Geometry" "Extra"="1" } }
    }
}
})");
    ASSERT_NE(parse->tree, nullptr) << ::testing::PrintToString(parse->Messages());
    const auto& passes = parse->tree->subShaders[0]->passes;
    ASSERT_EQ(passes.size(), 3u);
    const ParserShaderState& first = static_cast<const ParserPass&>(*passes[0]).state;
    // Starts from the default state and adds just what the category and subshader set. Comparing
    // whole states also catches a field that changed without being asked to.
    ParserShaderState expected;
    InitializeDefaultPassState(expected);
    // Set by the category, two levels above the pass.
    expected.fogMode = 2;
    expected.name = "SHARED";
    expected.tags[TagNames::Intern("Queue")] = TagNames::Intern("Overlay");
    expected.lod = 150;
    expected.cull = Lit(1);
    expected.stencilRef = Lit(3);
    EXPECT_EQ(first, expected);

    // Taken as a copy so that the one differing field can be put back. Equality after that proves
    // that ZWrite Off changed nothing else, and the first pass shows that it did not leak
    // backwards.
    ParserShaderState second = static_cast<const ParserPass&>(*passes[1]).state;
    EXPECT_EQ(second.depthWrite, Lit(0));
    second.depthWrite = first.depthWrite;
    EXPECT_EQ(second, first);

    const ParserShaderState& third = static_cast<const ParserPass&>(*passes[2]).state;
    // Name and LOD given in the pass replace the inherited ones, whereas an inherited tag cannot
    // be replaced: "Queue" stays "Overlay".
    EXPECT_EQ(third.name, "OWN");
    EXPECT_EQ(third.lod, 7);
    EXPECT_EQ(third.tags.at(TagNames::Intern("Queue")), TagNames::Intern("Overlay"));
    // The inherited "Queue" and the pass's own "Extra"; the refused "Geometry" adds no entry.
    EXPECT_EQ(third.tags.size(), 2u);
}
