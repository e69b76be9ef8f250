// Where and why the pattern-file reader or the problem-book reader last
// refused a file. The readers show their own messages as always; this
// record only adds the place and the reason, for tools that tell a user
// what to mend (booktool check). Teacher never reads it.
#pragma once
#include <string>
#include <utility>

namespace text {

struct ReadFault {
    int Line = 0;      // from 1; 0: nothing recorded
    int Column = 0;    // character column, from 1
    std::string What;  // what was wrong and what was expected
};

inline ReadFault LastFault;

inline void RecordFault(int line, int column, std::string what) {
    LastFault.Line = line;
    LastFault.Column = column;
    LastFault.What = std::move(what);
}

inline void ClearFault() { LastFault = ReadFault{}; }

}  // namespace text
