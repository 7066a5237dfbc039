#include "app/window/window_labels.h"

namespace vyre::window {
namespace {

constexpr std::string_view kAppWindowPrefix = "vyre-";
constexpr std::string_view kPopupPrefix = "vyre-popup-";

}  // namespace

std::string app_window_label(std::uint32_t n) { return std::string(kAppWindowPrefix) + std::to_string(n); }

std::string popup_label(std::uint32_t n) { return std::string(kPopupPrefix) + std::to_string(n); }

bool is_popup_label(std::string_view label) { return label.starts_with(kPopupPrefix); }

bool is_further_window_label(std::string_view label) { return label.starts_with(kAppWindowPrefix); }

bool is_app_window_label(std::string_view label) {
    return label == kMainWindowLabel || (is_further_window_label(label) && !is_popup_label(label));
}

}  // namespace vyre::window
