#pragma once

// Where mixed blocks go. The pull output mixes nothing by itself; the no-sound and SDL outputs run
// the kit's mixer thread, which renders blocks and (for SDL) leaves them in a ring that SDL's
// callback only copies from, so no engine code runs on SDL's thread.
#include "Platform/Audio/MixMemory.h"
#include "Runtime/Audio/Kit/VorlaMixTypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace VorlaMix
{
class SystemImpl;

class Output : public KitObject
{
public:
    virtual ~Output() = default;
    virtual VORLAMIX_RESULT Start() = 0;
    // Returns once the mixer thread (if any) has left its last block.
    virtual void Stop() = 0;

    virtual uint64_t BlocksTaken() const { return 0; }
};

std::unique_ptr<Output> MakeOutput(VORLAMIX_OUTPUTTYPE type, SystemImpl& system, int driver);

// SDL's playback devices; 0 when SDL or its audio cannot start. The name of one device.
int SdlPlaybackDeviceCount();
bool SdlPlaybackDeviceName(int index, std::string& name);
} // namespace VorlaMix
