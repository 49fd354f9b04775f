// The command line on any arguments: the input is split into arguments at zero bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words{"loopway"};
    std::string word;
    for (size_t n = 0; n < size; ++n) {
        if (data[n] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[n]);
        }
    }
    if (!word.empty()) words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    argv.push_back(nullptr);
    std::string error;
    const auto cl = CommandLine::Parse(static_cast<int>(words.size()), argv.data(), &error);
    if (!cl && error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
}
