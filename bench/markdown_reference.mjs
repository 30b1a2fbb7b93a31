// Times the CommonMark reference implementation (parse only, no rendering)
// over files, best of N rounds, as bench/markdown_parse.cpp does for ours.
//
//   node bench/markdown_reference.mjs NODE_MODULES [--repeat N] FILE...
import { createRequire } from "node:module";
import { readFileSync } from "node:fs";
import path from "node:path";

const args = process.argv.slice(2);
const require = createRequire(path.resolve(args.shift(), "noop.js"));
const commonmark = require("commonmark");
let repeat = 5;
if (args[0] === "--repeat") {
    repeat = Math.max(1, Number(args[1]));
    args.splice(0, 2);
}
const texts = args.map((f) => readFileSync(f, "utf8"));
const bytes = args.reduce((n, f) => n + readFileSync(f).length, 0);
let best = Infinity;
for (let round = 0; round < repeat; round++) {
    const start = performance.now();
    for (const t of texts) new commonmark.Parser().parse(t);
    best = Math.min(best, performance.now() - start);
}
console.log(`files ${texts.length}\tbytes ${bytes}\tbest ${best.toFixed(1)} ms\t${(bytes / 1e6 / (best / 1000)).toFixed(1)} MB/s`);
