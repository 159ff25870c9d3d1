/*
 * Supplies constructors, destructors and starting values for the parse tree's nodes. A state value
 * pairs a number with a property id, where -1 marks a plain number. The default pass state is
 * built from such pairs, and its fog range, density and colour are tied to named properties
 * instead.
 */
#include "Runtime/Shaders/ParserShader.h"

#include "Runtime/Shaders/Properties/FastPropertyName.h"

namespace Prismark
{
namespace
{
ValuePair Literal(float value)
{
    return ValuePair{value, -1};
}

ColorValue OpaqueBlack()
{
    // The last member is the id for the colour as a whole, separate from the ids inside its four
    // components.
    return ColorValue{Literal(0), Literal(0), Literal(0), Literal(1), -1};
}

ParserStencilBlock AlwaysKeep()
{
    return ParserStencilBlock{Literal(0), Literal(0), Literal(0), Literal(8)};
}

ValuePair FromProperty(const char* name)
{
    return ValuePair{0.0f, FastPropertyName(name).index};
}
} // namespace

void ParserChannelBindings::Reset()
{
    for (int32_t& channel : channels)
    {
        // Unbound is -1 because 0 is a real source channel.
        channel = -1;
    }
    targetMask = 0;
    sourceMask = 0;
}

void InitializeDefaultPassState(ParserShaderState& state)
{
    // Starting from a fresh object keeps a reused state from carrying old values into fields not
    // set below.
    state = ParserShaderState();
    state.depthFunc = Literal(4);
    state.depthWrite = Literal(1);
    state.cull = Literal(2);
    state.srcBlend = Literal(1);
    state.destBlend = Literal(0);
    state.srcBlendAlpha = Literal(1);
    state.destBlendAlpha = Literal(0);
    state.colorMask = Literal(15);
    state.constantColor = OpaqueBlack();
    state.diffuse = OpaqueBlack();
    state.ambient = OpaqueBlack();
    state.specular = OpaqueBlack();
    state.emission = OpaqueBlack();
    state.stencil = AlwaysKeep();
    state.stencilFront = AlwaysKeep();
    state.stencilBack = AlwaysKeep();
    state.stencilReadMask = Literal(255);
    state.stencilWriteMask = Literal(255);
    state.stencilRef = Literal(0);
    state.fogStart = FromProperty("vorla_FogStart");
    state.fogEnd = FromProperty("vorla_FogEnd");
    state.fogDensity = FromProperty("vorla_FogDensity");
    state.fogColor = ColorValue{};
    // The id has to follow the whole-value assignment, which would overwrite it.
    state.fogColor.propertyId = FastPropertyName("vorla_FogColor").index;
    state.fogMode = -1;
    state.programNumber = -1;
    state.colorMaterialMode = 0;
}

ParserSubProgram::ParserSubProgram()
{
    // Reserving only sets capacity; the lists stay empty and can grow past these counts.
    vectorParams.reserve(8);
    matrixParams.reserve(4);
    textureParams.reserve(4);
}

ParserBasePass::~ParserBasePass() = default;

ParserPass::ParserPass(const ParserShaderState& from)
    : ParserBasePass(kParserPassNormal)
    , state(from)
{
}

ParserPass::~ParserPass() = default;

ParserGrabPass::ParserGrabPass()
    : ParserBasePass(kParserPassGrab)
{
}

ParserGrabPass::~ParserGrabPass() = default;

ParserUsePass::ParserUsePass(const char* name)
    : ParserBasePass(kParserPassUse)
    , passName(name)
{
}

ParserUsePass::~ParserUsePass() = default;

void DestroyParserShader(ParserShader* shader)
{
    delete shader;
}
} // namespace Prismark
