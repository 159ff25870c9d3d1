#pragma once

// The audio kit's call surface as the engine sees it: abstract handles and a table of the global
// calls. Platform/Audio implements it; Classes/ installs it at start-up and tests install the same
// kit in pull mode. Every call answers a result code, VORLAMIX_OK on success.
#include "Runtime/Audio/Kit/VorlaMixTypes.h"

namespace VorlaMix
{
class Channel;
class ChannelGroup;
class DSP;
class DSPConnection;
class Reverb;
class Sound;

class System
{
public:
    // Frees the system and everything it made; the handle is gone afterwards.
    virtual VORLAMIX_RESULT release() = 0;
    // Stops the output and frees sounds, channels and groups; the system can be initialised again.
    virtual VORLAMIX_RESULT close() = 0;
    // `extradriverdata` (an 8-byte record on the phone) is ignored here.
    virtual VORLAMIX_RESULT init(int maxchannels, VORLAMIX_INITFLAGS flags, void* extradriverdata) = 0;
    // Delivers channel-end and device-list callbacks on the calling thread.
    virtual VORLAMIX_RESULT update() = 0;

    virtual VORLAMIX_RESULT setOutput(VORLAMIX_OUTPUTTYPE output) = 0;
    virtual VORLAMIX_RESULT getOutput(VORLAMIX_OUTPUTTYPE* output) = 0;
    virtual VORLAMIX_RESULT getNumDrivers(int* numdrivers) = 0;
    virtual VORLAMIX_RESULT getDriverInfo(int id, char* name, int namelen) = 0;
    virtual VORLAMIX_RESULT getDriver(int* driver) = 0;
    virtual VORLAMIX_RESULT setDriver(int driver) = 0;
    virtual VORLAMIX_RESULT getDriverCaps(int id, VORLAMIX_CAPS* caps, int* controlpaneloutputrate,
                                          VORLAMIX_SPEAKERMODE* controlpanelspeakermode) = 0;
    virtual VORLAMIX_RESULT setSpeakerMode(VORLAMIX_SPEAKERMODE speakermode) = 0;
    virtual VORLAMIX_RESULT getSpeakerMode(VORLAMIX_SPEAKERMODE* speakermode) = 0;
    virtual VORLAMIX_RESULT setSoftwareFormat(int samplerate, VORLAMIX_SOUND_FORMAT format, int numoutputchannels,
                                              int maxinputchannels, VORLAMIX_DSP_RESAMPLER resamplemethod) = 0;
    virtual VORLAMIX_RESULT getSoftwareFormat(int* samplerate, VORLAMIX_SOUND_FORMAT* format, int* numoutputchannels,
                                              int* maxinputchannels, VORLAMIX_DSP_RESAMPLER* resamplemethod,
                                              int* bits) = 0;
    // The real voices: how many of the playing channels are mixed.
    virtual VORLAMIX_RESULT setSoftwareChannels(int numsoftwarechannels) = 0;
    virtual VORLAMIX_RESULT getSoftwareChannels(int* numsoftwarechannels) = 0;
    virtual VORLAMIX_RESULT setDSPBufferSize(unsigned int bufferlength, int numbuffers) = 0;
    virtual VORLAMIX_RESULT getDSPBufferSize(unsigned int* bufferlength, int* numbuffers) = 0;
    virtual VORLAMIX_RESULT setStreamBufferSize(unsigned int filebuffersize, VORLAMIX_TIMEUNIT filebuffersizetype) = 0;
    virtual VORLAMIX_RESULT getStreamBufferSize(unsigned int* filebuffersize,
                                                VORLAMIX_TIMEUNIT* filebuffersizetype) = 0;
    // Frames mixed since init, as two 32-bit halves.
    virtual VORLAMIX_RESULT getDSPClock(unsigned int* hi, unsigned int* lo) = 0;
    // Null callbacks restore the default file access (the engine's file systems).
    virtual VORLAMIX_RESULT setFileSystem(VORLAMIX_FILE_OPENCALLBACK useropen, VORLAMIX_FILE_CLOSECALLBACK userclose,
                                          VORLAMIX_FILE_READCALLBACK userread, VORLAMIX_FILE_SEEKCALLBACK userseek,
                                          int blockalign) = 0;
    virtual VORLAMIX_RESULT setCallback(VORLAMIX_SYSTEM_CALLBACK callback) = 0;
    virtual VORLAMIX_RESULT getMasterChannelGroup(ChannelGroup** channelgroup) = 0;
    virtual VORLAMIX_RESULT createSound(const char* name, VORLAMIX_MODE mode, VORLAMIX_CREATESOUNDEXINFO* exinfo,
                                        Sound** sound) = 0;
    virtual VORLAMIX_RESULT createChannelGroup(const char* name, ChannelGroup** channelgroup) = 0;
    // The channel starts paused when asked; VORLAMIX_ERR_CHANNEL_ALLOC when every virtual voice is busy.
    virtual VORLAMIX_RESULT playSound(VORLAMIX_CHANNELINDEX channelid, Sound* sound, bool paused,
                                      Channel** channel) = 0;
    virtual VORLAMIX_RESULT getChannelsPlaying(int* channels) = 0;
    virtual VORLAMIX_RESULT setUserData(void* userdata) = 0;
    virtual VORLAMIX_RESULT getUserData(void** userdata) = 0;

    // A unit from a description (copied); it belongs to nothing until connected.
    virtual VORLAMIX_RESULT createDSP(VORLAMIX_DSP_DESCRIPTION* description, DSP** dsp) = 0;
    virtual VORLAMIX_RESULT createDSPByType(VORLAMIX_DSP_TYPE type, DSP** dsp) = 0;
    // The unit becomes the generator of a new channel, started paused when asked.
    virtual VORLAMIX_RESULT playDSP(VORLAMIX_CHANNELINDEX channelid, DSP* dsp, bool paused, Channel** channel) = 0;
    virtual VORLAMIX_RESULT createReverb(Reverb** reverb) = 0;
    // Doppler scale, distance factor (units per metre) and rolloff scale.
    virtual VORLAMIX_RESULT set3DSettings(float dopplerscale, float distancefactor, float rolloffscale) = 0;
    virtual VORLAMIX_RESULT get3DSettings(float* dopplerscale, float* distancefactor, float* rolloffscale) = 0;
    // Only listener 0; a null pointer keeps that value.
    virtual VORLAMIX_RESULT set3DListenerAttributes(int listener, const VORLAMIX_VECTOR* pos,
                                                    const VORLAMIX_VECTOR* vel, const VORLAMIX_VECTOR* forward,
                                                    const VORLAMIX_VECTOR* up) = 0;
    // Evaluated inside update, on its caller's thread; null restores the kit's inverse-distance law.
    virtual VORLAMIX_RESULT set3DRolloffCallback(VORLAMIX_3D_ROLLOFFCALLBACK callback) = 0;

protected:
    ~System() = default;
};

class Sound
{
public:
    virtual VORLAMIX_RESULT release() = 0;
    virtual VORLAMIX_RESULT getSystemObject(System** system) = 0;
    virtual VORLAMIX_RESULT getDefaults(float* frequency, float* volume, float* pan, int* priority) = 0;
    virtual VORLAMIX_RESULT getSubSound(int index, Sound** subsound) = 0;
    virtual VORLAMIX_RESULT getNumSubSounds(int* numsubsounds) = 0;
    virtual VORLAMIX_RESULT getLength(unsigned int* length, VORLAMIX_TIMEUNIT lengthtype) = 0;
    virtual VORLAMIX_RESULT getFormat(VORLAMIX_SOUND_TYPE* type, VORLAMIX_SOUND_FORMAT* format, int* channels,
                                      int* bits) = 0;
    virtual VORLAMIX_RESULT getOpenState(VORLAMIX_OPENSTATE* openstate, unsigned int* percentbuffered, bool* starving,
                                         bool* diskbusy) = 0;
    virtual VORLAMIX_RESULT setMode(VORLAMIX_MODE mode) = 0;
    virtual VORLAMIX_RESULT getMode(VORLAMIX_MODE* mode) = 0;
    virtual VORLAMIX_RESULT setUserData(void* userdata) = 0;
    virtual VORLAMIX_RESULT getUserData(void** userdata) = 0;

protected:
    ~Sound() = default;
};

// A playing voice. After it ended every call answers VORLAMIX_ERR_INVALID_HANDLE.
class Channel
{
public:
    // Runs the end callback before it returns.
    virtual VORLAMIX_RESULT stop() = 0;
    virtual VORLAMIX_RESULT setPaused(bool paused) = 0;
    virtual VORLAMIX_RESULT getPaused(bool* paused) = 0;
    virtual VORLAMIX_RESULT setVolume(float volume) = 0;
    virtual VORLAMIX_RESULT getVolume(float* volume) = 0;
    virtual VORLAMIX_RESULT setFrequency(float frequency) = 0;
    virtual VORLAMIX_RESULT getFrequency(float* frequency) = 0;
    virtual VORLAMIX_RESULT setPan(float pan) = 0;
    virtual VORLAMIX_RESULT getPan(float* pan) = 0;
    virtual VORLAMIX_RESULT setMute(bool mute) = 0;
    virtual VORLAMIX_RESULT getMute(bool* mute) = 0;
    // 0 to 256; the lower number wins a real voice.
    virtual VORLAMIX_RESULT setPriority(int priority) = 0;
    virtual VORLAMIX_RESULT getPriority(int* priority) = 0;
    virtual VORLAMIX_RESULT setPosition(unsigned int position, VORLAMIX_TIMEUNIT postype) = 0;
    virtual VORLAMIX_RESULT getPosition(unsigned int* position, VORLAMIX_TIMEUNIT postype) = 0;
    virtual VORLAMIX_RESULT setDelay(VORLAMIX_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo) = 0;
    virtual VORLAMIX_RESULT getDelay(VORLAMIX_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo) = 0;
    virtual VORLAMIX_RESULT setChannelGroup(ChannelGroup* channelgroup) = 0;
    virtual VORLAMIX_RESULT getChannelGroup(ChannelGroup** channelgroup) = 0;
    virtual VORLAMIX_RESULT setCallback(VORLAMIX_CHANNEL_CALLBACK callback) = 0;
    // Only the loop bits count: VORLAMIX_LOOP_NORMAL or VORLAMIX_LOOP_OFF.
    virtual VORLAMIX_RESULT setMode(VORLAMIX_MODE mode) = 0;
    virtual VORLAMIX_RESULT getMode(VORLAMIX_MODE* mode) = 0;
    virtual VORLAMIX_RESULT isPlaying(bool* isplaying) = 0;
    virtual VORLAMIX_RESULT getCurrentSound(Sound** sound) = 0;
    virtual VORLAMIX_RESULT setUserData(void* userdata) = 0;
    virtual VORLAMIX_RESULT getUserData(void** userdata) = 0;

    // Either pointer may be null: that value is kept.
    virtual VORLAMIX_RESULT set3DAttributes(const VORLAMIX_VECTOR* pos, const VORLAMIX_VECTOR* vel) = 0;
    virtual VORLAMIX_RESULT set3DMinMaxDistance(float mindistance, float maxdistance) = 0;
    virtual VORLAMIX_RESULT set3DConeSettings(float insideconeangle, float outsideconeangle, float outsidevolume) = 0;
    virtual VORLAMIX_RESULT set3DConeOrientation(VORLAMIX_VECTOR* orientation) = 0;
    // Degrees, 0 to 360.
    virtual VORLAMIX_RESULT set3DSpread(float angle) = 0;
    // 0 plays as 2D, 1 fully 3D, blended between.
    virtual VORLAMIX_RESULT set3DPanLevel(float level) = 0;
    virtual VORLAMIX_RESULT set3DDopplerLevel(float level) = 0;
    virtual VORLAMIX_RESULT setReverbProperties(const VORLAMIX_REVERB_CHANNELPROPERTIES* properties) = 0;
    virtual VORLAMIX_RESULT getReverbProperties(VORLAMIX_REVERB_CHANNELPROPERTIES* properties) = 0;

protected:
    ~Channel() = default;
};

class ChannelGroup
{
public:
    // Moves the group's channels and child groups to its parent first. The master cannot go.
    virtual VORLAMIX_RESULT release() = 0;
    // Volume and volume scale (each 0 to 1000) multiply into every channel below.
    virtual VORLAMIX_RESULT setVolume(float volume) = 0;
    virtual VORLAMIX_RESULT getVolume(float* volume) = 0;
    virtual VORLAMIX_RESULT setVolumeScale(float scale) = 0;
    virtual VORLAMIX_RESULT getVolumeScale(float* scale) = 0;
    virtual VORLAMIX_RESULT setPitch(float pitch) = 0;
    virtual VORLAMIX_RESULT getPitch(float* pitch) = 0;
    virtual VORLAMIX_RESULT setMute(bool mute) = 0;
    virtual VORLAMIX_RESULT getMute(bool* mute) = 0;
    virtual VORLAMIX_RESULT setPaused(bool paused) = 0;
    virtual VORLAMIX_RESULT getPaused(bool* paused) = 0;
    // Makes `group` a child of this one, taking it from its former parent.
    virtual VORLAMIX_RESULT addGroup(ChannelGroup* group) = 0;
    virtual VORLAMIX_RESULT getNumGroups(int* numgroups) = 0;
    virtual VORLAMIX_RESULT getGroup(int index, ChannelGroup** group) = 0;
    virtual VORLAMIX_RESULT getParentGroup(ChannelGroup** group) = 0;
    virtual VORLAMIX_RESULT getNumChannels(int* numchannels) = 0;
    virtual VORLAMIX_RESULT getChannel(int index, Channel** channel) = 0;
    virtual VORLAMIX_RESULT getName(char* name, int namelen) = 0;
    virtual VORLAMIX_RESULT setUserData(void* userdata) = 0;
    virtual VORLAMIX_RESULT getUserData(void** userdata) = 0;
    // The top unit of the group's chain; its output feeds the parent group (the output unit for
    // the master).
    virtual VORLAMIX_RESULT getDSPHead(DSP** dsp) = 0;
    // Puts `dsp` at the head of the chain, above the previous head.
    virtual VORLAMIX_RESULT addDSP(DSP* dsp, DSPConnection** connection) = 0;

protected:
    ~ChannelGroup() = default;
};

// A unit of the DSP graph. Its output is the sum of its inputs, each at its connection's mix
// level, through the unit's own processing (skipped while bypassed); an inactive unit is silent.
class DSP
{
public:
    // Waits for a block in progress; after it returns no callback of the unit runs.
    virtual VORLAMIX_RESULT release() = 0;
    virtual VORLAMIX_RESULT getSystemObject(System** system) = 0;
    // `target` becomes an input of this unit; a connection that would close a cycle is refused.
    virtual VORLAMIX_RESULT addInput(DSP* target, DSPConnection** connection) = 0;
    virtual VORLAMIX_RESULT disconnectFrom(DSP* target) = 0;
    virtual VORLAMIX_RESULT disconnectAll(bool inputs, bool outputs) = 0;
    // Takes the unit out of its chain, joining its inputs to its outputs.
    virtual VORLAMIX_RESULT remove() = 0;
    virtual VORLAMIX_RESULT getNumInputs(int* numinputs) = 0;
    virtual VORLAMIX_RESULT getNumOutputs(int* numoutputs) = 0;
    virtual VORLAMIX_RESULT getInput(int index, DSP** input, DSPConnection** inputconnection) = 0;
    virtual VORLAMIX_RESULT getOutput(int index, DSP** output, DSPConnection** outputconnection) = 0;
    virtual VORLAMIX_RESULT setActive(bool active) = 0;
    virtual VORLAMIX_RESULT getActive(bool* active) = 0;
    virtual VORLAMIX_RESULT setBypass(bool bypass) = 0;
    virtual VORLAMIX_RESULT getBypass(bool* bypass) = 0;
    virtual VORLAMIX_RESULT setParameter(int index, float value) = 0;
    virtual VORLAMIX_RESULT getParameter(int index, float* value, char* valuestr, int valuestrlen) = 0;
    virtual VORLAMIX_RESULT getNumParameters(int* numparams) = 0;
    virtual VORLAMIX_RESULT getInfo(char* name, unsigned int* version, int* channels, int* configwidth,
                                    int* configheight) = 0;
    virtual VORLAMIX_RESULT getType(VORLAMIX_DSP_TYPE* type) = 0;
    virtual VORLAMIX_RESULT setUserData(void* userdata) = 0;
    virtual VORLAMIX_RESULT getUserData(void** userdata) = 0;

protected:
    ~DSP() = default;
};

class DSPConnection
{
public:
    virtual VORLAMIX_RESULT getInput(DSP** input) = 0;
    virtual VORLAMIX_RESULT getOutput(DSP** output) = 0;
    // A linear gain: 1 passes the input as it is; accepted up to 1000.
    virtual VORLAMIX_RESULT setMix(float volume) = 0;
    virtual VORLAMIX_RESULT getMix(float* volume) = 0;

protected:
    ~DSPConnection() = default;
};

// A 3D reverb zone: full weight inside its minimum distance, none beyond its maximum.
class Reverb
{
public:
    virtual VORLAMIX_RESULT release() = 0;
    virtual VORLAMIX_RESULT set3DAttributes(const VORLAMIX_VECTOR* position, float mindistance, float maxdistance) = 0;
    virtual VORLAMIX_RESULT get3DAttributes(VORLAMIX_VECTOR* position, float* mindistance, float* maxdistance) = 0;
    virtual VORLAMIX_RESULT setProperties(const VORLAMIX_REVERB_PROPERTIES* properties) = 0;
    virtual VORLAMIX_RESULT getProperties(VORLAMIX_REVERB_PROPERTIES* properties) = 0;
    virtual VORLAMIX_RESULT setActive(bool active) = 0;
    virtual VORLAMIX_RESULT getActive(bool* active) = 0;

protected:
    ~Reverb() = default;
};

// The kit's global calls.
struct KitEntries
{
    // No pool here: `poolmem` must be null and `poollen` 0. Once installed, every kit allocation of
    // the listed types goes through the callbacks, 16-byte aligned.
    VORLAMIX_RESULT(*Memory_Initialize)
    (void* poolmem, int poollen, VORLAMIX_MEMORY_ALLOCCALLBACK useralloc, VORLAMIX_MEMORY_REALLOCCALLBACK userrealloc,
     VORLAMIX_MEMORY_FREECALLBACK userfree, VORLAMIX_MEMORY_TYPE memtypeflags);
    VORLAMIX_RESULT (*System_Create)(System** system);
    // This kit has no debug output: answers VORLAMIX_ERR_UNSUPPORTED.
    VORLAMIX_RESULT (*Debug_SetLevel)(unsigned int level);
};

// The installed kit, or null before Classes/ or a test set-up installed one.
const KitEntries* GetKit();
// Null uninstalls.
void SetKit(const KitEntries* kit);

// The C faces of the handles, as callbacks receive them.
inline Sound* FromHandle(VORLAMIX_SOUND* sound)
{
    return reinterpret_cast<Sound*>(sound);
}

inline Channel* FromHandle(VORLAMIX_CHANNEL* channel)
{
    return reinterpret_cast<Channel*>(channel);
}

inline System* FromHandle(VORLAMIX_SYSTEM* system)
{
    return reinterpret_cast<System*>(system);
}

inline DSP* FromHandle(VORLAMIX_DSP* dsp)
{
    return reinterpret_cast<DSP*>(dsp);
}
} // namespace VorlaMix

// The text of a result code; "Unknown error." above the last code.
const char* VorlaMix_ErrorString(int result);
