#pragma once
#include <chrono>

namespace engine {

// Time spent inside the renderer's own calls (rasterising triangles, copying
// text, presenting), so a frame's cost can be split into our work and the
// driver's. One clock for the one main thread that draws.
class DriverTime {
public:
    class Scope {
    public:
        Scope() : start_(std::chrono::steady_clock::now()) {}
        ~Scope() { Total() += std::chrono::steady_clock::now() - start_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::chrono::steady_clock::time_point start_;
    };
    // Seconds accumulated since the last call.
    static double Take() {
        const double s = std::chrono::duration<double>(Total()).count();
        Total() = {};
        return s;
    }

private:
    static std::chrono::steady_clock::duration& Total() {
        static std::chrono::steady_clock::duration total{};
        return total;
    }
};

}  // namespace engine
