/*
 * Checks the JSON reader in two stages. parse turns text into a document that holds the nlohmann
 * value beside a tree of nodes with line and column, and refuses repeated keys and deep nesting.
 * decode then fills a C++ type from the document's root and names the position of whatever does
 * not fit. The helpers at the top walk the node tree by path; decode_text and check, further down,
 * run both stages for tables of any type.
 */
#include "shell/json_reader.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace vyre::json {
namespace {

// Follows "a/0/b" through members and items.
const Node* node_at(const Node& root, std::string_view path) {
    // An empty path skips the loop and gives the root itself.
    const Node* node = &root;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        // For "a/0/b" the segment is "a" and "0/b" remains; without a further slash the rest
        // becomes empty, which ends the loop.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Member names are tried before indexes, so a key made of digits is found as a key.
        if (const Member* m = node->find(segment)) {
            node = &m->value;
        } else {
            // std::stoul throws on a segment without a leading number, so a misspelt key ends the
            // test with an exception, while an index past the end gives null.
            const std::size_t i = std::stoul(std::string(segment));
            if (i >= node->items.size()) return nullptr;
            node = &node->items[i];
        }
    }
    return node;
}

// The position of a key is kept in the member, not in its value's node, so the parent is found
// first and the last name is looked up in it: "nested/deep/k" searches "nested/deep" for "k". A
// path without a slash is looked up in the root.
const Member* member_at(const Node& root, std::string_view path) {
    const auto slash = path.rfind('/');
    const Node* parent = slash == std::string_view::npos ? &root : node_at(root, path.substr(0, slash));
    return parent ? parent->find(slash == std::string_view::npos ? path : path.substr(slash + 1)) : nullptr;
}

Document parsed(std::string_view text) {
    auto doc = parse(text);
    // EXPECT, because ASSERT needs a function returning void. A failed parse is reported here and
    // an empty document goes back to the caller.
    EXPECT_TRUE(doc.ok()) << doc.error();
    return doc.ok() ? std::move(*doc) : Document{};
}

std::string parse_error(std::string_view text) {
    auto doc = parse(text);
    // A text that parses against expectation gives a visible placeholder, which then fails the
    // caller's comparison.
    return doc.ok() ? "<no error>" : doc.error();
}

TEST(JsonReader, PositionsOfValuesAndKeys) {
    const std::string text = R"({
  "name": "x\"y",
  "list": [1, -2.5e3, true, null],
  "nested": {"deep": {"k": false}},
  "é": "ü",
  "last": 7
})";
    const Document doc = parsed(text);

    struct Case {
        std::string path;
        Pos value;
        // Set for members of an object; the root and the items of an array have no key.
        std::optional<Pos> key;
    };
    const std::vector<Case> cases = {
        {"", {1, 1}, std::nullopt},
        {"name", {2, 11}, Pos{2, 3}},  // escaped quote inside the string
        {"list", {3, 11}, Pos{3, 3}},
        {"list/0", {3, 12}, std::nullopt},
        {"list/1", {3, 15}, std::nullopt},  // number: the look-ahead is not counted
        {"list/2", {3, 23}, std::nullopt},
        {"list/3", {3, 29}, std::nullopt},
        {"nested", {4, 13}, Pos{4, 3}},
        {"nested/deep", {4, 22}, Pos{4, 14}},
        {"nested/deep/k", {4, 28}, Pos{4, 23}},
        {"é", {5, 8}, Pos{5, 3}},  // columns count characters, not bytes
        {"last", {6, 11}, Pos{6, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Node* node = node_at(doc.node, c.path);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->pos, c.value);
        if (c.key) {
            const Member* m = member_at(doc.node, c.path);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->key_pos, *c.key);
        }
    }

    struct End {
        std::string path;
        Pos end;
    };
    for (const auto& c : std::vector<End>{{"", {7, 1}}, {"list", {3, 33}}, {"nested", {4, 34}}, {"nested/deep", {4, 33}}}) {
        SCOPED_TRACE(c.path);
        // These four paths also stand in the table above, whose ASSERT ends the test before a
        // missing node could be dereferenced here.
        EXPECT_EQ(node_at(doc.node, c.path)->end, c.end);
    }

    // The value tree is checked too, since it is built beside the nodes: the escape is resolved,
    // and -2.5e3 becomes -2500.
    EXPECT_EQ(doc.value["name"], "x\"y");
    EXPECT_EQ(doc.value["list"][1], -2500.0);
    EXPECT_EQ(doc.node.members.size(), 5u);
}

// A number ends only where another character or the end of the text follows, so its start must
// come out the same in both cases: "42" and "  1.5e+3\n" cover them. A tab counts as one column,
// which puts -7 at column 2 of its line.
TEST(JsonReader, PositionOfALoneValue) {
    struct Case {
        std::string text;
        Pos pos;
    };
    const std::vector<Case> cases = {
        {"42", {1, 1}},  // the number ends the input: nothing was read ahead
        {"  42", {1, 3}},
        {"\n\t-7 ", {2, 2}},
        {"  1.5e+3\n", {1, 3}},
        {R"("a\\")", {1, 1}},  // the backslash is escaped, so the last quote closes
        {R"(  "\\\"")", {1, 3}},
        {" true", {1, 2}},
        {"\n\nfalse", {3, 1}},
        {"null ", {1, 1}},
        {"\xEF\xBB\xBF" "7", {1, 2}},  // after a byte-order mark
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parsed(c.text).node.pos, c.pos);
    }
}

// The position is that of the second key: in {"a":1,"a":2} it starts at column 8. Equal values do
// not excuse the repetition. Names are compared exactly and within one object, so "A", "a " and a
// nested "a" are accepted.
TEST(JsonReader, RefusesARepeatedKey) {
    struct Case {
        std::string text;
        std::string error;  // empty: accepted
    };
    const std::vector<Case> cases = {
        {R"({"a":1,"a":2})", "duplicate field `a` at line 1 column 8"},
        {R"({"a":1,"a":1})", "duplicate field `a` at line 1 column 8"},
        {"{\"o\": {\"b\": 1,\n  \"b\": {}}}", "duplicate field `b` at line 2 column 3"},
        {R"({"x":[{"k":null,"k":null}]})", "duplicate field `k` at line 1 column 17"},
        {R"({"a":{"a":1}})", ""},
        {R"([{"a":1},{"a":1}])", ""},
        {R"({"a":1,"A":1,"a ":1})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto doc = parse(c.text);
        if (c.error.empty())
            EXPECT_TRUE(doc.ok()) << doc.error();
        else
            EXPECT_EQ(doc.ok() ? "" : doc.error(), c.error);
    }
}

// The wording comes from nlohmann, but its "json.exception" prefix must be gone and the reader's
// own position must close the message. When the text ends too early, the position is one past its
// last character: "{" gives column 2 and "tru" column 4.
TEST(JsonReader, SyntaxErrorsNameWhatAndWhere) {
    struct Case {
        std::string text;
        // Searched for as a part, so the rest of the library's wording may differ.
        std::string what;  // part of nlohmann's message
        std::string where;
    };
    const std::vector<Case> cases = {
        {"", "unexpected end of input", "at line 1 column 1"},
        {"   ", "unexpected end of input", "at line 1 column 4"},
        {"{", "unexpected end of input", "at line 1 column 2"},
        {R"({"a" 1})", "expected ':'", "at line 1 column 6"},
        {"[1,]", "unexpected ']'", "at line 1 column 4"},
        {"[1 2]", "expected ']'", "at line 1 column 4"},
        {"{\"a\":1,}", "expected string literal", "at line 1 column 8"},
        {"tru", "invalid literal", "at line 1 column 4"},
        {"{\n  \"a\": tru }", "invalid literal", "at line 2 column 11"},
        {"{} x", "expected end of input", "at line 1 column 4"},
        {"{}{}", "expected end of input", "at line 1 column 3"},
        {"\"abc", "missing closing quote", "at line 1 column 5"},
        {"\"a\nb\"", "control character", "at line 1 column 3"},
        {"\"\xFF\"", "ill-formed UTF-8", "at line 1 column 2"},
        {std::string("[\0]", 3), "invalid character NUL", "at line 1 column 2"},
        {std::string("{}\n \0x", 6), "invalid character NUL", "at line 2 column 2"},
        {"[1e400]", "number overflow", "at line 1 column 6"},
        {"// note\n{}", "invalid literal", "at line 1 column 1"},  // comments are not JSON
        {"{'a':1}", "invalid literal", "at line 1 column 2"},
        {"[01]", "expected ']'", "at line 1 column 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string error = parse_error(c.text);
        EXPECT_NE(error.find(c.what), std::string::npos) << error;
        EXPECT_TRUE(error.ends_with(c.where)) << error;
        EXPECT_EQ(error.find("json.exception"), std::string::npos) << error;
    }
}

TEST(JsonReader, NestingIsBounded) {
    // One opening bracket per level, so the column of a bracket equals its depth.
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(parse(nested(kMaxDepth)).ok());
    // The first bracket past the limit is the one named. The message spells out 128, so a change
    // of kMaxDepth has to be made in this text as well.
    EXPECT_EQ(parse_error(nested(kMaxDepth + 1)),
              "nesting deeper than 128 levels at line 1 column " + std::to_string(kMaxDepth + 1));
    // These brackets are left open, yet the error must be about depth: reading has to stop at the
    // limit instead of going on to the missing ends.
    EXPECT_NE(parse_error(std::string(100000, '[')).find("nesting deeper"), std::string::npos);
}

// Runs both stages and passes on the error of the one that failed. The decode overload for Sample
// is declared further down and is still found, because argument-dependent lookup happens where the
// template is instantiated.
template <typename T>
Result<T> decode_text(std::string_view text) {
    auto doc = parse(text);
    if (!doc) return fail(doc.error());
    T out{};
    if (auto r = decode(doc->root(), out); !r) return fail(r.error());
    return out;
}

template <typename T>
struct DecodeCase {
    std::string text;
    // For an optional T there are two layers: an outer value holding an empty optional expects
    // null to be accepted, while an empty outer one expects the error.
    std::optional<T> value;  // nullopt: the error below is expected
    std::string error = {};
};

// T has to be given by the caller, as a braced list does not let it be deduced.
template <typename T>
void check(const std::vector<DecodeCase<T>>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto got = decode_text<T>(c.text);
        if (c.value) {
            // A failure here leaves check and skips its remaining rows, but the calling test goes
            // on.
            ASSERT_TRUE(got.ok()) << got.error();
            EXPECT_EQ(*got, *c.value);
        } else {
            EXPECT_EQ(got.ok() ? "<no error>" : got.error(), c.error);
        }
    }
}

// What counts is how the number is written, not its value: 100.0 and 1e2 are whole yet refused as
// floating point. A whole number outside the range is an invalid value, a wrong kind an invalid
// type. 18446744073709551616 is 2^64, too large for a 64-bit integer, so it arrives as floating
// point and gets the type error.
TEST(JsonDecode, WholeNumbers) {
    check<std::uint32_t>({
        {"0", 0u},
        {"100", 100u},
        {"4294967295", std::numeric_limits<std::uint32_t>::max()},
        {"-0", 0u},
        {"4294967296", std::nullopt, "invalid value: integer `4294967296`, expected u32 at line 1 column 1"},
        {" -5", std::nullopt, "invalid value: integer `-5`, expected u32 at line 1 column 2"},
        {"100.0", std::nullopt, "invalid type: floating point `100.0`, expected u32 at line 1 column 1"},
        {"100.5", std::nullopt, "invalid type: floating point `100.5`, expected u32 at line 1 column 1"},
        {"1e2", std::nullopt, "invalid type: floating point `100.0`, expected u32 at line 1 column 1"},
        {"18446744073709551616", std::nullopt,
         "invalid type: floating point `1.8446744073709552e+19`, expected u32 at line 1 column 1"},
        {R"("5")", std::nullopt, R"(invalid type: string "5", expected u32 at line 1 column 1)"},
        {"true", std::nullopt, "invalid type: boolean `true`, expected u32 at line 1 column 1"},
        {"null", std::nullopt, "invalid type: null, expected u32 at line 1 column 1"},
    });
}

// Whole numbers are welcome here, unlike the reverse above. The largest 64-bit integer has no
// exact double; the expected literal is rounded in the same way, so the two compare equal.
TEST(JsonDecode, Numbers) {
    check<double>({
        {"1200", 1200.0},
        {"1200.5", 1200.5},
        {"-3", -3.0},
        {"1e3", 1000.0},
        {"18446744073709551615", 18446744073709551615.0},
        {R"("1")", std::nullopt, R"(invalid type: string "1", expected f64 at line 1 column 1)"},
        {"null", std::nullopt, "invalid type: null, expected f64 at line 1 column 1"},
        {"[1]", std::nullopt, "invalid type: sequence, expected f64 at line 1 column 1"},
    });
}

// Nothing is converted: neither 1 nor the text "true" stands for a boolean.
TEST(JsonDecode, Booleans) {
    check<bool>({
        {"true", true},
        {"false", false},
        {"1", std::nullopt, "invalid type: integer `1`, expected a boolean at line 1 column 1"},
        {R"("true")", std::nullopt, R"(invalid type: string "true", expected a boolean at line 1 column 1)"},
        {"null", std::nullopt, "invalid type: null, expected a boolean at line 1 column 1"},
        {"{}", std::nullopt, "invalid type: map, expected a boolean at line 1 column 1"},
    });
}

TEST(JsonDecode, Texts) {
    check<std::string>({
        {R"("x")", std::string("x")},
        {R"("")", std::string()},
        {R"("\u00e9\n")", std::string("\xC3\xA9\n")},
        {"1", std::nullopt, "invalid type: integer `1`, expected a string at line 1 column 1"},
        {"[]", std::nullopt, "invalid type: sequence, expected a string at line 1 column 1"},
        {"null", std::nullopt, "invalid type: null, expected a string at line 1 column 1"},
    });
    // null becomes an empty optional, which the plain string above refuses. Other wrong types get
    // the same message as a plain string, without a word about null.
    check<std::optional<std::string>>({
        {"null", std::optional<std::string>()},
        {R"("x")", std::optional<std::string>("x")},
        {"false", std::nullopt, "invalid type: boolean `false`, expected a string at line 1 column 1"},
    });
}

TEST(JsonDecode, Sequences) {
    using Texts = std::vector<std::string>;
    check<Texts>({
        {"[]", Texts{}},
        {R"(["a", "b"])", Texts{"a", "b"}},
        {R"("a")", std::nullopt, R"(invalid type: string "a", expected a sequence at line 1 column 1)"},
        {R"({"a": 1})", std::nullopt, "invalid type: map, expected a sequence at line 1 column 1"},
        {"[\"a\",\n 1]", std::nullopt, "invalid type: integer `1`, expected a string at line 2 column 2"},
    });
}

// The initialisers are what a defaulted field keeps when its key is absent. "count" is required,
// so its 7 must not show up in a decoded record.
struct Sample {
    std::string name;
    bool flag = true;
    std::uint32_t count = 7;
    std::optional<std::string> note;

    // Needed by check, which compares whole records with EXPECT_EQ.
    bool operator==(const Sample&) const = default;
};

// The order of this table is the order of the array form and of the search for missing keys.
// "flag" has a default but stands before the required "count", so an array cannot leave it out;
// "note" comes last and can be dropped.
constexpr Field<Sample> sample_fields[] = {
    required<&Sample::name>("name"),
    defaulted<&Sample::flag>("flag"),
    required<&Sample::count>("count"),
    defaulted<&Sample::note>("note"),
};

// The name given here is the one in messages such as "expected struct Sample".
Result<void> decode(Value v, Sample& out) { return decode_record(v, "Sample", sample_fields, out); }

// A missing field is reported at the closing brace, column 15 for {"flag": false}. An array that
// is too short is reported at its closing bracket, one that is too long at the first extra
// element: the 5 at column 21. Unknown keys are skipped with everything in them, so the "name"
// inside "extra" does not count. An explicit null is not the same as an absent field: for "flag"
// it is a type error.
TEST(JsonDecode, Records) {
    check<Sample>({
        // Object form: any order, defaults for what is absent.
        {R"({"name": "a", "count": 1})", Sample{"a", true, 1, std::nullopt}},
        {R"({"note": "n", "count": 2, "flag": false, "name": "b"})", Sample{"b", false, 2, "n"}},
        {R"({"name": "a", "count": 1, "note": null})", Sample{"a", true, 1, std::nullopt}},
        {R"({"name": "a", "count": 1, "extra": {"x": [1, {"y": null}], "name": 5}, "more": "z"})",
         Sample{"a", true, 1, std::nullopt}},
        {"{}", std::nullopt, "missing field `name` at line 1 column 2"},
        // The first missing key in declaration order, not in text order.
        {R"({"flag": false})", std::nullopt, "missing field `name` at line 1 column 15"},
        {"{\"name\": \"a\"\n}", std::nullopt, "missing field `count` at line 2 column 1"},
        // A bad value is reported before missing keys.
        {R"({"count": "x"})", std::nullopt, R"(invalid type: string "x", expected u32 at line 1 column 11)"},
        {R"({"name": 1, "count": 1})", std::nullopt, "invalid type: integer `1`, expected a string at line 1 column 10"},
        {R"({"name": "a", "count": 1, "count": 2})", std::nullopt, "duplicate field `count` at line 1 column 27"},
        // Array form: declaration order; trailing defaulted elements may be left out.
        {R"(["a", false, 3])", Sample{"a", false, 3, std::nullopt}},
        {R"(["a", true, 3, "n"])", Sample{"a", true, 3, "n"}},
        {R"(["a", true, 3, null])", Sample{"a", true, 3, std::nullopt}},
        {"[]", std::nullopt, "invalid length 0, expected struct Sample with 4 elements at line 1 column 2"},
        {R"(["a"])", std::nullopt, "invalid length 1, expected struct Sample with 4 elements at line 1 column 5"},
        {R"(["a", true])", std::nullopt, "invalid length 2, expected struct Sample with 4 elements at line 1 column 11"},
        {R"(["a", null, 3])", std::nullopt, "invalid type: null, expected a boolean at line 1 column 7"},
        {R"(["a", true, 3, "n", 5])", std::nullopt,
         "invalid length 5, expected struct Sample with 4 elements at line 1 column 21"},
        {R"("a")", std::nullopt, R"(invalid type: string "a", expected struct Sample at line 1 column 1)"},
        {"null", std::nullopt, "invalid type: null, expected struct Sample at line 1 column 1"},
    });
}

TEST(JsonDecode, AFailedRecordLeavesTheTargetAlone) {
    // "name" is good and "count" is missing, so the failure shows up after a value has been read.
    // A decoder writing straight into its target would leave "new" behind.
    auto doc = parse(R"({"name": "new"})");
    ASSERT_TRUE(doc.ok());
    Sample target{"old", false, 1, "kept"};
    EXPECT_FALSE(decode(doc->root(), target).ok());
    // Each old value differs from Sample's defaults, so a reset target would be noticed as well as
    // a half-filled one.
    EXPECT_EQ(target, (Sample{"old", false, 1, "kept"}));
}

}  // namespace
}  // namespace vyre::json
