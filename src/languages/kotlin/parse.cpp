#include "languages/kotlin/parse.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CommonTokenStream.h"
#include "KotlinParser.h"
#include "core/parser_console.hpp"
#include "languages/antlr/char_stream.hpp"
#include "languages/antlr/error_list.hpp"
#include "languages/antlr/error_strategy.hpp"
#include "languages/antlr/parse_bundle.hpp"
#include "languages/kotlin/lexer.hpp"

namespace zarnu_kotlin {

using generated::kotlin_parser::KotlinParser;

namespace {

// An if whose body is another if, without braces, as in
// `if (a) if (b) x else y`: each level's prediction of its else reads the
// whole body with the full rule stack, and the runtime's comparisons of the
// stacks it merges grow exponentially with the levels, inside a single
// prediction step, where the work limit cannot stop them (seven levels with
// their elses take under a second, eight two seconds, each further level
// about three times as long). Such nesting is stopped before the parse;
// else-if chains nest in the else branch and are not counted.
constexpr std::size_t kMaxBracelessIfs = 7;

std::optional<std::string> check_braceless_ifs(zarnu_antlr::TokenView all) {
    // Positions in `all` of the default-channel tokens other than line
    // breaks, and per such token the closing parenthesis of an opening one
    // and the ifs of the chain an if ends: 32 bits and 8 a token, as this
    // runs while every token of the file is alive.
    if (all.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    std::vector<std::uint32_t> tokens;
    std::size_t kept = 0;
    for (const antlr4::Token* t : all) {
        if (t->getChannel() == antlr4::Token::DEFAULT_CHANNEL && t->getType() != KotlinParser::NL) ++kept;
    }
    tokens.reserve(kept);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const antlr4::Token* t = all[i];
        if (t->getChannel() == antlr4::Token::DEFAULT_CHANNEL && t->getType() != KotlinParser::NL) {
            tokens.push_back(static_cast<std::uint32_t>(i));
        }
    }
    const auto type = [&](std::size_t i) { return all[tokens[i]]->getType(); };
    // The closing parenthesis of each opening one, in one pass.
    std::vector<std::uint32_t> closing(tokens.size(), static_cast<std::uint32_t>(tokens.size()));
    std::vector<std::uint32_t> open;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (type(i) == KotlinParser::LPAREN) open.push_back(static_cast<std::uint32_t>(i));
        if (type(i) == KotlinParser::RPAREN && !open.empty()) {
            closing[open.back()] = static_cast<std::uint32_t>(i);
            open.pop_back();
        }
    }
    // chain[i]: the ifs of the braceless chain that ends with the if at i.
    std::vector<std::uint8_t> chain(tokens.size(), 0);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (type(i) != KotlinParser::IF) continue;
        if (chain[i] == 0) chain[i] = 1;
        if (chain[i] > kMaxBracelessIfs) {
            return "if expressions nest more than " + std::to_string(kMaxBracelessIfs) + " deep without braces at line " +
                   std::to_string(all[tokens[i]]->getLine());
        }
        // The body's first token follows the condition's parentheses.
        if (i + 1 >= tokens.size() || type(i + 1) != KotlinParser::LPAREN) continue;
        const std::size_t body = std::size_t{closing[i + 1]} + 1;
        if (body < tokens.size() && type(body) == KotlinParser::IF) chain[body] = static_cast<std::uint8_t>(chain[i] + 1);
    }
    return std::nullopt;
}

// Marks each name `context` before an opening parenthesis as CONTEXT, which
// may begin context parameters and is a name everywhere else; the lexer
// reads only the word.
void mark_context_names(const std::vector<antlr4::Token*>& tokens) {
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        antlr4::Token* t = tokens[i];
        if (t->getType() != KotlinParser::Identifier || tokens[i + 1]->getType() != KotlinParser::LPAREN ||
            t->getText() != "context") {
            continue;
        }
        if (auto* writable = dynamic_cast<antlr4::WritableToken*>(t)) writable->setType(KotlinParser::CONTEXT);
    }
}

// Braces a file lacks, placed by its indentation, where it has more
// opening braces than closing ones or fewer. A line the parser sees begin
// (after a line break token) that stands no deeper than the line that
// opened the innermost open brace, as in
//
//     fun f() {
//         if (x > 0) {
//             return 1
//
//         return 2        <- the if's brace closes before this line
//     }
//     fun g() = 3
//
// closes that brace before the line break, if the brace opens a block
// that goes on on the next lines: it ends its line, or the parameters of
// its lambda do (a stray brace typed into a line does not, and is left to
// the parser's recovery). The if's body ends there, and
// `f` and `g` read as written, not `g` as a local function of `f` and the
// rest of the file inside it. A line as deep closes it only once a deeper
// one stood inside it (code written without indentation tells nothing),
// and not when it begins with a closing bracket, which closes one opened
// on a line as deep, or with `else`, `catch`, `finally` or a `.` that goes
// on with what came before. A closing brace at the start of a line deeper
// than the line that opened the innermost open brace, where the file lacks
// opening ones, closes one missing at the end of the last line as deep
// that a deeper line follows: `fun f(): Int` before a deeper body and the
// body's `}` at its depth opens the body at the header's end, so the class
// goes on past it. A line string left open whose text took in a `}`, as
// in `require(n >= 0) { n < 0: $n" }`, closes the brace opened on its line
// where the string ends, at its line's end. Braces inside brackets of
// another kind are never put in.
// Nothing is put in unless the braces put in are as many as the file
// lacks and every bracket then pairs up with one of its kind: else the
// indentation does not tell the places, and the parser's own recovery
// reads the file. `closers` are the closing parentheses and brackets put
// in already, each closing the innermost open one (see
// KotlinLexer::ended_brackets).
bool opens_brace(std::size_t type) {
    return type == KotlinParser::LCURL || type == KotlinParser::LineStrExprStart ||
           type == KotlinParser::MultiLineStrExprStart;
}

// Closing braces a file lacks: its opening braces less its closing ones.
std::ptrdiff_t lacking_braces(zarnu_antlr::TokenView tokens) {
    std::ptrdiff_t lacking = 0;
    for (const antlr4::Token* t : tokens) {
        const std::size_t type = t->getType();
        lacking += opens_brace(type) ? 1 : type == KotlinParser::RCURL ? -1 : 0;
    }
    return lacking;
}

// Closes the innermost of `open` (records with the `type` of their opening
// bracket) with the closing bracket `type`; false, and nothing closed,
// where the two do not pair.
template <class Open>
bool close_innermost(std::vector<Open>& open, std::size_t type) {
    if (open.empty()) return false;
    const std::size_t opened = open.back().type;
    const bool pairs = type == KotlinParser::RCURL    ? opens_brace(opened)
                       : type == KotlinParser::RPAREN ? opened == KotlinParser::LPAREN
                                                      : opened == KotlinParser::LSQUARE;
    if (pairs) open.pop_back();
    return pairs;
}

// The braces `put` in text order, if with them every bracket pairs up
// (`paired`) and they are as many as the file lacks (`lacking`); else none.
std::vector<zarnu_antlr::MissingBracket> in_order_if_paired(bool paired, std::vector<zarnu_antlr::MissingBracket> put,
                                                            std::ptrdiff_t lacking) {
    if (!paired || put.size() != static_cast<std::size_t>(lacking < 0 ? -lacking : lacking)) return {};
    std::sort(put.begin(), put.end(),
              [](const zarnu_antlr::MissingBracket& a, const zarnu_antlr::MissingBracket& b) { return a.before < b.before; });
    return put;
}

// Whether a token of `type` after a `}` on its line goes on as code, not
// as what may follow a block (`else`, `.`, `)`).
bool goes_on_as_code(std::size_t type) {
    switch (type) {
        case KotlinParser::Identifier:
        case KotlinParser::FUN:
        case KotlinParser::VAL:
        case KotlinParser::VAR:
        case KotlinParser::CLASS:
        case KotlinParser::INTERFACE:
        case KotlinParser::OBJECT:
        case KotlinParser::PUBLIC:
        case KotlinParser::PRIVATE:
        case KotlinParser::PROTECTED:
        case KotlinParser::INTERNAL:
        case KotlinParser::OVERRIDE:
        case KotlinParser::RETURN:
        case KotlinParser::IF:
        case KotlinParser::FOR:
            return true;
        default:
            return false;
    }
}

// Whether the token at `i` stands between two letters or digits, with no
// blank on either side, as a bracket typed into a word does.
bool inside_word(zarnu_antlr::TokenView tokens, std::size_t i) {
    const auto word = [](const std::string& text, bool last) {
        if (text.empty()) return false;
        const unsigned char c = static_cast<unsigned char>(last ? text.back() : text.front());
        return c == '_' || c >= 0x80 || std::isalnum(c) != 0;
    };
    if (i == 0 || i + 1 >= tokens.size()) return false;
    const antlr4::Token* before = tokens[i - 1];
    const antlr4::Token* after = tokens[i + 1];
    return before->getStopIndex() + 1 == tokens[i]->getStartIndex() &&
           tokens[i]->getStopIndex() + 1 == after->getStartIndex() && word(before->getText(), true) &&
           word(after->getText(), false);
}

std::vector<zarnu_antlr::MissingBracket> braces_by_indentation(zarnu_antlr::TokenView tokens,
                                                               const std::vector<zarnu_antlr::MissingBracket>& closers) {
    const std::ptrdiff_t lacking = lacking_braces(tokens);
    if (lacking == 0) return {};
    struct Open {
        std::size_t type;
        std::size_t indent;  // of the line that opened it
        std::size_t line;    // the number of line starts before it
        bool deeper = false;  // a line deeper than `indent` began since
        bool block = false;   // a brace that ends its line, or its lambda's parameters do
    };
    // The lines the parser sees begin: their first token, its column, and
    // the first line break before it.
    struct Line {
        std::size_t first;
        std::size_t column;
        std::size_t break_run;
    };
    std::vector<Open> open;
    std::vector<Line> lines;
    std::vector<zarnu_antlr::MissingBracket> missing;
    std::size_t line_indent = 0;
    std::size_t break_run = 0;  // the first line break before the current token
    auto closer = closers.begin();
    // Per line string open, the number of brackets open where it opened
    // (a template's line breaks are the code's), and whether the text of
    // the innermost holds a `}`.
    std::vector<std::size_t> strings;
    bool swallowed = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const antlr4::Token* t = tokens[i];
        const std::size_t type = t->getType();
        if (type == antlr4::Token::EOF) break;
        if (closer != closers.end() && closer->before == i) {
            if (!close_innermost(open, closer->type)) return {};
            ++closer;
        }
        if (i == 0 || t->getLine() != tokens[i - 1]->getLine()) line_indent = t->getCharPositionInLine();
        if (type == KotlinParser::QUOTE_OPEN || type == KotlinParser::TRIPLE_QUOTE_OPEN) {
            strings.push_back(open.size());
            swallowed = false;
        } else if (type == KotlinParser::QUOTE_CLOSE || type == KotlinParser::TRIPLE_QUOTE_CLOSE) {
            if (!strings.empty()) strings.pop_back();
        } else if (type == KotlinParser::LineStrText && t->getText().find('}') != std::string::npos) {
            swallowed = true;
        }
        // A `}` typed into a word, as in `exte}rnal`, closes no block (see
        // stray_brackets): indentation tells nothing.
        if (lacking < 0 && type == KotlinParser::RCURL && inside_word(tokens, i)) return {};
        if (type == KotlinParser::NL) {
            if (!strings.empty() && strings.back() == open.size()) {
                // The end of a line string left open, which took in the `}`
                // of a brace opened on its line: the brace closes here.
                strings.pop_back();
                if (lacking > 0 && swallowed && !open.empty() && open.back().type == KotlinParser::LCURL &&
                    open.back().line == lines.size()) {
                    missing.push_back({KotlinParser::RCURL, i, i});
                    open.pop_back();
                }
            }
            if (i == 0 || tokens[i - 1]->getType() != KotlinParser::NL) {
                break_run = i;
                // A `{` in braces left open at the end of its line with
                // code after it, as in `fun remove{Listener(l) {`, was typed
                // into the line (see stray_brackets): the indentation of the
                // lines after it tells nothing.
                for (std::size_t k = open.size(); lacking > 0 && k-- > 0 && open[k].line == lines.size();) {
                    if (open[k].type == KotlinParser::LCURL && !open[k].block &&
                        (k == 0 || opens_brace(open[k - 1].type))) {
                        return {};
                    }
                }
            }
            continue;
        }
        bool put_open = false;
        if (i > 0 && tokens[i - 1]->getType() == KotlinParser::NL) {
            const std::size_t column = t->getCharPositionInLine();
            const bool goes_on = type == KotlinParser::RCURL || type == KotlinParser::RPAREN ||
                                 type == KotlinParser::RSQUARE || type == KotlinParser::ELSE ||
                                 type == KotlinParser::CATCH || type == KotlinParser::FINALLY ||
                                 type == KotlinParser::DOT;
            // The first line in a block standing less deep than the line
            // with its brace, as after a class header on two lines whose
            // second is the deeper: that line's depth tells nothing of
            // where the block ends.
            if (!open.empty() && open.back().block && open.back().line == lines.size() &&
                column < open.back().indent && type != KotlinParser::RCURL && type != KotlinParser::RPAREN &&
                type != KotlinParser::RSQUARE) {
                open.back().block = false;
            }
            while (lacking > 0 && !open.empty() && open.back().block &&
                   (column < open.back().indent || (column == open.back().indent && !goes_on && open.back().deeper))) {
                missing.push_back({KotlinParser::RCURL, break_run, i});
                open.pop_back();
            }
            // A `}` that code follows on its line, as in `}val x`, was
            // typed into it (see stray_brackets): indentation tells nothing.
            if (lacking < 0 && type == KotlinParser::RCURL && i + 1 < tokens.size() &&
                goes_on_as_code(tokens[i + 1]->getType())) {
                return {};
            }
            if (lacking < 0 && type == KotlinParser::RCURL &&
                (open.empty() || (open.back().type == KotlinParser::LCURL && column > open.back().indent))) {
                // The last line as deep since the innermost brace opened,
                // with a deeper line after it.
                const std::size_t since = open.empty() ? 0 : open.back().line;
                for (std::size_t k = lines.size(); k-- > since + 1;) {
                    if (lines[k - 1].column == column && lines[k].column > column) {
                        missing.push_back({KotlinParser::LCURL, lines[k].break_run, lines[k].first});
                        put_open = true;
                        break;
                    }
                    if (lines[k - 1].column < column) break;
                }
                if (!put_open) return {};
            }
            for (Open& o : open) o.deeper = o.deeper || column > o.indent;
            lines.push_back({i, column, break_run});
        }
        if (opens_brace(type) || type == KotlinParser::LPAREN || type == KotlinParser::LSQUARE) {
            open.push_back({type, line_indent, lines.size()});
            if (type == KotlinParser::LCURL) {
                // Only braces up to the line's end, or an arrow last.
                std::size_t end = i + 1;
                bool braces = true;
                while (end < tokens.size() && tokens[end]->getType() != KotlinParser::NL &&
                       tokens[end]->getType() != antlr4::Token::EOF) {
                    braces = braces && tokens[end]->getType() == KotlinParser::LCURL;
                    ++end;
                }
                open.back().block = braces || tokens[end - 1]->getType() == KotlinParser::ARROW;
            }
        } else if (put_open) {
            // Closes the brace put in for it.
        } else if (type == KotlinParser::RCURL || type == KotlinParser::RPAREN || type == KotlinParser::RSQUARE) {
            if (!close_innermost(open, type)) return {};
        }
    }
    // Braces put in for missing opening ones were found going back.
    return in_order_if_paired(open.empty(), std::move(missing), lacking);
}

// Brackets typed into a line, where indentation does not place the braces
// a file lacks: an opening brace that neither ends its line nor is closed
// on it, as in `fun in{terface A {`; a closing brace before a name or a
// declaration on its line, as in `exte}rnal fun f()`; a closing
// parenthesis or bracket inside a word where the innermost open bracket is
// a brace, or none, as in `inte)rface A {`: each is stray, and the parser passes over
// it. Only braces whose innermost open bracket is a brace (so the lexer
// read on in the mode it would have), and only where as many such braces
// stand as the file lacks and every other bracket then pairs up
// (`closers`, the closing parentheses and brackets put in already,
// included). The indices of the stray tokens, ascending.
std::vector<std::size_t> stray_brackets(zarnu_antlr::TokenView tokens,
                                        const std::vector<zarnu_antlr::MissingBracket>& closers) {
    const std::ptrdiff_t lacking = lacking_braces(tokens);
    const auto on_line_after = [&](std::size_t i) {
        return i + 1 < tokens.size() && tokens[i + 1]->getType() != KotlinParser::NL &&
               tokens[i + 1]->getType() != antlr4::Token::EOF;
    };
    // Each bracket open: its type and token.
    struct Open {
        std::size_t type;
        std::size_t at;
    };
    std::vector<Open> open;
    std::vector<std::size_t> stray;
    std::size_t stray_braces = 0;
    auto closer = closers.begin();
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const antlr4::Token* t = tokens[i];
        const std::size_t type = t->getType();
        if (type == antlr4::Token::EOF) break;
        if (closer != closers.end() && closer->before == i) {
            if (!close_innermost(open, closer->type)) return {};
            ++closer;
        }
        const bool in_braces = open.empty() || opens_brace(open.back().type);
        if (type == KotlinParser::NL) {
            // A brace opened on this line and open at its end, with code
            // after it on the line (not a lambda's parameters), at the
            // line's own break (the NL of a comment line after it stands on
            // the line too).
            const bool line_end = i > 0 && tokens[i - 1]->getType() != KotlinParser::NL;
            for (std::size_t k = open.size(); line_end && k-- > 0 && tokens[open[k].at]->getLine() == tokens[i - 1]->getLine();) {
                const bool parent_brace = k == 0 || opens_brace(open[k - 1].type);
                if (lacking > 0 && open[k].type == KotlinParser::LCURL && parent_brace && on_line_after(open[k].at) &&
                    tokens[i - 1]->getType() != KotlinParser::ARROW) {
                    stray.push_back(open[k].at);
                    ++stray_braces;
                    open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
                }
            }
            continue;
        }
        if (opens_brace(type) || type == KotlinParser::LPAREN || type == KotlinParser::LSQUARE) {
            open.push_back({type, i});
        } else if (type == KotlinParser::RCURL && lacking < 0 && in_braces && on_line_after(i) &&
                   goes_on_as_code(tokens[i + 1]->getType())) {
            stray.push_back(i);
            ++stray_braces;
        } else if ((type == KotlinParser::RPAREN || type == KotlinParser::RSQUARE) && in_braces &&
                   inside_word(tokens, i)) {
            stray.push_back(i);
        } else if (type == KotlinParser::RCURL || type == KotlinParser::RPAREN || type == KotlinParser::RSQUARE) {
            if (!close_innermost(open, type)) return {};
        }
    }
    if (!open.empty() || stray_braces != static_cast<std::size_t>(lacking < 0 ? -lacking : lacking)) return {};
    std::sort(stray.begin(), stray.end());
    return stray;
}

// The token type of `word`: the keyword spelt so, else a name.
std::size_t word_type(const std::string& word, const antlr4::dfa::Vocabulary& vocabulary) {
    static const std::unordered_map<std::string, std::size_t> kKeywords = [&vocabulary] {
        std::unordered_map<std::string, std::size_t> keywords;
        for (std::size_t type = 1; type <= vocabulary.getMaxTokenType(); ++type) {
            const std::string literal = vocabulary.getLiteralName(type);
            if (literal.size() > 2 && std::all_of(literal.begin() + 1, literal.end() - 1,
                                                  [](unsigned char c) { return std::isalpha(c) != 0; })) {
                keywords.emplace(literal.substr(1, literal.size() - 2), type);
            }
        }
        return keywords;
    }();
    const auto keyword = kKeywords.find(word);
    return keyword == kKeywords.end() ? std::size_t{KotlinParser::Identifier} : keyword->second;
}

// Where the stray bracket at `i` split a word in two, as in `exte}rnal` or
// `reactC]ontext`, with no blank on either side: the first half becomes
// the whole word (a name, or the keyword spelt so) and the second half is
// passed over like the bracket, so the line reads as written before the
// bracket was typed.
void rejoin_word(zarnu_antlr::TokenView tokens, std::size_t i, const antlr4::dfa::Vocabulary& vocabulary) {
    if (i == 0 || i + 1 >= tokens.size()) return;
    const antlr4::Token* bracket = tokens[i];
    auto* before = dynamic_cast<antlr4::WritableToken*>(const_cast<antlr4::Token*>(tokens[i - 1]));
    auto* after = dynamic_cast<antlr4::WritableToken*>(const_cast<antlr4::Token*>(tokens[i + 1]));
    if (before == nullptr || after == nullptr || before->getChannel() != antlr4::Token::DEFAULT_CHANNEL ||
        after->getChannel() != antlr4::Token::DEFAULT_CHANNEL ||
        before->getStopIndex() + 1 != bracket->getStartIndex() ||
        bracket->getStopIndex() + 1 != after->getStartIndex()) {
        return;
    }
    // A name or a keyword, read as a word.
    const auto word = [&](const antlr4::Token* t, const std::string& text) {
        const bool letters = !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
            return c == '_' || c >= 0x80 || std::isalnum(c) != 0;
        });
        return letters && word_type(text, vocabulary) == t->getType();
    };
    const std::string first = before->getText();
    const std::string second = after->getText();
    if (!word(before, first) || !word(after, second)) return;
    const std::string joined = first + second;
    before->setText(joined);
    before->setType(word_type(joined, vocabulary));
    after->setChannel(antlr4::Token::HIDDEN_CHANNEL);
}

// The brackets a file lacks: a closing parenthesis or bracket before each
// token at which the lexer ended one (KotlinLexer::ended_brackets, `ended`),
// then the braces placed by indentation; where indentation places none, the
// stray brackets (stray_brackets) go to `stray`.
std::vector<zarnu_antlr::MissingBracket> missing_brackets(zarnu_antlr::TokenView tokens,
                                                          const std::vector<KotlinLexer::EndedBracket>& ended,
                                                          std::vector<std::size_t>& stray) {
    std::vector<zarnu_antlr::MissingBracket> missing;
    auto next = ended.begin();
    for (std::size_t i = 0; i < tokens.size() && next != ended.end(); ++i) {
        const antlr4::Token* t = tokens[i];
        while (next != ended.end() && next->before < t->getStartIndex()) ++next;
        if (next != ended.end() && next->before == t->getStartIndex() && t->getType() != antlr4::Token::EOF) {
            missing.push_back({next->closer, i, i});
            ++next;
        }
    }
    std::vector<zarnu_antlr::MissingBracket> braces = braces_by_indentation(tokens, missing);
    if (braces.empty()) stray = stray_brackets(tokens, missing);
    std::vector<zarnu_antlr::MissingBracket> all(missing.size() + braces.size());
    std::merge(missing.begin(), missing.end(), braces.begin(), braces.end(), all.begin(),
               [](const zarnu_antlr::MissingBracket& a, const zarnu_antlr::MissingBracket& b) { return a.before < b.before; });
    return all;
}

// Where `tokens` end inside a string literal: the place of the end of input
// and the line of the outermost string left open. A line string ends at its
// line, but a multi-line one left open takes in the rest of the text, and
// the parser meets the missing close only at its end.
std::optional<std::pair<zarnu_antlr::diagnostics::ErrorPlace, std::size_t>> unclosed_string(
    zarnu_antlr::TokenView tokens) {
    if (tokens.empty() || tokens[tokens.size() - 1]->getType() != antlr4::Token::EOF) return std::nullopt;
    std::size_t open = 0;
    std::size_t outermost_line = 0;
    for (const antlr4::Token* t : tokens) {
        switch (t->getType()) {
            case KotlinParser::QUOTE_OPEN:
            case KotlinParser::TRIPLE_QUOTE_OPEN:
                if (open++ == 0) outermost_line = t->getLine();
                break;
            case KotlinParser::QUOTE_CLOSE:
            case KotlinParser::TRIPLE_QUOTE_CLOSE:
                if (open > 0) --open;
                break;
            default:
                break;
        }
    }
    if (open == 0) return std::nullopt;
    const antlr4::Token* end = tokens[tokens.size() - 1];
    return std::make_pair(zarnu_antlr::diagnostics::ErrorPlace{end->getLine(), end->getCharPositionInLine()},
                          outermost_line);
}

// Limits of one Kotlin parse. Prediction cost grows fast with nesting (a
// lambda inside a call inside a lambda, an else-if chain, which nests one
// if in the else branch of the one before), so the depth and work limits
// stop pathological nesting within seconds. Deep brackets are stopped
// before the parse, and so are ifs nested in if bodies without braces
// (check_braceless_ifs); a look-ahead that climbs past the depth limit stops
// the prediction. At 600 rule levels 26 nested lambdas, 32 parentheses and
// an else-if chain of 29 branches (about half a second) parse; the rule
// depth of the sample corpus (bench/kotlin_corpus.sh) reaches 233. Its
// predictions need up to 430,000 work and 17,500 per token, each step
// counted as computed (see below), and an else-if chain about 6,000 per
// token; all of its 1,000 files parse within three quarters of the limits,
// 150,000 + 12,000 per token.
//
// A thread's DFA cache carries over from file to file, and a step found
// there is charged what computing it cost (charge_cached_steps): a file's
// work, and whether it passes the limits, are then the same after any
// earlier files on the thread as from an empty cache, so top-offenders
// answers alike with any job count. The warm cache saves about four fifths
// of the parse time of the sample corpus. Its states hold about nine
// kilobytes each (their configurations), so the cache is emptied before a
// parse once it holds 15,000 of them: at most about 140 MB a thread. The
// sample corpus needs about 10,000; with 5,000 the cache was emptied three
// times on one thread, and filling it again took a third of the time.
//
// The first, context-free attempt keeps full-context prediction at the
// decisions where valid code needs it: the branches of an if and its else
// (469, 463), the kind of statement (292) and of assignment (310), and a
// property's semicolon and accessors (165 to 174). An if is also
// a primary expression that an assignment may start with, so context-free
// prediction cannot tell the assignment in `if (c) a.b = v` or
// `if (c) path += v` from an if whose body ends at `a`: it takes the
// assignment both outside and in the body, and the outer one then lacks its
// operator. Likewise `set(x)` or `get(x)` on the line after a local property
// (or after its semicolon) may be its accessor as far as the context-free
// look-ahead knows, which takes it. Either made the whole file parse twice, seven to forty times as
// slow. The rule stack settles both within a few tokens. The end of a
// property declaration (166: a local property followed by another
// statement) is among those predicted with full context from the start.
//
// The first attempt's look-ahead passes over bracketed stretches whole
// where it can (jump_brackets): a statement's prediction would otherwise
// read through every lambda, call and block it holds, and the predictions
// inside them again, so the work grew with the nesting; with the jumps the
// sample corpus parses about seven times as fast.
const zarnu_antlr::ParseLimits kLimits = [] {
    zarnu_antlr::ParseLimits limits;
    limits.max_rule_depth = 600;
    limits.work_absolute = 150'000;
    limits.work_per_token = 12'000;
    limits.max_cached_states = 15'000;
    // A file with a syntax error is parsed again with full-context
    // prediction, whose look-aheads are cached nowhere; at each enclosing
    // statement they may read on to the error, and in a large file of
    // nested lambdas one deleted parenthesis cost 15 s. Their work
    // (about a microsecond a unit) is bounded per file: of 106 such parses
    // of real files with one character deleted, the median needed 156 per
    // token. Past the bound the file is read again predicting as the first
    // attempt does (see run_parse), which costs about as much as that
    // attempt, so the bound is what a file with an error may cost beyond
    // that: about a tenth of a second, a little more in a large file. A
    // file's two parses (as a file and as a script) share it.
    // The part per token is small: the recovering parse starts at the
    // top-level declaration that holds the error, most often the file's one
    // class, and reads it with full context at several hundred units a
    // token, so in a large class it spent the whole bound before it reached
    // the error and then read the class again. At ten a token that made a
    // stray bracket in a 58 KB class cost 2.7 times the valid file; at two,
    // of 120 such mutants of the 40 largest sample files one reads its
    // broken class the other way.
    limits.recovery_work_absolute = 100'000;
    limits.recovery_work_per_token = 2;
    // A file whose brackets do not pair up needs no full-context reading to
    // be read right, as no reading of it is valid; the reading only makes
    // its error reports more exact, where it is cheap. With one bracket
    // added or deleted, in 420 sample files (small and the 40 largest), more
    // than half of those readings spent the whole bound in vain and read the
    // file again, so that a small file with a stray bracket cost five to ten
    // times the valid one. With a quarter of the bound for such files, 15
    // of the 420 reports change: the first error is on the edited line in
    // 258 files (262 before), as many functions are kept, and the 37 dearest
    // files take a quarter fewer instructions.
    limits.recovery_work_absolute_unpaired = 25'000;
    // Reading a class with full context took 150 to 600 units a token in
    // the broken sample files; at 20 a token, an error more than about
    // 5,000 tokens into its top-level declaration is out of the bound's
    // reach from the start (a stray bracket near the end of a 58 KB class
    // spent the bound in vain, a third of the file's cost).
    limits.recovery_work_least_per_token = 20;
    limits.charge_cached_steps = true;
    limits.full_context_decisions = {165, 169, 170, 172, 174, 292, 310, 463, 469};
    // Where context-free prediction cannot tell the alternatives apart
    // until far ahead, because a declaration's optional tail, or the line
    // breaks it may take, could as well begin what follows it somewhere else
    // in the grammar: a class's parenthesized constructor (35) and body (43),
    // a function's body (135), the line breaks before a property's accessors
    // (166), an object's body (218), a user type's type arguments (254), a
    // return's value (512: a bare `return` may be the operand of an infix
    // call, so `return a.b.c { … }` was read to the end of the expression,
    // often of the file, one new DFA state per token path), the line breaks
    // after an annotation (536) and an annotation's arguments (543).
    // Context-free prediction of `class A {` then reads the whole body as if
    // it were a lambda after the declaration; the rule stack settles it at
    // once. The choice is the one full-context prediction makes anyway.
    // Also where the context-free look-ahead reads on for as long while the
    // rule stack ends it within a token or two, so that predicting from the
    // start costs less than learning the DFA states: an import's semi (18),
    // a class's type parameters (33), a getter's and a setter's body (183,
    // 194), a user type's dotted parts (252), a for loop's body (302) and
    // the line breaks of a semi (312). A declaration or a loop may be the
    // body of an if, which is an operand, so without the stack they may be
    // followed by a call's arguments or a trailing lambda.
    limits.full_context_from_start = {18, 33, 35, 43, 135, 166, 183, 194, 218, 252, 254, 302, 312, 512, 536, 543};
    // The kind of a script's top-level statement (292 in `script`): a
    // declaration with a modifier that is also a name, as in
    // `public class A(…) : B(), C { … }`, reads to the context-free
    // look-ahead as that name, an expression, followed by whatever may
    // follow a statement anywhere, which a class declaration also may; the
    // two readings then run side by side to the end of the class, one new
    // DFA state per token. The rule stack (a `semi` must follow) ends the
    // expression at the second token. Every file with an error is also read
    // as a script, where this took about three times the file reading, and
    // the recovering parse of a broken class read it so once more. There,
    // without the long look-ahead, a broken class reads as it does in the
    // file reading. A statement that starts with a plain name (most of a
    // build script: `plugins { … }`, `implementation(…)`) keeps the
    // context-free prediction, which its cached states answer at once.
    // The same kind in a block (292 in `statements`) where the statement
    // starts with a member's modifier: a function missing its closing brace
    // reads the rest of its class as its statements, and `override fun …`
    // or `private val …` read as above, to the end of the file, in every
    // reading of the broken file (a third of the cost of a 9 KB file with
    // one brace deleted). No valid local declaration takes these modifiers.
    limits.full_context_calls = {{292, KotlinParser::RuleScript, KotlinParser::Identifier},
                                 {292, KotlinParser::RuleStatements, 0, KotlinParser::OVERRIDE},
                                 {292, KotlinParser::RuleStatements, 0, KotlinParser::PUBLIC},
                                 {292, KotlinParser::RuleStatements, 0, KotlinParser::PRIVATE},
                                 {292, KotlinParser::RuleStatements, 0, KotlinParser::PROTECTED},
                                 {292, KotlinParser::RuleStatements, 0, KotlinParser::INTERNAL}};
    // The full-context predictions above depend on the rule stack, so no
    // DFA caches them: every file computed them again, and in a run over the
    // sample corpus they took about a third of the instructions. Kept for
    // the whole run, a later file takes them with the same choice and work.
    limits.keep_full_context_predictions = true;
    limits.check_tokens = check_braceless_ifs;
    limits.retype_tokens = mark_context_names;
    // A syntax error is read again from the start of its top-level
    // declaration or statement, not of the file (see run_parse).
    limits.resume_rules = {KotlinParser::RuleTopLevelObject, KotlinParser::RuleStatement};
    limits.jump_brackets = true;
    return limits;
}();

using Bundle = zarnu_antlr::ParseBundle<KotlinLexer, KotlinParser>;

// Parentheses, brackets, braces and the "${" of a string template, which a
// "}" closes, with the stretches between them that the first attempt's
// look-ahead may pass over, and the fewest rule levels between nested ones,
// read from the grammar: one, from a parenthesized user type inside another, as in
// ((A)) & B. Most nesting costs far more: about seventeen levels per
// parenthesized expression, from expression down to primaryExpression.
const zarnu_antlr::Brackets& brackets(const antlr4::atn::ATN& atn) {
    static const zarnu_antlr::Brackets kBrackets = zarnu_antlr::grammar_brackets(
        atn,
        {KotlinParser::LPAREN, KotlinParser::LSQUARE, KotlinParser::LCURL, KotlinParser::LineStrExprStart,
         KotlinParser::MultiLineStrExprStart},
        {KotlinParser::RPAREN, KotlinParser::RSQUARE, KotlinParser::RCURL});
    return kBrackets;
}

// The levels of the expression chain below `expression` (which a statement's
// logical line is read from): a walk reads each one with a single child as
// that child, so the analysis drops them from its tree as they end. Over a
// lone operand they are fifteen of its nodes; a flat list of a million
// literals held them all at once.
const std::vector<bool>& pass_through_rules() {
    static const std::vector<bool> kRules = [] {
        std::vector<bool> rules(KotlinParser::RuleByExpression, false);
        for (const std::size_t rule :
             {KotlinParser::RuleDisjunction, KotlinParser::RuleConjunction, KotlinParser::RuleEquality,
              KotlinParser::RuleComparison, KotlinParser::RuleGenericCallLikeComparison,
              KotlinParser::RuleInfixOperation, KotlinParser::RuleElvisExpression,
              KotlinParser::RuleInfixFunctionCall, KotlinParser::RuleRangeExpression,
              KotlinParser::RuleAdditiveExpression, KotlinParser::RuleMultiplicativeExpression,
              KotlinParser::RuleAsExpression, KotlinParser::RulePrefixUnaryExpression,
              KotlinParser::RulePostfixUnaryExpression, KotlinParser::RulePrimaryExpression}) {
            rules[rule] = true;
        }
        return rules;
    }();
    return kRules;
}

// Where `child`, a child of a script's root, starts if it is a statement a
// file cannot hold at its top level: one that is no declaration, or has a
// label.
std::optional<zarnu_antlr::diagnostics::ErrorPlace> script_only_statement(antlr4::tree::ParseTree* child) {
    auto* statement = dynamic_cast<KotlinParser::StatementContext*>(child);
    if (statement == nullptr || statement->start == nullptr) return std::nullopt;
    for (antlr4::tree::ParseTree* part : statement->children) {
        const auto* rule = dynamic_cast<antlr4::ParserRuleContext*>(part);
        if (rule == nullptr) continue;
        switch (rule->getRuleIndex()) {
            case KotlinParser::RuleLabel:
            case KotlinParser::RuleAssignment:
            case KotlinParser::RuleLoopStatement:
            case KotlinParser::RuleExpression:
                return zarnu_antlr::diagnostics::ErrorPlace{statement->start->getLine(),
                                                            statement->start->getCharPositionInLine()};
            default:
                break;
        }
    }
    return std::nullopt;
}

// Passes a script's root children on to the walk, noting the first
// statement a file cannot hold before they are freed.
class ScriptStatementWatch final : public zarnu_antlr::RootChildSink {
public:
    explicit ScriptStatementWatch(zarnu_antlr::RootChildSink* next) : next_(next) {}

    void take(antlr4::ParserRuleContext& root) override {
        note(root);
        if (next_ != nullptr) next_->take(root);
    }

    void restart() override {
        first_.reset();
        if (next_ != nullptr) next_->restart();
    }

    // Also called with the root's children that were never taken.
    void note(antlr4::ParserRuleContext& root) {
        if (first_) return;
        for (antlr4::tree::ParseTree* child : root.children) {
            if ((first_ = script_only_statement(child))) return;
        }
    }

    const std::optional<zarnu_antlr::diagnostics::ErrorPlace>& first() const { return first_; }

private:
    zarnu_antlr::RootChildSink* next_;
    std::optional<zarnu_antlr::diagnostics::ErrorPlace> first_;
};

}  // namespace

const zarnu_antlr::ParseLimits& kotlin_parse_limits() { return kLimits; }

ParseResult KotlinAnalyzer::parse_entry(std::string_view text, bool script, zarnu_antlr::RootChildSink* sink) {
    std::ostringstream reports;
    ParseResult result = parse_kotlin(text, script, reports, kLimits, nullptr, sink);
    zarnu_core::ParserConsole::write(reports.view());
    return result;
}

ParseResult KotlinAnalyzer::parse_entry(std::string_view text, bool script, std::ostream& errors) {
    return parse_kotlin(text, script, errors, kLimits);
}

ParseResult parse_kotlin(std::string_view text, bool script, std::ostream& errors,
                         const zarnu_antlr::ParseLimits& limits, zarnu_antlr::ParseBudget* spent,
                         zarnu_antlr::RootChildSink* sink) {
    // The generated-only switch chooses between a rule's generated function
    // and interpreting the ATN where a parser leaves a rule to the
    // interpreter; a second switch would pick the interpreter for more
    // rules. This parser is generated whole, every rule with its function,
    // so both are read once per parse and neither changes anything.
    const bool generated_only = std::getenv("ZARNU_ANTLR_GENERATED_ONLY") != nullptr;
    (void)generated_only;

    auto bundle = std::make_shared<Bundle>(
        text, std::vector<std::size_t>{KotlinParser::RuleKotlinFile, KotlinParser::RuleScript});
    antlr4::tree::ParseTree* root = nullptr;
    ParsedKotlin parsed;
    zarnu_antlr::comments::Collector comments(
        {KotlinParser::LineComment, KotlinParser::DelimitedComment, KotlinParser::Inside_Comment},
        {KotlinParser::EXCL_WS, KotlinParser::NOT_IS, KotlinParser::NOT_IN, KotlinParser::QUEST_WS,
         KotlinParser::AS_SAFE, KotlinParser::AT_POST_WS, KotlinParser::AT_PRE_WS, KotlinParser::AT_BOTH_WS});
    bundle->tokens.drop_hidden([&comments](const antlr4::Token& token) { comments.add(token); });
    ScriptStatementWatch watch(sink);
    bundle->parser.set_root_sink(script && sink != nullptr ? &watch : sink);
    if (sink != nullptr) bundle->parser.set_pass_through_rules(pass_through_rules());
    // The brackets the file lacks, from its tokens and what the lexer ended.
    zarnu_antlr::ParseLimits parse_limits = limits;
    // Stray brackets go to the hidden channel, which the parser passes
    // over, each reported as extraneous; one typed into a word rejoins it.
    parse_limits.missing_brackets = [&bundle = *bundle](zarnu_antlr::TokenView tokens) {
        std::vector<std::size_t> stray;
        std::vector<zarnu_antlr::MissingBracket> missing = missing_brackets(tokens, bundle.lexer.ended_brackets(), stray);
        for (const std::size_t i : stray) {
            auto* token = dynamic_cast<antlr4::WritableToken*>(const_cast<antlr4::Token*>(tokens[i]));
            if (token == nullptr) continue;
            token->setChannel(antlr4::Token::HIDDEN_CHANNEL);
            bundle.lexer_errors.syntaxError(nullptr, nullptr, token->getLine(), token->getCharPositionInLine(),
                                            "extraneous input " + zarnu_antlr::quoted_token(token), nullptr);
            rejoin_word(tokens, i, bundle.parser.getVocabulary());
        }
        return missing;
    };
    const auto failure = zarnu_antlr::run_parse(
        bundle->lexer, bundle->tokens, bundle->parser, parse_limits,
        [&] {
            root = script ? static_cast<antlr4::tree::ParseTree*>(bundle->parser.script())
                          : static_cast<antlr4::tree::ParseTree*>(bundle->parser.kotlinFile());
        },
        brackets(bundle->parser.getATN()), &bundle->parser_errors);
    bundle->parser.set_root_sink(nullptr);
    if (spent != nullptr) *spent = bundle->parser.budget();
    if (failure) {
        ParseFailure failed{*failure, std::nullopt};
        const auto places =
            zarnu_antlr::report_places(bundle->lexer_errors.errors(), bundle->parser_errors.errors());
        if (!places.empty()) {
            failed.first_error = places.front();
        } else if (const antlr4::Token* at = bundle->parser.getCurrentToken()) {
            failed.first_error = zarnu_antlr::diagnostics::ErrorPlace{at->getLine(), at->getCharPositionInLine()};
        }
        return zarnu_core::make_err(std::move(failed));
    }

    // One group of reports, written once, sorted, after the entry rule
    // succeeded.
    zarnu_antlr::write_sorted(errors, bundle->lexer_errors.errors(), bundle->parser_errors.errors());
    parsed.reports.places = zarnu_antlr::report_places(bundle->lexer_errors.errors(), bundle->parser_errors.errors());
    if (!parsed.reports.places.empty()) {
        if (const auto opened = unclosed_string(zarnu_antlr::TokenView::of(bundle->tokens))) {
            parsed.reports.unclosed_string_end = opened->first;
            parsed.reports.unclosed_string_line = opened->second;
        }
    }

    if (script) {
        if (auto* context = dynamic_cast<antlr4::ParserRuleContext*>(root)) watch.note(*context);
        parsed.first_script_statement = watch.first();
    }
    parsed.comments = std::move(comments).take();
    parsed.syntax_errors = bundle->parser.getNumberOfSyntaxErrors();
    parsed.root = root;
    parsed.owner = std::move(bundle);
    return parsed;
}

}  // namespace zarnu_kotlin
