// The text layout pass with rich text on, over arbitrary UTF-16 text and settings, with a static
// font of fixed metrics.
//
// Input: wrap width, height limit, scale and line spacing as four floats' bits (NaN and infinities
// included), a 16-bit font size, one byte of alignment, one of tab size, one of flags (bit 0 pixel
// correct, bit 1 generate out of bounds), then the text as little-endian 16-bit units in an
// allocation of exactly its length. The pass may write at most (length + 1) x 4 vertices, and
// every index of every material's list must name a written vertex.
#include "FuzzInput.h"
#include "FuzzRecordStream.h"
#include "Runtime/Text/TextLayoutPass.h"
#include "Runtime/Text/tests/LayoutTestFont.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
TextRenderingPrivate::Font* g_Font = nullptr;

float FloatFromBits(uint32_t bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    g_Font = LayoutTest::MakeFixedFont().release();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const float wrap = FloatFromBits(input.Read(4));
    const float height = FloatFromBits(input.Read(4));
    const float scale = FloatFromBits(input.Read(4));
    const float lineSpacing = FloatFromBits(input.Read(4));
    const int32_t fontSize = int16_t(input.Read(2));
    const int32_t alignment = int32_t(input.Read(1)) % 5;
    const int32_t tabSize = int32_t(input.Read(1)) % 9;
    const uint32_t flags = input.Read(1);
    size_t rest = 0;
    const uint8_t* bytes = input.Rest(rest);
    const size_t units = std::min<size_t>(rest / 2, 20000);
    std::unique_ptr<char16_t[]> text(new char16_t[units == 0 ? 1 : units]);
    for (size_t i = 0; i < units; ++i)
    {
        text[i] = char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
    dynamic_array<UIVertex> vertices;
    TextRenderingPrivate::TextLayoutPass pass(text.get(), int32_t(units), *g_Font, 0xFFFFFFFFu, fontSize,
                                              {wrap, height}, true, 0, lineSpacing, scale, alignment, tabSize,
                                              {(flags & 1) != 0, (flags & 2) != 0}, vertices);
    pass.Prepare();
    pass.Run();
    const size_t count = pass.GetVertexCount();
    if (count > (size_t(pass.GetLength()) + 1) * 4 || vertices.size() != count)
    {
        std::abort();
    }
    for (int32_t material = 0; material < TextRenderingPrivate::TextLayoutPass::kMaxMaterials; ++material)
    {
        for (uint16_t index : pass.GetIndexList(material))
        {
            if (index >= count)
            {
                std::abort();
            }
        }
    }
    pass.GetBlockRect();
    return 0;
}
