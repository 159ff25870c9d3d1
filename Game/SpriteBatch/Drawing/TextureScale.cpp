/*
 * Resizes a texture by computing new pixels on the processor and writing them back. ThreadedScale
 * checks the request and reads the pixels, PrepareScale turns the sizes into shared statics,
 * ScaleRows cuts the target into row slices and runs a row body on each, and then the texture is
 * resized and filled. The row bodies take just their slice as argument and find the rest in the
 * statics, so PrepareScale has to come before ScaleRows, and the statics must not change until the
 * workers are joined.
 */
#include "Game/SpriteBatch/Drawing/TextureScale.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/Core/Threads/Thread.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/SystemInfo.h"
#include "ScriptAPI/Engine/Texture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace Game
{
using VorlaEngine::Color;

Managed::ArrayOf<Color>* TextureScale::texColors = nullptr;
Managed::ArrayOf<Color>* TextureScale::newColors = nullptr;
int32_t TextureScale::w = 0;
float TextureScale::ratioX = 0.0f;
float TextureScale::ratioY = 0.0f;
int32_t TextureScale::w2 = 0;
// Atomic because slices on several threads add to it; the wait for the workers rests on joining
// them, not on this count.
std::atomic<int32_t> TextureScale::finishCount{0};

namespace
{
// The largest target side scaled; a larger one is refused before its pixels are allocated.
constexpr int32_t kMaxTargetSide = 8192;

// Below this many target pixels every slice runs on the calling thread: starting and joining a
// worker costs more than the rows it would take.
constexpr int64_t kThreadedTargetPixels = 256 * 256;

void Refuse(const std::string& why)
{
    VorlaEngine::Debug::LogWarning(Managed::NewString("TextureScale: " + why + "; the texture is left as it was"));
}

// Rows of the source, derived from the pixels the workers read, so a clamp never trusts a size the
// pixels do not have.
int32_t SourceRows()
{
    return TextureScale::w > 0 ? TextureScale::texColors->Length() / TextureScale::w : 0;
}

void* BilinearEntry(void* slice)
{
    TextureScale::BilinearScale(static_cast<ThreadData*>(slice));
    return nullptr;
}

void* PointEntry(void* slice)
{
    TextureScale::PointScale(static_cast<ThreadData*>(slice));
    return nullptr;
}
} // namespace

void TextureScale::Point(VorlaEngine::Texture2D* tex, int32_t newWidth, int32_t newHeight)
{
    ThreadedScale(tex, newWidth, newHeight, false);
}

void TextureScale::Bilinear(VorlaEngine::Texture2D* tex, int32_t newWidth, int32_t newHeight)
{
    ThreadedScale(tex, newWidth, newHeight, true);
}

std::vector<ThreadData> TextureScale::Slices(int32_t processors, int32_t newHeight)
{
    std::vector<ThreadData> slices;
    if (newHeight < 1)
    {
        return slices;
    }
    // No slice may be empty, so there are at most as many as rows: 8 processors and 3 rows give 3
    // slices of one row each.
    const int32_t cores = std::min(processors, newHeight);
    if (cores <= 1)
    {
        slices.emplace_back(0, newHeight);
        return slices;
    }
    // Rounds down, and the last slice runs to newHeight to pick up the rest: 10 rows over 4
    // processors give [0, 2), [2, 4), [4, 6) and [6, 10).
    const int32_t slice = newHeight / cores;
    for (int32_t i = 0; i < cores - 1; ++i)
    {
        slices.emplace_back(i * slice, i * slice + slice);
    }
    slices.emplace_back((cores - 1) * slice, newHeight);
    return slices;
}

void TextureScale::PrepareScale(Managed::ArrayOf<Color>* pixels, int32_t width, int32_t newWidth, int32_t newHeight,
                                bool useBilinear)
{
    const int32_t height = pixels->Length() / width;
    texColors = pixels;
    // The product is taken in 32 bits; ThreadedScale's limit of 8192 a side keeps it to at most
    // 67108864.
    newColors =
        reinterpret_cast<Managed::ArrayOf<Color>*>(Managed::NewArray(Managed::ClassOf<Color>(), newWidth * newHeight));
    if (useBilinear)
    {
        // Spreads the target over the width - 1 gaps between source columns: 4 columns to 8 give 3
        // / 8 = 0.375, so x = 7 reads at 2.625. For a source one column wide the inner
        // floating-point division by zero yields infinity and the ratio becomes 0, so every x
        // reads column 0.
        ratioX = 1.0f / (float(newWidth) / float(width - 1));
        ratioY = 1.0f / (float(newHeight) / float(height - 1));
    }
    else
    {
        // Here whole pixels are spread instead of gaps: 4 columns to 8 give 0.5, so x = 7 lands on
        // 3.5 and reads column 3.
        ratioX = float(width) / float(newWidth);
        ratioY = float(height) / float(newHeight);
    }
    w = width;
    w2 = newWidth;
}

void TextureScale::ScaleRows(int32_t newHeight, bool useBilinear, int32_t processors)
{
    finishCount = 0;
    // Workers get pointers into this vector, so it must not grow or be destroyed until they are
    // joined.
    std::vector<ThreadData> slices = Slices(processors, newHeight);
    if (slices.empty())
    {
        return;
    }
    Thread::EntryFunction entry = useBilinear ? &BilinearEntry : &PointEntry;
    // Widened to 64 bits before multiplying. A target of 255 x 256 stays on this thread; one of
    // 256 x 256 is no longer below the limit and may use workers.
    if (int64_t(newHeight) * w2 < kThreadedTargetPixels)
    {
        for (ThreadData& slice : slices)
        {
            entry(&slice);
        }
        return;
    }
    std::vector<std::unique_ptr<Thread>> workers;
    for (size_t i = 0; i + 1 < slices.size(); ++i)
    {
        auto worker = std::make_unique<Thread>();
        worker->SetName("TextureScale");
        if (worker->Run(entry, &slices[i]))
        {
            workers.push_back(std::move(worker));
        }
        else
        {
            // No thread to be had: the calling thread does that slice as well.
            entry(&slices[i]);
        }
    }
    // Run before the joins, so the calling thread works alongside the workers instead of waiting
    // idle; with a single slice the loop above starts none and this call does everything.
    entry(&slices.back());
    for (const std::unique_ptr<Thread>& worker : workers)
    {
        worker->WaitForExit(false);
    }
}

void TextureScale::ThreadedScale(VorlaEngine::Texture2D* tex, int32_t newWidth, int32_t newHeight, bool useBilinear)
{
    if (tex == nullptr)
    {
        Refuse("no texture to scale");
        return;
    }
    if (newWidth < 1 || newHeight < 1 || newWidth > kMaxTargetSide || newHeight > kMaxTargetSide)
    {
        Refuse("target size " + std::to_string(newWidth) + " x " + std::to_string(newHeight) + " is not from 1 to " +
               std::to_string(kMaxTargetSide));
        return;
    }
    const int32_t width = tex->get_width();
    const int32_t height = tex->get_height();
    Managed::ArrayOf<Color>* pixels = width > 0 && height > 0 ? tex->GetPixels() : nullptr;
    // The product is taken in 64 bits so that it cannot overflow. Equality also guarantees whole
    // rows, which PrepareScale relies on when it divides the length by the width.
    if (pixels == nullptr || pixels->Length() < 1 || int64_t(pixels->Length()) != int64_t(width) * height)
    {
        Refuse("the source of " + std::to_string(width) + " x " + std::to_string(height) + " has no pixels to read");
        return;
    }

    PrepareScale(pixels, width, newWidth, newHeight, useBilinear);
    ScaleRows(newHeight, useBilinear, VorlaEngine::SystemInfo::get_processorCount());

    // Resizing comes after the scaling, so that a refusal up to here leaves the texture untouched,
    // and before SetPixels, because newColors has the target's size.
    if (!tex->Resize(newWidth, newHeight))
    {
        Refuse("the texture could not take " + std::to_string(newWidth) + " x " + std::to_string(newHeight));
        return;
    }
    tex->SetPixels(newColors);
    tex->Apply();
}

Color TextureScale::ColorLerpUnclamped(const Color& c1, const Color& c2, float value)
{
    return Color(c1.r + (c2.r - c1.r) * value, c1.g + (c2.g - c1.g) * value, c1.b + (c2.b - c1.b) * value,
                 c1.a + (c2.a - c1.a) * value);
}

void TextureScale::BilinearScale(ThreadData* obj)
{
    const int32_t lastColumn = w - 1;
    const int32_t lastRow = SourceRows() - 1;
    Color* source = texColors->Elements();
    Color* target = newColors->Elements();
    for (int32_t y = obj->start; y < obj->end; ++y)
    {
        const float sourceY = float(y) * ratioY;
        const int32_t yFloor = std::min(int32_t(std::floor(sourceY)), lastRow);
        const int32_t y1 = yFloor * w;
        // On the last row the neighbour is the row itself, so a source one row high blends row 0
        // with row 0 instead of reading past the array.
        const int32_t y2 = std::min(yFloor + 1, lastRow) * w;
        const float yLerp = sourceY - float(yFloor);
        const int32_t yw = y * w2;
        for (int32_t x = 0; x < w2; ++x)
        {
            const float sourceX = float(x) * ratioX;
            const int32_t xFloor = std::min(int32_t(std::floor(sourceX)), lastColumn);
            const int32_t xNext = std::min(xFloor + 1, lastColumn);
            const float xLerp = sourceX - float(xFloor);
            // Blends along the two rows first and then between them: with xLerp 0.625, channel
            // values 0 and 1 give a top of 0.625; a bottom of 0.125 and yLerp 0.5 then give 0.375.
            const Color top = ColorLerpUnclamped(source[y1 + xFloor], source[y1 + xNext], xLerp);
            const Color bottom = ColorLerpUnclamped(source[y2 + xFloor], source[y2 + xNext], xLerp);
            target[yw + x] = ColorLerpUnclamped(top, bottom, yLerp);
        }
    }
    finishCount.fetch_add(1);
}

void TextureScale::PointScale(ThreadData* obj)
{
    const int32_t lastRow = SourceRows() - 1;
    Color* source = texColors->Elements();
    Color* target = newColors->Elements();
    for (int32_t y = obj->start; y < obj->end; ++y)
    {
        // Truncated to a whole row before the multiplication, so thisY is the index of a row's
        // first pixel: row 3 of a source 4 wide starts at 12, and with ratioX 0.5, x = 7 gives
        // 15.5, read as pixel 15.
        const int32_t thisY = std::min(int32_t(ratioY * float(y)), lastRow) * w;
        const int32_t yw = y * w2;
        for (int32_t x = 0; x < w2; ++x)
        {
            // The sum is taken in single precision; on a large source its rounding may step past the
            // row's end, so the index is kept inside the row.
            const int32_t index = int32_t(float(thisY) + ratioX * float(x));
            target[yw + x] = source[std::clamp(index, thisY, thisY + w - 1)];
        }
    }
    finishCount.fetch_add(1);
}

namespace
{
using T = TextureScale;

Managed::Class* const s_ThreadData = Managed::ClassBuilder<ThreadData>(kGameImage, "Game", "ThreadData")
                                         .Field<&ThreadData::start>("start")
                                         .Field<&ThreadData::end>("end")
                                         .Register();

Managed::Class* const s_TextureScale = Managed::ClassBuilder<T>(kGameImage, "Game", "TextureScale")
                                           .StaticClass()
                                           .StaticField<Managed::ArrayOf<Color>*>("texColors", &T::texColors)
                                           .StaticField<Managed::ArrayOf<Color>*>("newColors", &T::newColors)
                                           .StaticField<int32_t>("w", &T::w)
                                           .StaticField<float>("ratioX", &T::ratioX)
                                           .StaticField<float>("ratioY", &T::ratioY)
                                           .StaticField<int32_t>("w2", &T::w2)
                                           .Method<&T::Point>("Point")
                                           .Method<&T::Bilinear>("Bilinear")
                                           .Method<&T::ThreadedScale>("ThreadedScale")
                                           .Method<&T::ColorLerpUnclamped>("ColorLerpUnclamped")
                                           .Register();
} // namespace
} // namespace Game
