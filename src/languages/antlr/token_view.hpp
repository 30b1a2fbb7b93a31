#pragma once
// A read-only view of a token list by index. The runtime's getTokens()
// copies a stream's whole list, a pointer per token: on a large file each
// copy is tens of megabytes, made and freed while every token is alive.
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

#include "BufferedTokenStream.h"
#include "Token.h"

namespace zarnu_antlr {

class TokenView {
public:
    TokenView() = default;
    TokenView(const std::vector<antlr4::Token*>& tokens) noexcept : raw_(tokens.data()), size_(tokens.size()) {}
    TokenView(const std::vector<std::unique_ptr<antlr4::Token>>& tokens) noexcept
        : owned_(tokens.data()), size_(tokens.size()) {}

    // The tokens `stream` holds now; valid until it reads or drops any.
    static TokenView of(const antlr4::BufferedTokenStream& stream) noexcept {
        // The list is the stream's protected member; a pointer to it taken
        // through a derived class reads it without a copy.
        struct Open : antlr4::BufferedTokenStream {
            using antlr4::BufferedTokenStream::_tokens;
        };
        return TokenView(stream.*(&Open::_tokens));
    }

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    const antlr4::Token* operator[](std::size_t i) const noexcept {
        return raw_ != nullptr ? raw_[i] : owned_[i].get();
    }

    class iterator {
    public:
        using value_type = const antlr4::Token*;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::input_iterator_tag;
        using reference = value_type;
        using pointer = void;

        iterator() = default;
        value_type operator*() const noexcept { return (*view_)[i_]; }
        iterator& operator++() noexcept {
            ++i_;
            return *this;
        }
        iterator operator++(int) noexcept {
            iterator old = *this;
            ++i_;
            return old;
        }
        friend bool operator==(const iterator& a, const iterator& b) noexcept { return a.i_ == b.i_; }

    private:
        friend class TokenView;
        iterator(const TokenView* view, std::size_t i) noexcept : view_(view), i_(i) {}
        const TokenView* view_ = nullptr;
        std::size_t i_ = 0;
    };
    iterator begin() const noexcept { return iterator(this, 0); }
    iterator end() const noexcept { return iterator(this, size_); }

private:
    antlr4::Token* const* raw_ = nullptr;
    const std::unique_ptr<antlr4::Token>* owned_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace zarnu_antlr
