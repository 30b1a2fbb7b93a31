#pragma once
// Sends the warnings and errors logged while it lives to a temporary file.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/log.hpp"

namespace zarnu_test {

class LogCapture {
public:
    LogCapture() : file_(std::tmpfile()) {
        namespace log = zarnu_engine::log;
        std::vector<std::string> malformed;
        log::configure(log::parse_filter("warn", malformed), log::Style::Never, file_);
    }
    ~LogCapture() {
        namespace log = zarnu_engine::log;
        log::configure(log::Filter{}, log::Style::Never, stderr);
        std::fclose(file_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() {
        std::fflush(file_);
        std::rewind(file_);
        std::string out;
        char buf[4096];
        std::size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) out.append(buf, n);
        return out;
    }

private:
    std::FILE* file_;
};

}  // namespace zarnu_test
