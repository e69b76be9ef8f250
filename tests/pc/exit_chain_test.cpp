// The chain of termination handlers that every end of a program runs:
// handlers that carry the state of the program that installed them, each
// run once, the chain run to its end also when a handler calls Halt.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "pc/program.h"

namespace {

// Every handler that runs adds its name; the end of the run says the list.
std::string ran;

void sayWhatRan(int status) {
    std::fprintf(stderr, "ran [%s], status %d\n", ran.c_str(), status);
    std::fflush(stderr);
}

// A program that owns its state as a local value and installs a handler
// bound to it, keeping the previous one, as the programs do.
struct Program {
    std::string name;
    int saves = 0;
    pc::ExitHandler saved;

    void Install() {
        saved = pc::ExitProc;
        pc::ExitProc = [this] { Finish(); };
    }
    void Finish() {
        ran += name + ":" + std::to_string(saves) + " ";
        pc::ExitProc = saved;
    }
};

// Two programs, one inside the other; the handler sees the state as it is
// at the end.
[[noreturn]] void EndTwoPrograms() {
    pc::SetEndHook(sayWhatRan);
    Program outer{"outer", 0, {}};
    Program inner{"inner", 0, {}};
    outer.Install();
    inner.Install();
    outer.saves = 2;
    inner.saves = 5;
    pc::Halt(4);
}

TEST(ExitChainDeath, HandlersBoundToTheirProgramsRunOnceEachInTurn) {
    EXPECT_EXIT(EndTwoPrograms(), ::testing::ExitedWithCode(4), "^ran \\[inner:5 outer:2 \\], status 4\n$");
}

TEST(ExitChainDeath, AHandlerThatDoesNotPutTheChainBackEndsIt) {
    EXPECT_EXIT(
        {
            pc::SetEndHook(sayWhatRan);
            pc::ExitProc = [] { ran += "first "; };
            pc::ExitProc = [] { ran += "second "; };  // replaces the first without keeping it
            pc::Halt(0);
        },
        ::testing::ExitedWithCode(0), "^ran \\[second \\], status 0\n$");
}

// A handler that ends the program itself, as the programs' Finish does:
// its code holds, and the handlers before it still run. It keeps what it
// captured after its installer let go of it.
[[noreturn]] void EndThroughAHandlerThatHalts() {
    pc::SetEndHook(sayWhatRan);
    Program first{"first", 1, {}};
    first.Install();
    auto own = std::make_shared<std::string>("own");
    pc::ExitHandler before = pc::ExitProc;
    pc::ExitProc = [own, before] {
        ran += *own + " ";
        pc::ExitProc = before;
        pc::Halt(6);
    };
    own.reset();
    pc::Halt(2);
}

TEST(ExitChainDeath, AHandlerThatHaltsGoesOnWithTheChain) {
    EXPECT_EXIT(EndThroughAHandlerThatHalts(), ::testing::ExitedWithCode(6), "^ran \\[own first:1 \\], status 6\n$");
}

}  // namespace
