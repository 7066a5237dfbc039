#include "shell/json_reader.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace vyre::json {

using Json = nlohmann::json;

namespace {

// nlohmann's SAX events carry no position, so the parser reads through this
// iterator, which tells us how many bytes it has taken so far.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator(const char* at, std::size_t* consumed) : at_(at), consumed_(consumed) {}

    reference operator*() const { return *at_; }
    CountingIterator& operator++() {
        ++at_;
        ++*consumed_;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

private:
    const char* at_;
    std::size_t* consumed_;
};

// Byte offsets to lines and columns. Queries come in text order, so the last
// answer is the starting point of the next one.
class LineMap {
public:
    explicit LineMap(std::string_view text) : text_(text) {}

    Pos at(std::size_t offset) {
        offset = std::min(offset, text_.size());
        if (offset < offset_) {  // rare; start over
            offset_ = 0;
            pos_ = Pos{};
        }
        for (; offset_ < offset; ++offset_) {
            const unsigned char c = static_cast<unsigned char>(text_[offset_]);
            if (c == '\n') {
                ++pos_.line;
                pos_.column = 1;
            } else if ((c & 0xC0) != 0x80) {  // not a UTF-8 continuation byte
                ++pos_.column;
            }
        }
        return pos_;
    }

private:
    std::string_view text_;
    std::size_t offset_ = 0;
    Pos pos_;
};

bool is_number_char(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// nlohmann's own message without its "[json.exception...] parse error at
// line..., column ...: " prefix; our position replaces it.
std::string bare_message(const nlohmann::detail::exception& ex) {
    std::string_view what = ex.what();
    if (!what.empty() && what.front() == '[') {
        if (auto close = what.find("] "); close != std::string_view::npos) what.remove_prefix(close + 2);
    }
    if (what.starts_with("parse error")) {
        if (auto colon = what.find(": "); colon != std::string_view::npos) what.remove_prefix(colon + 2);
    }
    return std::string(what);
}

// Builds the value and its position tree from SAX events. An event fires once
// the parser has read its token (and, for numbers, one character more), so the
// token's first character is found by looking back from there.
class Builder {
public:
    Builder(std::string_view text, const std::size_t& consumed) : text_(text), consumed_(consumed), lines_(text) {}

    bool null() { return add(nullptr, consumed_ - 4); }
    bool boolean(bool v) { return add(v, consumed_ - (v ? 4 : 5)); }
    bool number_integer(Json::number_integer_t v) { return add(v, number_start()); }
    bool number_unsigned(Json::number_unsigned_t v) { return add(v, number_start()); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return add(v, number_start()); }
    bool string(Json::string_t& v) { return add(std::move(v), string_start()); }
    bool binary(Json::binary_t&) { return fail_at("binary values are not JSON", consumed_); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(Json::string_t& k) {
        const std::size_t start = string_start();
        Open& top = stack_.back();
        if (top.value->contains(k))
            return fail_at("duplicate field `" + k + "`", start);
        key_ = std::move(k);
        key_pos_ = lines_.at(start);
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        // `position` counts the offending character (or the end of input).
        return fail_at(bare_message(ex), position == 0 ? 0 : position - 1);
    }

    Document take() { return std::move(doc_); }
    Error error() const { return error_.value_or(fail("malformed JSON")); }

private:
    struct Open {
        Json* value;
        Node* node;
    };

    bool fail_at(std::string_view message, std::size_t offset) {
        error_ = error_at(message, lines_.at(offset));
        return false;
    }

    std::size_t number_start() const {
        std::size_t end = consumed_;
        if (end > 0 && !is_number_char(text_[end - 1])) --end;  // the look-ahead
        std::size_t start = end;
        while (start > 0 && is_number_char(text_[start - 1])) --start;
        return start;
    }

    // The closing quote is the last byte read; the opening one is the nearest
    // quote before it not escaped by an odd run of backslashes.
    std::size_t string_start() const {
        for (std::size_t i = consumed_ - 1; i-- > 0;) {
            if (text_[i] != '"') continue;
            std::size_t slashes = 0;
            while (slashes < i && text_[i - 1 - slashes] == '\\') ++slashes;
            if (slashes % 2 == 0) return i;
        }
        return 0;
    }

    static Node node_at(Pos pos) {
        Node node;
        node.pos = pos;
        return node;
    }

    // Places a value under the innermost open container; only that container
    // grows, so the pointers held for the outer ones stay valid.
    Open place(Json value, std::size_t start) {
        const Pos pos = lines_.at(start);
        if (stack_.empty()) {
            doc_.value = std::move(value);
            doc_.node.pos = pos;
            return {&doc_.value, &doc_.node};
        }
        Open& top = stack_.back();
        if (top.value->is_array()) {
            top.value->push_back(std::move(value));
            top.node->items.push_back(node_at(pos));
            return {&top.value->back(), &top.node->items.back()};
        }
        Json& slot = (*top.value)[key_];
        slot = std::move(value);
        top.node->members.push_back(Member{.key = std::move(key_), .key_pos = key_pos_, .value = node_at(pos)});
        return {&slot, &top.node->members.back().value};
    }

    bool add(Json value, std::size_t start) {
        place(std::move(value), start);
        return true;
    }

    bool open(Json container) {
        const std::size_t start = consumed_ - 1;
        if (stack_.size() >= kMaxDepth)
            return fail_at("nesting deeper than " + std::to_string(kMaxDepth) + " levels", start);
        stack_.push_back(place(std::move(container), start));
        return true;
    }

    bool close() {
        stack_.back().node->end = lines_.at(consumed_ - 1);
        stack_.pop_back();
        return true;
    }

    std::string_view text_;
    const std::size_t& consumed_;
    LineMap lines_;
    Document doc_;
    std::vector<Open> stack_;
    std::string key_;
    Pos key_pos_;
    std::optional<Error> error_;
};

std::string quoted(const std::string& s) {
    return Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::string to_string(Pos pos) {
    return "line " + std::to_string(pos.line) + " column " + std::to_string(pos.column);
}

const Member* Node::find(std::string_view key) const {
    auto it = std::find_if(members.begin(), members.end(), [&](const Member& m) { return m.key == key; });
    return it == members.end() ? nullptr : &*it;
}

Value Document::root() const { return Value(value, node); }

Result<Document> parse(std::string_view text) {
    // nlohmann takes a NUL byte for the end of the input and would ignore
    // whatever follows it.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos)
        return error_at("invalid character NUL", LineMap(text).at(nul));
    std::size_t consumed = 0;
    Builder builder(text, consumed);
    const CountingIterator first(text.data(), &consumed);
    const CountingIterator last(text.data() + text.size(), &consumed);
    if (!Json::sax_parse(first, last, &builder, Json::input_format_t::json, /*strict=*/true))
        return builder.error();
    return builder.take();
}

Error error_at(std::string_view message, Pos pos) {
    return fail(std::string(message) + " at " + to_string(pos));
}

Error missing_field(std::string_view key, Pos pos) {
    return error_at("missing field `" + std::string(key) + "`", pos);
}

Error invalid_length(std::size_t length, std::string_view expected, Pos pos) {
    return error_at("invalid length " + std::to_string(length) + ", expected " + std::string(expected), pos);
}

std::vector<Entry> Value::members() const {
    std::vector<Entry> out;
    if (!json_->is_object()) return out;
    out.reserve(node_->members.size());
    for (const Member& m : node_->members) out.push_back(Entry{m.key, m.key_pos, Value(json_->at(m.key), m.value)});
    return out;
}

std::optional<Value> Value::find(std::string_view key) const {
    if (!json_->is_object()) return std::nullopt;
    const Member* m = node_->find(key);
    if (!m) return std::nullopt;
    return Value(json_->at(m->key), m->value);
}

std::vector<Value> Value::items() const {
    std::vector<Value> out;
    if (!json_->is_array()) return out;
    out.reserve(node_->items.size());
    for (std::size_t i = 0; i < node_->items.size(); ++i) out.emplace_back((*json_)[i], node_->items[i]);
    return out;
}

std::string Value::describe() const {
    const Json& j = *json_;
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return j.get<bool>() ? "boolean `true`" : "boolean `false`";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "integer `" + j.dump() + "`";
        case Json::value_t::number_float: return "floating point `" + j.dump() + "`";
        case Json::value_t::string: return "string " + quoted(j.get_ref<const std::string&>());
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "value";
    }
}

Error Value::invalid_type(std::string_view expected) const {
    return error_at("invalid type: " + describe() + ", expected " + std::string(expected), pos());
}

Error Value::invalid_value(std::string_view expected) const {
    return error_at("invalid value: " + describe() + ", expected " + std::string(expected), pos());
}

Result<void> decode(Value v, bool& out) {
    if (!v.json().is_boolean()) return v.invalid_type("a boolean");
    out = v.json().get<bool>();
    return {};
}

Result<void> decode(Value v, std::string& out) {
    if (!v.json().is_string()) return v.invalid_type("a string");
    out = v.json().get<std::string>();
    return {};
}

Result<void> decode(Value v, double& out) {
    if (!v.json().is_number()) return v.invalid_type("f64");
    out = v.json().get<double>();
    return {};
}

Result<void> decode(Value v, std::uint32_t& out) {
    constexpr auto max = std::numeric_limits<std::uint32_t>::max();
    const Json& j = v.json();
    if (j.is_number_unsigned()) {
        const auto n = j.get<std::uint64_t>();
        if (n > max) return v.invalid_value("u32");
        out = static_cast<std::uint32_t>(n);
        return {};
    }
    if (j.is_number_integer()) {  // a token with a minus sign
        const auto n = j.get<std::int64_t>();
        if (n < 0 || static_cast<std::uint64_t>(n) > max) return v.invalid_value("u32");
        out = static_cast<std::uint32_t>(n);
        return {};
    }
    return v.invalid_type("u32");
}

Result<void> decode(Value v, std::uint64_t& out) {
    const Json& j = v.json();
    if (j.is_number_unsigned()) {
        out = j.get<std::uint64_t>();
        return {};
    }
    if (j.is_number_integer()) {
        const auto n = j.get<std::int64_t>();
        if (n < 0) return v.invalid_value("u64");
        out = static_cast<std::uint64_t>(n);
        return {};
    }
    return v.invalid_type("u64");
}

Result<void> decode(Value v, std::int64_t& out) {
    const Json& j = v.json();
    if (j.is_number_integer() && !j.is_number_unsigned()) {
        out = j.get<std::int64_t>();
        return {};
    }
    if (j.is_number_unsigned()) {
        const auto n = j.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return v.invalid_value("i64");
        out = static_cast<std::int64_t>(n);
        return {};
    }
    return v.invalid_type("i64");
}

}  // namespace vyre::json
