#pragma once

#include "Platform/Managed/Delegates.h"
#include "ScriptAPI/Engine/Object.h"

// VorlaEngine.AudioClip: the script side of the engine's audio clip, with its length and the two
// callbacks of a script-generated clip, which the engine raises through the two Invoke methods.
namespace VorlaEngine
{
class AudioClip : public Object
{
public:
    // Fills the array with the clip's next samples.
    struct PCMReaderCallback : Managed::Delegate
    {
    };

    // Told the new position, in samples.
    struct PCMSetPositionCallback : Managed::Delegate
    {
    };

    PCMReaderCallback* m_PCMReaderCallback;
    PCMSetPositionCallback* m_PCMSetPositionCallback;

    // Internal call; seconds.
    float get_length();

    // Called by the engine; each does nothing while its callback is null.
    void InvokePCMReaderCallback_Internal(Managed::ArrayOf<float>* data);
    void InvokePCMSetPositionCallback_Internal(int32_t position);
};
} // namespace VorlaEngine
