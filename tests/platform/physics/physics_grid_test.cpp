/*
 * Checks grid-backed rays, sphere overlaps and trigger events against plain loops over the
 * colliders. The shared fixture builds random scenes, keeps its own list of colliders and works
 * out the expected answers from their world shapes. The parameterised tests repeat this for three
 * cell sizes, and the edge tests add colliders at huge distances or beside a cell border. A
 * Frame() has to come between building or moving and checking, so that the world and the scan
 * describe the same placement.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <set>
#include <utility>

#include "tests/platform/physics/PhysicsScene.h"

namespace engine::physics_test {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
using Pair = std::pair<std::string, std::string>;

// Random scenes checked against a scan of every collider, for several cell
// sizes: small cells put most colliders in many cells (and the large ones in
// the oversized list), large cells put many colliders in one cell.
class PhysicsGridScene : public PhysicsScene {
protected:
    // All the random helpers draw from this one generator, and each test gets a new fixture, so
    // each cell size starts from the same seed. One draw added anywhere changes everything drawn
    // after it.
    std::mt19937 rng{20240611};
    std::vector<Collider*> colliders;

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    glm::vec3 Point(float half, float halfY) {
        return {Uniform(-half, half), Uniform(-halfY, halfY), Uniform(-half, half)};
    }
    glm::vec3 Direction() {
        if (Int(0, 9) == 0) {  // axis-aligned rays step through cells along one axis only
            glm::vec3 d(0.f);
            d[Int(0, 2)] = Int(0, 1) ? 1.f : -1.f;
            return d;
        }
        // Points shorter than 0.1 are drawn again, since dividing by a length near zero would give
        // no usable direction.
        glm::vec3 d;
        do d = Point(1.f, 1.f);
        while (glm::length(d) < 0.1f);
        return d / glm::length(d);
    }
    // Gives all layers, one single layer, or any mix of layers 0 to 3, which are the ones
    // BuildScene uses. The mix may be 0, which lets nothing through.
    int Mask() {
        switch (Int(0, 2)) {
            case 0:
                return LayerMask::Everything;
            case 1:
                return 1 << Int(0, 3);
            default:
                return Int(0, 15);
        }
    }

    void BuildScene(int count) {
        for (int i = 0; i < count; ++i) {
            // One collider in 33 on average is huge, about nine in a scene of 300.
            const bool huge = Int(0, 32) == 0;
            Placement at{.position = Point(40.f, 3.f),
                         .euler = {Uniform(0, 360), Uniform(0, 360), Uniform(0, 360)},
                         .layer = Int(0, 3),
                         .trigger = Int(0, 3) == 0};
            // Names must be unique, because the overlap and event checks identify colliders by
            // name.
            const std::string name = "c" + std::to_string(i);
            // The offset of 3.1 keeps the edges of ordinary boxes between 0.1 and 6.1, so none is
            // zero or negative.
            GameObject& o = Int(0, 4) < 2
                                ? AddSphere(name, at, huge ? Uniform(15, 30) : Uniform(0.2f, 3.f))
                                : AddBox(name, at,
                                         huge ? glm::vec3(Uniform(30, 80), 1, Uniform(30, 80))
                                              : Point(3.f, 3.f) + glm::vec3(3.1f));
            Logged(o);
            colliders.push_back(o.GetComponent<Collider>());
        }
    }

    // Directions normalised twice differ in the last bit, which shows at long range.
    static float Tolerance(float distance) { return 1e-4f * std::max(1.f, distance); }

    bool Accepts(const Collider& c, int mask, bool triggers) const {
        return LayerMask(mask).Contains(c.gameObject().layer) && (triggers || !c.isTrigger);
    }

    std::set<Pair> BruteOverlaps() const {
        std::set<Pair> pairs;
        for (size_t i = 0; i < colliders.size(); ++i)
            for (size_t j = i + 1; j < colliders.size(); ++j) {
                const Collider& a = *colliders[i];
                const Collider& b = *colliders[j];
                // A pair without a trigger produces no enter or exit, whereas two triggers
                // together do count.
                if (!a.isTrigger && !b.isTrigger) continue;
                // minmax puts the two names in a fixed order, so a pair is the same whichever
                // collider comes first. Reported() does likewise.
                if (ShapesOverlap(a.worldShape(), b.worldShape()))
                    pairs.insert(std::minmax(a.name(), b.name()));
            }
        return pairs;
    }

    // Every reported pair must come with the line of the other side.
    std::set<Pair> Reported(const std::string& verb) {
        std::multiset<Pair> seen;
        for (const std::string& line : log) {
            // With the spaces around the verb, "c1 enter c2" is found at 2, and the second name
            // starts at 2 + 5 + 2 = 9.
            const auto at = line.find(" " + verb + " ");
            if (at == std::string::npos) continue;
            // minmax returns references to the two temporary strings. They live until insert has
            // copied them, so the result must not be kept in an auto variable first.
            seen.insert(std::minmax(line.substr(0, at), line.substr(at + verb.size() + 2)));
        }
        std::set<Pair> pairs;
        for (const Pair& p : seen) {
            // Exactly two lines per pair, one from each side: a count of 1 means a side was not
            // told, and a higher one that an event was repeated. The multiset visits a pair once
            // per line, and the set removes the repeats.
            EXPECT_EQ(seen.count(p), 2u) << p.first << " " << verb << " " << p.second;
            pairs.insert(p);
        }
        return pairs;
    }

    // Works out all hits by scanning, then holds both Raycast and RaycastAll to that list. The
    // asserts leave only this method, so callers carry on unless they look for failures
    // themselves.
    void CheckRay(const glm::vec3& origin, const glm::vec3& dir, float reach, int mask,
                  bool triggers) {
        std::vector<std::pair<float, Collider*>> brute;
        for (Collider* c : colliders) {
            if (!Accepts(*c, mask, triggers)) continue;
            if (auto h = RaycastShape(c->worldShape(), origin, dir, reach))
                brute.push_back({h->distance, c});
        }
        std::sort(brute.begin(), brute.end());

        const auto hit = physics().Raycast(origin, dir, reach, mask, triggers);
        ASSERT_EQ(hit.has_value(), !brute.empty());
        if (hit) {
            EXPECT_NEAR(hit->distance, brute[0].first, Tolerance(brute[0].first));
            // When the two nearest hits are within 1e-3 of each other, rounding may decide which
            // wins, so only the distance is checked. Hits at 4 and 4.0005 may go either way; at 4
            // and 4.01 the collider must match.
            if (brute.size() == 1 || brute[1].first - brute[0].first > 1e-3f) {
                EXPECT_EQ(hit->collider, brute[0].second);
            }
        }
        const auto all = physics().RaycastAll(origin, dir, reach, mask, triggers);
        ASSERT_EQ(all.size(), brute.size());
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_NEAR(all[i].distance, brute[i].first, Tolerance(brute[i].first));
            if (i > 0) {
                EXPECT_LE(all[i - 1].distance, all[i].distance);
            }
        }
        // Compared as sets, because hits at almost equal distances may stand in a different order
        // in the two lists.
        std::set<Collider*> got, want;
        for (const auto& h : all) got.insert(h.collider);
        for (const auto& [d, c] : brute) want.insert(c);
        EXPECT_EQ(got, want);
    }

    void CheckOverlapSphere(const glm::vec3& center, float radius, int mask, bool triggers) {
        const ColliderShape sphere = ColliderShape::Sphere(center, radius);
        std::set<Collider*> want;
        for (Collider* c : colliders) {
            if (Accepts(*c, mask, triggers) && ShapesOverlap(c->worldShape(), sphere))
                want.insert(c);
        }
        const auto found = physics().OverlapSphere(center, radius, mask, triggers);
        // Turning the result into a set would hide a collider reported twice, so the plain count
        // is compared first.
        EXPECT_EQ(found.size(), want.size()) << "no duplicates";
        EXPECT_EQ(std::set<Collider*>(found.begin(), found.end()), want);
    }
};

class PhysicsGridTest : public PhysicsGridScene, public ::testing::WithParamInterface<float> {};

TEST_P(PhysicsGridTest, RaysAndOverlapsMatchAScanOfEveryCollider) {
    physics().SetCellSize(GetParam());
    BuildScene(300);
    Frame();
    const float reaches[] = {3.1f, 25.f, kInf};
    for (int i = 0; i < 400; ++i) {
        SCOPED_TRACE(i);
        // Origins range to 50 while colliders are centred within 40, so some rays start outside
        // the crowd.
        const glm::vec3 origin = Point(50.f, 6.f);
        CheckRay(origin, Direction(), reaches[Int(0, 2)], Mask(), Int(0, 1) == 1);
        CheckOverlapSphere(origin, Uniform(0.f, 8.f), Mask(), Int(0, 1) == 1);
        // A failed assert inside the helpers does not end this loop; stopping here keeps one fault
        // from being reported hundreds of times.
        if (::testing::Test::HasFailure()) break;
    }
}

TEST_P(PhysicsGridTest, TriggerEntriesAndExitsMatchAScanOfEveryPair) {
    physics().SetCellSize(GetParam());
    BuildScene(300);
    Frame();
    std::set<Pair> before = BruteOverlaps();
    // Without a fair number of pairs, the comparison below could pass on two empty sets.
    ASSERT_GT(before.size(), 20u);
    EXPECT_EQ(Reported("enter"), before);

    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        // Reported() reads the whole log, so lines left from the previous frame would be counted
        // again.
        log.clear();
        for (Collider* c : colliders) {
            Transform& t = c->transform();
            // About 10% of the colliders jump anywhere, 45% shift slightly and 45% stay, so pairs
            // begin, end and persist in the same step.
            if (Int(0, 9) == 0)
                t.SetPosition(Point(40.f, 3.f));
            else if (Int(0, 1) == 0)
                t.SetPosition(t.position() + Point(1.5f, 0.5f));
        }
        Frame();
        const std::set<Pair> after = BruteOverlaps();
        std::set<Pair> began, ended;
        // Pairs in both sets appear in neither difference, so a contact that merely lasts must log
        // nothing.
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                            std::inserter(began, began.end()));
        std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                            std::inserter(ended, ended.end()));
        EXPECT_FALSE(began.empty());
        EXPECT_EQ(Reported("enter"), began);
        EXPECT_EQ(Reported("exit"), ended);
        before = after;
    }
}

// The scene is about 80 wide: over a hundred cells across at 0.7, but only a few at 40.
INSTANTIATE_TEST_SUITE_P(PhysicsCellSizes, PhysicsGridTest, ::testing::Values(0.7f, 4.f, 40.f));

// Colliders far from the rest stretch the occupied space: rays must neither
// walk millions of cells nor miss what lies out there.
class PhysicsGridEdgeTest : public PhysicsGridScene {};

TEST_F(PhysicsGridEdgeTest, FarCollidersNeitherHangNorHide) {
    BuildScene(50);
    // Near 3e7 neighbouring floats are 2 apart, and at 1e20 adding half the box's edge changes
    // nothing. 1e20 also exceeds a 64-bit integer, so at ordinary cell sizes a plain cast could
    // not give a cell number.
    const glm::vec3 far[] = {{1e5f, 0, 0}, {0, 0, 3e7f}, {-1e20f, 0, 0}, {1e30f, 1e30f, 0}};
    for (const glm::vec3& p : far) {
        // The shared name does no harm here, since CheckRay compares colliders by pointer.
        GameObject& o = AddBox("far", {.position = p}, glm::vec3(10.f));
        colliders.push_back(o.GetComponent<Collider>());
    }
    Frame();
    for (const glm::vec3& p : far) {
        SCOPED_TRACE(p.x + p.z);
        const glm::vec3 from(0, 0, -60);
        CheckRay(from, (p - from) / glm::length(p - from), kInf, LayerMask::Everything, false);
    }
    for (int i = 0; i < 100; ++i) CheckRay(Point(50.f, 6.f), Direction(), kInf, Mask(), true);
}

// A big sphere filed under the first cell is hit just past the border of the
// next cell; a small sphere in the next cell is nearer still and must win.
TEST_F(PhysicsGridEdgeTest, HitFoundInOneCellDoesNotHideANearerOneInTheNext) {
    // The border is at x = 4. "big" reaches back to 3.5 and so is met in the first cell, but its
    // hit at 6.5 - sqrt(9 - 4) = 4.264 lies beyond the border. A walk that accepted it there would
    // answer 3.764 instead of 3.7.
    physics().SetCellSize(4.f);
    AddSphere("big", {.position = {6.5f, 2.5f, 0.5f}}, 3.f);     // hit at x 4.264
    AddSphere("small", {.position = {4.3f, 0.5f, 0.5f}}, 0.1f);  // hit at x 4.2
    Frame();
    const auto hit = physics().Raycast({0.5f, 0.5f, 0.5f}, {1, 0, 0}, 10.f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject().name, "small");
    EXPECT_NEAR(hit->distance, 3.7f, 1e-4f);
}

}  // namespace
}  // namespace engine::physics_test
