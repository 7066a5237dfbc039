// The program's one strict JSON reader: nlohmann-json values plus the line and
// column of every value and key, no key twice in one object, and typed
// decoding whose errors name the offending value and where it stands.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace vyre::json {

// Deeper texts are refused rather than risking the stack of whoever walks them.
inline constexpr std::size_t kMaxDepth = 128;

struct Pos {
    std::size_t line = 1;    // 1-based
    std::size_t column = 1;  // 1-based, counted in characters (UTF-8 code points)

    bool operator==(const Pos&) const = default;
};

// "line 3 column 7"
std::string to_string(Pos pos);

struct Member;

// The positions of one value, shaped like the value.
struct Node {
    Pos pos;                      // first character of the value
    Pos end;                      // closing bracket, for objects and arrays
    std::vector<Member> members;  // object members, in text order
    std::vector<Node> items;      // array elements

    const Member* find(std::string_view key) const;
};

struct Member {
    std::string key;
    Pos key_pos;  // opening quote of the key
    Node value;
};

class Value;

struct Document {
    nlohmann::json value;
    Node node;

    // Borrows from this document.
    Value root() const;
};

// Refuses syntax errors, a key repeated in one object and nesting deeper than
// kMaxDepth; every error ends in " at line L column C".
Result<Document> parse(std::string_view text);

// "message at line L column C"
Error error_at(std::string_view message, Pos pos);
Error missing_field(std::string_view key, Pos pos);
Error invalid_length(std::size_t length, std::string_view expected, Pos pos);

struct Entry;

// A value seen together with its positions. Cheap to copy; borrows from the
// Document it came from.
class Value {
public:
    Value(const nlohmann::json& json, const Node& node) : json_(&json), node_(&node) {}

    const nlohmann::json& json() const { return *json_; }
    const Node& node() const { return *node_; }
    Pos pos() const { return node_->pos; }

    // Object members in text order; empty for anything but an object.
    std::vector<Entry> members() const;
    std::optional<Value> find(std::string_view key) const;
    // Array elements; empty for anything but an array.
    std::vector<Value> items() const;

    // The value as an error names it: "integer `5`", "string \"x\"", "map".
    std::string describe() const;
    // "invalid type: <describe>, expected <expected> at line L column C"
    Error invalid_type(std::string_view expected) const;
    // "invalid value: <describe>, expected <expected> at line L column C"
    Error invalid_value(std::string_view expected) const;

private:
    const nlohmann::json* json_;
    const Node* node_;
};

struct Entry {
    std::string_view key;
    Pos key_pos;
    Value value;
};

// ---- Typed decoding -------------------------------------------------------
// Each decoder leaves `out` untouched on error.

Result<void> decode(Value v, bool& out);
Result<void> decode(Value v, std::string& out);
Result<void> decode(Value v, double& out);         // any JSON number
Result<void> decode(Value v, std::uint32_t& out);  // integer tokens only, 0..4294967295
Result<void> decode(Value v, std::uint64_t& out);  // integer tokens only
Result<void> decode(Value v, std::int64_t& out);   // integer tokens only

// null means no value.
template <typename T>
Result<void> decode(Value v, std::optional<T>& out) {
    if (v.json().is_null()) {
        out.reset();
        return {};
    }
    T inner{};
    if (auto r = decode(v, inner); !r) return r;
    out = std::move(inner);
    return {};
}

template <typename T>
Result<void> decode(Value v, std::vector<T>& out) {
    if (!v.json().is_array()) return v.invalid_type("a sequence");
    std::vector<T> items;
    for (const Value& item : v.items()) {
        T element{};
        if (auto r = decode(item, element); !r) return r;
        items.push_back(std::move(element));
    }
    out = std::move(items);
    return {};
}

// ---- Records --------------------------------------------------------------
// A record is read from an object (keys in any order, unknown keys skipped) or
// from an array listing the fields in declaration order. Absent fields keep
// the record's default member values unless they are required.

template <typename T>
struct Field {
    std::string_view name;
    bool required;
    Result<void> (*decode)(Value, T&);
};

namespace detail {
template <typename Record, typename M>
Record record_of(M Record::*);

template <auto Member>
using RecordOf = decltype(record_of(Member));

template <auto Member>
constexpr Field<RecordOf<Member>> make_field(std::string_view name, bool required) {
    using Record = RecordOf<Member>;
    return {name, required, [](Value v, Record& record) { return decode(v, record.*Member); }};
}
}  // namespace detail

template <auto Member>
constexpr auto required(std::string_view name) {
    return detail::make_field<Member>(name, true);
}

template <auto Member>
constexpr auto defaulted(std::string_view name) {
    return detail::make_field<Member>(name, false);
}

// `name` is the record's type name as errors show it ("struct <name>").
template <typename T, std::size_t N>
Result<void> decode_record(Value v, std::string_view name, const Field<T> (&fields)[N], T& out) {
    T record{};
    if (v.json().is_object()) {
        std::array<bool, N> seen{};
        for (const Entry& entry : v.members()) {
            for (std::size_t i = 0; i < N; ++i) {
                if (fields[i].name != entry.key) continue;
                if (auto r = fields[i].decode(entry.value, record); !r) return r;
                seen[i] = true;
                break;
            }
        }
        // Declaration order decides which missing key is reported.
        for (std::size_t i = 0; i < N; ++i)
            if (fields[i].required && !seen[i]) return missing_field(fields[i].name, v.node().end);
    } else if (v.json().is_array()) {
        const std::vector<Value> items = v.items();
        const std::string expected =
            "struct " + std::string(name) + " with " + std::to_string(N) + " elements";
        if (items.size() > N) return invalid_length(items.size(), expected, items[N].pos());
        for (std::size_t i = 0; i < N; ++i) {
            if (i < items.size()) {
                if (auto r = fields[i].decode(items[i], record); !r) return r;
            } else if (fields[i].required) {
                return invalid_length(items.size(), expected, v.node().end);
            }
        }
    } else {
        return v.invalid_type("struct " + std::string(name));
    }
    out = std::move(record);
    return {};
}

}  // namespace vyre::json
