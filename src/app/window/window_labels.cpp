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

bool is_numbered_app_window_label(std::string_view label) {
    if (!label.starts_with(kAppWindowPrefix)) return false;
    std::string_view n = label.substr(kAppWindowPrefix.size());
    if (n.empty() || n.size() > 10 || n.front() == '0') return false;
    std::uint64_t value = 0;
    for (char c : n) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + std::uint64_t(c - '0');
    }
    return value <= UINT32_MAX;
}

std::vector<std::string> window_label_globs() { return {kMainWindowLabel, std::string(kAppWindowPrefix) + "*"}; }

}  // namespace vyre::window
