// Unit DlServ: the small string routines of the dialog kit - case
// conversion by the code page 866 rules, comparison, padding, trimming and
// repetition. Strings hold at most 255 characters; every routine returns a
// new string and leaves its argument unchanged.
#pragma once
#include <cstdint>
#include <string>

namespace dlserv {

enum CompareType : uint8_t { Less = 0, Equal = 1, Greater = 2 };

// The longest string of the system.
constexpr size_t MaxStr = 255;

// One character upper- or lower-cased: the ASCII letters, the Cyrillic
// capitals $80-$8F with the small letters $A0-$AF, the capitals $90-$9F
// with $E0-$EF. Every other character (also $F0, $F1) has no case.
char Upcase(char c);
char Locase(char c);

std::string StUpcase(const std::string& S);
std::string StLocase(const std::string& S);
// Byte-wise comparison, unsigned; a proper prefix is Less.
CompareType CompString(const std::string& S1, const std::string& S2);
// S followed by copies of Ch up to length Len; S itself when not shorter.
std::string PadCh(const std::string& S, char Ch, uint8_t Len);
std::string Pad(const std::string& S, uint8_t Len);
// S without its leading / trailing characters of code $20 or less.
std::string TrimLead(const std::string& S);
std::string TrimTrail(const std::string& S);
// Len copies of Ch.
std::string CharStr(char Ch, uint8_t Len);

}  // namespace dlserv
