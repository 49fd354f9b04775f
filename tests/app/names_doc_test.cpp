// docs/names.md lists names kept as the game's rules spell them. Each must
// still be in the code as written there: a name "corrected" in the code
// (a saved game's key, a dumped field, a log line) fails here, and so does
// a list that has gone stale.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names in the first column of every table: `code` and "texts".
std::vector<std::string> ListedNames() {
    std::istringstream doc(Read(std::string(LOOPWAY_SOURCE_DIR) + "/docs/names.md"));
    std::vector<std::string> names;
    const std::regex quoted("`([^`]+)`|\"([^\"]+)\"");
    for (std::string row; std::getline(doc, row);) {
        if (row.rfind("| ", 0) != 0 || row.rfind("| ---", 0) == 0) continue;
        const std::string cell = row.substr(2, row.find(" |", 1) - 2);
        for (auto it = std::sregex_iterator(cell.begin(), cell.end(), quoted);
             it != std::sregex_iterator(); ++it)
            names.push_back((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    }
    return names;
}

}  // namespace

TEST(NamesDoc, EveryNameKeptAsSpelledIsInTheCode) {
    std::string code;
    for (const char* folder : {"app", "game", "services", "tools", "assets"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 std::filesystem::path(LOOPWAY_SOURCE_DIR) / folder))
            if (entry.is_regular_file()) code += Read(entry.path());
    const std::vector<std::string> names = ListedNames();
    ASSERT_FALSE(names.empty()) << "no tables in docs/names.md";
    for (const std::string& name : names)
        EXPECT_NE(code.find(name), std::string::npos) << name << " is no longer in the code";
}
