/*
 * Translates the engine's compare, blend and stencil numbers into GL values by table position and
 * tells whether a set of blend factors changes the source colour. The tables must keep the order
 * of the engine's enumerations, since the number itself is the index.
 */
#include "Runtime/GfxDevice/OpenGLES/GlesStateCache.h"

#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"

GlesStateCache* gGlesStateCache = nullptr;

namespace
{
constexpr uint16_t kUnsupportedGLValue = 0xFFFF;

// Both 0 and 8 give GL_ALWAYS.
constexpr uint16_t kGLCompareFunctions[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                            GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
constexpr uint16_t kGLBlendFactors[] = {GL_ZERO,
                                        GL_ONE,
                                        GL_DST_COLOR,
                                        GL_SRC_COLOR,
                                        GL_ONE_MINUS_DST_COLOR,
                                        GL_SRC_ALPHA,
                                        GL_ONE_MINUS_SRC_COLOR,
                                        GL_DST_ALPHA,
                                        GL_ONE_MINUS_DST_ALPHA,
                                        GL_SRC_ALPHA_SATURATE,
                                        GL_ONE_MINUS_SRC_ALPHA};
constexpr uint16_t kGLBlendOps[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
constexpr uint16_t kGLStencilOps[] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                      GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};

// The sign is tested before the cast, as a negative index would turn into a huge size_t. In the
// 11-entry blend factor table 10 gives GL_ONE_MINUS_SRC_ALPHA, while 11 and -1 give 0xFFFF.
template <size_t N>
uint16_t LookupGLValue(const uint16_t (&table)[N], int32_t index)
{
    return index >= 0 && size_t(index) < N ? table[index] : kUnsupportedGLValue;
}
} // namespace

bool DeviceBlendStateGLES::Blends() const
{
    // Under GL_FUNC_ADD these factors give source * 1 + destination * 0, which is the source
    // unchanged.
    return !(srcColor == GL_ONE && dstColor == GL_ZERO && srcAlpha == GL_ONE && dstAlpha == GL_ZERO);
}

uint16_t GetGLCompareFunction(int32_t function)
{
    return LookupGLValue(kGLCompareFunctions, function);
}

uint16_t GetGLBlendFactor(int32_t factor)
{
    return LookupGLValue(kGLBlendFactors, factor);
}

uint16_t GetGLBlendOp(int32_t op)
{
    return LookupGLValue(kGLBlendOps, op);
}

uint16_t GetGLStencilOp(int32_t op)
{
    return LookupGLValue(kGLStencilOps, op);
}
