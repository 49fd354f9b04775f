/*
 * Turns JSON text into a list of identifier records and looks one up by platform. Parse checks the
 * outer shape strictly and gives either a complete GameIDs or nothing, while single fields are
 * read leniently through Read.
 */
#include "services/GameIDs.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// Fields that are not text are treated as absent rather than guessed at.
void Read(const Json& record, const char* key, std::string& out) {
    // `out` is left untouched when the key is missing, so the caller's starting value acts as the
    // default.
    const auto it = record.find(key);
    if (it != record.end() && it->is_string()) out = it->get<std::string>();
}

IDs ReadRecord(const Json& record) {
    IDs ids;
    Read(record, "platform", ids.platform);
    Read(record, "gameName", ids.gameName);
    Read(record, "bundleId", ids.bundleId);
    Read(record, "admobAppId", ids.admobAppId);
    Read(record, "appOpenAdId", ids.appOpenAdId);
    Read(record, "bannerAdId", ids.bannerAdId);
    Read(record, "mrecAdId", ids.mrecAdId);
    Read(record, "interstitialAdId", ids.interstitialAdId);
    Read(record, "rewardedVideoAdId", ids.rewardedVideoAdId);
    Read(record, "appId_Facebook", ids.appId_Facebook);
    Read(record, "gameKey_GameAnaytics", ids.gameKey_GameAnaytics);
    Read(record, "secretKey_GameAnaytics", ids.secretKey_GameAnaytics);
    Read(record, "appName_Airbridge", ids.appName_Airbridge);
    Read(record, "appToken_Airbridge", ids.appToken_Airbridge);
    return ids;
}

// `error` may be null when the caller wants no reason.
bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

}  // namespace

std::optional<GameIDs> GameIDs::Parse(const std::string& text, std::string* error) {
    // The `false` turns exceptions off: bad text comes back as a discarded value, tested next.
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        Fail(error, "not valid JSON");
        return std::nullopt;
    }
    // The order matters: `contains` must succeed before `root["id"]`, because indexing a const
    // object with a missing key is undefined.
    if (!root.is_object() || !root.contains("id") || !root["id"].is_array()) {
        Fail(error, "no \"id\" array at the top level");
        return std::nullopt;
    }
    GameIDs ids;
    for (size_t i = 0; i < root["id"].size(); ++i) {
        const Json& record = root["id"][i];
        // One bad record rejects the whole text; the reported index counts from 0.
        if (!record.is_object()) {
            Fail(error, fmt::format("record {} of \"id\" is not an object", i));
            return std::nullopt;
        }
        ids.id.push_back(ReadRecord(record));
    }
    return ids;
}

const IDs* GameIDs::Find(const std::string& platform) const {
    // The pointer refers into `id`, so it is good only until that vector changes or is destroyed.
    for (const IDs& record : id)
        if (record.platform == platform) return &record;
    return nullptr;
}
