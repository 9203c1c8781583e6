#pragma once
#include <filesystem>
#include <vector>

#include "Clips.h"

namespace tuvik::model {

// The toy car that Tuvik plays with: its nose towards +x, on y = 0, about 0.3 long. The root "Car"
// holds "Chassis" (the body, which rolls along x in the clips), and the chassis the wheels
// "Wheel.FL", "Wheel.FR", "Wheel.RL", "Wheel.RR" (front +x, left -z), which turn about z.
void MakeCar(const std::vector<ClipUse>& clips, const std::filesystem::path& file);

// How far along x the car has rolled `time` seconds into its play clip: to and fro, back home at
// the end. Tuvik's hand follows it.
double CarRoll(double time, double length);

}  // namespace tuvik::model
