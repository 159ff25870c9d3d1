// The text mesh generator cache as the immediate-mode GUI meets it every frame: a hit on a
// 100-character label that sits last among 500 cached generators (the search is linear), against
// laying out and meshing the same label afresh (its glyphs already in the font's texture). DejaVu
// Sans at size 16 on the recording test device. Aim: the hit at least 20 times faster.
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/SystemFonts.h"
#include "Runtime/Text/TextMeshGenerator.h"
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
using TextRenderingPrivate::TextMeshGenerator;

// Counts the label too: 499 other texts and then the label.
constexpr int kCachedCount = 500;
constexpr ColorRGBA32 kLabelColor(255, 255, 255, 255);

struct GeneratorBenchSetup
{
    GeneratorBenchSetup()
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
        texture = static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemBaseObject));
        font = static_cast<Font*>(CreateObjectByClassID(Font::kClassID, 0, kMemBaseObject));
        std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        TextRenderingPrivate::FontFields& fields = font->GetWritableFields();
        fields.m_FontData.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        fields.m_ConvertCase = -2;
        fields.m_FontSize = 16;
        fields.m_FontNames.emplace_back("DejaVu Sans");
        fields.m_Texture = PPtr<Texture>(texture->GetInstanceID());
        // Comes after the fields are filled, because the font sets itself up from the data, size
        // and texture they hold.
        font->AfterLoad(0);
        const std::u16string words = u"The quick brown fox jumps over the lazy dog; ";
        // The phrase has 45 characters, so three rounds give 135, which are then cut to 100.
        while (label.size() < 100)
        {
            label += words;
        }
        label.resize(100);
        for (int i = 0; i < kCachedCount - 1; ++i)
        {
            // The letter and the number of dots together differ for each i: 0 gives "Item A.", 26
            // gives "Item A.." and 498 gives an E with 20 dots. A repeated text would be a hit and
            // leave the cache short of 500.
            const std::u16string other =
                u"Item " + std::u16string(1, char16_t(u'A' + i % 26)) + std::u16string(size_t(i / 26 + 1), u'.');
            Get(other);
        }
        // Requested last, so that it ends up behind the others, and so that its glyphs are in the
        // texture before either benchmark starts timing.
        Get(label);
    }

    // Everything but the text is fixed here, so asking again for the same text repeats the whole
    // set of arguments and can be a hit.
    TextMeshGenerator* Get(const std::u16string& text)
    {
        return TextRenderingPrivate::GetTextMeshGenerator(text.data(), int32_t(text.size()), font, 0, 0, true, true,
                                                          kLabelColor, 0, 300.0f, 4.0f, 1.0f, 0);
    }

    ScopedGfxDeviceCaps caps;
    std::unique_ptr<ScopedCurrentTestDevice> device;
    Texture2D* texture = nullptr;
    Font* font = nullptr;
    std::u16string label;
};

GeneratorBenchSetup& Setup()
{
    // Both benchmarks share this one setup, built by whichever runs first.
    static GeneratorBenchSetup setup;
    return setup;
}

void BM_CacheHitAmong500(benchmark::State& state)
{
    GeneratorBenchSetup& setup = Setup();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(setup.Get(setup.label));
    }
    // Shows how many generators the search had to deal with; a figure other than 500 means the
    // timing isn't for the intended cache size.
    state.counters["cached"] = double(TextRenderingPrivate::GetTextMeshGeneratorCount());
}

void BM_LayOutAndMeshAfresh(benchmark::State& state)
{
    GeneratorBenchSetup& setup = Setup();
    // Repeats the values that Get passes, so both benchmarks work on the same layout; change one
    // and the other must follow.
    TextMeshGenerator::Settings settings;
    settings.font = setup.font->GetInstanceID();
    settings.richText = true;
    settings.pixelCorrect = true;
    settings.color = kLabelColor;
    settings.wrapWidth = 300.0f;
    settings.tabSize = 4.0f;
    for (auto _ : state)
    {
        // Constructs the generator directly instead of going through GetTextMeshGenerator, so each
        // pass lays out and meshes the text again.
        TextMeshGenerator generator(setup.label.data(), int32_t(setup.label.size()), settings);
        generator.Generate();
        benchmark::DoNotOptimize(generator.GetMesh());
    }
}
} // namespace

BENCHMARK(BM_CacheHitAmong500);
BENCHMARK(BM_LayOutAndMeshAfresh);

BENCHMARK_MAIN();
