#include "conformance/invariants.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <sstream>
#include <string_view>

namespace zarnu_conformance {

namespace {

using zarnu_core::MetricSpace;
using Tag = zarnu_core::SpaceKind::Tag;

// Keys written for every space, by value type.
constexpr std::string_view kIntegerKeys[] = {
    "cyclomatic", "cyclomatic.sum", "cyclomatic.min", "cyclomatic.max",
    "loc", "loc.sloc", "loc.ploc", "loc.lloc", "loc.cloc", "loc.blank",
    "loc.sloc.min", "loc.sloc.max", "loc.ploc.min", "loc.ploc.max", "loc.lloc.min", "loc.lloc.max",
    "loc.cloc.min", "loc.cloc.max", "loc.blank.min", "loc.blank.max",
    "nom", "nom.functions", "nom.closures",
    "nom.functions_min", "nom.functions_max", "nom.closures_min", "nom.closures_max",
    "nargs", "nargs.total_functions", "nargs.total_closures",
    "nargs.functions_min", "nargs.functions_max", "nargs.closures_min", "nargs.closures_max",
    "nexit", "nexit.sum", "nexit.min", "nexit.max",
    "cognitive", "cognitive.sum", "cognitive.min", "cognitive.max",
    "halstead.n1", "halstead.N1", "halstead.n2", "halstead.N2",
    "abc.assignments", "abc.branches", "abc.conditions",
    "abc.assignments_min", "abc.assignments_max", "abc.branches_min", "abc.branches_max",
    "abc.conditions_min", "abc.conditions_max",
};
constexpr std::string_view kFloatKeys[] = {
    "cyclomatic.avg",
    "loc.sloc.avg", "loc.ploc.avg", "loc.lloc.avg", "loc.cloc.avg", "loc.blank.avg",
    "nom.functions_average", "nom.closures_average", "nom.average",
    "nargs.average_functions", "nargs.average_closures", "nargs.average",
    "nexit.average", "cognitive.average",
    "halstead.vocabulary", "halstead.length", "halstead.volume", "halstead.difficulty", "halstead.effort",
    "halstead.level", "halstead.time", "halstead.bugs", "halstead.estimated_program_length",
    "halstead.purity_ratio",
    "mi.original", "mi.sei", "mi.visual_studio",
    "abc", "abc.assignments_average", "abc.branches_average", "abc.conditions_average",
};

constexpr std::string_view kLocParts[] = {"sloc", "ploc", "lloc", "cloc", "blank"};
constexpr std::string_view kAbcParts[] = {"assignments", "branches", "conditions"};

using zarnu_metrics::WmcRule;

bool is_class_like(Tag tag, WmcRule wmc) {
    return tag == Tag::Class || tag == Tag::Impl || tag == Tag::Interface || tag == Tag::Trait ||
           (wmc == WmcRule::ClassesAndEnums && tag == Tag::Enum);
}
bool counts_wmc_of_classes(Tag tag, WmcRule wmc) {
    return tag == Tag::Class || tag == Tag::Impl || (wmc == WmcRule::ClassesAndEnums && tag == Tag::Enum);
}
bool counts_wmc_of_interfaces(Tag tag, WmcRule wmc) {
    return wmc == WmcRule::ClassesAndInterfaces && (tag == Tag::Interface || tag == Tag::Trait);
}

std::string key(std::string_view a, std::string_view b) { return std::string(a) + std::string(b); }

// x / d as a float; NaN when d is 0.
double ratio_or_nan(std::int64_t x, std::int64_t d) {
    return d == 0 ? std::numeric_limits<double>::quiet_NaN() : static_cast<double>(x) / static_cast<double>(d);
}
// x / d as a float; 0 when d is 0.
double ratio_or_zero(std::int64_t x, std::int64_t d) {
    return d == 0 ? 0.0 : static_cast<double>(x) / static_cast<double>(d);
}

// What the rules say a space's subtree adds up to, from the spaces' own values.
struct Subtree {
    std::int64_t spaces = 0, functions = 0, closures = 0;
    std::int64_t cyclomatic_sum = 0, cyclomatic_min = 0, cyclomatic_max = 0;
    std::int64_t nexit_sum = 0, nexit_min = 0, nexit_max = 0;
    std::int64_t cognitive_min = 0, cognitive_max = 0;
    std::int64_t abc_min[3] = {}, abc_max[3] = {};
    std::int64_t wmc_classes = 0, wmc_interfaces = 0;
};

struct Node {
    const MetricSpace* space;
    std::vector<std::size_t> children;
    Subtree subtree;
};

class Checker {
public:
    Checker(InvariantOptions options, std::size_t limit) : options_(options), limit_(limit) {}

    std::vector<std::string> run(const MetricSpace& root) {
        collect(root);
        // Children come after their parent in pre-order, so a reverse pass
        // sees every subtree before the space that holds it.
        for (std::size_t i = nodes_.size(); i-- > 0;) check(i);
        if (dropped_ > 0) violations_.push_back("... and " + std::to_string(dropped_) + " more");
        return std::move(violations_);
    }

private:
    // Pre-order list of the spaces, each with the indices of its children.
    void collect(const MetricSpace& root) {
        struct Pending {
            const MetricSpace* space;
            std::size_t parent;
        };
        constexpr std::size_t kNone = static_cast<std::size_t>(-1);
        std::vector<Pending> stack{{&root, kNone}};
        while (!stack.empty()) {
            Pending p = stack.back();
            stack.pop_back();
            const std::size_t index = nodes_.size();
            nodes_.push_back(Node{p.space, {}, {}});
            if (p.parent != kNone) nodes_[p.parent].children.push_back(index);
            if (p.space->id != index) {
                fail(*p.space, "id " + std::to_string(p.space->id) + " is not its pre-order position " +
                                   std::to_string(index));
            }
            for (auto it = p.space->spaces.rbegin(); it != p.space->spaces.rend(); ++it) stack.push_back({&*it, index});
        }
    }

    void fail(const MetricSpace& s, const std::string& what) {
        if (violations_.size() >= limit_) {
            ++dropped_;
            return;
        }
        std::ostringstream out;
        out << "space " << s.id << " (" << s.kind.text();
        if (s.name) out << " " << *s.name;
        out << "): " << what;
        violations_.push_back(out.str());
    }

    static std::int64_t get(const MetricSpace& s, std::string_view k) {
        auto v = s.metrics.get(k);
        return v && v->is_int() ? v->as_int() : 0;
    }
    static double real(const MetricSpace& s, std::string_view k) {
        auto v = s.metrics.get(k);
        return v ? v->to_double() : 0.0;
    }

    void expect(const MetricSpace& s, std::string_view k, std::int64_t expected) {
        const std::int64_t actual = get(s, k);
        if (actual != expected) {
            fail(s, std::string(k) + " is " + std::to_string(actual) + ", expected " + std::to_string(expected));
        }
    }
    void expect_real(const MetricSpace& s, std::string_view k, double expected) {
        const double actual = real(s, k);
        const bool same = std::isnan(expected) ? std::isnan(actual)
                                               : std::fabs(actual - expected) <= 1e-9 * std::max(1.0, std::fabs(expected));
        if (!same) {
            std::ostringstream out;
            out.precision(17);
            out << k << " is " << actual << ", expected " << expected;
            fail(s, out.str());
        }
    }
    void expect_at_most_value(const MetricSpace& s, std::string_view k, std::int64_t bound) {
        if (get(s, k) > bound) fail(s, std::string(k) + " " + std::to_string(get(s, k)) + " exceeds " + std::to_string(bound));
    }
    void expect_at_most(const MetricSpace& s, std::string_view low, std::string_view high) {
        if (get(s, low) > get(s, high)) {
            fail(s, std::string(low) + " " + std::to_string(get(s, low)) + " exceeds " + std::string(high) + " " +
                        std::to_string(get(s, high)));
        }
    }
    // The space's key is at least the sum of its children's.
    void expect_covers_children(const MetricSpace& s, const Node& n, std::string_view k) {
        std::int64_t children = 0;
        for (std::size_t c : n.children) children += get(*nodes_[c].space, k);
        if (get(s, k) < children) {
            fail(s, std::string(k) + " " + std::to_string(get(s, k)) + " is less than its children's sum " +
                        std::to_string(children));
        }
    }
    // Own value of a subtree-sum key: the space's sum less its children's.
    std::int64_t own_part(const MetricSpace& s, const Node& n, std::string_view k) {
        std::int64_t own = get(s, k);
        for (std::size_t c : n.children) own -= get(*nodes_[c].space, k);
        if (own < 0) fail(s, std::string(k) + " is less than its children's sum");
        return own;
    }

    void check(std::size_t index) {
        Node& n = nodes_[index];
        const MetricSpace& s = *n.space;
        const bool root = index == 0;
        check_keys(s);
        check_span(s, n);
        Subtree& t = n.subtree;
        gather(s, n, t);

        // Cyclomatic: own value per space, the rest over the subtree.
        expect(s, "cyclomatic.sum", t.cyclomatic_sum);
        expect(s, "cyclomatic.min", t.cyclomatic_min);
        expect(s, "cyclomatic.max", t.cyclomatic_max);
        expect_real(s, "cyclomatic.avg", ratio_or_zero(t.cyclomatic_sum, t.spaces));

        // NOM counts the Function and Closure spaces of the subtree.
        expect(s, "nom.functions", t.functions);
        expect(s, "nom.closures", t.closures);
        expect(s, "nom", t.functions + t.closures);
        expect_real(s, "nom.functions_average", ratio_or_zero(t.functions, t.spaces));
        expect_real(s, "nom.closures_average", ratio_or_zero(t.closures, t.spaces));
        expect_real(s, "nom.average", ratio_or_zero(t.functions + t.closures, t.spaces));
        expect(s, "nom.functions_min", t.functions == t.spaces ? 1 : 0);
        expect(s, "nom.functions_max", t.functions > 0 ? 1 : 0);
        expect(s, "nom.closures_min", t.closures == t.spaces ? 1 : 0);
        expect(s, "nom.closures_max", t.closures > 0 ? 1 : 0);
        const std::int64_t methods = t.functions + t.closures;

        // NEXIT: own exits; sum, minimum and maximum over the subtree, the
        // average per function or closure.
        expect(s, "nexit.sum", t.nexit_sum);
        expect(s, "nexit.min", t.nexit_min);
        expect(s, "nexit.max", t.nexit_max);
        expect_real(s, "nexit.average", ratio_or_zero(t.nexit_sum, methods));

        // Cognitive: the bare key is the subtree sum.
        expect(s, "cognitive", get(s, "cognitive.sum"));
        expect(s, "cognitive.min", t.cognitive_min);
        expect(s, "cognitive.max", t.cognitive_max);
        expect_real(s, "cognitive.average", ratio_or_zero(get(s, "cognitive.sum"), methods));

        // ABC: subtree sums, own values in the minima and maxima.
        for (std::size_t i = 0; i < 3; ++i) {
            const std::string base = key("abc.", kAbcParts[i]);
            expect(s, base + "_min", t.abc_min[i]);
            expect(s, base + "_max", t.abc_max[i]);
            expect_real(s, base + "_average", ratio_or_zero(get(s, base), t.spaces));
        }
        const double a = static_cast<double>(get(s, "abc.assignments"));
        const double b = static_cast<double>(get(s, "abc.branches"));
        const double c = static_cast<double>(get(s, "abc.conditions"));
        expect_real(s, "abc", std::sqrt(a * a + b * b + c * c));

        // NARGS: totals over the subtree; averages per function, per closure
        // and per both, dividing by 1 when there is none.
        expect(s, "nargs", get(s, "nargs.total_functions") + get(s, "nargs.total_closures"));
        expect_covers_children(s, n, "nargs.total_functions");
        expect_covers_children(s, n, "nargs.total_closures");
        expect_real(s, "nargs.average_functions",
                    ratio_or_zero(get(s, "nargs.total_functions"), std::max<std::int64_t>(t.functions, 1)));
        expect_real(s, "nargs.average_closures",
                    ratio_or_zero(get(s, "nargs.total_closures"), std::max<std::int64_t>(t.closures, 1)));
        expect_real(s, "nargs.average", ratio_or_zero(get(s, "nargs"), std::max<std::int64_t>(methods, 1)));
        expect_at_most(s, "nargs.functions_min", "nargs.functions_max");
        expect_at_most(s, "nargs.closures_min", "nargs.closures_max");

        check_loc(s, n, root);
        check_halstead(s, n);
        check_class_families(s, n);
    }

    void check_keys(const MetricSpace& s) {
        auto check = [&](std::span<const std::string_view> keys, bool integers) {
            for (std::string_view k : keys) {
                auto v = s.metrics.get(k);
                if (!v) {
                    fail(s, "no key " + std::string(k));
                } else if (v->is_int() != integers) {
                    fail(s, std::string(k) + (integers ? " is not an integer" : " is not a float"));
                }
            }
        };
        check(kIntegerKeys, true);
        check(kFloatKeys, false);
    }

    void check_span(const MetricSpace& s, const Node& n) {
        const auto& span = s.span;
        if (span.start_byte > span.end_byte || span.start_line > span.end_line) fail(s, "span ends before it starts");
        std::uint32_t previous_start = 0;
        for (std::size_t c : n.children) {
            const MetricSpace& child = *nodes_[c].space;
            const auto& inner = child.span;
            if (inner.start_byte < span.start_byte || inner.end_byte > span.end_byte ||
                inner.start_line < span.start_line || inner.end_line > span.end_line) {
                fail(child, "span lies outside the span of its parent " + std::to_string(s.id));
            }
            if (inner.start_byte < previous_start) fail(child, "starts before the sibling in front of it");
            previous_start = inner.start_byte;
        }
    }

    // The subtree figures from the space's own values and its children's
    // subtrees.
    void gather(const MetricSpace& s, const Node& n, Subtree& t) {
        const Tag tag = s.kind.tag();
        const std::int64_t cyclomatic = get(s, "cyclomatic");
        if (cyclomatic < 1) fail(s, "cyclomatic is below 1");
        const std::int64_t nexit = get(s, "nexit");
        const std::int64_t cognitive = own_part(s, n, "cognitive.sum");
        std::int64_t abc[3];
        for (std::size_t i = 0; i < 3; ++i) abc[i] = own_part(s, n, key("abc.", kAbcParts[i]));

        t.spaces = 1;
        t.functions = tag == Tag::Function ? 1 : 0;
        t.closures = tag == Tag::Closure ? 1 : 0;
        if (tag == Tag::Function && options_.closures_in_function_spaces && own_part(s, n, "nom.closures") == 1) {
            t.functions = 0;
            t.closures = 1;
        }
        t.cyclomatic_sum = t.cyclomatic_min = t.cyclomatic_max = cyclomatic;
        t.nexit_sum = t.nexit_min = t.nexit_max = nexit;
        t.cognitive_min = t.cognitive_max = cognitive;
        for (std::size_t i = 0; i < 3; ++i) t.abc_min[i] = t.abc_max[i] = abc[i];
        for (std::size_t c : n.children) {
            const Subtree& u = nodes_[c].subtree;
            t.spaces += u.spaces;
            t.functions += u.functions;
            t.closures += u.closures;
            t.cyclomatic_sum += u.cyclomatic_sum;
            t.cyclomatic_min = std::min(t.cyclomatic_min, u.cyclomatic_min);
            t.cyclomatic_max = std::max(t.cyclomatic_max, u.cyclomatic_max);
            t.nexit_sum += u.nexit_sum;
            t.nexit_min = std::min(t.nexit_min, u.nexit_min);
            t.nexit_max = std::max(t.nexit_max, u.nexit_max);
            t.cognitive_min = std::min(t.cognitive_min, u.cognitive_min);
            t.cognitive_max = std::max(t.cognitive_max, u.cognitive_max);
            for (std::size_t i = 0; i < 3; ++i) {
                t.abc_min[i] = std::min(t.abc_min[i], u.abc_min[i]);
                t.abc_max[i] = std::max(t.abc_max[i], u.abc_max[i]);
            }
            t.wmc_classes += u.wmc_classes;
            t.wmc_interfaces += u.wmc_interfaces;
            // WMC: a function declared directly in a class-like space adds
            // its cyclomatic value to that space's lane.
            const MetricSpace& child = *nodes_[c].space;
            if (child.kind.tag() != Tag::Function) continue;
            if (counts_wmc_of_classes(tag, options_.wmc)) t.wmc_classes += get(child, "cyclomatic");
            if (counts_wmc_of_interfaces(tag, options_.wmc)) t.wmc_interfaces += get(child, "cyclomatic");
        }
    }

    void check_loc(const MetricSpace& s, const Node& n, bool root) {
        expect(s, "loc", get(s, "loc.sloc"));
        for (std::string_view part : kLocParts) {
            const bool own_values_final = root || !options_.lines_routed_after_walk || (part != "cloc" && part != "blank");
            const std::string base = key("loc.", part);
            expect_at_most(s, base + ".min", base + ".max");
            if (!n.children.empty()) {
                // Once a child is merged, the space's own values no longer
                // enter: the extremes are those of the leaves.
                std::int64_t low = std::numeric_limits<std::int64_t>::max();
                std::int64_t high = 0;
                for (std::size_t c : n.children) {
                    low = std::min(low, get(*nodes_[c].space, base + ".min"));
                    high = std::max(high, get(*nodes_[c].space, base + ".max"));
                }
                expect(s, base + ".min", low);
                expect(s, base + ".max", high);
            } else if (own_values_final) {
                expect(s, base + ".min", get(s, base));
                expect(s, base + ".max", get(s, base));
            }
            if (own_values_final) expect_real(s, base + ".avg", ratio_or_zero(get(s, base), n.subtree.spaces));
        }
        // Code lines are united upward, comment and logical lines summed.
        expect_covers_children(s, n, "loc.lloc");
        expect_covers_children(s, n, "loc.cloc");
        for (std::size_t c : n.children) {
            if (get(*nodes_[c].space, "loc.ploc") > get(s, "loc.ploc")) {
                fail(s, "loc.ploc is less than that of child " + std::to_string(nodes_[c].space->id));
            }
        }
    }

    void check_halstead(const MetricSpace& s, const Node& n) {
        expect_at_most(s, "halstead.n1", "halstead.N1");
        expect_at_most(s, "halstead.n2", "halstead.N2");
        expect_real(s, "halstead.vocabulary", static_cast<double>(get(s, "halstead.n1") + get(s, "halstead.n2")));
        expect_real(s, "halstead.length", static_cast<double>(get(s, "halstead.N1") + get(s, "halstead.N2")));
        // Totals add up; a distinct operator or operand of a child is one of
        // the parent's too.
        expect_covers_children(s, n, "halstead.N1");
        expect_covers_children(s, n, "halstead.N2");
        for (std::size_t c : n.children) {
            const MetricSpace& child = *nodes_[c].space;
            for (const char* k : {"halstead.n1", "halstead.n2"}) {
                if (get(child, k) > get(s, k)) fail(s, std::string(k) + " is less than that of child " + std::to_string(child.id));
            }
        }
    }

    // NPA, NPM and WMC: written for class-like spaces and every space that
    // encloses one.
    void check_class_families(const MetricSpace& s, const Node& n) {
        const Tag tag = s.kind.tag();
        auto child_has = [&](std::string_view k) {
            return std::any_of(n.children.begin(), n.children.end(),
                               [&](std::size_t c) { return nodes_[c].space->metrics.contains(k); });
        };
        // A front-end may make NPA applicable for other spaces too.
        const bool npa_required = is_class_like(tag, options_.wmc) || child_has("npa");
        if (npa_required && !s.metrics.contains("npa")) fail(s, "no npa keys");
        const bool npm_expected = is_class_like(tag, options_.wmc) || child_has("npm");
        if (npm_expected != s.metrics.contains("npm")) fail(s, npm_expected ? "no npm keys" : "npm keys without a class");
        const bool wmc_expected = counts_wmc_of_classes(tag, options_.wmc) || child_has("wmc");
        if (wmc_expected != s.metrics.contains("wmc")) fail(s, wmc_expected ? "no wmc keys" : "wmc keys without a class");

        if (s.metrics.contains("npa")) check_member_family(s, n, "npa", "attributes");
        if (s.metrics.contains("npm")) check_member_family(s, n, "npm", "methods");
        if (s.metrics.contains("wmc")) {
            expect(s, "wmc", get(s, "wmc.classes") + get(s, "wmc.interfaces"));
            if (options_.uncounted_methods) {
                expect_at_most_value(s, "wmc.classes", n.subtree.wmc_classes);
                expect_at_most_value(s, "wmc.interfaces", n.subtree.wmc_interfaces);
            } else {
                expect(s, "wmc.classes", n.subtree.wmc_classes);
                expect(s, "wmc.interfaces", n.subtree.wmc_interfaces);
            }
        }
    }

    void check_member_family(const MetricSpace& s, const Node& n, const std::string& f, const std::string& members) {
        const std::string classes = f + ".classes", interfaces = f + ".interfaces";
        const std::string class_all = f + ".class_" + members, interface_all = f + ".interface_" + members;
        const std::string total_all = f + ".total_" + members;
        for (const std::string& k : {classes, interfaces, class_all, interface_all, total_all}) {
            if (!s.metrics.contains(k)) fail(s, "no key " + k);
            expect_covers_children(s, n, k);
        }
        expect(s, f, get(s, classes) + get(s, interfaces));
        expect(s, total_all, get(s, class_all) + get(s, interface_all));
        expect_at_most(s, classes, class_all);
        expect_at_most(s, interfaces, interface_all);
        expect_real(s, f + ".classes_average", ratio_or_nan(get(s, classes), get(s, class_all)));
        expect_real(s, f + ".interfaces_average", ratio_or_nan(get(s, interfaces), get(s, interface_all)));
        expect_real(s, f + ".average", ratio_or_nan(get(s, f), get(s, total_all)));
    }

    InvariantOptions options_;
    std::size_t limit_;
    std::size_t dropped_ = 0;
    std::vector<Node> nodes_;
    std::vector<std::string> violations_;
};

}  // namespace

std::vector<std::string> invariant_violations(const MetricSpace& root, InvariantOptions options, std::size_t limit) {
    return Checker(options, limit).run(root);
}

}  // namespace zarnu_conformance

namespace zarnu_conformance {

namespace {

// The keys of a document root, as the Markdown report's group tables list
// them; true for a count.
constexpr std::pair<std::string_view, bool> kDocumentKeys[] = {
    {"markdown.loc.dloc", true}, {"markdown.loc.ploc", true}, {"markdown.loc.cloc", true},
    {"markdown.loc.tloc", true}, {"markdown.loc.mloc", true}, {"markdown.loc.bloc", true},
    {"markdown.loc.aloc", true},
    {"markdown.loc_ratios.artifact_line_ratio", false}, {"markdown.loc_ratios.code_line_ratio", false},
    {"markdown.loc_ratios.table_line_ratio", false}, {"markdown.loc_ratios.math_line_ratio", false},
    {"markdown.loc_ratios.blank_line_ratio", false},
    {"markdown.size.words", true}, {"markdown.size.effective_content_units", true},
    {"markdown.size.sections", true}, {"markdown.size.headings", true},
    {"markdown.complexity.reading_path_complexity", false},
    {"markdown.complexity.reading_path_complexity_raw", true},
    {"markdown.complexity.cognitive_complexity", false},
    {"markdown.halstead.operators_distinct", true}, {"markdown.halstead.operators_total", true},
    {"markdown.halstead.operands_distinct", true}, {"markdown.halstead.operands_total", true},
    {"markdown.halstead.vocabulary", true}, {"markdown.halstead.length", true},
    {"markdown.halstead.volume", false}, {"markdown.halstead.difficulty", false},
    {"markdown.halstead.effort", false}, {"markdown.halstead.embedded_volume", false},
    {"markdown.halstead.total_volume", false},
    {"markdown.links.total", true}, {"markdown.links.broken", true},
    {"markdown.links.link_debt_score", false}, {"markdown.links.information_scent_score", false},
    {"markdown.links.review_burden", true},
    {"markdown.visuals.images", true}, {"markdown.visuals.diagrams", true},
    {"markdown.visuals.diagram_parse_error_count", true}, {"markdown.visuals.visual_net_effect", false},
    {"markdown.tables.count", true}, {"markdown.tables.max_cells", true},
    {"markdown.tables.table_burden_score", false}, {"markdown.tables.hard_warnings", true},
    {"markdown.maintainability.documentation_maintainability_index", false},
    {"markdown.maintainability.section_balance_score", false},
    {"markdown.maintainability.good_scaffold_score", false},
    {"markdown.maintainability.artifact_debt_score", false},
    {"markdown.grounding.repository_grounding_score", false},
    {"markdown.grounding.evidence_coverage_score", false},
    {"markdown.ai_era.filler_lazy_structure_risk", false},
    {"markdown.review.review_criticality_index", false},
};

class DocumentChecker {
public:
    explicit DocumentChecker(const MetricSpace& root) : root_(root) {}

    std::vector<std::string> run() {
        if (!root_.spaces.empty()) fail("the root has " + std::to_string(root_.spaces.size()) + " child spaces");
        if (root_.kind.tag() != Tag::Unit) fail("the root is no unit");
        check_keys();
        check_lines();
        check_halstead();
        at_most("markdown.links.broken", "markdown.links.total");
        at_most("markdown.links.broken", "markdown.links.review_burden");
        at_most("markdown.visuals.diagram_parse_error_count", "markdown.visuals.diagrams");
        at_most("markdown.tables.hard_warnings", "markdown.tables.count");
        at_most("markdown.size.headings", "markdown.size.sections");
        at_most("markdown.size.words", "markdown.size.effective_content_units");
        if ((get("markdown.tables.count") == 0) != (get("markdown.tables.max_cells") == 0)) {
            fail("tables and their largest cell count disagree");
        }
        if (get("markdown.complexity.reading_path_complexity_raw") < 1) fail("reading_path_complexity_raw below 1");
        for (std::string_view k :
             {"markdown.links.link_debt_score", "markdown.links.information_scent_score",
              "markdown.visuals.visual_net_effect", "markdown.maintainability.section_balance_score",
              "markdown.maintainability.good_scaffold_score", "markdown.grounding.repository_grounding_score",
              "markdown.grounding.evidence_coverage_score", "markdown.ai_era.filler_lazy_structure_risk"}) {
            within(k, 1.0);
        }
        within("markdown.maintainability.documentation_maintainability_index", 100.0);
        return std::move(violations_);
    }

private:
    void fail(const std::string& what) { violations_.push_back(what); }
    std::int64_t get(std::string_view k) const {
        auto v = root_.metrics.get(k);
        return v && v->is_int() ? v->as_int() : 0;
    }
    double real(std::string_view k) const {
        auto v = root_.metrics.get(k);
        return v ? v->to_double() : 0.0;
    }
    void same(std::string_view k, double expected) {
        const double actual = real(k);
        if (std::fabs(actual - expected) > 1e-9 * std::max(1.0, std::fabs(expected))) {
            std::ostringstream out;
            out.precision(17);
            out << k << " is " << actual << ", expected " << expected;
            fail(out.str());
        }
    }
    void at_most(std::string_view low, std::string_view high) {
        if (real(low) > real(high)) fail(std::string(low) + " exceeds " + std::string(high));
    }
    void within(std::string_view k, double top) {
        if (real(k) > top) fail(std::string(k) + " is above " + std::to_string(top));
    }

    void check_keys() {
        std::size_t known = 0;
        for (const auto& [k, count] : kDocumentKeys) {
            auto v = root_.metrics.get(k);
            if (!v) {
                fail("no key " + std::string(k));
                continue;
            }
            ++known;
            if (v->is_int() != count) fail(std::string(k) + (count ? " is not an integer" : " is not a float"));
            const double d = v->to_double();
            if (!std::isfinite(d) || d < 0.0) fail(std::string(k) + " is negative or not finite");
        }
        if (root_.metrics.size() != known) {
            fail(std::to_string(root_.metrics.size() - known) + " keys beyond the report's tables");
        }
    }

    void check_lines() {
        const double lines = real("markdown.loc.dloc");
        if (real("markdown.loc.ploc") + real("markdown.loc.aloc") + real("markdown.loc.bloc") > lines) {
            fail("prose, artifact and blank lines exceed the document's lines");
        }
        if (real("markdown.loc.cloc") + real("markdown.loc.tloc") + real("markdown.loc.mloc") > real("markdown.loc.aloc")) {
            fail("code, table and math lines exceed the artifact lines");
        }
        constexpr std::pair<std::string_view, std::string_view> kRatios[] = {
            {"markdown.loc_ratios.artifact_line_ratio", "markdown.loc.aloc"},
            {"markdown.loc_ratios.code_line_ratio", "markdown.loc.cloc"},
            {"markdown.loc_ratios.table_line_ratio", "markdown.loc.tloc"},
            {"markdown.loc_ratios.math_line_ratio", "markdown.loc.mloc"},
            {"markdown.loc_ratios.blank_line_ratio", "markdown.loc.bloc"},
        };
        for (const auto& [ratio, part] : kRatios) same(ratio, lines == 0.0 ? 0.0 : real(part) / lines);
    }

    void check_halstead() {
        const double n1 = real("markdown.halstead.operators_distinct");
        const double n2 = real("markdown.halstead.operands_distinct");
        const double total1 = real("markdown.halstead.operators_total");
        const double total2 = real("markdown.halstead.operands_total");
        if (n1 > total1 || n2 > total2) fail("more distinct operators or operands than occurrences");
        same("markdown.halstead.vocabulary", n1 + n2);
        same("markdown.halstead.length", total1 + total2);
        const double vocabulary = n1 + n2;
        same("markdown.halstead.volume", vocabulary > 0.0 ? (total1 + total2) * std::log2(vocabulary) : 0.0);
        same("markdown.halstead.effort", real("markdown.halstead.difficulty") * real("markdown.halstead.volume"));
        same("markdown.halstead.total_volume",
             real("markdown.halstead.volume") + real("markdown.halstead.embedded_volume"));
    }

    const MetricSpace& root_;
    std::vector<std::string> violations_;
};

}  // namespace

std::vector<std::string> document_invariant_violations(const zarnu_core::MetricSpace& root) {
    return DocumentChecker(root).run();
}

}  // namespace zarnu_conformance

namespace zarnu_conformance {

std::vector<std::string> sql_invariant_violations(const zarnu_core::MetricSpace& root) {
    static constexpr std::string_view kStatementKinds[] = {
        "select", "with_select", "insert", "update", "delete", "merge", "create_view", "create_table",
        "create_table_as", "create_other", "alter_table", "drop", "truncate", "grant", "revoke",
        "transaction_control", "explain", "procedural", "set_operation", "unknown",
    };
    std::vector<std::string> out;
    auto fail = [&](const MetricSpace& s, const std::string& what) {
        if (out.size() < 20) out.push_back("space " + std::to_string(s.id) + ": " + what);
    };
    if (root.kind.tag() != Tag::Unit || root.id != 0 || root.name) fail(root, "the root is not an unnamed unit 0");
    std::size_t dialect_keys = 0;
    for (const auto& [key, value] : root.metrics) {
        const std::string_view k = key.view();
        if (!k.starts_with("sql.")) fail(root, "key " + std::string(k) + " outside the sql. family");
        if (k.starts_with("sql.dialect.is_")) {
            ++dialect_keys;
            if (!(value == zarnu_core::MetricValue::integer(1))) fail(root, std::string(k) + " is not 1");
        }
    }
    if (dialect_keys != 1) fail(root, std::to_string(dialect_keys) + " sql.dialect.is_ keys");
    std::uint32_t previous_end = 0;
    for (std::size_t i = 0; i < root.spaces.size(); ++i) {
        const MetricSpace& s = root.spaces[i];
        if (!(s.kind == zarnu_core::SpaceKind::custom("sql.statement"))) fail(s, "not a sql.statement space");
        if (s.id != i + 1) fail(s, "numbered out of order");
        if (!s.name || std::find(std::begin(kStatementKinds), std::end(kStatementKinds), *s.name) ==
                           std::end(kStatementKinds)) {
            fail(s, "no statement kind as name");
        }
        if (!s.spaces.empty()) fail(s, "has children");
        if (s.span.start_byte < previous_end || s.span.start_byte > s.span.end_byte ||
            s.span.end_byte > root.span.end_byte || s.span.start_line < 1 || s.span.end_line > root.span.end_line) {
            fail(s, "span outside the root or before its predecessor");
        }
        previous_end = s.span.end_byte;
        const std::int64_t lines =
            s.span.end_line >= s.span.start_line ? std::int64_t{s.span.end_line} - s.span.start_line + 1 : 1;
        auto value = s.metrics.get("sql.statement.lines");
        if (s.metrics.size() != 1 || !value || !(*value == zarnu_core::MetricValue::integer(lines))) {
            fail(s, "sql.statement.lines is not the only key or not " + std::to_string(lines));
        }
    }
    return out;
}

}  // namespace zarnu_conformance
