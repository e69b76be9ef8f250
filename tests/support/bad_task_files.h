// Pattern files and problem books that Teacher refuses ("Incorrect
// Ptn-file" / "Incorrect pbl-file."), with the place of each refusal: the
// readers' tests check the place the readers record, the tests of
// booktool check that it and Teacher refuse every one of them.
#pragma once
#include <vector>

namespace badfiles {

struct BadFile {
    const char* why;
    const char* text;
    int line, column;  // where the reader stops, from 1
};

// Pattern files; each is refused on its own, whatever the book.
inline const std::vector<BadFile> Patterns = {
    {"no blank", "A\nB\n\nnoblank\n", 4, 8},
    {"no count", "A\nB\n\nx \n", 4, 3},
    {"count not a number", "A\nB\n\nx abc\n", 4, 3},
    {"count with a letter", "A\nB\n\nx 5a\n", 4, 3},
    {"negative count", "A\nB\n\nx -1 minus\n", 4, 3},
    {"count of 123 from 1234", "A\nB\n\nx 1234\n", 4, 3},
    {"empty line behind the header", "A\nB\n\nx 1\n\nx 2\n", 5, 1},
    {"empty last line", "A\nB\n\nx 1\n\n", 5, 1},
    {"the line that crosses 64", "A\nB\n\nx 60\ny 4\nz 1\n", 6, 3},
    {"one-line header's line 3", "A B\n 1 a\nnoblank\n", 3, 8},
    {"a star for a count", "A\nB\n\n  * 2 blank first\n", 4, 3},
    {"count behind column 80",
     "A\nB\n\nyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy 5\n", 4, 81},
};

// Books read against a task of two entries of one entry each.
inline const char* const TwoEntries = "A\nB\n\nx 1\nx 1\n";
inline const std::vector<BadFile> Books = {
    {"no Red examples", "0 1\n1 1\nL\n", 1, 1},
    {"21 Blue examples", "1 21\n1 1\nR\n", 1, 3},
    {"21 Red examples", "21 1\n", 1, 1},
    {"header not a number", "a 1\n1 1\nR\n", 1, 1},
    {"header of one number", "1\n", 2, 1},
    {"too few values", "1 1\n1\nR\n1 1\nL\n", 2, 2},
    {"a value that does not convert", "1 1\n1 x\nR\n1 1\nL\n", 2, 3},
    {"the last value does not convert", "1 1\n1 1.5.1\nR\n1 1\nL\n", 2, 3},
    {"other class letter", "1 1\n1 1\nX\n1 1\nL\n", 3, 1},
    {"blank class letter", "1 1\n1 1\n R\n1 1\nL\n", 3, 1},
    {"empty class line", "1 1\n1 1\n\n1 1\nL\n", 3, 1},
    {"the file ends before the class line", "1 1\n1 1\nR\n1 1", 4, 4},
    {"a second Blue where one was announced", "2 1\n1 1\nL\n1 1\nL\n1 1\nR\n", 5, 1},
    {"a last line of blanks", "1 1\n1 1\nR\n1 1\nL\n   \n", 6, 1},
    {"the second page ends early", "1 1\n1 1\nR\n1 1\nL\n1 1\n1 1\nR\n", 9, 1},
    {"empty lines alone", "\n\n\n", 4, 1},
    {"a value beyond the 6-byte range", "1 1\n1 1e39\nR\n1 1\nL\n", 2, 3},
    {"line ends of DOS", "1 1\r\n0.5 1\r\nR\r\n\r\n2\r\nL\r\n", 5, 2},
};

}  // namespace badfiles
