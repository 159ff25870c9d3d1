#pragma once

#include <cstdint>

// Saving the next presented frame as a PNG file, optionally at a multiple of the screen resolution.
// The pixels are read back on the main thread in the present that serves the request; the file is
// encoded and written by a writer thread. Main thread, except the writer.

// Sets the pending request (a copy of the path); a factor of 2 or more captures at that multiple of
// the screen resolution, anything else at the screen resolution. A null or empty path clears it.
void RequestScreenCapture(const char* path, int32_t sizeFactor);
// The same at the screen resolution, for the first frame that shows something: a frame of about one
// colour (the black before a fade-in, no channel 96 levels off the first pixel's) is written, but the
// request stays, for at most `framesToWait` more frames, and the first frame that is not flat is
// written over it.
void RequestScreenCaptureOfShownFrame(const char* path, int32_t framesToWait);
bool IsScreenCapturePending();
// Performs the pending capture and always clears the request; nothing when none is pending.
// Reports "Failed to capture screen shot" when no image could be read back (or its size passes
// the pixel buffer's limit); the writer reports "Failed to store screen shot".
void CaptureScreenNow();
// Joins the writer thread: a capture still being written is finished first (engine clean-up).
void WaitForScreenCaptureWriter();

// What the capture needs of the render manager, the cameras and the textures, which other modules
// install: the screen rectangle, and for super-sampled captures the set-up, one render per pass
// (the cameras, the immediate-mode GUI repaint and the canvas overlay with the pass's sub-pixel
// offset applied), and the restoration. Without hooks the screen rectangle is empty. The application
// installs the screen rectangle and the camera steps (over the camera module's capture passes), the
// shell's rendering interface the texture steps (bias and anisotropy), which run set up after the
// camera steps and restored before them.
struct ScreenCaptureHooks
{
    bool (*getScreenRect)(float& x, float& y, float& width, float& height) = nullptr;
    void (*beginSuperSampling)(int32_t factor) = nullptr;
    void (*applyTextureBias)(int32_t factor) = nullptr;
    void (*renderPass)(int32_t column, int32_t row, int32_t factor) = nullptr;
    void (*restoreTextureBias)() = nullptr;
    void (*endSuperSampling)() = nullptr;
};

ScreenCaptureHooks& GetScreenCaptureHooks();

// The projection offset of pass (column, row) for a camera whose pixel rectangle is W x H, in
// floating point: ox = (column / n - 0.5) / (W x 0.5), oy = (row / n - 0.5) / (H x 0.5).
void ScreenCapturePassOffset(int32_t column, int32_t row, int32_t factor, float pixelWidth, float pixelHeight,
                             float& ox, float& oy);
