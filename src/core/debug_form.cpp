#include "core/debug_form.hpp"

#include <ostream>

#include <fmt/format.h>

#include "core/report.hpp"
#include "core/utf8.hpp"

namespace zarnu_core {

std::string debug_path(std::string_view path) {
    std::string out;
    out.reserve(path.size() + 2);
    out.push_back('"');
    for (std::size_t i = 0; i < path.size();) {
        std::size_t len = utf8::sequence_length(path, i);
        if (len == 0) {
            out += fmt::format("\\x{:02X}", static_cast<unsigned char>(path[i]));
            ++i;
            continue;
        }
        if (len == 1) {
            char c = path[i];
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '\0': out += "\\0"; break;
                default:
                    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                        out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(c));
                    } else {
                        out.push_back(c);
                    }
            }
        } else {
            out.append(path.substr(i, len));
        }
        i += len;
    }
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
    return os << "] }";
}

}  // namespace zarnu_core
