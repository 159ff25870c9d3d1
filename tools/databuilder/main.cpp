// Writes a new project's data folder: "mainData" with the project managers and the built-in
// resource files.
//
// Usage: vorla-build-data [--quiet] FOLDER
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Files/FileSystem.h"
#include "tools/databuilder/DataBuilder.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const char* folder = nullptr;
    bool quiet = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--quiet") == 0)
        {
            quiet = true;
        }
        else if (folder == nullptr)
        {
            folder = argv[i];
        }
        else
        {
            folder = nullptr;
            break;
        }
    }
    if (folder == nullptr)
    {
        std::fprintf(stderr, "usage: vorla-build-data [--quiet] FOLDER\n");
        return 2;
    }

    GetMemoryManager().InitializeCurrentThread(0);
    FileSystem::Create();
    InitializeDataBuilder();
    DataBuildReport report;
    const bool built = BuildDataFolder(folder, &report);
    if (!quiet)
    {
        for (const std::string& line : report.skipped)
        {
            std::printf("skipped: %s\n", line.c_str());
        }
    }
    if (!built)
    {
        std::fprintf(stderr, "%s: the data folder was not written\n", folder);
    }
    FileSystem::Destroy();
    GetMemoryManager().PerformMaintenance(true);
    GetMemoryManager().CleanupCurrentThread();
    return built ? 0 : 1;
}
