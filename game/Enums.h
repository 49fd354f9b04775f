#pragma once
#include <optional>
#include <string>
#include <string_view>

// The game's shared enumerations; the numbers are stable and some are stored.
struct Enums {
    // The tutorial's steps, which are also the notices the HUD sends
    // (OnBoarding::choices).
    enum class OnBoardingChoice { addroad = 0, addcar = 1, mergecars = 2, taptap = 3 };

    // Station identifiers, one letter each.
    enum class ID {
        A = 0,
        B = 1,
        C = 2,
        D = 3,
        E = 4,
        F = 5,
        G = 6,
        H = 7,
        I = 8,
        J = 9,
        K = 10,
        L = 11,
        M = 12,
        N = 13,
        O = 14,
        P = 15,
        Q = 16,
        R = 17,
        S = 18,
        T = 19,
        U = 20,
        V = 21,
        W = 22,
        X = 23,
        Y = 24,
        Z = 25
    };
    enum class State { locked = 0, unlocked = 1 };
    enum class ButtonValidationState {
        NoCurrency = 0,
        NoImplementationPossible = 1,
        ImplementationPossible = 2
    };
    enum class BuyingMethod { BoughtByWatchingAds = 0, BoughtByCurrency = 1 };
    enum class CameraType { StateCamera = 0, RoadCamera = 1 };
    enum class ButtonType { AddRoad = 0, AddStation = 1 };
    enum class AdButtonType { FeverModeButton = 0, CashMultiplierButton = 1, RewardCashButton = 2 };
    enum class PopupType { FeverModePopup = 0, CashMultiplierPopup = 1, RewardCashPopup = 2 };
    enum class AnalyticsTypes { UnlockStation = 0, UnlockRoad = 1 };
};

constexpr int kStationIDCount = 26;

// The station's letter ("A" ... "Z"); "?" for a value outside the enumeration.
inline std::string IDName(Enums::ID id) {
    const int index = static_cast<int>(id);
    if (index < 0 || index >= kStationIDCount) return "?";
    return std::string(1, static_cast<char>('A' + index));
}

// A station letter: exactly one capital A to Z.
inline std::optional<Enums::ID> ParseID(std::string_view text) {
    if (text.size() != 1 || text[0] < 'A' || text[0] > 'Z') return std::nullopt;
    return static_cast<Enums::ID>(text[0] - 'A');
}
