// The scenario commands' one table: the parser keeps to it, and --help and the
// README show the same commands with the same ranges.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "app/CommandLine.h"
#include "app/ScenarioRunner.h"

namespace {

using Kind = ScenarioRunner::Argument::Kind;

std::string ReadReadme() {
    std::ifstream in(std::string(LOOPWAY_SOURCE_DIR) + "/README.md");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The usages in the first column of the README's scenario table, each with its row.
std::map<std::string, std::string> ReadmeCommandRows() {
    const std::string readme = ReadReadme();
    const auto start = readme.find("## Scenario scripts");
    const auto end = readme.find("\n## ", start + 1);
    std::istringstream section(start == std::string::npos ? std::string()
                                                          : readme.substr(start, end - start));
    std::map<std::string, std::string> rows;
    for (std::string row; std::getline(section, row);) {
        if (row.rfind("| `", 0) != 0) continue;
        // The first cell ends at the first pipe that is not escaped.
        size_t cellEnd = 1;
        while ((cellEnd = row.find('|', cellEnd + 1)) != std::string::npos &&
               row[cellEnd - 1] == '\\') {
        }
        const std::string cell = row.substr(1, cellEnd - 1);
        for (size_t open = cell.find('`'); open != std::string::npos;
             open = cell.find('`', open + 1)) {
            const size_t close = cell.find('`', open + 1);
            std::string usage = cell.substr(open + 1, close - open - 1);
            for (size_t bar; (bar = usage.find("\\|")) != std::string::npos;) usage.erase(bar, 1);
            rows[usage] = row;
            open = close;
        }
    }
    return rows;
}

bool Parses(const std::string& line, std::string* reason) {
    bool blank = false;
    return ScenarioRunner::ParseLine(line, 1, reason, &blank).has_value();
}

std::string Number(double v) {
    std::ostringstream out;
    out.precision(15);
    out << v;
    return out.str();
}

std::vector<std::string> Choices(const ScenarioRunner::Argument& a) {
    std::vector<std::string> words;
    std::istringstream choices(a.name);
    for (std::string word; std::getline(choices, word, '|');) words.push_back(word);
    return words;
}

// An argument at its lowest: a number at the bottom of its range, a choice its first word.
std::string Lowest(const ScenarioRunner::Argument& a) {
    return a.kind == Kind::Choice ? Choices(a).front() : Number(a.lo);
}

// The command with its arguments at their lowest except argument `i`, written as `word`.
std::string Line(const ScenarioRunner::CommandDef& c, size_t i = SIZE_MAX,
                 const std::string& word = "") {
    std::string line = c.name;
    for (size_t n = 0; n < c.args.size(); ++n) line += " " + (n == i ? word : Lowest(c.args[n]));
    return line;
}

}  // namespace

TEST(ScenarioCommands, TheReadmeAndHelpShowEveryCommandWithItsRanges) {
    const auto rows = ReadmeCommandRows();
    ASSERT_FALSE(rows.empty()) << "no scenario table in the README";
    std::set<std::string> usages;
    const std::string help =
        CommandLine::Parse(2, std::vector<const char*>{"loopway", "--help"}.data(), nullptr)
            ->output;
    for (const auto& c : ScenarioRunner::Commands()) {
        const std::string usage = c.Usage();
        usages.insert(usage);
        const auto row = rows.find(usage);
        if (row == rows.end()) {
            ADD_FAILURE() << "`" << usage << "` is not in the README's table";
            continue;
        }
        EXPECT_NE(row->second.find(c.Ranges()), std::string::npos)
            << "the README's row of `" << usage << "` does not give its ranges: " << c.Ranges();
        EXPECT_NE(help.find("  " + usage + " "), std::string::npos) << usage << " is not in --help";
        EXPECT_NE(help.find(c.Ranges()), std::string::npos) << usage;
    }
    for (const auto& [usage, row] : rows)
        EXPECT_TRUE(usages.count(usage)) << "the README names `" << usage << "`, no such command";
}

// Each number is taken at both ends of its range and refused just past them;
// each choice takes its words and no other.
TEST(ScenarioCommands, EveryArgumentIsReadWithinItsRange) {
    for (const auto& c : ScenarioRunner::Commands()) {
        std::string reason;
        for (size_t i = 0; i < c.args.size(); ++i) {
            const auto& a = c.args[i];
            std::vector<std::string> good, bad;
            if (a.kind == Kind::Choice) {
                good = Choices(a);
                bad = {"nonsense"};
            } else if (a.kind != Kind::Word) {
                good = {Number(a.lo), Number(a.hi)};
                bad = {Number(a.lo - 1), Number(a.hi + 1), "many"};
                if (a.kind == Kind::Whole) bad.push_back(Number(a.lo + 0.5));
            }
            for (const std::string& word : good)
                EXPECT_TRUE(Parses(Line(c, i, word), &reason))
                    << Line(c, i, word) << ": " << reason;
            for (const std::string& word : bad) {
                reason.clear();
                EXPECT_FALSE(Parses(Line(c, i, word), &reason)) << Line(c, i, word);
                EXPECT_NE(reason.find(c.Usage()), std::string::npos)
                    << Line(c, i, word) << ": " << reason;
            }
        }
    }
}
