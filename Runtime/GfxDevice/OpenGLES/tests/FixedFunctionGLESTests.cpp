/*
 * Exercises the fixed-function emulation from both ends: device state becomes a
 * FixedFunctionKeyGLES, the key becomes vertex and fragment GLSL, and the texts become programs
 * cached by key. The early tests feed hand-made keys to the generators and compare exact text, or
 * compile and link it; the later ones drive a GfxDeviceGLES30 and look at its state cache, at
 * counted GL calls and at pixels. Device tests share global state, namely the real device pointer,
 * the program caches and the gGles table. They install the device before using it and take the
 * pointer back before destroying the device.
 */
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/CountingGlesTable.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/TextureStageDesc.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Combiner words: replace with the texture, modulate texture by the primary colour, an operation
// byte the emulation does not know (3), and modulate scaled by 2.
constexpr uint32_t kFFReplaceTexture = 0x01010000u;
constexpr uint32_t kFFModulatePrimary = 0x01010103u;
// The operation sits in bits 8 to 15: 0x0300 shifted right by 8 gives the 3 that the error message
// is expected to name.
constexpr uint32_t kFFUnknownOperation = 0x01010300u;
// Differs from kFFModulatePrimary in the top byte alone, 0x02 against 0x01, which the generator
// turns into a trailing "* float(2.0)".
constexpr uint32_t kFFModulateTimesTwo = 0x02010103u;
// Interpolate between texture and previous by the constant's alpha, and multiply-add.
constexpr uint32_t kFFInterpolate = 0x01010000u | 0x8000u | 0x0200u;
// The bits combine to 0x0101A203.
constexpr uint32_t kFFMultiplyAdd = 0x01010003u | 0x8000u | 0x2000u | 0x0200u;

// A key as BuildFixedFunctionKeyGLES starts it, with the given stages.
FixedFunctionKeyGLES FFTestKey(std::initializer_list<std::pair<uint32_t, uint32_t>> stages)
{
    FixedFunctionKeyGLES key;
    // All-ones is the filler for slots that no stage or light claims, so a key with one stage
    // still has defined combiner words in the others. Fields with a real zero meaning are reset
    // one by one below; a field left out of that list would read as all ones.
    std::memset(&key, 0xFF, sizeof(key));
    key.cubeStages = 0;
    key.lightCount = 0;
    key.flags = 0;
    key.fogMode = 0;
    key.alphaTest = 0;
    // The key has four stage slots at most, as the clamp in KeyFieldsFollowTheState shows, so
    // callers must not pass more pairs than that.
    key.stageCount = uint8_t(stages.size());
    int i = 0;
    for (const auto& [color, alpha] : stages)
    {
        key.colorCombiners[i] = color;
        key.alphaCombiners[i] = alpha;
        ++i;
    }
    return key;
}

// Builds a lit key without texture stages. The directional-only flag is derived from the list, as
// the real key builder does, so a hand-made key stays consistent with itself. An empty list keeps
// the flag set, with a light count of 0.
FixedFunctionKeyGLES FFLitKey(std::initializer_list<int> lightTypes)
{
    FixedFunctionKeyGLES key = FFTestKey({});
    key.flags = kFFLighting;
    bool directionalOnly = true;
    int i = 0;
    for (int type : lightTypes)
    {
        // Each light owns four bits, light 0 the lowest. The nibble starts as 0xF and must be
        // cleared before the type is merged in, or the OR would leave it at 0xF. Types {1, 2} give
        // 0xFFFFFF21.
        key.lightTypes = (key.lightTypes & ~(0xFu << (4 * i))) | (uint32_t(type) << (4 * i));
        directionalOnly = directionalOnly && type == kLightDirectional;
        ++i;
    }
    key.lightCount = uint8_t(i);
    if (directionalOnly)
    {
        key.flags |= kFFDirectionalLightsOnly;
    }
    return key;
}

// The match is exact, including indentation and doubled spaces, so a change of layout in the
// generator fails these tests even when the GLSL means the same.
bool FFContains(const std::string& text, const std::string& piece)
{
    return text.find(piece) != std::string::npos;
}

// Compiles both texts and links them with the emulation's attribute names; the log when that fails.
std::string FFCompileAndLink(const std::string& vertex, const std::string& fragment)
{
    // Set inside the captured lambda, because the log itself is not available until CaptureReports
    // has returned.
    std::string failure;
    const std::string log = CaptureReports(
        [&]
        {
            const GLuint vs = gGles.glCreateShader(GL_VERTEX_SHADER);
            const GLuint fs = gGles.glCreateShader(GL_FRAGMENT_SHADER);
            const GLuint program = gGles.glCreateProgram();
            // The fragment shader is not compiled when the vertex shader fails, and linking is
            // skipped when either does, so the log holds the first failure rather than errors that
            // follow from it.
            const bool compiled = CompileGlslShaderGLES(vs, 1, vertex) && CompileGlslShaderGLES(fs, 2, fragment);
            if (!compiled || !LinkGlslProgramGLES(program, vs, fs))
            {
                failure = "failed";
            }
            // Reached on success and failure alike, so a bad text does not leave GL objects behind
            // for the next key.
            gGles.glDeleteProgram(program);
            gGles.glDeleteShader(vs);
            gGles.glDeleteShader(fs);
        });
    // Messages from a successful build, such as compiler warnings, are dropped. That lets the
    // caller compare the result with an empty string.
    return failure.empty() ? std::string() : log;
}

using FixedFunctionGLES = GlesTest;
} // namespace

TEST_F(FixedFunctionGLES, GeneratedTextsMatchTheirFragments)
{
    // One stage whose colour and alpha words are equal, which is the case the generator writes as
    // a single statement.
    const FixedFunctionKeyGLES key = FFTestKey({{kFFReplaceTexture, kFFReplaceTexture}});
    // Plain uniforms are forced here whatever the context prefers, since the expected texts below
    // name separate uniforms. The previous value comes back when the object leaves scope.
    ScopedGlesValue<uint8_t> blocks(Caps().gles.useUniformBlocksForGenerated, 0);

    const std::string vertex200 = GenerateFFPVertexGLSL(key, 200);
    // Calling rfind with position 0 can match at the very start and nowhere else, so this is a
    // "starts with" test; a mismatch yields npos.
    EXPECT_EQ(vertex200.rfind("    uniform highp mat4 glstate_matrix_mvp;\nattribute highp vec4 _glesVertex;\n", 0), 0u)
        << vertex200;
    const std::string fragment200 = GenerateFFPFragmentGLSL(key, 200);
    EXPECT_TRUE(FFContains(fragment200, "texture2D(u_sampler0, v_texCoord0)")) << fragment200;
    EXPECT_TRUE(FFContains(fragment200, "    gl_FragColor = color;\n")) << fragment200;
    // Equal words: one statement for all four channels.
    EXPECT_TRUE(FFContains(fragment200, "        color = (texture).rgba;\n")) << fragment200;

    // The same key in the newer dialect: attribute and varying become in and out, texture2D
    // becomes texture, and gl_FragColor gives way to a declared output.
    const std::string vertex300 = GenerateFFPVertexGLSL(key, 300);
    EXPECT_EQ(vertex300.rfind("#version 300 es\n", 0), 0u);
    EXPECT_TRUE(FFContains(vertex300, "in highp vec4 _glesVertex;\n"));
    EXPECT_TRUE(FFContains(vertex300, "out mediump vec2 v_texCoord0;\n"));
    const std::string fragment300 = GenerateFFPFragmentGLSL(key, 300);
    EXPECT_EQ(fragment300.rfind("#version 300 es\nin lowp vec4 v_color;\n", 0), 0u) << fragment300;
    EXPECT_TRUE(FFContains(fragment300, "        lowp vec4 texture = texture(u_sampler0, v_texCoord0);\n"));
    EXPECT_TRUE(FFContains(fragment300, "out lowp vec4 _glesFragColor;\n"));

    {
        // Overrides the outer value of 0 for this one check. It has to end before the light
        // checks, where the modelview matrix is expected as a plain uniform again.
        ScopedGlesValue<uint8_t> useBlocks(Caps().gles.useUniformBlocksForGenerated, 1);
        EXPECT_TRUE(FFContains(GenerateFFPVertexGLSL(key, 300),
                               "uniform _ffTransform {\n     highp mat4 glstate_matrix_mvp;\n};\n"));
    }

    // Only directional lights need no eye position; a point light does.
    const std::string directional = GenerateFFPVertexGLSL(FFLitKey({1, 1}), 300);
    // The two spaces before the equals sign are part of the generated text; with one space this
    // negative check could never fail.
    EXPECT_FALSE(FFContains(directional, "eyePosition  ="));
    EXPECT_FALSE(FFContains(directional, "glstate_matrix_modelview0"));
    EXPECT_TRUE(FFContains(directional, "    color += computeDirLight(light1, eyeNormal, vertexColor);\n"));
    const std::string point = GenerateFFPVertexGLSL(FFLitKey({1, 2}), 300);
    EXPECT_TRUE(FFContains(point, "    highp vec4 eyePosition  = glstate_matrix_modelview0 * _glesVertex;\n"));
    EXPECT_TRUE(FFContains(point, "    uniform highp mat4 glstate_matrix_modelview0;\n"));
}

TEST_F(FixedFunctionGLES, FragmentAlphaTestAndCombinerDetails)
{
    // The colour and alpha words differ here, so two statements are expected, and the scale by 2
    // must appear on rgb alone.
    FixedFunctionKeyGLES key = FFTestKey({{kFFModulateTimesTwo, kFFReplaceTexture}});
    key.alphaTest = kFuncGreater;
    std::string text = GenerateFFPFragmentGLSL(key, 200);
    EXPECT_TRUE(FFContains(text, "uniform lowp float _glesAlphaTestReference;\n"));
    // The shader discards on the opposite of the comparison. "Greater" keeps a fragment whose
    // alpha exceeds the reference, so with a reference of 0.5 an alpha of exactly 0.5 is thrown
    // away.
    EXPECT_TRUE(FFContains(text, "    if (color.a <=_glesAlphaTestReference)\n        discard;\n")) << text;
    EXPECT_TRUE(FFContains(text, "        color.rgb = (texture).rgb * (v_color).rgb * float(2.0);\n")) << text;
    EXPECT_TRUE(FFContains(text, "        color.a = (texture).a;\n")) << text;

    // With "never" no alpha value can pass, so the discard stands alone and no comparison is
    // written.
    key.alphaTest = kFuncNever;
    text = GenerateFFPFragmentGLSL(key, 200);
    EXPECT_TRUE(FFContains(text, "        discard;\n"));
    EXPECT_FALSE(FFContains(text, "if (color.a"));

    std::string statement;
    // An unknown operation is reported, yet still yields a complete statement that paints opaque
    // white. The text therefore stays compilable, which EveryGeneratedTextCompilesAndLinks relies
    // on.
    const std::string log = CaptureReports([&] { WriteCombinerStatement(statement, 0, kFFUnknownOperation, 0); });
    EXPECT_TRUE(FFContains(log, "Error: Unknown combiner operation 3\n")) << log;
    EXPECT_EQ(statement, "        color = vec4(1.0);\n");

    // The writers append to the string they are given, so it is emptied between checks.
    statement.clear();
    // Stage 1 takes its constant from _glesTextureEnvColor1. A constant alpha of 0.25 would give
    // three quarters of the previous colour and one quarter of the texture.
    WriteCombinerStatement(statement, 1, kFFInterpolate, 1);
    EXPECT_EQ(statement, "        color.rgb = mix((prev).rgb, (texture).rgb, (_glesTextureEnvColor1).a);\n");
    statement.clear();
    WriteCombinerSource(statement, 0, 0, 3, 2);
    // The inversion comes before the alpha is spread over the four channels: a constant alpha of
    // 0.25 gives 0.75 in each of them.
    EXPECT_EQ(statement, "(vec4(1.0) - _glesTextureEnvColor0).aaaa");
}

// Text checks cannot show that a driver accepts the GLSL, so this builds real programs from keys
// chosen to reach many branches: several stages, a cube stage, an unknown operation, mixed lights,
// fog modes 1 to 3 and two alpha tests. Six keys in three variants make 18 programs.
TEST_F(FixedFunctionGLES, EveryGeneratedTextCompilesAndLinks)
{
    std::vector<FixedFunctionKeyGLES> keys;
    keys.push_back(FFTestKey({{kFFReplaceTexture, kFFReplaceTexture}}));
    keys.push_back(FFTestKey({{kFFModulatePrimary, kFFReplaceTexture}, {kFFModulateTimesTwo, kFFMultiplyAdd}}));
    FixedFunctionKeyGLES cube =
        FFTestKey({{kFFInterpolate, kFFInterpolate}, {kFFUnknownOperation, kFFModulatePrimary}});
    // A bit mask with one bit per stage: 1 marks stage 0 as a cube map and leaves stage 1 as it
    // is.
    cube.cubeStages = 1;
    cube.fogMode = 3;
    cube.alphaTest = kFuncLessEqual;
    keys.push_back(cube);
    // Mixed light types, so FFLitKey leaves the directional-only flag off and the eye position
    // code is generated too.
    FixedFunctionKeyGLES lit = FFLitKey({0, 1, 2});
    lit.flags |= kFFSeparateSpecular | kFFColorMaterialAmbientDiffuse | kFFNoVertexColor;
    lit.fogMode = 1;
    keys.push_back(lit);
    FixedFunctionKeyGLES emission = FFLitKey({1});
    emission.flags |= kFFColorMaterialEmission;
    emission.fogMode = 2;
    emission.alphaTest = kFuncNever;
    keys.push_back(emission);
    // Lighting switched on with no light at all, the smallest lit shader.
    keys.push_back(FFLitKey({}));

    for (uint8_t blocks : {uint8_t(0), uint8_t(1)})
    {
        ScopedGlesValue<uint8_t> useBlocks(Caps().gles.useUniformBlocksForGenerated, blocks);
        for (size_t i = 0; i < keys.size(); ++i)
        {
            for (int32_t version : {200, 300})
            {
                // GLSL ES 1.00 has no uniform blocks, so blocks are tried with version 300 alone.
                if (blocks != 0 && version == 200)
                {
                    continue;
                }
                SCOPED_TRACE(testing::Message() << "key " << i << " version " << version << " blocks " << int(blocks));
                std::string vertex;
                std::string fragment;
                // The cube key holds the unknown operation and reports an error while its text is
                // generated. That report is expected and is kept out of the test output.
                CaptureReports(
                    [&]
                    {
                        vertex = GenerateFFPVertexGLSL(keys[i], version);
                        fragment = GenerateFFPFragmentGLSL(keys[i], version);
                    });
                // On failure the left side is the compile or link log, which the assertion then
                // prints.
                EXPECT_EQ(FFCompileAndLink(vertex, fragment), "");
            }
        }
    }
}

// Walks one state cache through a series of changes and rebuilds the key after each. The checks
// depend on their order, since every step keeps what the earlier ones set.
TEST(FixedFunctionKeyGLES, KeyFieldsFollowTheState)
{
    GlesStateCache state;
    FogSettings fog;
    // A mode of -1 must come out as 0, the value that hand-made keys use for no fog.
    fog.mode = -1;
    FixedFunctionStateGLES& ff = state.fixedFunction;
    ff.lighting = true;
    ff.colorMaterial = 0;
    ff.lightCount = 2;
    ff.lightTypes[0] = kLightDirectional;
    ff.lightTypes[1] = kLightDirectional;
    FixedFunctionKeyGLES key = BuildFixedFunctionKeyGLES(state, fog);
    EXPECT_EQ(key.flags, kFFLighting | kFFDirectionalLightsOnly);
    // Two directional lights fill the two lowest nibbles with 1, and the six unused nibbles keep
    // their filler 0xF.
    EXPECT_EQ(key.lightTypes, 0xFFFFFF11u);
    EXPECT_EQ(key.fogMode, 0);
    EXPECT_EQ(key.cubeStages, 0);

    // One light that is not directional is enough to lose the flag, because the shader then needs
    // the eye position.
    ff.lightTypes[1] = kLightPoint;
    key = BuildFixedFunctionKeyGLES(state, fog);
    EXPECT_EQ(key.flags, kFFLighting);

    // An unsupported colour material mode is reported and adds no flag, and the key is still
    // built.
    ff.colorMaterial = 7;
    const std::string log = CaptureReports([&] { key = BuildFixedFunctionKeyGLES(state, fog); });
    EXPECT_TRUE(FFContains(log, "Unsupported color material mode")) << log;
    EXPECT_EQ(key.flags, kFFLighting);

    // The state still counts two lights, but with lighting off the key must drop them: a count of
    // 0 and light types of all ones. Unlit states that differ in stale lights then share these
    // fields.
    ff.lighting = false;
    ff.vertexColor = false;
    // A unit bound after the combiners (a global texture, say) is no stage of theirs.
    state.unitsInUse = 5;
    EXPECT_EQ(BuildFixedFunctionKeyGLES(state, fog).stageCount, 0);
    // Five stages are offered and the key takes four, its limit.
    state.combinerStages = 5;
    // Marks unit 1 as a cube map, which sets bit 1 of cubeStages and so gives 2.
    state.textureUnits[1].dimension = 4;
    key = BuildFixedFunctionKeyGLES(state, fog);
    EXPECT_EQ(key.flags, kFFNoVertexColor);
    EXPECT_EQ(key.lightCount, 0);
    EXPECT_EQ(key.lightTypes, 0xFFFFFFFFu);
    EXPECT_EQ(key.stageCount, 4);
    EXPECT_EQ(key.cubeStages, 2);

    DeviceBlendStateGLES blend;
    blend.sourceState.alphaTest = int8_t(kFuncGreater);
    // The state keeps a pointer to this local, so blend has to stay alive for the remaining key
    // builds. Changing it later changes the next key without another assignment.
    state.blend = &blend;
    EXPECT_EQ(BuildFixedFunctionKeyGLES(state, fog).alphaTest, kFuncGreater);
    {
        // With the QCOM alpha test extension GL does the comparison itself. The shader needs no
        // discard, and the key must not split on it.
        ScopedGlesValue<uint8_t> qcom(GetGraphicsCaps().gles.hasAlphaTestQCOM, 1);
        EXPECT_EQ(BuildFixedFunctionKeyGLES(state, fog).alphaTest, 0);
    }
    // A test that always passes is the same as none, so it maps to 0 and shares the program of the
    // untested key.
    blend.sourceState.alphaTest = int8_t(kFuncAlways);
    EXPECT_EQ(BuildFixedFunctionKeyGLES(state, fog).alphaTest, 0);
}

// Two keys that differ in one stage should reuse the shader of the other stage, while each key
// gets a program of its own.
TEST_F(FixedFunctionGLES, CachesShareShadersAcrossKeys)
{
    std::unique_ptr<GfxDeviceGLES> device;
    CaptureReports([&] { device = std::make_unique<GfxDeviceGLES30>(); });
    SetRealGfxDevice(device.get());

    struct Case
    {
        const char* name;
        FixedFunctionKeyGLES first;
        FixedFunctionKeyGLES second;
    };

    // The alpha test affects the fragment text alone, so this pair can share its vertex shader.
    FixedFunctionKeyGLES alphaA = FFTestKey({{kFFReplaceTexture, kFFReplaceTexture}});
    FixedFunctionKeyGLES alphaB = alphaA;
    alphaB.alphaTest = kFuncGreater;
    // The same two types in swapped order: count and flags agree, and just lightTypes differs,
    // 0xFFFFFF21 against 0xFFFFFF12. The fragment shader can be shared.
    FixedFunctionKeyGLES lightsA = FFLitKey({1, 2});
    FixedFunctionKeyGLES lightsB = FFLitKey({2, 1});
    for (const Case& c : {Case{"alpha test only", alphaA, alphaB}, Case{"light types only", lightsA, lightsB}})
    {
        SCOPED_TRACE(c.name);
        // Without this the second case could find shaders left over from the first, and the
        // compile counts would come out too low.
        ClearFixedFunctionCachesGLES();
        CountingGlesTable counting;
        FixedFunctionProgramGLES* first = GetFixedFunctionProgramGLES(c.first);
        FixedFunctionProgramGLES* second = GetFixedFunctionProgramGLES(c.second);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);
        EXPECT_NE(first->program, 0u);
        // One of the two stages is shared: three compiles, two links.
        EXPECT_EQ(counting.Calls(GlesEntry::glCompileShader), 3);
        EXPECT_EQ(counting.Calls(GlesEntry::glLinkProgram), 2);
        // Asking again returns the same object, and the unchanged compile count below shows that
        // it came from the cache.
        EXPECT_EQ(GetFixedFunctionProgramGLES(c.first), first);
        EXPECT_EQ(counting.Calls(GlesEntry::glCompileShader), 3);
    }
    // Reloading the device's resources empties the caches.
    EXPECT_EQ(GetFixedFunctionProgramCacheSizeGLES(), 2u);
    // The size of 2 checked above belongs to the last case, because each round starts by clearing.
    // A reload has to bring it to 0.
    CaptureReports([&] { device->ReloadResources(); });
    EXPECT_EQ(GetFixedFunctionProgramCacheSizeGLES(), 0u);
    // The global pointer goes first, so that it does not refer to a destroyed device.
    SetRealGfxDevice(nullptr);
    device.reset();
}

TEST_F(FixedFunctionGLES, SettersStoreWhatTheEmulationReads)
{
    std::unique_ptr<GfxDeviceGLES> device;
    CaptureReports([&] { device = std::make_unique<GfxDeviceGLES30>(); });
    SetRealGfxDevice(device.get());
    // A reference into the device's own cache, so the checks after each setter see the new values
    // without fetching them again.
    const FixedFunctionStateGLES& ff = device->GetStateCache().fixedFunction;
    const float ambient[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float diffuse[4] = {0.5f, 0.6f, 0.7f, 0.8f};
    // Ambient, specular and emissive all come in with an alpha of 0.4 and are stored with 1, while
    // diffuse keeps its 0.8. A shininess of 2 ends at the upper limit of 128, and the -1 further
    // down ends at 0.
    device->SetMaterial(ambient, diffuse, ambient, ambient, 2.0f);
    EXPECT_EQ(ff.shininess, 128.0f);
    EXPECT_EQ(ff.ambient[3], 1.0f);
    EXPECT_EQ(ff.specular[3], 1.0f);
    EXPECT_EQ(ff.emissive[3], 1.0f);
    EXPECT_EQ(ff.diffuse[3], 0.8f);
    EXPECT_EQ(ff.ambient[0], 0.1f);
    device->SetMaterial(ambient, diffuse, ambient, ambient, -1.0f);
    EXPECT_EQ(ff.shininess, 0.0f);

    // The argument is the first light to switch off, so lights 0 and 1 stay and the count becomes
    // 2.
    device->DisableLights(2);
    EXPECT_EQ(ff.lightCount, 2);
    const Vector4f* vectors = device->GetBuiltinValues().vectors;
    for (int light = 2; light < 8; ++light)
    {
        SCOPED_TRACE(light);
        // A disabled light is black, and its position with w = 0 is a direction along z. Shader
        // code that still reads the slot gets a light that adds nothing.
        EXPECT_EQ(vectors[kBuiltinVectorLightColor0 + light].x, 0.0f);
        EXPECT_EQ(vectors[kBuiltinVectorLightPosition0 + light].z, 1.0f);
        EXPECT_EQ(vectors[kBuiltinVectorLightPosition0 + light].w, 0.0f);
    }

    Prismark::TextureStageDesc stages[5];
    {
        // With so few vertex attributes the five stages are refused with null. The same call
        // succeeds once the limit is restored.
        ScopedGlesValue<int32_t> attributes(Caps().gles.maxVertexAttribs, 8);
        EXPECT_EQ(device->CreateTextureCombiners(5, stages, nullptr, false, false), nullptr);
    }
    TextureCombiners* combiners = device->CreateTextureCombiners(5, stages, nullptr, false, false);
    ASSERT_NE(combiners, nullptr);
    Prismark::TexEnvBindingValue textures[5] = {};
    Matrix4x4f matrices[5];
    Vector4f colors[5];
    for (int i = 0; i < 5; ++i)
    {
        textures[i].textureID = int32_t(device->CreateTextureID());
        textures[i].dimensionBits = 2;
        // Gives each id a GL texture before the combiners are applied, so there is something to
        // bind for every stage.
        device->SetTextureParams(TextureID(textures[i].textureID), 2, 0, 0, 1, false, 0);
        matrices[i].SetIdentity();
        // The combiner words are filled in after CreateTextureCombiners, yet unit 3 is expected to
        // show them below. Keep this array alive for as long as the combiners are used.
        stages[i].colorCombiner = kFFModulatePrimary;
        stages[i].alphaCombiner = kFFReplaceTexture;
    }
    // Forgets the bindings made while the textures were set up. Otherwise a unit that already
    // holds its texture could be skipped and the bind count would fall short of 4.
    device->InvalidateState();
    CountingGlesTable counting;
    device->SetTextureCombinersThreadable(combiners, textures, matrices, colors);
    // Five stages were handed over, but four units are the limit, so the fifth texture is neither
    // bound nor counted.
    EXPECT_EQ(device->GetStateCache().unitsInUse, 4);
    EXPECT_EQ(device->GetStateCache().combinerStages, 4);
    EXPECT_EQ(counting.Calls(GlesEntry::glBindTexture), 4);
    EXPECT_EQ(device->GetStateCache().textureUnits[3].colorCombiner, kFFModulatePrimary);
    // The last bind was for another unit, so this checks that unit 0 is made active again
    // afterwards.
    EXPECT_EQ(device->GetStateCache().activeTextureUnit, 0);
    device->DeleteTextureCombiners(combiners);
    // The call clears the caller's pointer as well, so it cannot be used again by mistake.
    EXPECT_EQ(combiners, nullptr);
    for (const Prismark::TexEnvBindingValue& texture : textures)
    {
        device->DeleteTexture(TextureID(texture.textureID));
    }
    SetRealGfxDevice(nullptr);
    device.reset();
}

namespace
{
// A shader compiler that reports every compile as failed.
PFNGLGETSHADERIVPROC gFFRealGetShaderiv = nullptr;

// Lets the driver answer first and then overrides the compile status alone, so that other queries,
// such as the log length, stay truthful. gFFRealGetShaderiv has to be set before this is
// installed, since it is called without a check.
void GL_APIENTRY FFFailingGetShaderiv(GLuint shader, GLenum name, GLint* value)
{
    gFFRealGetShaderiv(shader, name, value);
    if (name == GL_COMPILE_STATUS)
    {
        *value = GL_FALSE;
    }
}
} // namespace

// Covers the whole path from immediate-mode vertices through a generated program to pixels, then
// repeats the draw with a failing compiler to see that the failure is remembered.
TEST_F(FixedFunctionGLES, ModulateStageDrawsThroughImmediateModeAndFailedKeysStayCached)
{
    std::unique_ptr<GfxDeviceGLES> device;
    CaptureReports([&] { device = std::make_unique<GfxDeviceGLES30>(); });
    SetRealGfxDevice(device.get());
    SetGfxDevice(device.get());
    ClearFixedFunctionCachesGLES();
    const int32_t viewport[4] = {0, 0, kSize, kSize};
    device->SetViewport(viewport);
    RasterStateDesc noCull;
    noCull.cullMode = kCullOff;
    device->SetRasterState(device->CreateRasterState(noCull));
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetProjectionMatrix(identity);
    device->SetViewMatrix(identity);

    // A 2 x 2 texture of grey levels 0, 100, 200 and 250, point sampled.
    const uint8_t levels[4] = {0, 100, 200, 250};
    std::vector<uint8_t> texels(16);
    for (int i = 0; i < 4; ++i)
    {
        // Writes the level to all four channels, so alpha varies along with the colour and can be
        // checked too.
        std::memset(&texels[size_t(i) * 4], levels[i], 4);
    }
    const TextureID texture = device->CreateTextureID();
    device->UploadTexture2D(texture, 2, texels.data(), 16, 2, 2, int32_t(TextureFormat::RGBA32), 1, 0, 0, 0);
    device->SetTextureParams(texture, 2, 0, 1, 1, false, 0);
    Prismark::TextureStageDesc stage;
    stage.colorCombiner = kFFModulatePrimary;
    stage.alphaCombiner = kFFModulatePrimary;
    TextureCombiners* combiners = device->CreateTextureCombiners(1, &stage, nullptr, false, false);
    ASSERT_NE(combiners, nullptr);
    Prismark::TexEnvBindingValue binding{};
    binding.textureID = int32_t(texture);
    binding.dimensionBits = 2;
    Vector4f color;
    device->SetTextureCombinersThreadable(combiners, &binding, &identity, &color);

    // Kept as a lambda because the same draw runs three times: once normally, once with the
    // failing compiler and once against the cached failure.
    const auto drawQuad = [&]
    {
        device->ImmediateBegin(kPrimitiveQuads, nullptr);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& corner : corners)
        {
            // Colour and texture coordinate are current values that the following position picks
            // up, so they must be set before ImmediateVertex.
            device->ImmediateColor(0.5f, 0.5f, 0.5f, 1.0f);
            // Maps clip coordinates from -1..1 to 0..1: corner (1, -1) gets texture coordinate (1,
            // 0).
            device->ImmediateTexCoordAll((corner[0] + 1) * 0.5f, (corner[1] + 1) * 0.5f, 0.0f);
            device->ImmediateVertex(corner[0], corner[1], 0.0f);
        }
        device->ImmediateEnd();
    };
    std::string log = CaptureReports(drawQuad);
    EXPECT_NE(device->GetStateCache().program, 0u) << log;
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
    gGles.glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const int half = kSize / 2;
    // The centre of each quadrant, well away from the texel borders, in the order of the texel
    // array: x runs first and row 0 is at the bottom.
    const int samples[4][2] = {{half / 2, half / 2},
                               {half + half / 2, half / 2},
                               {half / 2, half + half / 2},
                               {half + half / 2, half + half / 2}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const uint8_t* pixel = &pixels[size_t(samples[i][1] * kSize + samples[i][0]) * 4];
        for (int channel = 0; channel < 3; ++channel)
        {
            // The vertex colour of 0.5 halves the texel, so 200 becomes 100. The tolerance of 1
            // allows for 0.5 having no exact 8-bit form. Vertex alpha is 1, so alpha below keeps
            // the full level.
            EXPECT_NEAR(int(pixel[channel]), levels[i] / 2, 1) << channel;
        }
        EXPECT_NEAR(int(pixel[3]), levels[i], 1);
    }

    // A key whose vertex shader does not compile gets no program and is not compiled again.
    ClearFixedFunctionCachesGLES();
    // The real entry point is saved before the replacement goes in, as the replacement calls it.
    // The caches were emptied first so that the next draw has to compile.
    gFFRealGetShaderiv = gGles.glGetShaderiv;
    gGles.glGetShaderiv = &FFFailingGetShaderiv;
    {
        CountingGlesTable counting;
        log = CaptureReports(drawQuad);
        EXPECT_EQ(device->GetStateCache().program, 0u);
        // A lower bound, because it is left open whether the fragment shader is still compiled
        // after the vertex shader has failed.
        EXPECT_GE(counting.Calls(GlesEntry::glCompileShader), 1);
        // The failed key takes up a cache entry. That entry is what stops the next draw from
        // compiling again.
        EXPECT_EQ(GetFixedFunctionProgramCacheSizeGLES(), 1u);
        counting.ResetCalls();
        CaptureReports(drawQuad);
        EXPECT_EQ(counting.Calls(GlesEntry::glCompileShader), 0);
        EXPECT_EQ(device->GetStateCache().program, 0u);
    }
    // Put back after the counting table is gone and before anything else compiles, since gGles is
    // shared with other tests.
    gGles.glGetShaderiv = gFFRealGetShaderiv;

    device->DeleteTextureCombiners(combiners);
    device->DeleteTexture(texture);
    // Drops the entry of the failed key; if it stayed, a later request for the same key would find
    // it and get no program.
    ClearFixedFunctionCachesGLES();
    SetGfxDevice(nullptr);
    SetRealGfxDevice(nullptr);
    device.reset();
}

// Checks that texture, scale and offset, and constant colour are looked up in the property sheet
// when the combiners are set, for both ways a stage can name its colour.
TEST_F(FixedFunctionGLES, TextureCombinersResolveStagesFromTheSheet)
{
    std::unique_ptr<GfxDeviceGLES> device;
    CaptureReports([&] { device = std::make_unique<GfxDeviceGLES30>(); });
    SetRealGfxDevice(device.get());
    const TextureID texture = device->CreateTextureID();
    device->SetTextureParams(texture, 2, 0, 0, 1, false, 0);
    Prismark::PropertySheet* sheet = Prismark::PropertySheet::Create();
    const FastPropertyName mainTex("_FFStageTex");
    sheet->SetTextureWithSize(mainTex, int32_t(texture), 2, 2, 0.5f, 0.5f, 1.0f, 1.0f);
    sheet->SetTextureScale(mainTex, 2.0f, 3.0f);
    sheet->SetTextureOffset(mainTex, 0.25f, 0.5f);
    sheet->SetVector(FastPropertyName("_FFStageTint"), Vector4f(0.1f, 0.2f, 0.3f, 0.4f));
    sheet->SetFloat(FastPropertyName("_FFStageGreen"), 0.7f);

    Prismark::TextureStageDesc stages[2];
    for (Prismark::TextureStageDesc& stage : stages)
    {
        stage.textureName = mainTex.index;
        stage.colorCombiner = kFFModulatePrimary;
        stage.alphaCombiner = kFFReplaceTexture;
    }
    // Stage 0 takes its whole colour from one vector property, while stage 1 builds it channel by
    // channel from literals and a float property.
    stages[0].colorPropertyID = FastPropertyName("_FFStageTint").index;
    stages[1].constantColor[0].value = 0.5f;
    // Green is the channel that comes from the sheet, so stage 1 should resolve to (0.5, 0.7,
    // 0.25, 1).
    stages[1].constantColor[1].propertyID = FastPropertyName("_FFStageGreen").index;
    stages[1].constantColor[2].value = 0.25f;
    stages[1].constantColor[3].value = 1.0f;
    TextureCombiners* combiners = device->CreateTextureCombiners(2, stages, sheet, false, false);
    ASSERT_NE(combiners, nullptr);
    device->SetTextureCombiners(combiners, sheet);

    const GlesStateCache& state = device->GetStateCache();
    EXPECT_EQ(state.unitsInUse, 2);
    // Scale goes into the first two components and offset into the last two.
    const float expectedST[4] = {2.0f, 3.0f, 0.25f, 0.5f};
    const float tint[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float literal[4] = {0.5f, 0.7f, 0.25f, 1.0f};
    for (int i = 0; i < 4; ++i)
    {
        // Exact comparison works here because the values are stored and not computed.
        EXPECT_EQ(state.textureUnits[0].scaleOffset[i], expectedST[i]) << i;
        EXPECT_EQ(state.textureUnits[0].envColor[i], tint[i]) << i;
        EXPECT_EQ(state.textureUnits[1].envColor[i], literal[i]) << i;
    }
    EXPECT_EQ(state.textureUnits[1].texture, GetTextureIdMap().Lookup(texture));
    EXPECT_EQ(state.textureUnits[1].alphaCombiner, kFFReplaceTexture);

    device->DeleteTextureCombiners(combiners);
    // The sheet gives up its texture slots before it is released, and the texture is deleted after
    // that.
    sheet->ReleaseTextureSlots();
    Prismark::PropertySheet::Release(sheet);
    device->DeleteTexture(texture);
    SetRealGfxDevice(nullptr);
    device.reset();
}

// Matrix uploads are tracked as changes, but a program that has never been drawn with has received
// nothing. This makes sure that switching to such a program sends the matrices even though none of
// them changed.
TEST_F(FixedFunctionGLES, AnotherEmulationProgramReceivesTheMatricesAtItsFirstDraw)
{
    std::unique_ptr<GfxDeviceGLES> device;
    CaptureReports([&] { device = std::make_unique<GfxDeviceGLES30>(); });
    SetRealGfxDevice(device.get());
    // One oversized triangle: corners at 3 reach past the clip square, so it covers the whole
    // target.
    const float triangle[12] = {-1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1};
    VertexBuffer* buffer = device->CreateVertexBuffer();
    device->UpdateVertexBuffer(buffer, 0, 0, sizeof(triangle), triangle, 0);
    VertexStreamSource stream;
    stream.buffer = buffer;
    // Four floats of 4 bytes each, matching the four components declared for the position channel.
    stream.stride = 16;
    VertexChannelLayout layout{};
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 4};
    VertexDeclaration* declaration = device->GetVertexDeclaration(layout);
    ShaderChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, 0);
    DrawBuffersRange range;
    range.vertexCount = 3;

    // Plain uniforms, so that each matrix is one call; a point light needs the modelview matrix as
    // well as the combined one.
    ScopedGlesValue<uint8_t> plain(Caps().gles.useUniformBlocksForGenerated, 0);
    device->SetFFLighting(true, false, 0);
    GfxLight light;
    light.type = kLightPoint;
    device->SetLight(0, light);
    // Everything from light 1 on is off, which leaves the one point light in the key.
    device->DisableLights(1);
    std::string log =
        CaptureReports([&] { device->DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, bindings); });
    ASSERT_NE(device->GetStateCache().program, 0u) << log;

    // Fog makes another key; nothing else changed, yet the new program has no matrices yet.
    FogSettings fog;
    // Fog changes the key and therefore the program, while the transforms keep the values of the
    // first draw.
    fog.mode = 1;
    fog.end = 10.0f;
    device->EnableFog(fog);
    CountingGlesTable counting;
    log = CaptureReports([&] { device->DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, bindings); });
    // Two 4 x 4 matrices, the combined one and the modelview one, plus one 3 x 3 matrix. A count
    // of zero would mean that the new program was drawn with unset matrices.
    EXPECT_EQ(counting.Calls(GlesEntry::glUniformMatrix4fv), 2) << log;
    EXPECT_EQ(counting.Calls(GlesEntry::glUniformMatrix3fv), 1) << log;

    device->DeleteVertexBuffer(buffer);
    ClearFixedFunctionCachesGLES();
    SetRealGfxDevice(nullptr);
    device.reset();
}
