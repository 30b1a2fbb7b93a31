#include "languages/c/macro_idioms/words.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "languages/c/macro_idioms/lexer.hpp"

namespace zarnu_c::macro_idioms {

const WordTable kWordTable = [] {
    std::unordered_map<std::string_view, std::uint8_t> m;
    for (std::string_view w : {"void", "char", "short", "int", "long", "float", "double", "signed", "unsigned",
                               "_Bool", "bool", "_Complex", "__int128", "__signed__", "__unsigned__"}) {
        m[w] = kTypeWord;
    }
    for (std::string_view w : {"struct", "union", "enum"}) m[w] = kTagWord;
    for (std::string_view w :
         {"static", "extern", "auto", "register", "typedef", "inline", "__inline", "__inline__", "__forceinline",
          "const", "__const", "volatile", "__volatile__", "restrict", "__restrict", "__restrict__", "_Atomic",
          "_Noreturn", "noreturn", "_Thread_local", "thread_local", "__thread", "__extension__", "constexpr",
          "_Nonnull", "_Nullable"}) {
        m[w] = kSpecifierWord;
    }
    for (std::string_view w : {"__attribute__", "__attribute", "__declspec", "_declspec", "__asm__", "__asm", "asm"}) {
        m[w] = kAttributeWord;
    }
    for (std::string_view w : {"if", "else", "while", "for", "do", "switch", "case", "default", "return", "break",
                               "continue", "goto", "sizeof", "offsetof", "alignof", "_Alignof", "__alignof__",
                               "__alignof", "_alignof", "_Generic", "typeof", "__typeof__", "__typeof", "defined",
                               "_Static_assert", "static_assert"}) {
        m[w] = kStatementWord;
    }
    // Keywords of four letters or more with two neighbouring letters
    // swapped: typos no real name looks like (`fi`, `od` may be names).
    static const std::vector<std::string> swapped = [&] {
        std::vector<std::string> out;
        for (auto [text, word_class] : m) {
            if (text.size() < 4 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
                continue;
            }
            for (std::size_t i = 0; i + 1 < text.size(); ++i) {
                std::string w(text);
                std::swap(w[i], w[i + 1]);
                if (w != text) out.push_back(std::move(w));
            }
        }
        return out;
    }();
    for (const std::string& w : swapped) m.try_emplace(w, kMisspeltWord);
    WordTable table;
    for (auto [text, word_class] : m) {
        const auto first = static_cast<unsigned char>(text[0]);
        table.buckets[first][text.size()].push_back({text, word_class});
        table.lengths[first] |= std::uint32_t{1} << text.size();
        table.last_bytes[first][text.size()] |= std::uint64_t{1} << (static_cast<unsigned char>(text.back()) & 63);
        table.most_capitals = std::max<int>(
            table.most_capitals, static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
                return c >= 'A' && c <= 'Z';
            })));
    }
    return table;
}();

std::uint8_t word_class_in_bucket(std::string_view s) {
    // The words of the bucket have the first byte and the length of `s`: the
    // rest is compared in line, as most differ within a byte or two.
    const std::size_t n = s.size();
    const auto first = static_cast<unsigned char>(s[0]);
    if (!((kWordTable.last_bytes[first][n] >> (static_cast<unsigned char>(s.back()) & 63)) & 1)) return 0;
    for (const WordTable::Word& w : kWordTable.buckets[first][n]) {
        std::size_t k = 1;
        while (k < n && w.text[k] == s[k]) ++k;
        if (k == n) return w.word_class;
    }
    return 0;
}

bool macro_looking(std::string_view s) {
    if (s.size() >= 3 && s[0] == '_' && s[1] == '_') return true;
    int capitals = 0;
    for (char c : s) {
        if (c >= 'A' && c <= 'Z') {
            ++capitals;
        } else if (!(digit(static_cast<unsigned char>(c)) || c == '_')) {
            return false;
        }
    }
    return capitals >= 2;
}

bool macro_like(std::string_view s) {
    if (macro_looking(s)) return true;
    // An underscore and a capital begin the names C reserves for the
    // implementation (`_Attr_access_`): never a program's own word.
    if (s.size() >= 3 && s[0] == '_' && s[1] >= 'A' && s[1] <= 'Z') return true;
    int capitals = 0;
    bool underscore = false;
    for (char c : s) {
        capitals += c >= 'A' && c <= 'Z';
        underscore = underscore || c == '_';
    }
    return underscore && capitals >= 2;
}

bool specifier_keyword(std::string_view s) { return word_class(s) & kSpecifierWord; }
bool attribute_keyword(std::string_view s) { return word_class(s) & kAttributeWord; }
bool statement_keyword(std::string_view s) { return word_class(s) & kStatementWord; }
bool keyword(std::string_view s) { return word_class(s) != 0; }

bool iteration_name(std::string_view s) {
    std::string lower(s);
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    const std::string_view l = lower;
    return l.find("foreach") != std::string_view::npos || l.find("for_each") != std::string_view::npos ||
           l.ends_with("_each") || l.find("_each_") != std::string_view::npos;
}

bool near_declaration_keyword(std::string_view s) {
    if (s.size() > WordTable::kLongest) return false;
    constexpr std::uint8_t kDeclarationWord = kTypeWord | kTagWord | kSpecifierWord;
    std::string edit;
    auto hit = [&] { return (word_class(edit) & kDeclarationWord) != 0; };
    for (std::size_t i = 0; i < s.size(); ++i) {
        edit.assign(s).erase(i, 1);
        if (hit()) return true;
        if (i + 1 < s.size()) {
            edit.assign(s);
            std::swap(edit[i], edit[i + 1]);
            if (hit()) return true;
        }
    }
    for (char c = 'a'; c <= 'z'; ++c) {
        for (std::size_t i = 0; i <= s.size(); ++i) {
            edit.assign(s).insert(i, 1, c);
            if (hit()) return true;
            if (i < s.size()) {
                edit.assign(s);
                edit[i] = c;
                if (hit()) return true;
            }
        }
    }
    return false;
}

bool plain_lower_case(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'a' && c <= 'z') || digit(static_cast<unsigned char>(c)); });
}

bool compound_name(std::string_view s) {
    return s.size() >= 3 && s[0] != '_' && s.find('_', 1) != std::string_view::npos && s.back() != '_';
}

}  // namespace zarnu_c::macro_idioms
