// The memory manager against glibc's malloc and mimalloc (when the build
// found it), in one run:
// - replay: the allocation trace of the demo loading and running 600 frames
//   (demo-trace.gz beside this file; record a new one with
//   VELK_MEMORY_TRACE and compact-trace.py);
// - churn: small objects of 16 to 256 bytes, random sizes and frees from a
//   fixed seed.
// Each on one thread and on two (each thread its own copy of the work).
// Every case runs in a child process of its own, so that the peak of
// resident memory is that case's; the manager also reports the pages it
// committed. Prints operations per second (of the wall clock, and of the
// processor time, steadier when the machine is busy), the peak, and the
// ratios, each the median of several rounds.
#include "core/MemoryManager.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#ifdef VELK_MIMALLOC_LIBRARY
#include <dlfcn.h>
#endif

namespace
{

struct Allocator
{
    const char* name;
    void* (*allocate)(size_t);
    void (*release)(void*);
    void* (*resize)(void*, size_t);
};

std::vector<Allocator> allocators = {
    // The path of the global operators.
    {"velk", [](size_t size) { return Velk::MemoryManager::AllocateQuick(size); },
     [](void* pointer) { Velk::MemoryManager::DeallocateQuick(pointer); },
     [](void* pointer, size_t size) { return Velk::MemoryManager::TryReallocate(pointer, size); }},
    {"glibc", std::malloc, std::free, std::realloc},
};

// mimalloc, opened so that its malloc and free replace nobody's.
void AddMimalloc()
{
#ifdef VELK_MIMALLOC_LIBRARY
    void* library = dlopen(VELK_MIMALLOC_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return;
    Allocator mimalloc{"mimalloc",
                       reinterpret_cast<void* (*)(size_t)>(dlsym(library, "mi_malloc")),
                       reinterpret_cast<void (*)(void*)>(dlsym(library, "mi_free")),
                       reinterpret_cast<void* (*)(void*, size_t)>(dlsym(library, "mi_realloc"))};
    if (mimalloc.allocate && mimalloc.release && mimalloc.resize)
        allocators.push_back(mimalloc);
#endif
}

// --- The trace -------------------------------------------------------------------

enum class Op : uint8_t
{
    Allocate,
    Release,
    Resize,
};

struct Event
{
    Op op;
    uint32_t id;   // Allocate: the new block's number; else the block's
    uint32_t size; // Allocate, Resize
};

struct Trace
{
    std::vector<Event> events;
    uint32_t blocks = 0;
};

// The compact form: "VTRACE1\n", then per event a varint of
// (value << 2 | kind): kind 0 allocates `value` bytes as the next block,
// 1 frees block (next - 1 - value), 2 resizes that block to the size in the
// varint that follows.
bool LoadTrace(const std::string& path, Trace& trace)
{
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    int got;
    while ((got = gzread(file, chunk, sizeof chunk)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    gzclose(file);
    const std::string magic = "VTRACE1\n";
    if (bytes.size() < magic.size() || std::memcmp(bytes.data(), magic.data(), magic.size()))
        return false;
    size_t at = magic.size();
    const auto varint = [&]
    {
        uint64_t value = 0;
        for (int shift = 0; at < bytes.size(); shift += 7)
        {
            const uint8_t byte = bytes[at++];
            value |= uint64_t(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                break;
        }
        return value;
    };
    while (at < bytes.size())
    {
        const uint64_t word = varint();
        const uint32_t value = uint32_t(word >> 2);
        switch (word & 3)
        {
        case 0:
            trace.events.push_back({Op::Allocate, trace.blocks++, value});
            break;
        case 1:
            trace.events.push_back({Op::Release, trace.blocks - 1 - value, 0});
            break;
        case 2:
            trace.events.push_back({Op::Resize, trace.blocks - 1 - value, uint32_t(varint())});
            break;
        default:
            return false;
        }
    }
    return true;
}

uint64_t ReplayOnce(const Allocator& allocator, const Trace& trace);

// The trace is short: it runs this many times over for a measurable time.
constexpr int REPLAY_ROUNDS = 20;

uint64_t Replay(const Allocator& allocator, const Trace& trace)
{
    uint64_t operations = 0;
    for (int round = 0; round < REPLAY_ROUNDS; ++round)
        operations += ReplayOnce(allocator, trace);
    return operations;
}

uint64_t ReplayOnce(const Allocator& allocator, const Trace& trace)
{
    std::vector<void*> blocks(trace.blocks, nullptr);
    for (const Event& event : trace.events)
    {
        void*& block = blocks[event.id];
        switch (event.op)
        {
        case Op::Allocate:
            block = allocator.allocate(event.size);
            if (block)
                *static_cast<volatile uint8_t*>(block) = 1;
            break;
        case Op::Release:
            allocator.release(block);
            block = nullptr;
            break;
        case Op::Resize:
            block = allocator.resize(block, event.size);
            break;
        }
    }
    for (void* block : blocks)
        if (block)
            allocator.release(block);
    return trace.events.size();
}

// --- Churn -----------------------------------------------------------------------

constexpr int CHURN_SLOTS = 8192;
constexpr int CHURN_OPERATIONS = 4000000;

uint64_t Churn(const Allocator& allocator, uint32_t seed)
{
    std::vector<void*> slots(CHURN_SLOTS, nullptr);
    uint32_t random = seed;
    uint64_t operations = 0;
    for (int i = 0; i < CHURN_OPERATIONS; ++i)
    {
        random ^= random << 13;
        random ^= random >> 17;
        random ^= random << 5;
        void*& slot = slots[random % CHURN_SLOTS];
        if (slot)
        {
            allocator.release(slot);
            slot = nullptr;
        }
        else
        {
            const size_t size = 16 + (random >> 16) % 241;
            slot = allocator.allocate(size);
            static_cast<volatile uint8_t*>(slot)[size - 1] = 1;
        }
        ++operations;
    }
    for (void* slot : slots)
        if (slot)
            allocator.release(slot);
    return operations;
}

// --- Cases, each in a child process ----------------------------------------------

long ReadStatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

// The process's processor time, every thread's.
double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct Result
{
    double operationsPerSecond;
    double operationsPerCpuSecond; // steadier than the wall clock on a busy machine
    double peakMib;
    double committedMib; // the manager's own figure, 0 for the others
};

template <typename Work>
Result RunCase(const Allocator& allocator, int threads, Work work)
{
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0)
    {
        close(channel[0]);
        // The peak starts from here.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long startKb = ReadStatusKb("VmRSS:");
        const size_t committedBefore = Velk::MemoryManager::GetCommittedSize();
        const double cpuStart = CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        std::vector<uint64_t> counts(size_t(threads), 0);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] { counts[size_t(t)] = work(allocator, uint32_t(t)); });
        for (std::thread& worker : workers)
            worker.join();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        uint64_t total = 0;
        for (uint64_t count : counts)
            total += count;
        Result result{double(total) / seconds, double(total) / (CpuSeconds() - cpuStart),
                      double(ReadStatusKb("VmHWM:") - startKb) / 1024.0, 0.0};
        if (std::strcmp(allocator.name, "velk") == 0)
            result.committedMib =
                double(Velk::MemoryManager::GetPeakCommittedSize() - committedBefore) / 1048576.0;
        if (write(channel[1], &result, sizeof result) != sizeof result)
            _exit(1);
        _exit(0);
    }
    close(channel[1]);
    Result result{};
    if (read(channel[0], &result, sizeof result) != sizeof result)
        std::fprintf(stderr, "memory_bench: a case failed\n");
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return result;
}

} // namespace

// Each figure of its own: the median over the rounds.
Result Median(std::vector<Result>& runs)
{
    auto median = [&](double Result::*field)
    {
        std::vector<double> values;
        for (const Result& run : runs)
            values.push_back(run.*field);
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    return {median(&Result::operationsPerSecond), median(&Result::operationsPerCpuSecond),
            median(&Result::peakMib), median(&Result::committedMib)};
}

int main(int argc, char** argv)
{
    std::string tracePath = argc > 1 ? argv[1] : VELK_MEMORY_TRACE_FILE;
    // Rounds of every case (MEMORY_BENCH_ROUNDS, default 5): the figures
    // printed are the medians, as one run of a case is short and the
    // machine's pace varies from one to the next.
    const char* roundsSetting = std::getenv("MEMORY_BENCH_ROUNDS");
    const int roundCount = std::max(1, roundsSetting ? std::atoi(roundsSetting) : 5);
    // One case alone (MEMORY_BENCH_CASE: replay-1, replay-2, churn-1 or
    // churn-2), for a profiler.
    const char* only = std::getenv("MEMORY_BENCH_CASE");
    Trace trace;
    const bool haveTrace = LoadTrace(tracePath, trace);
    if (!haveTrace)
        std::fprintf(stderr, "memory_bench: no trace at %s; replay skipped\n", tracePath.c_str());
    else
        std::printf("trace: %zu events, %u blocks; %d rounds, medians\n", trace.events.size(),
                    trace.blocks, roundCount);
    AddMimalloc();
    if (allocators.size() < 3)
        std::printf("mimalloc was not found: compared with glibc only\n");

    std::printf("%-7s %-2s %-9s %9s %9s %9s %9s %9s %9s %9s\n", "case", "th", "allocator",
                "Mops/s", "Mops/cpu", "peak MiB", "committed", "vs glibc", "vs mimal", "cpu/glibc");
    for (int workload = haveTrace ? 0 : 1; workload < 2; ++workload)
        for (int threads : {1, 2})
        {
            const std::string label = std::string(workload ? "churn" : "replay") + "-" +
                                      std::to_string(threads);
            if (only && label != only)
                continue;
            // The allocators take turns within each round, so that a slow
            // moment of the machine falls on all of them alike.
            std::vector<std::vector<Result>> rounds(allocators.size());
            for (int round = 0; round < roundCount; ++round)
                for (size_t i = 0; i < allocators.size(); ++i)
                    rounds[i].push_back(
                        workload == 0
                            ? RunCase(allocators[i], threads,
                                      [&](const Allocator& a, uint32_t) { return Replay(a, trace); })
                            : RunCase(allocators[i], threads, [](const Allocator& a, uint32_t t)
                                      { return Churn(a, 2463534242u + t * 7919u); }));
            std::vector<Result> results;
            for (std::vector<Result>& runs : rounds)
                results.push_back(Median(runs));
            for (size_t i = 0; i < results.size(); ++i)
            {
                const Result& r = results[i];
                std::printf("%-7s %-2d %-9s %9.2f %9.2f %9.2f %9.2f %9.2f",
                            workload ? "churn" : "replay", threads, allocators[i].name,
                            r.operationsPerSecond / 1e6, r.operationsPerCpuSecond / 1e6,
                            r.peakMib, r.committedMib,
                            r.operationsPerSecond / results[1].operationsPerSecond);
                if (results.size() > 2)
                    std::printf(" %9.2f", r.operationsPerSecond / results[2].operationsPerSecond);
                else
                    std::printf(" %9s", "-");
                std::printf(" %9.2f\n",
                            r.operationsPerCpuSecond / results[1].operationsPerCpuSecond);
            }
        }
    return 0;
}
