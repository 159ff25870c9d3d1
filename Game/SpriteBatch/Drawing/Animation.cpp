/*
 * Steps a source rectangle along one row of a texture sheet as game time passes. The Play
 * overloads set the clock and switch the animation on; Update scales the frame time and passes it
 * to Advance, which turns the accumulated seconds into a column and wraps at the end of the strip.
 * The position comes from frameTimer alone: the rectangle's x is computed afresh at each step, not
 * incremented, so setting the timer is enough to choose a frame.
 */
#include "Game/SpriteBatch/Drawing/Animation.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Game/SpriteBatch/Shell/MKMain.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Random.h"
#include "ScriptAPI/Engine/Texture.h"
#include "ScriptAPI/Engine/Time.h"

namespace Game
{
void Animation::Construct(Animation* self, VorlaEngine::Rect animFrame, VorlaEngine::Texture2D* tex, int32_t framerate,
                          int32_t numframes, int32_t ypos)
{
    self->animationFrame = animFrame;
    self->texture = tex;
    self->Framerate = framerate;
    self->FramesNumber = numframes;
    self->YPosition = ypos;
}

Animation* Animation::New(VorlaEngine::Rect animFrame, VorlaEngine::Texture2D* tex, int32_t framerate,
                          int32_t numframes, int32_t ypos)
{
    auto* animation = reinterpret_cast<Animation*>(Managed::NewObject(Managed::ClassOf<Animation>()));
    Construct(animation, animFrame, tex, framerate, numframes, ypos);
    return animation;
}

void Animation::Play()
{
    // Only the clock restarts here. The rectangle keeps its old column until the next Advance
    // computes it from the timer.
    frameTimer = 0.0f;
    Active = true;
}

void Animation::Play(bool StartWithRandomFrame)
{
    int32_t frame = 0;
    // A strip without frames has nothing to draw from and starts at 0.
    if (StartWithRandomFrame && MKMain::GameState != GameState::LevelEditor && FramesNumber > 0)
    {
        float value = 0.0f;
        if (MKMain::TakeRandomValue(value))
        {
            // The fraction is cut down to a whole frame: 0.6 of 8 frames is 4.8, so frame 4.
            frame = int32_t(value * float(FramesNumber));
        }
        else
        {
            frame = VorlaEngine::Random::Range(0, FramesNumber);
        }
    }
    // The frame is stored as the time at which it begins: frame 3 at 12 frames a second is 0.25
    // seconds. The rate is checked first because it is the divisor.
    frameTimer = Framerate > 0 ? float(frame) / float(Framerate) : 0.0f;
    Active = true;
}

void Animation::Play(int32_t Playcount, Animation* RevertAnimation)
{
    // Only stored: nothing in this class switches to it.
    revertAnim = RevertAnimation;
    PlayCount = Playcount;
    frameTimer = 0.0f;
    Active = true;
}

void Animation::Stop()
{
    // The timer and rectangle stay as they are, so the last frame remains selected.
    Active = false;
}

void Animation::Update()
{
    if (Active)
    {
        // With GT at 0 the timer stands still and the frame holds, while Active stays set.
        Advance(VorlaEngine::Time::get_deltaTime() * MKMain::GT);
    }
}

void Animation::Advance(float seconds)
{
    // The rate is a divisor below and the texture is asked for its width, so neither may be
    // missing.
    if (!Active || Framerate <= 0 || texture == nullptr)
    {
        return;
    }
    frameTimer += seconds;
    animationFrame.m_YMin = float(YPosition);
    const float width = animationFrame.m_Width;
    // Whole frames elapsed times the frame width: at 10 frames a second, 0.25 seconds is 2.5
    // frames, cut to 2, which puts a 64-pixel frame at x 128.
    animationFrame.m_XMin = width * float(int32_t(frameTimer / (1.0f / float(Framerate))));
    // The cycle ends at whichever comes first, the frame count or the sheet's right edge. Eight
    // 64-pixel frames on a sheet 256 wide wrap after the fourth.
    if (animationFrame.m_XMin < width * float(FramesNumber) && animationFrame.m_XMin < float(texture->get_width()))
    {
        return;
    }
    const int32_t completed = cycles;
    ++cycles;
    if (PlayCount >= 1 && completed >= PlayCount)
    {
        PlayCount = 0;
        cycles = 0;
    }
    // Time beyond the end of the strip is dropped, not carried over, so a long step wraps once at
    // most and restarts on the first frame.
    animationFrame.m_XMin = 0.0f;
    frameTimer = 0.0f;
}

namespace
{
using A = Animation;

// Play is overloaded, so each registration needs a cast to pick its signature.
Managed::Class* const s_Animation = Managed::ClassBuilder<A>(kGameImage, "Game", "Animation")
                                        .Field<&A::Active>("Active")
                                        .Field<&A::animationFrame>("animationFrame")
                                        .Field<&A::Framerate>("Framerate")
                                        .Field<&A::FramesNumber>("FramesNumber")
                                        .Field<&A::YPosition>("YPosition")
                                        .Field<&A::frameTimer>("frameTimer")
                                        .Field<&A::texture>("texture")
                                        .Field<&A::revertAnim>("revertAnim")
                                        .Field<&A::PlayCount>("PlayCount")
                                        .Field<&A::cycles>("cycles")
                                        .Constructor<&A::Construct>()
                                        .Method<static_cast<void (A::*)()>(&A::Play)>("Play")
                                        .Method<static_cast<void (A::*)(bool)>(&A::Play)>("Play")
                                        .Method<static_cast<void (A::*)(int32_t, A*)>(&A::Play)>("Play")
                                        .Method<&A::Stop>("Stop")
                                        .Method<&A::Update>("Update")
                                        .Method<&A::Advance>("Advance", Managed::kMethodPrivate)
                                        .Register();
} // namespace
} // namespace Game
