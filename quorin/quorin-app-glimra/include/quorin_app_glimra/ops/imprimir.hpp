#pragma once
// Printing the sheet: the page rendered off screen on a GPU stack of its own at 2.5 times its
// size, read back, encoded as PNG, written to "quorin-hoja.png" in the temporary folder and
// handed to the desktop's viewer. `imprimir_hoja` runs these steps in order, on any thread, once
// the page's view is built (on the thread that owns the model).
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "glimra_compositor/view.hpp"
#include "quorin_app_glimra/model/model.hpp"

namespace quorin_app_glimra::print {

inline constexpr float kScale = 2.5f;
inline constexpr std::uint32_t kMaxSide = 8192;
inline constexpr const char* kFileName = "quorin-hoja.png";

// Image pixels for a logical length: ceil(max(v, 1) × 2.5), saturated, at least 1, at most 8192.
std::uint32_t image_side(float logical);
// Read-back row length: width × 4 rounded up to a multiple of 256.
std::uint32_t padded_row_bytes(std::uint32_t width);

// The page as RGBA rows, tightly packed, row 0 at the top.
struct Raster {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};
// Lays out, paints and renders a page view on a fresh off-screen GPU stack.
std::expected<Raster, std::string> render_page(glimra_compositor::View<model::Msg> page);

// 8-bit RGBA, not interlaced, IHDR, IDAT and IEND only.
std::expected<std::vector<std::uint8_t>, std::string> encode_png(std::uint32_t width, std::uint32_t height,
                                                                 std::span<const std::uint8_t> rgba);

// TMPDIR, TMP, TEMP or TEMPDIR (the first set and not empty), else "/tmp".
std::filesystem::path temp_folder();
// Writes a fresh private file beside `path` and renames it over `path`, so a link planted there
// is replaced, never written through. The system's error text on failure.
std::expected<void, std::string> replace_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
// Starts "xdg-open <path>" without a shell, standard streams inherited and no other descriptor;
// a detached thread reaps it. The system's error text when it cannot start.
std::expected<void, std::string> open_viewer(const std::filesystem::path& path);

// Renders a page view to a PNG in the temporary folder and opens it: its path, or why not. One
// print runs at a time.
std::expected<std::filesystem::path, std::string> imprimir_hoja(glimra_compositor::View<model::Msg> page);
// The model's print sheet, the same way.
std::expected<std::filesystem::path, std::string> imprimir_carta(const model::Model& m);

}  // namespace quorin_app_glimra::print
