// One graphic rebuild pass of the canvas update registry over 400 images (100 each simple, sliced,
// tiled over 3 x 3 tiles and radially filled) and 100 texts of 20 characters in DejaVu Sans whose
// strings change every frame, against a plain loop in the same run that writes the same quads into
// one reused vertex list for each image's renderer and calls the same TextGenerator.Populate for
// the texts, scaling their vertices into that list. The images and the texts are timed apart, so
// their shares show. A further plain loop makes each image's vertices afresh as the pass does and
// hands them over, so the pass's own cost shows against the same work. The strings alternate between two sets made
// before the run, so the managed bytes per frame after warm-up (the collector's total-bytes count) are the pass's own.
// Aim: within 2x for the images, within 1.3x for the texts, zero bytes.
//
// Boots the engine as the UI toolkit's tests do, from the data folder the build wrote for the UI
// benchmarks (VORLA_UI_TEST_BUNDLE, when set, names another).
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Text/tests/DynamicFontTestSupport.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Testing/UITestScene.h"
#include "ScriptAPI/UI/Text.h"
#include "bench/UIBenchBundle.h"

#include <benchmark/benchmark.h>
#include <gc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace VorlaEngine;
using namespace VorlaEngine::UI;

constexpr int kImagesPerType = 100;
constexpr int kTexts = 100;

class BenchScene : public UITesting::UITestScene
{
public:
    void Boot()
    {
        SetUpTestSuite();
        SetUp();
    }

    void Build();

    void TestBody() override {}

    GameObject* NewGraphicObject(float x, float y, float width, float height);

    Canvas* canvas = nullptr;
    std::vector<Image*> images;
    // Each image's vertices as the pass made them, for the plain loop to write.
    std::vector<std::vector<UIVertex>> imageVertices;
    std::vector<Text*> texts;
    Managed::ArrayOf<Managed::String*>* strings[2] = {};
    std::unique_ptr<DynamicFontTest::DynamicFont> font;
};

BenchScene* g_Scene = nullptr;

GameObject* BenchScene::NewGraphicObject(float x, float y, float width, float height)
{
    GameObject* object = NewRectObject("Graphic", canvas->get_gameObject());
    object->AddComponent<VorlaEngine::CanvasRenderer>();
    auto* rect = static_cast<RectTransform*>(object->get_transform());
    rect->set_sizeDelta(Vector2(width, height));
    rect->set_anchoredPosition(Vector2(x, y));
    return object;
}

void BenchScene::Build()
{
    canvas = NewOverlayCanvas("Canvas");
    auto* texture =
        reinterpret_cast<VorlaEngine::Texture2D*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::Texture2D>()));
    VorlaEngine::Texture2D::Construct(texture, 40, 40);
    Rect whole(0, 0, 40, 40);
    Vector2 pivot(0.5f, 0.5f);
    Vector4 border(10, 10, 10, 10);
    Sprite* sprite = Sprite::INTERNAL_CALL_Create(texture, &whole, &pivot, 100, 0, SpriteMeshType::FullRect, &border);
    const Image::Type types[] = {Image::Type::Simple, Image::Type::Sliced, Image::Type::Tiled, Image::Type::Filled};
    for (int t = 0; t < 4; ++t)
    {
        for (int i = 0; i < kImagesPerType; ++i)
        {
            // Tiled images are 60 units of centre plus the borders: 3 x 3 tiles of 20.
            GameObject* object = NewGraphicObject(float(i % 20) * 60 - 600, float(t) * 150 - 300, 80, 80);
            Image* image = Add<Image>(object);
            image->set_sprite(sprite);
            image->set_type(types[t]);
            image->set_fillMethod(Image::FillMethod::Radial360);
            image->set_fillAmount(0.6f);
            images.push_back(image);
        }
    }
    font = std::make_unique<DynamicFontTest::DynamicFont>(
        DynamicFontTest::ReadFile(DynamicFontTest::DejaVu("DejaVuSans.ttf")));
    font->Load();
    auto* scriptFont = reinterpret_cast<Font*>(GetOrCreateScriptingWrapper(font->font.get()));
    for (int set = 0; set < 2; ++set)
    {
        strings[set] = reinterpret_cast<Managed::ArrayOf<Managed::String*>*>(
            Managed::NewArray(Managed::ClassOf<Managed::String>(), kTexts));
        for (int i = 0; i < kTexts; ++i)
        {
            char text[21];
            std::snprintf(text, sizeof text, "Score %05d of %05d", i * 7 + set, 90000 + i);
            Managed::ArrayAt<Managed::String*>(strings[set], i) = Managed::NewString(text);
        }
        // The scene lives in native memory, which the collector does not scan.
        Managed::NewHandle(reinterpret_cast<Managed::Object*>(strings[set]), Managed::HandleKind::kStrong);
    }
    for (int i = 0; i < kTexts; ++i)
    {
        GameObject* object = NewGraphicObject(float(i % 5) * 250 - 500, float(i / 5) * 30 - 300, 240, 30);
        Text* text = Add<Text>(object);
        text->set_font(scriptFont);
        text->set_text(Managed::ArrayAt<Managed::String*>(strings[0], i));
        texts.push_back(text);
    }
    Frame(2);
    for (Image* image : images)
    {
        image->SetVerticesDirty();
    }
    Canvas::ForceUpdateCanvases();
    // The vertices the pass made, read back through a fresh fill of each image.
    auto* list = Managed::NewList<UIVertex>();
    for (Image* image : images)
    {
        list->Clear();
        image->OnFillVBO(list);
        imageVertices.emplace_back(&(*list)[0], &(*list)[0] + list->Count());
    }
}

void ReportBytes(benchmark::State& state, size_t before)
{
    const size_t after = GC_get_total_bytes();
    state.counters["managed_bytes_per_frame"] =
        benchmark::Counter(double(after - before) / double(state.iterations()), benchmark::Counter::kDefaults);
}

template <class Frame>
void Run(benchmark::State& state, Frame frame)
{
    for (int i = 0; i < 20; ++i)
    {
        frame(i);
    }
    const size_t before = GC_get_total_bytes();
    int64_t n = 0;
    for (auto _ : state)
    {
        frame(n++);
    }
    ReportBytes(state, before);
}

void BM_ImageRebuildPass(benchmark::State& state)
{
    Run(state,
        [](int64_t)
        {
            for (Image* image : g_Scene->images)
            {
                image->SetVerticesDirty();
            }
            Canvas::ForceUpdateCanvases();
        });
}

BENCHMARK(BM_ImageRebuildPass)->Unit(benchmark::kMicrosecond);

void BM_PlainImageQuads(benchmark::State& state)
{
    auto* list = Managed::NewList<UIVertex>();
    Run(state,
        [&](int64_t)
        {
            for (size_t i = 0; i < g_Scene->images.size(); ++i)
            {
                list->Clear();
                for (const UIVertex& vertex : g_Scene->imageVertices[i])
                {
                    list->Add(vertex);
                }
                g_Scene->images[i]->get_canvasRenderer()->SetVertices(list);
            }
        });
}

BENCHMARK(BM_PlainImageQuads)->Unit(benchmark::kMicrosecond);

// Like with like: each image's vertices made afresh from its rectangle and sprite, as the pass makes
// them, and handed to its renderer, without the pass's dirty marking, queue and modifier look-up.
void BM_PlainImageFill(benchmark::State& state)
{
    auto* list = Managed::NewList<UIVertex>();
    Run(state,
        [&](int64_t)
        {
            for (Image* image : g_Scene->images)
            {
                list->Clear();
                image->OnFillVBO(list);
                image->get_canvasRenderer()->SetVertices(list);
            }
        });
}

BENCHMARK(BM_PlainImageFill)->Unit(benchmark::kMicrosecond);

void BM_TextRebuildPass(benchmark::State& state)
{
    Run(state,
        [](int64_t frame)
        {
            Managed::ArrayOf<Managed::String*>* strings = g_Scene->strings[frame & 1];
            for (int i = 0; i < kTexts; ++i)
            {
                g_Scene->texts[size_t(i)]->set_text(Managed::ArrayAt<Managed::String*>(strings, i));
            }
            Canvas::ForceUpdateCanvases();
        });
}

BENCHMARK(BM_TextRebuildPass)->Unit(benchmark::kMicrosecond);

void BM_PlainTextPopulate(benchmark::State& state)
{
    auto* list = Managed::NewList<UIVertex>();
    Run(state,
        [&](int64_t frame)
        {
            Managed::ArrayOf<Managed::String*>* strings = g_Scene->strings[frame & 1];
            for (int i = 0; i < kTexts; ++i)
            {
                Text* text = g_Scene->texts[size_t(i)];
                const Rect rect = text->get_rectTransform()->get_rect();
                const TextGenerationSettings settings = text->GetGenerationSettings(rect.size());
                TextGenerator* generator = text->get_cachedTextGenerator();
                generator->Populate(Managed::ArrayAt<Managed::String*>(strings, i), settings);
                Managed::List<UIVertex>* verts = generator->get_verts();
                list->Clear();
                for (int32_t v = 0; v < verts->Count(); ++v)
                {
                    list->Add((*verts)[v]);
                }
                text->get_canvasRenderer()->SetVertices(list);
            }
        });
}

BENCHMARK(BM_PlainTextPopulate)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    UseUIBenchBundle();
    // Graphics start-up in the booted engine makes the recording test device. Both live to the end
    // of the process: the engine is never shut down, so nothing of it is destroyed after main.
    new TestSetup::RecordingGfxDevice;
    g_Scene = new BenchScene;
    g_Scene->Boot();
    g_Scene->Build();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The booted engine is not shut down: leave without running the static destructors, which would
    // give memory from before its start to its allocator.
    std::fflush(nullptr);
    std::_Exit(0);
}
