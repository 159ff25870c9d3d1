/*
 * Turns a fixed-function state key into Metal shader source, compiles it and caches the vertex and
 * fragment programs. The source grows piece by piece in one string: the vertex half does the
 * transform, lighting and fog factors, the fragment half the texture combiners, fog and alpha
 * test. The halves meet only through their text, so the varyings need equal names and types in
 * both. Two member tables feed both the uniform structs in that text and the parameter layouts
 * handed out at the end, so the order of a table decides the offsets the shader reads.
 */
#include "Runtime/GfxDevice/Metal/FixedFunctionMetal.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/Metal/MetalApi.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/Shaders/Properties/CombinerWord.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace
{
// One row serves two readers: the source writers print type and name as a struct member, and
// BuildLayout gives the built-in parameter the offset that member will have. Adding or moving a
// row therefore changes both together.
struct UniformMember
{
    // Has to be "float4x4" or "float4": BuildLayout counts anything that is not "float4x4" as a
    // 16-byte vector.
    const char* type;
    const char* name;
    // Goes into the layout alone and never appears in the shader text.
    const char* builtin;
};

// Members of the generated programs' uniform blocks, each a built-in parameter, packed in order.
const UniformMember FixedFunctionVertexUniformTable[] = {
    {"float4x4", "mvp", "glstate_matrix_mvp"},
    {"float4x4", "mv", "glstate_matrix_modelview0"},
    {"float4x4", "normalMatrix", "_glesNormalMatrix"},
    {"float4", "textureST0", "_glesTextureST0"},
    {"float4", "textureST1", "_glesTextureST1"},
    {"float4", "textureST2", "_glesTextureST2"},
    {"float4", "textureST3", "_glesTextureST3"},
    {"float4", "fogColor", "_glesFogColor"},
    {"float4", "fogParams", "_glesFogParams"},
    {"float4", "lightmodel_ambient", "glstate_lightmodel_ambient"},
    {"float4", "ff_color", "_glesFFColor"},
    {"float4", "mat_ambient", "_glesFrontMaterial.ambient"},
    {"float4", "mat_diffuse", "_glesFrontMaterial.diffuse"},
    {"float4", "mat_specular", "_glesFrontMaterial.specular"},
    {"float4", "mat_shininess", "_glesFrontMaterial.shininess"},
    {"float4", "mat_emission", "_glesFrontMaterial.emission"},
    {"float4", "light0Diffuse", "_glesLightColor0"},
    {"float4", "light1Diffuse", "_glesLightColor1"},
    {"float4", "light2Diffuse", "_glesLightColor2"},
    {"float4", "light3Diffuse", "_glesLightColor3"},
    {"float4", "light4Diffuse", "_glesLightColor4"},
    {"float4", "light5Diffuse", "_glesLightColor5"},
    {"float4", "light6Diffuse", "_glesLightColor6"},
    {"float4", "light7Diffuse", "_glesLightColor7"},
    {"float4", "light0Position", "vorla_LightPosition0"},
    {"float4", "light1Position", "vorla_LightPosition1"},
    {"float4", "light2Position", "vorla_LightPosition2"},
    {"float4", "light3Position", "vorla_LightPosition3"},
    {"float4", "light4Position", "vorla_LightPosition4"},
    {"float4", "light5Position", "vorla_LightPosition5"},
    {"float4", "light6Position", "vorla_LightPosition6"},
    {"float4", "light7Position", "vorla_LightPosition7"},
    {"float4", "light0SpotDirection", "vorla_SpotDirection0"},
    {"float4", "light1SpotDirection", "vorla_SpotDirection1"},
    {"float4", "light2SpotDirection", "vorla_SpotDirection2"},
    {"float4", "light3SpotDirection", "vorla_SpotDirection3"},
    {"float4", "light4SpotDirection", "vorla_SpotDirection4"},
    {"float4", "light5SpotDirection", "vorla_SpotDirection5"},
    {"float4", "light6SpotDirection", "vorla_SpotDirection6"},
    {"float4", "light7SpotDirection", "vorla_SpotDirection7"},
    {"float4", "light0Atten", "vorla_LightAtten0"},
    {"float4", "light1Atten", "vorla_LightAtten1"},
    {"float4", "light2Atten", "vorla_LightAtten2"},
    {"float4", "light3Atten", "vorla_LightAtten3"},
    {"float4", "light4Atten", "vorla_LightAtten4"},
    {"float4", "light5Atten", "vorla_LightAtten5"},
    {"float4", "light6Atten", "vorla_LightAtten6"},
    {"float4", "light7Atten", "vorla_LightAtten7"},
};

// The combiner writer appends the stage number to "textureEnvColor", so a stage using that source
// needs its own row here; these rows cover stages 0 to 3. The block takes 5 * 16 = 80 bytes, with
// alphaTestReference at 64.
const UniformMember FixedFunctionFragmentUniformTable[] = {
    {"float4", "textureEnvColor0", "_glesTextureEnvColor0"},
    {"float4", "textureEnvColor1", "_glesTextureEnvColor1"},
    {"float4", "textureEnvColor2", "_glesTextureEnvColor2"},
    {"float4", "textureEnvColor3", "_glesTextureEnvColor3"},
    {"float4", "alphaTestReference", "_glesAlphaTestReference"},
};

bool IsMatrixMember(const UniformMember& member)
{
    // Compares the text, as equal string literals need not share an address.
    return std::strcmp(member.type, "float4x4") == 0;
}

// Mirrors the struct Metal builds from the same table. Plain packing matches it because float4x4
// (64 bytes) and float4 (16 bytes) both align to 16, so Metal puts no padding between them; a
// float or float3 row would break that.
template <size_t N>
std::unique_ptr<ProgramParamLayout> BuildLayout(const char* name, const UniformMember (&members)[N])
{
    auto layout = std::make_unique<ProgramParamLayout>();
    int32_t size = 0;
    // The total comes first because the buffer is added with its size before any parameter can
    // refer to its index. For the vertex table that is 3 * 64 + 45 * 16 = 912 bytes.
    for (const UniformMember& member : members)
    {
        size += IsMatrixMember(member) ? 64 : 16;
    }
    const int32_t buffer = layout->AddConstantBuffer(name, size, 0);
    // Running offset of the next member: in the vertex table mvp lands at 0, mv at 64,
    // normalMatrix at 128, textureST0 at 192 and fogColor at 256.
    int32_t offset = 0;
    for (const UniformMember& member : members)
    {
        if (IsMatrixMember(member))
        {
            layout->AddMatrixParam(offset, 4, member.builtin, 4, ProgramParamLayout::kFloat, buffer, nullptr);
            offset += 64;
        }
        else
        {
            layout->AddVectorParam(member.builtin, offset, 4, ProgramParamLayout::kFloat, buffer, nullptr);
            offset += 16;
        }
    }
    // Comes after the last parameter has been added, before the layout is handed out.
    layout->MakeReady();
    return layout;
}

// The flag is negative: a clear bit means the mesh supplies colours, a set bit makes the vertex
// program read the ff_color uniform instead.
bool HasVertexColor(const FixedFunctionKeyMetal& key)
{
    return (key.flags & kFixedFunctionNoVertexColor) == 0;
}

// One bit per stage: cubeStages of 4 marks stage 2 alone as a cube map.
bool IsCubeStage(const FixedFunctionKeyMetal& key, int stage)
{
    return (key.cubeStages & (1u << stage)) != 0;
}

// Vertex input, vertex output and fragment input all take the type from here, which keeps the
// interpolated coordinate equal on both sides.
const char* CoordType(const FixedFunctionKeyMetal& key, int stage)
{
    return IsCubeStage(key, stage) ? "float3" : "float2";
}

// Appends with printf formatting; every piece written here is short.
void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void Append(std::string& out, const char* format, ...)
{
    // Text past 511 characters would be cut off without an error, so the long fixed strings are
    // added with += and only short formatted lines come through here.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    out += buffer;
}

// Shared by the vertex output and the fragment input, so both structs gain or lose the fog
// varyings together.
void WriteFogMembers(std::string& out, const FixedFunctionKeyMetal& key)
{
    if (key.fogMode > 0)
    {
        out += "    float4 fogColorPreMul;\n    float4 fogVar;\n";
    }
}

// The text uses LightSourceParameters and MaterialParameters, so it has to follow those structs in
// the source. Light positions and spot directions are combined with the eye-space position and
// normal, so they must be in eye space too.
void WriteLightingFunctions(std::string& out, const FixedFunctionKeyMetal& key)
{
    out += "float3 direction(float4 from, float4 to);\n";
    out +=
        "float3 computeLighting(LightSourceParameters light, float3 dirToLight, float3 eyeNormal, MaterialParameters "
        "mat);\n";
    out += "float3 computeDirLight(LightSourceParameters light, float3 eyeNormal, MaterialParameters mat);\n";
    out += "float3 computePointLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, "
           "MaterialParameters mat);\n";
    out += "float3 computeSpotLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, "
           "MaterialParameters mat);\n";

    out += "float3 direction(float4 from, float4 to)\n{\n";
    // Works on homogeneous points without dividing: with both w at 1 it is to - from, and with
    // to.w at 0 it is to.xyz scaled by from.w, a pure direction.
    out += "\treturn (to.xyz * from.w - from.xyz * to.w);\n";
    out += "}\n\n";

    out +=
        "float3 computeLighting(LightSourceParameters light, float3 dirToLight, float3 eyeNormal, MaterialParameters "
        "mat)\n{\n";
    out += "\tfloat NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n";
    out += "\tfloat3 color = NdotL * mat.diffuse.rgb * light.diffuse.rgb;\n";
    if ((key.flags & kFixedFunctionSeparateSpecular) != 0)
    {
        out += "\tif (NdotL > 0.0)\n";
        out += "\t{\n";
        // Half vector for a viewer fixed along +z in eye space, so no per-vertex view direction is
        // needed. The NdotL test around it keeps highlights off surfaces facing away from the
        // light.
        out += "\t\tfloat3 h = normalize(dirToLight + float3(0.0, 0.0, 1.0));\n";
        out += "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n";
        out += "\t\tcolor += pow(HdotN, mat.shininess) * mat.specular.rgb * light.diffuse.rgb;\n";
        out += "    }\n";
    }
    out += "\treturn color;\n";
    out += "}\n\n";

    out += "float3 computeDirLight(LightSourceParameters light, float3 eyeNormal, MaterialParameters mat)\n{\n";
    // Used as it stands, without normalizing, so the position uniform of a directional light must
    // already hold a unit vector towards the light.
    out += "    float3 dirToLight = light.position.xyz;\n";
    out += "    return clamp(computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n";
    out += "}\n\n";

    // Common start of the point and spot functions. Attenuation falls with the squared distance:
    // atten.z of 0.25 at distance 2 gives 1 / (1 + 0.25 * 4) = 0.5. The squared length is taken
    // before the vector is normalized, since both later lines need it.
    const char* const pointBody = "    float3 dirToLight = direction(eyePosition, light.position);\n"
                                  "    float distSqr = dot(dirToLight, dirToLight);\n"
                                  "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                                  "    dirToLight *= rsqrt(distSqr);\n";
    out += "float3 computePointLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, "
           "MaterialParameters mat)\n{\n";
    out += pointBody;
    out += "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n";
    out += "}\n\n";

    out += "float3 computeSpotLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, "
           "MaterialParameters mat)\n{\n";
    out += pointBody;
    // The cosine is largest when spotDirection points the same way as the vector to the light, so
    // the uniform holds the direction from the lit area back to the light.
    out += "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n";
    // atten.x is the cosine where the cone ends and atten.y the slope inside it: with 0.5 and 4, a
    // rho of 0.6 gives 0.4, and 0.75 or more gives full light.
    out += "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n";
    out += "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n";
    out += "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n";
    out += "}\n";
}

// Which inputs, varyings and statements are written depends on the key alone, and whatever it
// reads from the key must also be compared by VertexKeyLess. The uniform table has members for
// four texture stages and eight lights, so stageCount and lightCount must stay within those.
void WriteFixedFunctionVertexProgramMetal(std::string& out, const FixedFunctionKeyMetal& key)
{
    const bool lighting = (key.flags & kFixedFunctionLighting) != 0;
    const bool colorMaterial =
        (key.flags & (kFixedFunctionColorMaterialAmbientDiffuse | kFixedFunctionColorMaterialEmission)) != 0;
    // With lighting on and no colour material, the colour comes from the material uniforms alone,
    // so the colour attribute is left out even if the mesh has one.
    const bool usesVertexColor = !(lighting && !colorMaterial);
    const bool normals = (key.flags & kFixedFunctionNormals) != 0;

    // Attribute indices are handed out without gaps in the order position, colour, normal,
    // coordinates, and the vertex descriptor must number them the same way. With colour, no
    // normals, and only stages 0 and 2 sampling, they are pos 0, color 1, texcoord0 2, texcoord2
    // 3.
    int attribute = 0;
    out += "struct ffpMtlVProgInput\n{\n";
    Append(out, "\tfloat4\tpos [[attribute(%d)]];\n", attribute++);
    if (HasVertexColor(key) && usesVertexColor)
    {
        Append(out, "\tfloat4 color [[attribute(%d)]];\n", attribute++);
    }
    if (normals)
    {
        Append(out, "\tfloat3 normal [[attribute(%d)]];\n", attribute++);
    }
    for (int i = 0; i < key.stageCount; ++i)
    {
        if (StageSamplesTextureMetal(key, i))
        {
            Append(out, "\t%s texcoord%d [[attribute(%d)]];\n", CoordType(key, i), i, attribute++);
        }
    }
    out += "};\n";

    out += "struct ffpMtlVProgOutput\n{\n";
    out += "\tfloat4\tscreen_pos [[position]];\n";
    out += "\tfloat4\tv_color;\n";
    for (int i = 0; i < key.stageCount; ++i)
    {
        if (StageSamplesTextureMetal(key, i))
        {
            Append(out, "\t%s texcoord%d;\n", CoordType(key, i), i);
        }
    }
    WriteFogMembers(out, key);
    out += "\tfloat\tpoint_sz [[point_size]];\n";
    out += "};\n\n";

    out += "struct LightSourceParameters\n{\n";
    out += "\tfloat4\tdiffuse;\n\tfloat4\tposition;\n\tfloat4\tatten;\n\tfloat3\tspotDirection;\n";
    out += "};\n";
    out += "struct MaterialParameters\n{\n";
    out += "\tfloat4\tdiffuse;\n\tfloat4\tspecular;\n\tfloat\tshininess;\n";
    out += "};\n\n";
    if (lighting)
    {
        WriteLightingFunctions(out, key);
    }

    out += "struct ffpMtlVProgUniform\n{\n";
    for (const UniformMember& member : FixedFunctionVertexUniformTable)
    {
        Append(out, "\t%s\t%s;\n", member.type, member.name);
    }
    out += "};\n";

    out += "vertex ffpMtlVProgOutput ffpMtlVProgMain(ffpMtlVProgInput mtl_i [[stage_in]], constant ffpMtlVProgUniform& "
           "mtl_u [[buffer(0)]])\n";
    out += "{\n";
    out += "\tffpMtlVProgOutput mtl_o;\n";
    out += "\tmtl_o.screen_pos = mtl_u.mvp * mtl_i.pos;\n";
    out += "\tmtl_o.point_sz = 1.0f;\n";
    for (int i = 0; i < key.stageCount; ++i)
    {
        if (!StageSamplesTextureMetal(key, i))
        {
            continue;
        }
        // Left open here: a cube coordinate ends at once, as it is a direction, while a 2D one
        // gets its scale and offset. With ST (2, 2, 0.5, 0), u of 0.25 becomes 0.25 * 2 + 0.5 = 1.
        Append(out, "\tmtl_o.texcoord%d = mtl_i.texcoord%d", i, i);
        if (IsCubeStage(key, i))
        {
            out += ";\n";
        }
        else
        {
            Append(out, " * mtl_u.textureST%d.xy + mtl_u.textureST%d.zw;\n", i, i);
        }
    }
    if (usesVertexColor)
    {
        out +=
            HasVertexColor(key) ? "\tfloat4 vertexColor = mtl_i.color;\n" : "\tfloat4 vertexColor = mtl_u.ff_color;\n";
    }
    if (lighting)
    {
        // Colour material swaps the vertex colour in for the material uniform. Either flag makes
        // usesVertexColor true, so vertexColor is declared whenever these names refer to it.
        const bool ambientDiffuse = (key.flags & kFixedFunctionColorMaterialAmbientDiffuse) != 0;
        const char* diffuse = ambientDiffuse ? "vertexColor" : "mtl_u.mat_diffuse";
        const char* ambient = ambientDiffuse ? "vertexColor" : "mtl_u.mat_ambient";
        const char* emission =
            (key.flags & kFixedFunctionColorMaterialEmission) != 0 ? "vertexColor" : "mtl_u.mat_emission";
        Append(out, "\tfloat3 color = %s.rgb + %s.rgb * mtl_u.lightmodel_ambient.rgb;\n", emission, ambient);
        // Without normals no light can be evaluated, and the vertex keeps just emission plus
        // ambient.
        if (key.lightCount > 0 && normals)
        {
            out += "\tMaterialParameters mat;\n";
            Append(out, "\tmat.diffuse = %s;\n", diffuse);
            out += "\tmat.specular = mtl_u.mat_specular;\n";
            out += "\tmat.shininess = mtl_u.mat_shininess.x;\n";
            out += "\tfloat3 eyeNormal = normalize(mtl_u.normalMatrix * float4(mtl_i.normal, 0.0f)).xyz;\n";
            // eyePosition is declared only when the flag is clear, yet spot and point lights both
            // take it. The flag may therefore be set only if every light below lightCount has type
            // 1, otherwise the source does not compile.
            if ((key.flags & kFixedFunctionAllDirectional) == 0)
            {
                out += "    float4 eyePosition  = mtl_u.mv * mtl_i.pos;\n";
            }
            for (int i = 0; i < key.lightCount; ++i)
            {
                Append(out, "\tLightSourceParameters light%d;\n", i);
                Append(out, "\tlight%d.diffuse = mtl_u.light%dDiffuse;\n", i, i);
                Append(out, "\tlight%d.position = mtl_u.light%dPosition;\n", i, i);
                Append(out, "\tlight%d.spotDirection = mtl_u.light%dSpotDirection.xyz;\n", i, i);
                Append(out, "\tlight%d.atten = mtl_u.light%dAtten;\n", i, i);
                // Four bits per light, light 0 lowest: 0x21 makes light 0 directional (1) and
                // light 1 a point light (2, through the default case).
                switch ((key.lightTypes >> (4 * i)) & 0xF)
                {
                    case 0:
                        Append(out, "\tcolor += computeSpotLight(light%d, eyePosition, eyeNormal, mat);\n", i);
                        break;
                    case 1:
                        Append(out, "\tcolor += computeDirLight(light%d, eyeNormal, mat);\n", i);
                        break;
                    default:
                        Append(out, "\tcolor += computePointLight(light%d, eyePosition, eyeNormal, mat);\n", i);
                        break;
                }
            }
        }
        // Alpha comes from the diffuse colour alone; lights change only rgb.
        Append(out, "    float alpha = %s.a;\n", diffuse);
        out += "    mtl_o.v_color = float4(color, alpha);\n";
    }
    else
    {
        out += "    mtl_o.v_color = vertexColor;\n";
    }
    // The factor is the share of the surface colour that stays, 1 meaning no fog. Mode 3 is
    // squared exponential, 2 exponential, 1 linear: with fogParams.z at -0.01 and w at 1, a depth
    // of 50 gives 0.5.
    switch (key.fogMode)
    {
        case 3:
            out += "\tfloat _patchFog = mtl_u.fogParams.x * mtl_o.screen_pos.z;\n";
            out += "\t_patchFog = _patchFog * _patchFog;\n";
            out += "\tmtl_o.fogVar = float4(clamp (exp2(-_patchFog), 0.0, 1.0));\n";
            break;
        case 2:
            out += "\tfloat _patchFog = mtl_u.fogParams.y * mtl_o.screen_pos.z;\n";
            out += "\tmtl_o.fogVar = float4(clamp (exp2(-_patchFog), 0.0, 1.0));\n";
            break;
        case 1:
            out += "\tmtl_o.fogVar = float4(clamp (mtl_u.fogParams.z * mtl_o.screen_pos.z + mtl_u.fogParams.w, 0.0, "
                   "1.0));\n";
            break;
        default:
            break;
    }
    if (key.fogMode >= 1 && key.fogMode <= 3)
    {
        // Set before the premultiplied colour is computed: with alpha 1 here, fogColorPreMul gets
        // alpha 0, and fog leaves the fragment's alpha as it was.
        out += "\tmtl_o.fogVar.a = 1.0;\n";
        out += "\tmtl_o.fogColorPreMul = mtl_u.fogColor * (float4(1.0)-mtl_o.fogVar);\n";
    }
    out += "\treturn mtl_o;\n";
    out += "};\n";
}

// The components a combiner statement assigns; it picks the swizzle of the sources, so both sides
// of the assignment have the same width.
enum class CombinerTarget
{
    Whole,
    Rgb,
    Alpha,
};

// Writes one operand as a parenthesized float4 followed by a swizzle. Source 1 with modifier 3 for
// Rgb becomes "(float4(1.0) - texture).aaa"; the parentheses make the swizzle apply to the
// inverted value.
void WriteCombinerSourceMetal(std::string& out, const CombinerArgument& argument, int stage, CombinerTarget target)
{
    out += "(";
    if (argument.modifier == 2 || argument.modifier == 3)
    {
        out += "float4(1.0) - ";
    }
    switch (argument.source)
    {
        case 0:
            out += "prev";
            break;
        case 1:
            out += "texture";
            break;
        case 2:
            Append(out, "mtl_u.textureEnvColor%d", stage);
            break;
        case 3:
            out += "mtl_i.v_color";
            break;
        // An unknown source is logged and replaced by white, so the shader still gets a valid
        // operand.
        default:
            LogToConsole("Error: Unsupported combiner source %d\n", int(argument.source));
            out += "float4(1.0)";
            break;
    }
    out += ")";
    if (argument.modifier > 3)
    {
        return;
    }
    // Modifiers 1 and 3 spread alpha over the target's components, 2 and 3 invert. For the Alpha
    // target the choice makes no difference, as both forms end in ".a".
    const bool alpha = argument.modifier == 1 || argument.modifier == 3;
    switch (target)
    {
        case CombinerTarget::Whole:
            out += alpha ? ".aaaa" : ".rgba";
            break;
        case CombinerTarget::Rgb:
            out += alpha ? ".aaa" : ".rgb";
            break;
        case CombinerTarget::Alpha:
            out += ".a";
            break;
    }
}

// Writes one assignment to color. Operation 1 on the texture and the previous result, for Whole,
// gives "color = (texture).rgba * (prev).rgba;". The operations handled here and the list in
// StageSamplesTextureMetal have to stay the same.
void WriteCombinerMetal(std::string& out, uint32_t word, int stage, CombinerTarget target)
{
    const CombinerWordFields fields = DecodeCombinerWord(word);
    const char* suffix = target == CombinerTarget::Whole ? "" : target == CombinerTarget::Rgb ? ".rgb" : ".a";
    const char* type = target == CombinerTarget::Whole ? "float4" : target == CombinerTarget::Rgb ? "float3" : "float";
    const auto source = [&](int k, CombinerTarget as)
    {
        std::string text;
        WriteCombinerSourceMetal(text, fields.arguments[k], stage, as);
        return text;
    };
    Append(out, "        color%s = ", suffix);
    switch (fields.operation)
    {
        case 0:
            out += source(0, target);
            break;
        case 1:
            out += source(0, target) + " * " + source(1, target);
            break;
        case 2:
            // Sums and differences are parenthesized so that the scale added at the end multiplies
            // the whole result, not just the last operand.
            out += "(" + source(0, target) + " + " + source(1, target) + ")";
            break;
        case 4:
            out += "(" + source(0, target) + " - " + source(1, target) + ")";
            break;
        case 5:
            // Source 2 is always read as a single alpha, the blend weight: 1 yields source 0, 0
            // yields source 1, hence the swapped order in mix.
            out +=
                "mix(" + source(1, target) + ", " + source(0, target) + ", " + source(2, CombinerTarget::Alpha) + ")";
            break;
        case 8:
            // Multiplies sources 0 and 2 and adds source 1, not the order of the arguments.
            out += "(" + source(0, target) + " * " + source(2, target) + " + " + source(1, target) + ")";
            break;
        default:
        {
            char message[64];
            std::snprintf(message, sizeof(message), "Error: Unknown combiner operation %d\n", int(fields.operation));
            ErrorString(message);
            // Keeps the program compiling with a constant 1 of the target's width; the sources are
            // not written at all.
            Append(out, "%s(1.0)", type);
            break;
        }
    }
    if (fields.scale != 1)
    {
        Append(out, " * float(%d.0)", int(fields.scale));
    }
    out += ";\n";
}

// Gives the opposite of the comparison that keeps a fragment, since the shader discards on it.
// Function 7 keeps alpha >= reference, so it returns " < ": against 0.5, alpha 0.4 is dropped and
// 0.5 stays. Null means no comparison is written; the caller handles 1 before asking.
const char* AlphaTestDiscardOperator(uint8_t function)
{
    switch (function)
    {
        case 2:
            return " >= ";
        case 3:
            return " != ";
        case 4:
            return " > ";
        case 5:
            return " <= ";
        case 6:
            return " == ";
        case 7:
            return " < ";
        default:
            return nullptr;
    }
}

// Only the fields compared by FragmentKeyLess may influence this text. The combiner loop indexes
// the key's words directly, so stageCount must not exceed the size of those arrays.
void WriteFixedFunctionFragmentShaderMetal(std::string& out, const FixedFunctionKeyMetal& key)
{
    out += "struct ffpMtlFShaderInput\n{\n";
    out += "\tfloat4 v_color;\n";
    for (int i = 0; i < key.stageCount; ++i)
    {
        if (StageSamplesTextureMetal(key, i))
        {
            Append(out, "\t%s texcoord%d;\n", CoordType(key, i), i);
        }
    }
    WriteFogMembers(out, key);
    out += "};\n";
    out += "struct ffpMtlFShaderOutput\n{\n";
    out += "\tfloat4 fragData0 [[color(0)]];\n";
    out += "};\n";
    out += "struct ffpMtlFShaderUniform\n{\n";
    for (const UniformMember& member : FixedFunctionFragmentUniformTable)
    {
        Append(out, "\t%s\t%s;\n", member.type, member.name);
    }
    out += "};\n";

    out += "fragment ffpMtlFShaderOutput ffpMtlFShaderMain(\n";
    out += "\tffpMtlFShaderInput mtl_i [[stage_in]],\n";
    // Every stage below the count gets its texture and sampler, sampled or not, at the index of
    // the stage, so bindings never shift as attribute indices do. Each line can end in a comma
    // because the uniform buffer always follows.
    for (int i = 0; i < key.stageCount; ++i)
    {
        Append(out, "\t%s tex%d [[texture(%d)]], sampler smp%d [[sampler(%d)]],\n",
               IsCubeStage(key, i) ? "texturecube<float>" : "texture2d<float>", i, i, i, i);
    }
    out += "\tconstant ffpMtlFShaderUniform& mtl_u [[buffer(0)]]\n";
    out += ")\n";
    out += "{\n";
    out += "\tffpMtlFShaderOutput mtl_o;\n";
    out += "    float4 color = mtl_i.v_color;\n";
    for (int i = 0; i < key.stageCount; ++i)
    {
        Append(out, "    {\n        /* Combiner %d */\n", i);
        // The variable "texture" exists only under this condition, the same one that decides
        // whether the stage's coordinate is interpolated.
        if (StageSamplesTextureMetal(key, i))
        {
            Append(out, "\t\tfloat4 texture = tex%d.sample(smp%d, mtl_i.texcoord%d);\n", i, i, i);
        }
        // A copy of the result so far. Combiner sources read prev, never color, so the alpha
        // statement still sees the old value after the rgb statement has changed color. The cast
        // to void avoids an unused-variable warning when no source reads it.
        Append(out, "\t\tfloat4 prev = %s;\n", i == 0 ? "mtl_i.v_color" : "color");
        out += "\t\t(void)prev;\n";
        // Equal words need one float4 statement; different ones are written separately for rgb and
        // alpha.
        if (key.colorWords[i] != key.alphaWords[i])
        {
            WriteCombinerMetal(out, key.colorWords[i], i, CombinerTarget::Rgb);
            WriteCombinerMetal(out, key.alphaWords[i], i, CombinerTarget::Alpha);
        }
        else
        {
            WriteCombinerMetal(out, key.colorWords[i], i, CombinerTarget::Whole);
        }
        out += "    }\n";
    }
    if (key.fogMode > 0)
    {
        // Completes the blend begun per vertex: with fogVar 0.25, surface 0.8 and fog colour 0.4
        // the result is 0.8 * 0.25 + 0.4 * 0.75 = 0.5.
        out += "\tcolor = color * mtl_i.fogVar + mtl_i.fogColorPreMul;\n";
    }
    // Function 1 keeps nothing, so the discard has no condition.
    if (key.alphaTest == 1)
    {
        out += "        discard_fragment();\n";
    }
    else if (const char* op = AlphaTestDiscardOperator(key.alphaTest))
    {
        // The operator brings its own spaces, which is why %s stands directly between the two
        // operands.
        Append(out, "    if(color.a%smtl_u.alphaTestReference.a)\n", op);
        out += "        discard_fragment();\n";
    }
    out += "\tmtl_o.fragData0 = color;\n";
    out += "\treturn mtl_o;\n";
    out += "};\n";
}

constexpr const char* kHeader = "#include <metal_stdlib>\nusing namespace metal;\n";

// The words of the stages below the stage count, colour then alpha per stage.
std::vector<uint32_t> StageWords(const FixedFunctionKeyMetal& key)
{
    // Words of stages at or above the count are left out, so leftovers there do not make equal
    // programs look different. The vectors compare element by element in the map orders below.
    std::vector<uint32_t> words;
    for (int i = 0; i < key.stageCount && i < kMetalMaxTextureStages; ++i)
    {
        words.push_back(key.colorWords[i]);
        words.push_back(key.alphaWords[i]);
    }
    return words;
}

// Orders keys by what the vertex source depends on. alphaTest is missing on purpose of sharing:
// keys differing only there find the same vertex program. The combiner words count because they
// decide which coordinates are passed on. A new key field read by the vertex writer must be added
// here, or the map returns a program made for another state.
struct VertexKeyLess
{
    bool operator()(const FixedFunctionKeyMetal& a, const FixedFunctionKeyMetal& b) const
    {
        return std::make_tuple(a.lightTypes, a.cubeStages, a.stageCount, a.lightCount, a.fogMode, a.flags,
                               StageWords(a)) < std::make_tuple(b.lightTypes, b.cubeStages, b.stageCount, b.lightCount,
                                                                b.fogMode, b.flags, StageWords(b));
    }
};

// Leaves out lights and flags, which the fragment source never reads, so lit and unlit keys can
// share a fragment program.
struct FragmentKeyLess
{
    bool operator()(const FixedFunctionKeyMetal& a, const FixedFunctionKeyMetal& b) const
    {
        return std::make_tuple(a.cubeStages, a.stageCount, a.fogMode, a.alphaTest, StageWords(a)) <
               std::make_tuple(b.cubeStages, b.stageCount, b.fogMode, b.alphaTest, StageWords(b));
    }
};

// Process-wide; the programs live as long as the process.
std::map<FixedFunctionKeyMetal, GpuProgramMetal*, VertexKeyLess>& VertexPrograms()
{
    // Allocated once and never deleted, so no destructor runs on the map at process exit.
    static auto* programs = new std::map<FixedFunctionKeyMetal, GpuProgramMetal*, VertexKeyLess>;
    return *programs;
}

std::map<FixedFunctionKeyMetal, GpuProgramMetal*, FragmentKeyLess>& FragmentPrograms()
{
    static auto* programs = new std::map<FixedFunctionKeyMetal, GpuProgramMetal*, FragmentKeyLess>;
    return *programs;
}

constexpr const char* kVertexEntry = "ffpMtlVProgMain";
constexpr const char* kFragmentEntry = "ffpMtlFShaderMain";
} // namespace

FixedFunctionKeyMetal::FixedFunctionKeyMetal()
{
    // Clears padding bytes along with the fields.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

// The shared answer to whether a stage needs a coordinate and a sample; both writers ask it, so
// input, varying and sample appear together or not at all. A stage out of range samples nothing.
bool StageSamplesTextureMetal(const FixedFunctionKeyMetal& key, int stage)
{
    if (stage < 0 || stage >= kMetalMaxTextureStages)
    {
        return false;
    }
    for (uint32_t word : {key.colorWords[stage], key.alphaWords[stage]})
    {
        const CombinerWordFields fields = DecodeCombinerWord(word);
        const int32_t op = fields.operation;
        // An operation the combiner writer does not know becomes a constant there, so its sources
        // cannot require a texture.
        if (op != 0 && op != 1 && op != 2 && op != 4 && op != 5 && op != 8)
        {
            continue;
        }
        // Looks at every decoded argument, whether or not the operation reads it.
        for (const CombinerArgument& argument : fields.arguments)
        {
            if (argument.source == 1)
            {
                return true;
            }
        }
    }
    return false;
}

std::string GenerateFixedFunctionSourceMetal(const FixedFunctionKeyMetal& key)
{
    std::string out = kHeader;
    out += "\n\n/* Vertex Program */\n\n";
    WriteFixedFunctionVertexProgramMetal(out, key);
    out += "\n\n/* Fragment Shader */\n\n";
    WriteFixedFunctionFragmentShaderMetal(out, key);
    return out;
}

std::string GenerateFixedFunctionVertexSourceMetal(const FixedFunctionKeyMetal& key)
{
    std::string out = kHeader;
    WriteFixedFunctionVertexProgramMetal(out, key);
    return out;
}

std::string GenerateFixedFunctionFragmentSourceMetal(const FixedFunctionKeyMetal& key)
{
    std::string out = kHeader;
    WriteFixedFunctionFragmentShaderMetal(out, key);
    return out;
}

// Looks up the requested halves and builds just those not cached yet. A key that differs from an
// earlier one only in its alpha test finds the vertex program and compiles the fragment half
// alone. A half that was not requested is answered with null even if cached; either output pointer
// may be null.
void GetFixedFunctionProgramsMetal(const FixedFunctionKeyMetal& key, bool vertex, bool fragment,
                                   GpuProgramMetal** vertexProgram, GpuProgramMetal** fragmentProgram)
{
    auto& vertexPrograms = VertexPrograms();
    auto& fragmentPrograms = FragmentPrograms();
    auto vertexFound = vertexPrograms.find(key);
    auto fragmentFound = fragmentPrograms.find(key);
    const bool makeVertex = vertex && vertexFound == vertexPrograms.end();
    const bool makeFragment = fragment && fragmentFound == fragmentPrograms.end();
    if (makeVertex && makeFragment)
    {
        // One library holds both halves.
        MetalApi::Library* library = CompileMetalLibrary(GenerateFixedFunctionSourceMetal(key).c_str());
        // If the library does not compile, null is stored for both halves, and the key is not
        // compiled again until the maps are cleared.
        GpuProgramMetal* v =
            library != nullptr ? CreateMetalProgramFromLibrary(kShaderVertex, library, kVertexEntry) : nullptr;
        GpuProgramMetal* f =
            library != nullptr ? CreateMetalProgramFromLibrary(kShaderFragment, library, kFragmentEntry) : nullptr;
        MetalApi::ReleaseAndClear(library);
        // A map insertion leaves other iterators valid, and emplace returns the new entry, so the
        // code below treats found and freshly made programs alike.
        vertexFound = vertexPrograms.emplace(key, v).first;
        fragmentFound = fragmentPrograms.emplace(key, f).first;
    }
    else if (makeVertex)
    {
        vertexFound =
            vertexPrograms
                .emplace(key, CreateMetalProgramFromSource(
                                  kShaderVertex, GenerateFixedFunctionVertexSourceMetal(key).c_str(), kVertexEntry))
                .first;
    }
    else if (makeFragment)
    {
        fragmentFound = fragmentPrograms
                            .emplace(key, CreateMetalProgramFromSource(
                                              kShaderFragment, GenerateFixedFunctionFragmentSourceMetal(key).c_str(),
                                              kFragmentEntry))
                            .first;
    }
    if (vertexProgram != nullptr)
    {
        *vertexProgram = vertex && vertexFound != vertexPrograms.end() ? vertexFound->second : nullptr;
    }
    if (fragmentProgram != nullptr)
    {
        *fragmentProgram = fragment && fragmentFound != fragmentPrograms.end() ? fragmentFound->second : nullptr;
    }
}

// Programs handed out earlier must not be used after this; the next request for a key compiles it
// afresh.
void ClearFixedFunctionProgramsMetal(GfxDevice& device)
{
    for (auto& [key, program] : VertexPrograms())
    {
        device.DestroyGpuProgram(program);
    }
    for (auto& [key, program] : FragmentPrograms())
    {
        device.DestroyGpuProgram(program);
    }
    // Emptied only after the loops, so that no later lookup finds a destroyed program.
    VertexPrograms().clear();
    FragmentPrograms().clear();
}

namespace
{
struct FixedFunctionLayouts
{
    std::unique_ptr<ProgramParamLayout> vertex;
    std::unique_ptr<ProgramParamLayout> fragment;
};

// Both records, built once per process.
const FixedFunctionLayouts& BuildFixedFunctionUniformLayoutsMetal()
{
    // A function-local static: built on the first call, with concurrent first calls waiting for
    // it. The layouts do not depend on the key, as every generated program declares the full
    // uniform struct.
    static const FixedFunctionLayouts layouts{BuildLayout("ffpMtlVProgUniform", FixedFunctionVertexUniformTable),
                                              BuildLayout("ffpMtlFShaderUniform", FixedFunctionFragmentUniformTable)};
    return layouts;
}
} // namespace

// The reference stays valid until the statics are destroyed at process exit, so callers may keep
// it.
const ProgramParamLayout& FixedFunctionVertexLayoutMetal()
{
    return *BuildFixedFunctionUniformLayoutsMetal().vertex;
}

const ProgramParamLayout& FixedFunctionFragmentLayoutMetal()
{
    return *BuildFixedFunctionUniformLayoutsMetal().fragment;
}
