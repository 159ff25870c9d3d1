/*
 * Holds at most one pending capture request and turns it into a PNG file. A request stores a path,
 * a size factor and the number of flat frames it may pass over. The capture call reads the screen
 * back as RGBA, either directly or as n x n interleaved passes, and hands the pixels to a single
 * writer thread. The request state has no lock, so requests and captures belong on one thread; the
 * writer touches only the job it was given.
 */
#include "Runtime/Player/ScreenCapture.h"

#include "Runtime/Core/Containers/EngineString.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Textures/Image/ImageCoding.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace
{
// A heap copy made by strdup and released with free; it is non-null exactly while a request is
// pending.
char* g_CapturePath = nullptr;
int32_t g_CaptureFactor = 1;
// Flat frames the pending capture may still pass over.
int32_t g_FlatFramesLeft = 0;
ScreenCaptureHooks g_CaptureHooks;

struct ScreenCaptureJob
{
    std::string path;
    std::unique_ptr<PixelBuffer> image;
};

Thread& CaptureWriterThread()
{
    // Created on first use and shared by all captures, so joining it is enough to know that the
    // previous file is finished.
    static Thread thread;
    return thread;
}

void ClearCaptureRequest()
{
    // free accepts null, so this also works with nothing pending.
    std::free(g_CapturePath);
    g_CapturePath = nullptr;
    g_CaptureFactor = 1;
    g_FlatFramesLeft = 0;
}

// Near enough one colour all over that nothing shows: the start of a fade from black, with its faint
// grain, counts as flat. The alpha channel, which the written picture drops, is not compared.
bool IsFlat(const PixelBuffer& image)
{
    constexpr int kShows = 96;
    const uint8_t* first = image.data;
    for (int32_t r = 0; r < image.height; ++r)
    {
        const uint8_t* line = image.data + int64_t(r) * image.rowBytes;
        for (int32_t c = 0; c < image.width; ++c)
        {
            const uint8_t* pixel = line + int64_t(c) * 4;
            for (int32_t k = 0; k < 3; ++k)
            {
                // The comparison is with the first pixel, not between neighbours: if that is 0, a
                // channel of 96 is still flat and 97 is not. Two later pixels may therefore differ
                // by up to 192 and still count as flat.
                if (std::abs(int(pixel[k]) - int(first[k])) > kShows)
                {
                    return false;
                }
            }
        }
    }
    return true;
}

void* WriteCaptureJob(void* userData)
{
    // Takes back the ownership that CaptureScreenNow released, so the path and image are freed on
    // return.
    std::unique_ptr<ScreenCaptureJob> job(static_cast<ScreenCaptureJob*>(userData));
    // The conversion to RGB24 drops the alpha channel, and doing it here spares the presenting
    // thread the work.
    PixelBuffer::Convert(*job->image, job->image->width, job->image->height, TextureFormat::RGB24, 0);
    if (!WritePNGFile(*job->image, job->path.c_str()))
    {
        ErrorString("Failed to store screen shot");
    }
    return nullptr;
}

// Reads the rectangle straight into the buffer's own memory. The buffer must be RGBA32, because
// that format is stated to the device and not checked here. With no device or no pixel memory it
// returns false and leaves the buffer alone.
bool ReadScreenInto(PixelBuffer& buffer, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!HasGfxDevice() || !buffer.HasData())
    {
        return false;
    }
    GfxReadbackImage image;
    image.pixels = buffer.data;
    image.width = buffer.width;
    image.height = buffer.height;
    image.rowBytes = buffer.rowBytes;
    image.bytesPerPixel = 4;
    image.format = static_cast<int32_t>(TextureFormat::RGBA32);
    return GetGfxDevice().ReadbackImage(x, y, width, height, image);
}

// Whether a w x h RGBA image fits the pixel buffer's 32-bit sizes.
bool CaptureSizeFits(int64_t width, int64_t height)
{
    // The 4 extra bytes count towards the limit: 23170 x 23170 needs 2147395604 bytes and fits,
    // 23171 x 23171 does not.
    return width > 0 && height > 0 && width * 4 <= std::numeric_limits<int32_t>::max() &&
           width * height * 4 + 4 <= std::numeric_limits<int32_t>::max();
}

// Builds an image n times as wide and as high from n * n renders of the same view. Each pass fills
// every n-th pixel of every n-th row, so the passes together cover the result without overlapping.
std::unique_ptr<PixelBuffer> CaptureSuperSampled(int32_t x, int32_t y, int32_t w, int32_t h, int32_t n)
{
    const int64_t resultWidth = int64_t(w) * n;
    const int64_t resultHeight = int64_t(h) * n;
    if (!CaptureSizeFits(resultWidth, resultHeight))
    {
        return nullptr;
    }
    auto result = std::make_unique<PixelBuffer>(int32_t(resultWidth), int32_t(resultHeight), TextureFormat::RGBA32);
    // One tile serves all passes, so each pass must be copied out before the next read-back
    // overwrites it.
    PixelBuffer tile(w, h, TextureFormat::RGBA32);
    // A return added between this set-up and the restoration below would leave the capture state
    // applied to normal frames.
    if (g_CaptureHooks.beginSuperSampling != nullptr)
    {
        g_CaptureHooks.beginSuperSampling(n);
    }
    if (g_CaptureHooks.applyTextureBias != nullptr)
    {
        g_CaptureHooks.applyTextureBias(n);
    }
    for (int32_t row = 0; row < n; ++row)
    {
        for (int32_t column = 0; column < n; ++column)
        {
            if (g_CaptureHooks.renderPass != nullptr)
            {
                g_CaptureHooks.renderPass(column, row, n);
            }
            // A failed read-back of one pass is not detected: the tile keeps what it held.
            ReadScreenInto(tile, x, y, w, h);
            for (int32_t r = 0; r < h; ++r)
            {
                const uint32_t* source = reinterpret_cast<const uint32_t*>(tile.data + int64_t(r) * tile.rowBytes);
                uint8_t* line = result->data + (int64_t(r) * n + row) * result->rowBytes;
                for (int32_t c = 0; c < w; ++c)
                {
                    // With n = 2, pixel (3, 5) of pass (column 1, row 0) lands at column 3 * 2 + 1
                    // = 7 of row 5 * 2 + 0 = 10.
                    std::memcpy(line + (int64_t(c) * n + column) * 4, &source[c], 4);
                }
            }
        }
    }
    if (g_CaptureHooks.restoreTextureBias != nullptr)
    {
        g_CaptureHooks.restoreTextureBias();
    }
    if (g_CaptureHooks.endSuperSampling != nullptr)
    {
        g_CaptureHooks.endSuperSampling();
    }
    return result;
}
} // namespace

void RequestScreenCapture(const char* path, int32_t sizeFactor)
{
    // Clearing first means a new request replaces an older one instead of queueing behind it, and
    // leaves no old flat-frame count.
    ClearCaptureRequest();
    if (path != nullptr && path[0] != '\0')
    {
        g_CapturePath = strdup(path);
        g_CaptureFactor = sizeFactor;
    }
}

void RequestScreenCaptureOfShownFrame(const char* path, int32_t framesToWait)
{
    RequestScreenCapture(path, 1);
    if (g_CapturePath != nullptr)
    {
        // Set after the plain request, which resets the count to 0. A negative wait becomes 0, so
        // the first capture ends the request.
        g_FlatFramesLeft = framesToWait > 0 ? framesToWait : 0;
    }
}

bool IsScreenCapturePending()
{
    return g_CapturePath != nullptr;
}

ScreenCaptureHooks& GetScreenCaptureHooks()
{
    return g_CaptureHooks;
}

void ScreenCapturePassOffset(int32_t column, int32_t row, int32_t factor, float pixelWidth, float pixelHeight,
                             float& ox, float& oy)
{
    const float n = static_cast<float>(factor);
    // Clip space is 2 units wide, so one pixel is 1 / (pixelWidth * 0.5). With factor 2 and width
    // 100, column 0 gives -0.5 / 50 = -0.01, half a pixel, and column 1 gives 0. The pixel sizes
    // must not be zero.
    ox = (static_cast<float>(column) / n - 0.5f) / (pixelWidth * 0.5f);
    oy = (static_cast<float>(row) / n - 0.5f) / (pixelHeight * 0.5f);
}

void CaptureScreenNow()
{
    if (g_CapturePath == nullptr)
    {
        return;
    }
    float rx = 0, ry = 0, rw = 0, rh = 0;
    if (g_CaptureHooks.getScreenRect != nullptr)
    {
        g_CaptureHooks.getScreenRect(rx, ry, rw, rh);
    }
    // The casts drop fractions, so a width of 640.9 reads 640 pixels.
    const int32_t x = static_cast<int32_t>(rx);
    const int32_t y = static_cast<int32_t>(ry);
    const int32_t w = static_cast<int32_t>(rw);
    const int32_t h = static_cast<int32_t>(rh);
    const int32_t n = g_CaptureFactor;

    std::unique_ptr<PixelBuffer> capture;
    if (n < 2)
    {
        if (CaptureSizeFits(w, h))
        {
            capture = std::make_unique<PixelBuffer>(w, h, TextureFormat::RGBA32);
            if (!ReadScreenInto(*capture, x, y, w, h))
            {
                capture.reset();
            }
        }
    }
    else if (w > 0 && h > 0)
    {
        capture = CaptureSuperSampled(x, y, w, h, n);
    }

    // A flat frame is written all the same, so a run that ends before anything shows leaves a file;
    // the request stays, and the first frame that shows something writes over it.
    const bool flatAndWaiting = capture != nullptr && g_FlatFramesLeft > 0 && IsFlat(*capture);
    // Flatness has to be decided before this block, because the move below empties the capture.
    if (capture != nullptr)
    {
        auto job = std::make_unique<ScreenCaptureJob>();
        job->path = g_CapturePath;
        job->image = std::move(capture);
        Thread& writer = CaptureWriterThread();
        // Waiting for the previous job keeps two writes from overlapping, which matters when a
        // flat frame and its replacement go to the same path. The caller blocks until the earlier
        // file is done.
        writer.WaitForExit(true);
        writer.SetPriority(-1);
        // Ownership passes only once the thread has started; if Run fails, the local pointer still
        // frees the job.
        if (writer.Run(&WriteCaptureJob, job.get()))
        {
            // The writer thread frees it.
            job.release();
        }
        else
        {
            ErrorString("Failed to store screen shot");
        }
    }
    else
    {
        ErrorString("Failed to capture screen shot");
    }
    if (flatAndWaiting)
    {
        // Only a capture that was read back and found flat uses up a frame; a failed one falls
        // through and clears the request. With a count of 2, two flat frames are passed over and
        // the third capture ends the request whatever it shows.
        --g_FlatFramesLeft;
        return;
    }
    ClearCaptureRequest();
}

void WaitForScreenCaptureWriter()
{
    CaptureWriterThread().WaitForExit(true);
}
