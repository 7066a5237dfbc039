// The program's JSON reader on any text: a document or an error that says
// where; a document's positions lie inside the text, and the typed decoders
// take or refuse every value without crashing.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "shell/json_reader.h"

using namespace vyre;

namespace {

// Lines and columns count from 1. Only the line has an upper bound here; a column past the end of
// its line goes unnoticed.
void check_pos(json::Pos pos, std::size_t lines) { FUZZ_CHECK(pos.line >= 1 && pos.line <= lines && pos.column >= 1); }

// A record to decode into, with one required field and two that may be left out.
struct Sample {
    std::string name;
    std::optional<std::uint32_t> number;
    std::vector<bool> flags;
};

// Visits `v` and everything below it, trying each decoder on each value whatever its kind; a
// refusal is fine, so most results are dropped. The root is at depth 0, and the depth check also
// keeps this recursion bounded.
void walk(json::Value v, std::size_t lines, int depth) {
    FUZZ_CHECK(depth <= static_cast<int>(json::kMaxDepth) + 1);
    check_pos(v.pos(), lines);
    (void)v.describe();
    { bool b; (void)json::decode(v, b); }
    { std::string s; (void)json::decode(v, s); }
    { double d; (void)json::decode(v, d); }
    { std::uint32_t u; (void)json::decode(v, u); }
    { std::uint64_t u; (void)json::decode(v, u); }
    { std::int64_t i; (void)json::decode(v, i); }
    { std::vector<std::optional<std::int64_t>> list; (void)json::decode(v, list); }
    {
        static constexpr json::Field<Sample> fields[] = {
            json::required<&Sample::name>("name"),
            json::defaulted<&Sample::number>("number"),
            json::defaulted<&Sample::flags>("flags"),
        };
        Sample sample;
        auto read = json::decode_record(v, "Sample", fields, sample);
        // A refused record must say where, in the same form as a parse error.
        if (!read) FUZZ_CHECK(read.error().find(" at line ") != std::string::npos);
    }
    for (const auto& entry : v.members()) {
        check_pos(entry.key_pos, lines);
        // With duplicate keys this shows only that some entry is found, not which one.
        FUZZ_CHECK(v.find(entry.key).has_value());
        walk(entry.value, lines, depth + 1);
    }
    for (const auto& item : v.items()) walk(item, lines, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    auto text = fuzz_text(data, size);
    auto doc = json::parse(text);
    if (!doc) {
        FUZZ_CHECK(doc.error().find(" at line ") != std::string::npos);
        return 0;
    }
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    walk(doc->root(), lines, 0);
    return 0;
}
