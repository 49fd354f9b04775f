#pragma once
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "platform/backend/Backend.h"

// Runs a scenario script against the real game, headless and deterministic
// for a seed. One command a line; "#" starts a comment. See the README for
// the language.
class ScenarioRunner {
public:
    struct Command {
        int line = 0;
        std::string name;
        std::vector<std::string> args;
        std::vector<double> numbers;
    };

    ScenarioRunner(GameOptions options, std::ostream& out, std::ostream& err);
    ~ScenarioRunner();

    // Checks every line first; a line that cannot be understood stops the run
    // before it starts. Returns the exit status: 0 done, 1 the game could not
    // start, 2 a bad script.
    int Run(const std::string& script, const std::string& fileName);

    // Parses one line; nullopt with the reason for a line it does not understand.
    static std::optional<Command> ParseLine(const std::string& text, int line, std::string* reason,
                                            bool* blank);
    GameSession* session() { return session_.get(); }
    // A window to draw every frame into (and to take `screenshot` pictures
    // from); input still comes from the script. Null: headless.
    void SetView(engine::Backend* view) { view_ = view; }
    // Without a window, `screenshot` draws the frame with a backend this makes
    // (an off-screen renderer); it is made at the first screenshot and kept.
    using PictureMaker = std::function<std::unique_ptr<engine::Backend>(std::string* error)>;
    void SetPictureMaker(PictureMaker maker) { makePicture_ = std::move(maker); }

private:
    bool StartSession();
    void Execute(const Command& command);
    void PressLikeAPlayer(const std::string& buttonName);
    void RunFrames(int frames);
    void Dump();

    GameOptions options_;
    void Screenshot(const std::string& file);

    engine::Backend* view_ = nullptr;
    PictureMaker makePicture_;
    std::unique_ptr<engine::Backend> picture_;
    std::ostream& out_;
    std::ostream& err_;
    std::unique_ptr<GameSession> session_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
