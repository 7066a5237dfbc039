/*
 * The measurement-independent half of a runner: a temporary folder, medians, command-line parsing
 * and ratio lines. A runner describes its options on an Options object, whose entries keep
 * callbacks writing straight into the runner's variables; parse() then walks argv and calls them.
 * Those variables must therefore outlive the parse.
 */
#include "runner.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vyre::bench {

std::optional<std::filesystem::path> make_run_root(const std::string& kind) {
    const char* tmpdir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    const std::string parent = tmpdir && *tmpdir ? tmpdir : "/tmp";
    std::string root = parent + "/vyre-bench-" + (kind.empty() ? "" : kind + "-") + "XXXXXX";
    // mkdtemp() replaces the six X's in place, so it needs the string's own writable buffer, and
    // `root` holds the real name afterwards.
    if (!mkdtemp(root.data())) {
        std::fprintf(stderr, "cannot create a directory under %s: %s\n", parent.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    return std::filesystem::path(root);
}

// Sorts its own copy, leaving the caller's order alone. Needs at least one value: {3, 1, 2} gives
// 2, {4, 1, 3, 2} gives 2.5.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const auto n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

std::optional<int> parse_count(const char* text, int min, int max) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    // `*end` rejects trailing text such as "12x". A number too large for long is clamped by
    // strtol() and then fails the range test.
    if (!end || *end || v < min || v > max) return std::nullopt;
    return static_cast<int>(v);
}

Options& Options::count(const std::string& name, int& into, int min, int max, const std::string& help,
                        const std::string& meta) {
    // `into` changes only when the number is accepted, so a default survives a bad value.
    return value(name, meta, [&into, min, max](const char* text) {
        auto n = parse_count(text, min, max);
        if (n) into = *n;
        return n.has_value();
    }, help);
}

Options& Options::flag(const std::string& name, bool& into, const std::string& help) {
    // The empty meta is what tells parse() to take no argument; the assignment also yields the
    // true the callback returns.
    options_.push_back({name, "", help, true, [&into](const char*) { return into = true; }});
    return *this;
}

Options& Options::value(const std::string& name, const std::string& meta, std::function<bool(const char*)> take,
                        const std::string& help) {
    // `meta` must not be empty here, or parse() would treat the option as a flag and pass `take` a
    // null pointer.
    options_.push_back({name, meta, help, true, std::move(take)});
    return *this;
}

Options& Options::unlisted(const std::string& name, std::function<bool(const char*)> take) {
    // The placeholder meta only makes parse() fetch an argument; it is not printed, since the
    // option is neither listed nor has help.
    options_.push_back({name, "VALUE", "", false, std::move(take)});
    return *this;
}

Options& Options::programs(std::vector<std::string>& into, std::size_t fewest, std::size_t most) {
    programs_ = &into;
    fewest_ = fewest;
    most_ = most;
    return *this;
}

// Works left to right and stores as it goes, so values read before a failure stay stored.
bool Options::parse(int argc, char** argv) const {
    auto fail = [&] {
        print_usage(argv[0]);
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Names must match exactly: "--rounds 3" is read, "--rounds=3" matches nothing and fails
        // on its dash.
        auto option = std::find_if(options_.begin(), options_.end(), [&](const Option& o) { return o.name == a; });
        if (option != options_.end()) {
            if (option->meta.empty()) {
                option->take(nullptr);
                continue;
            }
            // The next argument is the value whatever it looks like, even with a leading dash.
            if (i + 1 >= argc || !option->take(argv[++i])) return fail();
        } else if (a.starts_with("-") || !programs_) {
            return fail();
        } else {
            programs_->push_back(a);
        }
    }
    if (programs_ && (programs_->size() < fewest_ || programs_->size() > most_)) return fail();
    return true;
}

void Options::print_usage(const char* self) const {
    std::string listed;
    std::size_t width = 0;
    for (const auto& o : options_) {
        if (!o.listed) continue;
        const std::string shown = o.meta.empty() ? o.name : o.name + " " + o.meta;
        listed += " [" + shown + "]";
        // Two more than the longest name, so the help column starts at least two spaces after it.
        if (!o.help.empty()) width = std::max(width, shown.size() + 2);
    }
    std::string text;
    for (std::size_t f = 0; f < forms_.size(); ++f)
        text += std::string(f == 0 ? "usage: " : "       ") + self + listed +
                (forms_[f].empty() ? "" : " " + forms_[f]) + "\n";
    for (const auto& o : options_) {
        if (o.help.empty()) continue;
        std::string shown = o.meta.empty() ? o.name : o.name + " " + o.meta;
        shown.resize(width, ' ');
        text += "  " + shown + o.help + "\n";
    }
    std::fputs(text.c_str(), stderr);
}

std::string ratio_text(const std::string& a, double a_value, const std::string& b, double b_value,
                       const std::string& unit) {
    // Longer text is cut to fit. 460 against 400 ms ends in "ratio 1.15".
    char line[256];
    std::snprintf(line, sizeof line, "%s %.0f %s, %s %.0f %s, ratio %.2f", a.c_str(), a_value, unit.c_str(),
                  b.c_str(), b_value, unit.c_str(), a_value / b_value);
    return line;
}

void print_ratio(const std::string& label, const std::string& a, double a_value, const std::string& b,
                 double b_value, const std::string& unit, const std::string& note) {
    std::printf("%s %s (%s)\n", label.c_str(), ratio_text(a, a_value, b, b_value, unit).c_str(), note.c_str());
}

std::string at_most(double target) {
    char text[32];
    std::snprintf(text, sizeof text, "target <= %.2f", target);
    return text;
}

}  // namespace vyre::bench
