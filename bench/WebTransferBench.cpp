// A 64 MiB body from the loopback server through the platform transfer with the per-frame pump of
// the libcurl connections, against curl_easy_perform writing the same body into one preallocated
// buffer; both over plain HTTP and over the TLS listener with its test authority. Each also reports
// "extra_memory_per_body": the process's resident memory at its highest during its runs less what it
// was once both servers held their bodies, over the body's size (the receive buffers are mapped pages,
// which the heap counters would not see). The peer runs first: the platform transfer keeps one spare
// receive mapping resident after its first transfer, and that counts against it, not the peer.
#include "Platform/Http/VorlaWWWConnectionDelegate.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Testing/LoopbackHttpServer.h"
#include "Runtime/Web/WWW.h"
#include "Runtime/Web/WebStream.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr size_t kBodySize = size_t(64) << 20;

LoopbackHttpServer::Route BodyRoute()
{
    LoopbackHttpServer::Route route;
    route.body.resize(kBodySize);
    for (size_t i = 0; i < kBodySize; ++i)
    {
        route.body[i] = static_cast<char>((i * 2654435761u) >> 24);
    }
    return route;
}

LoopbackHttpServer& Server()
{
    static LoopbackHttpServer* server = []
    {
        auto* made = new LoopbackHttpServer;
        made->Serve("/body", BodyRoute());
        return made;
    }();
    return *server;
}

// Its files stay in a temporary folder for the run.
LoopbackHttpsServer& TlsServer()
{
    static LoopbackHttpsServer* server = []
    {
        char pattern[] = "/tmp/vorla-tls-bench-XXXXXX";
        const char* folder = mkdtemp(pattern);
        auto* made = new LoopbackHttpsServer(folder != nullptr ? folder : "/tmp");
        made->Serve("/body", BodyRoute());
        return made;
    }();
    return *server;
}

size_t ResidentBytes()
{
    FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long total = 0;
    unsigned long resident = 0;
    if (statm == nullptr)
    {
        return 0;
    }
    const int read = std::fscanf(statm, "%lu %lu", &total, &resident);
    std::fclose(statm);
    return read == 2 ? size_t(resident) * size_t(sysconf(_SC_PAGESIZE)) : 0;
}

size_t g_BaselineResidentBytes = 0;

void ReportExtraMemory(benchmark::State& state, size_t peak)
{
    const size_t before = g_BaselineResidentBytes;
    state.counters["extra_memory_per_body"] = double(peak > before ? peak - before : 0) / double(kBodySize);
}

void PlatformTransferWithFramePump(benchmark::State& state, const std::string& url, const std::string& authority)
{
    VorlaWWWConnectionDelegate connections;
    connections.SetCertificateAuthorityFile(authority.c_str());
    SetHttpConnectionProvider(&connections);
    size_t peak = 0;
    for (auto _ : state)
    {
        WWW* www = CreateWWW(url.c_str(), nullptr, -1, {}, false, Hash128(), 0);
        // One pump per frame; a frame with no other work waits up to a millisecond for data.
        for (unsigned frame = 0; !www->IsDone(); ++frame)
        {
            connections.Pump(1);
            UpdateAllWebStreams();
            if (frame % 64 == 0)
            {
                peak = std::max(peak, ResidentBytes());
            }
        }
        peak = std::max(peak, ResidentBytes());
        if (www->GetError() != nullptr || www->GetSize() != kBodySize)
        {
            state.SkipWithError("the transfer failed");
        }
        benchmark::DoNotOptimize(www->GetData());
        www->Release();
    }
    SetHttpConnectionProvider(nullptr);
    ReportExtraMemory(state, peak);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
}

struct PreallocatedBody
{
    std::vector<char> bytes;
    size_t size = 0;
};

size_t WriteIntoBuffer(char* data, size_t size, size_t count, void* userData)
{
    auto* body = static_cast<PreallocatedBody*>(userData);
    const size_t length = size * count;
    if (length > body->bytes.size() - body->size)
    {
        return 0;
    }
    std::memcpy(body->bytes.data() + body->size, data, length);
    body->size += length;
    return length;
}

void CurlEasyPerformIntoOneBuffer(benchmark::State& state, const std::string& url, const std::string& authority)
{
    PreallocatedBody body;
    body.bytes.resize(kBodySize);
    size_t peak = 0;
    for (auto _ : state)
    {
        body.size = 0;
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "127.0.0.1");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteIntoBuffer);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        if (!authority.empty())
        {
            curl_easy_setopt(easy, CURLOPT_CAINFO, authority.c_str());
        }
        if (curl_easy_perform(easy) != CURLE_OK || body.size != kBodySize)
        {
            state.SkipWithError("the transfer failed");
        }
        peak = std::max(peak, ResidentBytes());
        curl_easy_cleanup(easy);
        benchmark::DoNotOptimize(body.bytes.data());
    }
    ReportExtraMemory(state, peak);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
}

void BM_PlatformTransferWithFramePump(benchmark::State& state)
{
    PlatformTransferWithFramePump(state, Server().URL("/body"), "");
}

void BM_CurlEasyPerformIntoOneBuffer(benchmark::State& state)
{
    CurlEasyPerformIntoOneBuffer(state, Server().URL("/body"), "");
}

void BM_PlatformTransferOverTlsWithFramePump(benchmark::State& state)
{
    PlatformTransferWithFramePump(state, TlsServer().URL("/body"), TlsServer().GetAuthorityFile());
}

void BM_CurlEasyPerformOverTlsIntoOneBuffer(benchmark::State& state)
{
    CurlEasyPerformIntoOneBuffer(state, TlsServer().URL("/body"), TlsServer().GetAuthorityFile());
}

BENCHMARK(BM_CurlEasyPerformIntoOneBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlEasyPerformOverTlsIntoOneBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlatformTransferWithFramePump)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlatformTransferOverTlsWithFramePump)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().InitializeCurrentThread(0);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    Server();
    TlsServer();
    g_BaselineResidentBytes = ResidentBytes();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    curl_global_cleanup();
    GetMemoryManager().PerformMaintenance(true);
    GetMemoryManager().CleanupCurrentThread();
    return 0;
}
