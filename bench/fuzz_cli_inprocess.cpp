// Random-input checks for the JSON writer and the glob matcher, meant to run
// under AddressSanitizer + UBSan. Build and run with bench/fuzz_cli.sh.
//
//   fuzz_cli_inprocess [ITERATIONS] [SEED]
//
// Checks: every written document parses as strict JSON; floats read back to
// the same bits; random byte strings are written as valid UTF-8 JSON
// strings; copies and deeply nested values write the same text; random glob
// patterns compile or are refused, and matching agrees with a small
// backtracking reference for the *, ? and literal subset.
#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "core/json.hpp"
#include "engine/glob.hpp"

namespace json = zarnu_core::json;

namespace {

std::mt19937_64 rng;
long failures = 0;

void fail(const std::string& what, const std::string& detail) {
    ++failures;
    std::fprintf(stderr, "FAIL %s: %s\n", what.c_str(), detail.substr(0, 400).c_str());
}

std::string random_bytes(std::size_t max_len) {
    static const char* pieces[] = {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xed\xa0\x80", "\xc0\x80",
                                   "\xf4\x90\x80\x80", "\xef\xbb\xbf", "\"", "\\", "\n", "\x7f", "/", "\xe2\x80\xa8"};
    std::string s;
    const std::size_t n = rng() % (max_len + 1);
    while (s.size() < n) {
        if (rng() % 4 == 0)
            s += pieces[rng() % (sizeof pieces / sizeof *pieces)];
        else
            s += static_cast<char>(rng() % 256);
    }
    return s;
}

double random_double() {
    switch (rng() % 5) {
        case 0: return std::bit_cast<double>(static_cast<std::uint64_t>(rng()));
        case 1: return static_cast<double>(static_cast<std::int64_t>(rng()) >> (rng() % 64));
        case 2: return std::ldexp(static_cast<double>(rng() % 100000), static_cast<int>(rng() % 120) - 60);
        case 3: {
            const double special[] = {0.0, -0.0, 1e15, 1e16, 9.999999999999999e15, 1e-5, 9.99e-6, 5e-324,
                                      1.7976931348623157e308, 0.1, -1.5, 123456789012345678.0};
            return special[rng() % (sizeof special / sizeof *special)];
        }
        default: return static_cast<double>(rng() % 1000) / 7.0;
    }
}

json::Value random_value(int depth) {
    const unsigned pick = static_cast<unsigned>(rng() % (depth > 4 ? 6 : 8));
    switch (pick) {
        case 0: return nullptr;
        case 1: return rng() % 2 == 0;
        case 2: return static_cast<std::int64_t>(rng());
        case 3: return static_cast<std::uint64_t>(rng());
        case 4: return random_double();
        case 5: return random_bytes(12);
        case 6: {
            json::Array a;
            for (int i = static_cast<int>(rng() % 5); i > 0; --i) a.push_back(random_value(depth + 1));
            return a;
        }
        default: {
            json::Object o;
            for (int i = static_cast<int>(rng() % 5); i > 0; --i) o.push_back(random_bytes(6), random_value(depth + 1));
            return o;
        }
    }
}

void check_json_once() {
    const json::Value v = random_value(0);
    for (bool pretty : {false, true}) {
        std::string text;
        json::write(v, text, pretty);
        try {
            const auto parsed = nlohmann::json::parse(text);
            (void)parsed;
        } catch (const std::exception& e) {
            fail("json parse", std::string(e.what()) + " in " + text);
        }
        const json::Value copy = v;
        std::string again;
        json::write(copy, again, pretty);
        if (again != text) fail("json copy", text);
    }

    const double d = random_double();
    std::string f;
    json::write_float(d, f);
    if (!std::isfinite(d)) {
        if (f != "null") fail("float non-finite", f);
    } else {
        try {
            const auto parsed = nlohmann::json::parse(f);
            const double back = parsed.get<double>();
            if (std::bit_cast<std::uint64_t>(back) != std::bit_cast<std::uint64_t>(d) && !(d == 0 && back == 0))
                fail("float round trip", f);
            if (std::signbit(back) != std::signbit(d)) fail("float sign", f);
        } catch (const std::exception& e) {
            fail("float parse", std::string(e.what()) + " in " + f);
        }
    }
}

void check_deep_nesting() {
    json::Value v = json::Value::array();
    for (int i = 0; i < 200000; ++i) {
        json::Array a;
        a.push_back(std::move(v));
        v = json::Value(std::move(a));
    }
    std::string text;
    json::write(v, text, false);
    if (text.size() != 400002 + 0) fail("deep array size", std::to_string(text.size()));
    json::Value copy = v;
    (void)copy;
}

// Reference matcher for patterns built only from literals, "*" and "?"
// (wildcards also cross "/"), comparing bytes of ASCII text.
bool reference_match(const std::string& p, const std::string& s) {
    std::size_t pi = 0, si = 0, star = std::string::npos, mark = 0;
    while (si < s.size()) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == s[si])) {
            ++pi;
            ++si;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = si;
        } else if (star != std::string::npos) {
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

std::string random_from(const char* alphabet, std::size_t max_len) {
    std::string s;
    const std::size_t n = rng() % (max_len + 1);
    const std::size_t k = std::strlen(alphabet);
    for (std::size_t i = 0; i < n; ++i) s += alphabet[rng() % k];
    return s;
}

void check_glob_once() {
    // Pathological syntax: must compile or be refused, and never crash.
    const std::string wild = rng() % 3 == 0 ? random_bytes(40) : random_from("{}[]!^-,\\*?/ab\xc3\xa9", 60);
    if (auto g = zarnu_engine::Glob::compile(wild)) {
        for (int i = 0; i < 4; ++i) (void)g->matches(rng() % 2 ? random_bytes(40) : random_from("ab/\\{}[]", 40));
    }
    // Simple subset against the reference; "**" next to "/" has its own meaning, so keep stars single.
    std::string p = random_from("ab*?", 10);
    for (std::size_t k; (k = p.find("**")) != std::string::npos;) p.erase(k, 1);
    const auto g = zarnu_engine::Glob::compile(p);
    if (!g) {
        fail("glob refused", p);
        return;
    }
    for (int i = 0; i < 8; ++i) {
        const std::string s = random_from("ab/", 12);
        if (g->matches(s) != reference_match(p, s)) fail("glob match", p + " vs " + s);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const long iterations = argc > 1 ? std::atol(argv[1]) : 20000;
    rng.seed(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1);
    check_deep_nesting();
    for (long i = 0; i < iterations; ++i) {
        check_json_once();
        check_glob_once();
    }
    std::printf("%ld iterations, %ld failures\n", iterations, failures);
    return failures == 0 ? 0 : 1;
}
