#include "tools/booktool/import/task_text.h"

#include "tools/booktool/codepage.h"
#include "tools/booktool/scaled_values.h"

namespace booktool {

namespace {
constexpr size_t NameLength = 10;  // characters of a class name the reader keeps
constexpr size_t LineLength = 80;  // characters of a pattern line the reader keeps
}  // namespace

std::string PatternText(const std::string& red, const std::string& blue, const std::vector<PatternField>& fields,
                        bool bias) {
    std::string t = ToCp866(red).substr(0, NameLength) + "\n" + ToCp866(blue).substr(0, NameLength) + "\n\n";
    const auto line = [&t](const std::string& mark, const std::string& label) {
        // marker word, blank, count 1, blank, label: the whole line within the reader's 80 characters
        const std::string head = mark + " 1 ";
        t += head + ToCp866(label).substr(0, LineLength - head.size()) + "\n";
    };
    for (const PatternField& f : fields) line(f.holeable ? "*" : "f", f.label);
    if (bias) line("b", BiasLabel);
    return t;
}

std::string BookText(const std::vector<BookExample>& examples, const std::vector<std::vector<size_t>>& pages) {
    std::string t;
    for (const auto& page : pages) {
        size_t n[2] = {0, 0};
        for (size_t i : page) ++n[examples[i].blue];
        if (!t.empty()) t += "\n";
        t += std::to_string(n[0]) + " " + std::to_string(n[1]) + "\n";
        for (size_t i : page) {
            const BookExample& e = examples[i];
            for (size_t k = 0; k < e.values.size(); ++k) {
                if (k) t += ' ';
                t += ValueText(e.values[k]);
            }
            t += e.blue ? "\nL\n" : "\nR\n";
        }
    }
    return t;
}

}  // namespace booktool
