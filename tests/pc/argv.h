// A command line for tests: argv built from words, "probe" as argv[0].
#pragma once
#include <string>
#include <vector>

struct Argv {
    Argv(std::initializer_list<std::string> words) : store{"probe"} {
        store.insert(store.end(), words);
        for (std::string& s : store) ptrs.push_back(s.data());
        ptrs.push_back(nullptr);
    }
    int argc() const { return int(store.size()); }
    char** argv() { return ptrs.data(); }
    std::vector<std::string> store;
    std::vector<char*> ptrs;
};
