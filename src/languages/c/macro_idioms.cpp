#include "languages/c/macro_idioms.hpp"

#include "languages/c/macro_idioms/blanker.hpp"

#include <algorithm>

namespace zarnu_c::macro_idioms {

std::optional<MendedCopy> Blanker::run() {
    // A keyword with two letters swapped is a typo wherever it stands, in a
    // branch the copy would drop too: the first parse's errors stay.
    // So is `int` so misspelt after a sign or size keyword (`unsigned itn
    // f(`), where no name stands; a rule would take it for the declarator.
    for (std::uint32_t i = 0; i < lexed_.tokens.size(); ++i) {
        if (lexed_.tokens[i].word & kMisspeltWord) return std::nullopt;
        if (i > 0 && lexed_.tokens[i].end - lexed_.tokens[i].begin == 3 && one_of(str(i), {"itn", "nit"}) &&
            one_of(str(i - 1), {"unsigned", "signed", "long", "short"})) {
            return std::nullopt;
        }
    }
    ranges_ = lexed_.inner_comments;
    typedef_names();
    skipped_branches();
    conditional_operators();
    conditional_groups();
    defined_macros();
    statement_bodies();
    pasted_names();
    refresh();
    if (wrapped_declaration_runs_on()) return std::nullopt;
    misplaced_directives();
    keyword_spellings();
    refresh();
    unit_suffixes();
    trace_calls();
    do_body_calls();
    pointer_qualifiers();
    refresh();
    comma_list_macros();
    refresh();
    declaration_classes();
    refresh();
    shape_macros();
    refresh();
    declarator_attributes();
    refresh();
    function_name_wrappers();
    refresh();
    attribute_macros();
    abstract_list_macros();
    refresh();
    parameter_list_wrappers();
    refresh();
    old_style_separators();
    semicolon_calls();
    // The rules that may take a plain lower-case name for a macro run
    // twice: first counting where they would, then blanking a name only
    // on evidence (see evident()).
    collecting_ = true;
    for (rule_ = 0; rule_ < 3; ++rule_) evidence_rule(rule_);
    collecting_ = false;
    for (rule_ = 0; rule_ < 3; ++rule_) {
        evidence_rule(rule_);
        refresh();
    }
    type_arguments();
    refresh();
    for (void (Blanker::*rule)() : {&Blanker::gnu_statements, &Blanker::statement_arguments, &Blanker::condition_macros,
                                     &Blanker::offsetof_designators, &Blanker::function_head_macros,
                                     &Blanker::pointer_declarator_macros, &Blanker::member_macros,
                                     &Blanker::string_macro_pairs, &Blanker::string_literal_calls, &Blanker::initializer_macros,
                                     &Blanker::named_variadic_parameters}) {
        (this->*rule)();
        refresh();
    }
    if (broken_ || two_storage_classes()) return std::nullopt;
    blank_old_style_separators();
    refresh();
    blank_old_style_pointer_stars();
    if (ranges_.empty() && semicolons_.empty() && lexed_.crlf_splices.empty()) return std::nullopt;
    return build_copy(true);
}

std::optional<MendedCopy> Blanker::misread_copy() {
    only_else_led_ = true;
    conditional_groups();
    only_else_led_ = false;
    refresh();
    blank_old_style_pointer_stars();
    if (ranges_.empty()) return std::nullopt;
    return build_copy(false);
}

void Blanker::blank_old_style_pointer_stars() {
    for (std::size_t p : old_style_pointer_stars()) {
        restored_.push_back(lexed_.tokens[live_[p]].begin);
        blank_live(p);
    }
    std::sort(restored_.begin(), restored_.end());
}

MendedCopy Blanker::build_copy(bool swap_splices) const {
    std::string copy(text_);
    // Comments stay, to be counted as in a clean file, but for those
    // blanked inside a directive line on purpose.
    std::vector<std::uint8_t> comment(text_.size(), 0);
    for (auto [begin, end] : lexed_.comments) std::fill(comment.begin() + begin, comment.begin() + end, 1);
    for (auto [begin, end] : lexed_.inner_comments) std::fill(comment.begin() + begin, comment.begin() + end, 0);
    // Line feeds, carriage returns and line splices stay: a comment
    // blanked inside a multi-line directive keeps the lines after it in
    // the directive.
    for (auto [begin, end] : ranges_) {
        for (std::uint32_t i = begin; i < end; ++i) {
            if (copy[i] != '\n' && copy[i] != '\r' && !comment[i] && !splice_at(text_, i)) copy[i] = ' ';
        }
    }
    for (std::uint32_t at : semicolons_) copy[at] = ';';
    for (std::uint32_t at : lexed_.crlf_splices) {
        if (swap_splices && copy[at] == '\\') {
            copy[at] = '\r';
            copy[at + 1] = '\\';
        }
    }
    return MendedCopy{std::move(copy), restored_};
}

void Blanker::blank_token(std::uint32_t token, bool checked) {
    if (checked && (decision_or_brace(token) || repeated_name(token))) broken_ = true;
    if (typed_declarator(token)) broken_ = true;
    gone_[token] = true;
    first_gone_ = std::min(first_gone_, token);
    stale_ = true;
    ranges_.emplace_back(lexed_.tokens[token].begin, lexed_.tokens[token].end);
}

void Blanker::evidence_rule(std::size_t rule) {
    if (rule == 0) declaration_wrappers();
    if (rule == 1) statement_macros();
    if (rule == 2) declaration_heads();
}

std::optional<MendedCopy> mended_copy(std::string_view text) { return Blanker(text).run(); }

std::optional<std::string> blanked_copy(std::string_view text) {
    auto copy = mended_copy(text);
    if (!copy) return std::nullopt;
    return std::move(copy->text);
}

std::optional<MendedCopy> misread_copy(std::string_view text) { return Blanker(text).misread_copy(); }

bool may_hold_else_led_branch(std::string_view text) {
    for (std::size_t hash = text.find('#'); hash != std::string_view::npos; hash = text.find('#', hash + 1)) {
        std::size_t b = hash;
        while (b > 0 && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
        if (b > 0 && text[b - 1] != '\n') continue;
        const std::string_view name = word_after_hash(text, hash);
        if (!one_of(name, {"if", "ifdef", "ifndef", "elif", "elifdef", "elifndef", "else"})) continue;
        std::size_t i = spliced_line_end(text, static_cast<std::size_t>(name.data() - text.data()) + name.size());
        auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
        while (i < text.size() && ((kByteClasses[byte(i)] & kBlank) || text[i] == '\n')) ++i;
        if (text.substr(i, 4) == "else" && (i + 4 == text.size() || !ident_char(byte(i + 4)))) return true;
        hash = i - 1;
    }
    return false;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> brace_pairs(std::string_view text) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    std::vector<std::uint32_t> open;
    for (const Token& t : lex(text).tokens) {
        if (t.directive != kCode) continue;
        if (t.byte == '{') {
            open.push_back(t.begin);
        } else if (t.byte == '}' && !open.empty()) {
            pairs.emplace_back(t.begin, open.back());
            open.pop_back();
        }
    }
    return pairs;
}

}  // namespace zarnu_c::macro_idioms
