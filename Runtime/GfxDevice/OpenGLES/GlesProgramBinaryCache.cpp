#include "Runtime/GfxDevice/OpenGLES/GlesProgramBinaryCache.h"

#include "Runtime/Core/Files/ApplicationFolders.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GlesCapsProbe.h"
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
// The most binary formats a driver may list.
constexpr int32_t kMaxProgramBinaryFormats = 64;
constexpr uint64_t kProgramCacheFormatBytes = 4;

std::string gProgramCacheFolder;
std::vector<int32_t> gProgramBinaryFormats;
uint64_t gProgramCacheFileLimit = kDefaultProgramCacheFileLimit;

// Closes the descriptor on every path out.
class ProgramCacheFd
{
public:
    explicit ProgramCacheFd(int fd)
        : m_Fd(fd)
    {
    }

    ~ProgramCacheFd()
    {
        if (m_Fd >= 0)
        {
            close(m_Fd);
        }
    }

    ProgramCacheFd(const ProgramCacheFd&) = delete;
    ProgramCacheFd& operator=(const ProgramCacheFd&) = delete;

    int Get() const { return m_Fd; }

    // Closes now; false when the close reported an error.
    bool Close()
    {
        const int fd = m_Fd;
        m_Fd = -1;
        return fd < 0 || close(fd) == 0;
    }

private:
    int m_Fd;
};

bool ReadAllProgramCacheBytes(int fd, uint8_t* bytes, size_t count)
{
    while (count > 0)
    {
        const ssize_t got = read(fd, bytes, count);
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        if (got <= 0)
        {
            return false;
        }
        bytes += got;
        count -= size_t(got);
    }
    return true;
}

bool WriteAllProgramCacheBytes(int fd, const uint8_t* bytes, size_t count)
{
    while (count > 0)
    {
        const ssize_t put = write(fd, bytes, count);
        if (put < 0 && errno == EINTR)
        {
            continue;
        }
        if (put <= 0)
        {
            return false;
        }
        bytes += put;
        count -= size_t(put);
    }
    return true;
}

std::string ProgramCacheFilePath(const std::string& vertexText, const std::string& fragmentText)
{
    return gProgramCacheFolder + GetProgramCacheFileName(vertexText, fragmentText);
}
} // namespace

bool StartProgramBinaryCache()
{
    gProgramCacheFolder.clear();
    gProgramBinaryFormats.clear();
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    static constexpr char kImmersion[] = "Immersion";
    if (FindInRendererString(kImmersion, int(sizeof(kImmersion) - 1)) >= 0 || caps.gles.isVivante)
    {
        return false;
    }
    if (gGles.glGetProgramBinary == nullptr || gGles.glProgramBinary == nullptr || gGles.glGetIntegerv == nullptr)
    {
        return false;
    }
    GLint count = 0;
    gGles.glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &count);
    if (count < 1)
    {
        return false;
    }
    // Real drivers list one or two formats; a count past the cap is not believed.
    if (count > kMaxProgramBinaryFormats)
    {
        return false;
    }
    std::vector<GLint> formats(size_t(count), 0);
    gGles.glGetIntegerv(GL_PROGRAM_BINARY_FORMATS, formats.data());

    // Without a caches folder the cache would land at the file system's root.
    const FileString caches = GetCachesFolderPath();
    if (caches.empty())
    {
        return false;
    }
    gProgramBinaryFormats.assign(formats.begin(), formats.end());
    gProgramCacheFolder = std::string(caches.c_str()) + kProgramBinaryCacheFolderName;
    if (!IsDirectoryCreated(gProgramCacheFolder.c_str()))
    {
        // A folder that cannot be made turns every load and store into a silent miss.
        CreateDirectory(gProgramCacheFolder.c_str());
    }
    return true;
}

const std::string& GetProgramBinaryCacheFolder()
{
    return gProgramCacheFolder;
}

uint64_t GetProgramCacheFileLimit()
{
    return gProgramCacheFileLimit;
}

void SetProgramCacheFileLimit(uint64_t bytes)
{
    gProgramCacheFileLimit = bytes;
}

std::string GetProgramCacheFileName(const std::string& vertexText, const std::string& fragmentText)
{
    // The vertex text's length goes first so that moving text across the stage border changes the name.
    Hash128 hash;
    const uint64_t vertexLength = vertexText.size();
    SpookyHashInto(&vertexLength, sizeof(vertexLength), hash);
    SpookyHashInto(vertexText.data(), vertexText.size(), hash);
    SpookyHashInto(fragmentText.data(), fragmentText.size(), hash);
    return std::string(Hash128ToString(hash).c_str());
}

bool ReadProgramCacheFile(const char* path, const std::vector<int32_t>& formats, uint64_t limit, uint32_t& format,
                          std::vector<uint8_t>& binary)
{
    // Non-blocking, so that a pipe put in the file's place cannot stall the open.
    ProgramCacheFd fd(open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0)
    {
        return false;
    }
    struct stat info = {};
    if (fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode))
    {
        return false;
    }
    const uint64_t size = uint64_t(info.st_size);
    if (size <= kProgramCacheFormatBytes || size > limit)
    {
        return false;
    }
    uint8_t word[kProgramCacheFormatBytes];
    if (!ReadAllProgramCacheBytes(fd.Get(), word, sizeof(word)))
    {
        return false;
    }
    uint32_t stored = 0;
    std::memcpy(&stored, word, sizeof(stored));
    if (std::find(formats.begin(), formats.end(), int32_t(stored)) == formats.end())
    {
        return false;
    }
    // The size was read before: a file that grew since is read no further, one that shrank is a miss.
    std::vector<uint8_t> bytes(size_t(size - kProgramCacheFormatBytes));
    if (!ReadAllProgramCacheBytes(fd.Get(), bytes.data(), bytes.size()))
    {
        return false;
    }
    format = stored;
    binary = std::move(bytes);
    return true;
}

bool LoadProgramFromCache(GlslGpuProgramGLES& program, const std::string& vertexText, const std::string& fragmentText,
                          ShaderChannelBindings& channels)
{
    if (gProgramCacheFolder.empty() || program.program == 0)
    {
        return false;
    }
    uint32_t format = 0;
    std::vector<uint8_t> binary;
    const std::string path = ProgramCacheFilePath(vertexText, fragmentText);
    if (!ReadProgramCacheFile(path.c_str(), gProgramBinaryFormats, gProgramCacheFileLimit, format, binary))
    {
        return false;
    }
    if (!BindGlesAttributeLocations(vertexText, channels, program.program))
    {
        return false;
    }
    gGles.glProgramBinary(program.program, GLenum(format), binary.data(), GLsizei(binary.size()));
    GLint linked = GL_FALSE;
    gGles.glGetProgramiv(program.program, GL_LINK_STATUS, &linked);
    // A refused binary leaves an error behind; the compile that follows must not see it.
    while (gGles.glGetError() != GL_NO_ERROR)
    {
    }
    return linked != GL_FALSE;
}

void StoreProgramInCache(const GlslGpuProgramGLES& program, const std::string& vertexText,
                         const std::string& fragmentText)
{
    if (gProgramCacheFolder.empty() || program.program == 0)
    {
        return;
    }
    GLint length = 0;
    gGles.glGetProgramiv(program.program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0 || uint64_t(length) + kProgramCacheFormatBytes > gProgramCacheFileLimit)
    {
        return;
    }
    std::vector<uint8_t> bytes(size_t(length) + kProgramCacheFormatBytes);
    GLenum format = 0;
    GLsizei written = 0;
    gGles.glGetProgramBinary(program.program, length, &written, &format, bytes.data() + kProgramCacheFormatBytes);
    if (written <= 0 || written > length)
    {
        while (gGles.glGetError() != GL_NO_ERROR)
        {
        }
        return;
    }
    const uint32_t word = uint32_t(format);
    std::memcpy(bytes.data(), &word, sizeof(word));
    bytes.resize(size_t(written) + kProgramCacheFormatBytes);

    // A reader never sees a half-written file: the bytes go to a fresh temporary file that then
    // replaces the old one (rename replaces a link put in its place, it does not follow it).
    const std::string path = ProgramCacheFilePath(vertexText, fragmentText);
    std::string temporary = gProgramCacheFolder + ".store-XXXXXX";
    ProgramCacheFd fd(mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.Get() < 0)
    {
        return;
    }
    const bool writtenAll = WriteAllProgramCacheBytes(fd.Get(), bytes.data(), bytes.size());
    if (!fd.Close() || !writtenAll || rename(temporary.c_str(), path.c_str()) != 0)
    {
        unlink(temporary.c_str());
    }
}
