// Sounds: creation, opening on the loader thread, the three ways of holding the data.
#include "Platform/Audio/MixSeam.h"
#include "Platform/Audio/MixSystem.h"
#include "Platform/Audio/SoundBank.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace VorlaMix
{
namespace
{
// Frames a whole sample is decoded in at a time, and the read that looks for the end past an
// announced length.
constexpr uint32_t kDecodeChunkFrames = 16384;
constexpr uint32_t kEndProbeFrames = 64;

bool IsTrackerType(VORLAMIX_SOUND_TYPE type)
{
    return type == VORLAMIX_SOUND_TYPE_IT || type == VORLAMIX_SOUND_TYPE_MOD || type == VORLAMIX_SOUND_TYPE_S3M ||
           type == VORLAMIX_SOUND_TYPE_XM;
}

// Bytes in the kit's sample memory, refused above its cap.
VORLAMIX_RESULT ReadAll(DataSource& source, std::shared_ptr<const KitBytes>& bytes)
{
    const uint64_t size = source.Size();
    if (size > kMaxKitAllocation)
    {
        return VORLAMIX_ERR_MEMORY;
    }
    auto read = std::allocate_shared<KitBytes>(KitAllocator<KitBytes>());
    read->resize(size_t(size));
    uint32_t got = 0;
    uint64_t done = 0;
    while (done < size)
    {
        const uint32_t chunk = uint32_t(std::min<uint64_t>(size - done, 1u << 20));
        const VORLAMIX_RESULT result = source.Read(read->data() + done, chunk, &got);
        // Added before the result is judged, so bytes that come with NOTREADY or the end of the
        // file are kept; the resize below trims the buffer to them.
        done += got;
        if (result == VORLAMIX_ERR_NOTREADY)
        {
            ThreadSleep(0.001);
            continue;
        }
        if (result != VORLAMIX_OK)
        {
            if (result == VORLAMIX_ERR_FILE_EOF)
            {
                break;
            }
            return result;
        }
    }
    read->resize(size_t(done));
    bytes = std::move(read);
    return VORLAMIX_OK;
}

// What a channel needs to make its own decoder of a compressed sample again.
struct Recipe
{
    VORLAMIX_SOUND_TYPE type;
    VORLAMIX_SOUND_FORMAT pcmFormat;
    int channels;
    int rate;
};
} // namespace

SoundImpl::SoundImpl(SystemImpl* system, VORLAMIX_MODE mode)
    : m_System(system)
    , m_Mode(mode)
{
}

SoundImpl::~SoundImpl()
{
    for (SoundImpl* sub : m_SubSounds)
    {
        delete sub;
    }
    KitDelete(m_Ring, VORLAMIX_MEMORY_STREAM_DECODE);
}

VORLAMIX_RESULT SystemImpl::createSound(const char* name, VORLAMIX_MODE mode, VORLAMIX_CREATESOUNDEXINFO* exinfo,
                                        Sound** sound)
{
    VORLAMIX_SEAM("System::createSound");
    if (sound == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *sound = nullptr;
    if (!m_Initialized)
    {
        return VORLAMIX_ERR_UNINITIALIZED;
    }
    if (exinfo != nullptr && exinfo->cbsize != int(sizeof(VORLAMIX_CREATESOUNDEXINFO)))
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    const bool user = (mode & VORLAMIX_OPENUSER) != 0;
    if (user && (exinfo == nullptr || exinfo->pcmreadcallback == nullptr))
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    if (!user && name == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    SoundImpl* made = nullptr;
    const VORLAMIX_RESULT created = Guarded(
        [&]
        {
            // Owned here until the system's list takes it.
            auto owned = std::make_unique<SoundImpl>(this, mode);
            made = owned.get();
            if (exinfo != nullptr)
            {
                made->m_Info = *exinfo;
                made->m_HasInfo = true;
                // Stored before PostOpen, so a callback that runs during the open already finds it
                // with getUserData.
                made->m_UserData.store(exinfo->userdata);
                made->m_FileOffset = exinfo->fileoffset;
                made->m_FileLength = exinfo->length != 0 ? exinfo->length : UINT64_MAX;
            }
            // The creation record's file callbacks get the name argument as given (it may stand for
            // an object of the caller's); a path for the system's callbacks is copied, as a
            // non-blocking open reads it later.
            if (exinfo != nullptr && exinfo->useropen != nullptr && exinfo->userread != nullptr)
            {
                made->m_Files = FileCallbacks{exinfo->useropen, exinfo->userclose, exinfo->userread, exinfo->userseek};
                made->m_NameArgument = name;
            }
            else
            {
                ScopedMutexLock hold(m_Lock);
                made->m_Files = m_Files;
                if (name != nullptr)
                {
                    // The + 1 takes the terminating zero along. m_NameArgument points into m_Name,
                    // as do the subsounds' copies of it, so m_Name must not be changed afterwards.
                    made->m_Name.assign(name, name + std::strlen(name) + 1);
                    made->m_NameArgument = made->m_Name.data();
                }
            }
            ScopedMutexLock hold(m_Lock);
            // push_back comes before release: if it throws, owned still frees the sound.
            m_Sounds.push_back(made);
            owned.release();
            return VORLAMIX_OK;
        });
    if (created != VORLAMIX_OK)
    {
        return created;
    }
    // Posted last, with the fields set and m_Lock free, since the loader may start on Open at once
    // and takes m_Lock at its end.
    PostOpen(made);
    // A failed non-blocking open is not reported here: the caller sees it as
    // VORLAMIX_OPENSTATE_ERROR from getOpenState and still has to release the sound.
    if ((mode & VORLAMIX_NONBLOCKING) != 0)
    {
        *sound = made;
        return VORLAMIX_OK;
    }
    made->m_Opened.WaitForSignal();
    if (made->m_OpenState.load() == VORLAMIX_OPENSTATE_ERROR)
    {
        // Read before Destroy, which deletes the sound.
        const VORLAMIX_RESULT failed = VORLAMIX_RESULT(made->m_OpenResult);
        made->Destroy();
        return failed;
    }
    *sound = made;
    return VORLAMIX_OK;
}

// Runs the open, then publishes its outcome: the lambda picks a data source and decoder by mode
// and type, and Fill stores the data. m_Opened is signalled on failure too, or a blocking
// createSound would wait forever.
void SoundImpl::Open()
{
    VORLAMIX_RESULT result = Guarded(
        [&]
        {
            if ((m_Mode & VORLAMIX_OPENUSER) != 0)
            {
                VORLAMIX_RESULT opened = VORLAMIX_OK;
                std::unique_ptr<Decoder> decoder = OpenUserDecoder(Handle(), m_Info, &opened);
                if (decoder == nullptr)
                {
                    return opened;
                }
                m_EncodedType = VORLAMIX_SOUND_TYPE_RAW;
                return Fill(std::move(decoder), nullptr);
            }
            VORLAMIX_RESULT opened = VORLAMIX_OK;
            std::unique_ptr<DataSource> source =
                CallbackSource::Open(m_Files, m_NameArgument, m_FileOffset, m_FileLength, &opened);
            if (source == nullptr)
            {
                return opened;
            }
            m_RawBytes = source->Size();
            // A compressed sample keeps the encoded bytes in memory; its channels decode from there.
            if ((m_Mode & VORLAMIX_CREATECOMPRESSEDSAMPLE) != 0 && (m_Mode & VORLAMIX_CREATESTREAM) == 0)
            {
                std::shared_ptr<const KitBytes> bytes;
                const VORLAMIX_RESULT read = ReadAll(*source, bytes);
                if (read != VORLAMIX_OK)
                {
                    return read;
                }
                // Held by the sound, because MakeFeed builds a decoder for a channel from these
                // bytes.
                m_Encoded = bytes;
                source = std::make_unique<MemorySource>(bytes, 0, bytes->size());
            }
            if ((m_Mode & VORLAMIX_OPENRAW) != 0)
            {
                std::unique_ptr<Decoder> decoder =
                    OpenPcmDecoder(source->OpenWindow(0, UINT64_MAX, &opened), m_Info.format, m_Info.numchannels,
                                   m_Info.defaultfrequency, VORLAMIX_SOUND_TYPE_RAW, &opened);
                if (decoder == nullptr)
                {
                    return opened;
                }
                m_EncodedType = VORLAMIX_SOUND_TYPE_RAW;
                return Fill(std::move(decoder), nullptr);
            }
            const VORLAMIX_SOUND_TYPE suggested = m_HasInfo ? m_Info.suggestedsoundtype : VORLAMIX_SOUND_TYPE_UNKNOWN;
            VORLAMIX_RESULT tried = VORLAMIX_ERR_FORMAT;
            // A tracker type as suggestion skips this attempt and leaves the choice to the probe.
            if (suggested != VORLAMIX_SOUND_TYPE_UNKNOWN && !IsTrackerType(suggested))
            {
                tried = OpenData(std::move(source), suggested);
                if (tried != VORLAMIX_ERR_FORMAT)
                {
                    return tried;
                }
                // OpenData has consumed the source, so the retry needs a fresh one: over the bytes
                // already in memory for a compressed sample, otherwise by opening the file again.
                if (m_Encoded != nullptr)
                {
                    source = std::make_unique<MemorySource>(m_Encoded, 0, m_Encoded->size());
                }
                else
                {
                    source = CallbackSource::Open(m_Files, m_NameArgument, m_FileOffset, m_FileLength, &opened);
                }
                if (source == nullptr)
                {
                    return opened;
                }
            }
            // No type, or the suggested one did not fit: the first bytes decide.
            const VORLAMIX_SOUND_TYPE probed = ProbeSoundType(*source);
            // A probe that names the suggested type again would only repeat the failed attempt.
            // For a tracker suggestion no attempt was made, and the same answer ends in ERR_FORMAT
            // as well.
            if (probed == VORLAMIX_SOUND_TYPE_UNKNOWN || probed == suggested)
            {
                return VORLAMIX_ERR_FORMAT;
            }
            return OpenData(std::move(source), probed);
        });
    // Held until Open returns, so Destroy, which needs this lock before it deletes, cannot free
    // the sound between the signal and the last use of a member.
    ScopedMutexLock hold(m_System->m_Lock);
    m_OpenResult = result;
    m_OpenFinished = true;
    // Fill's writes to m_Format, m_Frames and m_Ring come before this store, and the getters load
    // READY before they read those fields.
    m_OpenState.store(result == VORLAMIX_OK ? VORLAMIX_OPENSTATE_READY : VORLAMIX_OPENSTATE_ERROR);
    // Subsounds have no open of their own: they turn ready together with the bank, after the last
    // entry has been filled.
    for (SoundImpl* sub : m_SubSounds)
    {
        sub->m_OpenState.store(m_OpenState.load());
    }
    m_Opened.Signal();
    Seam::Detail::NoteOpenFinished();
}

VORLAMIX_RESULT SoundImpl::OpenData(std::unique_ptr<DataSource> source, VORLAMIX_SOUND_TYPE type)
{
    if (type == VORLAMIX_SOUND_TYPE_BANK)
    {
        return OpenBank(std::move(source));
    }
    VORLAMIX_RESULT opened = VORLAMIX_OK;
    // A compressed sample's length is counted exactly: its bytes are in memory.
    const bool accurate = (m_Mode & (VORLAMIX_ACCURATETIME | VORLAMIX_CREATECOMPRESSEDSAMPLE)) != 0;
    std::unique_ptr<Decoder> decoder = OpenDecoder(type, std::move(source), accurate, &opened);
    if (decoder == nullptr)
    {
        return opened;
    }
    m_EncodedType = type;
    return Fill(std::move(decoder), nullptr);
}

// Turns each table entry into a subsound with its own window of the bank's data and its own
// decoder. One entry that cannot be opened fails the whole bank, and m_SubSounds then stays empty.
VORLAMIX_RESULT SoundImpl::OpenBank(std::unique_ptr<DataSource> source)
{
    std::vector<BankEntry> entries;
    const VORLAMIX_RESULT table = ReadSoundBankTable(*source, entries);
    if (table != VORLAMIX_OK)
    {
        return table;
    }
    m_Format.type = VORLAMIX_SOUND_TYPE_BANK;
    // Owned here until every entry has opened, so a bad entry frees the ones made before it.
    KitVector<std::unique_ptr<SoundImpl>> subs;
    for (const BankEntry& entry : entries)
    {
        SoundImpl* sub = subs.emplace_back(std::make_unique<SoundImpl>(m_System, m_Mode)).get();
        sub->m_Parent = this;
        sub->m_Files = m_Files;
        sub->m_NameArgument = m_NameArgument;
        sub->m_Encoded = m_Encoded;
        sub->m_RawBytes = entry.size;
        VORLAMIX_RESULT opened = VORLAMIX_OK;
        std::unique_ptr<DataSource> window = source->OpenWindow(entry.offset, entry.size, &opened);
        std::unique_ptr<Decoder> decoder;
        if (window != nullptr)
        {
            if (entry.codec == BankCodec::Vorbis)
            {
                decoder = OpenDecoder(VORLAMIX_SOUND_TYPE_OGGVORBIS, std::move(window), true, &opened);
                sub->m_EncodedType = VORLAMIX_SOUND_TYPE_OGGVORBIS;
            }
            else
            {
                const VORLAMIX_SOUND_FORMAT format =
                    entry.codec == BankCodec::Pcm16 ? VORLAMIX_SOUND_FORMAT_PCM16 : VORLAMIX_SOUND_FORMAT_PCMFLOAT;
                decoder = OpenPcmDecoder(std::move(window), format, int(entry.channels), int(entry.rate),
                                         VORLAMIX_SOUND_TYPE_BANK, &opened);
                sub->m_EncodedType = VORLAMIX_SOUND_TYPE_RAW;
            }
        }
        if (decoder == nullptr)
        {
            return opened == VORLAMIX_OK ? VORLAMIX_ERR_FORMAT : opened;
        }
        // Position inside the bank, not in the file as for a top-level sound; MakeFeed uses the
        // pair to cut this entry out of m_Encoded.
        sub->m_FileOffset = entry.offset;
        sub->m_FileLength = entry.size;
        const VORLAMIX_RESULT filled = sub->Fill(std::move(decoder), nullptr);
        if (filled != VORLAMIX_OK)
        {
            return filled;
        }
    }
    // The sounds are handles from here on: each is freed by its own release or with this sound.
    KitVector<SoundImpl*> handles;
    // Room is reserved first so that push_back cannot throw in the loop and lose a released
    // pointer.
    handles.reserve(subs.size());
    for (std::unique_ptr<SoundImpl>& sub : subs)
    {
        handles.push_back(sub.release());
    }
    m_SubSounds = std::move(handles);
    return VORLAMIX_OK;
}

// Takes over the decoder and stores the sound in one of three ways: a stream keeps the decoder and
// gets a ring, a compressed sample uses it at most to count frames, and any other sound is decoded
// into m_Samples. The stream bit is tested first and wins over the compressed one.
VORLAMIX_RESULT SoundImpl::Fill(std::unique_ptr<Decoder> decoder, std::unique_ptr<DataSource>)
{
    m_Format = decoder->Format();
    if ((m_Mode & VORLAMIX_CREATESTREAM) != 0)
    {
        m_Storage = Storage::Stream;
        m_Frames = m_Format.frames;
        auto* ring = KitNew<StreamRing>(VORLAMIX_MEMORY_STREAM_DECODE);
        if (ring == nullptr)
        {
            return VORLAMIX_ERR_MEMORY;
        }
        m_Ring = ring;
        ring->channels = m_Format.channels;
        // The stream buffer in the source's bytes, kept to at least a few blocks of frames.
        const uint32_t frameBytes = uint32_t(std::max(1, BytesPerSample(m_Format.format)) * m_Format.channels);
        // With 16-bit stereo, frameBytes is 4, so a setting of 65536 bytes gives 16384 frames,
        // which is then held between 8 mix blocks and 1048576 frames. The max(1, ...) above avoids
        // a zero divisor for a format without a fixed sample size.
        ring->capacity =
            std::clamp<uint32_t>(m_System->m_StreamBufferBytes / frameBytes, 8 * m_System->m_BlockLength, 1u << 20);
        ring->frames.resize(size_t(ring->capacity) * m_Format.channels);
        ring->loop = (m_Mode & VORLAMIX_LOOP_NORMAL) != 0;
        m_StreamDecoder = std::move(decoder);
        // Last, when ring and decoder are complete: from here on the system knows the stream.
        m_System->AddStream(this);
        return VORLAMIX_OK;
    }
    // A user sound with the compressed bit has no encoded bytes, as Open does not fill m_Encoded
    // for it, and so is decoded whole below.
    if ((m_Mode & VORLAMIX_CREATECOMPRESSEDSAMPLE) != 0 && m_Encoded != nullptr)
    {
        m_Storage = Storage::Compressed;
        m_Frames = m_Format.frames;
        if (m_Frames == kUnknownLength)
        {
            // Counted once by decoding, so the length and loops are exact.
            float scratch[4096];
            uint64_t count = 0;
            uint32_t got = 0;
            VORLAMIX_RESULT result = VORLAMIX_OK;
            // 4096 floats hold 2048 stereo frames per read. The read that ends the loop may bring
            // frames too, so `got` is added once more after it.
            while ((result = decoder->Read(scratch, 4096 / m_Format.channels, &got)) == VORLAMIX_OK)
            {
                count += got;
            }
            m_Frames = count + got;
        }
        return m_Frames == 0 ? VORLAMIX_ERR_FORMAT : VORLAMIX_OK;
    }
    // A sample is decoded whole, now; a length known in advance is held to the cap before anything
    // is decoded.
    m_Storage = Storage::Decoded;
    const size_t channels = size_t(m_Format.channels);
    // The cap in floats, since samples are stored as float whatever the source format. Dividing it
    // by the channels, rather than multiplying the frames, keeps a huge announced length from
    // overflowing the test.
    const size_t capSamples = kMaxKitAllocation / sizeof(float);
    if (m_Format.frames != kUnknownLength && m_Format.frames > capSamples / channels)
    {
        return VORLAMIX_ERR_MEMORY;
    }
    size_t filled = 0;
    int notReady = 0;
    bool probedEnd = false;
    // With 20000 announced frames and full reads, the chunks are 16384, then 3616, then a probe of
    // 64; if the probe brings frames without the end, whole chunks follow. Without an announced
    // length each read asks for 16384.
    for (;;)
    {
        // A length known in advance sizes the reads up to it, so a short sound is not handed a
        // whole chunk of zeroed memory; a small read past it then finds the end, and frames the
        // header did not announce go on in whole chunks.
        uint32_t chunk = kDecodeChunkFrames;
        const uint64_t decoded = filled / channels;
        if (m_Format.frames != kUnknownLength && decoded < m_Format.frames)
        {
            chunk = uint32_t(std::min<uint64_t>(m_Format.frames - decoded, kDecodeChunkFrames));
        }
        else if (m_Format.frames != kUnknownLength && !probedEnd)
        {
            chunk = kEndProbeFrames;
            probedEnd = true;
        }
        if (filled + chunk * channels > capSamples)
        {
            return VORLAMIX_ERR_MEMORY;
        }
        // Room for one more frame: the resampler reads a neighbour past the last one.
        m_Samples.resize(filled + (chunk + 1) * channels);
        uint32_t got = 0;
        const VORLAMIX_RESULT result = decoder->Read(m_Samples.data() + filled, chunk, &got);
        filled += size_t(got) * channels;
        if (result == VORLAMIX_OK)
        {
            continue;
        }
        // The count covers the whole decode and is not reset by a good read: after 4999 waits of 1
        // ms, about 5 seconds or more, the next NOTREADY gives up.
        if (result == VORLAMIX_ERR_NOTREADY && ++notReady < 5000)
        {
            ThreadSleep(0.001);
            continue;
        }
        // A decode that breaks off after some frames ends the sound there and still succeeds; an
        // error is returned only when nothing at all was decoded.
        if (result == VORLAMIX_ERR_FILE_EOF || filled > 0)
        {
            break;
        }
        return result == VORLAMIX_ERR_NOTREADY ? VORLAMIX_ERR_FILE_BAD : result;
    }
    m_Frames = filled / channels;
    if (m_Frames == 0)
    {
        return VORLAMIX_ERR_FORMAT;
    }
    // Cuts off the unused part of the last chunk but leaves one frame behind the end, filled with
    // a copy of frame 0, so interpolating past the last frame meets the start as a loop does. For
    // 1000 stereo frames, samples 0 and 1 go to 2000 and 2001; m_Frames stays 1000.
    m_Samples.resize(filled + channels, 0.0f);
    std::copy(m_Samples.begin(), m_Samples.begin() + ptrdiff_t(channels), m_Samples.begin() + ptrdiff_t(filled));
    m_Samples.shrink_to_fit();
    return VORLAMIX_OK;
}

// Gives a channel its own reading state. A decoded sound needs none, so `feed` is left as it was
// and the result is OK; a stream gets a window but no decoder, because the sound holds that one; a
// compressed sample gets both.
VORLAMIX_RESULT SoundImpl::MakeFeed(std::unique_ptr<FrameFeed>& feed)
{
    if (m_Storage == Storage::Decoded)
    {
        return VORLAMIX_OK;
    }
    auto made = std::make_unique<FrameFeed>();
    made->window.resize(size_t(4096) * m_Format.channels);
    if (m_Storage == Storage::Compressed)
    {
        VORLAMIX_RESULT opened = VORLAMIX_OK;
        // A subsound's m_Encoded is the whole bank, so its entry is cut out: offset 4096 and size
        // 1000 cover bytes 4096 to 5095. A top-level sound uses all its bytes, as m_FileOffset was
        // applied when they were read.
        const uint64_t offset = m_Parent != nullptr ? m_FileOffset : 0;
        const uint64_t length = m_Parent != nullptr ? m_FileLength : m_Encoded->size();
        auto source = std::make_unique<MemorySource>(m_Encoded, offset, length);
        if (m_EncodedType == VORLAMIX_SOUND_TYPE_RAW)
        {
            made->decoder = OpenPcmDecoder(std::move(source), m_Format.format, m_Format.channels, m_Format.rate,
                                           m_Format.type, &opened);
        }
        else
        {
            // No exact length is asked for here: Fill has already settled m_Frames.
            made->decoder = OpenDecoder(m_EncodedType, std::move(source), false, &opened);
        }
        if (made->decoder == nullptr)
        {
            return opened;
        }
    }
    feed = std::move(made);
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SoundImpl::release()
{
    VORLAMIX_SEAM("Sound::release");
    return Destroy();
}

// Detaches the sound from the loader, the streams, the channels and the lists, in that order, and
// only then deletes it. After OK the handle is dead.
VORLAMIX_RESULT SoundImpl::Destroy()
{
    // A local copy, as m_Lock is released at the end, after `this` has been deleted.
    SystemImpl* system = m_System;
    {
        ScopedMutexLock hold(system->m_Lock);
        // createSound lists the sounds it makes; a subsound is not listed there and is known by
        // m_Parent.
        const bool listed = std::find(system->m_Sounds.begin(), system->m_Sounds.end(), this) != system->m_Sounds.end();
        if (!listed && m_Parent == nullptr)
        {
            return VORLAMIX_ERR_INVALID_HANDLE;
        }
    }
    // An open on its way is taken off the queue or finished first.
    bool finished = system->RemoveStream(this);
    {
        ScopedMutexLock hold(system->m_Lock);
        finished = finished || m_OpenFinished;
    }
    // Open needs m_Lock before it can signal, so the wait happens with the lock free.
    if (!finished)
    {
        m_Opened.WaitForSignal();
    }
    // Needed a second time: the open just waited for may have added the sound as a stream in Fill,
    // after the first removal.
    system->RemoveStream(this);
    // The destructor frees the subsounds, so their channels and streams must be stopped first.
    for (SoundImpl* sub : m_SubSounds)
    {
        system->StopChannelsOf(sub);
        system->RemoveStream(sub);
    }
    system->StopChannelsOf(this);
    ScopedMutexLock hold(system->m_Lock);
    if (m_Parent != nullptr)
    {
        // Without this the parent's destructor would delete the subsound a second time.
        auto& siblings = m_Parent->m_SubSounds;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    system->m_Sounds.erase(std::remove(system->m_Sounds.begin(), system->m_Sounds.end(), this), system->m_Sounds.end());
    delete this;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SoundImpl::getSystemObject(System** system)
{
    VORLAMIX_SEAM("Sound::getSystemObject");
    if (system == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *system = m_System;
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SoundImpl::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    VORLAMIX_SEAM("Sound::getDefaults");
    // Before READY the loader may still be writing m_Format.
    if (m_OpenState.load() != VORLAMIX_OPENSTATE_READY)
    {
        return VORLAMIX_ERR_NOTREADY;
    }
    if (frequency != nullptr)
    {
        *frequency = float(m_Format.rate);
    }
    if (volume != nullptr)
    {
        *volume = 1.0f;
    }
    if (pan != nullptr)
    {
        *pan = 0.0f;
    }
    if (priority != nullptr)
    {
        *priority = kDefaultPriority;
    }
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SoundImpl::getSubSound(int index, Sound** subsound)
{
    VORLAMIX_SEAM("Sound::getSubSound");
    if (subsound == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    if (m_OpenState.load() != VORLAMIX_OPENSTATE_READY)
    {
        return VORLAMIX_ERR_NOTREADY;
    }
    // Destroy erases a subsound from this list under the same lock, so an index can shift: once
    // entry 0 is gone, the old entry 1 answers to 0.
    ScopedMutexLock hold(m_System->m_Lock);
    if (index < 0 || size_t(index) >= m_SubSounds.size())
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *subsound = m_SubSounds[size_t(index)];
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SoundImpl::getNumSubSounds(int* numsubsounds)
{
    VORLAMIX_SEAM("Sound::getNumSubSounds");
    if (numsubsounds == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    if (m_OpenState.load() != VORLAMIX_OPENSTATE_READY)
    {
        return VORLAMIX_ERR_NOTREADY;
    }
    ScopedMutexLock hold(m_System->m_Lock);
    *numsubsounds = int(m_SubSounds.size());
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SoundImpl::getLength(unsigned int* length, VORLAMIX_TIMEUNIT lengthtype)
{
    VORLAMIX_SEAM("Sound::getLength");
    if (length == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    if (m_OpenState.load() != VORLAMIX_OPENSTATE_READY)
    {
        return VORLAMIX_ERR_NOTREADY;
    }
    // An unknown length is taken as 4294967295 frames before the unit conversion, so in
    // milliseconds at 44100 Hz it comes out as 97391548.
    const uint64_t frames = m_Frames == kUnknownLength ? UINT32_MAX : m_Frames;
    uint64_t value = 0;
    switch (lengthtype)
    {
        case VORLAMIX_TIMEUNIT_MS:
            // Done in 64 bits, as frames * 1000 outgrows 32 bits beyond about 4.29 million frames.
            // 66150 frames at 44100 Hz give 1500; fractions are cut off.
            value = m_Format.rate > 0 ? frames * 1000 / uint64_t(m_Format.rate) : 0;
            break;
        case VORLAMIX_TIMEUNIT_PCM:
            value = frames;
            break;
        case VORLAMIX_TIMEUNIT_PCMBYTES:
            // Goes by the format that getFormat reports, not by the floats held in memory: 1000
            // frames of 16-bit stereo are 4000 bytes.
            value = frames * uint64_t(BytesPerSample(m_Format.format) * m_Format.channels);
            break;
        case VORLAMIX_TIMEUNIT_RAWBYTES:
            value = m_RawBytes;
            break;
        default:
            return VORLAMIX_ERR_INVALID_PARAM;
    }
    *length = unsigned(std::min<uint64_t>(value, UINT32_MAX));
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SoundImpl::getFormat(VORLAMIX_SOUND_TYPE* type, VORLAMIX_SOUND_FORMAT* format, int* channels, int* bits)
{
    VORLAMIX_SEAM("Sound::getFormat");
    if (m_OpenState.load() != VORLAMIX_OPENSTATE_READY)
    {
        return VORLAMIX_ERR_NOTREADY;
    }
    if (type != nullptr)
    {
        *type = m_Format.type;
    }
    if (format != nullptr)
    {
        *format = m_Format.format;
    }
    if (channels != nullptr)
    {
        *channels = m_Format.channels;
    }
    if (bits != nullptr)
    {
        *bits = m_Format.bits;
    }
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SoundImpl::getOpenState(VORLAMIX_OPENSTATE* openstate, unsigned int* percentbuffered, bool* starving,
                                        bool* diskbusy)
{
    VORLAMIX_SEAM("Sound::getOpenState");
    if (openstate == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    // Answers in any state, not only READY, since this is how a caller follows a non-blocking
    // open. Without a ring, percent is either 0 or 100.
    VORLAMIX_OPENSTATE state = VORLAMIX_OPENSTATE(m_OpenState.load());
    unsigned int percent = state == VORLAMIX_OPENSTATE_READY ? 100 : 0;
    bool starved = false;
    if (state == VORLAMIX_OPENSTATE_READY && m_Ring != nullptr)
    {
        ScopedMutexLock hold(m_Ring->lock);
        // A stream with a seek still pending reports SETPOSITION in place of READY, although its
        // open has finished.
        if (m_Ring->seekPending)
        {
            state = VORLAMIX_OPENSTATE_SETPOSITION;
        }
        percent = unsigned(uint64_t(m_Ring->count) * 100 / std::max<uint32_t>(1, m_Ring->capacity));
        // An empty ring is normal once the end has been queued, so only an empty ring with more to
        // come counts as starving.
        starved = m_Ring->count == 0 && !m_Ring->endQueued;
    }
    *openstate = state;
    if (percentbuffered != nullptr)
    {
        *percentbuffered = percent;
    }
    if (starving != nullptr)
    {
        *starving = starved;
    }
    if (diskbusy != nullptr)
    {
        *diskbusy = state == VORLAMIX_OPENSTATE_LOADING;
    }
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SoundImpl::setMode(VORLAMIX_MODE mode)
{
    VORLAMIX_SEAM("Sound::setMode");
    // Only the loop bits change after opening; a channel takes them when it starts.
    if ((mode & (VORLAMIX_LOOP_OFF | VORLAMIX_LOOP_NORMAL)) == (VORLAMIX_LOOP_OFF | VORLAMIX_LOOP_NORMAL))
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    // With neither loop bit given, the mode stays as it is and the answer is OK.
    ScopedMutexLock hold(m_System->m_Lock);
    if ((mode & VORLAMIX_LOOP_NORMAL) != 0)
    {
        m_Mode = (m_Mode & ~VORLAMIX_LOOP_OFF) | VORLAMIX_LOOP_NORMAL;
    }
    else if ((mode & VORLAMIX_LOOP_OFF) != 0)
    {
        m_Mode = (m_Mode & ~VORLAMIX_LOOP_NORMAL) | VORLAMIX_LOOP_OFF;
    }
    if (m_Ring != nullptr)
    {
        // The ring keeps its own copy of the loop flag, so it is updated too. Its lock is taken
        // inside the system lock; the opposite order elsewhere could deadlock.
        ScopedMutexLock ringHold(m_Ring->lock);
        m_Ring->loop = (m_Mode & VORLAMIX_LOOP_NORMAL) != 0;
    }
    return VORLAMIX_OK;
}

VORLAMIX_RESULT SoundImpl::getMode(VORLAMIX_MODE* mode)
{
    VORLAMIX_SEAM("Sound::getMode");
    if (mode == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    ScopedMutexLock hold(m_System->m_Lock);
    *mode = m_Mode;
    return VORLAMIX_OK;
}

// Without the block lock: read callbacks on the loader thread ask for it.
VORLAMIX_RESULT SoundImpl::setUserData(void* userdata)
{
    VORLAMIX_SEAM("Sound::setUserData");
    m_UserData.store(userdata);
    return VORLAMIX_OK;
}

// Works before the sound is ready, as a read callback may ask during the open; the atomic
// m_UserData makes a lock unnecessary.
VORLAMIX_RESULT SoundImpl::getUserData(void** userdata)
{
    VORLAMIX_SEAM("Sound::getUserData");
    if (userdata == nullptr)
    {
        return VORLAMIX_ERR_INVALID_PARAM;
    }
    *userdata = m_UserData.load();
    return VORLAMIX_OK;
}
} // namespace VorlaMix
