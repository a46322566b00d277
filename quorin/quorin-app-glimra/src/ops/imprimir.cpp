/*
 * Turns a page view into a PNG image and opens it in the desktop viewer. imprimir_hoja runs the
 * steps under one mutex. render_page lays out and paints the view on a new GPU stack, reads the
 * image back and strips the row padding. encode_png compresses those RGBA bytes in memory through
 * libpng callbacks. replace_file writes the bytes beside the target and renames them into place,
 * and open_viewer spawns xdg-open without waiting for it. Each step returns its error as a string,
 * and the first failure stops the rest.
 */
#include "quorin_app_glimra/ops/imprimir.hpp"

#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/numeric.hpp"
#include "glimra_compositor/measure.hpp"
#include "glimra_compositor/mounted.hpp"
#include "glimra_compositor/paint.hpp"
#include "glimra_hal/hal.hpp"
#include "glimra_raster/renderer.hpp"
#include "glimra_text/typesetter.hpp"
#include "quorin_app_glimra/chrome/impresion.hpp"
#include "quorin_app_glimra/persist/files.hpp"
#include "vocet_localize/localize.hpp"

// Declared here so posix_spawnp can hand the viewer this process's current environment.
extern char** environ;

namespace quorin_app_glimra::print {

namespace fs = std::filesystem;

namespace {

// Turns an errno value into the system's message for it.
std::string errno_text(int err) { return std::error_code(err, std::system_category()).message(); }

// libpng reports through these; the message is kept for the caller and the encoder unwinds by
// longjmp to the one setjmp below.
struct PngSink {
  // The encoded PNG grows here chunk by chunk as libpng writes, so nothing touches the disk until
  // encoding has finished.
  std::vector<std::uint8_t> bytes;
  // Set only by png_on_error. It is the string encode_png returns after the longjmp.
  std::string error;
};

// libpng expects its error handler never to return, so this stores the message (or a fallback when
// none is given) and jumps back to the setjmp in encode_png.
void png_on_error(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  sink->error = message ? message : "PNG encoding failed";
  png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop the encoding.
void png_on_warning(png_structp, png_const_charp) {}

// The write callback appends each chunk to the sink's buffer instead of writing to a file.
void png_on_write(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  sink->bytes.insert(sink->bytes.end(), data, data + length);
}

// Nothing to flush, because the output lives in memory.
void png_on_flush(png_structp) {}

}  // namespace

// Values below 1 count as 1, and std::fmax returns 1 for a NaN too. The value is multiplied by
// kScale, rounded up, saturated into 32 bits and clamped to 1..kMaxSide, so the texture never has
// a zero side.
std::uint32_t image_side(float logical) {
  const double v = std::ceil(static_cast<double>(std::fmax(logical, 1.0f)) * kScale);
  const auto n = base::saturating_cast<std::uint32_t>(v);
  return std::clamp<std::uint32_t>(n, 1, kMaxSide);
}

// Rounds the width up to whole blocks of 64 pixels, each 256 bytes at four bytes a pixel. For
// example, width 100 gives (163 / 64) * 256 = 512 bytes a row, of which only 400 hold pixels.
std::uint32_t padded_row_bytes(std::uint32_t width) { return (width + 63) / 64 * 256; }

// The layout is computed in logical units and painted unscaled. The scene is then scaled by
// kScale, so the drawing fills the image_side pixel size taken from the root's box.
std::expected<Raster, std::string> render_page(glimra_compositor::View<model::Msg> page) {
  auto hal = glimra_hal::Hal::new_inner();
  if (!hal) return std::unexpected("gpu init: " + hal.error().display());
  auto renderer = glimra_raster::Renderer::create(*hal);
  if (!renderer) return std::unexpected(renderer.error().display());

  glimra_text::Typesetter typesetter;
  glimra_layout::LayoutTree tree;
  glimra_compositor::Mounted mounted = glimra_compositor::mount(tree, std::move(page).into_node());
  auto layout = tree.compute_with_measure_reciclando(mounted.root, 616, 100000,
                                                     glimra_compositor::medidor_de(mounted, &typesetter));
  if (!layout) return std::unexpected("layout: " + layout.error().display());
  const auto root = layout->get(mounted.root);
  // Without the root's box there is no image size to allocate.
  if (!root) return std::unexpected(vocet_localize::t("quorin-no-root-layout"));

  scene2d::Scene drawn;
  glimra_compositor::paint_range(drawn, mounted.nodes, *layout, &typesetter, {}, {}, 0, mounted.nodes.size(),
                                 scene2d::Affine{});
  scene2d::Scene scaled;
  // The scale is applied once, by nesting the painted scene in a scaled one, rather than inside
  // layout or paint.
  scaled.append(drawn, scene2d::Affine::scale(kScale));

  const std::uint32_t w = image_side(root->width), h = image_side(root->height);
  auto& device = *hal->device;
  // The renderer uploads its raster into the target, hence copy-destination too.
  gpu::Texture target =
      device.create_texture({"quorin-print-target",
                             {w, h, 1},
                             1,
                             1,
                             gpu::TextureDimension::D2,
                             gpu::TextureFormat::Rgba8Unorm,
                             gpu::usage::kRenderAttachment | gpu::usage::kStorageBinding | gpu::usage::kTextureBinding |
                                 gpu::usage::kCopySrc | gpu::usage::kCopyDst});
  const gpu::TextureView view = target.create_view();
  // Pixels the scene leaves unpainted come out white.
  if (auto r = renderer->render_to_view(*hal, scaled, view, w, h, scene2d::Color{1, 1, 1, 1}); !r)
    return std::unexpected(r.error().display());

  // The readback buffer uses the padded pitch for each row, so it is pitch × h bytes, not w × 4 ×
  // h.
  const std::uint32_t pitch = padded_row_bytes(w);
  gpu::Buffer readback = device.create_buffer(
      {"quorin-print-readback", static_cast<std::uint64_t>(pitch) * h, gpu::usage::kMapRead | gpu::usage::kCopyDst});
  gpu::CommandEncoder encoder = device.create_command_encoder("quorin-print-copy");
  encoder.copy_texture_to_buffer({target}, readback, {0, pitch, h, std::nullopt}, {w, h, 1});
  hal->queue->submit(encoder.finish());
  // Errors while mapping the buffer come back as a string and pass through unchanged.
  auto mapped = hal->queue->read_buffer(readback);
  if (!mapped) return std::unexpected(mapped.error());

  // The output is tightly packed: w × 4 bytes a row, with the padding at each row's end left
  // behind.
  Raster out{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * 4 * h)};
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  for (std::uint32_t r = 0; r < h; ++r)
    std::memcpy(out.rgba.data() + r * row, mapped->data() + static_cast<std::size_t>(r) * pitch, row);
  return out;
}

std::expected<std::vector<std::uint8_t>, std::string> encode_png(std::uint32_t width, std::uint32_t height,
                                                                 std::span<const std::uint8_t> rgba) {
  // The input must hold exactly width × height × 4 bytes. For example, a 10x10 image needs 400
  // bytes; any other size is refused before libpng is touched.
  if (rgba.size() != static_cast<std::size_t>(width) * height * 4)
    return std::unexpected(fmt::format("{} bytes for a {}x{} image", rgba.size(), width, height));
  PngSink sink;
  // The sink is passed as libpng's error pointer, so png_on_error can record the message.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, png_on_error, png_on_warning);
  if (!png) return std::unexpected(std::string("png_create_write_struct failed"));
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return std::unexpected(std::string("png_create_info_struct failed"));
  }
  // Any libpng error after this point lands here through png_longjmp. The structs are freed, and
  // the message png_on_error saved is returned.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::unexpected(sink.error);
  }
  // Redirects output into the sink, so the bytes stay in memory.
  png_set_write_fn(png, &sink, png_on_write, png_on_flush);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Each row starts width × 4 bytes after the previous one, matching the packed layout render_page
  // produces.
  for (std::uint32_t r = 0; r < height; ++r) png_write_row(png, rgba.data() + static_cast<std::size_t>(r) * width * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Moves the buffer out of the sink instead of copying it.
  return std::move(sink.bytes);
}

// Uses the first of these variables that is set and non-empty, and falls back to /tmp.
fs::path temp_folder() {
  for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    const char* v = std::getenv(name);
    if (v && *v) return fs::path(v);
  }
  return fs::path("/tmp");
}

std::expected<void, std::string> replace_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
  // The temporary file gets a hidden name in the same folder as the target, so the final rename
  // stays inside one directory.
  std::string tmpl = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  // mkostemp overwrites the XXXXXX in place, so it needs a writable, NUL-terminated copy of the
  // template.
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno_text(errno));
  // On any failure this closes the descriptor if it is still open and removes the temporary file,
  // so no half-written file is left behind.
  auto fail = [&](int err) -> std::expected<void, std::string> {
    if (fd >= 0) ::close(fd);
    ::unlink(name.data());
    return std::unexpected(errno_text(err));
  };
  std::size_t done = 0;
  // write may store fewer bytes than asked for or be interrupted. The loop resumes at the offset
  // reached and retries on EINTR.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  // close can report a failed write, so its result is checked before the rename.
  const int closed = ::close(fd);
  // Marked closed before fail can run, so the descriptor is never closed twice.
  fd = -1;
  if (closed != 0) return fail(errno);
  // rename replaces whatever sits at the name (a planted link included) without following it.
  if (::rename(name.data(), path.c_str()) != 0) return fail(errno);
  return {};
}

// Returns as soon as the spawn succeeds; the viewer's own exit status is never reported.
std::expected<void, std::string> open_viewer(const fs::path& path) {
  const std::string text = path.string();
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(text.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only the standard streams reach the viewer.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  // The p variant searches PATH for xdg-open.
  const int err = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return std::unexpected(errno_text(err));
  // A detached thread waits for the child, retrying on EINTR, so the finished viewer does not
  // linger as a zombie.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

// Builds the print page from the model and hands it to imprimir_hoja.
std::expected<fs::path, std::string> imprimir_carta(const model::Model& m) {
  return imprimir_hoja(chrome::impresion::print_page_content(m));
}

std::expected<fs::path, std::string> imprimir_hoja(glimra_compositor::View<model::Msg> page) {
  // Two prints at once would write the same file and hold two GPU stacks.
  static std::mutex one_at_a_time;
  const std::lock_guard lock(one_at_a_time);
  // From here, any error ends the call with that step's message, and no file is written.
  auto raster = render_page(std::move(page));
  if (!raster) return std::unexpected(raster.error());
  auto png = encode_png(raster->width, raster->height, raster->rgba);
  if (!png) return std::unexpected(png.error());
  // Frees the raw pixels before the file is written, since only the PNG bytes are needed from here
  // on.
  raster->rgba = {};

  // The same name is used every time, so each print replaces the previous one.
  const fs::path path = temp_folder() / kFileName;
  if (auto w = replace_file(path, *png); !w)
    return std::unexpected(fmt::format("no se pudo escribir {}: {}", persist::quoted(path), w.error()));
  if (auto v = open_viewer(path); !v)
    return std::unexpected(
        fmt::format("no se pudo abrir el visor: {} (la hoja quedó en {})", v.error(), path.string()));
  return path;
}

}  // namespace quorin_app_glimra::print
