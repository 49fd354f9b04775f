/*
 * Checks a console that takes log lines only between Attach and Detach, keeps the newest up to its
 * capacity, and can be read while other threads log. The tests write through the global Log calls
 * and read back with Lines, Count and revision, so a console has to be attached before the lines
 * it should hold.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/sdk/DebugConsole.h"

using namespace engine;
using engine::sdk::DebugConsole;

TEST(DebugConsole, KeepsTheLastLinesWithTheirLevelsWhileAttached) {
    DebugConsole console(3);
    Log::Info("before attaching");
    console.Attach(false);
    Log::Info("one");
    Log::Warning("two");
    Log::Error("three");
    Log::Info("four");
    console.Detach();
    Log::Info("after detaching");

    const auto lines = console.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "two");
    EXPECT_EQ(lines[0].level, LogLevel::Warning);
    EXPECT_EQ(lines[2].text, "four");
    // Counts cover dropped lines too: with room for three, "one" is gone from Lines, yet "one" and
    // "four" still give 2.
    EXPECT_EQ(console.Count(LogLevel::Info), 2);
    EXPECT_EQ(console.Count(LogLevel::Error), 1);

    const auto revision = console.revision();
    console.Clear();
    EXPECT_TRUE(console.Lines().empty());
    EXPECT_EQ(console.Count(LogLevel::Info), 0);
    // Clearing changes the revision, so a reader that compares revisions notices the lines have
    // gone.
    EXPECT_NE(console.revision(), revision);
}

TEST(DebugConsole, TakesLinesFromManyThreadsWithoutLosingAny) {
    DebugConsole console(10000);
    console.Attach(false);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < 500; ++i)
                Log::Info("w" + std::to_string(t) + " " + std::to_string(i));
        });
    for (int i = 0; i < 200; ++i) (void)console.Lines();  // the window reading meanwhile
    for (auto& writer : writers) writer.join();
    // 4 writers of 500 lines make 2000, well under the capacity of 10000, so a shortfall means a
    // lost line and not one pushed out.
    EXPECT_EQ(console.Lines().size(), 2000u);
}

TEST(DebugConsole, DestructionDetachesAndVisibilityToggles) {
    {
        DebugConsole console;
        console.Attach(false);
        EXPECT_FALSE(console.visible());
        console.Toggle();
        EXPECT_TRUE(console.visible());
        console.Toggle();
        EXPECT_FALSE(console.visible());
    }
    Log::Info("no console left to receive this");  // would call a destroyed sink
    LogCapture capture;
    Log::Info("still logging");
    EXPECT_TRUE(capture.Contains("still logging"));
}
