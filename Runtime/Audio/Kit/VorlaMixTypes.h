#pragma once

// The records, words and result codes of the audio kit's call surface. The numbers are the ones the
// engine's audio code passes and tests; everything else about the kit is the implementation's.
#include <cstddef>
#include <cstdint>

enum VORLAMIX_RESULT : int
{
    VORLAMIX_OK = 0,
    VORLAMIX_ERR_CHANNEL_ALLOC = 10,
    VORLAMIX_ERR_FILE_BAD = 19,
    VORLAMIX_ERR_FILE_COULDNOTSEEK = 20,
    VORLAMIX_ERR_FILE_EOF = 22,
    VORLAMIX_ERR_FILE_NOTFOUND = 23,
    VORLAMIX_ERR_FORMAT = 25,
    VORLAMIX_ERR_INITIALIZED = 31,
    VORLAMIX_ERR_INVALID_FILEHANDLE = 33,
    VORLAMIX_ERR_INVALID_HANDLE = 36,
    VORLAMIX_ERR_INVALID_PARAM = 37,
    VORLAMIX_ERR_MEMORY = 43,
    VORLAMIX_ERR_NET_SOCKET_ERROR = 51,
    VORLAMIX_ERR_NOTREADY = 54,
    VORLAMIX_ERR_OUTPUT_INIT = 60,
    VORLAMIX_ERR_UNINITIALIZED = 79,
    VORLAMIX_ERR_UNSUPPORTED = 80,
};

// The highest code with a text of its own; every code above reads "Unknown error.".
constexpr int kVorlaMixLastResultCode = 95;

// Opening and playing modes of sounds and channels; bits the kit does not know are ignored.
using VORLAMIX_MODE = uint32_t;
constexpr VORLAMIX_MODE VORLAMIX_DEFAULT = 0x0;
constexpr VORLAMIX_MODE VORLAMIX_LOOP_OFF = 0x1;
constexpr VORLAMIX_MODE VORLAMIX_LOOP_NORMAL = 0x2;
constexpr VORLAMIX_MODE VORLAMIX_3D = 0x10;
// Mixed in software like everything else.
constexpr VORLAMIX_MODE VORLAMIX_HARDWARE = 0x20;
constexpr VORLAMIX_MODE VORLAMIX_SOFTWARE = 0x40;
constexpr VORLAMIX_MODE VORLAMIX_CREATESTREAM = 0x80;
constexpr VORLAMIX_MODE VORLAMIX_CREATESAMPLE = 0x100;
constexpr VORLAMIX_MODE VORLAMIX_CREATECOMPRESSEDSAMPLE = 0x200;
constexpr VORLAMIX_MODE VORLAMIX_OPENUSER = 0x400;
// Raw PCM in the creation record's format, channel count and rate.
constexpr VORLAMIX_MODE VORLAMIX_OPENRAW = 0x1000;
constexpr VORLAMIX_MODE VORLAMIX_ACCURATETIME = 0x4000;
constexpr VORLAMIX_MODE VORLAMIX_NONBLOCKING = 0x10000;

enum VORLAMIX_TIMEUNIT : uint32_t
{
    VORLAMIX_TIMEUNIT_MS = 0x1,
    VORLAMIX_TIMEUNIT_PCM = 0x2,
    VORLAMIX_TIMEUNIT_PCMBYTES = 0x4,
    VORLAMIX_TIMEUNIT_RAWBYTES = 0x8,
};

enum VORLAMIX_DELAYTYPE : int
{
    // Silence kept after the sound's end, in milliseconds, before the channel ends.
    VORLAMIX_DELAYTYPE_END_MS = 0,
    VORLAMIX_DELAYTYPE_DSPCLOCK_START = 1,
    VORLAMIX_DELAYTYPE_DSPCLOCK_END = 2,
    VORLAMIX_DELAYTYPE_DSPCLOCK_PAUSE = 3,
    VORLAMIX_DELAYTYPE_MAX = 4,
};

enum VORLAMIX_SOUND_TYPE : int
{
    VORLAMIX_SOUND_TYPE_UNKNOWN = 0,
    // Our sound bank: a header, a sub-sound table and PCM or Vorbis payloads.
    VORLAMIX_SOUND_TYPE_BANK = 8,
    VORLAMIX_SOUND_TYPE_IT = 10,
    VORLAMIX_SOUND_TYPE_MOD = 12,
    VORLAMIX_SOUND_TYPE_MPEG = 13,
    VORLAMIX_SOUND_TYPE_OGGVORBIS = 14,
    // Raw PCM, and the samples of user sounds.
    VORLAMIX_SOUND_TYPE_RAW = 16,
    VORLAMIX_SOUND_TYPE_S3M = 17,
    VORLAMIX_SOUND_TYPE_WAV = 20,
    VORLAMIX_SOUND_TYPE_XM = 21,
};

enum VORLAMIX_SOUND_FORMAT : int
{
    VORLAMIX_SOUND_FORMAT_NONE = 0,
    VORLAMIX_SOUND_FORMAT_PCM8 = 1,
    VORLAMIX_SOUND_FORMAT_PCM16 = 2,
    VORLAMIX_SOUND_FORMAT_PCM24 = 3,
    VORLAMIX_SOUND_FORMAT_PCM32 = 4,
    VORLAMIX_SOUND_FORMAT_PCMFLOAT = 5,
};

enum VORLAMIX_OPENSTATE : int
{
    VORLAMIX_OPENSTATE_READY = 0,
    VORLAMIX_OPENSTATE_LOADING = 1,
    VORLAMIX_OPENSTATE_ERROR = 2,
    // A stream's position change is on its way to the loader thread.
    VORLAMIX_OPENSTATE_SETPOSITION = 3,
};

enum VORLAMIX_OUTPUTTYPE : int
{
    VORLAMIX_OUTPUTTYPE_AUTODETECT = 0,
    VORLAMIX_OUTPUTTYPE_UNKNOWN = 1,
    // Mixed at the output rate by the kit's own thread and discarded.
    VORLAMIX_OUTPUTTYPE_NOSOUND = 2,
    VORLAMIX_OUTPUTTYPE_SDL = 3,
    // Nothing mixes until the caller asks for frames (VorlaMix::PullRender); for tests.
    VORLAMIX_OUTPUTTYPE_PULL = 4,
};

enum VORLAMIX_SPEAKERMODE : int
{
    VORLAMIX_SPEAKERMODE_RAW = 0,
    VORLAMIX_SPEAKERMODE_MONO = 1,
    VORLAMIX_SPEAKERMODE_STEREO = 2,
    VORLAMIX_SPEAKERMODE_QUAD = 3,
    VORLAMIX_SPEAKERMODE_SURROUND = 4,
    VORLAMIX_SPEAKERMODE_5POINT1 = 5,
    VORLAMIX_SPEAKERMODE_7POINT1 = 6,
    // Surround matrix-encoded into two channels.
    VORLAMIX_SPEAKERMODE_MATRIX = 7,
};

enum VORLAMIX_DSP_RESAMPLER : int
{
    VORLAMIX_DSP_RESAMPLER_NOINTERP = 0,
    VORLAMIX_DSP_RESAMPLER_LINEAR = 1,
};

using VORLAMIX_CAPS = uint32_t;
constexpr VORLAMIX_CAPS VORLAMIX_CAPS_NONE = 0;

using VORLAMIX_INITFLAGS = uint32_t;
constexpr VORLAMIX_INITFLAGS VORLAMIX_INIT_NORMAL = 0;
// Asks for a profiler connection, which this kit has not: init answers the socket error.
constexpr VORLAMIX_INITFLAGS VORLAMIX_INIT_ENABLE_PROFILE = 0x20;

using VORLAMIX_MEMORY_TYPE = uint32_t;
constexpr VORLAMIX_MEMORY_TYPE VORLAMIX_MEMORY_NORMAL = 0x0;
constexpr VORLAMIX_MEMORY_TYPE VORLAMIX_MEMORY_STREAM_FILE = 0x1;
constexpr VORLAMIX_MEMORY_TYPE VORLAMIX_MEMORY_STREAM_DECODE = 0x2;
constexpr VORLAMIX_MEMORY_TYPE VORLAMIX_MEMORY_SAMPLEDATA = 0x4;
constexpr VORLAMIX_MEMORY_TYPE VORLAMIX_MEMORY_DSP_BUFFER = 0x8;
constexpr VORLAMIX_MEMORY_TYPE VORLAMIX_MEMORY_ALL = 0xFFFFFFFF;

enum VORLAMIX_CHANNEL_CALLBACKTYPE : int
{
    VORLAMIX_CHANNEL_CALLBACKTYPE_END = 0,
};

enum VORLAMIX_SYSTEM_CALLBACKTYPE : int
{
    VORLAMIX_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED = 0,
};

enum VORLAMIX_CHANNELINDEX : int
{
    VORLAMIX_CHANNEL_FREE = -1,
    VORLAMIX_CHANNEL_REUSE = -2,
};

struct VORLAMIX_VECTOR
{
    float x;
    float y;
    float z;
};

// The C faces of the kit's handles, as callbacks receive them; each is the matching VorlaMix
// class object (VorlaMix::FromHandle).
struct VORLAMIX_SYSTEM;
struct VORLAMIX_SOUND;
struct VORLAMIX_CHANNEL;
struct VORLAMIX_DSP;

using VORLAMIX_MEMORY_ALLOCCALLBACK = void* (*)(unsigned int size, VORLAMIX_MEMORY_TYPE type, const char* source);
using VORLAMIX_MEMORY_REALLOCCALLBACK = void* (*)(void* ptr, unsigned int size, VORLAMIX_MEMORY_TYPE type,
                                                  const char* source);
using VORLAMIX_MEMORY_FREECALLBACK = void (*)(void* ptr, VORLAMIX_MEMORY_TYPE type, const char* source);

// The file callbacks: `handle` and `userdata` are what open handed back. A read that answers
// VORLAMIX_ERR_NOTREADY is retried at the next decoding step; VORLAMIX_ERR_FILE_EOF ends the data.
using VORLAMIX_FILE_OPENCALLBACK = VORLAMIX_RESULT (*)(const char* name, int unicode, unsigned int* filesize,
                                                       void** handle, void** userdata);
using VORLAMIX_FILE_CLOSECALLBACK = VORLAMIX_RESULT (*)(void* handle, void* userdata);
using VORLAMIX_FILE_READCALLBACK = VORLAMIX_RESULT (*)(void* handle, void* buffer, unsigned int sizebytes,
                                                       unsigned int* bytesread, void* userdata);
using VORLAMIX_FILE_SEEKCALLBACK = VORLAMIX_RESULT (*)(void* handle, unsigned int pos, void* userdata);

using VORLAMIX_SOUND_PCMREADCALLBACK = VORLAMIX_RESULT (*)(VORLAMIX_SOUND* sound, void* data, unsigned int datalen);
using VORLAMIX_SOUND_PCMSETPOSCALLBACK = VORLAMIX_RESULT (*)(VORLAMIX_SOUND* sound, int subsound, unsigned int position,
                                                             VORLAMIX_TIMEUNIT postype);

using VORLAMIX_CHANNEL_CALLBACK = VORLAMIX_RESULT (*)(VORLAMIX_CHANNEL* channel, VORLAMIX_CHANNEL_CALLBACKTYPE type,
                                                      void* commanddata1, void* commanddata2);
using VORLAMIX_SYSTEM_CALLBACK = VORLAMIX_RESULT (*)(VORLAMIX_SYSTEM* system, VORLAMIX_SYSTEM_CALLBACKTYPE type,
                                                     void* commanddata1, void* commanddata2);

// The 3D rolloff callback: the gain (0 to 1) of a channel at its distance from the listener.
using VORLAMIX_3D_ROLLOFFCALLBACK = float (*)(VORLAMIX_CHANNEL* channel, float distance);

// The state handed to a DSP unit's callbacks: the unit, and a slot the unit's owner keeps its own
// state in.
struct VORLAMIX_DSP_STATE
{
    VORLAMIX_DSP* instance;
    void* plugindata;
};

using VORLAMIX_DSP_CREATECALLBACK = VORLAMIX_RESULT (*)(VORLAMIX_DSP_STATE* state);
using VORLAMIX_DSP_RELEASECALLBACK = VORLAMIX_RESULT (*)(VORLAMIX_DSP_STATE* state);
using VORLAMIX_DSP_RESETCALLBACK = VORLAMIX_RESULT (*)(VORLAMIX_DSP_STATE* state);
// Interleaved 32-bit floats; `outbuffer` holds the input when called, so a callback that writes
// nothing passes its input through. Input and output channel counts are equal.
using VORLAMIX_DSP_READCALLBACK = VORLAMIX_RESULT (*)(VORLAMIX_DSP_STATE* state, float* inbuffer, float* outbuffer,
                                                      unsigned int length, int inchannels, int outchannels);
using VORLAMIX_DSP_SETPOSITIONCALLBACK = VORLAMIX_RESULT (*)(VORLAMIX_DSP_STATE* state, unsigned int position);
using VORLAMIX_DSP_SETPARAMCALLBACK = VORLAMIX_RESULT (*)(VORLAMIX_DSP_STATE* state, int index, float value);
using VORLAMIX_DSP_GETPARAMCALLBACK = VORLAMIX_RESULT (*)(VORLAMIX_DSP_STATE* state, int index, float* value,
                                                          char* valuestr);

struct VORLAMIX_DSP_PARAMETERDESC
{
    float min;
    float max;
    float defaultval;
    char name[16];
    char label[16];
    const char* description;
};

static_assert(sizeof(VORLAMIX_DSP_PARAMETERDESC) == 56);
static_assert(offsetof(VORLAMIX_DSP_PARAMETERDESC, min) == 0 && offsetof(VORLAMIX_DSP_PARAMETERDESC, max) == 4 &&
              offsetof(VORLAMIX_DSP_PARAMETERDESC, defaultval) == 8 &&
              offsetof(VORLAMIX_DSP_PARAMETERDESC, name) == 12 && offsetof(VORLAMIX_DSP_PARAMETERDESC, label) == 28 &&
              offsetof(VORLAMIX_DSP_PARAMETERDESC, description) == 48);

// The description createDSP makes a unit from; callers fill it through its fields or its byte
// offsets alike.
struct VORLAMIX_DSP_DESCRIPTION
{
    char name[32];
    unsigned int version;
    int channels; // 0: the unit runs at its input's channel count
    VORLAMIX_DSP_CREATECALLBACK create;
    VORLAMIX_DSP_RELEASECALLBACK release;
    VORLAMIX_DSP_RESETCALLBACK reset;
    VORLAMIX_DSP_READCALLBACK read;
    VORLAMIX_DSP_SETPOSITIONCALLBACK setposition;
    int numparameters;
    VORLAMIX_DSP_PARAMETERDESC* paramdesc;
    VORLAMIX_DSP_SETPARAMCALLBACK setparameter;
    VORLAMIX_DSP_GETPARAMCALLBACK getparameter;
    void* reserved[2];
    void* userdata;
};

static_assert(sizeof(VORLAMIX_DSP_DESCRIPTION) == 136);
static_assert(offsetof(VORLAMIX_DSP_DESCRIPTION, create) == 40 && offsetof(VORLAMIX_DSP_DESCRIPTION, release) == 48 &&
              offsetof(VORLAMIX_DSP_DESCRIPTION, reset) == 56 && offsetof(VORLAMIX_DSP_DESCRIPTION, read) == 64 &&
              offsetof(VORLAMIX_DSP_DESCRIPTION, setposition) == 72 &&
              offsetof(VORLAMIX_DSP_DESCRIPTION, numparameters) == 80 &&
              offsetof(VORLAMIX_DSP_DESCRIPTION, paramdesc) == 88 &&
              offsetof(VORLAMIX_DSP_DESCRIPTION, setparameter) == 96 &&
              offsetof(VORLAMIX_DSP_DESCRIPTION, getparameter) == 104 &&
              offsetof(VORLAMIX_DSP_DESCRIPTION, userdata) == 128);

// The kit's built-in units (createDSPByType), with their parameter indices.
enum VORLAMIX_DSP_TYPE : int
{
    VORLAMIX_DSP_TYPE_UNKNOWN = 0,
    VORLAMIX_DSP_TYPE_MIXER = 1,
    VORLAMIX_DSP_TYPE_LOWPASS = 3,
    VORLAMIX_DSP_TYPE_HIGHPASS = 5,
    VORLAMIX_DSP_TYPE_ECHO = 6,
    VORLAMIX_DSP_TYPE_DISTORTION = 8,
    VORLAMIX_DSP_TYPE_CHORUS = 12,
    VORLAMIX_DSP_TYPE_SFXREVERB = 17,
};

enum VORLAMIX_DSP_LOWPASS : int
{
    VORLAMIX_DSP_LOWPASS_CUTOFF = 0,    // 10 to 22000 Hz
    VORLAMIX_DSP_LOWPASS_RESONANCE = 1, // 1 to 10
};

enum VORLAMIX_DSP_HIGHPASS : int
{
    VORLAMIX_DSP_HIGHPASS_CUTOFF = 0,
    VORLAMIX_DSP_HIGHPASS_RESONANCE = 1,
};

enum VORLAMIX_DSP_ECHO : int
{
    VORLAMIX_DSP_ECHO_DELAY = 0, // 10 to 5000 ms
    VORLAMIX_DSP_ECHO_DECAYRATIO = 1,
    VORLAMIX_DSP_ECHO_MAXCHANNELS = 2,
    VORLAMIX_DSP_ECHO_DRYMIX = 3,
    VORLAMIX_DSP_ECHO_WETMIX = 4,
};

enum VORLAMIX_DSP_DISTORTION : int
{
    VORLAMIX_DSP_DISTORTION_LEVEL = 0,
};

enum VORLAMIX_DSP_CHORUS : int
{
    VORLAMIX_DSP_CHORUS_DRYMIX = 0,
    VORLAMIX_DSP_CHORUS_WETMIX1 = 1,
    VORLAMIX_DSP_CHORUS_WETMIX2 = 2,
    VORLAMIX_DSP_CHORUS_WETMIX3 = 3,
    VORLAMIX_DSP_CHORUS_DELAY = 4, // 0.1 to 100 ms
    VORLAMIX_DSP_CHORUS_RATE = 5,  // 0 to 20 Hz
    VORLAMIX_DSP_CHORUS_DEPTH = 6,
    VORLAMIX_DSP_CHORUS_FEEDBACK = 7,
};

enum VORLAMIX_DSP_SFXREVERB : int
{
    VORLAMIX_DSP_SFXREVERB_DRYLEVEL = 0,
    VORLAMIX_DSP_SFXREVERB_ROOM = 1,
    VORLAMIX_DSP_SFXREVERB_ROOMHF = 2,
    VORLAMIX_DSP_SFXREVERB_DECAYTIME = 3,
    VORLAMIX_DSP_SFXREVERB_DECAYHFRATIO = 4,
    VORLAMIX_DSP_SFXREVERB_REFLECTIONSLEVEL = 5,
    VORLAMIX_DSP_SFXREVERB_REFLECTIONSDELAY = 6,
    VORLAMIX_DSP_SFXREVERB_REVERBLEVEL = 7,
    VORLAMIX_DSP_SFXREVERB_REVERBDELAY = 8,
    VORLAMIX_DSP_SFXREVERB_DIFFUSION = 9,
    VORLAMIX_DSP_SFXREVERB_DENSITY = 10,
    VORLAMIX_DSP_SFXREVERB_HFREFERENCE = 11,
    VORLAMIX_DSP_SFXREVERB_ROOMLF = 12,
    VORLAMIX_DSP_SFXREVERB_LFREFERENCE = 13,
};

// A 3D reverb's room character: twenty 4-byte fields (levels in millibels).
struct VORLAMIX_REVERB_PROPERTIES
{
    int Instance;
    int Environment; // -1 off
    float EnvDiffusion;
    int Room;
    int RoomHF;
    int RoomLF;
    float DecayTime;
    float DecayHFRatio;
    float DecayLFRatio;
    int Reflections;
    float ReflectionsDelay;
    int Reverb;
    float ReverbDelay;
    float ModulationTime;
    float ModulationDepth;
    float HFReference;
    float LFReference;
    float Diffusion;
    float Density;
    unsigned int Flags;
};

static_assert(sizeof(VORLAMIX_REVERB_PROPERTIES) == 80);

// A channel's send to the reverb: its direct level and its room level (millibels; -10000 mutes
// the send).
struct VORLAMIX_REVERB_CHANNELPROPERTIES
{
    int Direct;
    int Room;
    unsigned int Flags;
    int Reserved;
};

// The creation record handed to createSound; every field the caller does not name is zero.
struct VORLAMIX_CREATESOUNDEXINFO
{
    int cbsize; // sizeof(VORLAMIX_CREATESOUNDEXINFO)
    // Bytes of the sound's data (from fileoffset); 0 = to the end of the file. A user sound's
    // length in bytes of its format.
    unsigned int length;
    unsigned int fileoffset;
    int numchannels;
    int defaultfrequency;
    VORLAMIX_SOUND_FORMAT format;
    // Bytes a user sound's read callback is asked for at once; 0 keeps the kit's.
    unsigned int decodebuffersize;
    VORLAMIX_SOUND_TYPE suggestedsoundtype;
    VORLAMIX_SOUND_PCMREADCALLBACK pcmreadcallback;
    VORLAMIX_SOUND_PCMSETPOSCALLBACK pcmsetposcallback;
    VORLAMIX_FILE_OPENCALLBACK useropen;
    VORLAMIX_FILE_CLOSECALLBACK userclose;
    VORLAMIX_FILE_READCALLBACK userread;
    VORLAMIX_FILE_SEEKCALLBACK userseek;
    // Becomes the sound's user data.
    void* userdata;
    unsigned char reserved[128];
};

static_assert(sizeof(VORLAMIX_CREATESOUNDEXINFO) == 216, "the creation record is 216 bytes");
