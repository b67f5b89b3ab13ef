// Player profiles: one blob of game data per installed product, kept in the
// user's data folder. The file starts with a CRC-32 and the length of the
// data, so that a damaged file is told apart from a good one; scripts write
// their data into a stream and hand it over to be saved, and get it back the
// same way.
//
// This class is the interface and the file format; the platform class, chosen
// at build time, finds the data folder and moves the bytes. Every operation
// returns a ProfileResult (files/FileConstants.hpp) and keeps it as the last
// error. Used from the main thread only.
#pragma once

#include "files/FileConstants.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Velk
{

class Stream;

class ProfileSystem
{
public:
    // Bytes before the data: the CRC-32 of the data, then its length, both
    // little-endian.
    static constexpr int HEADER_SIZE = 8;
    // What a profile is expected to need before anything says otherwise.
    static constexpr int64_t DEFAULT_PROFILE_SIZE = 131072;
    // Profile files up to this size are read whatever the expected size; a
    // game with larger profiles says so with SetProfileSize first.
    static constexpr int64_t MAX_PROFILE_SIZE = 16 << 20;

    static ProfileSystem* GetInstance();

    ProfileSystem(const ProfileSystem&) = delete;
    ProfileSystem& operator=(const ProfileSystem&) = delete;

    // Computes the profile file's path and keeps it; empty here.
    virtual std::string GetProfilePath();
    // Whether the stored profile is whole: PROFILE_OK, PROFILE_NODATA,
    // PROFILE_CORRUPTED or PROFILE_NOACCESS. Bytes after the data are
    // tolerated here.
    virtual int CheckData() = 0;
    // PROFILE_NOBLOCKS when there is less room than the expected profile size.
    virtual int CheckFreeSpace() = 0;
    // Deletes the file at the path last computed (nothing before the first
    // computation).
    virtual void DeleteProfile() = 0;
    // Replaces the stream's content with the stored data and rewinds it. The
    // file must be exactly header and data; a damaged one leaves the stream
    // empty (PROFILE_CORRUPTED), a missing one leaves it as it was
    // (PROFILE_NODATA).
    virtual int LoadProfile(Stream& stream) = 0;
    // Stores the whole content of the stream, which must not be empty (an
    // assertion failure otherwise). Either the new profile is stored
    // completely or the previous one stays as it was (PROFILE_NOACCESS).
    virtual int SaveProfile(Stream& stream) = 0;
    virtual ~ProfileSystem();

    // The expected size only grows: the larger of the current size and bytes.
    void SetProfileSize(int64_t bytes);
    int64_t GetProfileSize() const { return profileSize; }
    // The largest profile file that is read (the expected size, at least
    // MAX_PROFILE_SIZE): a file whose header claims more is damaged and is
    // never read into memory.
    int64_t GetProfileSizeLimit() const
    {
        return profileSize > MAX_PROFILE_SIZE ? profileSize : MAX_PROFILE_SIZE;
    }
    int GetLastError() const { return lastError; }

    // The header of a profile holding size bytes of data.
    static void EncodeHeader(const void* data, uint32_t size, uint8_t header[HEADER_SIZE]);
    // The CRC and the data length a header gives.
    static void DecodeHeader(const uint8_t header[HEADER_SIZE], uint32_t& crc, uint32_t& size);
    // Whether file (a whole profile file as read) holds data that matches its
    // CRC. With exactLength the file must end right after the data, otherwise
    // it may go on.
    static bool IsIntact(const uint8_t* file, size_t fileSize, bool exactLength);

protected:
    ProfileSystem();

    // Keeps the result as the last error and returns it.
    int Result(int code)
    {
        lastError = code;
        return code;
    }

private:
    int lastError = PROFILE_OK;
    int64_t profileSize = DEFAULT_PROFILE_SIZE;
};

} // namespace Velk
