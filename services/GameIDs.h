#pragma once
#include <optional>
#include <string>
#include <vector>

// One platform's service identifiers, as the identifier file gives them; a key the record
// lacks stays empty.
struct IDs {
    std::string platform;
    std::string gameName;
    std::string bundleId;
    std::string admobAppId;
    std::string appOpenAdId;
    std::string bannerAdId;
    std::string mrecAdId;
    std::string interstitialAdId;
    std::string rewardedVideoAdId;
    std::string appId_Facebook;
    std::string gameKey_GameAnaytics;
    std::string secretKey_GameAnaytics;
    std::string appName_Airbridge;
    std::string appToken_Airbridge;
};

// The identifier file's root: one record per platform, in file order.
struct GameIDs {
    std::vector<IDs> id;

    // Null with the fault in `error` when the text is not JSON of this shape.
    static std::optional<GameIDs> Parse(const std::string& text, std::string* error);
    // The first record of that platform, or null.
    const IDs* Find(const std::string& platform) const;
};
