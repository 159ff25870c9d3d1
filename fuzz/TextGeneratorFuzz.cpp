// The native text generator behind the script-side TextGenerator, over arbitrary UTF-8 text and
// settings (rich text included), with a static font of fixed metrics. Script texts come from level
// files, downloads and typed input.
//
// Input: extents x and y, pivot x and y and line spacing as five floats' bits (NaN and infinities
// included), font size, best-fit minimum and maximum as 16-bit values, one byte of anchor (any value),
// one of flags (bit 0 rich text, bit 1 best fit, bit 2 vertical overflow, bit 3 horizontal overflow,
// bit 4 update bounds, bit 5 generate out of bounds), then the text's bytes. Every output count must
// match its array, and no character past the layout's limit may appear.
#include "FuzzInput.h"
#include "FuzzRecordStream.h"
#include "Runtime/Text/NativeTextGenerator.h"
#include "Runtime/Text/TextLayoutPass.h"
#include "Runtime/Text/tests/LayoutTestFont.h"

#include <algorithm>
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
    TextRenderingPrivate::TextGenerationRequest request;
    request.font = g_Font;
    request.extents.x = FloatFromBits(input.Read(4));
    request.extents.y = FloatFromBits(input.Read(4));
    request.pivot.x = FloatFromBits(input.Read(4));
    request.pivot.y = FloatFromBits(input.Read(4));
    request.lineSpacing = FloatFromBits(input.Read(4));
    request.fontSize = int16_t(input.Read(2));
    request.minSize = int16_t(input.Read(2));
    request.maxSize = int16_t(input.Read(2));
    request.anchor = int32_t(int8_t(input.Read(1)));
    const uint32_t flags = input.Read(1);
    request.richText = (flags & 1) != 0;
    request.bestFit = (flags & 2) != 0;
    request.verticalOverflow = (flags & 4) != 0 ? 1 : 0;
    request.horizontalOverflow = (flags & 8) != 0 ? 1 : 0;
    request.updateBounds = (flags & 16) != 0;
    request.generateOutOfBounds = (flags & 32) != 0;
    size_t rest = 0;
    const uint8_t* bytes = input.Rest(rest);
    // Best fit lays the text out up to some 18 times; a bounded text keeps each input quick.
    const int32_t length = int32_t(std::min<size_t>(rest, 4000));
    // An allocation of exactly the text, so any read past it is caught.
    std::unique_ptr<char[]> text(new char[length == 0 ? 1 : size_t(length)]);
    std::memcpy(text.get(), bytes, size_t(length));

    TextRenderingPrivate::NativeTextGenerator generator;
    if (!generator.Populate(text.get(), length, request) || !generator.IsValid())
    {
        std::abort();
    }
    const size_t vertices = generator.GetVertices().size();
    if (size_t(generator.GetVertexCount()) != vertices ||
        vertices > size_t(TextRenderingPrivate::TextLayoutPass::kMaxLength) * 4 + 4 ||
        generator.GetCharacters().size() > size_t(TextRenderingPrivate::TextLayoutPass::kMaxLength) + 1)
    {
        std::abort();
    }
    for (const TextRenderingPrivate::UILineInfo& line : generator.GetLines())
    {
        if (line.startCharIdx < 0 || size_t(line.startCharIdx) >= generator.GetCharacters().size())
        {
            std::abort();
        }
    }
    return 0;
}
