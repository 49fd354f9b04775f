// Golden runs: every scenario in scripts/scenarios is played at a fixed seed
// and its dumps are compared with the committed expected output in
// tests/golden. Any change in what the game does shows up here as the first
// key path that differs. After an intended change, re-bless with
// scripts/bless-golden.sh and say in the commit why the runs changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScenarioRunner.h"
#include "platform/core/Log.h"
#include "platform/core/NumberLocale.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The committed dumps belong to this seed; another value calls for blessing every scenario again.
constexpr unsigned kGoldenSeed = 1;

const fs::path kScenarios = fs::path(LOOPWAY_SOURCE_DIR) / "scripts" / "scenarios";
const fs::path kGolden = fs::path(LOOPWAY_SOURCE_DIR) / "tests" / "golden";

// directory_iterator gives entries in no set order, so the sort keeps the tests in the same order
// on every machine. The extension is dropped: fever.txt would give fever.
std::vector<std::string> ScenarioNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kScenarios))
        if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Binary mode leaves line endings as they are. A file that can't be opened gives an empty string
// and no error, so MatchesTheCommittedDumps checks that the golden file exists before reading it.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A final newline adds no empty entry, so texts that differ only in having one give the same
// lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The path of the first place where two JSON values differ, e.g.
// "state.UIManager.money: 245.0 != 250.0"; empty when they are equal.
std::string FirstDifference(const engine::Json& want, const engine::Json& got,
                            const std::string& path) {
    const std::string here = path.empty() ? "(top)" : path;
    // Integers and floats have different JSON types, so two numbers are let through to be compared
    // by value: 245 against 245.0 is no difference.
    if (want.type() != got.type() && !(want.is_number() && got.is_number()))
        return here + ": " + want.dump() + " != " + got.dump();
    if (want.is_object()) {
        // Expected keys go first, so a renamed key is reported as missing under its old name,
        // before the second loop can report the new one.
        for (auto it = want.begin(); it != want.end(); ++it) {
            const std::string child = path.empty() ? it.key() : path + "." + it.key();
            if (!got.contains(it.key())) return child + ": missing (was " + it->dump() + ")";
            if (auto d = FirstDifference(*it, got[it.key()], child); !d.empty()) return d;
        }
        for (auto it = got.begin(); it != got.end(); ++it)
            if (!want.contains(it.key()))
                return (path.empty() ? it.key() : path + "." + it.key()) + ": new (" + it->dump() +
                       ")";
        return {};
    }
    if (want.is_array()) {
        // Shared entries are compared before the lengths, so the report points at the first
        // changed entry: at path cars, [1,2,3] against [1,5] gives "cars[1]: 2 != 5", not a count.
        const size_t n = std::min(want.size(), got.size());
        for (size_t i = 0; i < n; ++i)
            if (auto d = FirstDifference(want[i], got[i], path + "[" + std::to_string(i) + "]");
                !d.empty())
                return d;
        if (want.size() != got.size())
            return here + ": " + std::to_string(want.size()) + " entries expected, " +
                   std::to_string(got.size()) + " now";
        return {};
    }
    if (want != got) return here + ": " + want.dump() + " != " + got.dump();
    return {};
}

// Plays one scenario as `loopway --headless --script ... --seed 1` would,
// with the environment pinned so the run is the same on every machine.
std::string PlayScenario(const std::string& name, std::string* errors) {
    // The locale must be pinned before DecimalSeparatorFromEnvironment is called below. These
    // changes last for the whole test process, not just for this run.
    setenv("LC_ALL", "C", 1);
    setenv("LANG", "C", 1);
    unsetenv("LC_NUMERIC");
    unsetenv("LOOPWAY_ADS_SDK_KEY");
    engine::Log::SetEchoToStderr(false);
    // Each run has its own data directory, so that nothing one scenario stores there can change
    // the next.
    engine::testing_support::TempDir data("loopway-golden");
    GameOptions options;
    options.assetsDir = fs::path(LOOPWAY_SOURCE_DIR) / "assets";
    options.dataDir = data.path();
    options.seed = kGoldenSeed;
    options.decimalSeparator = engine::DecimalSeparatorFromEnvironment();  // as main does: '.'
    std::ostringstream out, err;
    const fs::path script = kScenarios / (name + ".txt");
    const int status = ScenarioRunner(options, out, err).Run(ReadFile(script), script.string());
    // Written only on failure, and then never empty, since it begins with the exit status even
    // when err holds nothing. The caller must pass in an empty string.
    if (status != 0) *errors = "exit " + std::to_string(status) + ": " + err.str();
    return out.str();
}

class GoldenRun : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST(GoldenRuns, EveryScenarioHasAnExpectedRun) {
    for (const std::string& name : ScenarioNames())
        EXPECT_TRUE(fs::exists(kGolden / (name + ".jsonl")))
            << "scripts/scenarios/" << name
            << ".txt has no golden run; make it with scripts/bless-golden.sh";
}

TEST_P(GoldenRun, MatchesTheCommittedDumps) {
    const std::string name = GetParam();
    std::string errors;
    const std::string got = PlayScenario(name, &errors);
    // This comes before the bless branch, so that a failed run can't overwrite a golden file.
    ASSERT_TRUE(errors.empty()) << errors;

    const fs::path file = kGolden / (name + ".jsonl");
    if (const char* bless = std::getenv("LOOPWAY_BLESS_GOLDEN"); bless && *bless == '1') {
        // The stream is a temporary, so the file is closed at the end of this statement, before
        // GTEST_SKIP leaves the test.
        std::ofstream(file, std::ios::binary) << got;
        GTEST_SKIP() << "blessed " << file;
    }
    ASSERT_TRUE(fs::exists(file)) << "no golden run " << file
                                  << "; make it with scripts/bless-golden.sh";
    const std::vector<std::string> want = Lines(ReadFile(file));
    const std::vector<std::string> now = Lines(got);
    // FAIL returns from the test, so only the first differing line is reported. Lines past the end
    // of the shorter run are left to the count check below.
    for (size_t i = 0; i < std::min(want.size(), now.size()); ++i) {
        if (want[i] == now[i]) continue;
        const auto a = engine::Json::parse(want[i], nullptr, false);
        const auto b = engine::Json::parse(now[i], nullptr, false);
        std::string where = (a.is_discarded() || b.is_discarded()) ? "the line is not JSON"
                                                                   : FirstDifference(a, b, "");
        // The text can differ where the values don't, as with 245 against 245.0 or keys in another
        // order. That still fails the test.
        if (where.empty()) where = "the same values written differently";
        FAIL() << name << ": line " << i + 1 << " differs at " << where
               << "\n(if the change is intended, re-bless with scripts/bless-golden.sh)";
    }
    EXPECT_EQ(want.size(), now.size()) << name << ": the run printed a different number of lines"
                                       << "\n(if intended, re-bless with scripts/bless-golden.sh)";
}

// The scenario's name becomes the test's name unchanged. GoogleTest accepts only letters, digits
// and underscores there, so a script called two-roads.txt would stop the test program.
INSTANTIATE_TEST_SUITE_P(Scenarios, GoldenRun, ::testing::ValuesIn(ScenarioNames()),
                         [](const auto& test) { return test.param; });
