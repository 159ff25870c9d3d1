// The GLSL texts of the fixed-function emulation: one vertex and one fragment text per key, in GLSL
// ES 1.00 style for version 200 and GLSL ES 3.00 style above 299.
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionGLES.h"
#include "Runtime/Shaders/Properties/CombinerWord.h"

#include <algorithm>
#include <string>

namespace
{
// The words that differ between the two GLSL ES dialects, so that one body of generator code
// writes both. Each qualifier carries its trailing space and is joined straight to a precision and
// type: vertexIn gives in highp vec4 or attribute highp vec4.
struct FFGlslPrefixes
{
    bool es3;
    const char* vertexIn;
    const char* varyingOut;
    const char* varyingIn;
};

FFGlslPrefixes FFPrefixes(int32_t version)
{
    const bool es3 = version > 299;
    return {es3, es3 ? "in " : "attribute ", es3 ? "out " : "varying ", es3 ? "in " : "varying "};
}

void FFAppendVersion(std::string& text, const FFGlslPrefixes& prefixes, int32_t version)
{
    // GLSL wants the version directive ahead of all other text, so both generators call this
    // first. A shader without one is read as GLSL ES 1.00, hence nothing is written for 200.
    if (prefixes.es3)
    {
        text += "#version ";
        text += std::to_string(version);
        text += " es\n";
    }
}

void FFAppendIndexed(std::string& text, const char* head, int32_t index, const char* tail)
{
    text += head;
    text += std::to_string(index);
    text += tail;
}

// Light i's type from the key's nibbles: 0 spot, 1 directional, anything else point.
int32_t FFLightType(const FixedFunctionKeyGLES& key, int32_t light)
{
    // Four bits per light, light 0 lowest: with lightTypes 0x21, light 0 gives 1 (directional) and
    // light 1 gives 2 (point).
    return int32_t((key.lightTypes >> (4 * light)) & 0xF);
}

// Writes the structs, uniforms and functions that the lines from FFAppendLighting use, so it is
// appended before main. The diffuse argument is pasted as text into computeLighting; it may name
// vertexColor, a local of main, and that is why the compute functions take a vertexColor
// parameter.
void FFAppendLightingDeclarations(std::string& text, const FixedFunctionKeyGLES& key, const char* diffuse)
{
    text += "struct LightModelParameters {\n";
    text += "    vec4 ambient;\n";
    text += "};\n";
    text += "struct MaterialParameters {\n";
    text += "    vec4 emission;\n";
    text += "    vec4 ambient;\n";
    text += "    vec4 diffuse;\n";
    text += "    vec4 specular;\n";
    text += "    float shininess;\n";
    text += "};\n";
    text += "uniform LightModelParameters _glesLightModel;\n";
    text += "uniform MaterialParameters _glesFrontMaterial;\n";
    // Without lights the colour is emission plus ambient, so the rest is left out.
    // FFAppendLighting tests the same count and then names none of it.
    if (key.lightCount == 0)
    {
        return;
    }
    text += "struct LightSourceParameters {\n";
    text += "    vec4 diffuse;\n";
    text += "    vec4 position;\n";
    text += "    vec3 spotDirection;\n";
    text += "    vec4 atten;\n";
    text += "};\n";
    text += "uniform vec4 ";
    text += "glstate_lightmodel_ambient";
    text += ";\n";
    // Eight lights are declared whatever lightCount is. FFAppendLighting caps its loop at the same
    // 8, so the two limits must move together.
    for (int32_t i = 0; i < 8; ++i)
    {
        for (const char* name : {"_glesLightColor", "vorla_LightPosition", "vorla_SpotDirection", "vorla_LightAtten"})
        {
            text += "uniform vec4 ";
            text += name;
            text += std::to_string(i);
            text += ";\n";
        }
    }
    text += "uniform mat3 _glesNormalMatrix;\n";

    // The difference of two homogeneous points without a division by w. With both w at 1, from
    // (1,0,0) and to (3,0,0) give (2,0,0).
    text += "\nvec3 direction(vec4 from, vec4 to)\n";
    text += "{\n";
    text += "    return (to.xyz * from.w - from.xyz * to.w);\n";
    text += "}\n";

    text += "\nvec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, vec4 vertexColor)\n";
    text += "{\n";
    text += "    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n";
    text += "    vec3 color = NdotL * ";
    text += diffuse;
    text += ".rgb * light.diffuse.rgb;\n";
    // The flag changes the shader text, not a uniform. The half vector takes (0,0,1) as the
    // direction to the viewer for all vertices, so no eye position is needed, and the NdotL test
    // keeps highlights off faces turned away from the light.
    if ((key.flags & kFFSeparateSpecular) != 0)
    {
        text += "    if (NdotL > 0.0)\n";
        text += "    {\n";
        text += "        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n";
        text += "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n";
        text += "        color += pow(HdotN, _glesFrontMaterial.shininess) * _glesFrontMaterial.specular.rgb * "
                "light.diffuse.rgb;\n";
        text += "    }\n";
    }
    text += "    return color;\n";
    text += "}\n";

    text += "\nvec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)\n";
    text += "{\n";
    // The position of a directional light already holds the direction to the light. It is used as
    // it stands, so it must arrive normalized and in the space of eyeNormal.
    text += "    vec3 dirToLight = light.position.xyz;\n";
    text += "    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n";
    text += "}\n";

    // Shared by the point and spot functions. Falloff follows squared distance: atten.z 3 at
    // distance 1 gives 1 / (1 + 3) = 0.25. The squared length is taken before dirToLight is
    // normalized, as it would be 1 afterwards.
    const char* const distanceLines = "    vec3 dirToLight = direction(eyePosition, light.position);\n"
                                      "    float distSqr = dot(dirToLight, dirToLight);\n"
                                      "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                                      "    dirToLight *= inversesqrt(distSqr);\n";
    text += "\nvec3 computePointLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 "
            "vertexColor)\n";
    text += "{\n";
    text += distanceLines;
    text += "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n";
    text += "}\n";

    text += "\nvec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 "
            "vertexColor)\n";
    text += "{\n";
    text += distanceLines;
    // The cone edge is a linear ramp over the cosine. With atten.x 0.5 and atten.y 4, rho 0.5
    // gives 0, 0.625 gives 0.5, and 0.75 or more gives 1. rho is above 0 only if spotDirection
    // points back toward the light.
    text += "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n";
    text += "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n";
    text += "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n";
    text += "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n";
    text += "}\n";
}

// These lines read gl_Position.z, so the call has to come after main has set gl_Position.
// _glesFogVar is the share of the surface colour that stays: 1 is no fog, 0 is fog colour alone.
void FFAppendFog(std::string& text, int32_t fogMode)
{
    // Alpha is forced to 1 so that fog leaves transparency alone: the premultiplied fog alpha then
    // becomes fogAlpha * (1 - 1) = 0.
    const char* const exponential =
        "    _glesFogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _glesFogVar.a = 1.0;\n";
    switch (fogMode)
    {
        // Squared exponential: _glesFogParams.x 0.5 and z 4 give 2, squared 4, and exp2(-4) leaves
        // 0.0625 of the colour.
        case 3:
            text += "    float _patchFog = _glesFogParams.x * gl_Position.z;\n";
            text += "    _patchFog = _patchFog * _patchFog;\n";
            text += exponential;
            break;
        case 2:
            text += "    float _patchFog = _glesFogParams.y * gl_Position.z;\n";
            text += exponential;
            break;
        case 1:
            text += "    _glesFogVar = vec4(clamp (_glesFogParams.z * gl_Position.z + _glesFogParams.w, 0.0, 1.0)); "
                    "_glesFogVar.a = 1.0;\n";
            break;
        default:
            return;
    }
    // Working out the fog share per vertex leaves one multiply and one add per fragment: factor
    // 0.25 and fog 0.8 give 0.6 here, and a surface of 0.4 ends at 0.4 * 0.25 + 0.6 = 0.7.
    text += "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n";
}

// Sums the lighting into v_color. ambient, diffuse and emission are GLSL expressions, either a
// material field or vertexColor. main must already have declared vertexColor, and eyePosition too
// if a spot or point light is used.
void FFAppendLighting(std::string& text, const FixedFunctionKeyGLES& key, const char* ambient, const char* diffuse,
                      const char* emission)
{
    text += "    vec3 color        = ";
    text += emission;
    text += ".rgb + ";
    text += ambient;
    text += ".rgb * _glesLightModel.ambient.rgb;\n";
    if (key.lightCount > 0)
    {
        text += "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n";
        const int32_t lights = std::min<int32_t>(key.lightCount, 8);
        for (int32_t i = 0; i < lights; ++i)
        {
            const std::string index = std::to_string(i);
            text += "    LightSourceParameters light" + index + ";\n";
            text += "    light" + index + ".diffuse = " + "_glesLightColor" + index + ";\n";
            text += "    light" + index + ".position = " + "vorla_LightPosition" + index + ";\n";
            text += "    light" + index + ".spotDirection = " + "vorla_SpotDirection" + index + ".xyz;\n";
            text += "    light" + index + ".atten = " + "vorla_LightAtten" + index + ";\n";
            switch (FFLightType(key, i))
            {
                case 0:
                    text += "    color += computeSpotLight(light" + index + ", eyePosition, eyeNormal, vertexColor);\n";
                    break;
                case 1:
                    text += "    color += computeDirLight(light" + index + ", eyeNormal, vertexColor);\n";
                    break;
                default:
                    text +=
                        "    color += computePointLight(light" + index + ", eyePosition, eyeNormal, vertexColor);\n";
                    break;
            }
        }
    }
    text += "    float alpha = ";
    text += diffuse;
    text += ".a;\n";
    text += "    v_color = vec4(color, alpha);\n";
}
} // namespace

// Builds the text in the order GLSL needs: declarations, lighting functions, then main, where
// position comes before fog. GenerateFFPFragmentGLSL must get the same key, because the varyings
// of both texts have to agree in name and type for the program to link.
std::string GenerateFFPVertexGLSL(const FixedFunctionKeyGLES& key, int32_t glslVersion)
{
    const FFGlslPrefixes prefixes = FFPrefixes(glslVersion);
    const bool lighting = (key.flags & kFFLighting) != 0;
    // Only spot and point lights need eyePosition and the model-view matrix.
    // kFFDirectionalLightsOnly may be set only when each counted light is type 1; otherwise
    // FFAppendLighting names an eyePosition that main never declares, and the shader does not
    // compile.
    const bool eye = lighting && key.lightCount > 0 && (key.flags & kFFDirectionalLightsOnly) == 0;
    const bool constantColor = (key.flags & kFFNoVertexColor) != 0;
    const int32_t stages = std::min<int32_t>(key.stageCount, FixedFunctionKeyGLES::kMaxStages);
    const char* ambient =
        (key.flags & kFFColorMaterialAmbientDiffuse) != 0 ? "vertexColor" : "_glesFrontMaterial.ambient";
    const char* diffuse =
        (key.flags & kFFColorMaterialAmbientDiffuse) != 0 ? "vertexColor" : "_glesFrontMaterial.diffuse";
    const char* emission = (key.flags & kFFColorMaterialEmission) != 0 ? "vertexColor" : "_glesFrontMaterial.emission";

    std::string text;
    text.reserve(4096);
    FFAppendVersion(text, prefixes, glslVersion);

    const char* matrices[2] = {"glstate_matrix_mvp", "glstate_matrix_modelview0"};
    const int matrixCount = eye ? 2 : 1;
    // The block has no instance name, so main reaches its matrices by the same plain names as
    // loose uniforms. Uniform blocks exist from GLSL ES 3.00 on, so the caps flag has to go with a
    // version above 299.
    if (GetGraphicsCaps().gles.useUniformBlocksForGenerated)
    {
        text += "uniform ";
        text += "_ffTransform";
        text += " {\n";
        for (int i = 0; i < matrixCount; ++i)
        {
            text += "    ";
            text += " ";
            text += "highp mat4 ";
            text += matrices[i];
            text += ";\n";
        }
        text += "};\n";
    }
    else
    {
        for (int i = 0; i < matrixCount; ++i)
        {
            text += "    ";
            text += "uniform ";
            text += "highp mat4 ";
            text += matrices[i];
            text += ";\n";
        }
    }

    text += prefixes.vertexIn;
    text += "highp vec4 _glesVertex;\n";
    text += prefixes.vertexIn;
    text += "mediump vec3 _glesNormal;\n";
    if (constantColor)
    {
        text += "uniform lowp vec4 _glesFFColor;\n";
    }
    else
    {
        text += prefixes.vertexIn;
        text += "lowp vec4 _glesColor;\n";
    }
    text += prefixes.varyingOut;
    text += "lowp vec4 v_color;\n";

    if (key.fogMode > 0)
    {
        text += "uniform highp vec4 _glesFogParams;\n";
        text += "uniform lowp vec4 _glesFogColor;\n";
        text += prefixes.varyingOut;
        text += "lowp vec4 _glesFogColorPreMul;\n";
        text += prefixes.varyingOut;
        text += "lowp vec4 _glesFogVar;\n";
    }

    for (int32_t i = 0; i < stages; ++i)
    {
        text += prefixes.vertexIn;
        FFAppendIndexed(text, "mediump vec4 _glesMultiTexCoord", i, ";\n");
        FFAppendIndexed(text, "uniform highp vec4 _glesTextureST", i, ";\n");
        text += prefixes.varyingOut;
        // Bit i of cubeStages picks the type: the value 2 makes stage 1 a vec3 for a cube map and
        // leaves stage 0 a vec2. The fragment text tests the same bit.
        FFAppendIndexed(text, (key.cubeStages & (1u << i)) != 0 ? "highp vec3 v_texCoord" : "mediump vec2 v_texCoord",
                        i, ";\n");
    }

    if (lighting)
    {
        FFAppendLightingDeclarations(text, key, diffuse);
    }

    text += "\nvoid main()\n";
    text += "{\n";
    text += "    gl_Position = ";
    text += "glstate_matrix_mvp";
    text += " * _glesVertex;\n";
    text += "    gl_PointSize = 1.0;\n";
    text += constantColor ? "    vec4 vertexColor = _glesFFColor;\n" : "    vec4 vertexColor = _glesColor;\n";
    if (eye)
    {
        text += "    highp vec4 eyePosition  = ";
        text += "glstate_matrix_modelview0";
        text += " * _glesVertex;\n";
    }

    for (int32_t i = 0; i < stages; ++i)
    {
        const std::string index = std::to_string(i);
        if ((key.cubeStages & (1u << i)) != 0)
        {
            text += "    v_texCoord" + index + " = _glesMultiTexCoord" + index + ".xyz;\n";
        }
        else
        {
            // Scale in xy, offset in zw: coordinate 0.5 with scale 2 and offset 0.25 becomes 1.25.
            // Cube directions skip this.
            text += "    v_texCoord" + index + " = _glesMultiTexCoord" + index + ".xy * _glesTextureST" + index +
                    ".xy + _glesTextureST" + index + ".zw;\n";
        }
    }

    FFAppendFog(text, key.fogMode);

    if (lighting)
    {
        FFAppendLighting(text, key, ambient, diffuse, emission);
    }
    else
    {
        text += "    v_color = vertexColor;\n";
    }
    text += "}\n";
    return text;
}

// color starts as the interpolated vertex colour, each stage's combiner rewrites it, fog is
// blended in on output, and the alpha test comes last.
std::string GenerateFFPFragmentGLSL(const FixedFunctionKeyGLES& key, int32_t glslVersion)
{
    const FFGlslPrefixes prefixes = FFPrefixes(glslVersion);
    const int32_t stages = std::min<int32_t>(key.stageCount, FixedFunctionKeyGLES::kMaxStages);
    const bool alphaTest = key.alphaTest != kFuncDisabled && key.alphaTest != kFuncAlways;
    const char* output = prefixes.es3 ? "_glesFragColor" : "gl_FragColor";

    std::string text;
    text.reserve(2048);
    FFAppendVersion(text, prefixes, glslVersion);

    text += prefixes.varyingIn;
    text += "lowp vec4 v_color;\n";
    if (alphaTest)
    {
        text += "uniform lowp float _glesAlphaTestReference;\n";
    }
    if (key.fogMode > 0)
    {
        text += prefixes.varyingIn;
        text += "lowp vec4 _glesFogColorPreMul;\n";
        text += prefixes.varyingIn;
        text += "lowp vec4 _glesFogVar;\n";
    }
    for (int32_t i = 0; i < stages; ++i)
    {
        text += prefixes.varyingIn;
        if ((key.cubeStages & (1u << i)) != 0)
        {
            FFAppendIndexed(text, "highp vec3 v_texCoord", i, ";\n");
            FFAppendIndexed(text, "uniform samplerCube u_sampler", i, ";\n");
        }
        else
        {
            FFAppendIndexed(text, "mediump vec2 v_texCoord", i, ";\n");
            FFAppendIndexed(text, "uniform sampler2D u_sampler", i, ";\n");
        }
        FFAppendIndexed(text, "uniform lowp vec4 _glesTextureEnvColor", i, ";\n");
    }
    if (prefixes.es3)
    {
        text += "out lowp vec4 _glesFragColor;\n";
    }

    text += "\nvoid main()\n";
    text += "{\n";
    text += "    lowp vec4 color = v_color;\n";
    for (int32_t i = 0; i < stages; ++i)
    {
        const std::string index = std::to_string(i);
        const bool cube = (key.cubeStages & (1u << i)) != 0;
        // Each stage has its own braces so that the next one can declare texture and prev again.
        // In ES 3.00 the local named texture would otherwise hide the built-in function from later
        // stages; within its own initializer it is not yet in scope.
        text += "    {\n        /* Combiner " + index + " */\n";
        text += "        lowp vec4 texture = ";
        text += prefixes.es3 ? "texture" : (cube ? "textureCube" : "texture2D");
        text += "(u_sampler" + index + ", v_texCoord" + index + ");\n";
        text += "        lowp vec4 prev = ";
        text += i == 0 ? "v_color" : "color";
        text += ";\n";
        // Equal words need one vec4 statement. Different words give one for rgb and one for alpha,
        // and in both prev is the colour from before this stage.
        if (key.colorCombiners[i] == key.alphaCombiners[i])
        {
            WriteCombinerStatement(text, i, key.colorCombiners[i], 0);
        }
        else
        {
            WriteCombinerStatement(text, i, key.colorCombiners[i], 1);
            WriteCombinerStatement(text, i, key.alphaCombiners[i], 2);
        }
        text += "    }\n";
    }

    text += "    ";
    text += output;
    text += key.fogMode > 0 ? " = color * _glesFogVar + _glesFogColorPreMul;\n" : " = color;\n";

    if (alphaTest)
    {
        if (key.alphaTest == kFuncNever)
        {
            text += "        discard;\n";
        }
        else
        {
            // A fragment is discarded when the test fails, so the comparison is written inverted:
            // kFuncGreater with reference 0.5 becomes color.a <= 0.5, which drops 0.5 and keeps
            // 0.6.
            const char* inverted = nullptr;
            switch (key.alphaTest)
            {
                case kFuncLess:
                    inverted = ">=";
                    break;
                case kFuncEqual:
                    inverted = "!=";
                    break;
                case kFuncLessEqual:
                    inverted = ">";
                    break;
                case kFuncGreater:
                    inverted = "<=";
                    break;
                case kFuncNotEqual:
                    inverted = "==";
                    break;
                case kFuncGreaterEqual:
                    inverted = "<";
                    break;
                default:
                    break;
            }
            // Codes above 8 compare nothing; no test is written for them.
            if (inverted != nullptr)
            {
                text += "    if (color.a ";
                text += inverted;
                text += "_glesAlphaTestReference)\n";
                text += "        discard;\n";
            }
        }
    }
    text += "}\n";
    return text;
}

// Appends one assignment to color. mode picks the channels: 0 all four, 1 rgb, 2 alpha. A multiply
// of prev and texture with scale 2 in mode 0 gives color = (prev).rgba * (texture).rgba *
// float(2.0);
void WriteCombinerStatement(std::string& text, int32_t stage, uint32_t word, int32_t mode)
{
    const CombinerWordFields fields = DecodeCombinerWord(word);
    const auto source = [&](int argument, int32_t sourceMode)
    {
        WriteCombinerSource(text, stage, sourceMode, fields.arguments[argument].modifier,
                            fields.arguments[argument].source);
    };
    text += "        color";
    text += mode == 1 ? ".rgb" : mode == 2 ? ".a" : "";
    text += " = ";
    switch (fields.operation)
    {
        case 0:
            source(0, mode);
            break;
        case 1:
            source(0, mode);
            text += " * ";
            source(1, mode);
            break;
        case 2:
            // Sums and differences carry outer brackets because the scale is appended after them
            // and has to multiply the whole result.
            text += "(";
            source(0, mode);
            text += " + ";
            source(1, mode);
            text += ")";
            break;
        case 4:
            text += "(";
            source(0, mode);
            text += " - ";
            source(1, mode);
            text += ")";
            break;
        case 5:
            // mix(a, b, t) is a * (1 - t) + b * t, so argument 1 goes first and a weight of 1
            // gives argument 0. The weight is read in mode 2, as one float, even for rgb.
            text += "mix(";
            source(1, mode);
            text += ", ";
            source(0, mode);
            text += ", ";
            source(2, 2);
            text += ")";
            break;
        case 8:
            text += "(";
            source(0, mode);
            text += " * ";
            source(2, mode);
            text += " + ";
            source(1, mode);
            text += ")";
            break;
        default:
            ErrorString(FormatString("Error: Unknown combiner operation %d\n", fields.operation).c_str());
            text += mode == 1 ? "vec3" : mode == 2 ? "float" : "vec4";
            text += "(1.0)";
            break;
    }
    if (fields.scale != 1)
    {
        text += " * float(";
        text += std::to_string(fields.scale);
        text += ".0)";
    }
    text += ";\n";
}

// Appends one argument as a bracketed vec4 with a swizzle. Modifier 0 takes the colour, 1 the
// alpha spread over the channels, 2 and 3 the same from one minus the source: texture with
// modifier 3 in mode 1 gives (vec4(1.0) - texture).aaa. Without the brackets the swizzle would
// bind to texture alone.
void WriteCombinerSource(std::string& text, int32_t stage, int32_t mode, int32_t modifier, int32_t kind)
{
    text += "(";
    if (modifier == 2 || modifier == 3)
    {
        text += "vec4(1.0) - ";
    }
    switch (kind)
    {
        case 0:
            text += "prev";
            break;
        case 1:
            text += "texture";
            break;
        case 2:
            text += "_glesTextureEnvColor";
            text += std::to_string(stage);
            break;
        case 3:
            text += "v_color";
            break;
        default:
            LogToConsole("Error: Unsupported combiner source %d\n", kind);
            text += "vec4(1.0)";
            break;
    }
    text += ")";
    if (modifier > 3)
    {
        return;
    }
    if (mode == 2)
    {
        text += ".a";
    }
    else if (modifier == 0 || modifier == 2)
    {
        text += mode == 1 ? ".rgb" : ".rgba";
    }
    else
    {
        text += mode == 1 ? ".aaa" : ".aaaa";
    }
}
