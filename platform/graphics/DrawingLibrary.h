// Cairo and Pango, opened on first use: with fonts, shaping and the X11 stack behind them,
// their dependency trees are a large share of what a process would otherwise map at start,
// and only drawing, text measuring and rendering need them. Every Cairo and Pango call in
// this tree goes through this table (`DrawingLibrary::api().cairo_create(...)`); entry points
// that can answer "nothing drawn" call `load` first. A new function is added to the list.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>

#include "platform/foundation/SharedLibrary.h"

// X(library, function): the library is one of cairo, pango, pangocairo.
#define ORVO_DRAWING_FUNCTIONS(X)                     \
  X(cairo, cairo_append_path)                         \
  X(cairo, cairo_arc)                                 \
  X(cairo, cairo_arc_negative)                        \
  X(cairo, cairo_clip)                                \
  X(cairo, cairo_clip_extents)                        \
  X(cairo, cairo_close_path)                          \
  X(cairo, cairo_copy_path)                           \
  X(cairo, cairo_create)                              \
  X(cairo, cairo_curve_to)                            \
  X(cairo, cairo_destroy)                             \
  X(cairo, cairo_fill)                                \
  X(cairo, cairo_fill_preserve)                       \
  X(cairo, cairo_font_options_create)                 \
  X(cairo, cairo_font_options_destroy)                \
  X(cairo, cairo_font_options_set_hint_metrics)       \
  X(cairo, cairo_font_options_set_hint_style)         \
  X(cairo, cairo_get_current_point)                   \
  X(cairo, cairo_get_matrix)                          \
  X(cairo, cairo_get_source)                          \
  X(cairo, cairo_has_current_point)                   \
  X(cairo, cairo_image_surface_create)                \
  X(cairo, cairo_image_surface_get_data)              \
  X(cairo, cairo_image_surface_get_height)            \
  X(cairo, cairo_image_surface_get_stride)            \
  X(cairo, cairo_image_surface_get_width)             \
  X(cairo, cairo_line_to)                             \
  X(cairo, cairo_matrix_init)                         \
  X(cairo, cairo_matrix_invert)                       \
  X(cairo, cairo_matrix_multiply)                     \
  X(cairo, cairo_matrix_rotate)                       \
  X(cairo, cairo_matrix_scale)                        \
  X(cairo, cairo_matrix_translate)                    \
  X(cairo, cairo_move_to)                             \
  X(cairo, cairo_new_path)                            \
  X(cairo, cairo_new_sub_path)                        \
  X(cairo, cairo_paint)                               \
  X(cairo, cairo_paint_with_alpha)                    \
  X(cairo, cairo_path_destroy)                        \
  X(cairo, cairo_pattern_add_color_stop_rgba)         \
  X(cairo, cairo_pattern_create_linear)               \
  X(cairo, cairo_pattern_create_radial)               \
  X(cairo, cairo_pattern_destroy)                     \
  X(cairo, cairo_pattern_set_extend)                  \
  X(cairo, cairo_pop_group_to_source)                 \
  X(cairo, cairo_push_group)                          \
  X(cairo, cairo_rectangle)                           \
  X(cairo, cairo_restore)                             \
  X(cairo, cairo_rotate)                              \
  X(cairo, cairo_save)                                \
  X(cairo, cairo_scale)                               \
  X(cairo, cairo_set_dash)                            \
  X(cairo, cairo_set_fill_rule)                       \
  X(cairo, cairo_set_line_cap)                        \
  X(cairo, cairo_set_line_join)                       \
  X(cairo, cairo_set_line_width)                      \
  X(cairo, cairo_set_matrix)                          \
  X(cairo, cairo_set_miter_limit)                     \
  X(cairo, cairo_set_operator)                        \
  X(cairo, cairo_set_source)                          \
  X(cairo, cairo_set_source_rgb)                      \
  X(cairo, cairo_set_source_rgba)                     \
  X(cairo, cairo_set_source_surface)                  \
  X(cairo, cairo_stroke)                              \
  X(cairo, cairo_surface_destroy)                     \
  X(cairo, cairo_surface_flush)                       \
  X(cairo, cairo_surface_get_type)                    \
  X(cairo, cairo_surface_mark_dirty)                  \
  X(cairo, cairo_surface_reference)                   \
  X(cairo, cairo_surface_status)                      \
  X(cairo, cairo_surface_write_to_png_stream)         \
  X(cairo, cairo_transform)                           \
  X(cairo, cairo_translate)                           \
  X(pangocairo, pango_cairo_context_set_font_options) \
  X(pangocairo, pango_cairo_font_map_get_default)     \
  X(pangocairo, pango_cairo_show_layout)              \
  X(pango, pango_context_get_metrics)                 \
  X(pango, pango_font_description_free)               \
  X(pango, pango_font_description_new)                \
  X(pango, pango_font_description_set_absolute_size)  \
  X(pango, pango_font_description_set_family)         \
  X(pango, pango_font_description_set_style)          \
  X(pango, pango_font_description_set_weight)         \
  X(pango, pango_font_family_get_name)                \
  X(pango, pango_font_map_create_context)             \
  X(pango, pango_font_map_list_families)              \
  X(pango, pango_font_metrics_get_ascent)             \
  X(pango, pango_font_metrics_get_descent)            \
  X(pango, pango_font_metrics_unref)                  \
  X(pango, pango_layout_get_iter)                     \
  X(pango, pango_layout_get_line_count)               \
  X(pango, pango_layout_is_ellipsized)                \
  X(pango, pango_layout_iter_free)                    \
  X(pango, pango_layout_iter_get_line_extents)        \
  X(pango, pango_layout_iter_next_line)               \
  X(pango, pango_layout_new)                          \
  X(pango, pango_layout_set_alignment)                \
  X(pango, pango_layout_set_ellipsize)                \
  X(pango, pango_layout_set_font_description)         \
  X(pango, pango_layout_set_height)                   \
  X(pango, pango_layout_set_justify)                  \
  X(pango, pango_layout_set_text)                     \
  X(pango, pango_layout_set_width)                    \
  X(pango, pango_layout_set_wrap)                     \
  X(pango, pango_layout_set_markup)                   \
  X(pango, pango_layout_get_pixel_size)               \
  X(pango, g_free)                                    \
  X(pango, g_object_unref)

class DrawingLibrary {
 public:
#define ORVO_DRAWING_MEMBER(library, name) decltype(&::name) name = nullptr;
  ORVO_DRAWING_FUNCTIONS(ORVO_DRAWING_MEMBER)
#undef ORVO_DRAWING_MEMBER

  // Opens the libraries once (any thread; later calls answer at once). Null when a library or
  // one of the functions is missing; `error`, when given, then says which.
  static const DrawingLibrary* load(std::string* error = nullptr) {
    return LoadedTable<DrawingLibrary>::load(error);
  }
  // The loaded table. Only for code reached after a successful `load`, or holding objects the
  // libraries made; a missing library here ends the process.
  static const DrawingLibrary& api() {
    return LoadedTable<DrawingLibrary>::api();
  }

 private:
  friend class LoadedTable<DrawingLibrary>;
  static constexpr const char* kLibraryName = "Cairo and Pango";
  bool bind(std::string& error);
};
