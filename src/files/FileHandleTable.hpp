// The table of open file handles. A handle handed out by the file system (or
// by a bundle) is the address of a record registered here, so a stale or
// foreign handle is caught before anything uses it. Records hash by address
// into 256 buckets of doubly linked chains guarded by one fast mutex.
//
// The table only links records; whoever registers a record owns it.
#pragma once

#include "core/ThreadSync.hpp"

#include <cstdint>
#include <memory>

namespace Velk
{

struct FileHandleRecord
{
    // The file's length as the system knows it: set at open, grown by
    // writes, set by truncation.
    uint64_t size = 0;
    // The current read/write offset.
    uint64_t position = 0;
    // Open flags after completion (FileOpenFlag).
    uint32_t flags = 0;
    // The platform's descriptor of the open file.
    intptr_t osHandle = -1;
    // Used by the bundles: a packed handle's private copy of its directory
    // entry and the bundle that owns it. The file system leaves them null.
    void* bundleEntry = nullptr;
    void* bundle = nullptr;
    // The bucket chain.
    FileHandleRecord* prev = nullptr;
    FileHandleRecord* next = nullptr;
};

// What callers hold: opaque to them, checked against the table on every use.
using FileHandle = FileHandleRecord*;

// Where a seek from `origin` (0 = start, 1 = position, 2 = end) lands; false
// for an unknown origin or a target beyond 64 bits.
bool CalcSeekTarget(int64_t position, int64_t size, int64_t offset, int origin, int64_t& target);

class FileHandleTable
{
public:
    static constexpr int kBucketCount = 256;

    FileHandleTable();
    FileHandleTable(const FileHandleTable&) = delete;
    FileHandleTable& operator=(const FileHandleTable&) = delete;

    // Links the record at the head of its bucket.
    void Register(FileHandleRecord* record);
    // True when exactly this address is linked in its bucket.
    bool IsValid(const void* handle) const;
    // Unlinks the record; broken links are assertion failures.
    void Unregister(FileHandleRecord* record);
    // The first record found scanning the buckets in order, or null.
    FileHandleRecord* First() const;

    // Folds the address so that records allocated close together still
    // spread over the buckets.
    static int BucketOf(const void* address);

private:
    std::unique_ptr<Mutex> lock;
    FileHandleRecord* buckets[kBucketCount] = {};
};

} // namespace Velk
