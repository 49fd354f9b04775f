/*
 * Numbers the sound effects from 0 to 10 without gaps and maps each one to its text name.
 * SoundBank casts loop indices straight to SFX and labels its clips with these names, so the
 * values double as array positions.
 */
#pragma once

// The game's one-shot sound effects; the numbers are stable.
enum class SFX {
    ButtonClick = 0,
    CarMerge = 1,
    ClockTick = 2,
    NewMergeCar = 3,
    NewCar = 4,
    EnterStation = 5,
    CameraShift = 6,
    CameraBack = 7,
    TapTap = 8,
    StationUnlock = 9,
    RoadUnlock = 10
};

// Must stay one above the highest value: RoadUnlock is 10, so 11 slots.
constexpr int kSFXCount = 11;

// The value's own name ("ButtonClick" ...); "" for a value outside the enumeration.
constexpr const char* SFXName(SFX sfx) {
    switch (sfx) {
        case SFX::ButtonClick:
            return "ButtonClick";
        case SFX::CarMerge:
            return "CarMerge";
        case SFX::ClockTick:
            return "ClockTick";
        case SFX::NewMergeCar:
            return "NewMergeCar";
        case SFX::NewCar:
            return "NewCar";
        case SFX::EnterStation:
            return "EnterStation";
        case SFX::CameraShift:
            return "CameraShift";
        case SFX::CameraBack:
            return "CameraBack";
        case SFX::TapTap:
            return "TapTap";
        case SFX::StationUnlock:
            return "StationUnlock";
        case SFX::RoadUnlock:
            return "RoadUnlock";
    }
    // Reached only by a cast from an unlisted number, such as 11.
    return "";
}
