#pragma once
#include <cstdint>

#include "platform/core/Object.h"

class PathCreator;
class Traffic;

// Which car a field belongs to in the traffic's arrays: empty while the car
// is not enabled, and its fields then keep their values themselves.
struct CarLink {
    Traffic* traffic = nullptr;
    uint32_t id = 0;
};

// The per-car switches the traffic keeps as bits.
enum CarBit : uint32_t {
    kCarCanFollow = 1u << 0,
    kCarCanTrigger = 1u << 1,
    kCarSelectedForMerge = 1u << 2,
};

// A car's distance along its path, read and written like a float.
class CarDistance {
public:
    explicit CarDistance(const CarLink& link) : link_(link) {}
    CarDistance(const CarDistance&) = delete;
    operator float() const;
    CarDistance& operator=(float value);
    CarDistance& operator=(const CarDistance& other) { return *this = static_cast<float>(other); }
    CarDistance& operator+=(float value) { return *this = static_cast<float>(*this) + value; }
    CarDistance& operator-=(float value) { return *this = static_cast<float>(*this) - value; }

private:
    friend class Traffic;
    const CarLink& link_;
    float own_ = 0;
};

// One of a car's switches, read and written like a bool.
class CarSwitch {
public:
    CarSwitch(const CarLink& link, CarBit bit) : link_(link), bit_(bit) {}
    CarSwitch(const CarSwitch&) = delete;
    operator bool() const;
    CarSwitch& operator=(bool value);
    CarSwitch& operator=(const CarSwitch& other) { return *this = static_cast<bool>(other); }

private:
    friend class Traffic;
    const CarLink& link_;
    CarBit bit_;
    bool own_ = false;
};

// The path a car drives, read and written like a reference to it: empty once
// the path is destroyed.
class CarPath {
public:
    explicit CarPath(const CarLink& link) : link_(link) {}
    CarPath(const CarPath&) = delete;
    PathCreator* get() const;
    PathCreator* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    CarPath& operator=(PathCreator* path);
    CarPath& operator=(const engine::Ref<PathCreator>& path) { return *this = path.get(); }
    CarPath& operator=(const CarPath& other) { return *this = other.get(); }
    void reset() { *this = nullptr; }

private:
    friend class Traffic;
    const CarLink& link_;
    engine::Ref<PathCreator> own_;
};
