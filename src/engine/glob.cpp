#include "engine/glob.hpp"

#include <algorithm>

#include "core/utf8.hpp"

namespace zarnu_engine {

namespace {

// Bytes that are not part of a valid UTF-8 sequence become symbols of their
// own, above the Unicode range, so they only match themselves, "?", "*" and
// negated classes.
constexpr char32_t kRawByteBase = 0x110000;

// Decodes one symbol at `i` and advances `i`.
char32_t next_symbol(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    const std::size_t len = zarnu_core::utf8::sequence_length(s, i);
    if (len == 0) {
        ++i;
        return kRawByteBase + b0;
    }
    const char32_t cp = zarnu_core::utf8::decode(s, i, len);
    i += len;
    return cp;
}

bool class_matches(const Glob::ClassSet& cls, char32_t c) {
    bool in = false;
    if (c < kRawByteBase) {
        for (const auto& r : cls.ranges) {
            if (c >= r.lo && c <= r.hi) {
                in = true;
                break;
            }
        }
    }
    return in != cls.negated;
}

}  // namespace

// Compiles a pattern into a small program for a Thompson-style simulation.
class GlobCompiler {
public:
    explicit GlobCompiler(std::string_view p) : p_(p) {}

    std::optional<Glob> run() {
        if (!seq(0, false) || pos_ != p_.size()) return std::nullopt;
        emit({Glob::Op::Match});
        Glob g;
        g.pattern_ = std::string(p_);
        g.program_ = std::move(prog_);
        g.classes_ = std::move(classes_);
        return g;
    }

private:
    // Brace groups nest through recursion; this bounds it.
    static constexpr int kMaxBraceDepth = 32;

    using Op = Glob::Op;
    std::string_view p_;
    std::size_t pos_ = 0;
    std::vector<Glob::Inst> prog_;
    std::vector<Glob::ClassSet> classes_;

    std::uint32_t pc() const { return static_cast<std::uint32_t>(prog_.size()); }
    std::uint32_t emit(Glob::Inst in) {
        prog_.push_back(in);
        return pc() - 1;
    }
    void emit_char(char32_t c) { emit({Op::Char, c, 0, 0}); }

    // Any run of symbols.
    void emit_star() {
        std::uint32_t split = emit({Op::Split, 0, 0, 0});
        emit({Op::Any});
        emit({Op::Jump, 0, split, 0});
        prog_[split].x = split + 1;
        prog_[split].y = pc();
    }

    // Nothing, or any run of symbols ending in "/": "**/" as a component.
    void emit_any_components() {
        std::uint32_t outer = emit({Op::Split, 0, 0, 0});
        std::uint32_t loop = emit({Op::Split, 0, 0, 0});
        emit({Op::Any});
        emit({Op::Jump, 0, loop, 0});
        std::uint32_t slash = emit({Op::Char, U'/', 0, 0});
        prog_[loop].x = loop + 1;
        prog_[loop].y = slash;
        prog_[outer].x = loop;
        prog_[outer].y = pc();
    }

    // Parses a run of pattern items up to the end, or inside a brace group up
    // to the next unescaped "," or "}" of that group.
    bool seq(int depth, bool in_brace) {
        while (pos_ < p_.size()) {
            char c = p_[pos_];
            if (in_brace && (c == ',' || c == '}')) return true;
            switch (c) {
                case '*': {
                    std::size_t start = pos_;
                    while (pos_ < p_.size() && p_[pos_] == '*') ++pos_;
                    bool component = pos_ - start == 2 && (start == 0 || p_[start - 1] == '/') &&
                                     (pos_ == p_.size() || p_[pos_] == '/');
                    if (component && pos_ < p_.size()) {
                        ++pos_;  // the "/" belongs to the component
                        emit_any_components();
                    } else {
                        emit_star();
                    }
                    break;
                }
                case '?':
                    ++pos_;
                    emit({Op::Any});
                    break;
                case '[':
                    if (!char_class()) return false;
                    break;
                case '{':
                    if (!braces(depth + 1)) return false;
                    break;
                case '\\':
                    ++pos_;
                    if (pos_ >= p_.size()) return false;
                    emit_char(next_symbol(p_, pos_));
                    break;
                default:
                    emit_char(next_symbol(p_, pos_));
                    break;
            }
        }
        return !in_brace;  // an unclosed brace group fails
    }

    bool braces(int depth) {
        if (depth > kMaxBraceDepth) return false;
        ++pos_;  // "{"
        std::vector<std::uint32_t> jumps;
        while (true) {
            std::uint32_t split = emit({Op::Split, 0, 0, 0});
            prog_[split].x = split + 1;
            if (!seq(depth, true)) return false;
            jumps.push_back(emit({Op::Jump, 0, 0, 0}));
            if (pos_ >= p_.size()) return false;
            if (p_[pos_] == ',') {
                ++pos_;
                prog_[split].y = pc();
                continue;
            }
            ++pos_;  // "}"
            prog_[split].y = prog_[split].x;
            break;
        }
        for (auto j : jumps) prog_[j].x = pc();
        return true;
    }

    bool class_member(char32_t& out) {
        if (pos_ >= p_.size()) return false;
        if (p_[pos_] == '\\') {
            ++pos_;
            if (pos_ >= p_.size()) return false;
        }
        out = next_symbol(p_, pos_);
        return true;
    }

    bool char_class() {
        ++pos_;  // "["
        Glob::ClassSet cls;
        if (pos_ < p_.size() && (p_[pos_] == '!' || p_[pos_] == '^')) {
            cls.negated = true;
            ++pos_;
        }
        bool first = true;
        while (true) {
            if (pos_ >= p_.size()) return false;
            if (p_[pos_] == ']' && !first) {
                ++pos_;
                break;
            }
            first = false;
            char32_t lo = 0;
            if (!class_member(lo)) return false;
            char32_t hi = lo;
            if (pos_ + 1 < p_.size() && p_[pos_] == '-' && p_[pos_ + 1] != ']') {
                ++pos_;
                if (!class_member(hi)) return false;
                if (hi < lo) return false;
            }
            cls.ranges.push_back({lo, hi});
        }
        classes_.push_back(std::move(cls));
        emit({Op::Class, 0, static_cast<std::uint32_t>(classes_.size() - 1), 0});
        return true;
    }
};

std::optional<Glob> Glob::compile(std::string_view pattern) { return GlobCompiler(pattern).run(); }

bool Glob::matches(std::string_view path) const {
    const auto n = static_cast<std::uint32_t>(program_.size());
    // Sparse sets of live program counters for the current and next symbol.
    std::vector<std::uint32_t> cur, next, stack;
    std::vector<std::uint32_t> seen(n, 0);
    std::uint32_t generation = 1;
    cur.reserve(n);
    next.reserve(n);

    auto add = [&](std::vector<std::uint32_t>& list, std::uint32_t start) {
        stack.push_back(start);
        while (!stack.empty()) {
            std::uint32_t at = stack.back();
            stack.pop_back();
            if (seen[at] == generation) continue;
            seen[at] = generation;
            const Inst& in = program_[at];
            if (in.op == Op::Jump) {
                stack.push_back(in.x);
            } else if (in.op == Op::Split) {
                stack.push_back(in.y);
                stack.push_back(in.x);
            } else {
                list.push_back(at);
            }
        }
    };

    add(cur, 0);
    std::size_t i = 0;
    while (i < path.size() && !cur.empty()) {
        char32_t sym = next_symbol(path, i);
        ++generation;
        next.clear();
        for (std::uint32_t at : cur) {
            const Inst& in = program_[at];
            bool ok = false;
            switch (in.op) {
                case Op::Char: ok = in.ch == sym; break;
                case Op::Any: ok = true; break;
                case Op::Class: ok = class_matches(classes_[in.x], sym); break;
                default: break;
            }
            if (ok) add(next, at + 1);
        }
        std::swap(cur, next);
    }
    if (i < path.size()) return false;
    return std::any_of(cur.begin(), cur.end(), [&](std::uint32_t at) { return program_[at].op == Op::Match; });
}

bool GlobSet::is_match(std::string_view path) const {
    return std::any_of(globs_.begin(), globs_.end(), [&](const Glob& g) { return g.matches(path); });
}

}  // namespace zarnu_engine
