/*
 * Keeps the last vibration request as plain static values. Vibrate records a request and raises
 * IsVibrating; Update lowers that flag again while MKMain::IsOnPC is set, and otherwise leaves the
 * request as it is.
 */
#include "Game/SpriteBatch/Content/Rumble.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Platform/Managed/ClassBuilder.h"

namespace Game
{
float Rumble::Timer = 0.0f;
float Rumble::TimerThreshold = 0.0f;
float Rumble::LFs = 0.0f;
float Rumble::HFs = 0.0f;
float Rumble::LFe = 0.0f;
float Rumble::HFe = 0.0f;
float Rumble::LF = 0.0f;
float Rumble::HF = 0.0f;
bool Rumble::IsVibrating = false;

void Rumble::Vibrate(float Duration, float LFstartValue, float HFstartValue, float LFendValue, float HFendValue)
{
    // A new request replaces the last one completely, even if that one is still pending; requests
    // are neither queued nor blended.
    Timer = 0.0f;
    TimerThreshold = Duration;
    LFs = LFstartValue;
    HFs = HFstartValue;
    LFe = LFendValue;
    HFe = HFendValue;
    IsVibrating = true;
}

void Rumble::Update()
{
    // Only the flag is cleared, so the duration and strengths of the last request can still be
    // read afterwards.
    if (MKMain::IsOnPC)
        IsVibrating = false;
}

namespace
{
Managed::Class* const s_Rumble = Managed::ClassBuilder<Rumble>(kGameImage, "Game", "Rumble")
                                     .StaticField<float>("Timer", &Rumble::Timer)
                                     .StaticField<float>("TimerThreshold", &Rumble::TimerThreshold)
                                     .StaticField<float>("LFs", &Rumble::LFs)
                                     .StaticField<float>("HFs", &Rumble::HFs)
                                     .StaticField<float>("LFe", &Rumble::LFe)
                                     .StaticField<float>("HFe", &Rumble::HFe)
                                     .StaticField<float>("LF", &Rumble::LF)
                                     .StaticField<float>("HF", &Rumble::HF)
                                     .StaticField<bool>("IsVibrating", &Rumble::IsVibrating)
                                     .Register();
} // namespace
} // namespace Game
