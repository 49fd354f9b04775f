/*
 * Turns a level's JSON into a LevelData, or into one error text that names the file, the field and
 * the reason. LoadLevel reads the JSON and hands it to ParseLevel, which runs the section parsers
 * in a fixed order, since later ones look up what earlier ones stored: roads need stations, pools
 * need car levels, tuning needs roads and pools. Small readers check a single value each and throw
 * through Fail at the first fault. ParseLevel catches that, so a partly filled level is dropped
 * and does not reach the caller.
 */
#include "app/LevelData.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "game/state/CarLevels.h"
#include "game/state/SaveSystem.h"

namespace {

using engine::Json;

// Sane bounds: far beyond any level we would ship, and small enough that a
// typo cannot make the scene take gigabytes or overflow a count.
constexpr int kMaxRoads = 100;
constexpr int kMaxPoolSize = 10000;          // objects of one pool, all made at start
// Equal to the pool limit on purpose: ParseTuning wants the car1x pool to hold every car allowed
// on the map, and a higher cap here could ask for a pool larger than ParsePools accepts.
constexpr int kMaxCarsOnMap = kMaxPoolSize;  // maxCarsInGame x roads
constexpr int kMaxPieceGroups = 50;          // per road
constexpr int kMaxPiecesPerGroup = 100;
constexpr int kMaxBezierSegments = 64;  // per path
constexpr int kMaxTaps = 100000;
constexpr double kMaxCoordinate = 10000;  // world units, any axis
// At ten samples a unit this allows about 500,000 samples for the whole level.
constexpr double kMaxPathLength = 50000;  // all control polygons together; 10 samples a unit
constexpr double kMaxCoins = 1e12;        // prices, balances, rewards
constexpr double kMaxCarMoney = 1e9;      // one arrival's pay
constexpr double kMaxSpeed = 1000;        // units a second
constexpr double kMaxSeconds = 3600;      // any duration of the tuning
constexpr double kMaxSensitivity = 1000;
constexpr double kMaxNumber = 1e12;  // any other number; keeps it well inside a float

// Raised inside the parser only; ParseLevel turns it into the error text.
struct LevelError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Ends the parse by throwing, so callers need no return after it and may rely on the tested
// condition below the call. The text reads like "roads[2].price: must be positive"; ParseLevel
// puts the file name in front.
[[noreturn]] void Fail(const std::string& field, const std::string& reason) {
    throw LevelError(field + ": " + reason);
}

// Tests presence only. A key holding null passes here and is refused by the type check of
// whichever reader gets it; an obj that is not an object counts as missing the key. The result
// refers into the document, so it is valid only as long as that is.
const Json& Need(const Json& obj, const char* key, const std::string& where) {
    if (!obj.is_object() || !obj.contains(key)) Fail(where + "." + key, "missing");
    return obj.at(key);
}

std::string Text(double v) {
    std::ostringstream out;
    // The stream's default of 6 digits would print 1234567 as 1.23457e+06; with 15 the largest
    // bound, 1e12, still prints in full.
    out.precision(15);
    out << v;
    return out.str();
}

double Number(const Json& v, const std::string& field, double lo = -kMaxNumber,
              double hi = kMaxNumber) {
    if (!v.is_number()) Fail(field, "must be a number");
    const double d = v.get<double>();
    // Must come before the range test: a NaN compares false with both bounds and would pass it.
    // Both bounds are themselves allowed values.
    if (!std::isfinite(d)) Fail(field, "must be finite");
    if (d < lo || d > hi)
        Fail(field, Text(d) + " is out of range, " + Text(lo) + " to " + Text(hi));
    return d;
}

float Float(const Json& v, const std::string& field, double lo = -kMaxNumber,
            double hi = kMaxNumber) {
    // The range is checked as a double before narrowing, because converting a double beyond a
    // float's range is undefined. Even the widest default bound, 1e12, lies far inside it, though
    // a float keeps only about seven digits.
    return static_cast<float>(Number(v, field, lo, hi));
}

int Integer(const Json& v, const std::string& field, int lo, int hi) {
    // Goes by how the number is written: 3 passes, while 3.0 is stored as floating point and is
    // refused. Below, signed and unsigned values are each compared in their own 64-bit type, since
    // a huge unsigned value read as signed could turn negative and slip under hi. The cast of hi
    // needs it to be zero or more.
    if (!v.is_number_integer()) Fail(field, "must be a whole number");
    // Read wide first: a number past an int must not wrap into a small one.
    const bool tooBig = v.is_number_unsigned()
                            ? v.get<std::uint64_t>() > static_cast<std::uint64_t>(hi)
                            : v.get<std::int64_t>() > hi;
    const bool tooSmall = !v.is_number_unsigned() && v.get<std::int64_t>() < lo;
    if (tooBig || tooSmall)
        Fail(field,
             v.dump() + " is out of range, " + std::to_string(lo) + " to " + std::to_string(hi));
    return v.get<int>();
}

// Number's bounds are inclusive and so cannot express "more than 0"; this reader refuses 0 itself
// and still accepts hi.
double Positive(const Json& v, const std::string& field, double hi = kMaxNumber) {
    if (!v.is_number()) Fail(field, "must be a number");
    const double d = v.get<double>();
    if (!std::isfinite(d)) Fail(field, "must be finite");
    if (!(d > 0)) Fail(field, "must be positive");
    if (d > hi) Fail(field, Text(d) + " is out of range, more than 0 to " + Text(hi));
    return d;
}

float PositiveFloat(const Json& v, const std::string& field, double hi = kMaxNumber) {
    return static_cast<float>(Positive(v, field, hi));
}

// Each axis is read under its own name, so a bad third value of a station is reported as
// "stations[1].position[2]".
glm::vec3 Vec3(const Json& v, const std::string& field) {
    if (!v.is_array() || v.size() != 3) Fail(field, "must be [x, y, z]");
    auto axis = [&](size_t i) {
        return Float(v[i], field + "[" + std::to_string(i) + "]", -kMaxCoordinate, kMaxCoordinate);
    };
    return {axis(0), axis(1), axis(2)};
}

Enums::ID StationId(const Json& v, const std::string& field) {
    if (!v.is_string()) Fail(field, "must be a station letter");
    auto id = ParseID(v.get<std::string>());
    // Fail does not return, so the id is known to be present when it is dereferenced below.
    if (!id) Fail(field, "\"" + v.get<std::string>() + "\" is not a station letter A to Z");
    return *id;
}

glm::vec4 Colour(const Json& v, const std::string& field) {
    if (!v.is_array() || v.size() < 3 || v.size() > 4) Fail(field, "must be [r, g, b] from 0 to 1");
    // Starts at all ones, so a colour given as three numbers keeps an alpha of 1; a fourth number
    // replaces it.
    glm::vec4 c(1.f);
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number() || v[i].get<double>() < 0 || v[i].get<double>() > 1)
            Fail(field, "components must be 0 to 1");
        c[static_cast<int>(i)] = Float(v[i], field, 0, 1);
    }
    return c;
}

std::vector<glm::vec3> BezierPoints(const Json& v, const std::string& field) {
    // Segments share their anchors: one takes 4 points, two take 7, and 5 is refused because (5 -
    // 1) % 3 is 1. The test for fewer than 4 comes first, as an empty list would make size() - 1
    // wrap round and a single point would pass the remainder test.
    if (!v.is_array() || v.size() < 4 || (v.size() - 1) % 3 != 0)
        Fail(field, "must hold 3n + 1 bezier points (anchor, control, control, anchor, ...)");
    // With 64 segments the limit is 3 x 64 + 1 = 193 points.
    if (v.size() > 3 * kMaxBezierSegments + 1)
        Fail(field, "holds " + std::to_string(v.size()) + " points, at most " +
                        std::to_string(3 * kMaxBezierSegments + 1));
    std::vector<glm::vec3> points;
    for (size_t i = 0; i < v.size(); ++i)
        points.push_back(Vec3(v[i], field + "[" + std::to_string(i) + "]"));
    return points;
}

// Runs first, because roads are checked against the stations stored here. List order matters: the
// first two entries are the stations open at the start, and they alone may have a price of 0.
void ParseStations(const Json& json, LevelData& level) {
    const Json& list = Need(json, "stations", "level");
    if (!list.is_array() || list.size() < 2) Fail("stations", "needs at least two stations");
    std::set<Enums::ID> seen;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "stations[" + std::to_string(i) + "]";
        StationDef s;
        s.id = StationId(Need(list[i], "id", where), where + ".id");
        // insert reports false in second when the id is already in the set. Unique ids let
        // FindStation stop at its first match.
        if (!seen.insert(s.id).second)
            Fail(where + ".id", "station " + IDName(s.id) + " appears twice");
        s.position = Vec3(Need(list[i], "position", where), where + ".position");
        // The two stations open from the first run are never bought.
        s.price = i < 2 ? Number(Need(list[i], "price", where), where + ".price", 0, kMaxCoins)
                        : Positive(Need(list[i], "price", where), where + ".price", kMaxCoins);
        const Json& paths = Need(list[i], "paths", where);
        // The roads are not parsed yet, so these numbers are only held against the general limit
        // here. CheckPathOrder later compares them with the roads that exist.
        if (!paths.is_array()) Fail(where + ".paths", "must be a list of road numbers");
        for (size_t k = 0; k < paths.size(); ++k)
            s.paths.push_back(
                Integer(paths[k], where + ".paths[" + std::to_string(k) + "]", 0, kMaxRoads - 1));
        level.stations.push_back(std::move(s));
    }
}

void ParseRoads(const Json& json, LevelData& level) {
    const Json& list = Need(json, "roads", "level");
    if (!list.is_array() || list.empty()) Fail("roads", "needs at least one road");
    if (list.size() > static_cast<size_t>(kMaxRoads))
        Fail("roads", std::to_string(list.size()) + " roads, at most " + std::to_string(kMaxRoads));
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "roads[" + std::to_string(i) + "]";
        RoadDef r;
        r.going = StationId(Need(list[i], "going", where), where + ".going");
        r.comming = StationId(Need(list[i], "comming", where), where + ".comming");
        // Both ends are looked up now, and CheckPathEnds depends on it: it dereferences
        // FindStation's result without a null test.
        if (!level.FindStation(r.going))
            Fail(where + ".going", "station " + IDName(r.going) + " does not exist");
        if (!level.FindStation(r.comming))
            Fail(where + ".comming", "station " + IDName(r.comming) + " does not exist");
        if (r.going == r.comming) Fail(where, "a road must join two different stations");
        r.price = Positive(Need(list[i], "price", where), where + ".price", kMaxCoins);
        r.goingPath = BezierPoints(Need(list[i], "goingPath", where), where + ".goingPath");
        r.commingPath = BezierPoints(Need(list[i], "commingPath", where), where + ".commingPath");
        const Json& groups = Need(list[i], "pieceGroups", where);
        // A road needs at least one group, and the order of the list is kept as the build order.
        if (!groups.is_array() || groups.empty())
            Fail(where + ".pieceGroups", "needs at least one group");
        if (groups.size() > static_cast<size_t>(kMaxPieceGroups))
            Fail(where + ".pieceGroups", std::to_string(groups.size()) + " groups, at most " +
                                             std::to_string(kMaxPieceGroups));
        for (size_t g = 0; g < groups.size(); ++g)
            r.pieceGroups.push_back(Integer(groups[g],
                                            where + ".pieceGroups[" + std::to_string(g) + "]", 1,
                                            kMaxPiecesPerGroup));
        level.roads.push_back(std::move(r));
    }
}

// Paths open by position: a station's list must name exactly the roads that
// touch it, in road order.
void CheckPathOrder(const LevelData& level) {
    for (size_t i = 0; i < level.stations.size(); ++i) {
        const StationDef& s = level.stations[i];
        // Roads are visited by rising index, so the list comes out sorted. If road 0 joins A and B
        // and road 1 joins B and C, then B must list [0, 1], A [0] and C [1]. Comparing whole
        // vectors catches a missing, extra, repeated or misplaced number; a station no road
        // touches must have an empty list.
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
    // ParseRoads guarantees a first road and ParseStations two stations. A road's ends always
    // differ, so finding both in this set means the road joins exactly these two, in either
    // direction.
    const RoadDef& first = level.roads.front();
    const std::set<Enums::ID> open = {level.stations[0].id, level.stations[1].id};
    if (!open.contains(first.going) || !open.contains(first.comming))
        Fail("roads[0]", "must join the two stations open from the first run");
}

void CheckPathEnds(const LevelData& level) {
    constexpr float kTolerance = 4.f;  // a path starts and ends inside its stations
    for (size_t i = 0; i < level.roads.size(); ++i) {
        const RoadDef& r = level.roads[i];
        const glm::vec3 a = level.FindStation(r.going)->position;
        const glm::vec3 b = level.FindStation(r.comming)->position;
        // Distance on the ground only: y is left out, so a path may start above or below its
        // station. An end off by (3, 9, 2) is about 3.6 away and passes; exactly 4 passes too.
        auto flat = [](glm::vec3 p, glm::vec3 q) {
            return glm::length(glm::vec2(p.x - q.x, p.z - q.z));
        };
        const std::string where = "roads[" + std::to_string(i) + "]";
        if (flat(r.goingPath.front(), a) > kTolerance || flat(r.goingPath.back(), b) > kTolerance)
            Fail(where + ".goingPath",
                 "must run from " + IDName(r.going) + " to " + IDName(r.comming));
        // The return path is a curve of its own and runs the other way, so its front is held
        // against the comming station and its back against the going one.
        if (flat(r.commingPath.front(), b) > kTolerance ||
            flat(r.commingPath.back(), a) > kTolerance)
            Fail(where + ".commingPath",
                 "must run from " + IDName(r.comming) + " to " + IDName(r.going));
    }
}

void ParseCars(const Json& json, LevelData& level) {
    const Json& list = Need(json, "carLevels", "level");
    if (!list.is_array() || list.empty()) Fail("carLevels", "needs at least one car level");
    // The save keeps a count for every level up to this.
    if (list.size() > static_cast<size_t>(SaveSystem::kMaxCarLevels))
        Fail("carLevels", std::to_string(list.size()) + " levels, at most " +
                              std::to_string(SaveSystem::kMaxCarLevels));
    // Starting from 0 lets the first level go through the same comparison as the rest.
    float previous = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "carLevels[" + std::to_string(i) + "]";
        CarLevelDef c;
        c.level =
            Integer(Need(list[i], "level", where), where + ".level", 1, SaveSystem::kMaxCarLevels);
        // The number must match the position in the list, so index 0 holds level 1. Gaps, repeats
        // and swapped entries all fail here.
        if (c.level != static_cast<int>(i) + 1)
            Fail(where + ".level", "levels must run 1, 2, 3, ... in order");
        c.money = PositiveFloat(Need(list[i], "money", where), where + ".money", kMaxCarMoney);
        // Compared after narrowing to float, so two pays that differ only beyond a float's
        // precision count as equal and are refused: 16777216 and 16777217 both become 16777216.
        if (c.money <= previous) Fail(where + ".money", "must be more than the level below pays");
        previous = c.money;
        c.color = Colour(Need(list[i], "color", where), where + ".color");
        level.carLevels.push_back(c);
    }
}

void ParsePools(const Json& json, LevelData& level) {
    const Json& list = Need(json, "pools", "level");
    if (!list.is_array()) Fail("pools", "must be a list");
    // One pool for each car level plus one for each effect name; with 3 car levels that is 3 + 5 =
    // 8. Needs ParseCars to have run.
    const size_t kinds = level.carLevels.size() + RequiredEffectPools().size();
    if (list.size() > kinds)
        Fail("pools",
             std::to_string(list.size()) + " pools, but the level uses " + std::to_string(kinds));
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "pools[" + std::to_string(i) + "]";
        PoolDef p;
        const Json& name = Need(list[i], "name", where);
        if (!name.is_string() || name.get<std::string>().empty())
            Fail(where + ".name", "must be a name");
        p.name = name.get<std::string>();
        // Looks among the pools stored so far, so it has to come before the push_back below.
        // Unique names also mean that a later FindPool has a single answer.
        if (level.FindPool(p.name)) Fail(where + ".name", "\"" + p.name + "\" appears twice");
        p.size = Integer(Need(list[i], "size", where), where + ".size", 1, kMaxPoolSize);
        // Optional: without it the pool keeps PoolDef's duration of 1.
        if (list[i].contains("duration"))
            p.duration = PositiveFloat(list[i]["duration"], where + ".duration", kMaxSeconds);
        level.pools.push_back(p);
    }
    // Checks the other direction: the loop above vets what the file lists, these two loops check
    // that each pool the car levels and effects need is there.
    for (const CarLevelDef& c : level.carLevels) {
        const std::string name = CarLevels::PoolName(c.level);
        if (!level.FindPool(name))
            Fail("pools",
                 "no pool named \"" + name + "\" for car level " + std::to_string(c.level));
    }
    for (const std::string& name : RequiredEffectPools())
        if (!level.FindPool(name)) Fail("pools", "no pool named \"" + name + "\"");
}

// Runs last, since the cap at its end needs both the roads and the pools. Fields read through Need
// are required; those behind contains are optional and keep the defaults of TuningDef when absent.
void ParseTuning(const Json& json, LevelData& level) {
    const Json& t = Need(json, "tuning", "level");
    // A reference into the level, so each value read lands there directly.
    TuningDef& s = level.tuning;
    s.money = Number(Need(t, "money", "tuning"), "tuning.money", 0, kMaxCoins);
    s.carPrice = Positive(Need(t, "carPrice", "tuning"), "tuning.carPrice", kMaxCoins);
    s.mergePrice = Positive(Need(t, "mergePrice", "tuning"), "tuning.mergePrice", kMaxCoins);
    // A falling price would reach zero and then pay the player for a purchase.
    s.carPriceIncrement =
        Number(Need(t, "carPriceIncrement", "tuning"), "tuning.carPriceIncrement", 0, kMaxCoins);
    s.mergePriceIncrement = Number(Need(t, "mergePriceIncrement", "tuning"),
                                   "tuning.mergePriceIncrement", 0, kMaxCoins);
    s.maxCarsInGame =
        Integer(Need(t, "maxCarsInGame", "tuning"), "tuning.maxCarsInGame", 1, kMaxCarsOnMap);
    s.normalSpeed =
        PositiveFloat(Need(t, "normalSpeed", "tuning"), "tuning.normalSpeed", kMaxSpeed);
    s.fastSpeed = PositiveFloat(Need(t, "fastSpeed", "tuning"), "tuning.fastSpeed", kMaxSpeed);
    s.deltaSpeed = PositiveFloat(Need(t, "deltaSpeed", "tuning"), "tuning.deltaSpeed", kMaxSpeed);
    if (t.contains("cameraHeight"))
        s.cameraHeight = PositiveFloat(t["cameraHeight"], "tuning.cameraHeight", kMaxCoordinate);
    if (t.contains("cameraPitch"))
        s.cameraPitch = PositiveFloat(t["cameraPitch"], "tuning.cameraPitch", 90);
    if (t.contains("cameraStart")) s.cameraStart = Vec3(t["cameraStart"], "tuning.cameraStart");
    if (t.contains("cameraOffset")) s.cameraOffset = Vec3(t["cameraOffset"], "tuning.cameraOffset");
    if (t.contains("mergePoint")) s.mergePoint = Vec3(t["mergePoint"], "tuning.mergePoint");
    // Each entry pairs a JSON key with the address of its field and its upper limit, so these
    // optional floats share one rule: above 0 and up to the limit. A new one needs only a row here
    // and a default in TuningDef.
    for (auto [key, out, hi] :
         {std::tuple{"timeForCameraSwitching", &s.timeForCameraSwitching, kMaxSeconds},
          std::tuple{"delayForUnlock", &s.delayForUnlock, kMaxSeconds},
          std::tuple{"dragSensitivity", &s.dragSensitivity, kMaxSensitivity},
          std::tuple{"mergeAnimationDuration", &s.mergeAnimationDuration, kMaxSeconds},
          std::tuple{"interstitialSeconds", &s.interstitialSeconds, kMaxSeconds},
          std::tuple{"tapBoostTime", &s.tapBoostTime, kMaxSeconds},
          std::tuple{"feverTime", &s.feverTime, kMaxSeconds}})
        if (t.contains(key)) *out = PositiveFloat(t[key], std::string("tuning.") + key, hi);
    if (t.contains("rewardCoins"))
        s.rewardCoins = Positive(t["rewardCoins"], "tuning.rewardCoins", kMaxCoins);
    // Fever ends when one second is left, so a shorter one would end at once.
    if (s.feverTime <= 2.f) Fail("tuning.feverTime", "must be more than 2 seconds");
    if (t.contains("totalNoOfTaps"))
        s.totalNoOfTaps = Integer(t["totalNoOfTaps"], "tuning.totalNoOfTaps", 1, kMaxTaps);
    // An absent key leaves the default range alone. Equal values are accepted and give a range of
    // a single point.
    auto clamp = [&](const char* key, std::array<float, 2>& out) {
        if (!t.contains(key)) return;
        const std::string field = std::string("tuning.") + key;
        if (!t[key].is_array() || t[key].size() != 2) Fail(field, "must be [min, max]");
        out = {Float(t[key][0], field, -kMaxCoordinate, kMaxCoordinate),
               Float(t[key][1], field, -kMaxCoordinate, kMaxCoordinate)};
        if (out[0] > out[1]) Fail(field, "min must not exceed max");
    };
    clamp("clampX", s.clampX);
    clamp("clampZ", s.clampZ);
    // Pools are the cap: the largest number of level-1 cars on the map must fit.
    // Counted wide, so a huge maxCarsInGame cannot wrap into a small cap.
    const std::int64_t cap =
        std::int64_t{s.maxCarsInGame} * static_cast<std::int64_t>(level.roads.size());
    // With 12 roads and maxCarsInGame at 10 the cap is 120: it passes the map limit, and the car1x
    // pool must then hold 120 or more. The cap counts all roads of the level, not just those
    // bought at the start.
    if (cap > kMaxCarsOnMap)
        Fail("tuning.maxCarsInGame", "maxCarsInGame x roads = " + std::to_string(cap) +
                                         " cars, at most " + std::to_string(kMaxCarsOnMap));
    if (const PoolDef* p = level.FindPool("car1x"); p && p->size < cap)
        Fail("pools.car1x.size",
             "must hold at least maxCarsInGame x roads = " + std::to_string(cap) + " cars");
}

// The samples of every path are made at start, ten a unit of length; the
// control polygon is never shorter than its curve.
void CheckPathLength(const LevelData& level) {
    // Sums the straight steps between neighbouring points over both paths of every road, in
    // doubles so that many small steps add up well. Points (0,0,0), (3,0,4), (3,0,10), (3,0,12)
    // add 5 + 6 + 2 = 13. Since a curve is no longer than its polygon, the sum can overstate the
    // real length but not understate it.
    double length = 0;
    for (const RoadDef& r : level.roads)
        for (const auto* path : {&r.goingPath, &r.commingPath})
            for (size_t i = 1; i < path->size(); ++i)
                length += glm::length(glm::dvec3((*path)[i]) - glm::dvec3((*path)[i - 1]));
    if (length > kMaxPathLength)
        Fail("roads", "the paths are " + Text(std::round(length)) +
                          " units long together, at most " + Text(kMaxPathLength));
}

}  // namespace

// Null when no station has the id. The pointer leads into the stations vector, so adding stations
// or destroying the level makes it invalid.
const StationDef* LevelData::FindStation(Enums::ID id) const {
    for (const auto& s : stations)
        if (s.id == id) return &s;
    return nullptr;
}

// Names must match exactly, case included. The result is null for an unknown name and otherwise
// points into the pools vector, with the same limits as a station pointer.
const PoolDef* LevelData::FindPool(const std::string& name) const {
    for (const auto& p : pools)
        if (p.name == name) return &p;
    return nullptr;
}

const std::vector<std::string>& RequiredEffectPools() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. ParsePools uses this list twice, for its pool limit and for its required names, so a
    // name added here must also get a pool in the level file.
    static const std::vector<std::string> names = {"popupscore", "newcar", "mergecar", "roadunlock",
                                                   "unlockstation"};
    return names;
}

std::optional<LevelData> ParseLevel(const Json& json, const std::string& fileName,
                                    std::string* error) {
    // Faults found by the checks arrive as LevelError, and those raised by the JSON library as its
    // own exception type; both become an error text and nullopt. Other exceptions, such as running
    // out of memory, pass through to the caller. error may be null, and on success it is left
    // untouched.
    try {
        if (!json.is_object()) Fail("level", "must be a JSON object");
        LevelData level;
        level.fileName = fileName;
        ParseStations(json, level);
        ParseRoads(json, level);
        // The three path checks need all stations and roads in place. CheckPathOrder comes first,
        // so a wrong road list is reported before the shape of any path.
        CheckPathOrder(level);
        CheckPathEnds(level);
        CheckPathLength(level);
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
    // A local string takes the reason, so LoadJson gets a valid pointer even when the caller
    // passed null for error.
    std::string reason;
    auto json = resources.LoadJson(name, &reason);
    if (!json) {
        if (error) *error = reason;
        return std::nullopt;
    }
    // The path is built only to name the file in error texts; the JSON has already been read by
    // this point.
    return ParseLevel(*json, (resources.root() / (name + ".json")).string(), error);
}
