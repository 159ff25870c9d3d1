#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Color.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace VorlaEngine
{
class Texture2D;
}

namespace Game
{
// One slice of target rows, [start, end).
struct ThreadData
{
    int32_t start = 0;
    int32_t end = 0;

    ThreadData() = default;

    ThreadData(int32_t s, int32_t e)
        : start(s)
        , end(e)
    {
    }

    bool operator==(const ThreadData&) const = default;
};

// Resizes a texture in place on the processor, bilinear or nearest-point, one row slice per
// processor core. The working state is static, so one scaling runs at a time, always called from the
// main thread; the workers only read the source pixels and write their own rows of the target, and
// only the calling thread touches the engine texture. The calling thread joins every worker before
// the result is used.
struct TextureScale
{
    // The source pixels, read by every worker; pixel (x, y) at y x w + x, y from the bottom row.
    static Managed::ArrayOf<VorlaEngine::Color>* texColors;
    // newWidth x newHeight target pixels; each worker writes only its own rows.
    static Managed::ArrayOf<VorlaEngine::Color>* newColors;
    // Source width, and source distance per target pixel across and down.
    static int32_t w;
    static float ratioX;
    static float ratioY;
    // Target width.
    static int32_t w2;
    // Slices finished by the last scaling; read only after the workers are joined.
    static std::atomic<int32_t> finishCount;

    static void Point(VorlaEngine::Texture2D* tex, int32_t newWidth, int32_t newHeight);
    static void Bilinear(VorlaEngine::Texture2D* tex, int32_t newWidth, int32_t newHeight);
    // Target sizes below 1, an empty source or a target too large to hold are refused with a
    // report, and the texture is left as it was.
    static void ThreadedScale(VorlaEngine::Texture2D* tex, int32_t newWidth, int32_t newHeight, bool useBilinear);

    // The slices of newHeight rows over the processors: never more slices than rows, the last one
    // taking the remainder rows. The calling thread runs the last slice, a worker each other one.
    static std::vector<ThreadData> Slices(int32_t processors, int32_t newHeight);

    // Sets the statics for scaling `pixels`, rows of `width`, to newWidth x newHeight, with a new
    // target array. Sizes of at least 1 and pixels a whole number of rows are the caller's to check.
    static void PrepareScale(Managed::ArrayOf<VorlaEngine::Color>* pixels, int32_t width, int32_t newWidth,
                             int32_t newHeight, bool useBilinear);
    // Fills newColors from texColors with the statics set: the slices of newHeight rows over that many
    // processors, every worker joined before it returns. A small target's slices all run on the
    // calling thread.
    static void ScaleRows(int32_t newHeight, bool useBilinear, int32_t processors);

    // The row bodies over the statics above; neighbours are clamped to the source, so any source of
    // at least one pixel is read safely.
    static void BilinearScale(ThreadData* obj);
    static void PointScale(ThreadData* obj);

    // c1 + (c2 - c1) x value on every channel, alpha included; value is not clamped.
    static VorlaEngine::Color ColorLerpUnclamped(const VorlaEngine::Color& c1, const VorlaEngine::Color& c2,
                                                 float value);
};
} // namespace Game
