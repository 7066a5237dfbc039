// What every benchmark runner needs, whatever it measures: a folder of its
// own for the run, its command line, medians, and its figures set against
// the reference it measured in the same run.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vyre::bench {

// A new folder for one run, $TMPDIR/vyre-bench-KIND-XXXXXX (/tmp without
// TMPDIR, no "KIND-" for an empty kind); none, with the reason on standard
// error, when it cannot be made.
std::optional<std::filesystem::path> make_run_root(const std::string& kind = "");

double median(std::vector<double> v);

// A whole decimal number from min to max, or none.
std::optional<int> parse_count(const char* text, int min, int max = 1000);

// A runner's command line: the options it takes, in the order its usage
// lists them, and the programs it is given. Anything else, a value out of
// range or a wrong number of programs prints the usage.
class Options {
public:
    // `forms`: what each usage line names after the options, e.g.
    // "PROGRAM MINIMAL"; an empty one names nothing.
    explicit Options(std::vector<std::string> forms = {""}) : forms_(std::move(forms)) {}

    // `--name N`, a whole number from min to max.
    Options& count(const std::string& name, int& into, int min, int max = 1000, const std::string& help = "",
                   const std::string& meta = "N");
    // `--name`, no value.
    Options& flag(const std::string& name, bool& into, const std::string& help = "");
    // `--name META`, taken by `take`, which says whether it read.
    Options& value(const std::string& name, const std::string& meta, std::function<bool(const char*)> take,
                   const std::string& help = "");
    // Like value(), but named in the usage by a form of its own.
    Options& unlisted(const std::string& name, std::function<bool(const char*)> take);
    // The programs, from `fewest` to `most` of them.
    Options& programs(std::vector<std::string>& into, std::size_t fewest, std::size_t most);

    // False, after printing the usage, when argv does not read.
    bool parse(int argc, char** argv) const;
    void print_usage(const char* self) const;

private:
    struct Option {
        std::string name;
        std::string meta;  // empty for a flag
        std::string help;
        bool listed;
        std::function<bool(const char*)> take;
    };
    std::vector<std::string> forms_;
    std::vector<Option> options_;
    std::vector<std::string>* programs_ = nullptr;
    std::size_t fewest_ = 0, most_ = 0;
};

// "A a UNIT, B b UNIT, ratio r": one side's figure against the reference's
// from the same run, to no decimals, the ratio a/b to two.
std::string ratio_text(const std::string& a, double a_value, const std::string& b, double b_value,
                       const std::string& unit);

// "LABEL " + ratio_text + " (NOTE)", a line of its own.
void print_ratio(const std::string& label, const std::string& a, double a_value, const std::string& b,
                 double b_value, const std::string& unit, const std::string& note);

// "target <= 1.15"
std::string at_most(double target);

}  // namespace vyre::bench
