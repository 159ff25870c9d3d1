#pragma once

// The audio module's interface as the player loop, pause and level changes use it.
class IAudio
{
public:
    virtual ~IAudio() = default;

    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual void UpdateVideoTextures() = 0;
    virtual void SetPause(bool pause) = 0;
    virtual void LevelChanged() = 0;
    virtual void Quit() = 0;
};
