#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace terrak_geo_core::detail {

// The file's size from its metadata, or the operating system's message.
std::expected<std::uint64_t, std::string> file_size(const std::filesystem::path& path);
// The whole file, or the operating system's message. Reading stops one byte past `limit`, so a
// file that grows, or a device without end, is never read without bound.
std::expected<std::vector<std::uint8_t>, std::string> read_file(const std::filesystem::path& path,
                                                                std::uint64_t limit = UINT64_MAX - 1);

}  // namespace terrak_geo_core::detail
