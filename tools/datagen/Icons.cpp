/*
 * Draws the application icon afresh at each requested size, instead of scaling one bitmap, and
 * writes each to its own size folder, creating that folder when needed. The first failure throws,
 * and icons written before it stay on disk.
 */
#include "Icons.h"

#include <cairo.h>

#include <filesystem>
#include <stdexcept>

#include "Art.h"

void writeIcons(const std::string& folder, const std::string& name, const std::vector<int>& sizes) {
  for (int size : sizes) {
    if (size < 16 || size > 1024) throw std::runtime_error("icon size out of range: " + std::to_string(size));
    const std::string n = std::to_string(size);
    const std::filesystem::path dir = std::filesystem::path(folder) / "hicolor" / (n + "x" + n) / "apps";
    std::filesystem::create_directories(dir);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    const Params none;
    findArt("appIcon")(cr, Cell{0, 1, static_cast<double>(size), static_cast<double>(size), none});
    cairo_destroy(cr);
    const std::string path = (dir / (name + ".png")).string();
    // The status is kept so that the surface is freed before the throw.
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + path);
  }
}
