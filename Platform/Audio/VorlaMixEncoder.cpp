/*
 * Encodes interleaved floats into a complete Ogg Vorbis stream held in memory. Samples pass
 * through libvorbis in chunks, finished blocks become packets, libogg gathers the packets into
 * pages, and each page is appended to the result. The three header packets go first, and a
 * zero-length write after the last samples makes the encoder finish.
 */
#include "Platform/Audio/VorlaMixEncoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace VorlaMix
{
namespace
{
constexpr int kSerialNumber = 0x564D4958;

// Copies the bytes at once, because the page points into the stream state's own buffers, which
// later libogg calls reuse.
void AppendPage(const ogg_page& page, std::vector<uint8_t>& out)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}
} // namespace

std::vector<uint8_t> EncodeOggVorbis(std::span<const float> interleaved, int channels, int rate, float quality)
{
    std::vector<uint8_t> out;
    if (channels < 1 || channels > 8 || rate < 8000 || rate > 192000)
    {
        return out;
    }
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, std::clamp(quality, -0.1f, 1.0f)) != 0)
    {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, kSerialNumber);

    ogg_packet header;
    ogg_packet commentHeader;
    ogg_packet codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    // Flushing instead of waiting for full pages closes the headers here, so that audio starts on
    // a new page as Ogg Vorbis requires.
    while (ogg_stream_flush(&stream, &page) != 0)
    {
        AppendPage(page, out);
    }

    const size_t frames = interleaved.size() / size_t(channels);
    size_t done = 0;
    bool ended = false;
    while (!ended)
    {
        // 10000 frames go in as 4096, 4096, 1808 and then 0; empty input sends the 0 at once.
        const size_t chunk = std::min<size_t>(frames - done, 4096);
        if (chunk == 0)
        {
            vorbis_analysis_wrote(&dsp, 0);
        }
        else
        {
            float** buffer = vorbis_analysis_buffer(&dsp, int(chunk));
            for (size_t i = 0; i < chunk; ++i)
            {
                for (int c = 0; c < channels; ++c)
                {
                    buffer[c][i] = interleaved[(done + i) * size_t(channels) + size_t(c)];
                }
            }
            vorbis_analysis_wrote(&dsp, int(chunk));
            done += chunk;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            // No packet is taken here, since the bitrate calls below supply them.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0)
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                {
                    AppendPage(page, out);
                    ended = ogg_page_eos(&page) != 0;
                }
            }
        }
        // Ends the loop after the zero-length write even when no page came out marked as end of
        // stream, so that write happens once.
        if (chunk == 0 && !ended)
        {
            // Everything was flushed; the last page carries the end-of-stream mark.
            while (ogg_stream_flush(&stream, &page) != 0)
            {
                AppendPage(page, out);
            }
            ended = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    // The info is cleared after this, because the DSP state points to it.
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
} // namespace VorlaMix
