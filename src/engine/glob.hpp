#pragma once
// Shell-style globs matched against whole path texts.
//
// "*" matches any run of characters and "?" any one character, both across
// "/"; "**" forming a whole path component also matches no component at all;
// "{a,b}" matches either alternative; "[a-z]" is a class ("[!..]" or "[^..]"
// negates it); a backslash makes the next character literal. Matching is
// case-sensitive and runs in time linear in the path length.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarnu_engine {

class Glob {
public:
    // Nothing when the pattern is malformed (unclosed class or brace group,
    // reversed range, dangling backslash, braces nested too deeply).
    static std::optional<Glob> compile(std::string_view pattern);

    bool matches(std::string_view path) const;
    const std::string& pattern() const noexcept { return pattern_; }

    struct Range {
        char32_t lo;
        char32_t hi;
    };
    struct ClassSet {
        std::vector<Range> ranges;
        bool negated = false;
    };
    enum class Op : std::uint8_t { Char, Any, Class, Split, Jump, Match };
    struct Inst {
        Op op = Op::Match;
        char32_t ch = 0;       // Char: the symbol to match
        std::uint32_t x = 0;   // Class: class index; Split/Jump: first target
        std::uint32_t y = 0;   // Split: second target
    };

private:
    std::string pattern_;
    std::vector<Inst> program_;
    std::vector<ClassSet> classes_;

    friend class GlobCompiler;
};

// Matches a path when any of its globs matches the whole path text.
class GlobSet {
public:
    GlobSet() = default;
    explicit GlobSet(std::vector<Glob> globs) : globs_(std::move(globs)) {}

    bool empty() const noexcept { return globs_.empty(); }
    std::size_t size() const noexcept { return globs_.size(); }
    bool is_match(std::string_view path) const;

private:
    std::vector<Glob> globs_;
};

}  // namespace zarnu_engine
