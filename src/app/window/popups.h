// Windows that pages open (popups).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/app.h"

namespace vyre::window {

// Whether a page's request becomes a popup: always with `new_window`, else
// only a sized one or a blank page the opener fills itself.
bool popup_allowed(bool new_window, std::string_view url, const shell::PopupFeatures& features);

// Where a popup goes: none when the page placed it wholly inside a work
// area (or there is no reference area); else centred over its opener and
// held inside the reference work area.
std::optional<std::pair<int, int>> popup_position(const shell::Geometry& popup, bool placed_by_page,
                                                  const shell::Geometry& opener,
                                                  const std::vector<shell::Geometry>& work_areas,
                                                  const std::optional<shell::Geometry>& reference_area);

// Shows a popup once the engine has its features, or drops it when the
// request is refused (false).
bool show_requested_popup(shell::Window& popup, const std::string& opener, const std::string& url,
                          const shell::PopupFeatures& features);

// The page of a popup called window.close(): hidden now, closed a second later.
void close_popup_from_page(shell::Window& popup);

}  // namespace vyre::window
