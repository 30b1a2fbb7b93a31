#pragma once
// The words the idioms care about, by class, and the spellings that tell a
// macro's name from a plain one.
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace zarnu_c::macro_idioms {

// The classes of the words the idioms care about, one hash lookup a word.
enum WordClass : std::uint8_t {
    kTypeWord = 1,       // names a type on its own
    kTagWord = 2,        // struct, union, enum
    kSpecifierWord = 4,  // storage classes, qualifiers, function specifiers
    kAttributeWord = 8,  // followed by a parenthesised argument
    kStatementWord = 16,
    kMisspeltWord = 32,  // a keyword with two letters swapped (`tyepdef`)
};

// The words by their first byte and length: most identifiers are rejected
// by one bit of `lengths`, the rest by one or two comparisons.
struct WordTable {
    static constexpr std::size_t kLongest = 16;
    struct Word {
        std::string_view text;
        std::uint8_t word_class;
    };
    std::array<std::array<std::vector<Word>, kLongest + 1>, 128> buckets;
    // Bit n of lengths[c]: a word starts with c and has n bytes.
    std::array<std::uint32_t, 128> lengths{};
    // Bit (b & 63) of last_bytes[c][n]: a word of the bucket ends with b.
    std::array<std::array<std::uint64_t, kLongest + 1>, 128> last_bytes{};
    // The most capitals a word has: a name with more is none of them.
    int most_capitals = 0;
};

// The table of the words above.
extern const WordTable kWordTable;

// word_class() of a name that passed the test of the first byte and length.
std::uint8_t word_class_in_bucket(std::string_view s);

// The word class bits of `s`, 0 for any other name. The test that rejects
// most names is inline: every identifier of a retried file is asked.
inline std::uint8_t word_class(std::string_view s) {
    const auto first = static_cast<unsigned char>(s.empty() ? 0 : s[0]);
    if (first >= kWordTable.buckets.size() || s.size() > WordTable::kLongest ||
        !((kWordTable.lengths[first] >> s.size()) & 1)) {
        return 0;
    }
    return word_class_in_bucket(s);
}

// Capitals, digits and underscores with at least two capitals
// (`SQLITE_API`, `FAR`), or a leading double underscore (`__cdecl`).
bool macro_looking(std::string_view s);

// A macro-looking name, or one with capitals and an underscore in it
// (`PyAPI_FUNC`, `Py_DEPRECATED`, `PyObject_HEAD`), or a reserved name
// (`_Attr_access_`): no plain lower-case word that a typo would give.
bool macro_like(std::string_view s);

inline bool one_of(std::string_view s, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), s) != words.end();
}

bool specifier_keyword(std::string_view s);
bool attribute_keyword(std::string_view s);
bool statement_keyword(std::string_view s);
bool keyword(std::string_view s);

// A name that reads as iteration: `for_each`, `foreach` in any case, or an
// `_each` word (`list_for_each_entry`, `RB_FOREACH`, `hash_each`).
bool iteration_name(std::string_view s);

// Whether one edit (a byte deleted, inserted, replaced, or two neighbours
// swapped) makes `s` a type, tag or specifier keyword (`statc`, `unsinged`).
bool near_declaration_keyword(std::string_view s);

// Lower-case letters and digits only, as every keyword is spelt.
bool plain_lower_case(std::string_view s);

// A name with an underscore after its first letter (`z_const`,
// `deliberate_fall_through`): no misspelt keyword looks so.
bool compound_name(std::string_view s);

}  // namespace zarnu_c::macro_idioms
