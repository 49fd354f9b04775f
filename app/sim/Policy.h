#pragma once
#include <optional>
#include <string>

#include <glm/glm.hpp>

class PlayerView;

// How a simulated player plays, from a flag such as "eager,advert-watcher,taps-per-minute=60".
// Words: patient (stations and roads as soon as they are affordable, a car and
// a merge every 30 s), eager (the same, cars and merges every 3 s),
// advert-watcher, never-watches-adverts. Parameters: taps-per-minute=N,
// session=MINUTES and break=MINUTES (play, close the game, reopen it),
// shop-every=SECONDS (cars and merges), advert-gap=SECONDS (the least time
// between two adverts the player chooses to watch), name=LABEL.
struct PolicyDef {
    std::string name;
    double shopEvery = 30;
    bool watchAdverts = false;
    double advertGap = 0;
    double tapsPerMinute = 0;
    double sessionMinutes = 0;  // 0: one session for the whole run
    double breakMinutes = 0;

    static std::optional<PolicyDef> Parse(const std::string& text, std::string* error);
};

// One simulated player. It sees only what the screen shows (through a
// PlayerView) and answers with one action at a time, as a finger would.
class Player {
public:
    explicit Player(PolicyDef def);

    struct Action {
        enum class Kind { None, Press, Tap } kind = Kind::None;
        std::string button;  // Press: the button's name
        glm::vec2 at{0};     // Tap: where
    };

    // Looks at the screen at `now` (seconds of play since the first start).
    Action Decide(const PlayerView& view, double now);
    // The game was closed and reopened: what the player meant to do then is forgotten.
    void Reopened(double now);

    const PolicyDef& def() const { return def_; }

private:
    bool MayWatch(double now) const;
    Action Press(const std::string& button, double now, bool advert);
    static std::optional<glm::vec2> FreeTapPoint(const PlayerView& view);

    PolicyDef def_;
    double nextShop_ = 0;
    bool wantsCar_ = false;
    bool wantsMerge_ = false;
    double nextTap_ = 0;
    double lastAdvert_ = -1e9;
    bool sawTapHint_ = false;
    bool tutorialOver_ = false;
};
