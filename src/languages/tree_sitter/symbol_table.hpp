#pragma once
// What a front-end knows about each symbol of its grammar, looked up by a
// node's public symbol id in constant time.
#include <tree_sitter/api.h>

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace zarnu_tree_sitter {

template <typename Info>
class SymbolTable {
public:
    SymbolTable() = default;
    // `describe(name, type)` gives the Info of each symbol from its name in
    // the grammar and its type (regular, anonymous, auxiliary…).
    template <typename Describe>
    SymbolTable(const TSLanguage* language, Describe&& describe) {
        const std::uint32_t count = ts_language_symbol_count(language);
        infos_.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto symbol = static_cast<TSSymbol>(i);
            const char* name = ts_language_symbol_name(language, symbol);
            infos_.push_back(describe(name ? std::string_view(name) : std::string_view(),
                                      ts_language_symbol_type(language, symbol)));
        }
    }

    // A symbol outside the grammar (the ERROR symbol) has the default Info.
    const Info& operator[](TSSymbol symbol) const noexcept {
        return symbol < infos_.size() ? infos_[symbol] : fallback_;
    }

private:
    std::vector<Info> infos_;
    Info fallback_{};
};

// Symbols of one grammar picked by kind name, so that a walk tests a node's
// symbol id instead of comparing its kind name: contains(node) says what
// is_kind(node, name) says for one of the names; restricted to tokens, what
// that says together with !ts_node_is_named(node).
class SymbolSet {
public:
    enum class Pick : std::uint8_t { Any, Tokens };

    SymbolSet() = default;
    SymbolSet(const TSLanguage* language, std::initializer_list<std::string_view> names, Pick pick = Pick::Any)
        : members_(language, [&](std::string_view name, TSSymbolType type) {
              Member member;
              if (pick == Pick::Tokens && type != TSSymbolTypeAnonymous) return member;
              for (std::string_view n : names) member.in = member.in || n == name;
              return member;
          }) {}

    bool contains(TSSymbol symbol) const noexcept { return members_[symbol].in; }
    bool contains(TSNode node) const noexcept { return !ts_node_is_null(node) && contains(ts_node_symbol(node)); }

private:
    struct Member {
        bool in = false;
    };
    SymbolTable<Member> members_;
};

// The id of the grammar's field `name`; 0 when it has none.
inline TSFieldId field_id(const TSLanguage* language, std::string_view name) noexcept {
    return ts_language_field_id_for_name(language, name.data(), static_cast<std::uint32_t>(name.size()));
}

}  // namespace zarnu_tree_sitter
