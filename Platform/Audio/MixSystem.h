#pragma once

// The kit's objects. One recursive lock per system (the block lock) guards every object of the
// system: the mixer holds it for each block it mixes, the calls hold it while they run. The loader
// thread opens sounds and decodes streams outside it; a stream's ring has a leaf lock of its own.
#include "Platform/Audio/MixDecoder.h"
#include "Platform/Audio/MixDsp.h"
#include "Platform/Audio/MixMemory.h"
#include "Platform/Audio/MixSource.h"
#include "Runtime/Audio/Kit/VorlaMix.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/PlatformSemaphore.h"
#include "Runtime/Core/Threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

namespace VorlaMix
{
class ChannelGroupImpl;
class ChannelImpl;
class Output;
class SoundImpl;
class SystemImpl;

template <class T, VORLAMIX_MEMORY_TYPE Type = VORLAMIX_MEMORY_NORMAL>
using KitVector = std::vector<T, KitAllocator<T, Type>>;

constexpr int kDefaultPriority = 128;
constexpr int kMaxPriority = 256;
constexpr float kMaxVolume = 1000.0f;

// Decoded frames of a stream, kept ahead of the playing channel by the loader thread. Frames carry
// a running index that starts at the position of the last seek and never wraps, loops included.
struct StreamRing : KitObject
{
    Mutex lock;
    KitVector<float, VORLAMIX_MEMORY_STREAM_DECODE> frames;
    uint32_t capacity = 0; // frames
    uint32_t start = 0;    // ring slot of the first buffered frame
    uint32_t count = 0;
    uint64_t firstIndex = 0; // running index of the first buffered frame
    bool endQueued = false;  // the decoder ended and every frame is in the ring
    bool failed = false;
    // A position change waiting for the loader; the ring restarts at `seekTarget` once done.
    bool seekPending = false;
    uint64_t seekTarget = 0;
    uint32_t seekGeneration = 0;
    bool loop = false;
    int channels = 0;
};

// What a channel reads its frames from when the sound is not decoded whole: its own decoder over
// a compressed sample, or the stream's ring. `window` holds frames [windowStart, windowStart + count).
struct FrameFeed : KitObject
{
    std::unique_ptr<Decoder> decoder;
    KitVector<float, VORLAMIX_MEMORY_STREAM_DECODE> window;
    uint64_t windowStart = 0;
    uint32_t windowCount = 0;
    bool ended = false;
    uint32_t seekGeneration = 0;
};

class SoundImpl final : public Sound, public KitObject
{
public:
    enum class Storage
    {
        None,
        Decoded,
        Compressed,
        Stream,
    };

    SoundImpl(SystemImpl* system, VORLAMIX_MODE mode);
    ~SoundImpl();

    VORLAMIX_RESULT release() override;
    // release without the seam: the kit's own clean-up.
    VORLAMIX_RESULT Destroy();
    VORLAMIX_RESULT getSystemObject(System** system) override;
    VORLAMIX_RESULT getDefaults(float* frequency, float* volume, float* pan, int* priority) override;
    VORLAMIX_RESULT getSubSound(int index, Sound** subsound) override;
    VORLAMIX_RESULT getNumSubSounds(int* numsubsounds) override;
    VORLAMIX_RESULT getLength(unsigned int* length, VORLAMIX_TIMEUNIT lengthtype) override;
    VORLAMIX_RESULT getFormat(VORLAMIX_SOUND_TYPE* type, VORLAMIX_SOUND_FORMAT* format, int* channels,
                              int* bits) override;
    VORLAMIX_RESULT getOpenState(VORLAMIX_OPENSTATE* openstate, unsigned int* percentbuffered, bool* starving,
                                 bool* diskbusy) override;
    VORLAMIX_RESULT setMode(VORLAMIX_MODE mode) override;
    VORLAMIX_RESULT getMode(VORLAMIX_MODE* mode) override;
    VORLAMIX_RESULT setUserData(void* userdata) override;
    VORLAMIX_RESULT getUserData(void** userdata) override;

    // Runs on the loader thread: opens the data and fills the sound (and its sub-sounds).
    void Open();
    // The frames a channel plays from; false when a channel cannot start on the sound now.
    VORLAMIX_RESULT MakeFeed(std::unique_ptr<FrameFeed>& feed);

    VORLAMIX_SOUND* Handle() { return reinterpret_cast<VORLAMIX_SOUND*>(static_cast<Sound*>(this)); }

    // Set at creation.
    SystemImpl* m_System;
    SoundImpl* m_Parent = nullptr;
    VORLAMIX_MODE m_Mode;
    KitVector<char> m_Name;
    const char* m_NameArgument = nullptr;
    VORLAMIX_CREATESOUNDEXINFO m_Info{};
    bool m_HasInfo = false;
    FileCallbacks m_Files;
    uint64_t m_FileOffset = 0;
    uint64_t m_FileLength = UINT64_MAX;

    // Filled by Open (loader thread) before the open state turns ready.
    Storage m_Storage = Storage::None;
    DecodedFormat m_Format;
    uint64_t m_Frames = 0; // kUnknownLength for an endless stream
    uint64_t m_RawBytes = 0;
    KitVector<float, VORLAMIX_MEMORY_SAMPLEDATA> m_Samples;
    std::shared_ptr<const KitBytes> m_Encoded;
    VORLAMIX_SOUND_TYPE m_EncodedType = VORLAMIX_SOUND_TYPE_UNKNOWN;
    StreamRing* m_Ring = nullptr;
    std::unique_ptr<Decoder> m_StreamDecoder;
    KitVector<SoundImpl*> m_SubSounds;

    std::atomic<int> m_OpenState{VORLAMIX_OPENSTATE_LOADING};
    std::atomic<void*> m_UserData{nullptr};
    PlatformSemaphore m_Opened;
    bool m_OpenFinished = false;
    int m_OpenResult = VORLAMIX_OK;
    ChannelImpl* m_StreamChannel = nullptr;

private:
    VORLAMIX_RESULT OpenData(std::unique_ptr<DataSource> source, VORLAMIX_SOUND_TYPE type);
    VORLAMIX_RESULT Fill(std::unique_ptr<Decoder> decoder, std::unique_ptr<DataSource> encodedSource);
    VORLAMIX_RESULT OpenBank(std::unique_ptr<DataSource> source);
};

class ChannelGroupImpl final : public ChannelGroup, public KitObject
{
public:
    ChannelGroupImpl(SystemImpl* system, const char* name);

    VORLAMIX_RESULT release() override;
    VORLAMIX_RESULT setVolume(float volume) override;
    VORLAMIX_RESULT getVolume(float* volume) override;
    VORLAMIX_RESULT setVolumeScale(float scale) override;
    VORLAMIX_RESULT getVolumeScale(float* scale) override;
    VORLAMIX_RESULT setPitch(float pitch) override;
    VORLAMIX_RESULT getPitch(float* pitch) override;
    VORLAMIX_RESULT setMute(bool mute) override;
    VORLAMIX_RESULT getMute(bool* mute) override;
    VORLAMIX_RESULT setPaused(bool paused) override;
    VORLAMIX_RESULT getPaused(bool* paused) override;
    VORLAMIX_RESULT addGroup(ChannelGroup* group) override;
    VORLAMIX_RESULT getNumGroups(int* numgroups) override;
    VORLAMIX_RESULT getGroup(int index, ChannelGroup** group) override;
    VORLAMIX_RESULT getParentGroup(ChannelGroup** group) override;
    VORLAMIX_RESULT getNumChannels(int* numchannels) override;
    VORLAMIX_RESULT getChannel(int index, Channel** channel) override;
    VORLAMIX_RESULT getName(char* name, int namelen) override;
    VORLAMIX_RESULT setUserData(void* userdata) override;
    VORLAMIX_RESULT getUserData(void** userdata) override;
    VORLAMIX_RESULT getDSPHead(DSP** dsp) override;
    VORLAMIX_RESULT addDSP(DSP* dsp, DSPConnection** connection) override;

    // Makes the group's two units (the channel bus under the group unit) and feeds its head into
    // `into`.
    VORLAMIX_RESULT MakeUnits(DSPImpl* into);
    void Detach(ChannelGroupImpl* child);
    bool IsAncestorOf(const ChannelGroupImpl* group) const;

    SystemImpl* m_System;
    KitVector<char> m_Name;
    ChannelGroupImpl* m_Parent = nullptr;
    KitVector<ChannelGroupImpl*> m_Children;
    KitVector<ChannelImpl*> m_Channels;
    float m_Volume = 1.0f;
    float m_VolumeScale = 1.0f;
    float m_Pitch = 1.0f;
    bool m_Mute = false;
    bool m_Paused = false;
    void* m_UserData = nullptr;
    DSPImpl* m_Bus = nullptr;
    DSPImpl* m_Unit = nullptr;
    DSPImpl* m_Head = nullptr;
};

class ChannelImpl final : public Channel, public KitObject
{
public:
    explicit ChannelImpl(SystemImpl* system);

    VORLAMIX_RESULT stop() override;
    VORLAMIX_RESULT setPaused(bool paused) override;
    VORLAMIX_RESULT getPaused(bool* paused) override;
    VORLAMIX_RESULT setVolume(float volume) override;
    VORLAMIX_RESULT getVolume(float* volume) override;
    VORLAMIX_RESULT setFrequency(float frequency) override;
    VORLAMIX_RESULT getFrequency(float* frequency) override;
    VORLAMIX_RESULT setPan(float pan) override;
    VORLAMIX_RESULT getPan(float* pan) override;
    VORLAMIX_RESULT setMute(bool mute) override;
    VORLAMIX_RESULT getMute(bool* mute) override;
    VORLAMIX_RESULT setPriority(int priority) override;
    VORLAMIX_RESULT getPriority(int* priority) override;
    VORLAMIX_RESULT setPosition(unsigned int position, VORLAMIX_TIMEUNIT postype) override;
    VORLAMIX_RESULT getPosition(unsigned int* position, VORLAMIX_TIMEUNIT postype) override;
    VORLAMIX_RESULT setDelay(VORLAMIX_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo) override;
    VORLAMIX_RESULT getDelay(VORLAMIX_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo) override;
    VORLAMIX_RESULT setChannelGroup(ChannelGroup* channelgroup) override;
    VORLAMIX_RESULT getChannelGroup(ChannelGroup** channelgroup) override;
    VORLAMIX_RESULT setCallback(VORLAMIX_CHANNEL_CALLBACK callback) override;
    VORLAMIX_RESULT setMode(VORLAMIX_MODE mode) override;
    VORLAMIX_RESULT getMode(VORLAMIX_MODE* mode) override;
    VORLAMIX_RESULT isPlaying(bool* isplaying) override;
    VORLAMIX_RESULT getCurrentSound(Sound** sound) override;
    VORLAMIX_RESULT setUserData(void* userdata) override;
    VORLAMIX_RESULT getUserData(void** userdata) override;
    VORLAMIX_RESULT set3DAttributes(const VORLAMIX_VECTOR* pos, const VORLAMIX_VECTOR* vel) override;
    VORLAMIX_RESULT set3DMinMaxDistance(float mindistance, float maxdistance) override;
    VORLAMIX_RESULT set3DConeSettings(float insideconeangle, float outsideconeangle, float outsidevolume) override;
    VORLAMIX_RESULT set3DConeOrientation(VORLAMIX_VECTOR* orientation) override;
    VORLAMIX_RESULT set3DSpread(float angle) override;
    VORLAMIX_RESULT set3DPanLevel(float level) override;
    VORLAMIX_RESULT set3DDopplerLevel(float level) override;
    VORLAMIX_RESULT setReverbProperties(const VORLAMIX_REVERB_CHANNELPROPERTIES* properties) override;
    VORLAMIX_RESULT getReverbProperties(VORLAMIX_REVERB_CHANNELPROPERTIES* properties) override;

    VORLAMIX_CHANNEL* Handle() { return reinterpret_cast<VORLAMIX_CHANNEL*>(static_cast<Channel*>(this)); }

    bool Is3D() const;
    // Pan, gain and pitch factor from the listener; `rolloff` is the distance gain.
    void Update3D(float rolloff);

    // The sound's length in frames as this channel plays it (kUnknownLength when endless).
    uint64_t Length() const;
    uint64_t Position() const;

    SystemImpl* m_System;
    // The handle answers calls; it stays alive through the end callback.
    bool m_Alive = false;
    // Mixing stopped; the end callback is due.
    bool m_Ended = false;
    SoundImpl* m_Sound = nullptr;
    ChannelGroupImpl* m_Group = nullptr;
    float m_Volume = 1.0f;
    float m_Frequency = 44100.0f;
    float m_Pan = 0.0f;
    bool m_Paused = false;
    bool m_Mute = false;
    bool m_Loop = false;
    int m_Priority = kDefaultPriority;
    VORLAMIX_CHANNEL_CALLBACK m_Callback = nullptr;
    void* m_UserData = nullptr;
    uint32_t m_DelayHi[VORLAMIX_DELAYTYPE_MAX] = {};
    uint32_t m_DelayLo[VORLAMIX_DELAYTYPE_MAX] = {};
    uint64_t m_StartSequence = 0;

    // Play state, touched by the mixer.
    double m_Position = 0.0;
    uint64_t m_EndHoldFrames = 0;
    bool m_SoundDone = false;
    std::unique_ptr<FrameFeed> m_Feed;
    // A unit that generates the channel's sound (playDSP) in place of a sound.
    DSPImpl* m_Generator = nullptr;

    // 3D, set by the calls and worked out on the updating thread.
    VORLAMIX_VECTOR m_Position3D{0, 0, 0};
    VORLAMIX_VECTOR m_Velocity3D{0, 0, 0};
    VORLAMIX_VECTOR m_ConeOrientation{0, 0, 1};
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 10000.0f;
    float m_ConeInside = 360.0f;
    float m_ConeOutside = 360.0f;
    float m_ConeOutsideVolume = 1.0f;
    float m_Spread = 0.0f;
    float m_PanLevel = 1.0f;
    float m_DopplerLevel = 1.0f;
    float m_Gain3D = 1.0f;
    float m_Pan3D = 0.0f;
    float m_Doppler = 1.0f;
    float m_Rolloff = 1.0f;
    VORLAMIX_REVERB_CHANNELPROPERTIES m_Reverb{0, 0, 0, 0};
};

class SystemImpl final : public System, public KitObject
{
public:
    SystemImpl();
    ~SystemImpl();

    VORLAMIX_RESULT release() override;
    VORLAMIX_RESULT close() override;
    VORLAMIX_RESULT init(int maxchannels, VORLAMIX_INITFLAGS flags, void* extradriverdata) override;
    VORLAMIX_RESULT update() override;
    VORLAMIX_RESULT setOutput(VORLAMIX_OUTPUTTYPE output) override;
    VORLAMIX_RESULT getOutput(VORLAMIX_OUTPUTTYPE* output) override;
    VORLAMIX_RESULT getNumDrivers(int* numdrivers) override;
    VORLAMIX_RESULT getDriverInfo(int id, char* name, int namelen) override;
    VORLAMIX_RESULT getDriver(int* driver) override;
    VORLAMIX_RESULT setDriver(int driver) override;
    VORLAMIX_RESULT getDriverCaps(int id, VORLAMIX_CAPS* caps, int* controlpaneloutputrate,
                                  VORLAMIX_SPEAKERMODE* controlpanelspeakermode) override;
    VORLAMIX_RESULT setSpeakerMode(VORLAMIX_SPEAKERMODE speakermode) override;
    VORLAMIX_RESULT getSpeakerMode(VORLAMIX_SPEAKERMODE* speakermode) override;
    VORLAMIX_RESULT setSoftwareFormat(int samplerate, VORLAMIX_SOUND_FORMAT format, int numoutputchannels,
                                      int maxinputchannels, VORLAMIX_DSP_RESAMPLER resamplemethod) override;
    VORLAMIX_RESULT getSoftwareFormat(int* samplerate, VORLAMIX_SOUND_FORMAT* format, int* numoutputchannels,
                                      int* maxinputchannels, VORLAMIX_DSP_RESAMPLER* resamplemethod,
                                      int* bits) override;
    VORLAMIX_RESULT setSoftwareChannels(int numsoftwarechannels) override;
    VORLAMIX_RESULT getSoftwareChannels(int* numsoftwarechannels) override;
    VORLAMIX_RESULT setDSPBufferSize(unsigned int bufferlength, int numbuffers) override;
    VORLAMIX_RESULT getDSPBufferSize(unsigned int* bufferlength, int* numbuffers) override;
    VORLAMIX_RESULT setStreamBufferSize(unsigned int filebuffersize, VORLAMIX_TIMEUNIT filebuffersizetype) override;
    VORLAMIX_RESULT getStreamBufferSize(unsigned int* filebuffersize, VORLAMIX_TIMEUNIT* filebuffersizetype) override;
    VORLAMIX_RESULT getDSPClock(unsigned int* hi, unsigned int* lo) override;
    VORLAMIX_RESULT setFileSystem(VORLAMIX_FILE_OPENCALLBACK useropen, VORLAMIX_FILE_CLOSECALLBACK userclose,
                                  VORLAMIX_FILE_READCALLBACK userread, VORLAMIX_FILE_SEEKCALLBACK userseek,
                                  int blockalign) override;
    VORLAMIX_RESULT setCallback(VORLAMIX_SYSTEM_CALLBACK callback) override;
    VORLAMIX_RESULT getMasterChannelGroup(ChannelGroup** channelgroup) override;
    VORLAMIX_RESULT createSound(const char* name, VORLAMIX_MODE mode, VORLAMIX_CREATESOUNDEXINFO* exinfo,
                                Sound** sound) override;
    VORLAMIX_RESULT createChannelGroup(const char* name, ChannelGroup** channelgroup) override;
    VORLAMIX_RESULT playSound(VORLAMIX_CHANNELINDEX channelid, Sound* sound, bool paused, Channel** channel) override;
    VORLAMIX_RESULT getChannelsPlaying(int* channels) override;
    VORLAMIX_RESULT setUserData(void* userdata) override;
    VORLAMIX_RESULT getUserData(void** userdata) override;
    VORLAMIX_RESULT createDSP(VORLAMIX_DSP_DESCRIPTION* description, DSP** dsp) override;
    VORLAMIX_RESULT createDSPByType(VORLAMIX_DSP_TYPE type, DSP** dsp) override;
    VORLAMIX_RESULT playDSP(VORLAMIX_CHANNELINDEX channelid, DSP* dsp, bool paused, Channel** channel) override;
    VORLAMIX_RESULT createReverb(Reverb** reverb) override;
    VORLAMIX_RESULT set3DSettings(float dopplerscale, float distancefactor, float rolloffscale) override;
    VORLAMIX_RESULT get3DSettings(float* dopplerscale, float* distancefactor, float* rolloffscale) override;
    VORLAMIX_RESULT set3DListenerAttributes(int listener, const VORLAMIX_VECTOR* pos, const VORLAMIX_VECTOR* vel,
                                            const VORLAMIX_VECTOR* forward, const VORLAMIX_VECTOR* up) override;
    VORLAMIX_RESULT set3DRolloffCallback(VORLAMIX_3D_ROLLOFFCALLBACK callback) override;

    VORLAMIX_SYSTEM* Handle() { return reinterpret_cast<VORLAMIX_SYSTEM*>(static_cast<System*>(this)); }

    // Mixes whole blocks into `out` (frames x output channels); the pull output's caller and the
    // mixer thread come here. Takes the block lock per block.
    void RenderBlocks(float* out, uint32_t blocks);
    VORLAMIX_RESULT PullRender(float* out, uint32_t frames);
    VORLAMIX_RESULT SetWavSink(const char* path);

    void RequestDeviceListCallback() { m_DeviceListRaised.store(true); }

    uint64_t OutputBlocksTaken() const;

    int OutputChannels() const { return m_OutputChannels; }

    // Ends a channel: mixing stops at once; with `now` the callback runs before this returns
    // (the caller must not hold the block lock), otherwise at the next update.
    void EndChannel(ChannelImpl* channel);
    void DeliverEnd(ChannelImpl* channel);
    void RetireChannel(ChannelImpl* channel);
    void StopChannelsOf(SoundImpl* sound);
    void StopChannelsOf(DSPImpl* generator);
    // Ends every channel that plays `sound` or is driven by `generator` (a null one matches
    // nothing), and delivers the end of those already waiting in the ended queue.
    void StopChannelsPlaying(const SoundImpl* sound, const DSPImpl* generator);
    // A channel's place in the mix: the sound's or the generator's, defaults, a group.
    ChannelImpl* NewChannel();
    // The 3D reverbs weighted at the listener drive the global reverb unit.
    void UpdateReverbs();
    VORLAMIX_RESULT EnsureReverbUnit();
    void ForgetDsp(DSPImpl* dsp);
    void ForgetReverb(ReverbImpl* reverb);
    void ForgetGroup(ChannelGroupImpl* group);

    // Loader thread.
    void PostOpen(SoundImpl* sound);
    void AddStream(SoundImpl* sound);
    // True when the sound's open was still queued (and now never runs).
    bool RemoveStream(SoundImpl* sound);

    void WakeLoader() { m_LoaderWake.Signal(); }

    mutable Mutex m_Lock;
    bool m_Initialized = false;
    VORLAMIX_OUTPUTTYPE m_OutputType;
    int m_Driver = 0;
    VORLAMIX_SPEAKERMODE m_SpeakerMode = VORLAMIX_SPEAKERMODE_STEREO;
    int m_SampleRate = 48000;
    int m_MaxInputChannels = 8;
    int m_OutputChannels = 2;
    int m_SoftwareChannels = 32;
    int m_MaxChannels = 0;
    uint32_t m_BlockLength = 1024;
    int m_BlockCount = 4;
    uint32_t m_StreamBufferBytes = 16384;
    VORLAMIX_TIMEUNIT m_StreamBufferUnit = VORLAMIX_TIMEUNIT_RAWBYTES;
    std::atomic<uint64_t> m_DspClock{0};
    FileCallbacks m_Files;
    VORLAMIX_SYSTEM_CALLBACK m_SystemCallback = nullptr;
    void* m_UserData = nullptr;
    ChannelGroupImpl* m_Master = nullptr;
    KitVector<ChannelGroupImpl*> m_Groups;
    KitVector<SoundImpl*> m_Sounds;
    KitVector<ChannelImpl*> m_Playing;
    KitVector<ChannelImpl*> m_EndedQueue;
    std::deque<ChannelImpl*, KitAllocator<ChannelImpl*>> m_Retired;
    uint64_t m_NextSequence = 1;
    std::atomic<bool> m_DeviceListRaised{false};
    int m_LastDeviceCount = -1;
    double m_LastDeviceCheck = 0.0;

    // The mix of one block, reused.
    KitVector<float, VORLAMIX_MEMORY_DSP_BUFFER> m_BlockMix;
    KitVector<ChannelImpl*> m_Candidates;
    // Whole-block leftovers of a pull request that did not end on a block boundary.
    KitVector<float, VORLAMIX_MEMORY_DSP_BUFFER> m_PullRest;
    uint32_t m_PullRestOffset = 0;
    std::FILE* m_WavSink = nullptr;
    uint64_t m_WavFrames = 0;

    std::unique_ptr<Output> m_Output;

    // The graph.
    DSPImpl* m_OutputUnit = nullptr;
    DSPImpl* m_ReverbUnit = nullptr;
    KitVector<DSPImpl*> m_Dsps;
    KitVector<ReverbImpl*> m_Reverbs;
    KitVector<float, VORLAMIX_MEMORY_DSP_BUFFER> m_ReverbSend;
    KitVector<float, VORLAMIX_MEMORY_DSP_BUFFER> m_ChannelScratch;
    uint64_t m_BlockNumber = 0;

    // 3D.
    float m_DopplerScale = 1.0f;
    float m_DistanceFactor = 1.0f;
    float m_RolloffScale = 1.0f;
    VORLAMIX_VECTOR m_ListenerPosition{0, 0, 0};
    VORLAMIX_VECTOR m_ListenerVelocity{0, 0, 0};
    VORLAMIX_VECTOR m_ListenerForward{0, 0, 1};
    VORLAMIX_VECTOR m_ListenerUp{0, 1, 0};
    VORLAMIX_3D_ROLLOFFCALLBACK m_RolloffCallback = nullptr;

    Thread m_LoaderThread;
    Mutex m_LoaderLock;
    PlatformSemaphore m_LoaderWake;
    PlatformSemaphore m_StreamData;
    KitVector<SoundImpl*> m_OpenQueue;
    KitVector<SoundImpl*> m_Streams;
    std::atomic<bool> m_LoaderQuit{false};

private:
    void StartLoader();
    void StopLoader();
    static void* LoaderMain(void* system);
    void LoaderPass();
    void FillStream(SoundImpl* sound);
    bool StreamsReadyFor(uint32_t frames);
    void MixBlock(float* out);
    void MixChannel(ChannelImpl& channel, float* out, uint32_t begin, uint32_t end, bool audible, float gain,
                    float pitch, float pan);
    void MixGenerator(ChannelImpl& channel, float* out, uint32_t begin, uint32_t end, float gain, float pan);
    void Update3DChannels();
    void WriteWavBlock(const float* block, uint32_t frames);
    void CloseWavSink();
    void CheckDeviceList();
    VORLAMIX_RESULT CloseLocked();
};

// Speaker modes the kit knows, and their channel counts; 0 for any other.
int SpeakerModeChannels(VORLAMIX_SPEAKERMODE mode);

// Calls answer VORLAMIX_ERR_MEMORY instead of letting an allocation failure escape.
template <class Body>
VORLAMIX_RESULT Guarded(Body&& body)
{
    try
    {
        return body();
    }
    catch (const std::bad_alloc&)
    {
        return VORLAMIX_ERR_MEMORY;
    }
}
} // namespace VorlaMix
