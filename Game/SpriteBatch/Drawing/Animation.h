#pragma once

#include "Platform/Managed/ManagedTypes.h"
#include "ScriptAPI/Engine/Rect.h"

#include <cstdint>

namespace VorlaEngine
{
class Texture2D;
}

namespace Game
{
// A frame-strip animation: a source rectangle advanced along one row of a sheet at a fixed rate.
struct Animation : Managed::Object
{
    bool Active;
    // Current source rectangle; its width and height are the frame size.
    VorlaEngine::Rect animationFrame;
    int32_t Framerate;
    int32_t FramesNumber;
    // The row's y in the sheet, in pixels.
    int32_t YPosition;
    // Seconds since the current cycle began.
    float frameTimer;
    VorlaEngine::Texture2D* texture;
    // Kept for the owner to switch back to after a counted play.
    Animation* revertAnim;
    // Cycles of a counted play; 0 loops for ever.
    int32_t PlayCount;
    int32_t cycles;

    static void Construct(Animation* self, VorlaEngine::Rect animFrame, VorlaEngine::Texture2D* tex, int32_t framerate,
                          int32_t numframes, int32_t ypos);
    static Animation* New(VorlaEngine::Rect animFrame, VorlaEngine::Texture2D* tex, int32_t framerate,
                          int32_t numframes, int32_t ypos);

    void Play();
    // Starts on a random frame (from the shell's pre-drawn queue when it runs), except in the editor.
    void Play(bool StartWithRandomFrame);
    void Play(int32_t Playcount, Animation* RevertAnimation);
    void Stop();
    // Advances by the frame time on game time; a rate at or below 0 or a missing sheet keeps it still.
    void Update();
    // The same step for `seconds` of game time.
    void Advance(float seconds);
};
} // namespace Game
