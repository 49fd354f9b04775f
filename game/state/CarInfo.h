#pragma once
#include <string>

// How many cars of one level the player owns; Name is the level's store key ("car1x").
struct CarInfo {
    std::string Name;
    int Count = 0;
};
