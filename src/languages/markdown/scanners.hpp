#pragma once
// Recognisers for the pieces of Markdown syntax that both the line pass and
// the inline pass read: link labels, destinations and titles, autolinks and
// HTML tags. Each takes a text and a position and returns where the piece
// ends (0 when there is none). Internal to the parser.
//
// A search for a closing delimiter that runs to the end of the text without
// finding one is remembered in a ScanMemo, so that the next search for the
// same delimiter from a later position fails at once: without it, a text
// made of many unclosed "<!--" or '"' would cost quadratic time.
#include <cstdint>
#include <string_view>

#include "languages/markdown/tree.hpp"

namespace zarnu_markdown::detail {

struct ScanMemo {
    enum Search : std::uint8_t {
        CommentEnd,     // "-->"
        PiEnd,          // "?>"
        CdataEnd,       // "]]>"
        DeclarationEnd, // ">"
        DoubleQuote,    // '"' in an attribute value
        SingleQuote,    // "'" in an attribute value
        TitleDouble,    // closing '"' of a title
        TitleSingle,    // closing "'" of a title
        TitleParen,     // closing ")" of a title
        kCount,
    };
    std::uint32_t fail_from[kCount];
    ScanMemo() { reset(); }
    void reset() {
        for (auto& f : fail_from) f = 0xFFFFFFFFu;
    }
};

// "[" label "]" at pos: at most 999 characters inside, no unescaped bracket.
// Returns the position after "]", or 0.
std::uint32_t scan_link_label(std::string_view s, std::uint32_t pos);

// Spaces and tabs, with at most one line feed among them.
std::uint32_t skip_spnl(std::string_view s, std::uint32_t pos);

struct Destination {
    bool ok = false;
    Range inner;  // without the pointy brackets
    std::uint32_t end = 0;
};
// A link destination at pos: "<...>" or a run without spaces or control
// characters whose parentheses balance (nested at most 32 deep).
Destination scan_link_destination(std::string_view s, std::uint32_t pos);

// A link title at pos in quotes or parentheses. Returns the position after
// its closing delimiter, or 0.
std::uint32_t scan_link_title(std::string_view s, std::uint32_t pos, ScanMemo& memo);

// "<scheme:address>" and "<user@host>" at pos. Return the position after
// ">", or 0.
std::uint32_t scan_uri_autolink(std::string_view s, std::uint32_t pos);
std::uint32_t scan_email_autolink(std::string_view s, std::uint32_t pos);

// The HTML pieces, each starting with "<" at pos.
std::uint32_t scan_html_open_tag(std::string_view s, std::uint32_t pos, ScanMemo& memo);
std::uint32_t scan_html_close_tag(std::string_view s, std::uint32_t pos);
std::uint32_t scan_html_comment(std::string_view s, std::uint32_t pos, ScanMemo& memo);
std::uint32_t scan_html_processing_instruction(std::string_view s, std::uint32_t pos, ScanMemo& memo);
std::uint32_t scan_html_declaration(std::string_view s, std::uint32_t pos, ScanMemo& memo);
std::uint32_t scan_html_cdata(std::string_view s, std::uint32_t pos, ScanMemo& memo);

// Any HTML piece at pos: its kind (one of the Html* piece kinds) and end.
struct HtmlPiece {
    NodeKind kind = NodeKind::HtmlOpenTag;
    std::uint32_t end = 0;
};
HtmlPiece scan_html_piece(std::string_view s, std::uint32_t pos, ScanMemo& memo);

// A named, decimal or hexadecimal character reference at pos ("&amp;",
// "&#35;", "&#x22;"), by its form only. Returns its end, or 0.
std::uint32_t scan_entity(std::string_view s, std::uint32_t pos);

}  // namespace zarnu_markdown::detail
