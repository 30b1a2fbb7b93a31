#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/json.hpp"
#include "report/metrics_json.hpp"

using zarnu_core::MetricSet;
using zarnu_report::metrics_json::MetricsFamilies;
namespace json = zarnu_core::json;

namespace {

std::string families_text(const MetricSet& m) { return json::to_string(MetricsFamilies::from_metrics(m).to_value()); }

const json::Value& member(const json::Value& v, std::string_view family, std::string_view name) {
    return *v.as_object().find(family)->as_object().find(name);
}

}  // namespace

TEST(MetricsFamilies, EmptySetGivesZeroFloatsInFixedOrder) {
    const json::Value v = MetricsFamilies::from_metrics(MetricSet{}).to_value();
    std::string families;
    std::size_t members = 0;
    for (const auto& [name, family] : v.as_object()) {
        families += name + ",";
        for (const auto& m : family.as_object()) {
            ++members;
            EXPECT_EQ(json::to_string(m.value), "0.0") << name << "." << m.key;
        }
    }
    EXPECT_EQ(families, "cyclomatic,cognitive,nexits,nom,nargs,npa,npm,wmc,abc,halstead,loc,");
    EXPECT_EQ(members, 4u * 3 + 10 + 10 + 9 + 9 + 3 + 13 + 14 + 20);
    EXPECT_EQ(json::to_string(*v.as_object().find("loc")),
              R"({"sloc":0.0,"ploc":0.0,"lloc":0.0,"cloc":0.0,"blank":0.0,"sloc_average":0.0,"ploc_average":0.0,)"
              R"("lloc_average":0.0,"cloc_average":0.0,"blank_average":0.0,"sloc_min":0.0,"sloc_max":0.0,)"
              R"("cloc_min":0.0,"cloc_max":0.0,"ploc_min":0.0,"ploc_max":0.0,"lloc_min":0.0,"lloc_max":0.0,)"
              R"("blank_min":0.0,"blank_max":0.0})");
}

TEST(MetricsFamilies, ReadsTheIrregularKeys) {
    MetricSet m;
    m.set_int("cyclomatic.avg", 3);
    m.set_float("cyclomatic.average", 9.0);  // not read: the member reads ".avg"
    m.set_float("nexit.average", 3.5);
    m.set_int("nom", 7);
    m.set_float("abc", 2.25);
    m.set_int("nargs", 5);
    m.set_int("wmc", 4);
    m.set_float("npa.average", std::numeric_limits<double>::quiet_NaN());
    m.set_float("npm.average", std::numeric_limits<double>::infinity());
    m.set_float("mi.original", 80.0);  // no family shows it
    const json::Value v = MetricsFamilies::from_metrics(m).to_value();
    EXPECT_EQ(json::to_string(member(v, "cyclomatic", "average")), "3.0");
    EXPECT_EQ(json::to_string(member(v, "nexits", "average")), "3.5");
    EXPECT_EQ(json::to_string(member(v, "nom", "total")), "7.0");
    EXPECT_EQ(json::to_string(member(v, "abc", "magnitude")), "2.25");
    EXPECT_EQ(json::to_string(member(v, "nargs", "total")), "5.0");
    EXPECT_EQ(json::to_string(member(v, "wmc", "total")), "4.0");
    EXPECT_EQ(json::to_string(member(v, "npa", "average")), "null");
    EXPECT_EQ(json::to_string(member(v, "npm", "average")), "null");
    EXPECT_EQ(json::to_string(member(v, "npa", "classes_average")), "0.0");
    EXPECT_EQ(families_text(m).find("80"), std::string::npos);

    const MetricsFamilies f = MetricsFamilies::from_metrics(m);
    EXPECT_TRUE(std::isnan(f.npa.average));  // copied unchanged
    EXPECT_EQ(f.nom.total, 7.0);
}
