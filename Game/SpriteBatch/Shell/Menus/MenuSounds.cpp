/*
 * Routes menu sounds to the installed sink if there is one, and otherwise to MKMain::Audio.
 */
#include "Game/SpriteBatch/Shell/Menus/MenuSounds.h"

#include "Game/SpriteBatch/Content/AudioManager.h"
#include "Game/SpriteBatch/Shell/MKMain.h"

namespace Game
{
namespace
{
MenuSounds::Sink g_Sink = nullptr;
} // namespace

void MenuSounds::SetSink(Sink sink)
{
    g_Sink = sink;
}

void MenuSounds::Play(VorlaEngine::AudioClip* clip, float volume)
{
    // A sink takes the call before the null checks, so it also receives a null clip.
    if (g_Sink != nullptr)
    {
        g_Sink(clip, volume);
        return;
    }
    if (MKMain::Audio == nullptr || clip == nullptr)
    {
        return;
    }
    if (volume == 1.0f)
    {
        MKMain::Audio->PlaySound(clip);
    }
    else
    {
        MKMain::Audio->PlaySound(clip, volume);
    }
}
} // namespace Game
