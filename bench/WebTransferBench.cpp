// A 64 MiB body from the loopback server through the platform transfer with the per-frame pump of
// the libcurl connections, against curl_easy_perform writing the same body into one preallocated
// buffer.
#include "Platform/Http/VorlaWWWConnectionDelegate.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Testing/LoopbackHttpServer.h"
#include "Runtime/Web/WWW.h"
#include "Runtime/Web/WebStream.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr size_t kBodySize = size_t(64) << 20;

LoopbackHttpServer& Server()
{
    static LoopbackHttpServer* server = []
    {
        auto* made = new LoopbackHttpServer;
        LoopbackHttpServer::Route route;
        route.body.resize(kBodySize);
        for (size_t i = 0; i < kBodySize; ++i)
        {
            route.body[i] = static_cast<char>((i * 2654435761u) >> 24);
        }
        made->Serve("/body", std::move(route));
        return made;
    }();
    return *server;
}

void BM_PlatformTransferWithFramePump(benchmark::State& state)
{
    const std::string url = Server().URL("/body");
    VorlaWWWConnectionDelegate connections;
    SetHttpConnectionProvider(&connections);
    for (auto _ : state)
    {
        WWW* www = CreateWWW(url.c_str(), nullptr, -1, {}, false, Hash128(), 0);
        // One pump per frame; a frame with no other work waits up to a millisecond for data.
        while (!www->IsDone())
        {
            connections.Pump(1);
            UpdateAllWebStreams();
        }
        if (www->GetError() != nullptr || www->GetSize() != kBodySize)
        {
            state.SkipWithError("the transfer failed");
        }
        benchmark::DoNotOptimize(www->GetData());
        www->Release();
    }
    SetHttpConnectionProvider(nullptr);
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

void BM_CurlEasyPerformIntoOneBuffer(benchmark::State& state)
{
    const std::string url = Server().URL("/body");
    PreallocatedBody body;
    body.bytes.resize(kBodySize);
    for (auto _ : state)
    {
        body.size = 0;
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "127.0.0.1");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteIntoBuffer);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        if (curl_easy_perform(easy) != CURLE_OK || body.size != kBodySize)
        {
            state.SkipWithError("the transfer failed");
        }
        curl_easy_cleanup(easy);
        benchmark::DoNotOptimize(body.bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
}

BENCHMARK(BM_PlatformTransferWithFramePump)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlEasyPerformIntoOneBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().InitializeCurrentThread(0);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    curl_global_cleanup();
    GetMemoryManager().PerformMaintenance(true);
    GetMemoryManager().CleanupCurrentThread();
    return 0;
}
