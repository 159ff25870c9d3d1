// Program binary cache files of arbitrary bytes and length read through the cache's load path, with
// a stub in place of the driver's binary call; no GL. The first two bytes pick the size cap. A hit
// needs 5 bytes up to the cap and a listed format word, and hands the driver exactly the rest.
#include "Runtime/GfxDevice/OpenGLES/GlesFunctionTable.h"
#include "Runtime/GfxDevice/OpenGLES/GlesProgramBinaryCache.h"
#include "fuzz/FuzzInput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const std::vector<int32_t> kProgramCacheFuzzFormats = {0x8741, 0x0, 0x7FFFFFFF};

size_t gProgramCacheFuzzDriverBytes = 0;

void GL_APIENTRY ProgramCacheFuzzBinary(GLuint, GLenum, const void*, GLsizei length)
{
    gProgramCacheFuzzDriverBytes = size_t(length);
}

// The cache reads a real file, so every input is written to one: in shared memory where there is
// some, so that the run does no disk I/O per input. It is removed when the run ends.
const std::string& ProgramCacheFuzzPath()
{
    static const std::string path = []
    {
        struct stat info = {};
        std::string pattern = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
        pattern += "/vorla-program-cache-fuzz-XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd >= 0)
        {
            close(fd);
        }
        return pattern;
    }();
    return path;
}

void RemoveProgramCacheFuzzFile()
{
    std::remove(ProgramCacheFuzzPath().c_str());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ProgramCacheFuzzPath();
    std::atexit(&RemoveProgramCacheFuzzFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const uint64_t limit = input.Read(2);
    size_t count = 0;
    const uint8_t* file = input.Rest(count);
    const std::string& path = ProgramCacheFuzzPath();
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
    {
        return 0;
    }
    const bool wrote = std::fwrite(file, 1, count, out) == count;
    if (std::fclose(out) != 0 || !wrote)
    {
        return 0;
    }

    uint32_t format = 0;
    std::vector<uint8_t> binary;
    const bool hit = ReadProgramCacheFile(path.c_str(), kProgramCacheFuzzFormats, limit, format, binary);
    uint32_t word = 0;
    if (count >= 4)
    {
        std::memcpy(&word, file, 4);
    }
    bool listed = false;
    for (int32_t known : kProgramCacheFuzzFormats)
    {
        listed = listed || uint32_t(known) == word;
    }
    const bool expected = count >= 5 && count <= limit && listed;
    if (hit != expected)
    {
        __builtin_trap();
    }
    if (!hit)
    {
        return 0;
    }
    gGles.glProgramBinary = ProgramCacheFuzzBinary;
    gGles.glProgramBinary(1, GLenum(format), binary.data(), GLsizei(binary.size()));
    if (format != word || gProgramCacheFuzzDriverBytes != count - 4 || binary.size() > limit ||
        std::memcmp(binary.data(), file + 4, binary.size()) != 0)
    {
        __builtin_trap();
    }
    return 0;
}
