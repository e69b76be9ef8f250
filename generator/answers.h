// The five answers of Mapsmith's parameter dialog: the text each prompt
// offers and the values it accepts. The dialog and mkmap (the map maker of
// booktool sweep) ask by the same rules.
#pragma once
#include <cstdint>
#include <string>

namespace mapsmith {

// The texts the prompts offer.
inline constexpr char OfferedSize[] = "64", OfferedTime[] = "10", OfferedChar[] = "0.1", OfferedLow[] = "-0.01";
// The text offered for High once Low is accepted: "0.01", or the text
// accepted for Low when Low is above 0.01.
std::string OfferedHigh(float Low, const std::string& LowText);

// The single the header will hold is the value itself.
bool HeaderHolds(float v);

bool SizeAccepted(int16_t v);           // 2 .. MaxSize
bool TimeAccepted(int16_t v);           // 1 .. MaxTime
bool CharAccepted(float v);             // above 0, and held by the header as typed
bool LowAccepted(float v);              // -1 <= Low < 1
bool HighAccepted(float Low, float v);  // Low < High <= 1

}  // namespace mapsmith
