// Our ETC2 decoder against Mesa's: each image is uploaded as a compressed texture on the headless
// context, every texel fetched into an RGBA8 framebuffer of the same size and read back, and the
// bytes must equal our decoder's output exactly.
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Textures/Image/ETC2Decoder.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int kBlocksPerRow = 64;
// A multiple of kBlocksPerRow, as kHeight divides by it: 4096 / 64 gives 64 full rows, and a
// remainder would be dropped.
constexpr int kRandomBlocks = 4096;
// Rows of chosen blocks after the random ones.
constexpr int kChosenRows = 2;
constexpr int kWidth = kBlocksPerRow * 4;
constexpr int kHeight = (kRandomBlocks / kBlocksPerRow + kChosenRows) * 4;
// 64 blocks across and 66 down make 4224 blocks, of which the last 128 are the chosen ones. The
// image is 256 x 264 pixels.
constexpr int kBlockCount = kWidth / 4 * (kHeight / 4);

// The values run from 0 without gaps because the test uses them as indices into its mode counts.
enum class ColorMode
{
    Individual,
    Differential,
    T,
    H,
    Planar,
};
constexpr ColorMode kModes[] = {ColorMode::Individual, ColorMode::Differential, ColorMode::T, ColorMode::H,
                                ColorMode::Planar};

using ColorBlock = std::array<uint8_t, 8>;

constexpr uint8_t kDiffBit = 0x02; // in byte 3; the opaque bit in punch-through blocks

// A 5-bit base plus a signed 3-bit delta, as the differential header packs them.
bool Overflows(uint8_t headerByte)
{
    const int base = headerByte >> 3;
    // Bit 2 is the sign of the delta, so 7 stands for -1 and 4 for -4. The byte 0xF9 is base 31
    // and delta 1, and 32 overflows; 0x07 is 0 - 1, which overflows at the other end.
    const int delta = (headerByte & 0x04) != 0 ? int(headerByte & 0x07) - 8 : int(headerByte & 0x07);
    return base + delta < 0 || base + delta > 31;
}

// The checks go red, green, blue, and the first overflow decides: a block whose red and green both
// overflow is T, not H. Punch-through blocks skip the first check since their bit 1 of byte 3
// means opaque, so they are never Individual.
ColorMode ModeOf(const ColorBlock& block, bool punchThrough)
{
    if (!punchThrough && (block[3] & kDiffBit) == 0)
    {
        return ColorMode::Individual;
    }
    if (Overflows(block[0]))
    {
        return ColorMode::T;
    }
    if (Overflows(block[1]))
    {
        return ColorMode::H;
    }
    if (Overflows(block[2]))
    {
        return ColorMode::Planar;
    }
    return ColorMode::Differential;
}

// Rewrites the header so that the block decodes in the mode; the rest of its bits stay random.
void ForceMode(ColorBlock& block, ColorMode mode)
{
    // Only the base is replaced and the random delta stays, so the sum lies between 16 - 4 = 12
    // and 16 + 3 = 19.
    const auto inRange = [](uint8_t byte)
    {
        return uint8_t(0x80 | (byte & 0x07));
    };                                  // base 16: never overflows
    constexpr uint8_t kOverflow = 0xF9; // base 31, delta +1
    if (mode == ColorMode::Individual)
    {
        // With the bit clear the header bytes hold pairs of 4-bit bases, for which no value is out
        // of range, so they can stay random.
        block[3] &= ~kDiffBit;
        return;
    }
    block[3] |= kDiffBit;
    // The channels before the one that overflows must be in range, or ModeOf and the decoders
    // would stop at the earlier one. For Differential none may overflow.
    block[0] = mode == ColorMode::T ? kOverflow : inRange(block[0]);
    block[1] = mode == ColorMode::H ? kOverflow : inRange(block[1]);
    block[2] = mode == ColorMode::Planar ? kOverflow : inRange(block[2]);
}

struct Format
{
    const char* name;
    GLenum glFormat;
    int blockBytes;
    bool punchThrough;
    // Takes the output, the source, the source size in bytes and two width and height pairs; this
    // test passes the full image size for both pairs.
    bool (*decode)(uint8_t*, const uint8_t*, size_t, int, int, int, int);
};

const Format kFormats[] = {
    {"RGB8_ETC2", GL_COMPRESSED_RGB8_ETC2, 8, false, &DecodeETC2RGBImage},
    {"RGB8_PUNCHTHROUGH_ALPHA1_ETC2", GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 8, true, &DecodeETC2RGBA1Image},
    {"RGBA8_ETC2_EAC", GL_COMPRESSED_RGBA8_ETC2_EAC, 16, false, &DecodeETC2RGBA8Image},
};

// 4096 random blocks, then rows of chosen ones: every colour mode (each punch-through mode with the
// opaque bit clear and set), and EAC alpha blocks with multiplier 0 and with others.
std::vector<uint8_t> MakeBlocks(const Format& format, std::mt19937& random)
{
    std::vector<uint8_t> bytes(size_t(kBlockCount) * format.blockBytes);
    for (uint8_t& byte : bytes)
    {
        // One generator call per byte, of which the low 8 bits are kept. The chosen rows are
        // filled too, so the bits that are not forced below stay random.
        byte = uint8_t(random());
    }
    // The colour block is the last 8 bytes of a block: offset 0 in the 8-byte formats, and 8 in
    // RGBA8, where the EAC alpha block comes first.
    const int colorOffset = format.blockBytes - 8;
    for (int block = kRandomBlocks; block < kBlockCount; ++block)
    {
        uint8_t* at = bytes.data() + size_t(block) * format.blockBytes;
        const int chosen = block - kRandomBlocks;
        ColorBlock color;
        std::memcpy(color.data(), at + colorOffset, 8);
        ColorMode mode = kModes[chosen % 5];
        if (format.punchThrough && mode == ColorMode::Individual)
        {
            // Punch-through has no Individual mode, so Differential takes its turns and gets twice
            // the share of the others.
            mode = ColorMode::Differential;
        }
        ForceMode(color, mode);
        // This must follow ForceMode, which has set the same bit. Clearing it here does not change
        // the mode, because punch-through blocks are classified by overflow alone. Blocks 0 to 4
        // get it clear, 5 to 9 set, and so on.
        if (format.punchThrough)
        {
            // Opaque bit set for half the blocks of each mode, clear for the others.
            color[3] = (chosen / 5) % 2 != 0 ? uint8_t(color[3] | kDiffBit) : uint8_t(color[3] & ~kDiffBit);
        }
        std::memcpy(at + colorOffset, color.data(), 8);
        // Every third block, against a mode cycle of five, so over 15 blocks the zero multiplier
        // meets each colour mode once. The low nibble, the modifier table, is kept.
        if (colorOffset != 0 && chosen % 3 == 0)
        {
            at[1] &= 0x0F; // EAC multiplier 0
        }
    }
    return bytes;
}

// One triangle covers the whole viewport without a vertex buffer: vertices 0, 1 and 2 land on (-1,
// -1), (3, -1) and (-1, 3), and the parts outside are clipped.
const char* const kVertexShader =
    "#version 300 es\n"
    "void main()\n"
    "{\n"
    "    vec2 corner = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1));\n"
    "    gl_Position = vec4(corner - 1.0, 0.0, 1.0);\n"
    "}\n";
// Fragment centres lie at half coordinates, so the cast to ivec2 truncates 5.5 to texel 5.
// texelFetch reads that texel unfiltered, which the exact comparison depends on.
const char* const kFragmentShader = "#version 300 es\n"
                                    "precision highp float;\n"
                                    "uniform highp sampler2D image;\n"
                                    "out vec4 colour;\n"
                                    "void main()\n"
                                    "{\n"
                                    "    colour = texelFetch(image, ivec2(gl_FragCoord.xy), 0);\n"
                                    "}\n";

// A failed compilation is recorded as a test failure, but the shader is still returned and the
// caller carries on. The caller owns the returned shader.
GLuint CompileShader(GLenum stage, const char* text)
{
    const GLuint shader = gGles.glCreateShader(stage);
    gGles.glShaderSource(shader, 1, &text, nullptr);
    gGles.glCompileShader(shader);
    GLint compiled = 0;
    gGles.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    EXPECT_EQ(compiled, GL_TRUE);
    return shader;
}

// Draws every texel of the bound texture into the bound framebuffer, one fragment per texel.
class TexelCopyProgram
{
public:
    TexelCopyProgram()
    {
        const GLuint vertex = CompileShader(GL_VERTEX_SHADER, kVertexShader);
        const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader);
        m_Program = gGles.glCreateProgram();
        gGles.glAttachShader(m_Program, vertex);
        gGles.glAttachShader(m_Program, fragment);
        gGles.glLinkProgram(m_Program);
        // An attached shader is only marked for deletion here and goes away together with the
        // program.
        gGles.glDeleteShader(vertex);
        gGles.glDeleteShader(fragment);
        GLint linked = 0;
        gGles.glGetProgramiv(m_Program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
    }

    // Needs the context in which the program was created to be current still.
    ~TexelCopyProgram() { gGles.glDeleteProgram(m_Program); }

    // The object owns its program, so a copy would delete the same name a second time.
    TexelCopyProgram(const TexelCopyProgram&) = delete;
    TexelCopyProgram& operator=(const TexelCopyProgram&) = delete;

    void Draw() const
    {
        gGles.glUseProgram(m_Program);
        // Sets the uniform on the program in use, hence after glUseProgram. Unit 0 is the one
        // DecodeWithMesa makes active and binds its texture to.
        gGles.glUniform1i(gGles.glGetUniformLocation(m_Program, "image"), 0);
        gGles.glDrawArrays(GL_TRIANGLES, 0, 3);
        gGles.glUseProgram(0);
    }

private:
    GLuint m_Program = 0;
};

// Mesa's decoding of the blocks as RGBA8 rows, bottom row first as the texture's first row.
std::vector<uint8_t> DecodeWithMesa(const Format& format, const std::vector<uint8_t>& blocks)
{
    GLuint texture = 0;
    GLuint target = 0;
    GLuint framebuffer = 0;
    gGles.glActiveTexture(GL_TEXTURE0);
    gGles.glGenTextures(1, &texture);
    gGles.glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects mipmaps, and with level 0 alone the texture would be
    // incomplete and not readable by the shader.
    gGles.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gGles.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gGles.glCompressedTexImage2D(GL_TEXTURE_2D, 0, format.glFormat, kWidth, kHeight, 0, GLsizei(blocks.size()),
                                 blocks.data());

    gGles.glGenTextures(1, &target);
    gGles.glBindTexture(GL_TEXTURE_2D, target);
    // RGBA8 keeps the 8-bit results as they are: the value n / 255 that the shader reads is
    // written back as n.
    gGles.glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kWidth, kHeight);
    gGles.glGenFramebuffers(1, &framebuffer);
    gGles.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gGles.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    EXPECT_EQ(gGles.glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

    // Creating the target left it bound, so the source has to be bound again, or the draw would
    // sample the texture it renders into.
    gGles.glBindTexture(GL_TEXTURE_2D, texture);
    gGles.glViewport(0, 0, kWidth, kHeight);
    // Blending, depth and scissor tests could change or drop fragments, and each texel must arrive
    // unaltered.
    gGles.glDisable(GL_BLEND);
    gGles.glDisable(GL_DEPTH_TEST);
    gGles.glDisable(GL_SCISSOR_TEST);
    // The temporary lives until the end of this statement, so its program is deleted right after
    // the draw.
    TexelCopyProgram().Draw();

    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4, 0xEE);
    gGles.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gGles.glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(gGles.glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    gGles.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gGles.glBindTexture(GL_TEXTURE_2D, 0);
    gGles.glDeleteFramebuffers(1, &framebuffer);
    gGles.glDeleteTextures(1, &target);
    gGles.glDeleteTextures(1, &texture);
    return pixels;
}

std::string DescribeBlock(const Format& format, const std::vector<uint8_t>& blocks, int block)
{
    std::string text = "block " + std::to_string(block) + ":";
    // Room for a space, two hex digits and the terminator.
    char hex[4];
    for (int i = 0; i < format.blockBytes; ++i)
    {
        std::snprintf(hex, sizeof(hex), " %02X", blocks[size_t(block) * format.blockBytes + i]);
        text += hex;
    }
    return text;
}
} // namespace

using ETC2MesaCrossCheck = GlesTest;

TEST_F(ETC2MesaCrossCheck, EveryTexelEqualsMesasDecoding)
{
    // A fixed seed gives the same blocks on every run. The generator runs on from one format to
    // the next, so reordering kFormats changes the blocks each format gets.
    std::mt19937 random(0x45544332);
    for (const Format& format : kFormats)
    {
        SCOPED_TRACE(format.name);
        const std::vector<uint8_t> blocks = MakeBlocks(format, random);

        // The random blocks reach every colour mode; the chosen ones do so by construction.
        int modeCounts[5] = {};
        for (int block = 0; block < kBlockCount; ++block)
        {
            ColorBlock color;
            std::memcpy(color.data(), &blocks[size_t(block) * format.blockBytes + format.blockBytes - 8], 8);
            ++modeCounts[int(ModeOf(color, format.punchThrough))];
        }
        for (const ColorMode mode : kModes)
        {
            if (!(format.punchThrough && mode == ColorMode::Individual))
            {
                // The chosen rows alone meet this limit: 128 blocks over five modes give each 25
                // or 26.
                EXPECT_GT(modeCounts[int(mode)], 20) << int(mode);
            }
        }

        std::vector<uint8_t> ours(size_t(kWidth) * kHeight * 4, 0xEE);
        ASSERT_TRUE(format.decode(ours.data(), blocks.data(), blocks.size(), kWidth, kHeight, kWidth, kHeight));
        const std::vector<uint8_t> mesa = DecodeWithMesa(format, blocks);

        int mismatchedBlocks = 0;
        // Stops after five bad blocks, so that a general fault does not flood the log.
        for (int block = 0; block < kBlockCount && mismatchedBlocks < 5; ++block)
        {
            const int bx = block % kBlocksPerRow;
            const int by = block / kBlocksPerRow;
            for (int row = 0; row < 4; ++row)
            {
                // Byte offset of the block's four pixels in this row. Block 65 has bx 1 and by 1,
                // so its row 0 starts at (4 * 256 + 4) * 4 = 4112, and 16 bytes cover the four
                // RGBA pixels.
                const size_t at = (size_t(by * 4 + row) * kWidth + size_t(bx) * 4) * 4;
                if (std::memcmp(&ours[at], &mesa[at], 16) != 0)
                {
                    ADD_FAILURE() << DescribeBlock(format, blocks, block) << " row " << row;
                    ++mismatchedBlocks;
                    // One report per block is enough, since it prints all of the block's bytes.
                    break;
                }
            }
        }
        EXPECT_EQ(mismatchedBlocks, 0);
    }
}
