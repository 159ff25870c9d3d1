#pragma once

// The last controller vibration request. No vibration device is driven on a desktop computer, so
// the record only holds the request; on a device the request stays pending until the next one.
namespace Game
{
struct Rumble
{
    // Seconds since the request.
    static float Timer;
    // Requested duration, seconds.
    static float TimerThreshold;
    // Low- and high-frequency motor strengths at the start and at the end of the request.
    static float LFs;
    static float HFs;
    static float LFe;
    static float HFe;
    // Current strengths; no operation here changes them.
    static float LF;
    static float HF;
    static bool IsVibrating;

    static void Vibrate(float Duration, float LFstartValue, float HFstartValue, float LFendValue, float HFendValue);
    // Called once per frame: on a desktop computer every request is over by the next frame.
    static void Update();
};
} // namespace Game
