#include "report/metrics_json.hpp"

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

namespace zarnu_report::metrics_json {

namespace json = zarnu_core::json;

double as_f64(const zarnu_core::MetricSet& metrics, std::string_view key) {
    return zarnu_core::read_metric_value(metrics, key);
}

namespace {

// One member of a family record: its JSON name, the metric key it is read
// from and where it is stored.
template <typename Record>
struct Field {
    std::string_view name;
    std::string_view key;
    double Record::*member;
};

template <typename Record>
using Fields = std::initializer_list<Field<Record>>;

const Fields<SummaryStats> kCyclomatic = {
    {"sum", "cyclomatic.sum", &SummaryStats::sum},
    {"average", "cyclomatic.avg", &SummaryStats::average},
    {"min", "cyclomatic.min", &SummaryStats::min},
    {"max", "cyclomatic.max", &SummaryStats::max},
};

const Fields<SummaryStats> kCognitive = {
    {"sum", "cognitive.sum", &SummaryStats::sum},
    {"average", "cognitive.average", &SummaryStats::average},
    {"min", "cognitive.min", &SummaryStats::min},
    {"max", "cognitive.max", &SummaryStats::max},
};

const Fields<SummaryStats> kNexits = {
    {"sum", "nexit.sum", &SummaryStats::sum},
    {"average", "nexit.average", &SummaryStats::average},
    {"min", "nexit.min", &SummaryStats::min},
    {"max", "nexit.max", &SummaryStats::max},
};

const Fields<Nom> kNom = {
    {"functions", "nom.functions", &Nom::functions},
    {"closures", "nom.closures", &Nom::closures},
    {"functions_average", "nom.functions_average", &Nom::functions_average},
    {"closures_average", "nom.closures_average", &Nom::closures_average},
    {"total", "nom", &Nom::total},
    {"average", "nom.average", &Nom::average},
    {"functions_min", "nom.functions_min", &Nom::functions_min},
    {"functions_max", "nom.functions_max", &Nom::functions_max},
    {"closures_min", "nom.closures_min", &Nom::closures_min},
    {"closures_max", "nom.closures_max", &Nom::closures_max},
};

const Fields<Nargs> kNargs = {
    {"total_functions", "nargs.total_functions", &Nargs::total_functions},
    {"total_closures", "nargs.total_closures", &Nargs::total_closures},
    {"average_functions", "nargs.average_functions", &Nargs::average_functions},
    {"average_closures", "nargs.average_closures", &Nargs::average_closures},
    {"total", "nargs", &Nargs::total},
    {"average", "nargs.average", &Nargs::average},
    {"functions_min", "nargs.functions_min", &Nargs::functions_min},
    {"functions_max", "nargs.functions_max", &Nargs::functions_max},
    {"closures_min", "nargs.closures_min", &Nargs::closures_min},
    {"closures_max", "nargs.closures_max", &Nargs::closures_max},
};

const Fields<Npa> kNpa = {
    {"classes", "npa.classes", &Npa::classes},
    {"interfaces", "npa.interfaces", &Npa::interfaces},
    {"class_attributes", "npa.class_attributes", &Npa::class_attributes},
    {"interface_attributes", "npa.interface_attributes", &Npa::interface_attributes},
    {"classes_average", "npa.classes_average", &Npa::classes_average},
    {"interfaces_average", "npa.interfaces_average", &Npa::interfaces_average},
    {"total", "npa", &Npa::total},
    {"total_attributes", "npa.total_attributes", &Npa::total_attributes},
    {"average", "npa.average", &Npa::average},
};

const Fields<Npm> kNpm = {
    {"classes", "npm.classes", &Npm::classes},
    {"interfaces", "npm.interfaces", &Npm::interfaces},
    {"class_methods", "npm.class_methods", &Npm::class_methods},
    {"interface_methods", "npm.interface_methods", &Npm::interface_methods},
    {"classes_average", "npm.classes_average", &Npm::classes_average},
    {"interfaces_average", "npm.interfaces_average", &Npm::interfaces_average},
    {"total", "npm", &Npm::total},
    {"total_methods", "npm.total_methods", &Npm::total_methods},
    {"average", "npm.average", &Npm::average},
};

const Fields<Wmc> kWmc = {
    {"classes", "wmc.classes", &Wmc::classes},
    {"interfaces", "wmc.interfaces", &Wmc::interfaces},
    {"total", "wmc", &Wmc::total},
};

const Fields<Abc> kAbc = {
    {"assignments", "abc.assignments", &Abc::assignments},
    {"branches", "abc.branches", &Abc::branches},
    {"conditions", "abc.conditions", &Abc::conditions},
    {"magnitude", "abc", &Abc::magnitude},
    {"assignments_average", "abc.assignments_average", &Abc::assignments_average},
    {"branches_average", "abc.branches_average", &Abc::branches_average},
    {"conditions_average", "abc.conditions_average", &Abc::conditions_average},
    {"assignments_min", "abc.assignments_min", &Abc::assignments_min},
    {"assignments_max", "abc.assignments_max", &Abc::assignments_max},
    {"branches_min", "abc.branches_min", &Abc::branches_min},
    {"branches_max", "abc.branches_max", &Abc::branches_max},
    {"conditions_min", "abc.conditions_min", &Abc::conditions_min},
    {"conditions_max", "abc.conditions_max", &Abc::conditions_max},
};

const Fields<Halstead> kHalstead = {
    {"n1", "halstead.n1", &Halstead::n1},
    {"N1", "halstead.N1", &Halstead::N1},
    {"n2", "halstead.n2", &Halstead::n2},
    {"N2", "halstead.N2", &Halstead::N2},
    {"length", "halstead.length", &Halstead::length},
    {"estimated_program_length", "halstead.estimated_program_length", &Halstead::estimated_program_length},
    {"purity_ratio", "halstead.purity_ratio", &Halstead::purity_ratio},
    {"vocabulary", "halstead.vocabulary", &Halstead::vocabulary},
    {"volume", "halstead.volume", &Halstead::volume},
    {"difficulty", "halstead.difficulty", &Halstead::difficulty},
    {"level", "halstead.level", &Halstead::level},
    {"effort", "halstead.effort", &Halstead::effort},
    {"time", "halstead.time", &Halstead::time},
    {"bugs", "halstead.bugs", &Halstead::bugs},
};

// The minima and maxima follow sloc, cloc, ploc, lloc, blank.
const Fields<Loc> kLoc = {
    {"sloc", "loc.sloc", &Loc::sloc},
    {"ploc", "loc.ploc", &Loc::ploc},
    {"lloc", "loc.lloc", &Loc::lloc},
    {"cloc", "loc.cloc", &Loc::cloc},
    {"blank", "loc.blank", &Loc::blank},
    {"sloc_average", "loc.sloc.avg", &Loc::sloc_average},
    {"ploc_average", "loc.ploc.avg", &Loc::ploc_average},
    {"lloc_average", "loc.lloc.avg", &Loc::lloc_average},
    {"cloc_average", "loc.cloc.avg", &Loc::cloc_average},
    {"blank_average", "loc.blank.avg", &Loc::blank_average},
    {"sloc_min", "loc.sloc.min", &Loc::sloc_min},
    {"sloc_max", "loc.sloc.max", &Loc::sloc_max},
    {"cloc_min", "loc.cloc.min", &Loc::cloc_min},
    {"cloc_max", "loc.cloc.max", &Loc::cloc_max},
    {"ploc_min", "loc.ploc.min", &Loc::ploc_min},
    {"ploc_max", "loc.ploc.max", &Loc::ploc_max},
    {"lloc_min", "loc.lloc.min", &Loc::lloc_min},
    {"lloc_max", "loc.lloc.max", &Loc::lloc_max},
    {"blank_min", "loc.blank.min", &Loc::blank_min},
    {"blank_max", "loc.blank.max", &Loc::blank_max},
};

template <typename Record>
void fill(Record& record, const Fields<Record>& fields, const zarnu_core::MetricSet& metrics) {
    for (const auto& f : fields) record.*f.member = as_f64(metrics, f.key);
}

template <typename Record>
void add_family(json::Object& out, std::string_view name, const Record& record, const Fields<Record>& fields) {
    json::Object family;
    family.reserve(fields.size());
    for (const auto& f : fields) {
        const double v = record.*f.member;
        family.insert(std::string(f.name), std::isfinite(v) ? json::Value(v) : json::Value());
    }
    out.insert(std::string(name), json::Value(std::move(family)));
}

}  // namespace

MetricsFamilies MetricsFamilies::from_metrics(const zarnu_core::MetricSet& metrics) {
    MetricsFamilies f;
    fill(f.cyclomatic, kCyclomatic, metrics);
    fill(f.cognitive, kCognitive, metrics);
    fill(f.nexits, kNexits, metrics);
    fill(f.nom, kNom, metrics);
    fill(f.nargs, kNargs, metrics);
    fill(f.npa, kNpa, metrics);
    fill(f.npm, kNpm, metrics);
    fill(f.wmc, kWmc, metrics);
    fill(f.abc, kAbc, metrics);
    fill(f.halstead, kHalstead, metrics);
    fill(f.loc, kLoc, metrics);
    return f;
}

json::Value MetricsFamilies::to_value() const {
    json::Object out;
    out.reserve(11);
    add_family(out, "cyclomatic", cyclomatic, kCyclomatic);
    add_family(out, "cognitive", cognitive, kCognitive);
    add_family(out, "nexits", nexits, kNexits);
    add_family(out, "nom", nom, kNom);
    add_family(out, "nargs", nargs, kNargs);
    add_family(out, "npa", npa, kNpa);
    add_family(out, "npm", npm, kNpm);
    add_family(out, "wmc", wmc, kWmc);
    add_family(out, "abc", abc, kAbc);
    add_family(out, "halstead", halstead, kHalstead);
    add_family(out, "loc", loc, kLoc);
    return json::Value(std::move(out));
}

}  // namespace zarnu_report::metrics_json
