/*
 * Keeps the set of live file handles as intrusive doubly linked chains: Register links a
 * caller-owned record at the head of the chain BucketOf picks, Unregister splices it out, and
 * IsValid compares addresses only, so a foreign pointer is never dereferenced. Each chain
 * operation holds the one fast mutex. CalcSeekTarget is the shared arithmetic for seeks by origin.
 */
#include "files/FileHandleTable.hpp"

#include "core/Failure.hpp"

namespace Velk
{

FileHandleTable::FileHandleTable() : lock(Mutex::CreateFast()) {}

int FileHandleTable::BucketOf(const void* address)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    // Example: address 0x12345678 gives k = 0x5678 ^ 0x1234 = 0x444C, and 0x4C ^ 0x44 puts it in
    // bucket 8.
    const uintptr_t k = ((a >> 16) ^ (a & ~uintptr_t(3))) & 0xFFFF;
    return static_cast<int>((k & 0xFF) ^ (k >> 8));
}

void FileHandleTable::Register(FileHandleRecord* record)
{
    VELK_ASSERT(record != nullptr);
    ScopedLock guard(lock.get());
    FileHandleRecord*& head = buckets[BucketOf(record)];
    VELK_ASSERT(head == nullptr || head->prev == nullptr);
    record->prev = nullptr;
    record->next = head;
    if (head)
        head->prev = record;
    head = record;
}

bool FileHandleTable::IsValid(const void* handle) const
{
    if (!handle)
        return false;
    ScopedLock guard(lock.get());
    for (const FileHandleRecord* record = buckets[BucketOf(handle)]; record; record = record->next)
    {
        if (record == handle)
            return true;
    }
    return false;
}

void FileHandleTable::Unregister(FileHandleRecord* record)
{
    VELK_ASSERT(record != nullptr);
    ScopedLock guard(lock.get());
    FileHandleRecord*& head = buckets[BucketOf(record)];
    // A record with no predecessor must be its bucket's head, so the head moves on instead.
    if (record->prev)
    {
        VELK_ASSERT(record->prev->next == record);
        record->prev->next = record->next;
    }
    else
    {
        VELK_ASSERT(head == record);
        head = record->next;
    }
    if (record->next)
    {
        VELK_ASSERT(record->next->prev == record);
        record->next->prev = record->prev;
    }
    record->prev = nullptr;
    record->next = nullptr;
}

FileHandleRecord* FileHandleTable::First() const
{
    ScopedLock guard(lock.get());
    for (FileHandleRecord* head : buckets)
    {
        if (head)
            return head;
    }
    return nullptr;
}

bool CalcSeekTarget(int64_t position, int64_t size, int64_t offset, int origin, int64_t& target)
{
    switch (origin)
    {
    case 0:
        // An absolute target is taken as given, even when negative.
        target = offset;
        return true;
    case 1:
        // Example: position 10 and offset -4 give 6; a sum past the int64 range returns false.
        return !__builtin_add_overflow(position, offset, &target);
    case 2:
        return !__builtin_add_overflow(size, offset, &target);
    default:
        return false;
    }
}

} // namespace Velk
