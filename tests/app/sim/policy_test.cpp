/*
 * Checks the two text readers used with simulated players: PolicyDef::Parse, which turns a
 * comma-separated policy into settings, and ReadMoneyText, which turns a money label into a
 * number. Each test loops over a table of inputs and prints the text that failed. Neither reader
 * needs a running game here.
 */
#include <gtest/gtest.h>

#include "app/PlayerView.h"
#include "app/sim/Policy.h"

TEST(PolicyDef, WordsAndParametersCombine) {
    struct Case {
        const char* text;
        double shopEvery;
        bool watch;
        double taps, session, pause, gap;
        const char* name;
    };
    // Later words win over earlier ones: never-watches-adverts undoes advert-watcher, and
    // shop-every=7 replaces eager's 3. Without name= the whole text becomes the name.
    const Case cases[] = {
        {"patient", 30, false, 0, 0, 0, 0, "patient"},
        {"eager", 3, false, 0, 0, 0, 0, "eager"},
        {"eager,advert-watcher", 3, true, 0, 0, 0, 0, "eager,advert-watcher"},
        {"advert-watcher,never-watches-adverts", 30, false, 0, 0, 0, 0,
         "advert-watcher,never-watches-adverts"},
        {"patient,taps-per-minute=40,session=10,break=5.5", 30, false, 40, 10, 5.5, 0,
         "patient,taps-per-minute=40,session=10,break=5.5"},
        {"eager,shop-every=7,advert-watcher,advert-gap=60,name=slow", 7, true, 0, 0, 0, 60, "slow"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto def = PolicyDef::Parse(c.text, &error);
        ASSERT_TRUE(def) << c.text << ": " << error;
        EXPECT_EQ(def->shopEvery, c.shopEvery) << c.text;
        EXPECT_EQ(def->watchAdverts, c.watch) << c.text;
        EXPECT_EQ(def->tapsPerMinute, c.taps) << c.text;
        EXPECT_EQ(def->sessionMinutes, c.session) << c.text;
        EXPECT_EQ(def->breakMinutes, c.pause) << c.text;
        EXPECT_EQ(def->advertGap, c.gap) << c.text;
        EXPECT_EQ(def->name, c.name) << c.text;
    }
}

TEST(PolicyDef, RejectsWhatItCannotPlay) {
    const char* bad[] = {"",           "lazy",         "patient,taps-per-minute=-1",
                         "session=x",  "shop-every=0", "eager,speed=2",
                         "name=../up", "name=a b",     "taps-per-minute=inf",
                         ",,"};
    for (const char* text : bad) {
        // Declared inside the loop, so the message for one text cannot satisfy the check for the
        // next.
        std::string error;
        EXPECT_FALSE(PolicyDef::Parse(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(ReadMoneyText, ReadsTheHudsMoneyFormat) {
    // -1 is the answer for text that is no amount, such as MAX, a bare $ or the unknown suffix Q.
    // The E in $1.5E-05 is an exponent, not a suffix.
    const std::pair<const char*, double> cases[] = {
        {"$950", 950}, {"$2.31K", 2310}, {"$1.05M", 1050000}, {"$0", 0},   {"$12.5", 12.5},
        {"MAX", -1},   {"", -1},         {"$", -1},           {"$3Q", -1}, {"$1.5E-05", 1.5e-5},
    };
    for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(ReadMoneyText(text), value) << text;
}
