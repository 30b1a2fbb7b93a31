#include "languages/markdown/prose/japanese/jouyou.hpp"

#include <charconv>
#include <optional>

#include "languages/markdown/prose/embedded.hpp"
#include "languages/markdown/prose/word_list.hpp"
#include "languages/markdown/text_chars.hpp"

namespace zarnu_markdown::prose::japanese::jouyou {

namespace {

std::optional<std::uint8_t> parse_grade(std::string_view field) {
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    if (field.empty() || field.front() < '0' || field.front() > '9') return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc{} || end != field.data() + field.size() || value > 255) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

}  // namespace

GradeTable parse_grade_table(std::string_view text) {
    GradeTable table;
    for_each_list_line(text, [&](std::string_view line) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) return;
        const std::string_view kanji = zarnu_core::trim_white_space(line.substr(0, tab));
        std::string_view grade = line.substr(tab + 1);
        grade = zarnu_core::trim_white_space(grade.substr(0, grade.find('\t')));
        if (kanji.empty() || grade.empty()) return;
        if (const std::optional<std::uint8_t> g = parse_grade(grade)) {
            table[text_chars::decode_at(kanji, 0).code] = *g;
        }
    });
    return table;
}

const GradeTable& grade_table() {
    static const GradeTable table = parse_grade_table(embedded::kanji_grades_text());
    return table;
}

}  // namespace zarnu_markdown::prose::japanese::jouyou
