// Test helper for the Markdown parser: runs the CommonMark reference
// implementation over the CommonMark examples and compares its trees with ours.
//
//   node commonmark_reference.mjs NODE_MODULES examples
//     prints the CommonMark examples as JSON: [{"number": N, "markdown": "..."}]
//     (CommonMark writes tabs as "→"; they are tabs here).
//   node commonmark_reference.mjs NODE_MODULES compare OURS.json
//     OURS.json maps a mode name to {example number: our tree}; prints, per
//     mode, the numbers of the examples whose normalised trees differ, and
//     writes both normalised trees of each difference to standard error.
//
// Our trees carry source text as written; this script decodes it the way
// the reference does (backslash escapes, character references, URL
// normalisation) before both trees are rendered as comparable lines: block
// structure, heading levels, list kinds and tightness, code and HTML
// literals, inline structure and text with white space runs folded.
import { createRequire } from "node:module";
import { readFileSync } from "node:fs";
import { pathToFileURL } from "node:url";
import path from "node:path";

const [nodeModules, command, oursPath] = process.argv.slice(2);
const require = createRequire(path.join(nodeModules, "noop.js"));
const commonmark = require("commonmark");
const standard = require("commonmark-spec");
const common = await import(pathToFileURL(path.join(nodeModules, "commonmark/lib/common.js")).href);

const examples = standard.tests.map((t) => ({ number: t.number, markdown: t.markdown.replace(/→/g, "\t") }));

if (command === "examples") {
    process.stdout.write(JSON.stringify(examples));
    process.exit(0);
}

const fold = (s) => s.replace(/\s+/g, " ");

// Inline items become lines; adjacent text joins, white space folds.
function inlineLines(items, depth, out) {
    let text = null;
    const flush = () => {
        if (text !== null) {
            const t = fold(text).trim();
            if (t !== "") out.push(`${"  ".repeat(depth)}text ${JSON.stringify(t)}`);
        }
        text = null;
    };
    for (const it of items) {
        if (it.kind === "text") {
            text = (text ?? "") + it.text;
            continue;
        }
        flush();
        const pad = "  ".repeat(depth);
        if (it.kind === "container") {
            out.push(pad + it.head);
            inlineLines(it.children, depth + 1, out);
        } else {
            out.push(pad + it.head);
        }
    }
    flush();
}

// The reference tree as items and lines.
function refInlines(node) {
    const items = [];
    for (let c = node.firstChild; c; c = c.next) {
        switch (c.type) {
            case "text": items.push({ kind: "text", text: c.literal }); break;
            case "softbreak": items.push({ kind: "text", text: "\n" }); break;
            case "linebreak": items.push({ kind: "leaf", head: "linebreak" }); break;
            case "code": items.push({ kind: "leaf", head: `code ${JSON.stringify(fold(c.literal))}` }); break;
            case "html_inline": items.push({ kind: "leaf", head: `html_inline ${JSON.stringify(fold(c.literal))}` }); break;
            case "emph":
            case "strong":
                items.push({ kind: "container", head: c.type, children: refInlines(c) });
                break;
            case "link":
            case "image":
                items.push({
                    kind: "container",
                    head: `${c.type} ${JSON.stringify(c.destination)} ${JSON.stringify(c.title ?? "")}`,
                    children: refInlines(c),
                });
                break;
            default: items.push({ kind: "leaf", head: c.type }); break;
        }
    }
    return items;
}

function refBlock(node, depth, out, tight) {
    const pad = "  ".repeat(depth);
    switch (node.type) {
        case "document":
        case "block_quote":
            out.push(pad + node.type);
            for (let c = node.firstChild; c; c = c.next) refBlock(c, depth + 1, out, false);
            break;
        case "list": {
            const start = node.listType === "ordered" ? ` start=${node.listStart}` : "";
            out.push(`${pad}list ${node.listType === "ordered" ? "ordered" : "bullet"}${start} ${node.listTight ? "tight" : "loose"}`);
            for (let c = node.firstChild; c; c = c.next) refBlock(c, depth + 1, out, node.listTight);
            break;
        }
        case "item":
            out.push(pad + "item");
            for (let c = node.firstChild; c; c = c.next) {
                if (tight && c.type === "paragraph") {
                    inlineLines(refInlines(c), depth + 1, out);
                } else {
                    refBlock(c, depth + 1, out, false);
                }
            }
            break;
        case "paragraph":
            out.push(pad + "paragraph");
            inlineLines(refInlines(node), depth + 1, out);
            break;
        case "heading":
            out.push(`${pad}heading ${node.level}`);
            inlineLines(refInlines(node), depth + 1, out);
            break;
        case "code_block":
            out.push(`${pad}code_block ${JSON.stringify(node.info ?? "")} ${JSON.stringify(node.literal)}`);
            break;
        case "html_block":
            out.push(`${pad}html_block ${JSON.stringify(foldHtml(node.literal))}`);
            break;
        default:
            out.push(pad + node.type);
    }
}

// HTML block literals are compared line by line with each line trimmed.
function foldHtml(s) {
    return s.split("\n").map((l) => l.trim()).join("\n").replace(/\n+$/, "");
}

// Our tree (JSON from the C++ test) as items and lines.
const unescape = common.unescapeString;
const uri = (raw) => common.normalizeURI(unescape(raw));
const title = (raw) => (raw === undefined || raw === null ? "" : unescape(raw.slice(1, -1)));

function ourInlines(list) {
    const items = [];
    for (const n of list) {
        switch (n.t) {
            case "text": items.push({ kind: "text", text: unescape(n.raw) }); break;
            case "linebreak": items.push({ kind: "leaf", head: "linebreak" }); break;
            case "code": items.push({ kind: "leaf", head: `code ${JSON.stringify(fold(n.raw))}` }); break;
            case "html_inline": items.push({ kind: "leaf", head: `html_inline ${JSON.stringify(fold(n.raw))}` }); break;
            case "emph":
            case "strong":
                items.push({ kind: "container", head: n.t, children: ourInlines(n.c) });
                break;
            case "link":
            case "image":
                items.push({
                    kind: "container",
                    head: `${n.t} ${JSON.stringify(uri(n.dest))} ${JSON.stringify(title(n.title))}`,
                    children: ourInlines(n.c),
                });
                break;
            case "autolink": {
                const dest = common.normalizeURI(n.email ? "mailto:" + n.raw : n.raw);
                items.push({
                    kind: "container",
                    head: `link ${JSON.stringify(dest)} ""`,
                    children: [{ kind: "text", text: n.raw }],
                });
                break;
            }
            default:
                items.push({ kind: "leaf", head: n.t });
        }
    }
    return items;
}

const BLOCKS = new Set(["document", "block_quote", "list", "item", "paragraph", "heading", "code_block",
                        "html_block", "thematic_break"]);

function ourBlock(n, depth, out) {
    const pad = "  ".repeat(depth);
    switch (n.t) {
        case "document":
        case "block_quote":
        case "item": {
            out.push(pad + n.t);
            // An item of a tight list holds inline content directly.
            let run = [];
            const flush = () => {
                if (run.length) inlineLines(ourInlines(run), depth + 1, out);
                run = [];
            };
            for (const c of n.c) {
                if (BLOCKS.has(c.t) || !isInline(c)) {
                    flush();
                    ourBlock(c, depth + 1, out);
                } else {
                    run.push(c);
                }
            }
            flush();
            break;
        }
        case "list": {
            const start = n.ordered ? ` start=${n.start}` : "";
            out.push(`${pad}list ${n.ordered ? "ordered" : "bullet"}${start} ${n.tight ? "tight" : "loose"}`);
            for (const c of n.c) ourBlock(c, depth + 1, out);
            break;
        }
        case "paragraph":
            out.push(pad + "paragraph");
            inlineLines(ourInlines(n.c), depth + 1, out);
            break;
        case "heading":
            out.push(`${pad}heading ${n.level}`);
            inlineLines(ourInlines(n.c), depth + 1, out);
            break;
        case "code_block":
            out.push(`${pad}code_block ${JSON.stringify(unescape(n.info ?? ""))} ${JSON.stringify(n.literal)}`);
            break;
        case "html_block":
            out.push(`${pad}html_block ${JSON.stringify(foldHtml(n.raw))}`);
            break;
        default:
            out.push(pad + n.t);
            if (n.c) for (const c of n.c) ourBlock(c, depth + 1, out);
    }
}

function isInline(n) {
    return ["text", "linebreak", "code", "html_inline", "emph", "strong", "link", "image", "autolink"].includes(n.t);
}

const ours = JSON.parse(readFileSync(oursPath, "utf8"));
const parser = new commonmark.Parser();
const result = {};
for (const [mode, trees] of Object.entries(ours)) {
    result[mode] = [];
    for (const ex of examples) {
        const mine = trees[String(ex.number)];
        const ref = [];
        refBlock(parser.parse(ex.markdown), 0, ref, false);
        const got = [];
        if (mine !== undefined) ourBlock(mine, 0, got);
        if (ref.join("\n") !== got.join("\n")) {
            result[mode].push(ex.number);
            process.stderr.write(`=== ${mode} example ${ex.number}\n${JSON.stringify(ex.markdown)}\n` +
                                 `--- reference\n${ref.join("\n")}\n--- ours\n${got.join("\n")}\n`);
        }
    }
}
process.stdout.write(JSON.stringify(result));
