#pragma once
#include <cstddef>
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
    struct Command;

    // One argument of a command: how a line's word is read and checked, and
    // how --help and the README show it.
    struct Argument {
        enum class Kind {
            Number,  // any number from lo to hi
            Whole,   // a whole number from lo to hi
            Word,    // any word, or one that `check` accepts
            Choice,  // one of the words of `name`, joined by "|"
        };
        const char* name;
        Kind kind = Kind::Word;
        double lo = 0, hi = 0;
        bool optional = false;  // may be left off; only the last arguments are
        // Word: empty when the word is fine, else why not.
        std::string (*check)(const std::string& word) = nullptr;
    };

    // A command of the language: the parser, the runner, --help and the
    // README's table all follow this one entry.
    struct CommandDef {
        const char* name;
        std::vector<Argument> args;
        const char* help;  // one line for --help
        // Runs a parsed line on the running game; empty, or why it was refused
        // (the run stops there with status 2).
        std::string (*run)(ScenarioRunner& runner, const Command& command);

        std::string Usage() const;   // "tap X Y [TIMES]"
        std::string Ranges() const;  // "X 0 to 720, Y 0 to 1280, ..." or empty
    };

    struct Command {
        int line = 0;
        std::string name;
        std::vector<std::string> args;
        std::vector<double> numbers;  // the numeric arguments, in order
        const CommandDef* def = nullptr;
    };

    // Every command, in the order --help lists them.
    static const std::vector<CommandDef>& Commands();
    // The commands as --help lists them: usage, what it does, its ranges.
    static std::string CommandHelp();

    // A dump carries the log lines since the previous one, at most this many
    // (the latest); older ones are counted in a first line instead, so a long
    // run without dumps keeps its memory flat.
    static constexpr size_t kLogLinesKept = 10000;

    ScenarioRunner(GameOptions options, std::ostream& out, std::ostream& err);
    void SetLogLinesKept(size_t lines);
    ~ScenarioRunner();

    // Checks every line first; a line that cannot be understood stops the run
    // before it starts. Returns the exit status: 0 done, 1 the game could not
    // start, 2 a bad script.
    int Run(const std::string& script, const std::string& fileName);

    // Runs one line on the game, starting the game first if it has not started;
    // false with the reason (and nothing run) for a line it does not understand
    // or a game that cannot start. Tests drive a run a line at a time with it.
    bool RunLine(const std::string& text, std::string* reason);
    // Called after every frame the runner runs, with the running session.
    std::function<void(GameSession&)> afterFrame;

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
    // Empty, or why the command was refused (the run stops with status 2).
    std::string Execute(const Command& command);
    std::string AddMoney(double coins);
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
