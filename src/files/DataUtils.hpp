// Whole-file helpers and the packing of data into text: zlib compression
// with a length prefix, and base64 in CR LF-terminated lines of 72 characters.
#pragma once

#include <string>

namespace Velk
{

// A 4-byte little-endian length of the input, then the zlib stream.
std::string Compress(const std::string& data);
// The inverse of Compress; damaged data is a panic ("Uncompress error!").
std::string Uncompress(const std::string& data);

std::string EncodeBase64(const std::string& data);
// Characters outside the alphabet (line breaks, spaces) are skipped; "="
// ends a group.
std::string DecodeBase64(const std::string& text);

// The whole content of a file of the game's file space; a file that cannot
// be opened is a panic.
std::string LoadFileToString(const std::string& path);
// Writes the text as the whole content of the file, creating or replacing it.
void SaveStringToFile(const std::string& path, const std::string& text);

std::string ZipToBase64(const std::string& data);
std::string UnzipFromBase64(const std::string& text);

} // namespace Velk
