/*
 * Supplies the shared half of the profile interface: the platform instance, the expected size that
 * only grows, and the 8-byte header codec. Platform classes use these when they save, load and
 * check a profile file.
 */
#include "files/ProfileSystem.hpp"

#include "core/CoreUtils.hpp"
#include "core/MathUtils.hpp"

namespace Velk
{

// The platform library installs its profile system at start-up.
ProfileSystem* ProfileSystem::GetInstance()
{
    return PlatformSingleton<ProfileSystem>::GetInstance();
}

namespace
{

// Byte i holds bits 8i to 8i+7 (little-endian), so 0x11223344 is written as 44 33 22 11.
void PutUInt32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetUInt32(const uint8_t* bytes)
{
    uint32_t value = 0;
    // Starting from the last byte, each shift moves the bytes already read upward, which undoes
    // PutUInt32.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

} // namespace

ProfileSystem::ProfileSystem() = default;

ProfileSystem::~ProfileSystem() = default;

std::string ProfileSystem::GetProfilePath()
{
    return std::string();
}

void ProfileSystem::SetProfileSize(int64_t bytes)
{
    if (bytes > profileSize)
        profileSize = bytes;
}

void ProfileSystem::EncodeHeader(const void* data, uint32_t size, uint8_t header[HEADER_SIZE])
{
    PutUInt32(header, Crc32(data, size));
    PutUInt32(header + 4, size);
}

void ProfileSystem::DecodeHeader(const uint8_t header[HEADER_SIZE], uint32_t& crc, uint32_t& size)
{
    crc = GetUInt32(header);
    size = GetUInt32(header + 4);
}

bool ProfileSystem::IsIntact(const uint8_t* file, size_t fileSize, bool exactLength)
{
    // A file with no data after the header counts as damaged.
    if (fileSize <= static_cast<size_t>(HEADER_SIZE))
        return false;
    const uint32_t crc = GetUInt32(file);
    // The sum is taken in 64 bits so that a claimed length near 4 GiB cannot wrap. A header
    // claiming 100 bytes expects a 108-byte file.
    const uint64_t expected = uint64_t(GetUInt32(file + 4)) + HEADER_SIZE;
    if (exactLength ? fileSize != expected : fileSize < expected)
        return false;
    // Only the claimed data is checked, so with exactLength off, bytes after it never change the
    // result.
    return Crc32(file + HEADER_SIZE, expected - HEADER_SIZE) == crc;
}

} // namespace Velk
