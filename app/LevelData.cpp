#include "app/LevelData.h"

#include <cmath>
#include <set>
#include <stdexcept>

namespace {

using engine::Json;

// Raised inside the parser only; ParseLevel turns it into the error text.
struct LevelError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& field, const std::string& reason) {
    throw LevelError(field + ": " + reason);
}

const Json& Need(const Json& obj, const char* key, const std::string& where) {
    if (!obj.is_object() || !obj.contains(key)) Fail(where + "." + key, "missing");
    return obj.at(key);
}

float Number(const Json& v, const std::string& field) {
    if (!v.is_number()) Fail(field, "must be a number");
    const double d = v.get<double>();
    if (!std::isfinite(d)) Fail(field, "must be finite");
    return static_cast<float>(d);
}

int Integer(const Json& v, const std::string& field) {
    if (!v.is_number_integer()) Fail(field, "must be a whole number");
    return v.get<int>();
}

float Positive(const Json& v, const std::string& field) {
    const float f = Number(v, field);
    if (!(f > 0)) Fail(field, "must be positive");
    return f;
}

glm::vec3 Vec3(const Json& v, const std::string& field) {
    if (!v.is_array() || v.size() != 3) Fail(field, "must be [x, y, z]");
    return {Number(v[0], field + "[0]"), Number(v[1], field + "[1]"), Number(v[2], field + "[2]")};
}

Enums::ID StationId(const Json& v, const std::string& field) {
    if (!v.is_string()) Fail(field, "must be a station letter");
    auto id = ParseID(v.get<std::string>());
    if (!id) Fail(field, "\"" + v.get<std::string>() + "\" is not a station letter A to Z");
    return *id;
}

glm::vec4 Colour(const Json& v, const std::string& field) {
    if (!v.is_array() || v.size() < 3 || v.size() > 4) Fail(field, "must be [r, g, b] from 0 to 1");
    glm::vec4 c(1.f);
    for (size_t i = 0; i < v.size(); ++i) {
        c[static_cast<int>(i)] = Number(v[i], field);
        if (c[static_cast<int>(i)] < 0 || c[static_cast<int>(i)] > 1)
            Fail(field, "components must be 0 to 1");
    }
    return c;
}

std::vector<glm::vec3> BezierPoints(const Json& v, const std::string& field) {
    if (!v.is_array() || v.size() < 4 || (v.size() - 1) % 3 != 0)
        Fail(field, "must hold 3n + 1 bezier points (anchor, control, control, anchor, ...)");
    std::vector<glm::vec3> points;
    for (size_t i = 0; i < v.size(); ++i)
        points.push_back(Vec3(v[i], field + "[" + std::to_string(i) + "]"));
    return points;
}

void ParseStations(const Json& json, LevelData& level) {
    const Json& list = Need(json, "stations", "level");
    if (!list.is_array() || list.size() < 2) Fail("stations", "needs at least two stations");
    std::set<Enums::ID> seen;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "stations[" + std::to_string(i) + "]";
        StationSpec s;
        s.id = StationId(Need(list[i], "id", where), where + ".id");
        if (!seen.insert(s.id).second)
            Fail(where + ".id", "station " + IDName(s.id) + " appears twice");
        s.position = Vec3(Need(list[i], "position", where), where + ".position");
        // The two stations open from the first run are never bought.
        s.price = i < 2 ? Number(Need(list[i], "price", where), where + ".price")
                        : Positive(Need(list[i], "price", where), where + ".price");
        const Json& paths = Need(list[i], "paths", where);
        if (!paths.is_array()) Fail(where + ".paths", "must be a list of road numbers");
        for (size_t k = 0; k < paths.size(); ++k)
            s.paths.push_back(Integer(paths[k], where + ".paths[" + std::to_string(k) + "]"));
        level.stations.push_back(std::move(s));
    }
}

void ParseRoads(const Json& json, LevelData& level) {
    const Json& list = Need(json, "roads", "level");
    if (!list.is_array() || list.empty()) Fail("roads", "needs at least one road");
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "roads[" + std::to_string(i) + "]";
        RoadSpec r;
        r.going = StationId(Need(list[i], "going", where), where + ".going");
        r.comming = StationId(Need(list[i], "comming", where), where + ".comming");
        if (!level.FindStation(r.going))
            Fail(where + ".going", "station " + IDName(r.going) + " does not exist");
        if (!level.FindStation(r.comming))
            Fail(where + ".comming", "station " + IDName(r.comming) + " does not exist");
        if (r.going == r.comming) Fail(where, "a road must join two different stations");
        r.price = Positive(Need(list[i], "price", where), where + ".price");
        r.goingPath = BezierPoints(Need(list[i], "goingPath", where), where + ".goingPath");
        r.commingPath = BezierPoints(Need(list[i], "commingPath", where), where + ".commingPath");
        const Json& groups = Need(list[i], "pieceGroups", where);
        if (!groups.is_array() || groups.empty())
            Fail(where + ".pieceGroups", "needs at least one group");
        for (size_t g = 0; g < groups.size(); ++g) {
            const int n = Integer(groups[g], where + ".pieceGroups[" + std::to_string(g) + "]");
            if (n < 1)
                Fail(where + ".pieceGroups[" + std::to_string(g) + "]", "must be at least 1");
            r.pieceGroups.push_back(n);
        }
        level.roads.push_back(std::move(r));
    }
}

// Paths open by position: a station's list must name exactly the roads that
// touch it, in road order.
void CheckPathOrder(const LevelData& level) {
    for (size_t i = 0; i < level.stations.size(); ++i) {
        const StationSpec& s = level.stations[i];
        std::vector<int> touching;
        for (size_t r = 0; r < level.roads.size(); ++r)
            if (level.roads[r].going == s.id || level.roads[r].comming == s.id)
                touching.push_back(static_cast<int>(r));
        if (s.paths != touching) {
            std::string expected;
            for (int r : touching) expected += (expected.empty() ? "" : ", ") + std::to_string(r);
            Fail("stations[" + std::to_string(i) + "].paths",
                 "must list the roads touching " + IDName(s.id) + " in road order: [" + expected +
                     "]");
        }
    }
    const RoadSpec& first = level.roads.front();
    const std::set<Enums::ID> open = {level.stations[0].id, level.stations[1].id};
    if (!open.count(first.going) || !open.count(first.comming))
        Fail("roads[0]", "must join the two stations open from the first run");
}

void CheckPathEnds(const LevelData& level) {
    constexpr float kTolerance = 4.f;  // a path starts and ends inside its stations
    for (size_t i = 0; i < level.roads.size(); ++i) {
        const RoadSpec& r = level.roads[i];
        const glm::vec3 a = level.FindStation(r.going)->position;
        const glm::vec3 b = level.FindStation(r.comming)->position;
        auto flat = [](glm::vec3 p, glm::vec3 q) {
            return glm::length(glm::vec2(p.x - q.x, p.z - q.z));
        };
        const std::string where = "roads[" + std::to_string(i) + "]";
        if (flat(r.goingPath.front(), a) > kTolerance || flat(r.goingPath.back(), b) > kTolerance)
            Fail(where + ".goingPath",
                 "must run from " + IDName(r.going) + " to " + IDName(r.comming));
        if (flat(r.commingPath.front(), b) > kTolerance ||
            flat(r.commingPath.back(), a) > kTolerance)
            Fail(where + ".commingPath",
                 "must run from " + IDName(r.comming) + " to " + IDName(r.going));
    }
}

void ParseCars(const Json& json, LevelData& level) {
    const Json& list = Need(json, "carLevels", "level");
    if (!list.is_array() || list.empty()) Fail("carLevels", "needs at least one car level");
    float previous = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "carLevels[" + std::to_string(i) + "]";
        CarLevelSpec c;
        c.level = Integer(Need(list[i], "level", where), where + ".level");
        if (c.level != static_cast<int>(i) + 1)
            Fail(where + ".level", "levels must run 1, 2, 3, ... in order");
        c.money = Positive(Need(list[i], "money", where), where + ".money");
        if (c.money <= previous) Fail(where + ".money", "must be more than the level below pays");
        previous = c.money;
        c.color = Colour(Need(list[i], "color", where), where + ".color");
        level.carLevels.push_back(c);
    }
}

void ParsePools(const Json& json, LevelData& level) {
    const Json& list = Need(json, "pools", "level");
    if (!list.is_array()) Fail("pools", "must be a list");
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "pools[" + std::to_string(i) + "]";
        PoolSpec p;
        const Json& name = Need(list[i], "name", where);
        if (!name.is_string() || name.get<std::string>().empty())
            Fail(where + ".name", "must be a name");
        p.name = name.get<std::string>();
        p.size = Integer(Need(list[i], "size", where), where + ".size");
        if (p.size < 1) Fail(where + ".size", "must be at least 1");
        if (list[i].contains("duration"))
            p.duration = Positive(list[i]["duration"], where + ".duration");
        level.pools.push_back(p);
    }
    for (const CarLevelSpec& c : level.carLevels) {
        const std::string name = "car" + std::to_string(c.level) + "x";
        if (!level.FindPool(name))
            Fail("pools",
                 "no pool named \"" + name + "\" for car level " + std::to_string(c.level));
    }
    for (const std::string& name : RequiredEffectPools())
        if (!level.FindPool(name)) Fail("pools", "no pool named \"" + name + "\"");
}

void ParseTuning(const Json& json, LevelData& level) {
    const Json& t = Need(json, "tuning", "level");
    TuningSpec& s = level.tuning;
    s.money = Number(Need(t, "money", "tuning"), "tuning.money");
    if (s.money < 0) Fail("tuning.money", "must not be negative");
    s.carPrice = Positive(Need(t, "carPrice", "tuning"), "tuning.carPrice");
    s.mergePrice = Positive(Need(t, "mergePrice", "tuning"), "tuning.mergePrice");
    s.carPriceIncrement =
        Number(Need(t, "carPriceIncrement", "tuning"), "tuning.carPriceIncrement");
    s.mergePriceIncrement =
        Number(Need(t, "mergePriceIncrement", "tuning"), "tuning.mergePriceIncrement");
    s.maxCarsInGame = Integer(Need(t, "maxCarsInGame", "tuning"), "tuning.maxCarsInGame");
    if (s.maxCarsInGame < 1) Fail("tuning.maxCarsInGame", "must be at least 1");
    s.normalSpeed = Positive(Need(t, "normalSpeed", "tuning"), "tuning.normalSpeed");
    s.fastSpeed = Positive(Need(t, "fastSpeed", "tuning"), "tuning.fastSpeed");
    s.deltaSpeed = Positive(Need(t, "deltaSpeed", "tuning"), "tuning.deltaSpeed");
    if (t.contains("cameraHeight"))
        s.cameraHeight = Positive(t["cameraHeight"], "tuning.cameraHeight");
    if (t.contains("cameraPitch")) s.cameraPitch = Positive(t["cameraPitch"], "tuning.cameraPitch");
    if (t.contains("cameraStart")) s.cameraStart = Vec3(t["cameraStart"], "tuning.cameraStart");
    if (t.contains("cameraOffset")) s.cameraOffset = Vec3(t["cameraOffset"], "tuning.cameraOffset");
    if (t.contains("mergePoint")) s.mergePoint = Vec3(t["mergePoint"], "tuning.mergePoint");
    for (auto [key, out] :
         {std::pair{"timeForCameraSwitching", &s.timeForCameraSwitching},
          std::pair{"delayForUnlock", &s.delayForUnlock},
          std::pair{"dragSensitivity", &s.dragSensitivity},
          std::pair{"mergeAnimationDuration", &s.mergeAnimationDuration},
          std::pair{"interstitialSeconds", &s.interstitialSeconds},
          std::pair{"tapBoostTime", &s.tapBoostTime}, std::pair{"feverTime", &s.feverTime},
          std::pair{"rewardCoins", &s.rewardCoins}})
        if (t.contains(key)) *out = Positive(t[key], std::string("tuning.") + key);
    // Fever ends when one second is left, so a shorter one would end at once.
    if (s.feverTime <= 2.f) Fail("tuning.feverTime", "must be more than 2 seconds");
    if (t.contains("totalNoOfTaps")) {
        s.totalNoOfTaps = Integer(t["totalNoOfTaps"], "tuning.totalNoOfTaps");
        if (s.totalNoOfTaps < 1) Fail("tuning.totalNoOfTaps", "must be at least 1");
    }
    auto clamp = [&](const char* key, std::array<float, 2>& out) {
        if (!t.contains(key)) return;
        const std::string field = std::string("tuning.") + key;
        if (!t[key].is_array() || t[key].size() != 2) Fail(field, "must be [min, max]");
        out = {Number(t[key][0], field), Number(t[key][1], field)};
        if (out[0] > out[1]) Fail(field, "min must not exceed max");
    };
    clamp("clampX", s.clampX);
    clamp("clampZ", s.clampZ);
    // Pools are the cap: the largest number of level-1 cars on the map must fit.
    const int cap = s.maxCarsInGame * static_cast<int>(level.roads.size());
    if (const PoolSpec* p = level.FindPool("car1x"); p && p->size < cap)
        Fail("pools.car1x.size",
             "must hold at least maxCarsInGame x roads = " + std::to_string(cap) + " cars");
}

}  // namespace

const StationSpec* LevelData::FindStation(Enums::ID id) const {
    for (const auto& s : stations)
        if (s.id == id) return &s;
    return nullptr;
}

const PoolSpec* LevelData::FindPool(const std::string& name) const {
    for (const auto& p : pools)
        if (p.name == name) return &p;
    return nullptr;
}

const std::vector<std::string>& RequiredEffectPools() {
    static const std::vector<std::string> names = {"popupscore", "newcar", "mergecar", "roadunlock",
                                                   "unlockstation"};
    return names;
}

std::optional<LevelData> ParseLevel(const Json& json, const std::string& fileName,
                                    std::string* error) {
    try {
        if (!json.is_object()) Fail("level", "must be a JSON object");
        LevelData level;
        level.fileName = fileName;
        ParseStations(json, level);
        ParseRoads(json, level);
        CheckPathOrder(level);
        CheckPathEnds(level);
        ParseCars(json, level);
        ParsePools(json, level);
        ParseTuning(json, level);
        return level;
    } catch (const LevelError& e) {
        if (error) *error = fileName + ": " + e.what();
    } catch (const Json::exception& e) {
        if (error) *error = fileName + ": " + e.what();
    }
    return std::nullopt;
}

std::optional<LevelData> LoadLevel(const engine::Resources& resources, const std::string& name,
                                   std::string* error) {
    std::string reason;
    auto json = resources.LoadJson(name, &reason);
    if (!json) {
        if (error) *error = reason;
        return std::nullopt;
    }
    return ParseLevel(*json, (resources.root() / (name + ".json")).string(), error);
}
