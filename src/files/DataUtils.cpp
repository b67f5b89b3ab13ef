/*
 * Provides zlib compression behind a four-byte little-endian length prefix and base64 encoding in
 * 72-character CRLF lines. Whole files are loaded and saved through FileStream. Two pipelines
 * chain these steps: compress then encode, and decode then uncompress. Uncompress trusts the
 * prefix only within a ratio bound and grows its output only as inflation really proceeds. Every
 * compression or decompression failure is a panic.
 */
#include "files/DataUtils.hpp"

#include "core/Failure.hpp"
#include "files/FileConstants.hpp"
#include "files/FileStream.hpp"

#include <algorithm>
#include <cstdint>
#include <zlib.h>

namespace Velk
{

namespace
{

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// 72 characters hold 18 groups made from 3 input bytes each, so a full line encodes 54 bytes.
constexpr size_t kLineLength = 72;
// Inflating takes and gives at most this much at a time.
constexpr size_t kStep = 1 << 20;
// The smallest output size that Uncompress starts with or grows to.
constexpr size_t kFirstOutput = 4096;

int DecodeDigit(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    // Anything outside the alphabet, line breaks included, gives -1, and the decoder skips it.
    return -1;
}

} // namespace

std::string Compress(const std::string& data)
{
    // The length prefix holds only 32 bits, so a larger input cannot be described.
    if (data.size() > UINT32_MAX)
        VELK_PANIC("Compress error!");
    uLongf bound = compressBound(static_cast<uLong>(data.size()));
    std::string result(4 + bound, '\0');
    const uint32_t length = static_cast<uint32_t>(data.size());
    // Least significant byte first: a length of 0x01020304 is stored as the bytes 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        result[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    int status = compress2(reinterpret_cast<Bytef*>(&result[4]), &bound,
                           reinterpret_cast<const Bytef*>(data.data()),
                           static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION);
    if (status != Z_OK)
        VELK_PANIC("Compress error!");
    // compress2 has left the real compressed size in bound, so this trims the worst-case
    // allocation.
    result.resize(4 + bound);
    return result;
}

std::string Uncompress(const std::string& data)
{
    if (data.size() < 4)
        VELK_PANIC("Uncompress error!");
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= uint32_t(static_cast<unsigned char>(data[i])) << (8 * i);
    // Deflate never expands data by more than about 1032:1; a larger claim is
    // damage, refused before anything is allocated for it.
    const uint64_t compressed = data.size() - 4;
    // Example: 10 compressed bytes allow a claim of at most 10*1032+64 = 10384 bytes.
    if (length > compressed * 1032 + 64)
        VELK_PANIC("Uncompress error!");

    // The output grows only as fast as the stream really inflates, so a
    // damaged stream that claims a large size is found before its size is
    // allocated.
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK)
        VELK_PANIC("Uncompress error!");
    std::string result;
    // The first allocation is the claim, capped at the larger of four times the input and 4096
    // bytes: 10000 compressed bytes that claim 1 MB start with 40000 bytes.
    result.resize(std::min<size_t>(length, std::max<size_t>(kFirstOutput, compressed * 4)));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + 4));
    int status = Z_OK;
    size_t produced = 0;
    uint64_t left = compressed;
    while (status == Z_OK)
    {
        if (stream.avail_in == 0 && left > 0)
        {
            // Input is handed to zlib in pieces of at most kStep because avail_in is a uInt; left
            // counts what has not been handed over yet.
            stream.avail_in = uInt(std::min<uint64_t>(left, kStep));
            left -= stream.avail_in;
        }
        if (produced == result.size())
        {
            // One byte past the claim shows a stream that is longer than it says.
            if (produced > length)
                break;
            // Doubles each time but never beyond one byte past the claim: with a claim of 5000 and
            // 4096 produced, the buffer grows to 5001.
            result.resize(
                std::min<size_t>(std::max<size_t>(produced * 2, kFirstOutput), size_t(length) + 1));
        }
        const size_t room = std::min<size_t>(result.size() - produced, kStep);
        stream.next_out = reinterpret_cast<Bytef*>(&result[produced]);
        stream.avail_out = uInt(room);
        status = inflate(&stream, Z_NO_FLUSH);
        // room minus what is left of avail_out is what this inflate call wrote.
        produced += room - stream.avail_out;
        // Out of input for now: the next piece follows.
        if (status == Z_BUF_ERROR && stream.avail_in == 0 && left > 0)
            status = Z_OK;
    }
    // The zlib state is freed on every way out of the loop, before the result is judged.
    inflateEnd(&stream);
    // A stream that ends early, runs on or inflates to another size than its
    // prefix says is damaged.
    if (status != Z_STREAM_END || produced != length)
        VELK_PANIC("Uncompress error!");
    // Drops the spare size that the growth steps added.
    result.resize(produced);
    return result;
}

std::string EncodeBase64(const std::string& data)
{
    std::string result;
    // Four characters per three bytes, plus a CRLF per 54 input bytes, plus slack for padding and
    // the last line.
    result.reserve(data.size() * 4 / 3 + data.size() / 54 * 2 + 8);
    size_t lineUsed = 0;
    auto put = [&](char c)
    {
        result.push_back(c);
        // A full line gets its CRLF at once, so the output ends with exactly one CRLF whether or
        // not the last line is full, and an empty input gives an empty string.
        if (++lineUsed == kLineLength)
        {
            result += "\r\n";
            lineUsed = 0;
        }
    };
    size_t i = 0;
    for (; i + 3 <= data.size(); i += 3)
    {
        // Three bytes make a 24-bit group, which splits into four 6-bit indices, high bits first.
        uint32_t group = uint32_t(static_cast<unsigned char>(data[i])) << 16 |
                         uint32_t(static_cast<unsigned char>(data[i + 1])) << 8 |
                         static_cast<unsigned char>(data[i + 2]);
        put(kAlphabet[group >> 18]);
        put(kAlphabet[(group >> 12) & 63]);
        put(kAlphabet[(group >> 6) & 63]);
        put(kAlphabet[group & 63]);
    }
    const size_t rest = data.size() - i;
    if (rest > 0)
    {
        uint32_t group = uint32_t(static_cast<unsigned char>(data[i])) << 16;
        if (rest == 2)
            group |= uint32_t(static_cast<unsigned char>(data[i + 1])) << 8;
        put(kAlphabet[group >> 18]);
        put(kAlphabet[(group >> 12) & 63]);
        // One leftover byte yields two digits and two '='; two leftover bytes yield three digits
        // and one '='.
        put(rest == 2 ? kAlphabet[(group >> 6) & 63] : '=');
        put('=');
    }
    if (lineUsed > 0)
        result += "\r\n";
    return result;
}

std::string DecodeBase64(const std::string& text)
{
    std::string result;
    result.reserve(text.size() * 3 / 4);
    uint32_t group = 0;
    int digits = 0;
    auto flush = [&]
    {
        // A partial group carries digits * 6 bits: whole bytes only.
        if (digits >= 2)
            result.push_back(static_cast<char>((group >> 16) & 0xFF));
        if (digits >= 3)
            result.push_back(static_cast<char>((group >> 8) & 0xFF));
        if (digits == 4)
            result.push_back(static_cast<char>(group & 0xFF));
        group = 0;
        digits = 0;
    };
    for (unsigned char c : text)
    {
        if (c == '=')
        {
            // Padding shifts a partial group to full 24-bit alignment, so flush takes its bytes
            // from the top; a second '=' finds no digits and adds nothing.
            group <<= 6 * (4 - digits);
            flush();
            continue;
        }
        int value = DecodeDigit(c);
        // Line breaks and every other foreign character are skipped, so malformed text never
        // fails, it only decodes to fewer bytes.
        if (value < 0)
            continue;
        group = (group << 6) | static_cast<uint32_t>(value);
        if (++digits == 4)
            flush();
    }
    // Text without padding still yields its whole bytes.
    if (digits > 0)
    {
        group <<= 6 * (4 - digits);
        flush();
    }
    return result;
}

std::string LoadFileToString(const std::string& path)
{
    FileStream stream(path, FILE_OPEN_READ);
    // The string is sized from the size the stream reports; the read count then trims it if fewer
    // bytes arrived.
    std::string text(static_cast<size_t>(stream.GetSize()), '\0');
    // An empty file skips the read entirely.
    const int read = text.empty() ? 0 : stream.Read(text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(read));
    return text;
}

void SaveStringToFile(const std::string& path, const std::string& text)
{
    FileStream stream(path, FILE_OPEN_WRITE | FILE_CREATE_ALWAYS);
    // FILE_CREATE_ALWAYS replaces an existing file at path.
    stream.Write(text.data(), static_cast<int>(text.size()));
}

std::string ZipToBase64(const std::string& data)
{
    // The compressed data carries its own length prefix, so UnzipFromBase64 needs no separate
    // size.
    return EncodeBase64(Compress(data));
}

std::string UnzipFromBase64(const std::string& text)
{
    return Uncompress(DecodeBase64(text));
}

} // namespace Velk
