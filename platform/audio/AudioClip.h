#pragma once
#include <string>
#include <vector>

namespace engine {

// A mono sound held in memory, samples in -1..1.
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;

    // Seconds of audio.
    float length() const {
        if (sampleRate <= 0) return 0.0f;
        return static_cast<float>(samples.size()) / static_cast<float>(sampleRate);
    }
    bool empty() const { return samples.empty(); }
};

}  // namespace engine
