/*
 * Checks the Metal shader text generated from a fixed-function key, then the draws that use it
 * when no programs are set. The source tests need no device: they fill in a key and compare the
 * resulting text, including its tabs and newlines. In the device tests, combiners, lighting, fog
 * and blend state are set first; the draw turns them into a key, fetches or compiles the matching
 * vertex and fragment programs, and binds a constant block at buffer index 0. Compilations are
 * counted to show which half of a pair a change of state affects.
 */
#include "Runtime/GfxDevice/Metal/ConstantBufferRingMetal.h"
#include "Runtime/GfxDevice/Metal/FixedFunctionMetal.h"
#include "Runtime/GfxDevice/Metal/tests/MetalDeviceFixture.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/Shaders/Properties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/TexEnv.h"
#include "Runtime/Shaders/Properties/TextureStageDesc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace MetalTesting;

namespace
{
// Combiner words: byte 2 the first argument, byte 0 the second, byte 1 the operation, byte 3 the
// scale; an argument's low two bits are its source (0 previous, 1 texture, 2 constant, 3 colour).
constexpr uint32_t Word(uint32_t operation, uint32_t first, uint32_t second, uint32_t scale = 1)
{
    // Word(1, 1, 0) gives 0x01010100 and Word(2, 0, 2, 2) gives 0x02000202. The fields are not
    // masked, so a value above 255 would spill into the next one.
    return (scale << 24) | (first << 16) | (operation << 8) | second;
}

constexpr uint32_t kModulateTexture = Word(1, 1, 0);         // texture * previous
constexpr uint32_t kReplacePrevious = Word(0, 0, 0);         // previous, no texture read
constexpr uint32_t kAddConstant = Word(2, 0, 2, 2);          // (previous + constant) * 2
// The first argument is 5: source 1, the texture, with bit 2 set to take its alpha.
constexpr uint32_t kTextureAlpha = Word(0, 1 | (1 << 2), 0); // the texture's alpha

// Passing the same word twice makes the generator write a single .rgba line; the other fields keep
// the key's defaults, so a test changes only what it is about.
FixedFunctionKeyMetal OneStage(uint32_t color, uint32_t alpha)
{
    FixedFunctionKeyMetal key;
    key.stageCount = 1;
    key.colorWords[0] = color;
    key.alphaWords[0] = alpha;
    return key;
}

// The searched parts often span several lines, which also fixes the order of those lines and that
// nothing stands between them.
bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The whole text is compared, so any change to the generator's output, even in whitespace, has to
// be made here as well. In stage 0 the previous colour is the interpolated vertex colour.
TEST(MetalFixedFunctionSource, AModulatingStageMatchesItsGoldenFragmentShader)
{
    // All four stage colours are declared although only one stage is in use. The uniform struct
    // therefore keeps one shape, and a single fragment layout, which takes no key, can describe
    // it.
    const std::string expected = "#include <metal_stdlib>\n"
                                 "using namespace metal;\n"
                                 "struct ffpMtlFShaderInput\n"
                                 "{\n"
                                 "\tfloat4 v_color;\n"
                                 "\tfloat2 texcoord0;\n"
                                 "};\n"
                                 "struct ffpMtlFShaderOutput\n"
                                 "{\n"
                                 "\tfloat4 fragData0 [[color(0)]];\n"
                                 "};\n"
                                 "struct ffpMtlFShaderUniform\n"
                                 "{\n"
                                 "\tfloat4\ttextureEnvColor0;\n"
                                 "\tfloat4\ttextureEnvColor1;\n"
                                 "\tfloat4\ttextureEnvColor2;\n"
                                 "\tfloat4\ttextureEnvColor3;\n"
                                 "\tfloat4\talphaTestReference;\n"
                                 "};\n"
                                 "fragment ffpMtlFShaderOutput ffpMtlFShaderMain(\n"
                                 "\tffpMtlFShaderInput mtl_i [[stage_in]],\n"
                                 "\ttexture2d<float> tex0 [[texture(0)]], sampler smp0 [[sampler(0)]],\n"
                                 "\tconstant ffpMtlFShaderUniform& mtl_u [[buffer(0)]]\n"
                                 ")\n"
                                 "{\n"
                                 "\tffpMtlFShaderOutput mtl_o;\n"
                                 "    float4 color = mtl_i.v_color;\n"
                                 "    {\n"
                                 "        /* Combiner 0 */\n"
                                 "\t\tfloat4 texture = tex0.sample(smp0, mtl_i.texcoord0);\n"
                                 "\t\tfloat4 prev = mtl_i.v_color;\n"
                                 "\t\t(void)prev;\n"
                                 "        color = (texture).rgba * (prev).rgba;\n"
                                 "    }\n"
                                 "\tmtl_o.fragData0 = color;\n"
                                 "\treturn mtl_o;\n"
                                 "};\n";
    EXPECT_EQ(GenerateFixedFunctionFragmentSourceMetal(OneStage(kModulateTexture, kModulateTexture)), expected);
}

// The text is checked in three places: the start up to the uniform struct, the start of that
// struct, and the main function. The coordinates are scaled by textureST0.xy and then moved by
// textureST0.zw.
TEST(MetalFixedFunctionSource, AnUnlitVertexProgramPassesColourAndTransformedCoordinates)
{
    FixedFunctionKeyMetal key = OneStage(kModulateTexture, kModulateTexture);
    const std::string expected = "#include <metal_stdlib>\n"
                                 "using namespace metal;\n"
                                 "struct ffpMtlVProgInput\n{\n"
                                 "\tfloat4\tpos [[attribute(0)]];\n"
                                 "\tfloat4 color [[attribute(1)]];\n"
                                 "\tfloat2 texcoord0 [[attribute(2)]];\n"
                                 "};\n"
                                 "struct ffpMtlVProgOutput\n{\n"
                                 "\tfloat4\tscreen_pos [[position]];\n"
                                 "\tfloat4\tv_color;\n"
                                 "\tfloat2 texcoord0;\n"
                                 "\tfloat\tpoint_sz [[point_size]];\n"
                                 "};\n\n"
                                 "struct LightSourceParameters\n{\n"
                                 "\tfloat4\tdiffuse;\n\tfloat4\tposition;\n\tfloat4\tatten;\n\tfloat3\tspotDirection;\n"
                                 "};\n"
                                 "struct MaterialParameters\n{\n"
                                 "\tfloat4\tdiffuse;\n\tfloat4\tspecular;\n\tfloat\tshininess;\n"
                                 "};\n\n";
    const std::string source = GenerateFixedFunctionVertexSourceMetal(key);
    // Asserted first because the next check uses the length of this part as a position.
    ASSERT_EQ(source.substr(0, expected.size()), expected);
    const std::string uniforms = "struct ffpMtlVProgUniform\n{\n\tfloat4x4\tmvp;\n\tfloat4x4\tmv;\n"
                                 "\tfloat4x4\tnormalMatrix;\n\tfloat4\ttextureST0;\n";
    // Comparing the position, not just the presence, shows that the uniforms follow directly after
    // the material struct.
    EXPECT_EQ(source.find(uniforms), expected.size());
    EXPECT_TRUE(Has(source, "\tfloat4\tlight7Atten;\n};\n"
                            "vertex ffpMtlVProgOutput ffpMtlVProgMain(ffpMtlVProgInput mtl_i [[stage_in]], constant "
                            "ffpMtlVProgUniform& mtl_u [[buffer(0)]])\n{\n"
                            "\tffpMtlVProgOutput mtl_o;\n"
                            "\tmtl_o.screen_pos = mtl_u.mvp * mtl_i.pos;\n"
                            "\tmtl_o.point_sz = 1.0f;\n"
                            "\tmtl_o.texcoord0 = mtl_i.texcoord0 * mtl_u.textureST0.xy + mtl_u.textureST0.zw;\n"
                            "\tfloat4 vertexColor = mtl_i.color;\n"
                            "    mtl_o.v_color = vertexColor;\n"
                            "\treturn mtl_o;\n"
                            "};\n"));
    // An unlit key leaves out the lighting code altogether, not just the calls to it.
    EXPECT_FALSE(Has(source, "computeLighting"));

    // Without vertex colours the fixed-function colour stands in.
    key.flags |= kFixedFunctionNoVertexColor;
    const std::string noColors = GenerateFixedFunctionVertexSourceMetal(key);
    EXPECT_FALSE(Has(noColors, "color [[attribute"));
    EXPECT_TRUE(Has(noColors, "\tfloat4 vertexColor = mtl_u.ff_color;\n"));
    // Attributes are numbered in the order they are used, so without a colour the coordinates move
    // from attribute 2 to 1. The pipeline's vertex descriptor has to number them the same way.
    EXPECT_TRUE(Has(noColors, "\tfloat2 texcoord0 [[attribute(1)]];\n"));
}

TEST(MetalFixedFunctionSource, LightingFollowsTheMaterialAndEachLightsType)
{
    FixedFunctionKeyMetal key;
    key.flags = kFixedFunctionLighting | kFixedFunctionNoVertexColor | kFixedFunctionNormals;
    key.lightCount = 3;
    // Light types take four bits each with light 0 lowest, so this packs to 0x210.
    key.lightTypes = 0 | (1 << 4) | (2 << 8); // spot, directional, point
    std::string source = GenerateFixedFunctionVertexSourceMetal(key);
    // Colour material 0 without vertex colours: the material gives every colour.
    EXPECT_FALSE(Has(source, "color [[attribute"));
    EXPECT_FALSE(Has(source, "vertexColor"));
    // With no colour attribute in between, the normal directly follows the position.
    EXPECT_TRUE(Has(source, "\tfloat3 normal [[attribute(1)]];\n"));
    EXPECT_TRUE(Has(source, "\tfloat3 color = mtl_u.mat_emission.rgb + mtl_u.mat_ambient.rgb * "
                            "mtl_u.lightmodel_ambient.rgb;\n\tMaterialParameters mat;\n\tmat.diffuse = "
                            "mtl_u.mat_diffuse;\n"));
    // Spot and point lights need the position in eye space, which is why their calls take it and
    // the directional one does not.
    EXPECT_TRUE(Has(source, "    float4 eyePosition  = mtl_u.mv * mtl_i.pos;\n"));
    EXPECT_TRUE(Has(source, "\tcolor += computeSpotLight(light0, eyePosition, eyeNormal, mat);\n"));
    EXPECT_TRUE(Has(source, "\tcolor += computeDirLight(light1, eyeNormal, mat);\n"));
    EXPECT_TRUE(Has(source, "\tlight2.spotDirection = mtl_u.light2SpotDirection.xyz;\n"
                            "\tlight2.atten = mtl_u.light2Atten;\n"
                            "\tcolor += computePointLight(light2, eyePosition, eyeNormal, mat);\n"));
    // Lighting affects only the colour; alpha is taken straight from the material's diffuse.
    EXPECT_TRUE(Has(source, "    float alpha = mtl_u.mat_diffuse.a;\n    mtl_o.v_color = float4(color, alpha);\n"));
    EXPECT_FALSE(Has(source, "if (NdotL > 0.0)"));

    // Zero lights keep the ambient and emission line and the alpha, without material parameters.
    key.lightCount = 0;
    key.lightTypes = 0;
    key.flags |= kFixedFunctionAllDirectional | kFixedFunctionSeparateSpecular;
    source = GenerateFixedFunctionVertexSourceMetal(key);
    EXPECT_TRUE(Has(source, "\tfloat3 color = mtl_u.mat_emission.rgb + mtl_u.mat_ambient.rgb * "
                            "mtl_u.lightmodel_ambient.rgb;\n    float alpha = mtl_u.mat_diffuse.a;\n"));
    // The tab in front and the name behind keep this from matching the struct's own declaration,
    // which is present even without lights.
    EXPECT_FALSE(Has(source, "\tMaterialParameters mat;\n"));
    // The line uses light and mat, the parameters of a helper function, and not light0 or light1.
    // The specular term is thus written into the helper even though no light calls it here.
    EXPECT_TRUE(Has(source, "\t\tcolor += pow(HdotN, mat.shininess) * mat.specular.rgb * light.diffuse.rgb;\n"));

    // Colour material 2 takes ambient and diffuse from the vertex colour.
    key.flags = kFixedFunctionLighting | kFixedFunctionColorMaterialAmbientDiffuse;
    // The flags were assigned anew, not added to, so the one that removes vertex colours is gone
    // and the colour attribute is back.
    source = GenerateFixedFunctionVertexSourceMetal(key);
    EXPECT_TRUE(Has(source,
                    "\tfloat4 vertexColor = mtl_i.color;\n"
                    "\tfloat3 color = mtl_u.mat_emission.rgb + vertexColor.rgb * mtl_u.lightmodel_ambient.rgb;\n"));
}

// Starts with the smallest stage, then puts two stages, a cube map, fog and an alpha test into one
// key, since the order in which these follow each other in the shader matters as much as their own
// text.
TEST(MetalFixedFunctionSource, StagesCombinersFogAndAlphaTestShapeTheFragmentShader)
{
    // A stage that never reads its texture still declares it, without coordinates or a sample.
    std::string source = GenerateFixedFunctionFragmentSourceMetal(OneStage(kReplacePrevious, kReplacePrevious));
    EXPECT_TRUE(Has(source, "\ttexture2d<float> tex0 [[texture(0)]], sampler smp0 [[sampler(0)]],\n"));
    EXPECT_FALSE(Has(source, "texcoord0"));
    EXPECT_FALSE(Has(source, ".sample("));
    EXPECT_TRUE(Has(source, "        color = (prev).rgba;\n"));

    // Different words: a .rgb line and a .a line; a scale multiplies.
    FixedFunctionKeyMetal key = OneStage(kAddConstant, kTextureAlpha);
    // Stage 0 has different words for colour and alpha, and stage 1 has the same word for both, so
    // one shader shows both ways of writing a stage.
    key.stageCount = 2;
    key.colorWords[1] = kModulateTexture;
    key.alphaWords[1] = kModulateTexture;
    // One bit per stage: 2 sets bit 1, which makes stage 1 a cube map and leaves stage 0 flat.
    key.cubeStages = 2;
    key.fogMode = 1;
    key.alphaTest = kFuncGreater;
    source = GenerateFixedFunctionFragmentSourceMetal(key);
    // The factor of 2 comes from the colour word's scale. The alpha word has scale 1, so its line
    // has no factor at all.
    EXPECT_TRUE(Has(source, "        color.rgb = ((prev).rgb + (mtl_u.textureEnvColor0).rgb) * float(2.0);\n"
                            "        color.a = (texture).a;\n"));
    EXPECT_TRUE(Has(source, "\ttexturecube<float> tex1 [[texture(1)]], sampler smp1 [[sampler(1)]],\n"));
    EXPECT_TRUE(Has(source, "\tfloat3 texcoord1;\n"));
    // Stage 1 continues from the running colour, where stage 0 starts from the vertex colour.
    EXPECT_TRUE(Has(source, "\t\tfloat4 prev = color;\n"));
    EXPECT_TRUE(Has(source, "    float4 fogColorPreMul;\n    float4 fogVar;\n"));
    // Fog is applied first, then the alpha test, then the output is written. The test is the
    // opposite of the function: greater keeps a pixel, so less or equal discards it.
    EXPECT_TRUE(Has(source, "\tcolor = color * mtl_i.fogVar + mtl_i.fogColorPreMul;\n"
                            "    if(color.a <= mtl_u.alphaTestReference.a)\n"
                            "        discard_fragment();\n"
                            "\tmtl_o.fragData0 = color;\n"));
    const std::string vertex = GenerateFixedFunctionVertexSourceMetal(key);
    // Cube coordinates are passed through as they are, without the scale and offset used for flat
    // textures.
    EXPECT_TRUE(Has(vertex, "\tmtl_o.texcoord1 = mtl_i.texcoord1;\n"));
    // The fog factor's alpha is set back to 1 after the clamp, so multiplying by it does not fade
    // the alpha that the test reads afterwards.
    EXPECT_TRUE(Has(vertex, "\tmtl_o.fogVar = float4(clamp (mtl_u.fogParams.z * mtl_o.screen_pos.z + "
                            "mtl_u.fogParams.w, 0.0, 1.0));\n\tmtl_o.fogVar.a = 1.0;\n"));

    struct AlphaCase
    {
        uint8_t function;
        const char* discard;
    };

    // Each comparison is the opposite of its function, for example less discards on greater or
    // equal. For kFuncNever only the output line is listed, so the check for the discard itself is
    // the one that matters there.
    const AlphaCase alphaCases[] = {
        {kFuncNever, "\tmtl_o.fragData0"},
        {kFuncLess, "    if(color.a >= mtl_u"},
        {kFuncEqual, "    if(color.a != mtl_u"},
        {kFuncNotEqual, "    if(color.a == mtl_u"},
        {kFuncGreaterEqual, "    if(color.a < mtl_u"},
    };
    for (const AlphaCase& c : alphaCases)
    {
        // A new key for each case drops the second stage, the cube map and the fog from above.
        key = OneStage(kReplacePrevious, kReplacePrevious);
        key.alphaTest = c.function;
        source = GenerateFixedFunctionFragmentSourceMetal(key);
        EXPECT_TRUE(Has(source, c.discard)) << int(c.function);
        EXPECT_TRUE(Has(source, "        discard_fragment();\n")) << int(c.function);
    }

    // An operation outside the six is reported and gives a constant 1.
    ScopedReportCapture capture;
    // Operation 3 is not one of the known values; generation goes on after the report, and the
    // source still assigns a colour.
    source = GenerateFixedFunctionFragmentSourceMetal(OneStage(Word(3, 0, 0), Word(3, 0, 0)));
    EXPECT_TRUE(capture.HasReport("Error: Unknown combiner operation 3"));
    EXPECT_TRUE(Has(source, "        color = float4(1.0);\n"));
}

// Each half begins with the same header, which is cut off by length and written once at the top.
// The halves can share a library because their structs and entry points carry different names.
TEST(MetalFixedFunctionSource, TheCombinedSourceHoldsBothHalves)
{
    const FixedFunctionKeyMetal key = OneStage(kModulateTexture, kModulateTexture);
    const std::string header = "#include <metal_stdlib>\nusing namespace metal;\n";
    const std::string vertex = GenerateFixedFunctionVertexSourceMetal(key).substr(header.size());
    const std::string fragment = GenerateFixedFunctionFragmentSourceMetal(key).substr(header.size());
    EXPECT_EQ(GenerateFixedFunctionSourceMetal(key),
              header + "\n\n/* Vertex Program */\n\n" + vertex + "\n\n/* Fragment Shader */\n\n" + fragment);
}

// ---- the device's fixed-function draws ----

struct MetalFixedFunctionFixture : MetalDrawFixture
{
    // Five entries, one more than the device uses, so a test can ask for too many stages; a count
    // above 5 would read past the arrays here.
    Prismark::TextureStageDesc stageDescs[5];
    // Owned by the fixture: UseStages replaces the set and TearDown deletes the last one.
    TextureCombiners* combiners = nullptr;
    // Only the position is bound, so generated programs for these draws get no vertex colour from
    // the mesh.
    ShaderChannelBindings fixedInputs;

    // The base class has to run first because it creates the device. Clearing both programs
    // afterwards is what sends the draws through the generated ones.
    void SetUp() override
    {
        MetalDrawFixture::SetUp();
        fixedInputs.Bind(kShaderChannelVertex, 0);
        UsePrograms(nullptr, nullptr);
    }

    // The combiners go first, while the device that made them still exists.
    void TearDown() override
    {
        device->DeleteTextureCombiners(combiners);
        MetalDrawFixture::TearDown();
    }

    // Gives every stage the same word for colour and alpha, then makes the first count stages
    // current with recognisable matrices and colours. On the first call the set being deleted is
    // null.
    void UseStages(int count, uint32_t word)
    {
        for (Prismark::TextureStageDesc& stage : stageDescs)
        {
            stage.colorCombiner = word;
            stage.alphaCombiner = word;
        }
        device->DeleteTextureCombiners(combiners);
        combiners = device->CreateTextureCombiners(count, stageDescs, nullptr, false, false);
        Prismark::TexEnvBindingValue textures[5] = {};
        Matrix4x4f matrices[5];
        Vector4f colors[5];
        for (int i = 0; i < 5; ++i)
        {
            textures[i].textureID = -1;
            textures[i].dimensionBits = 2;
            matrices[i].SetIdentity();
            // Elements 0 and 12 are the x scale and x translation of the column-major matrix; they
            // come back as scaleOffset[0] = 2 and scaleOffset[2] = 0.25.
            matrices[i].m_Data[0] = 2.0f;
            matrices[i].m_Data[12] = 0.25f;
            // The first component differs per stage, 0.0 to 0.4, so the stage colours can be told
            // apart.
            colors[i] = Vector4f(0.1f * float(i), 0.2f, 0.3f, 0.4f);
        }
        device->SetTextureCombinersThreadable(combiners, textures, matrices, colors);
    }

    // A running total of libraries, not of programs, so tests compare it with an earlier value. A
    // pair compiled together adds 1.
    int32_t Compiled() { return shell->GetDevice().GetLibrariesCompiled(); }

    // Uses EXPECT because the fatal assertions of GoogleTest need a function returning void. The
    // check on the return line therefore has to keep an index of -1 away from the array.
    Vector4f Builtin(const char* name)
    {
        int index = -1;
        EXPECT_TRUE(GetBuiltinVectorIndex(name, &index)) << name;
        return index >= 0 ? device->GetBuiltinValues().vectors[index] : Vector4f();
    }
};

// Each step changes one piece of state and counts compilations: the first draw compiles a pair as
// one library, lighting adds a vertex program only, and the alpha test adds a fragment shader
// only.
TEST_F(MetalFixedFunctionFixture, DrawsWithoutProgramsUseGeneratedOnesAndCacheThem)
{
    UseStages(5, kModulateTexture);
    EXPECT_EQ(device->GetTextureStageCount(), 4); // a fifth stage is ignored
    EXPECT_FLOAT_EQ(device->GetTextureStage(1).scaleOffset[0], 2.0f);
    EXPECT_FLOAT_EQ(device->GetTextureStage(1).scaleOffset[2], 0.25f);
    // Taken right before the first draw so that the later counts, + 1 to + 3, refer only to the
    // draws of this test.
    const int32_t before = Compiled();
    Draw(1, nullptr, 12, nullptr, &fixedInputs);
    EXPECT_EQ(Compiled(), before + 1); // both halves from one library
    ASSERT_EQ(Draws().size(), 1u);
    const RenderPipelineDescriptor& pipeline = LastPipeline();
    ASSERT_NE(pipeline.vertexFunction, nullptr);
    EXPECT_EQ(pipeline.vertexFunction->GetName(), "ffpMtlVProgMain");
    EXPECT_EQ(pipeline.fragmentFunction->GetName(), "ffpMtlFShaderMain");
    EXPECT_TRUE(device->IsShaderActive(kShaderVertex));

    // The same state again compiles nothing, whether the programs are still current or not.
    Draw(1, nullptr, 12, nullptr, &fixedInputs);
    // After this the generated programs are no longer current, so the next draw has to find them
    // again through the cache.
    UsePrograms(nullptr, nullptr);
    Draw(1, nullptr, 12, nullptr, &fixedInputs);
    EXPECT_EQ(Compiled(), before + 1);

    // Lighting changes only the vertex program: the fragment shader is shared.
    GpuProgram* firstFragment = nullptr;
    {
        FixedFunctionKeyMetal key;
        device->BuildFixedFunctionKeyMetal(key, fixedInputs);
        GpuProgramMetal* fragment = nullptr;
        // Asks for the fragment half only, which is why the vertex result may be null. The address
        // is kept to compare with the one found for the lit key.
        GetFixedFunctionProgramsMetal(key, false, true, nullptr, &fragment);
        firstFragment = fragment;
    }
    device->SetFFLighting(true, false, 0);
    // Cleared again so that the next draw chooses programs for the new state, as after each of the
    // changes below.
    UsePrograms(nullptr, nullptr);
    Draw(1, nullptr, 12, nullptr, &fixedInputs);
    EXPECT_EQ(Compiled(), before + 2);
    // With the fragment shader already cached, the library compiled for lighting must hold the
    // vertex half alone.
    EXPECT_EQ(shell->GetDevice().GetLastCompiledSource().find("fragment "), std::string::npos);
    EXPECT_NE(shell->GetDevice().GetLastCompiledSource().find("vertex ffpMtlVProgOutput"), std::string::npos);
    FixedFunctionKeyMetal lit;
    device->BuildFixedFunctionKeyMetal(lit, fixedInputs);
    GpuProgramMetal* litFragment = nullptr;
    GetFixedFunctionProgramsMetal(lit, false, true, nullptr, &litFragment);
    // Equal addresses show that the shader was shared, not merely generated again with the same
    // text.
    EXPECT_EQ(litFragment, firstFragment);

    // The alpha test changes only the fragment shader.
    BlendStateDesc blend;
    blend.alphaTest = int8_t(kFuncGreater);
    device->SetBlendState(device->CreateBlendState(blend), 0.5f);
    UsePrograms(nullptr, nullptr);
    Draw(1, nullptr, 12, nullptr, &fixedInputs);
    EXPECT_EQ(Compiled(), before + 3);
    // The trailing space makes this look for the function qualifier, so names that only begin with
    // vertex do not match.
    EXPECT_EQ(shell->GetDevice().GetLastCompiledSource().find("vertex "), std::string::npos);
}

// The combiner and lighting differ from those of the other draws here, so the key cannot match a
// pair that compiled successfully. The failure is remembered: the second draw neither compiles
// again nor draws.
TEST_F(MetalFixedFunctionFixture, AFailedCompilationIsCachedAsNone)
{
    UseStages(1, kAddConstant);
    device->SetFFLighting(true, true, 1);
    // Must come before the first draw, since that is when the programs get compiled.
    shell->GetDevice().SetCompileOutcome(RecordingDevice::CompileOutcome::Fail);
    const int32_t before = Compiled();
    Draw(1, nullptr, 12, nullptr, &fixedInputs);
    Draw(1, nullptr, 12, nullptr, &fixedInputs);
    EXPECT_EQ(Compiled(), before + 1);
    EXPECT_TRUE(Passes().back().draws.empty());
}

// Follows values from the setters to the built-in table and from there to the bytes bound for the
// draw. It also covers two special inputs: an unsupported colour material mode and a fog range of
// zero length.
TEST_F(MetalFixedFunctionFixture, TheConstantBlockHoldsTheMaterialLightsAndFog)
{
    UseStages(1, kModulateTexture);
    // Colour material mode 3 is the unsupported one: it is reported when the key is built, and
    // neither colour material flag gets set.
    device->SetFFLighting(true, false, 3);
    const float ambient[4] = {0.1f, 0.2f, 0.3f, 1};
    const float diffuse[4] = {0.4f, 0.5f, 0.6f, 0.7f};
    const float specular[4] = {1, 1, 1, 1};
    const float emissive[4] = {0.05f, 0, 0, 1};
    device->SetMaterial(ambient, diffuse, specular, emissive, 0.5f);
    GfxLight light;
    light.type = 1;
    light.color = Vector4f(0.8f, 0.6f, 0.4f, 1.0f);
    device->SetLight(0, light);
    // Leaves light 0, a directional one, as the only light, so the key can carry the flag for all
    // lights being directional.
    device->DisableLights(1);
    FogSettings fog;
    fog.mode = 1;
    // Start and end are equal on purpose: a linear fog factor would divide by end - start = 0, so
    // the linear parameters z and w are expected to be 0.
    fog.start = 10.0f;
    fog.end = 10.0f;
    fog.density = 2.0f;
    fog.color = Vector4f(0.5f, 0.5f, 0.5f, 1.0f);
    device->EnableFog(fog);

    // Opened before the key is built, since that call is what makes the report.
    ScopedReportCapture capture;
    FixedFunctionKeyMetal key;
    device->BuildFixedFunctionKeyMetal(key, fixedInputs);
    EXPECT_TRUE(capture.HasReport("Unsupported color material mode"));
    EXPECT_EQ(key.flags & (kFixedFunctionColorMaterialAmbientDiffuse | kFixedFunctionColorMaterialEmission), 0);
    EXPECT_EQ(key.fogMode, 1);
    EXPECT_NE(key.flags & kFixedFunctionAllDirectional, 0);

    Draw(1, nullptr, 12, nullptr, &fixedInputs);
    ASSERT_EQ(Draws().size(), 1u);
    const Vector4f lightColor = Builtin("vorla_LightColor0");
    const Vector4f halved = Builtin("_glesLightColor0");
    // The two built-ins are compared with each other and not with the 0.8 that was set: the _gles
    // one must hold half of the other.
    EXPECT_FLOAT_EQ(halved.x, lightColor.x * 0.5f);
    // The shininess of 0.5 is scaled by 128, giving 64 in all four components.
    EXPECT_EQ(Builtin("_glesFrontMaterial.shininess"), Vector4f(64, 64, 64, 64));
    const Vector4f fogParams = Builtin("_glesFogParams");
    // With a density of 2 the two exponential parameters come to about 2.402 and 2.885. They do
    // not depend on start and end, so they are filled in even though the linear ones are 0.
    EXPECT_FLOAT_EQ(fogParams.x, 2.0f * 1.2011224f);
    EXPECT_FLOAT_EQ(fogParams.y, 2.0f * 1.442695f);
    EXPECT_EQ(fogParams.z, 0.0f);
    EXPECT_EQ(fogParams.w, 0.0f);

    // The block bound for the draw holds them where the vertex uniform layout puts them.
    const BufferBinding& bound = Draws().back().vertexBuffers[0];
    ASSERT_NE(bound.buffer, nullptr);
    // The binding's offset has to be added because the block need not begin at the start of the
    // buffer it lies in.
    const uint8_t* block = static_cast<const uint8_t*>(bound.buffer->GetContents()) + bound.offset;
    int32_t buffer = -1;
    const auto* diffuseParam =
        FixedFunctionVertexLayoutMetal().FindParam(FastPropertyName("_glesFrontMaterial.diffuse").index, &buffer);
    ASSERT_NE(diffuseParam, nullptr);
    float written[4];
    std::memcpy(written, block + diffuseParam->location, sizeof(written));
    // The location found by name is a byte offset into the block, so this fails if the layout and
    // the code that fills the block disagree.
    EXPECT_EQ(Vector4f(written[0], written[1], written[2], written[3]), Vector4f(0.4f, 0.5f, 0.6f, 0.7f));
    const auto* lightParam =
        FixedFunctionVertexLayoutMetal().FindParam(FastPropertyName("_glesLightColor0").index, &buffer);
    ASSERT_NE(lightParam, nullptr);
    std::memcpy(written, block + lightParam->location, sizeof(written));
    EXPECT_FLOAT_EQ(written[0], halved.x);
    // Three matrices of 64 bytes, mvp, mv and normalMatrix, and 45 vectors of 16 make 192 + 720 =
    // 912 bytes. A uniform added to the generated struct has to be added to the layout as well.
    EXPECT_EQ(FixedFunctionVertexLayoutMetal().GetConstantBuffers().front().size, 3 * 64 + 45 * 16);
    // Five vectors, 80 bytes: the four stage colours and the alpha test reference, as declared in
    // the generated fragment source.
    EXPECT_EQ(FixedFunctionFragmentLayoutMetal().GetConstantBuffers().front().size, 5 * 16);
}
} // namespace
