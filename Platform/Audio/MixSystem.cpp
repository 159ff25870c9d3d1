/*
 * Runs the mixer system: its settings, its life from init to close, the channels it plays, the
 * loader thread that opens sounds and fills stream rings, and the rendering of blocks for an
 * output or a puller. m_Lock covers channels, groups and units, m_LoaderLock covers the open queue
 * and the stream list, and each StreamRing has its own lock, taken after either of those.
 * Callbacks for channel ends and rolloff run with m_Lock released. A finished channel passes from
 * m_Playing to m_EndedQueue, has its end delivered, and then rests in m_Retired until its memory
 * is reused.
 */
#include "Platform/Audio/MixSystem.h"

#include "Platform/Audio/MixOutput.h"
#include "Platform/Audio/MixSeam.h"
#include "Platform/Audio/VorlaMixKit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace VorlaMix
{
namespace
{
VORLAMIX_OUTPUTTYPE g_DefaultOutput = VORLAMIX_OUTPUTTYPE_NOSOUND;

// Ended handles are kept this long before one is reused, so a stale handle keeps answering
// "invalid handle" for a good while.
constexpr size_t kRetiredHandles = 1024;

// The monotonic clock does not jump when the wall clock is set, so the one-second interval in
// CheckDeviceList stays correct.
double MonotonicSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void CopyName(const char* from, char* name, int namelen)
{
    if (name == nullptr || namelen <= 0)
    {
        return;
    }
    // strncpy writes no terminator when the text fills the space, hence the explicit one below.
    // With namelen 4, "Pull output" becomes "Pul"; with namelen 1 the result is an empty string.
    std::strncpy(name, from, size_t(namelen) - 1);
    name[namelen - 1] = '\0';
}

bool OutputCarries(VORLAMIX_OUTPUTTYPE output, int channels)
{
    // SDL's devices take 1, 2, 4, 6 or 8 channels.
    if (output == VORLAMIX_OUTPUTTYPE_SDL)
    {
        return channels == 1 || channels == 2 || channels == 4 || channels == 6 || channels == 8;
    }
    return channels >= 1 && channels <= 8;
}
} // namespace

// Zero marks a mode without a channel count here, and setSpeakerMode relies on it to refuse such
// modes before they can size a buffer.
int SpeakerModeChannels(VORLAMIX_SPEAKERMODE mode)
{
    switch (mode)
    {
        case VORLAMIX_SPEAKERMODE_MONO:
            return 1;
        case VORLAMIX_SPEAKERMODE_STEREO:
        case VORLAMIX_SPEAKERMODE_MATRIX:
            return 2;
        case VORLAMIX_SPEAKERMODE_QUAD:
            return 4;
        case VORLAMIX_SPEAKERMODE_SURROUND:
            return 5;
        case VORLAMIX_SPEAKERMODE_5POINT1:
            return 6;
        case VORLAMIX_SPEAKERMODE_7POINT1:
            return 8;
        default:
            return 0;
    }
}

// A system copies this value when it is constructed, and setOutput reads it again for AUTODETECT,
// so a change does not reach systems that already hold their output type.
void SetDefaultOutput(VORLAMIX_OUTPUTTYPE output)
{
    g_DefaultOutput = output;
}

SystemImpl::SystemImpl()
    : m_OutputType(g_DefaultOutput)
    , m_Files(DefaultFileCallbacks())
{
}

SystemImpl::~SystemImpl()
{
    // Does nothing if close() has already run, so releasing a closed system is fine.
    CloseLocked();
}

VORLAMIX_RESULT SystemImpl::release()
{
    VORLAMIX_SEAM("System::release");
    // The object is gone after this line, so what follows must not touch a member.
    delete this;
    NoteSystemReleased();
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SystemImpl::close()
{
    VORLAMIX_SEAM("System::close");
    return CloseLocked();
}

// Takes m_Lock itself, halfway through, so it must be entered without it. The threads are stopped
// before that because they need locks to finish their work: RenderBlocks takes m_Lock for every
// block, and waiting for a mixing thread while holding it would hang both.
VORLAMIX_RESULT SystemImpl::CloseLocked()
{
    if (!m_Initialized)
    {
        return VORLAMIX_OK;
    }
    // The mixer thread leaves its block first, then the loader its open or stream step.
    if (m_Output != nullptr)
    {
        m_Output->Stop();
        m_Output.reset();
    }
    StopLoader();
    ScopedMutexLock hold(m_Lock);
    CloseWavSink();
    // Channels end without callbacks: whoever held them has shut down.
    for (ChannelImpl* channel : m_Playing)
    {
        channel->m_Alive = false;
        delete channel;
    }
    for (ChannelImpl* channel : m_EndedQueue)
    {
        delete channel;
    }
    for (ChannelImpl* channel : m_Retired)
    {
        delete channel;
    }
    m_Playing.clear();
    m_EndedQueue.clear();
    m_Retired.clear();
    // Sounds go after the channels that point at them. The loader has exited by now, which is why
    // its stream list and open queue can be cleared below without m_LoaderLock.
    for (SoundImpl* sound : m_Sounds)
    {
        delete sound;
    }
    m_Sounds.clear();
    m_Streams.clear();
    m_OpenQueue.clear();
    for (ChannelGroupImpl* group : m_Groups)
    {
        delete group;
    }
    m_Groups.clear();
    m_Master = nullptr;
    // Units are released with the system: their release callbacks run, the graph goes.
    for (DSPImpl* dsp : m_Dsps)
    {
        dsp->DisconnectAllLocked(true, true);
    }
    // A second loop, so that no unit is deleted until all of them are disconnected; otherwise a
    // remaining unit could still be linked to freed memory.
    for (DSPImpl* dsp : m_Dsps)
    {
        if (dsp->m_Description.release != nullptr)
        {
            dsp->m_Description.release(&dsp->m_State);
        }
        delete dsp;
    }
    m_Dsps.clear();
    m_OutputUnit = nullptr;
    m_ReverbUnit = nullptr;
    for (ReverbImpl* reverb : m_Reverbs)
    {
        delete reverb;
    }
    m_Reverbs.clear();
    m_Initialized = false;
    // Samples left over from the last pull belong to the closed mix, and a later init would
    // otherwise hand them out first.
    m_PullRest.clear();
    m_PullRestOffset = 0;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SystemImpl::init(int maxchannels, VORLAMIX_INITFLAGS flags, void*)
{
    VORLAMIX_SEAM("System::init");
    return Guarded(
        [&]
        {
            if (m_Initialized)
            {
                return VORLAMIX_ERR_INITIALIZED;
            }
            if (maxchannels < 1 || maxchannels > 4093)
            {
                return VORLAMIX_ERR_INVALID_PARAM;
            }
            // Asking for profiling makes init fail outright instead of being quietly ignored.
            if ((flags & VORLAMIX_INIT_ENABLE_PROFILE) != 0)
            {
                return VORLAMIX_ERR_NET_SOCKET_ERROR;
            }
            m_OutputChannels = SpeakerModeChannels(m_SpeakerMode);
            if (m_OutputType != VORLAMIX_OUTPUTTYPE_NOSOUND && m_OutputType != VORLAMIX_OUTPUTTYPE_SDL &&
                m_OutputType != VORLAMIX_OUTPUTTYPE_PULL)
            {
                return VORLAMIX_ERR_OUTPUT_INIT;
            }
            {
                // Everything a block needs (the output unit, the master group and the buffers) is
                // put in place before m_Initialized is set, since an output may ask for blocks as
                // soon as it starts.
                ScopedMutexLock hold(m_Lock);
                m_MaxChannels = maxchannels;
                m_OutputUnit = new DSPImpl(this, DSPImpl::Role::Output);
                std::snprintf(m_OutputUnit->m_Description.name, sizeof(m_OutputUnit->m_Description.name), "%s",
                              "VorlaMix Output");
                m_Dsps.push_back(m_OutputUnit);
                m_Master = new ChannelGroupImpl(this, "master");
                m_Groups.push_back(m_Master);
                const VORLAMIX_RESULT units = m_Master->MakeUnits(m_OutputUnit);
                if (units != VORLAMIX_OK)
                {
                    return units;
                }
                // Room for one interleaved block: 1024 frames at 6 channels take 6144 floats.
                m_ChannelScratch.assign(size_t(m_BlockLength) * m_OutputChannels, 0.0f);
                m_BlockMix.assign(size_t(m_BlockLength) * m_OutputChannels, 0.0f);
                // playSound refuses to go past maxchannels, so with this reserve the list need not
                // allocate again while channels are added under the lock.
                m_Playing.reserve(size_t(maxchannels));
                m_Candidates.reserve(size_t(maxchannels));
                m_DspClock.store(0);
                m_Initialized = true;
            }
            StartLoader();
            std::unique_ptr<Output> output = MakeOutput(m_OutputType, *this, m_Driver);
            const VORLAMIX_RESULT started = output->Start();
            if (started != VORLAMIX_OK)
            {
                output.reset();
                // The teardown works here because m_Initialized is already true: it stops the
                // loader and frees the units. m_Output is still null, so the output that failed to
                // start is dropped by the reset above and is not stopped again.
                CloseLocked();
                return started;
            }
            m_Output = std::move(output);
            return VORLAMIX_OK;
        });
}

VORLAMIX_RESULT SystemImpl::update()
{
    VORLAMIX_SEAM("System::update");
    if (!m_Initialized)
    {
        return VORLAMIX_ERR_UNINITIALIZED;
    }
    // Channel ends found by the mixer are delivered here, on the caller's thread, without the lock.
    KitVector<ChannelImpl*> ended;
    {
        ScopedMutexLock hold(m_Lock);
        // Swapping empties the queue in one short step, so the callbacks can run without the lock
        // and can call back into the system.
        ended.swap(m_EndedQueue);
    }
    for (ChannelImpl* channel : ended)
    {
        DeliverEnd(channel);
    }
    Update3DChannels();
    {
        ScopedMutexLock hold(m_Lock);
        UpdateReverbs();
    }
    CheckDeviceList();
    return VORLAMIX_OK;
}

// A change is learned in two ways: from the raised flag, or, for SDL, by comparing device counts.
// The callback then runs on the thread that called update(), with no lock held by this method.
void SystemImpl::CheckDeviceList()
{
    // Reads and clears the flag in one step, so a change raised just afterwards is kept for the
    // next update.
    bool changed = m_DeviceListRaised.exchange(false);
    if (!changed && m_OutputType == VORLAMIX_OUTPUTTYPE_SDL && !Seam::IsEnabled())
    {
        // Enumerating devices is slow; once a second is enough to notice a plugged headset.
        const double now = MonotonicSeconds();
        if (now - m_LastDeviceCheck >= 1.0)
        {
            m_LastDeviceCheck = now;
            const int count = SdlPlaybackDeviceCount();
            // A negative last count means there is nothing to compare with yet, so that look only
            // records the number. Only the count is compared, so one device swapped for another
            // between two looks goes unnoticed by this test.
            changed = m_LastDeviceCount >= 0 && count != m_LastDeviceCount;
            m_LastDeviceCount = count;
        }
    }
    if (changed && m_SystemCallback != nullptr)
    {
        m_SystemCallback(Handle(), VORLAMIX_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED, nullptr, nullptr);
    }
}

VORLAMIX_RESULT SystemImpl::setOutput(VORLAMIX_OUTPUTTYPE output)
{
    VORLAMIX_SEAM("System::setOutput");
    if (m_Initialized)
    {
        return VORLAMIX_ERR_INITIALIZED;
    }
    if (output != VORLAMIX_OUTPUTTYPE_NOSOUND && output != VORLAMIX_OUTPUTTYPE_SDL &&
        output != VORLAMIX_OUTPUTTYPE_PULL && output != VORLAMIX_OUTPUTTYPE_AUTODETECT)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    // AUTODETECT is resolved at once, so the stored type is the concrete default of this moment
    // and later checks against m_OutputType need no extra case.
    m_OutputType = output == VORLAMIX_OUTPUTTYPE_AUTODETECT ? g_DefaultOutput : output;
    // A driver number indexes the list of the former output, so it starts over at the first one.
    m_Driver = 0;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SystemImpl::getOutput(VORLAMIX_OUTPUTTYPE* output)
{
    VORLAMIX_SEAM("System::getOutput");
    if (output == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *output = m_OutputType;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SystemImpl::getNumDrivers(int* numdrivers)
{
    VORLAMIX_SEAM("System::getNumDrivers");
    if (numdrivers == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *numdrivers = m_OutputType == VORLAMIX_OUTPUTTYPE_SDL ? SdlPlaybackDeviceCount() : 1;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SystemImpl::getDriverInfo(int id, char* name, int namelen)
{
    VORLAMIX_SEAM("System::getDriverInfo");
    if (m_OutputType == VORLAMIX_OUTPUTTYPE_SDL)
    {
        std::string found;
        if (!SdlPlaybackDeviceName(id, found))
        {
            return VORLAMIX_ERR_INVALID_PARAM;
        }
        CopyName(found.c_str(), name, namelen);
        return VORLAMIX_OK;
    }
    // Outputs other than SDL have a single made-up driver with id 0, matching the count of 1 from
    // getNumDrivers.
    if (id != 0)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    CopyName(m_OutputType == VORLAMIX_OUTPUTTYPE_PULL ? "Pull output" : "No sound", name, namelen);
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SystemImpl::getDriver(int* driver)
{
    VORLAMIX_SEAM("System::getDriver");
    if (driver == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *driver = m_Driver;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SystemImpl::setDriver(int driver)
{
    VORLAMIX_SEAM("System::setDriver");
    int count = 1;
    if (m_OutputType == VORLAMIX_OUTPUTTYPE_SDL)
    {
        count = SdlPlaybackDeviceCount();
    }
    if (driver < 0 || driver >= count)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    // A running system moves its output to the new device.
    if (m_Initialized && driver != m_Driver && m_Output != nullptr)
    {
        // The old output is stopped and destroyed before the new one starts, so two outputs never
        // draw blocks from the same mix. Only the output is replaced: channels, units and the
        // clock stay as they are. m_Output takes the new one only once Start has succeeded.
        m_Output->Stop();
        m_Output.reset();
        m_Driver = driver;
        std::unique_ptr<Output> output = MakeOutput(m_OutputType, *this, m_Driver);
        const VORLAMIX_RESULT started = output->Start();
        if (started != VORLAMIX_OK)
        {
            return started;
        }
        m_Output = std::move(output);
        return VORLAMIX_OK;
    }
    m_Driver = driver;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SystemImpl::getDriverCaps(int id, VORLAMIX_CAPS* caps, int* controlpaneloutputrate,
                                          VORLAMIX_SPEAKERMODE* controlpanelspeakermode)
{
    VORLAMIX_SEAM("System::getDriverCaps");
    int count = 1;
    if (m_OutputType == VORLAMIX_OUTPUTTYPE_SDL)
    {
        count = SdlPlaybackDeviceCount();
    }
    // The id is only checked for range; the answers below are fixed per output type and not asked
    // of the device.
    if (id < 0 || id >= count)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    if (caps != nullptr)
    {
        *caps = VORLAMIX_CAPS_NONE;
    }
    if (controlpaneloutputrate != nullptr)
    {
        *controlpaneloutputrate = 48000;
    }
    if (controlpanelspeakermode != nullptr)
    {
        // Devices here are taken as stereo; the pull and no-sound outputs carry every mode.
        *controlpanelspeakermode =
            m_OutputType == VORLAMIX_OUTPUTTYPE_SDL ? VORLAMIX_SPEAKERMODE_STEREO : VORLAMIX_SPEAKERMODE_7POINT1;
    }
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SystemImpl::setSpeakerMode(VORLAMIX_SPEAKERMODE speakermode)
{
    VORLAMIX_SEAM("System::setSpeakerMode");
    if (m_Initialized)
    {
        return VORLAMIX_ERR_INITIALIZED;
    }
    const int channels = SpeakerModeChannels(speakermode);
    // The mode has to fit the output chosen so far: SURROUND has 5 channels, which the pull and
    // no-sound outputs take and SDL refuses.
    if (channels == 0 || !OutputCarries(m_OutputType, channels))
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    m_SpeakerMode = speakermode;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SystemImpl::getSpeakerMode(VORLAMIX_SPEAKERMODE* speakermode)
{
    VORLAMIX_SEAM("System::getSpeakerMode");
    if (speakermode == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *speakermode = m_SpeakerMode;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SystemImpl::setSoftwareFormat(int samplerate, VORLAMIX_SOUND_FORMAT, int, int maxinputchannels,
                                              VORLAMIX_DSP_RESAMPLER)
{
    VORLAMIX_SEAM("System::setSoftwareFormat");
    if (m_Initialized)
    {
        return VORLAMIX_ERR_INITIALIZED;
    }
    if (samplerate < 8000 || samplerate > 192000 || maxinputchannels < 0 || maxinputchannels > 8)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    // The mix is always 32-bit float at the speaker mode's channel count.
    m_SampleRate = samplerate;
    // Zero asks for the default, which is the upper limit of 8. The format, output channel count
    // and resampler arguments are ignored, and getSoftwareFormat reports the fixed values instead.
    m_MaxInputChannels = maxinputchannels == 0 ? 8 : maxinputchannels;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SystemImpl::getSoftwareFormat(int* samplerate, VORLAMIX_SOUND_FORMAT* format, int* numoutputchannels,
                                              int* maxinputchannels, VORLAMIX_DSP_RESAMPLER* resamplemethod, int* bits)
{
    VORLAMIX_SEAM("System::getSoftwareFormat");
    if (samplerate != nullptr)
    {
        *samplerate = m_SampleRate;
    }
    if (format != nullptr)
    {
        *format = VORLAMIX_SOUND_FORMAT_PCMFLOAT;
    }
    if (numoutputchannels != nullptr)
    {
        *numoutputchannels = SpeakerModeChannels(m_SpeakerMode);
    }
    if (maxinputchannels != nullptr)
    {
        *maxinputchannels = m_MaxInputChannels;
    }
    if (resamplemethod != nullptr)
    {
        *resamplemethod = VORLAMIX_DSP_RESAMPLER_LINEAR;
    }
    if (bits != nullptr)
    {
        *bits = 32;
    }
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SystemImpl::setSoftwareChannels(int numsoftwarechannels)
{
    VORLAMIX_SEAM("System::setSoftwareChannels");
    if (m_Initialized)
    {
        return VORLAMIX_ERR_INITIALIZED;
    }
    // Zero is accepted here, while init requires at least one channel; the upper limit is the
    // same.
    if (numsoftwarechannels < 0 || numsoftwarechannels > 4093)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    m_SoftwareChannels = numsoftwarechannels;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SystemImpl::getSoftwareChannels(int* numsoftwarechannels)
{
    VORLAMIX_SEAM("System::getSoftwareChannels");
    if (numsoftwarechannels == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *numsoftwarechannels = m_SoftwareChannels;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SystemImpl::setDSPBufferSize(unsigned int bufferlength, int numbuffers)
{
    VORLAMIX_SEAM("System::setDSPBufferSize");
    if (m_Initialized)
    {
        return VORLAMIX_ERR_INITIALIZED;
    }
    // Fixed once the system runs, because init sizes the mix buffers from the block length and the
    // pull path counts in whole blocks.
    if (bufferlength < 64 || bufferlength > 16384 || numbuffers < 2 || numbuffers > 16)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    m_BlockLength = bufferlength;
    m_BlockCount = numbuffers;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SystemImpl::getDSPBufferSize(unsigned int* bufferlength, int* numbuffers)
{
    VORLAMIX_SEAM("System::getDSPBufferSize");
    if (bufferlength != nullptr)
    {
        *bufferlength = m_BlockLength;
    }
    if (numbuffers != nullptr)
    {
        *numbuffers = m_BlockCount;
    }
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SystemImpl::setStreamBufferSize(unsigned int filebuffersize, VORLAMIX_TIMEUNIT filebuffersizetype)
{
    VORLAMIX_SEAM("System::setStreamBufferSize");
    // Unlike the mixer settings, this may change while the system runs. The size must lie between
    // 1 KiB and 64 MiB, and only the two byte units are taken, not times or sample counts.
    if (filebuffersize < 1024 || filebuffersize > (64u << 20) ||
        (filebuffersizetype != VORLAMIX_TIMEUNIT_RAWBYTES && filebuffersizetype != VORLAMIX_TIMEUNIT_PCMBYTES))
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    m_StreamBufferBytes = filebuffersize;
    m_StreamBufferUnit = filebuffersizetype;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SystemImpl::getStreamBufferSize(unsigned int* filebuffersize, VORLAMIX_TIMEUNIT* filebuffersizetype)
{
    VORLAMIX_SEAM("System::getStreamBufferSize");
    if (filebuffersize != nullptr)
    {
        *filebuffersize = m_StreamBufferBytes;
    }
    if (filebuffersizetype != nullptr)
    {
        *filebuffersizetype = m_StreamBufferUnit;
    }
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SystemImpl::getDSPClock(unsigned int* hi, unsigned int* lo)
{
    VORLAMIX_SEAM("System::getDSPClock");
    if (hi == nullptr || lo == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    // One load supplies both halves, so they belong to the same moment even if the mixer advances
    // the clock. A clock of 4294967301 comes out as hi 1 and lo 5.
    const uint64_t clock = m_DspClock.load(std::memory_order_relaxed);
    *hi = uint32_t(clock >> 32);
    *lo = uint32_t(clock);
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SystemImpl::setFileSystem(VORLAMIX_FILE_OPENCALLBACK useropen, VORLAMIX_FILE_CLOSECALLBACK userclose,
                                          VORLAMIX_FILE_READCALLBACK userread, VORLAMIX_FILE_SEEKCALLBACK userseek,
                                          int blockalign)
{
    VORLAMIX_SEAM("System::setFileSystem");
    // Reads are whole requests of the decoders' sizes: only "no alignment" (-1) or 0 are taken.
    if (blockalign > 0)
    {
        return VORLAMIX_ERR_UNSUPPORTED;
    }
    // Passing neither open nor read restores the default file access; passing just one of them is
    // refused below, since a source needs both.
    if (useropen == nullptr && userread == nullptr)
    {
        ScopedMutexLock hold(m_Lock);
        m_Files = DefaultFileCallbacks();
        return VORLAMIX_OK;
    }
    if (useropen == nullptr || userread == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    ScopedMutexLock hold(m_Lock);
    // Close and seek may be null: CallbackSource then skips the close, and a read that has to move
    // the handle fails.
    m_Files = FileCallbacks{useropen, userclose, userread, userseek};
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SystemImpl::setCallback(VORLAMIX_SYSTEM_CALLBACK callback)
{
    VORLAMIX_SEAM("System::setCallback");
    m_SystemCallback = callback;
    if (m_OutputType == VORLAMIX_OUTPUTTYPE_SDL && !Seam::IsEnabled())
    {
        // Takes the present count as the baseline, so the new callback hears only of changes from
        // now on and the next look is a second away.
        m_LastDeviceCount = SdlPlaybackDeviceCount();
        m_LastDeviceCheck = MonotonicSeconds();
    }
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SystemImpl::getMasterChannelGroup(ChannelGroup** channelgroup)
{
    VORLAMIX_SEAM("System::getMasterChannelGroup");
    if (channelgroup == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    if (!m_Initialized)
    {
        return VORLAMIX_ERR_UNINITIALIZED;
    }
    *channelgroup = m_Master;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SystemImpl::createChannelGroup(const char* name, ChannelGroup** channelgroup)
{
    VORLAMIX_SEAM("System::createChannelGroup");
    if (channelgroup == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    if (!m_Initialized)
    {
        return VORLAMIX_ERR_UNINITIALIZED;
    }
    return Guarded(
        [&]
        {
            ScopedMutexLock hold(m_Lock);
            // A null name becomes an empty one. The group starts as a child of the master, and its
            // units are built to feed the master's unit.
            auto* group = new ChannelGroupImpl(this, name != nullptr ? name : "");
            m_Groups.push_back(group);
            group->m_Parent = m_Master;
            m_Master->m_Children.push_back(group);
            const VORLAMIX_RESULT units = group->MakeUnits(m_Master->m_Unit);
            if (units != VORLAMIX_OK)
            {
                return units;
            }
            *channelgroup = group;
            return VORLAMIX_OK;
        });
}

VORLAMIX_RESULT SystemImpl::playSound(VORLAMIX_CHANNELINDEX channelid, Sound* sound, bool paused, Channel** channel)
{
    VORLAMIX_SEAM("System::playSound");
    if (!m_Initialized)
    {
        return VORLAMIX_ERR_UNINITIALIZED;
    }
    if (sound == nullptr)
    {
        return VORLAMIX_ERR_INVALID_HANDLE;
    }
    if (channelid != VORLAMIX_CHANNEL_FREE && channelid != VORLAMIX_CHANNEL_REUSE)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    auto* impl = static_cast<SoundImpl*>(sound);
    ChannelImpl* previous = nullptr;
    VORLAMIX_RESULT result = Guarded(
        [&]
        {
            ScopedMutexLock hold(m_Lock);
            // These refusals come before any playing state is changed, so a sound that is still
            // loading or a full channel list leaves the current channels untouched.
            const int state = impl->m_OpenState.load();
            if (state == VORLAMIX_OPENSTATE_LOADING)
            {
                return VORLAMIX_ERR_NOTREADY;
            }
            if (state == VORLAMIX_OPENSTATE_ERROR)
            {
                return VORLAMIX_ERR_FORMAT;
            }
            if (impl->m_Storage == SoundImpl::Storage::None)
            {
                return VORLAMIX_ERR_INVALID_PARAM;
            }
            if (int(m_Playing.size()) >= m_MaxChannels)
            {
                return VORLAMIX_ERR_CHANNEL_ALLOC;
            }
            std::unique_ptr<FrameFeed> feed;
            const VORLAMIX_RESULT made = impl->MakeFeed(feed);
            if (made != VORLAMIX_OK)
            {
                return made;
            }
            // A stream has one decoder: a new play takes it from the channel that had it.
            if (impl->m_Storage == SoundImpl::Storage::Stream)
            {
                if (impl->m_StreamChannel != nullptr && impl->m_StreamChannel->m_Alive &&
                    !impl->m_StreamChannel->m_Ended)
                {
                    previous = impl->m_StreamChannel;
                    EndChannel(previous);
                    // EndChannel has just queued the old channel for update(). It is taken out
                    // again because this call delivers its end itself; left in the queue, it would
                    // be delivered and retired twice.
                    m_EndedQueue.erase(std::remove(m_EndedQueue.begin(), m_EndedQueue.end(), previous),
                                       m_EndedQueue.end());
                    m_Playing.erase(std::remove(m_Playing.begin(), m_Playing.end(), previous), m_Playing.end());
                }
                StreamRing& ring = *impl->m_Ring;
                ScopedMutexLock ringHold(ring.lock);
                ring.loop = (impl->m_Mode & VORLAMIX_LOOP_NORMAL) != 0;
                // A ring that still begins at frame 0, with no seek waiting and no former channel,
                // can be played as it is, which spares a fresh stream the seek. Otherwise the
                // loader is asked to go back to the start.
                if (ring.firstIndex != 0 || ring.seekPending || previous != nullptr)
                {
                    ring.seekPending = true;
                    ring.seekTarget = 0;
                    WakeLoader();
                }
                // The feed notes the number as it stands now. FillStream raises it when a seek is
                // done, so the two differ once the ring has been emptied for a new position.
                feed->seekGeneration = ring.seekGeneration;
            }
            ChannelImpl* made2 = NewChannel();
            made2->m_Sound = impl;
            made2->m_Frequency = float(impl->m_Format.rate);
            made2->m_Loop = (impl->m_Mode & VORLAMIX_LOOP_NORMAL) != 0;
            made2->m_Paused = paused;
            made2->m_Feed = std::move(feed);
            // Without a rolloff callback the channel gets its 3D values before its first block.
            // With one it has to wait for update(), because the callback must not run under
            // m_Lock, which is held here.
            if (made2->Is3D() && m_RolloffCallback == nullptr)
            {
                made2->Update3D(-1.0f);
            }
            if (impl->m_Storage == SoundImpl::Storage::Stream)
            {
                // Set before the former channel is retired below: RetireChannel clears the sound's
                // stream channel only if it is the one being retired, so the new owner survives.
                impl->m_StreamChannel = made2;
            }
            if (channel != nullptr)
            {
                *channel = made2;
            }
            return VORLAMIX_OK;
        });
    if (previous != nullptr)
    {
        // Runs after Guarded has returned and the lock is free, because DeliverEnd calls user code
        // and then takes m_Lock itself.
        DeliverEnd(previous);
    }
    return result;
}

VORLAMIX_RESULT SystemImpl::getChannelsPlaying(int* channels)
{
    VORLAMIX_SEAM("System::getChannelsPlaying");
    if (channels == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    ScopedMutexLock hold(m_Lock);
    *channels = int(m_Playing.size());
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SystemImpl::setUserData(void* userdata)
{
    VORLAMIX_SEAM("System::setUserData");
    m_UserData = userdata;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SystemImpl::getUserData(void** userdata)
{
    VORLAMIX_SEAM("System::getUserData");
    if (userdata == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *userdata = m_UserData;
    return VORLAMIX_OK;
}

// Works in three steps: distances are collected under the lock, handed to the callback without it,
// and applied under the lock again. The copied list is needed because m_Playing can change during
// the unlocked step.
void SystemImpl::Update3DChannels()
{
    // The rolloff callback runs here, on the updating thread, and never under the block lock.
    KitVector<std::pair<ChannelImpl*, float>> distances;
    VORLAMIX_3D_ROLLOFFCALLBACK callback = nullptr;
    {
        ScopedMutexLock hold(m_Lock);
        callback = m_RolloffCallback;
        for (ChannelImpl* channel : m_Playing)
        {
            if (!channel->m_Ended && channel->Is3D())
            {
                const float dx = channel->m_Position3D.x - m_ListenerPosition.x;
                const float dy = channel->m_Position3D.y - m_ListenerPosition.y;
                const float dz = channel->m_Position3D.z - m_ListenerPosition.z;
                // Straight-line distance to the listener: offsets of 3, 4 and 0 give 5.
                distances.emplace_back(channel, std::sqrt(dx * dx + dy * dy + dz * dz));
            }
        }
    }
    if (callback != nullptr)
    {
        for (auto& [channel, distance] : distances)
        {
            distance = callback(channel->Handle(), distance);
        }
    }
    ScopedMutexLock hold(m_Lock);
    for (const auto& [channel, value] : distances)
    {
        // A channel the callback stopped has left the playing list.
        if (channel->m_Alive && !channel->m_Ended)
        {
            // A negative value tells the channel that no callback supplied one, the same
            // convention playSound uses.
            channel->Update3D(callback != nullptr ? value : -1.0f);
        }
    }
}

// Needs m_Lock. The channel starts in the master group and is on the playing list when this
// returns, so the caller must finish setting it up before letting the lock go.
ChannelImpl* SystemImpl::NewChannel()
{
    ChannelImpl* made = nullptr;
    if (m_Retired.size() > kRetiredHandles)
    {
        // The oldest retired channel is rebuilt in place, so its address is used again only after
        // more than 1024 others have retired. With 1025 waiting, one is taken and 1024 remain;
        // with 1024 a new one is allocated.
        made = m_Retired.front();
        m_Retired.pop_front();
        made->~ChannelImpl();
        ::new (made) ChannelImpl(this);
    }
    else
    {
        made = new ChannelImpl(this);
    }
    made->m_Alive = true;
    made->m_Group = m_Master;
    // The number grows with each start, so it gives the order in which channels began.
    made->m_StartSequence = m_NextSequence++;
    m_Master->m_Channels.push_back(made);
    m_Playing.push_back(made);
    return made;
}

// Needs m_Lock. It takes the channel out of its group and queues it, but leaves m_Playing to the
// caller, so it can be called while looping over that list. A second call does nothing, which
// keeps a channel from being queued twice.
void SystemImpl::EndChannel(ChannelImpl* channel)
{
    if (channel->m_Ended)
    {
        return;
    }
    channel->m_Ended = true;
    if (channel->m_Group != nullptr)
    {
        auto& list = channel->m_Group->m_Channels;
        list.erase(std::remove(list.begin(), list.end(), channel), list.end());
    }
    m_EndedQueue.push_back(channel);
}

// Must be called without m_Lock and with the channel already out of m_EndedQueue. Retiring comes
// after the callback because it clears the sound and group that the callback may still ask about.
void SystemImpl::DeliverEnd(ChannelImpl* channel)
{
    // The handle stays valid inside the callback, which may ask for and clear its user data.
    if (channel->m_Callback != nullptr)
    {
        channel->m_Callback(channel->Handle(), VORLAMIX_CHANNEL_CALLBACKTYPE_END, nullptr, nullptr);
    }
    ScopedMutexLock hold(m_Lock);
    RetireChannel(channel);
}

void SystemImpl::RetireChannel(ChannelImpl* channel)
{
    channel->m_Alive = false;
    channel->m_Feed.reset();
    // A stream may have been given to a newer channel by now, and that link must stay.
    if (channel->m_Sound != nullptr && channel->m_Sound->m_StreamChannel == channel)
    {
        channel->m_Sound->m_StreamChannel = nullptr;
    }
    channel->m_Sound = nullptr;
    channel->m_Group = nullptr;
    if (channel->m_Generator != nullptr)
    {
        // Releases the generator unit from this channel so that it no longer counts as generating.
        channel->m_Generator->m_Generating = false;
        channel->m_Generator = nullptr;
    }
    // Kept rather than deleted, so a stale handle still points at a channel object, one whose
    // m_Alive is false.
    m_Retired.push_back(channel);
}

void SystemImpl::StopChannelsOf(SoundImpl* sound)
{
    StopChannelsPlaying(sound, nullptr);
}

// Ends the channels that play the given sound or generator and delivers their callbacks before it
// returns. It takes m_Lock itself and runs user code, so callers must not hold the lock.
void SystemImpl::StopChannelsPlaying(const SoundImpl* sound, const DSPImpl* generator)
{
    const auto plays = [sound, generator](const ChannelImpl* channel)
    {
        // The null checks matter: a channel may have no sound or no generator, and an absent
        // argument would otherwise match every such channel.
        return (sound != nullptr && channel->m_Sound == sound) ||
               (generator != nullptr && channel->m_Generator == generator);
    };
    KitVector<ChannelImpl*> stopped;
    {
        ScopedMutexLock hold(m_Lock);
        for (ChannelImpl* channel : m_Playing)
        {
            if (plays(channel))
            {
                EndChannel(channel);
            }
        }
        // Done after the loop, since erasing inside it would invalidate the iteration over
        // m_Playing.
        m_Playing.erase(std::remove_if(m_Playing.begin(), m_Playing.end(), [](ChannelImpl* c) { return c->m_Ended; }),
                        m_Playing.end());
        // The queue holds both the channels ended just now and earlier ones still waiting for
        // update(). Taking both kinds means no queued channel keeps pointing at the sound or unit
        // the caller is about to give up.
        for (auto it = m_EndedQueue.begin(); it != m_EndedQueue.end();)
        {
            if (plays(*it))
            {
                stopped.push_back(*it);
                it = m_EndedQueue.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }
    for (ChannelImpl* channel : stopped)
    {
        DeliverEnd(channel);
    }
}

void SystemImpl::ForgetGroup(ChannelGroupImpl* group)
{
    // Only drops the group from the system's list; it does not delete it.
    m_Groups.erase(std::remove(m_Groups.begin(), m_Groups.end(), group), m_Groups.end());
}

// The lock is taken anew for each block, so other threads can get in between blocks instead of
// waiting for the whole run. With 1024 stereo frames a block is 2048 floats, and block 3 starts at
// float 6144.
void SystemImpl::RenderBlocks(float* out, uint32_t blocks)
{
    const size_t blockSamples = size_t(m_BlockLength) * m_OutputChannels;
    for (uint32_t b = 0; b < blocks; ++b)
    {
        ScopedMutexLock hold(m_Lock);
        MixBlock(out + b * blockSamples);
    }
}

// Tells whether each audible stream has enough decoded frames for the given number of output
// frames. Paused and ended channels are passed over, as they take nothing from their rings.
bool SystemImpl::StreamsReadyFor(uint32_t frames)
{
    ScopedMutexLock hold(m_Lock);
    for (const ChannelImpl* channel : m_Playing)
    {
        if (channel->m_Ended || channel->m_Paused || channel->m_Sound == nullptr ||
            channel->m_Sound->m_Storage != SoundImpl::Storage::Stream)
        {
            continue;
        }
        const FrameFeed& feed = *channel->m_Feed;
        StreamRing& ring = *channel->m_Sound->m_Ring;
        ScopedMutexLock ringHold(ring.lock);
        // Whatever the ring holds is from before the seek, so its fill level says nothing yet.
        if (ring.seekPending)
        {
            return false;
        }
        // No more frames will come, so waiting for them would be pointless.
        if (ring.endQueued || ring.failed)
        {
            continue;
        }
        const double step = double(channel->m_Frequency) / m_SampleRate;
        // Source frames used up by the output frames, plus 3 spare. At 44100 Hz into a 48000 Hz
        // mix, 1024 frames need 940 whole source frames, so 943 are asked for.
        const uint64_t needed = uint64_t(step * frames) + 3;
        // Frames in the ring plus those the feed holds in its window but has not played. A window
        // of 512 from frame 1000 with the position at 1400 adds 112; the minimum turns a position
        // beyond the window into 0.
        const uint64_t have = uint64_t(ring.count) +
                              (feed.windowStart + feed.windowCount -
                               std::min<uint64_t>(uint64_t(channel->m_Position), feed.windowStart + feed.windowCount));
        // A full ring counts as ready even when it holds less than needed, because the loader
        // cannot add to it and the wait would never succeed.
        if (have < needed && ring.count < ring.capacity)
        {
            return false;
        }
    }
    return true;
}

// Serves requests of any length from a mixer that works in whole blocks. With 1024-frame blocks, a
// first request for 1500 renders one block straight into out, renders a second into m_PullRest,
// and copies 476 frames from it. The other 548 open the next call.
VORLAMIX_RESULT SystemImpl::PullRender(float* out, uint32_t frames)
{
    if (!m_Initialized)
    {
        return VORLAMIX_ERR_UNINITIALIZED;
    }
    if (m_OutputType != VORLAMIX_OUTPUTTYPE_PULL || (out == nullptr && frames > 0))
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    return Guarded(
        [&]
        {
            const int channels = m_OutputChannels;
            const uint32_t block = m_BlockLength;
            uint32_t done = 0;
            while (done < frames)
            {
                // The remainder comes first, since its frames precede those of a newly rendered
                // block.
                if (m_PullRestOffset < m_PullRest.size() / channels)
                {
                    const uint32_t take =
                        std::min<uint32_t>(frames - done, uint32_t(m_PullRest.size() / channels) - m_PullRestOffset);
                    std::memcpy(out + size_t(done) * channels, &m_PullRest[size_t(m_PullRestOffset) * channels],
                                sizeof(float) * take * channels);
                    m_PullRestOffset += take;
                    done += take;
                    continue;
                }
                // Streams are waited for, so a pulled mix does not depend on the loader's timing; a
                // source that stays not ready is given up on after a while and leaves a gap.
                for (int attempt = 0; attempt < 4000 && !StreamsReadyFor(block); ++attempt)
                {
                    // Each round nudges the loader and then sleeps until its pass is signalled or
                    // the short timeout runs out.
                    WakeLoader();
                    m_StreamData.TimedWaitForSignal(0.001);
                }
                // A full block still fits, so it is rendered in place without a copy. Blocks go
                // one at a time because the streams have to be checked again before each.
                if (frames - done >= block)
                {
                    RenderBlocks(out + size_t(done) * channels, 1);
                    done += block;
                }
                else
                {
                    // Less than a block is wanted: a whole one is rendered aside, and the next
                    // turn of the loop copies the part needed.
                    m_PullRest.resize(size_t(block) * channels);
                    RenderBlocks(m_PullRest.data(), 1);
                    m_PullRestOffset = 0;
                }
            }
            return VORLAMIX_OK;
        });
}

uint64_t SystemImpl::OutputBlocksTaken() const
{
    // Zero when no output exists, as before init or after close.
    return m_Output != nullptr ? m_Output->BlocksTaken() : 0;
}

VORLAMIX_RESULT SystemImpl::SetWavSink(const char* path)
{
    ScopedMutexLock hold(m_Lock);
    // The previous file is closed first, so a null path simply ends the recording.
    CloseWavSink();
    if (path == nullptr)
    {
        return VORLAMIX_OK;
    }
    m_WavSink = std::fopen(path, "wb");
    if (m_WavSink == nullptr)
    {
        return VORLAMIX_ERR_FILE_NOTFOUND;
    }
    m_WavFrames = 0;
    // Writes a header with no data, so the file is a valid empty WAV before the first block
    // arrives.
    WriteWavBlock(nullptr, 0);
    return VORLAMIX_OK;
}

void SystemImpl::WriteWavBlock(const float* block, uint32_t frames)
{
    // 32-bit float WAV, so the file holds exactly the mixed samples; the header is rewritten after
    // every block and the file is complete at any moment.
    const int channels = m_OutputChannels;
    if (frames > 0)
    {
        // The previous call left the file position just behind the header, so the samples have to
        // be appended from the end.
        std::fseek(m_WavSink, 0, SEEK_END);
        std::fwrite(block, sizeof(float), size_t(frames) * channels, m_WavSink);
        m_WavFrames += frames;
    }
    // For 1024 stereo frames this is 1024 * 2 * 4 = 8192 bytes.
    const uint32_t dataBytes = uint32_t(m_WavFrames * channels * sizeof(float));
    uint8_t header[44];
    // WAV fields are little-endian; writing byte by byte gives that order on any processor.
    auto put32 = [&](int at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
        {
            header[at + i] = uint8_t(v >> (8 * i));
        }
    };
    auto put16 = [&](int at, uint32_t v)
    {
        header[at] = uint8_t(v);
        header[at + 1] = uint8_t(v >> 8);
    };
    std::memcpy(header, "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file, so it is the remaining 36 header
    // bytes plus the data: 8228 for 8192 data bytes.
    put32(4, 36 + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put32(16, 16);
    // Format tag 3 is IEEE float. The fields after it must agree with each other: a frame is
    // channels * 4 bytes, and the byte rate is that times the sample rate.
    put16(20, 3);
    put16(22, uint32_t(channels));
    put32(24, uint32_t(m_SampleRate));
    put32(28, uint32_t(m_SampleRate) * channels * 4);
    put16(32, uint32_t(channels) * 4);
    put16(34, 32);
    std::memcpy(header + 36, "data", 4);
    put32(40, dataBytes);
    std::fseek(m_WavSink, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof(header), m_WavSink);
    // Pushes the block and the new header out of the stdio buffer, so a program reading the file
    // now sees both.
    std::fflush(m_WavSink);
}

void SystemImpl::CloseWavSink()
{
    // The null check and the reset below allow repeated calls, which SetWavSink and CloseLocked
    // rely on.
    if (m_WavSink != nullptr)
    {
        std::fclose(m_WavSink);
        m_WavSink = nullptr;
    }
}

void SystemImpl::StartLoader()
{
    // A previous StopLoader leaves the flag set, and a new thread would then exit at once, so it
    // is cleared before the thread runs.
    m_LoaderQuit.store(false);
    m_LoaderThread.SetName("VorlaMix Loader");
    m_LoaderThread.Run(&LoaderMain, this);
}

void SystemImpl::StopLoader()
{
    if (m_LoaderThread.IsRunning())
    {
        // The flag is set before the signal, so a loader woken by it sees the request. The wait
        // then lasts until the pass in progress is over, which may include a whole open.
        m_LoaderQuit.store(true);
        m_LoaderWake.Signal();
        m_LoaderThread.WaitForExit();
    }
}

// The thread alternates between a pass over all work and a timed wait. The timeout keeps it going
// without a wake-up, which is how sources that were not ready get another try and rings drained by
// playback are refilled.
void* SystemImpl::LoaderMain(void* self)
{
    auto* system = static_cast<SystemImpl*>(self);
    while (!system->m_LoaderQuit.load())
    {
        system->LoaderPass();
        // Signalled after every pass, whether or not it added data, so PullRender has to test its
        // streams again after waking.
        system->m_StreamData.Signal();
        system->m_LoaderWake.TimedWaitForSignal(0.005);
    }
    return nullptr;
}

void SystemImpl::PostOpen(SoundImpl* sound)
{
    {
        ScopedMutexLock hold(m_LoaderLock);
        m_OpenQueue.push_back(sound);
    }
    // Called after the lock is released, so the woken loader does not run straight into it.
    WakeLoader();
}

void SystemImpl::AddStream(SoundImpl* sound)
{
    ScopedMutexLock hold(m_LoaderLock);
    m_Streams.push_back(sound);
}

// Returns true if the sound was still waiting to be opened, in which case the loader will not open
// it for that request. After either answer the loader no longer has the sound in its lists.
bool SystemImpl::RemoveStream(SoundImpl* sound)
{
    // Held by the loader for the whole of a stream's step, so this waits for a step in progress.
    ScopedMutexLock hold(m_LoaderLock);
    m_Streams.erase(std::remove(m_Streams.begin(), m_Streams.end(), sound), m_Streams.end());
    const auto queued = std::find(m_OpenQueue.begin(), m_OpenQueue.end(), sound);
    if (queued == m_OpenQueue.end())
    {
        return false;
    }
    m_OpenQueue.erase(queued);
    return true;
}

void SystemImpl::LoaderPass()
{
    for (;;)
    {
        // The lock is taken per sound and held through its open. RemoveStream therefore waits for
        // an open in progress, but can get in between two of them.
        ScopedMutexLock hold(m_LoaderLock);
        if (m_OpenQueue.empty())
        {
            break;
        }
        SoundImpl* sound = m_OpenQueue.front();
        m_OpenQueue.erase(m_OpenQueue.begin());
        sound->Open();
    }
    ScopedMutexLock hold(m_LoaderLock);
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        FillStream(m_Streams[i]);
    }
}

// One step of a stream on the loader thread: it carries out a pending seek, then decodes until the
// ring is full, the data ends or the source has nothing ready. The ring's lock is released around
// decoder calls, so a slow read does not hold up whoever else needs the ring.
void SystemImpl::FillStream(SoundImpl* sound)
{
    StreamRing& ring = *sound->m_Ring;
    Decoder& decoder = *sound->m_StreamDecoder;
    const int channels = ring.channels;
    uint64_t seekTarget = 0;
    bool seek = false;
    {
        ScopedMutexLock hold(ring.lock);
        seek = ring.seekPending;
        seekTarget = ring.seekTarget;
    }
    if (seek)
    {
        const VORLAMIX_RESULT sought = decoder.Seek(seekTarget);
        if (sought == VORLAMIX_ERR_NOTREADY)
        {
            // The source cannot move now; the seek stays pending for the next step.
            return;
        }
        ScopedMutexLock hold(ring.lock);
        // Everything buffered is from the old position and is dropped. A failed seek marks the
        // ring as failed and ended, so the loop below returns at once and StreamsReadyFor stops
        // waiting for it.
        ring.start = 0;
        ring.count = 0;
        ring.firstIndex = seekTarget;
        ring.endQueued = sought != VORLAMIX_OK;
        ring.failed = sought != VORLAMIX_OK;
        ring.seekPending = false;
        ++ring.seekGeneration;
    }
    float chunk[4096];
    for (;;)
    {
        uint32_t room = 0;
        bool loop = false;
        {
            ScopedMutexLock hold(ring.lock);
            if (ring.endQueued || ring.seekPending)
            {
                return;
            }
            room = ring.capacity - ring.count;
            loop = ring.loop;
        }
        // The chunk holds 4096 floats, so one turn decodes at most 2048 stereo frames or 512
        // frames of 8 channels.
        const uint32_t want = std::min<uint32_t>(room, uint32_t(sizeof(chunk) / sizeof(float)) / channels);
        if (want == 0)
        {
            return;
        }
        uint32_t got = 0;
        const VORLAMIX_RESULT result = decoder.Read(chunk, want, &got);
        ScopedMutexLock hold(ring.lock);
        // A seek was asked for while the decoder was reading, so this chunk is from the wrong
        // place and is thrown away; the next step moves the decoder.
        if (ring.seekPending)
        {
            return;
        }
        for (uint32_t i = 0; i < got; ++i)
        {
            // Frames are written behind the last one and wrap at the end: with capacity 1000,
            // start 900 and count 60, frame 50 of the chunk goes to slot 10.
            const uint32_t slot = (ring.start + ring.count + i) % ring.capacity;
            std::memcpy(&ring.frames[size_t(slot) * channels], chunk + size_t(i) * channels, sizeof(float) * channels);
        }
        ring.count += got;
        if (result == VORLAMIX_ERR_FILE_EOF)
        {
            // The last frames are already stored, so rewinding and going on puts the start of the
            // sound directly behind its end and a loop has no gap. A sound of 0 frames is left
            // out, since it would reach the end again at once and never leave this loop.
            if (loop && sound->m_Frames != 0 && decoder.Seek(0) == VORLAMIX_OK)
            {
                continue;
            }
            ring.endQueued = true;
            return;
        }
        if (result == VORLAMIX_ERR_NOTREADY)
        {
            // Tried again at the next step; not ready is never the end.
            return;
        }
        if (result != VORLAMIX_OK)
        {
            // Frames decoded before the error stay in the ring; setting endQueued keeps later
            // steps from reading on until a seek resets it.
            ring.failed = true;
            ring.endQueued = true;
            return;
        }
    }
}

namespace
{
VORLAMIX_RESULT MemoryInitialize(void* poolmem, int poollen, VORLAMIX_MEMORY_ALLOCCALLBACK useralloc,
                                 VORLAMIX_MEMORY_REALLOCCALLBACK userrealloc, VORLAMIX_MEMORY_FREECALLBACK userfree,
                                 VORLAMIX_MEMORY_TYPE memtypeflags)
{
    VORLAMIX_SEAM("Memory_Initialize");
    return InstallMemoryCallbacks(poolmem, poollen, useralloc, userrealloc, userfree, memtypeflags);
}

VORLAMIX_RESULT SystemCreate(System** system)
{
    VORLAMIX_SEAM("System_Create");
    if (system == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    return Guarded(
        [&]
        {
            *system = new SystemImpl();
            NoteSystemCreated();
            return VORLAMIX_OK;
        });
}

VORLAMIX_RESULT DebugSetLevel(unsigned int)
{
    VORLAMIX_SEAM("Debug_SetLevel");
    // No debug level is kept, so each call gets this same answer.
    return VORLAMIX_ERR_UNSUPPORTED;
}

// The table through which the free functions are reached; its order must match the fields of
// KitEntries.
const KitEntries kEntries = {&MemoryInitialize, &SystemCreate, &DebugSetLevel};
} // namespace

const KitEntries& MixKitEntries()
{
    return kEntries;
}

void InstallVorlaMix(VORLAMIX_OUTPUTTYPE defaultOutput)
{
    // The default output is set before the table is installed, so a system created through the
    // table already starts with it.
    SetDefaultOutput(defaultOutput);
    SetKit(&kEntries);
}

VORLAMIX_RESULT PullRender(System* system, float* out, unsigned int frames)
{
    if (system == nullptr)
    {
        return VORLAMIX_ERR_INVALID_HANDLE;
    }
    // The cast is unchecked, so the system must be one that SystemCreate made.
    return static_cast<SystemImpl*>(system)->PullRender(out, frames);
}

VORLAMIX_RESULT SetWavSink(System* system, const char* path)
{
    if (system == nullptr)
    {
        return VORLAMIX_ERR_INVALID_HANDLE;
    }
    // The same condition on the system holds here; a null path is passed on and ends the
    // recording.
    return static_cast<SystemImpl*>(system)->SetWavSink(path);
}

int PlaybackDeviceCount()
{
    return SdlPlaybackDeviceCount();
}
} // namespace VorlaMix
