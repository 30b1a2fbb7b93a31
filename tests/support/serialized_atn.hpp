#pragma once
// The serialized ATN of a generated lexer or parser, read from the .interp
// file the tool writes next to the sources.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace zarnu_test {

// The ATN as the tool serializes it into the .interp file: format version 3
// (later tools write 4; the ATN is the same). Version 3 stores every word
// after the first plus 2, carries a 16-byte identifier after the version and
// splits the sets into a 16-bit and a 32-bit table, 9 words more in all.
// Counted here as serialized: deserializing adds edges of its own.
struct SerializedAtn {
    std::size_t words = 0;
    int version = 0;
    int grammar_type = 0;
    int max_token_type = 0;
    struct State {
        int type;  // 0 for a state the tool removed; 2 rule start, 7 rule stop
        int rule;
    };
    std::vector<State> states;
    std::vector<int> non_greedy_states;
    std::vector<int> precedence_states;
    std::vector<int> rule_start;
    std::vector<int> rule_token_type;  // lexer only
    std::vector<int> mode_start;
    std::size_t sets = 0;
    struct Edge {
        int from, to, type, arg1, arg2, arg3;
    };
    std::vector<Edge> edges;
    std::vector<int> decisions;
    struct LexerAction {
        int type, data1, data2;
    };
    std::vector<LexerAction> actions;

    std::size_t edges_of_type(int type) const {
        return static_cast<std::size_t>(
            std::count_if(edges.begin(), edges.end(), [&](const Edge& e) { return e.type == type; }));
    }
};

enum EdgeType : int { kRule = 3, kPredicate = 4, kAction = 6, kPrecedence = 10 };

// The words of the ATN in an .interp file as the tool wrote them, every one
// after the first still raised by 2, as the generated code holds them.
inline std::vector<std::uint16_t> read_atn_words(const std::string& interp) {
    std::ifstream in(interp);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = text.find("atn:\n[");
    if (at == std::string::npos) throw std::runtime_error("no ATN in " + interp);
    std::vector<std::uint16_t> words;
    const char* end = text.data() + text.size();
    for (const char* c = text.data() + at + 6; c < end && *c != ']';) {
        int v = 0;
        const auto [next_char, error] = std::from_chars(c, end, v);
        if (error != std::errc() || v < 0 || v > 0xFFFF) throw std::runtime_error("bad ATN word in " + interp);
        words.push_back(static_cast<std::uint16_t>(v));
        c = next_char;
        while (c < end && (*c == ',' || *c == ' ')) ++c;
    }
    return words;
}

inline SerializedAtn read_atn(const std::string& interp) {
    std::vector<int> w;
    for (const std::uint16_t word : read_atn_words(interp)) w.push_back(w.empty() ? word : (word - 2) & 0xFFFF);
    std::size_t p = 0;
    auto next = [&] { return w.at(p++); };
    SerializedAtn atn;
    atn.words = w.size();
    atn.version = next();
    p += 8;  // identifier
    atn.grammar_type = next();
    atn.max_token_type = next();
    for (int n = next(); n > 0; --n) {
        const int type = next();
        if (type == 0) {
            atn.states.push_back({0, -1});
            continue;
        }
        atn.states.push_back({type, next()});
        if (type == 12 || (type >= 3 && type <= 5)) next();  // loop back or block end state
    }
    for (int n = next(); n > 0; --n) atn.non_greedy_states.push_back(next());
    for (int n = next(); n > 0; --n) atn.precedence_states.push_back(next());
    for (int n = next(); n > 0; --n) {
        atn.rule_start.push_back(next());
        if (atn.grammar_type == 0) atn.rule_token_type.push_back(next());
    }
    for (int n = next(); n > 0; --n) atn.mode_start.push_back(next());
    for (const int bound_words : {1, 2}) {
        for (int n = next(); n > 0; --n, ++atn.sets) {
            const int intervals = next();
            next();  // contains EOF
            p += static_cast<std::size_t>(intervals * 2 * bound_words);
        }
    }
    for (int n = next(); n > 0; --n) {
        SerializedAtn::Edge e{};
        e.from = next(), e.to = next(), e.type = next(), e.arg1 = next(), e.arg2 = next(), e.arg3 = next();
        atn.edges.push_back(e);
    }
    for (int n = next(); n > 0; --n) atn.decisions.push_back(next());
    if (atn.grammar_type == 0) {
        for (int n = next(); n > 0; --n) {
            SerializedAtn::LexerAction a{};
            a.type = next(), a.data1 = next(), a.data2 = next();
            atn.actions.push_back(a);
        }
    }
    if (p != w.size()) throw std::runtime_error("trailing words in " + interp);
    return atn;
}

}  // namespace zarnu_test
