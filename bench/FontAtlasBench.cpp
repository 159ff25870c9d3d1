// Font::CacheFontForText of 1,000 glyphs new to a dynamic font over DejaVu Sans at size 16, on the
// recording test device (the direct sub-rectangle upload path), against FreeType finding, loading
// and rendering the same 1,000 glyphs alone through Font::RenderGlyph. Each iteration starts from a
// fresh font; the cached run is measured from its 256 x 256 texture (growth and rebuilds included)
// and into a texture grown beforehand. Aim: packing and upload add at most 50 % to the rendering
// alone.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/SystemFonts.h"
#include "Runtime/Textures/Texture2D.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
using TextRenderingPrivate::Font;

constexpr int kGlyphCount = 1000;

struct FontBenchSetup
{
    FontBenchSetup()
    {
        FileSystem::Create();
        RunInitCallbacks();
        StartEngineClasses();
        ResolveManagerClassIDs();
        SetConsoleHook([](int, const char*, va_list) { return true; });
        TextRenderingPrivate::SetSystemFontFolders({});
        device = std::make_unique<ScopedCurrentTestDevice>();
        device->Get().SetCallLogging(false);
        caps.Get().maxTextureSize = 4096;
        caps.Get().fontTexturesUsePixelCopy = 0;
        std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        // The first 1,000 code points from '!' on that DejaVu Sans has glyphs for.
        Font* probe = MakeFont(nullptr);
        for (char16_t c = 0x21; text.size() < size_t(kGlyphCount) && c < 0xD000; ++c)
        {
            TextRenderingPrivate::RenderedGlyph glyph;
            if (probe->RenderGlyph(c, 16, 0, glyph))
            {
                text.push_back(c);
            }
        }
        DeleteObjectNow(probe);
    }

    // A fresh dynamic font with the DejaVu data, after its load step; a texture of its own when
    // `texture` is given.
    Font* MakeFont(Texture2D* texture)
    {
        auto* font = static_cast<Font*>(CreateObjectByClassID(Font::kClassID, 0, kMemBaseObject));
        TextRenderingPrivate::FontFields& fields = font->GetWritableFields();
        fields.m_ConvertCase = -2;
        fields.m_FontSize = 16;
        fields.m_FontData.assign(data.begin(), data.end());
        fields.m_FontNames.emplace_back("DejaVu Sans");
        if (texture != nullptr)
        {
            fields.m_Texture = PPtr<Texture>(texture->GetInstanceID());
        }
        font->AfterLoad(0);
        return font;
    }

    ScopedGfxDeviceCaps caps;
    std::unique_ptr<ScopedCurrentTestDevice> device;
    std::vector<char> data;
    std::u16string text;
};

FontBenchSetup& Setup()
{
    static FontBenchSetup setup;
    return setup;
}

// Argument 0: from the fresh 256 x 256 texture, which grows twice and rebuilds on the way (every
// rebuild clears the texture and places the glyphs in use again, from the bitmaps rendered earlier
// in the call); 1: into a texture already grown to 512 x 512 (untimed), so the figure is the
// rendering plus packing and upload alone.
void BM_CacheFontForTextNewGlyphs(benchmark::State& state)
{
    FontBenchSetup& setup = Setup();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto* texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemBaseObject));
        Font* font = setup.MakeFont(texture);
        if (state.range(0) == 1)
        {
            font->GrowTexture(16);
            font->GrowTexture(16);
            font->ResetCachedTexture();
        }
        state.ResumeTiming();
        const bool cached = font->CacheFontForText(setup.text.data(), int32_t(setup.text.size()), 0, 0, nullptr, 0);
        benchmark::DoNotOptimize(cached);
        state.PauseTiming();
        state.counters["texture_height"] = double(font->GetPacker().textureHeight);
        DeleteObjectNow(font);
        DeleteObjectNow(texture);
        state.ResumeTiming();
    }
    state.counters["glyphs"] = double(setup.text.size());
}

void BM_RenderGlyphsAlone(benchmark::State& state)
{
    FontBenchSetup& setup = Setup();
    for (auto _ : state)
    {
        state.PauseTiming();
        Font* font = setup.MakeFont(nullptr);
        state.ResumeTiming();
        for (char16_t c : setup.text)
        {
            TextRenderingPrivate::RenderedGlyph glyph;
            benchmark::DoNotOptimize(font->RenderGlyph(c, 16, 0, glyph));
            benchmark::DoNotOptimize(glyph.pixels);
        }
        state.PauseTiming();
        DeleteObjectNow(font);
        state.ResumeTiming();
    }
    state.counters["glyphs"] = double(setup.text.size());
}
} // namespace

BENCHMARK(BM_CacheFontForTextNewGlyphs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderGlyphsAlone)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
