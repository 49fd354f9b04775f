/*
 * Checks how an amount becomes the wallet text, both through the static ToText and through a live
 * MoneyConverter that writes into a label. The table fixes the rounding and the K and M limits,
 * and later tests cover the decimal separator and the single Instance. The separator belongs to
 * the live converter, so destroying that object brings the default point back.
 */
#include "game/state/MoneyConverter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/core/Engine.h"
#include "platform/ui/Label.h"

namespace {

struct TextCase {
    float money;
    const char* text;
};

// GoogleTest finds this overload by argument type and prints the expected text instead of the raw
// bytes of the case.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.text;
}

class MoneyTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(MoneyTextTest, WritesTheWalletText) {
    EXPECT_EQ(MoneyConverter::ToText(GetParam().money), GetParam().text);
}

// The unit is chosen before rounding, so 999999 stays in thousands and reads $1000.00K. 1235 is
// 1.235 thousand and rounds to 1.24. M is the largest unit, and negative amounts are not
// shortened.
INSTANTIATE_TEST_SUITE_P(Table, MoneyTextTest,
                         ::testing::Values(TextCase{0.f, "$0"}, TextCase{12.f, "$12"},
                                           TextCase{999.f, "$999"}, TextCase{999.5f, "$999.5"},
                                           TextCase{1000.f, "$1.00K"}, TextCase{1500.f, "$1.50K"},
                                           TextCase{1234.f, "$1.23K"}, TextCase{1235.f, "$1.24K"},
                                           TextCase{999999.f, "$1000.00K"},
                                           TextCase{1000000.f, "$1.00M"},
                                           TextCase{12345678.f, "$12.35M"},
                                           TextCase{2.5e9f, "$2500.00M"}, TextCase{-5.f, "$-5"},
                                           TextCase{-2500.f, "$-2500"}, TextCase{0.25f, "$0.25"}));

TEST(MoneyConverterTest, WritesTheLabelAndIgnoresAMissingOne) {
    engine::Engine engine;
    auto& converter = engine.CreateObject("MoneyConverter").AddComponent<MoneyConverter>();
    auto& label = engine.CreateObject("Money").AddComponent<engine::Label>();

    converter.ConvertMoneyToString(1500.f, &label);
    // A null label is accepted, and the first label keeps its earlier text.
    converter.ConvertMoneyToString(99.f, nullptr);

    EXPECT_EQ(label.text, "$1.50K");
}

TEST(MoneyConverterTest, WritesThePlayersDecimalSeparator) {
    struct Case {
        float money;
        char separator;
        const char* text;
    };
    const Case cases[] = {{1500.f, ',', "$1,50K"}, {12345678.f, ',', "$12,35M"},
                          {999.5f, ',', "$999,5"}, {999.f, ',', "$999"},
                          {1500.f, '.', "$1.50K"}, {-2.5f, ',', "$-2,5"}};
    for (const Case& c : cases)
        EXPECT_EQ(MoneyConverter::ToText(c.money, c.separator), c.text) << c.text;

    engine::Engine engine;
    auto& converter = engine.CreateObject("MoneyConverter").AddComponent<MoneyConverter>();
    converter.decimalSeparator = ',';
    auto& label = engine.CreateObject("Money").AddComponent<engine::Label>();
    converter.ConvertMoneyToString(1500.f, &label);
    EXPECT_EQ(label.text, "$1,50K");
    EXPECT_EQ(MoneyConverter::DecimalSeparator(), ',');
    engine.DestroyImmediate(converter.gameObject());
    EXPECT_EQ(MoneyConverter::DecimalSeparator(), '.') << "without a formatter";
}

TEST(MoneyConverterTest, ALaterCopyRemovesItselfAndTheFirstStays) {
    engine::Engine engine;
    auto& first = engine.CreateObject("MoneyConverter").AddComponent<MoneyConverter>();
    engine::Ref<MoneyConverter> copy(
        &engine.CreateObject("MoneyConverter").AddComponent<MoneyConverter>());

    // The later copy is gone after one tick; the Ref then tests false.
    engine.Tick(1.f / 60.f);

    EXPECT_FALSE(copy);
    EXPECT_EQ(MoneyConverter::Instance, &first);
    engine.DestroyImmediate(first.gameObject());
    EXPECT_EQ(MoneyConverter::Instance, nullptr);
}

}  // namespace
