// Build step after the antlr4 tool: lists the intervals of every set of the
// serialized ATN in a generated lexer or parser in descending order (see
// atn_sets.hpp), and checks the ATN once here so that runs need not:
//
//   zarnu_order_atn_sets <Generated.cpp>
//
// The runtime must read a valid ATN from both the generator's data and the
// reordered data, and the two must serialize back to the same values, or
// the file is left as it was and the build fails.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "atn/ATN.h"
#include "atn/ATNDeserializationOptions.h"
#include "atn/ATNDeserializer.h"
#include "atn/ATNSerializer.h"
#include "languages/antlr/atn_sets.hpp"

namespace {

// A large ATN is written as numbered arrays, a small one as one list.
constexpr std::string_view kSegment = "static uint16_t serializedATNSegment";
constexpr std::string_view kWhole = "_serializedATN = {";

// Where the values of one segment of the array stand in the source: from
// after its opening brace to its closing one.
struct Segment {
    std::size_t begin;
    std::size_t end;
};

std::vector<std::size_t> serialize(const std::vector<std::uint16_t>& data) {
    antlr4::atn::ATNDeserializationOptions options;
    options.setVerifyATN(true);
    antlr4::atn::ATNDeserializer deserializer(options);
    antlr4::atn::ATN atn = deserializer.deserialize(data);
    return antlr4::atn::ATNSerializer(&atn).serialize();
}

int fail(const std::string& path, const std::string& why) {
    std::cerr << "zarnu_order_atn_sets: " << path << ": " << why << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: zarnu_order_atn_sets <Generated.cpp>\n";
        return 2;
    }
    const std::string path = argv[1];
    std::string source;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) return fail(path, "cannot be read");
        std::ostringstream text;
        text << in.rdbuf();
        source = text.str();
    }

    std::vector<Segment> segments;
    std::vector<std::uint16_t> data;
    const std::string_view marker = source.find(kSegment) != std::string::npos ? kSegment : kWhole;
    for (std::size_t at = source.find(marker); at != std::string::npos; at = source.find(marker, at)) {
        const std::size_t open = source.find('{', at);
        const std::size_t close = open == std::string::npos ? open : source.find('}', open);
        if (close == std::string::npos) return fail(path, "a segment of the serialized ATN does not end");
        segments.push_back({open + 1, close});
        std::istringstream values(source.substr(open + 1, close - open - 1));
        std::string value;
        while (std::getline(values, value, ',')) {
            const std::size_t digits = value.find("0x");
            if (digits == std::string::npos) {
                if (value.find_first_not_of(" \t\r\n") != std::string::npos) {
                    return fail(path, "unexpected text in the serialized ATN: " + value);
                }
                continue;
            }
            const unsigned long v = std::stoul(value.substr(digits), nullptr, 16);
            if (v > 0xFFFF) return fail(path, "a value of the serialized ATN passes 16 bits");
            data.push_back(static_cast<std::uint16_t>(v));
        }
        at = close;
    }
    if (segments.empty()) return fail(path, "no serialized ATN found");

    std::vector<std::uint16_t> ordered = data;
    if (!zarnu_antlr::order_set_intervals(ordered, zarnu_antlr::IntervalOrder::kDescending)) {
        return fail(path, "the serialized ATN is not laid out as expected");
    }
    try {
        if (serialize(data) != serialize(ordered)) return fail(path, "the reordered ATN differs from the generated one");
    } catch (const std::exception& e) {
        return fail(path, std::string("the runtime rejects the ATN: ") + e.what());
    } catch (...) {
        return fail(path, "the runtime rejects the ATN");
    }

    // Each segment keeps its length; the values are written back in turn.
    std::string result;
    std::size_t copied = 0;
    std::size_t next = 0;
    for (const Segment& segment : segments) {
        result.append(source, copied, segment.begin - copied);
        const std::size_t count = [&] {
            std::size_t n = 0;
            for (std::size_t i = segment.begin; i < segment.end; ++i) n += source.compare(i, 2, "0x") == 0;
            return n;
        }();
        for (std::size_t i = 0; i < count; ++i, ++next) {
            char value[16];
            std::snprintf(value, sizeof value, "0x%x,", static_cast<unsigned>(ordered[next]));
            result += i % 12 == 0 ? "\n    " : " ";
            result += value;
        }
        result += "\n  ";
        copied = segment.end;
    }
    result.append(source, copied, std::string::npos);

    const std::string temporary = path + ".ordered";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << result;
        if (!out.flush()) return fail(temporary, "cannot be written");
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) return fail(path, "cannot be replaced");
    return 0;
}
