#include "core/debug_form.hpp"

#include <cstdint>
#include <ostream>

#include <fmt/format.h>

#include "core/report.hpp"
#include "core/utf8.hpp"

namespace zarnu_core {

namespace {

// Characters that reorder the text shown around them (the embeddings,
// overrides and isolates) or end its line without being a line feed.
bool is_direction_or_line_mark(char32_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029;
}

enum class Escape : std::uint8_t {
    Controls,      // control characters and undecodable bytes
    Name,          // the same, and backslashes
    Quoted,        // the same, and double quotes too
    BytesOnly,     // undecodable bytes and backslashes only
};

// Appends `text` escaped as `mode` says.
void append_escaped(std::string& out, std::string_view text, Escape mode) {
    const bool quoted = mode == Escape::Quoted;
    const bool backslash = quoted || mode == Escape::Name || mode == Escape::BytesOnly;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t len = utf8::sequence_length(text, i);
        if (len == 0) {
            out += fmt::format("\\x{:02X}", static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        if (mode == Escape::BytesOnly) {
            if (text[i] == '\\') out += '\\';
            out.append(text.substr(i, len));
            i += len;
            continue;
        }
        const char32_t c = utf8::decode(text, i, len);
        switch (c) {
            case U'"':
                if (quoted) out += '\\';
                out += '"';
                break;
            case U'\\':
                if (backslash) out += '\\';
                out += '\\';
                break;
            case U'\n': out += "\\n"; break;
            case U'\r': out += "\\r"; break;
            case U'\t': out += "\\t"; break;
            case U'\0': out += "\\0"; break;
            case U'#':
                // "##[" anywhere in a line is a CI runner's command; the
                // second "#" written as an escape leaves none.
                if (i > 0 && text[i - 1] == '#' && i + 1 < text.size() && text[i + 1] == '[') {
                    out += "\\u{23}";
                } else {
                    out += '#';
                }
                break;
            default:
                if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || is_direction_or_line_mark(c)) {
                    out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
                } else {
                    out.append(text.substr(i, len));
                }
        }
        i += len;
    }
}

}  // namespace

std::string escape_controls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped(out, text, Escape::Controls);
    return out;
}

std::string escape_name(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped(out, text, Escape::Name);
    return out;
}

std::string escape_name_bytes(std::string_view text) {
    if (utf8::is_valid(text) && text.find('\\') == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    append_escaped(out, text, Escape::BytesOnly);
    return out;
}

std::string debug_path(std::string_view path) {
    std::string out;
    out.reserve(path.size() + 2);
    out.push_back('"');
    append_escaped(out, path, Escape::Quoted);
    out.push_back('"');
    return out;
}

std::ostream& operator<<(std::ostream& os, const CliMetricValue& value) {
    return os << fmt::format("CliMetricValue {{ name: {}, label: {}, value: {} }}", debug_path(value.name),
                             debug_path(value.label), value.value);
}

std::ostream& operator<<(std::ostream& os, const FileOffender& offender) {
    os << "FileOffender { path: " << debug_path(offender.path) << ", metrics: [";
    for (std::size_t i = 0; i < offender.metrics.size(); ++i) os << (i > 0 ? ", " : "") << offender.metrics[i];
    return os << "], measured: " << (offender.measured ? "true" : "false") << " }";
}

}  // namespace zarnu_core
