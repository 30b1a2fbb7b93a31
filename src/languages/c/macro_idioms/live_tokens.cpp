// The live code tokens with their brackets and contexts, and the questions
// the rules ask of them.
#include "languages/c/macro_idioms/blanker.hpp"

#include <algorithm>

namespace zarnu_c::macro_idioms {

void Blanker::refresh() {
    // Nothing blanked since the last time: the lists still hold.
    if (!stale_) return;
    stale_ = false;
    calls_listed_ = macro_names_listed_ = false;
    // The live positions before the first token gone since the last time
    // keep what they hold: the pass starts at `redo`, with the stacks as
    // they stood there (see resume_at()).
    const std::size_t redo =
        listed_ ? static_cast<std::size_t>(std::lower_bound(live_.begin(), live_.end(), first_gone_) - live_.begin())
                : 0;
    first_gone_ = kNoneGone;
    // (No live token went: every list still holds.)
    if (listed_ && redo == live_.size()) return;
    listed_ = true;
    const std::size_t braces_kept = static_cast<std::size_t>(
        std::lower_bound(braces_at_.begin(), braces_at_.end(), redo) - braces_at_.begin());
    const std::size_t parens_kept = static_cast<std::size_t>(
        std::lower_bound(opening_parens_.begin(), opening_parens_.end(), redo) - opening_parens_.begin());
    // Every list is sized for all tokens first and cut to the live ones
    // at the end: one store a token instead of a push_back.
    const std::size_t all = lexed_.tokens.size();
    live_.resize(all);
    attrs_.resize(all);
    partner_.resize(all);
    context_.resize(all);
    in_enum_.resize(all);
    braces_at_.resize(all);
    opening_parens_.resize(all);
    // One stack per kind of bracket: a closer pairs with the last opener
    // of its kind, so stray closers cost nothing. They start as they stood
    // at `redo`.
    resume_at(redo);
    std::size_t p = redo;
    // The innermost open brace's context and whether it is an enum's.
    Context outer = redo == 0 ? Context::File : context_[redo];
    bool in_enum = redo == 0 ? false : in_enum_[redo] != 0;
    std::size_t brace_count = braces_kept, paren_count = parens_kept;
    // The lists' storage in locals: a byte stored through one of them
    // would otherwise make the compiler reload every list's address.
    const Token* const tokens = lexed_.tokens.data();
    const std::uint8_t* const gone = gone_.data();
    std::uint32_t* const live = live_.data();
    Attrs* const attrs = attrs_.data();
    std::size_t* const partner = partner_.data();
    Context* const context = context_.data();
    std::uint8_t* const in_enum_at = in_enum_.data();
    std::size_t* const braces_at = braces_at_.data();
    std::size_t* const opening_parens = opening_parens_.data();
    for (std::uint32_t i = redo == 0 ? 0 : live_[redo - 1] + 1; i < all; ++i) {
        const Token& token = tokens[i];
        if (token.directive != kCode || gone[i]) continue;
        live[p] = i;
        attrs[p] = Attrs{token.kind, token.byte, token.word, token.shape};
        partner[p] = kNone;
        context[p] = outer;
        in_enum_at[p] = in_enum;
        const std::uint8_t bracket = kBrackets[static_cast<unsigned char>(token.byte)];
        if (bracket == 0) {
            ++p;
            continue;
        }
        const int kind = (bracket & 3) - 1;
        const bool opener = bracket & 4;
        if (kind == 2) braces_at[brace_count++] = p;
        if (bracket == (1 | 4)) opening_parens[paren_count++] = p;
        if (opener) {
            open_[kind].push_back(p);
        } else if (!open_[kind].empty()) {
            partner[open_[kind].back()] = p;
            partner[p] = open_[kind].back();
            open_[kind].pop_back();
        }
        if (token.byte == '}') {
            if (!braces_.empty()) braces_.pop_back();
            if (!enum_braces_.empty()) enum_braces_.pop_back();
            outer = braces_.empty() ? Context::File : braces_.back();
            in_enum = !enum_braces_.empty() && enum_braces_.back();
        } else if (token.byte == '{') {
            const std::string_view before = p == 0 ? std::string_view() : at(p - 1);
            Context inner = Context::Other;
            const bool enum_body = before == "enum" || (p >= 2 && at(p - 2) == "enum");
            if (before == "=" || enum_body || (outer == Context::Data && (before == "," || before == "{")) ||
                (outer == Context::Code && (before == "," || before == "(" || before == "return"))) {
                inner = Context::Data;
            } else if (before == ")" && outer != Context::Data) {
                inner = Context::Code;
            } else if ((outer == Context::Code || outer == Context::File) &&
                       (before == ";" || before == "{" || before == "}" || before == ":" || before == "else" ||
                        before == "do")) {
                inner = Context::Code;
            } else if (outer == Context::Code && p >= 2 && attrs[p - 1].kind == Kind::Ident && attrs[p - 1].word == 0 &&
                       !(attrs[p - 2].word & kTagWord)) {
                // A block in code headed by a lone name, no struct's
                // (`TRY_X⏎{`): a macro's, and code.
                inner = Context::Code;
            }
            braces_.push_back(inner);
            enum_braces_.push_back(enum_body);
            outer = inner;
            in_enum = enum_body;
        }
        ++p;
    }
    live_.resize(p);
    attrs_.resize(p);
    partner_.resize(p);
    context_.resize(p);
    in_enum_.resize(p);
    braces_at_.resize(brace_count);
    opening_parens_.resize(paren_count);
}

const Column<std::size_t>& Blanker::calls() {
    if (calls_listed_) return calls_;
    calls_listed_ = true;
    calls_.resize(opening_parens_.size());
    const Attrs* const attrs = attrs_.begin();
    std::size_t* const calls = calls_.data();
    std::size_t count = 0;
    // Written at every '(', kept only after a plain name.
    for (const std::size_t p : opening_parens_) {
        calls[count] = p - 1;
        count += p > 0 && attrs[p - 1].kind == Kind::Ident && attrs[p - 1].word == 0;
    }
    calls_.resize(count);
    return calls_;
}

const Column<std::size_t>& Blanker::macro_names() {
    if (macro_names_listed_) return macro_names_;
    macro_names_listed_ = true;
    const std::size_t size = live_.size();
    macro_names_.resize(size);
    const Attrs* const attrs = attrs_.begin();
    std::size_t* const names = macro_names_.data();
    std::size_t count = 0;
    for (std::size_t p = 0; p < size; ++p) {
        names[count] = p;
        count += attrs[p].kind == Kind::Ident && attrs[p].word == 0 && (attrs[p].shape & kMacroLike);
    }
    macro_names_.resize(count);
    return macro_names_;
}

void Blanker::resume_at(std::size_t redo) {
    for (auto& stack : open_) stack.clear();
    braces_.clear();
    enum_braces_.clear();
    // The openers before `redo` not closed before it, in order: those the
    // pass had on its stacks there. They pair again from `redo` on. A
    // brace's own context is that of the position after it.
    for (std::size_t q = 0; q < redo; ++q) {
        const std::uint8_t bracket = kBrackets[static_cast<unsigned char>(attrs_[q].byte)];
        if (!(bracket & 4) || (partner_[q] != kNone && partner_[q] < redo)) continue;
        const int kind = (bracket & 3) - 1;
        open_[kind].push_back(q);
        partner_[q] = kNone;
        if (kind == 2) {
            braces_.push_back(context_[q + 1]);
            enum_braces_.push_back(in_enum_[q + 1]);
        }
    }
}

std::size_t Blanker::live_before(const Directive& d) const {
    auto it = std::lower_bound(live_.begin(), live_.end(), d.first);
    return it == live_.begin() ? kNone : static_cast<std::size_t>(it - live_.begin()) - 1;
}

bool Blanker::expression_arguments(std::size_t open) const {
    const std::size_t close = partner_[open];
    if (close == open + 1) return true;
    std::size_t from = open + 1;
    for (std::size_t q = open + 1; q <= close; ++q) {
        if (q < close && (punct(q, "(") || punct(q, "[")) && partner_[q] != kNone && partner_[q] < close) {
            q = partner_[q];
            continue;
        }
        if (q < close && !punct(q, ",")) {
            if (punct(q, ";") || punct(q, "{") || punct(q, "}") || (ident(q) && is(q, kStatementWord) &&
                                                                      !one_of(at(q), {"sizeof", "offsetof"}))) {
                return false;
            }
            continue;
        }
        if (q == from) return false;  // an empty argument
        auto binary = [&](std::size_t r) {
            return kind_at(r) == Kind::Punct &&
                   !one_of(at(r), {"(", ")", "[", "]", "++", "--", "-", "+", "!", "~", "*", "&", "."});
        };
        if (binary(from) || (binary(q - 1) && !punct(q - 1, ")") && !punct(q - 1, "]"))) return false;
        from = q + 1;
    }
    return true;
}

bool Blanker::empty_argument(std::size_t open) const {
    const std::size_t close = partner_[open];
    if (close == kNone || close == open + 1) return false;
    for (std::size_t q = open + 1; q <= close; ++q) {
        if (q < close && (punct(q, "(") || punct(q, "[") || punct(q, "{")) && partner_[q] != kNone && partner_[q] < close) {
            q = partner_[q];
            continue;
        }
        if ((q == close || punct(q, ",")) && (punct(q - 1, ",") || q - 1 == open)) return true;
    }
    return false;
}

std::uint32_t Blanker::room_after(std::uint32_t token, std::uint32_t next) const {
    const std::uint32_t from = lexed_.tokens[token].end, to = lexed_.tokens[next].begin;
    std::uint32_t i = from;
    for (; i < to && (text_[i] == ' ' || text_[i] == '\t' || text_[i] == '\r'); ++i) {
        if (text_[i] != '\r') return i;
    }
    // Comments are passed over before another statement that starts with a
    // name (`STEP(…)⏎⏎/* Round 2 */⏎  STEP(…)`).
    const Token& after = lexed_.tokens[next];
    const bool past_comments = after.kind == Kind::Ident && after.word == 0;
    for (; i < to; ++i) {
        const char c = text_[i];
        if (past_comments && c == '/' && i + 1 < to && (text_[i + 1] == '*' || text_[i + 1] == '/')) {
            auto it = std::lower_bound(lexed_.comments.begin(), lexed_.comments.end(),
                                       std::pair<std::uint32_t, std::uint32_t>{i, 0});
            if (it != lexed_.comments.end() && it->first == i) {
                i = it->second - 1;
                continue;
            }
        }
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return 0;
    }
    // The first space or tab of the indentation.
    std::uint32_t line = to;
    while (line > from && text_[line - 1] != '\n') --line;
    return line < to && (text_[line] == ' ' || text_[line] == '\t') ? line : 0;
}

std::size_t Blanker::after_attributes(std::size_t q, std::vector<std::size_t>* macros) const {
    for (const std::size_t first = q; q < live_.size();) {
        const bool macro = name(q) && macro_like_at(q);
        if (!macro && !(ident(q) && is(q, kAttributeWord))) break;
        // A call whose arguments declare parameters, after another name, is
        // the next declaration's declarator: `f(int)⏎PyAPI_FUNC(int) g(int);`
        // misses a ';'.
        if (macro && q != first && punct(q + 1, "(") && partner_[q + 1] != kNone && declares_parameters(q + 1)) break;
        if (macro && macros) macros->push_back(q);
        if (punct(q + 1, "(") && partner_[q + 1] != kNone) {
            q = partner_[q + 1] + 1;
        } else {
            ++q;
        }
    }
    return q;
}

std::size_t Blanker::after_parameters(std::size_t q) const {
    q = after_attributes(q);
    if (punct(q, "(") && partner_[q] != kNone) q = after_attributes(partner_[q] + 1);
    return q;
}

bool Blanker::declares_parameters(std::size_t open) const {
    const std::size_t close = partner_[open];
    if (close == kNone) return false;
    for (std::size_t q = open + 1; q < close; ++q) {
        if (q == open + 1 || punct(q - 1, ",")) {
            // (No parameter has a storage class but `register`.)
            if (one_of(at(q), {"static", "extern", "typedef", "inline"})) return false;
            if (punct(q, "...") || (ident(q) && (is(q, kTypeWord) || is(q, kTagWord) || is(q, kSpecifierWord)))) {
                return true;
            }
            if (name(q) && (name(q + 1) || punct(q + 1, "*"))) return true;
        }
        if ((punct(q, "(") || punct(q, "[")) && partner_[q] != kNone && partner_[q] < close) q = partner_[q];
    }
    return false;
}

}  // namespace zarnu_c::macro_idioms
