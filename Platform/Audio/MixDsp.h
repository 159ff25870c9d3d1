#pragma once

// The DSP graph: units, their connections and the 3D reverbs. Units are rendered from the output
// unit down, once per block each, under the system's block lock.
#include "Platform/Audio/MixMemory.h"
#include "Runtime/Audio/Kit/VorlaMix.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace VorlaMix
{
class ChannelGroupImpl;
class ConnectionImpl;
class SystemImpl;

template <class T, VORLAMIX_MEMORY_TYPE Type>
using DspVector = std::vector<T, KitAllocator<T, Type>>;

// A built-in unit's processing, in place over interleaved frames.
class Effect : public KitObject
{
public:
    virtual ~Effect() = default;
    virtual void Process(float* frames, uint32_t count, int channels, int rate) = 0;
    virtual void Reset() = 0;
    // The parameters changed; recompute what depends on them.
    virtual void Update(const float* parameters, int rate) = 0;
};

struct ParameterRange
{
    float min;
    float max;
    float defaultValue;
    const char* name;
};

class DSPImpl final : public DSP, public KitObject
{
public:
    enum class Role
    {
        Unit,
        // Sums the channels of a group; the mixer writes its buffer.
        ChannelBus,
        // A group's own unit: its inputs are the channel bus and the child groups; the group's
        // volume applies at its output.
        GroupUnit,
        Output,
    };

    DSPImpl(SystemImpl* system, Role role);
    ~DSPImpl();

    VORLAMIX_RESULT release() override;
    VORLAMIX_RESULT getSystemObject(System** system) override;
    VORLAMIX_RESULT addInput(DSP* target, DSPConnection** connection) override;
    VORLAMIX_RESULT disconnectFrom(DSP* target) override;
    VORLAMIX_RESULT disconnectAll(bool inputs, bool outputs) override;
    VORLAMIX_RESULT remove() override;
    VORLAMIX_RESULT getNumInputs(int* numinputs) override;
    VORLAMIX_RESULT getNumOutputs(int* numoutputs) override;
    VORLAMIX_RESULT getInput(int index, DSP** input, DSPConnection** inputconnection) override;
    VORLAMIX_RESULT getOutput(int index, DSP** output, DSPConnection** outputconnection) override;
    VORLAMIX_RESULT setActive(bool active) override;
    VORLAMIX_RESULT getActive(bool* active) override;
    VORLAMIX_RESULT setBypass(bool bypass) override;
    VORLAMIX_RESULT getBypass(bool* bypass) override;
    VORLAMIX_RESULT setParameter(int index, float value) override;
    VORLAMIX_RESULT getParameter(int index, float* value, char* valuestr, int valuestrlen) override;
    VORLAMIX_RESULT getNumParameters(int* numparams) override;
    VORLAMIX_RESULT getInfo(char* name, unsigned int* version, int* channels, int* configwidth,
                            int* configheight) override;
    VORLAMIX_RESULT getType(VORLAMIX_DSP_TYPE* type) override;
    VORLAMIX_RESULT setUserData(void* userdata) override;
    VORLAMIX_RESULT getUserData(void** userdata) override;

    VORLAMIX_DSP* Handle() { return reinterpret_cast<VORLAMIX_DSP*>(static_cast<DSP*>(this)); }

    // Graph edits under the block lock; Connect answers VORLAMIX_ERR_INVALID_PARAM for a cycle.
    VORLAMIX_RESULT Connect(DSPImpl* input, ConnectionImpl** made);
    static void Disconnect(ConnectionImpl* connection);
    void DisconnectAllLocked(bool inputs, bool outputs);
    void RemoveLocked();
    bool Reaches(const DSPImpl* target) const;

    // The unit's output for the block being mixed (rendered on first request).
    const float* Render(uint64_t block, uint32_t frames, int channels);

    SystemImpl* m_System;
    Role m_Role;
    VORLAMIX_DSP_TYPE m_Type = VORLAMIX_DSP_TYPE_UNKNOWN;
    VORLAMIX_DSP_DESCRIPTION m_Description{};
    DspVector<VORLAMIX_DSP_PARAMETERDESC, VORLAMIX_MEMORY_NORMAL> m_ParameterDescs;
    const ParameterRange* m_Ranges = nullptr;
    int m_ParameterCount = 0;
    DspVector<float, VORLAMIX_MEMORY_NORMAL> m_Parameters;
    std::unique_ptr<Effect> m_Effect;
    VORLAMIX_DSP_STATE m_State{};
    DspVector<ConnectionImpl*, VORLAMIX_MEMORY_NORMAL> m_Inputs;
    DspVector<ConnectionImpl*, VORLAMIX_MEMORY_NORMAL> m_Outputs;
    bool m_Active = true;
    bool m_Bypass = false;
    void* m_UserData = nullptr;
    ChannelGroupImpl* m_Group = nullptr; // for a channel bus or group unit
    // The channel this unit generates the sound of (playDSP), if any.
    bool m_Generating = false;

    DspVector<float, VORLAMIX_MEMORY_DSP_BUFFER> m_Buffer;
    DspVector<float, VORLAMIX_MEMORY_DSP_BUFFER> m_Scratch;
    uint64_t m_RenderedBlock = UINT64_MAX;
    bool m_Rendering = false;
};

class ConnectionImpl final : public DSPConnection, public KitObject
{
public:
    VORLAMIX_RESULT getInput(DSP** input) override;
    VORLAMIX_RESULT getOutput(DSP** output) override;
    VORLAMIX_RESULT setMix(float volume) override;
    VORLAMIX_RESULT getMix(float* volume) override;

    DSPImpl* m_Input = nullptr;
    DSPImpl* m_Output = nullptr;
    float m_Mix = 1.0f;
};

class ReverbImpl final : public Reverb, public KitObject
{
public:
    explicit ReverbImpl(SystemImpl* system);

    VORLAMIX_RESULT release() override;
    VORLAMIX_RESULT set3DAttributes(const VORLAMIX_VECTOR* position, float mindistance, float maxdistance) override;
    VORLAMIX_RESULT get3DAttributes(VORLAMIX_VECTOR* position, float* mindistance, float* maxdistance) override;
    VORLAMIX_RESULT setProperties(const VORLAMIX_REVERB_PROPERTIES* properties) override;
    VORLAMIX_RESULT getProperties(VORLAMIX_REVERB_PROPERTIES* properties) override;
    VORLAMIX_RESULT setActive(bool active) override;
    VORLAMIX_RESULT getActive(bool* active) override;

    SystemImpl* m_System;
    VORLAMIX_VECTOR m_Position{0, 0, 0};
    float m_MinDistance = 0.0f;
    float m_MaxDistance = 0.0f;
    VORLAMIX_REVERB_PROPERTIES m_Properties{};
    bool m_Active = true;
};

// The built-in units: their names, parameter ranges and processing. Null for an unknown type.
const char* BuiltinName(VORLAMIX_DSP_TYPE type);
const ParameterRange* BuiltinRanges(VORLAMIX_DSP_TYPE type, int* count);
std::unique_ptr<Effect> MakeBuiltinEffect(VORLAMIX_DSP_TYPE type);
// The reverb record a zone falls back to: no reverb at all.
VORLAMIX_REVERB_PROPERTIES ReverbOff();
float MillibelsToGain(float millibels);
} // namespace VorlaMix
