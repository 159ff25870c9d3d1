/*
 * Sound data is identified, opened and decoded to floats here, whether it is WAV, raw PCM, Ogg
 * Vorbis, MPEG audio or samples from a user callback. ProbeSoundType picks a type, OpenDecoder
 * sends the source to the matching opener, and that opener checks the layout and fills m_Format
 * before the decoder is handed out. PcmDecoder and UserDecoder stage raw bytes and pass them
 * through ConvertPcm, while VorbisDecoder and MpegDecoder let their library pull bytes through
 * callbacks on the DataSource. A decoder keeps its stream position between calls and takes no
 * lock, so Read and Seek on one decoder must not overlap.
 */
#include "Platform/Audio/MixDecoder.h"

#include "Runtime/Core/Threads/Thread.h"

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace VorlaMix
{
namespace
{
// Building the value byte by byte gives the same result on any host byte order and needs no
// alignment: 44 AC 00 00 reads as 0xAC44, which is 44100.
uint32_t ReadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t ReadLE16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// A byte stage of kit memory for the decoders' reads.
using StageBytes = std::vector<uint8_t, KitAllocator<uint8_t, VORLAMIX_MEMORY_STREAM_DECODE>>;
using StageFloats = std::vector<float, KitAllocator<float, VORLAMIX_MEMORY_STREAM_DECODE>>;

// PCM frames at a known place of a source: WAV data chunks, raw data, bank payloads.
class PcmDecoder final : public Decoder
{
public:
    // Expects a format and layout already accepted by OpenPcmDecoder, since a sample size of 0
    // would make the division below a division by zero.
    PcmDecoder(std::unique_ptr<DataSource> source, VORLAMIX_SOUND_FORMAT format, int channels, int rate,
               VORLAMIX_SOUND_TYPE type)
        : m_Source(std::move(source))
    {
        m_Format.type = type;
        m_Format.format = format;
        m_Format.bits = BytesPerSample(format) * 8;
        m_Format.channels = channels;
        m_Format.rate = rate;
        m_FrameBytes = uint32_t(BytesPerSample(format) * channels);
        // Rounds down, so a trailing partial frame is not counted: 10 bytes of 4-byte frames give
        // 2 frames.
        m_Format.frames = m_Source->Size() / m_FrameBytes;
    }

    VORLAMIX_RESULT Read(float* out, uint32_t frames, uint32_t* got) override
    {
        *got = 0;
        while (*got < frames)
        {
            // Working in chunks of at most 4096 frames bounds the size of m_Stage however much the
            // caller asks for.
            const uint32_t chunkFrames = std::min<uint32_t>(frames - *got, 4096);
            const uint32_t wanted = chunkFrames * m_FrameBytes;
            if (m_Stage.size() < wanted)
            {
                // Growing the vector keeps its contents, so carried bytes at the front survive.
                m_Stage.resize(wanted);
            }
            // A read may stop inside a frame (a not-ready callback); the carried bytes finish it.
            uint32_t read = 0;
            // New bytes land right behind the carried ones. The subtraction cannot wrap, because
            // wanted is at least one frame and m_Carry is less than one.
            const VORLAMIX_RESULT result = m_Source->Read(m_Stage.data() + m_Carry, wanted - m_Carry, &read);
            const uint32_t bytes = m_Carry + read;
            const uint32_t whole = bytes / m_FrameBytes;
            ConvertPcm(m_Stage.data(), m_Format.format, size_t(whole) * m_Format.channels,
                       out + size_t(*got) * m_Format.channels);
            // With 4-byte frames, a read that stops after 6 bytes yields one whole frame and
            // leaves a carry of 2; the next read then starts at offset 2 and completes the second
            // frame.
            m_Carry = bytes - whole * m_FrameBytes;
            if (m_Carry > 0)
            {
                // When no whole frame arrived, source and destination are the same place, which
                // memmove permits and memcpy does not.
                std::memmove(m_Stage.data(), m_Stage.data() + whole * m_FrameBytes, m_Carry);
            }
            *got += whole;
            // The result is looked at only after the bytes that came with it are converted, so
            // frames delivered together with an end or not-ready answer still count in got.
            if (result != VORLAMIX_OK)
            {
                if (result == VORLAMIX_ERR_FILE_EOF)
                {
                    // Nothing can complete a partial frame at the end, so it is dropped. After a
                    // not-ready answer the carry stays for the next call.
                    m_Carry = 0;
                }
                return result;
            }
        }
        return VORLAMIX_OK;
    }

    VORLAMIX_RESULT Seek(uint64_t frame) override
    {
        // A frame equal to the length is accepted and places the source at its end.
        if (frame > m_Format.frames)
        {
            return VORLAMIX_ERR_INVALID_PARAM;
        }
        // Carried bytes belong to the old position; keeping them would shift every sample after
        // the seek.
        m_Carry = 0;
        return m_Source->Seek(frame * m_FrameBytes);
    }

private:
    std::unique_ptr<DataSource> m_Source;
    StageBytes m_Stage;
    uint32_t m_FrameBytes = 1;
    // Bytes of an unfinished frame waiting at the front of m_Stage, less than m_FrameBytes once
    // Read returns.
    uint32_t m_Carry = 0;
};

// Our own RIFF reader: the format chunk, then the first data chunk.
std::unique_ptr<Decoder> OpenWav(std::unique_ptr<DataSource> source, VORLAMIX_RESULT* result)
{
    *result = VORLAMIX_ERR_FORMAT;
    uint8_t riff[12];
    if (!source->ReadExact(riff, sizeof(riff)) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
    {
        return nullptr;
    }
    bool haveFormat = false;
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
    // Walks the chunks in file order. Unknown ones are skipped, a format chunk is remembered, and
    // the first data chunk ends the walk either way. Running out of data before that leaves the
    // result at VORLAMIX_ERR_FORMAT.
    for (;;)
    {
        uint8_t header[8];
        if (!source->ReadExact(header, sizeof(header)))
        {
            return nullptr;
        }
        const uint32_t size = ReadLE32(header + 4);
        const uint64_t bodyStart = source->Tell();
        if (std::memcmp(header, "fmt ", 4) == 0)
        {
            uint8_t fmt[40] = {};
            // The fields read below take up 16 bytes, so a shorter chunk cannot describe a format.
            // The size is also held against what is left of the source.
            if (size < 16 || size > source->Size() - bodyStart)
            {
                return nullptr;
            }
            // Format chunks vary in length. At most 40 bytes are kept, and the seek at the bottom
            // of the loop goes by the declared size, so a longer chunk is still skipped whole.
            const uint32_t take = std::min<uint32_t>(size, sizeof(fmt));
            if (!source->ReadExact(fmt, take))
            {
                return nullptr;
            }
            tag = ReadLE16(fmt);
            channels = ReadLE16(fmt + 2);
            rate = ReadLE32(fmt + 4);
            blockAlign = ReadLE16(fmt + 12);
            bits = ReadLE16(fmt + 14);
            // The extensible form names its real format in the first two bytes of its sub-format.
            if (tag == 0xFFFE)
            {
                // The sub-format starts at byte 24 and is 16 bytes long, so an extensible chunk
                // needs all 40.
                if (take < 40)
                {
                    return nullptr;
                }
                tag = ReadLE16(fmt + 24);
            }
            haveFormat = true;
        }
        else if (std::memcmp(header, "data", 4) == 0)
        {
            // The samples cannot be interpreted without a format, so a data chunk that comes
            // before the format chunk is refused.
            if (!haveFormat || size > source->Size() - bodyStart)
            {
                return nullptr;
            }
            VORLAMIX_SOUND_FORMAT format = VORLAMIX_SOUND_FORMAT_NONE;
            if (tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32))
            {
                // Relies on the enum numbering PCM8, PCM16, PCM24 and PCM32 as 1 to 4: 24 bits
                // give 3. Renumbering the enum would break this cast.
                format = static_cast<VORLAMIX_SOUND_FORMAT>(bits / 8);
            }
            else if (tag == 3 && bits == 32)
            {
                format = VORLAMIX_SOUND_FORMAT_PCMFLOAT;
            }
            // The block size must agree with packed samples, as PcmDecoder computes its frame size
            // from format and channels alone. Stereo at 16 bits needs 2 * 2 = 4; a 24-bit sample
            // stored in 4 bytes is turned away.
            if (format == VORLAMIX_SOUND_FORMAT_NONE || !IsPlayableLayout(channels, int(rate)) ||
                blockAlign != channels * (bits / 8))
            {
                return nullptr;
            }
            // The decoder gets a window over just the sample bytes, so its frame 0 is the start of
            // the data and chunks behind it are not read as sound.
            std::unique_ptr<DataSource> data = source->OpenWindow(bodyStart, size, result);
            if (data == nullptr)
            {
                *result = VORLAMIX_ERR_FORMAT;
                return nullptr;
            }
            return OpenPcmDecoder(std::move(data), format, channels, int(rate), VORLAMIX_SOUND_TYPE_WAV, result);
        }
        // Chunks are padded to an even size.
        const uint64_t next = bodyStart + uint64_t(size) + (size & 1);
        if (next > source->Size() || source->Seek(next) != VORLAMIX_OK)
        {
            return nullptr;
        }
    }
}

// Shared by the read callbacks of both libraries. PcmDecoder calls Read on its source instead,
// which is how a not-ready answer reaches its own caller.
VORLAMIX_RESULT ReadPatiently(DataSource& source, void* buffer, uint32_t size, uint32_t* got)
{
    return source.ReadPatiently(buffer, size, got);
}

// Decodes through vorbisfile. The library holds a raw pointer to the DataSource, so m_Source must
// stay alive for as long as m_File is open.
class VorbisDecoder final : public Decoder
{
public:
    ~VorbisDecoder() override
    {
        // Only a successfully opened file is cleared. This body runs before the members are
        // destroyed, so the source still exists here.
        if (m_Open)
        {
            ov_clear(&m_File);
        }
    }

    static std::unique_ptr<Decoder> Open(std::unique_ptr<DataSource> source, VORLAMIX_RESULT* result)
    {
        *result = VORLAMIX_ERR_FORMAT;
        std::unique_ptr<VorbisDecoder> decoder(new VorbisDecoder());
        decoder->m_Source = std::move(source);
        // The close callback is null because m_Source owns the data source; ov_clear must not
        // release it as well.
        const ov_callbacks callbacks = {&ReadBytes, &SeekBytes, nullptr, &TellBytes};
        if (ov_open_callbacks(decoder->m_Source.get(), &decoder->m_File, nullptr, 0, callbacks) < 0)
        {
            return nullptr;
        }
        decoder->m_Open = true;
        // Link -1 asks for the current logical stream, whose layout becomes the reference for the
        // others.
        const vorbis_info* info = ov_info(&decoder->m_File, -1);
        if (info == nullptr || !IsPlayableLayout(info->channels, int(info->rate)))
        {
            return nullptr;
        }
        // Every link of a chained file must keep the layout, or the frames would change shape.
        const long links = ov_streams(&decoder->m_File);
        for (long link = 0; link < links; ++link)
        {
            const vorbis_info* other = ov_info(&decoder->m_File, int(link));
            if (other == nullptr || other->channels != info->channels || other->rate != info->rate)
            {
                return nullptr;
            }
        }
        decoder->m_Format.type = VORLAMIX_SOUND_TYPE_OGGVORBIS;
        // The reported format is nominal: Read delivers floats straight from the library.
        decoder->m_Format.format = VORLAMIX_SOUND_FORMAT_PCM16;
        decoder->m_Format.bits = 16;
        decoder->m_Format.channels = info->channels;
        decoder->m_Format.rate = int(info->rate);
        // A total is only asked of a seekable file; otherwise, or if the library returns an error,
        // the length is reported as unknown.
        const ogg_int64_t total = ov_seekable(&decoder->m_File) ? ov_pcm_total(&decoder->m_File, -1) : -1;
        decoder->m_Format.frames = total >= 0 ? uint64_t(total) : kUnknownLength;
        *result = VORLAMIX_OK;
        return decoder;
    }

    VORLAMIX_RESULT Read(float* out, uint32_t frames, uint32_t* got) override
    {
        *got = 0;
        const int channels = m_Format.channels;
        int holes = 0;
        while (*got < frames)
        {
            float** pcm = nullptr;
            int link = 0;
            // The library may return fewer frames than asked for, so the loop goes on until the
            // request is filled or the stream ends.
            const long count = ov_read_float(&m_File, &pcm, int(std::min<uint32_t>(frames - *got, 4096)), &link);
            if (count == 0)
            {
                return VORLAMIX_ERR_FILE_EOF;
            }
            if (count < 0)
            {
                // A hole is a gap in the pages; too many in a row is a broken file.
                if (count == OV_HOLE && ++holes < 64)
                {
                    continue;
                }
                return VORLAMIX_ERR_FORMAT;
            }
            for (long i = 0; i < count; ++i)
            {
                for (int c = 0; c < channels; ++c)
                {
                    // The library returns one array per channel, and this interleaves them. In
                    // stereo with 10 frames already written, i = 2 and c = 1 go to index 12 * 2 +
                    // 1 = 25.
                    out[(size_t(*got) + i) * channels + c] = pcm[c][i];
                }
            }
            *got += uint32_t(count);
        }
        return VORLAMIX_OK;
    }

    VORLAMIX_RESULT Seek(uint64_t frame) override
    {
        return ov_pcm_seek(&m_File, ogg_int64_t(frame)) == 0 ? VORLAMIX_OK : VORLAMIX_ERR_FILE_COULDNOTSEEK;
    }

private:
    VorbisDecoder() = default;

    // Follows the fread contract: the return value counts whole items, not bytes.
    static size_t ReadBytes(void* buffer, size_t size, size_t count, void* data)
    {
        const size_t bytes = std::min<size_t>(size * count, UINT32_MAX);
        uint32_t got = 0;
        ReadPatiently(*static_cast<DataSource*>(data), buffer, uint32_t(bytes), &got);
        return size == 0 ? 0 : got / size;
    }

    // Follows the fseek contract, 0 for success and -1 for failure, unlike the callback of the
    // same name in MpegDecoder.
    static int SeekBytes(void* data, ogg_int64_t offset, int whence)
    {
        auto* source = static_cast<DataSource*>(data);
        int64_t base = 0;
        if (whence == SEEK_CUR)
        {
            base = int64_t(source->Tell());
        }
        else if (whence == SEEK_END)
        {
            base = int64_t(source->Size());
        }
        const int64_t target = base + offset;
        if (target < 0 || source->Seek(uint64_t(target)) != VORLAMIX_OK)
        {
            return -1;
        }
        return 0;
    }

    static long TellBytes(void* data) { return long(static_cast<DataSource*>(data)->Tell()); }

    std::unique_ptr<DataSource> m_Source;
    OggVorbis_File m_File{};
    bool m_Open = false;
};

// Shared by all MPEG opens, so that the library is initialised once per process and a second
// thread opening its first file waits until that is done.
std::once_flag g_Mpg123Once;

// Decodes through mpg123, which is told to produce 32-bit floats only, so Read can let it write
// directly into the caller's buffer.
class MpegDecoder final : public Decoder
{
public:
    ~MpegDecoder() override
    {
        if (m_Handle != nullptr)
        {
            // The handle goes first, while m_Source, which it reads from, is still alive.
            mpg123_close(m_Handle);
            mpg123_delete(m_Handle);
        }
    }

    static std::unique_ptr<Decoder> Open(std::unique_ptr<DataSource> source, bool accurateTime, VORLAMIX_RESULT* result)
    {
        *result = VORLAMIX_ERR_FORMAT;
        std::call_once(g_Mpg123Once, [] { mpg123_init(); });
        std::unique_ptr<MpegDecoder> decoder(new MpegDecoder());
        decoder->m_Source = std::move(source);
        int error = MPG123_OK;
        decoder->m_Handle = mpg123_new(nullptr, &error);
        mpg123_handle* handle = decoder->m_Handle;
        if (handle == nullptr)
        {
            *result = VORLAMIX_ERR_MEMORY;
            return nullptr;
        }
        mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // Clears the accepted output formats so that the loop below can allow float, in mono or
        // stereo, at each rate the library supports.
        mpg123_format_none(handle);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i)
        {
            mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
        }
        // The reader must be replaced before the handle is opened. The null cleanup function
        // leaves ownership of the source with m_Source.
        if (mpg123_replace_reader_handle(handle, &ReadBytes, &SeekBytes, nullptr) != MPG123_OK ||
            mpg123_open_handle(handle, decoder->m_Source.get()) != MPG123_OK)
        {
            return nullptr;
        }
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        // Asking for the format makes the library read up to the first audio frame, so data
        // without any MPEG audio fails here.
        if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK || encoding != MPG123_ENC_FLOAT_32 ||
            !IsPlayableLayout(channels, int(rate)))
        {
            return nullptr;
        }
        // The format must stay as found for the whole file.
        mpg123_format_none(handle);
        mpg123_format(handle, rate, channels, encoding);
        if (accurateTime)
        {
            // Goes through the whole file to find its exact length, which costs time on long
            // files. It has to come before the length query; without it that length may be an
            // estimate.
            mpg123_scan(handle);
        }
        const off_t length = mpg123_length(handle);
        decoder->m_Format.type = VORLAMIX_SOUND_TYPE_MPEG;
        decoder->m_Format.format = VORLAMIX_SOUND_FORMAT_PCM16;
        decoder->m_Format.bits = 16;
        decoder->m_Format.channels = channels;
        decoder->m_Format.rate = int(rate);
        // A negative length is a library error; it and 0 are both reported as unknown.
        decoder->m_Format.frames = length > 0 ? uint64_t(length) : kUnknownLength;
        *result = VORLAMIX_OK;
        return decoder;
    }

    VORLAMIX_RESULT Read(float* out, uint32_t frames, uint32_t* got) override
    {
        *got = 0;
        // The library counts in bytes: a stereo float frame takes 8, so 800 bytes done means 100
        // frames.
        const size_t frameBytes = sizeof(float) * size_t(m_Format.channels);
        while (*got < frames)
        {
            size_t done = 0;
            const int status =
                mpg123_read(m_Handle, reinterpret_cast<unsigned char*>(out + size_t(*got) * m_Format.channels),
                            (frames - *got) * frameBytes, &done);
            *got += uint32_t(done / frameBytes);
            if (status == MPG123_DONE)
            {
                return VORLAMIX_ERR_FILE_EOF;
            }
            // This status announces a format and is not an error in itself. Decoding goes on if
            // channels and rate are unchanged; otherwise the frames would no longer fit the
            // caller's layout.
            if (status == MPG123_NEW_FORMAT)
            {
                long rate = 0;
                int channels = 0;
                int encoding = 0;
                mpg123_getformat(m_Handle, &rate, &channels, &encoding);
                if (channels != m_Format.channels || rate != m_Format.rate)
                {
                    return VORLAMIX_ERR_FORMAT;
                }
                continue;
            }
            if (status != MPG123_OK)
            {
                return VORLAMIX_ERR_FORMAT;
            }
            // Success without any bytes would repeat this loop forever, so it is taken as the end.
            if (done == 0)
            {
                return VORLAMIX_ERR_FILE_EOF;
            }
        }
        return VORLAMIX_OK;
    }

    VORLAMIX_RESULT Seek(uint64_t frame) override
    {
        // The library returns the position reached, or a negative value on failure.
        return mpg123_seek(m_Handle, off_t(frame), SEEK_SET) >= 0 ? VORLAMIX_OK : VORLAMIX_ERR_FILE_COULDNOTSEEK;
    }

private:
    MpegDecoder() = default;

    static ssize_t ReadBytes(void* data, void* buffer, size_t size)
    {
        uint32_t got = 0;
        const VORLAMIX_RESULT result =
            ReadPatiently(*static_cast<DataSource*>(data), buffer, uint32_t(std::min<size_t>(size, UINT32_MAX)), &got);
        // The end of the source is not an error: the bytes read so far, possibly 0, are returned
        // and the library sees the end by itself. Other failures become -1.
        if (result != VORLAMIX_OK && result != VORLAMIX_ERR_FILE_EOF)
        {
            return -1;
        }
        return ssize_t(got);
    }

    static off_t SeekBytes(void* data, off_t offset, int whence)
    {
        auto* source = static_cast<DataSource*>(data);
        int64_t base = 0;
        if (whence == SEEK_CUR)
        {
            base = int64_t(source->Tell());
        }
        else if (whence == SEEK_END)
        {
            base = int64_t(source->Size());
        }
        const int64_t target = base + offset;
        if (target < 0 || source->Seek(uint64_t(target)) != VORLAMIX_OK)
        {
            return -1;
        }
        // Follows the lseek contract, so success returns the new absolute offset.
        return off_t(target);
    }

    std::unique_ptr<DataSource> m_Source;
    mpg123_handle* m_Handle = nullptr;
};

// Asks the creation record's callbacks for bytes in its format.
class UserDecoder final : public Decoder
{
public:
    // Copies what it needs from the record, which may go away afterwards, but keeps the sound
    // pointer without owning it.
    UserDecoder(VORLAMIX_SOUND* sound, const VORLAMIX_CREATESOUNDEXINFO& info)
        : m_Sound(sound)
        , m_Read(info.pcmreadcallback)
        , m_SetPosition(info.pcmsetposcallback)
    {
        m_Format.type = VORLAMIX_SOUND_TYPE_RAW;
        m_Format.format = info.format;
        m_Format.bits = BytesPerSample(info.format) * 8;
        m_Format.channels = info.numchannels;
        m_Format.rate = info.defaultfrequency;
        m_FrameBytes = uint32_t(BytesPerSample(info.format) * info.numchannels);
        // The record gives its length in bytes: 88200 bytes of 16-bit stereo are 22050 frames.
        // 0xFFFFFFFF marks a sound without a known end.
        m_Format.frames = info.length == 0xFFFFFFFF ? kUnknownLength : info.length / m_FrameBytes;
        m_ChunkBytes = info.decodebuffersize != 0 ? info.decodebuffersize : 4096;
        // Cuts the chunk to whole frames, but never below one: 4096 bytes with 6-byte frames
        // become 4092, and a 3-byte buffer with 4-byte frames becomes 4.
        m_ChunkBytes = std::max(m_FrameBytes, m_ChunkBytes - m_ChunkBytes % m_FrameBytes);
    }

    VORLAMIX_RESULT Read(float* out, uint32_t frames, uint32_t* got) override
    {
        *got = 0;
        while (*got < frames)
        {
            if (m_Format.frames != kUnknownLength && m_Position >= m_Format.frames)
            {
                return VORLAMIX_ERR_FILE_EOF;
            }
            uint64_t chunkFrames = std::min<uint64_t>(frames - *got, m_ChunkBytes / m_FrameBytes);
            if (m_Format.frames != kUnknownLength)
            {
                // Keeps the callback from being asked for samples beyond the declared length.
                chunkFrames = std::min(chunkFrames, m_Format.frames - m_Position);
            }
            const uint32_t bytes = uint32_t(chunkFrames) * m_FrameBytes;
            if (m_Stage.size() < bytes)
            {
                m_Stage.resize(bytes);
            }
            // The callback cannot say how much it wrote, so a chunk answered with VORLAMIX_OK
            // counts as full. Clearing it first keeps bytes of the previous chunk from being heard
            // again.
            std::memset(m_Stage.data(), 0, bytes);
            const VORLAMIX_RESULT result = m_Read(m_Sound, m_Stage.data(), bytes);
            // Not ready is tried again at the next decoding step; the end stops the sound.
            if (result == VORLAMIX_ERR_NOTREADY || result == VORLAMIX_ERR_FILE_EOF)
            {
                // The chunk that got this answer is not converted or counted, and m_Position
                // stays, so the same frames are requested again if Read is called later.
                return result;
            }
            if (result != VORLAMIX_OK)
            {
                return result;
            }
            ConvertPcm(m_Stage.data(), m_Format.format, size_t(chunkFrames) * m_Format.channels,
                       out + size_t(*got) * m_Format.channels);
            *got += uint32_t(chunkFrames);
            m_Position += chunkFrames;
        }
        return VORLAMIX_OK;
    }

    VORLAMIX_RESULT Seek(uint64_t frame) override
    {
        if (m_Format.frames != kUnknownLength && frame > m_Format.frames)
        {
            return VORLAMIX_ERR_INVALID_PARAM;
        }
        m_Position = frame;
        if (m_SetPosition != nullptr)
        {
            // The callback takes a 32-bit position, so larger frames are clamped to UINT32_MAX.
            return m_SetPosition(m_Sound, 0, uint32_t(std::min<uint64_t>(frame, UINT32_MAX)), VORLAMIX_TIMEUNIT_PCM);
        }
        return VORLAMIX_OK;
    }

private:
    VORLAMIX_SOUND* m_Sound;
    VORLAMIX_SOUND_PCMREADCALLBACK m_Read;
    VORLAMIX_SOUND_PCMSETPOSCALLBACK m_SetPosition;
    uint32_t m_FrameBytes = 1;
    uint32_t m_ChunkBytes = 4096;
    // The next frame to request, advanced only after a successful callback and used to detect the
    // declared end.
    uint64_t m_Position = 0;
    StageBytes m_Stage;
};
} // namespace

bool IsPlayableLayout(int channels, int rate)
{
    // The lower bounds also catch rates that turned negative when a caller narrowed them to int,
    // such as 0xFFFFFFFF from a WAV header becoming -1.
    return channels >= 1 && channels <= kMaxSoundChannels && rate >= 1 && rate <= kMaxSoundRate;
}

int BytesPerSample(VORLAMIX_SOUND_FORMAT format)
{
    switch (format)
    {
        case VORLAMIX_SOUND_FORMAT_PCM8:
            return 1;
        case VORLAMIX_SOUND_FORMAT_PCM16:
            return 2;
        case VORLAMIX_SOUND_FORMAT_PCM24:
            return 3;
        case VORLAMIX_SOUND_FORMAT_PCM32:
        case VORLAMIX_SOUND_FORMAT_PCMFLOAT:
            return 4;
        default:
            // Zero means the format has no fixed sample size here. The openers test for it before
            // a constructor divides by the frame size.
            return 0;
    }
}

void ConvertPcm(const uint8_t* in, VORLAMIX_SOUND_FORMAT format, size_t samples, float* out)
{
    switch (format)
    {
        case VORLAMIX_SOUND_FORMAT_PCM8:
            // Eight-bit PCM is unsigned around 128.
            for (size_t i = 0; i < samples; ++i)
            {
                // Maps 0 to -1.0, 128 to 0.0 and 255 to about 0.992.
                out[i] = (float(in[i]) - 128.0f) * (1.0f / 128.0f);
            }
            break;
        case VORLAMIX_SOUND_FORMAT_PCM16:
            for (size_t i = 0; i < samples; ++i)
            {
                // The cast to a signed type restores the sign: bytes 00 80 are 0x8000, which is
                // -32768 and becomes -1.0.
                out[i] = float(int16_t(ReadLE16(in + 2 * i))) * (1.0f / 32768.0f);
            }
            break;
        case VORLAMIX_SOUND_FORMAT_PCM24:
            for (size_t i = 0; i < samples; ++i)
            {
                const uint8_t* p = in + 3 * i;
                // The three bytes go into the top of the word so that the shift back down copies
                // the sign: FF FF FF becomes 0xFFFFFF00, or -256, and then -1.
                const int32_t value = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
                out[i] = float(value) * (1.0f / 8388608.0f);
            }
            break;
        case VORLAMIX_SOUND_FORMAT_PCM32:
            for (size_t i = 0; i < samples; ++i)
            {
                // A double holds each 32-bit integer exactly, so rounding happens once, in the
                // final cast. The largest positive value rounds to exactly 1.0.
                out[i] = float(double(int32_t(ReadLE32(in + 4 * i))) * (1.0 / 2147483648.0));
            }
            break;
        case VORLAMIX_SOUND_FORMAT_PCMFLOAT:
            for (size_t i = 0; i < samples; ++i)
            {
                float value;
                // The input has no promised alignment, so the bytes are copied rather than read
                // through a float pointer.
                std::memcpy(&value, in + 4 * i, 4);
                // Outside data: a NaN or infinity would poison the whole mix.
                out[i] = value == value && value < 1e6f && value > -1e6f ? value : 0.0f;
            }
            break;
        default:
            std::fill(out, out + samples, 0.0f);
            break;
    }
}

VORLAMIX_SOUND_TYPE ProbeSoundType(DataSource& source)
{
    uint8_t head[12] = {};
    uint32_t got = 0;
    source.Seek(0);
    source.ReadPatiently(head, sizeof(head), &got);
    // The opener reads from the start, so the probed bytes must be available to it again.
    source.Seek(0);
    if (got >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
    {
        return VORLAMIX_SOUND_TYPE_WAV;
    }
    if (got >= 4 && std::memcmp(head, "OggS", 4) == 0)
    {
        return VORLAMIX_SOUND_TYPE_OGGVORBIS;
    }
    if (got >= 4 && std::memcmp(head, "VMXB", 4) == 0)
    {
        return VORLAMIX_SOUND_TYPE_BANK;
    }
    // Comes last because it is the loosest test: without an ID3 tag, only the 11 set bits of a
    // frame sync identify MPEG audio. FF FB passes, as 0xFB & 0xE0 is 0xE0.
    if ((got >= 3 && std::memcmp(head, "ID3", 3) == 0) || (got >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0))
    {
        return VORLAMIX_SOUND_TYPE_MPEG;
    }
    return VORLAMIX_SOUND_TYPE_UNKNOWN;
}

// The source is passed by value, so the caller gives it up even when opening fails.
std::unique_ptr<Decoder> OpenDecoder(VORLAMIX_SOUND_TYPE type, std::unique_ptr<DataSource> source, bool accurateTime,
                                     VORLAMIX_RESULT* result)
{
    switch (type)
    {
        case VORLAMIX_SOUND_TYPE_WAV:
            return OpenWav(std::move(source), result);
        case VORLAMIX_SOUND_TYPE_OGGVORBIS:
            return VorbisDecoder::Open(std::move(source), result);
        case VORLAMIX_SOUND_TYPE_MPEG:
            return MpegDecoder::Open(std::move(source), accurateTime, result);
        default:
            *result = VORLAMIX_ERR_FORMAT;
            return nullptr;
    }
}

std::unique_ptr<Decoder> OpenPcmDecoder(std::unique_ptr<DataSource> source, VORLAMIX_SOUND_FORMAT format, int channels,
                                        int rate, VORLAMIX_SOUND_TYPE reportedType, VORLAMIX_RESULT* result)
{
    // OpenWav also ends here, so this check guards the PcmDecoder constructor for WAV and raw data
    // alike.
    if (BytesPerSample(format) == 0 || !IsPlayableLayout(channels, rate))
    {
        *result = VORLAMIX_ERR_FORMAT;
        return nullptr;
    }
    *result = VORLAMIX_OK;
    return std::make_unique<PcmDecoder>(std::move(source), format, channels, rate, reportedType);
}

std::unique_ptr<Decoder> OpenUserDecoder(VORLAMIX_SOUND* sound, const VORLAMIX_CREATESOUNDEXINFO& info,
                                         VORLAMIX_RESULT* result)
{
    // A bad layout here is a mistake in the caller's record and not in sound data, hence a
    // different error than the other openers give. The set-position callback is optional.
    if (info.pcmreadcallback == nullptr || BytesPerSample(info.format) == 0 ||
        !IsPlayableLayout(info.numchannels, info.defaultfrequency))
    {
        *result = VORLAMIX_ERR_INVALID_PARAM;
        return nullptr;
    }
    *result = VORLAMIX_OK;
    return std::make_unique<UserDecoder>(sound, info);
}
} // namespace VorlaMix
