// Pattern-file and book text holds code page 866; users' files and
// terminals hold UTF-8.
#pragma once
#include <string>

namespace booktool {

// Characters code page 866 lacks become "?".
std::string ToCp866(const std::string& utf8);
std::string ToUtf8(const std::string& cp866);

// What Teacher's screen shows of a class name: its first 10 characters of
// code page 866 (characters the code page lacks as "?"), as UTF-8.
std::string ShownName(const std::string& utf8);

}  // namespace booktool
