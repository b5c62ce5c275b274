// The one per-thread store: every part the engine keeps per thread is this
// thread's own, a new thread starts with an empty store, and a run's start
// empties the run state (with the traps' run-error text) but keeps the
// host's settings.
#include "RunState.hpp"
#include "ThreadContext.hpp"
#include "Trap.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace sheetforge::test {
namespace {

class ThreadStore : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRunState();
        ThisRun().context.logFile = "/exports/ExportExcel.log";
        ThisHost().outputFile = "/exports/PK1.xlsx";
        SetRunErrorText("Laufzeitfehler: ");
        ThisThread().userDataRoot = "/home/user/Corvane/";
        SetProgressObserver([](std::string_view, int) {});
    }
    void TearDown() override {
        ResetRunState();
        ThisThread().userDataRoot.clear();
        SetProgressObserver({});
    }
};

TEST_F(ThreadStore, ThePartsAreReachedThroughTheStore) {
    EXPECT_EQ(&ThisRun(), &ThisThread().run);
    EXPECT_EQ(&RunLosses(), &ThisThread().run.losses);
    EXPECT_EQ(&ThisHost(), &ThisThread().host);
    EXPECT_EQ(RunErrorText(), "Laufzeitfehler: ");
    EXPECT_TRUE(ThisThread().progress.observer);
}

TEST_F(ThreadStore, ANewThreadStartsWithAnEmptyStore) {
    std::thread([] {
        EXPECT_EQ(ThisRun().context.logFile, "");
        EXPECT_EQ(RunErrorText(), "");
        EXPECT_EQ(ThisHost().outputFile, "");
        EXPECT_EQ(ThisThread().userDataRoot, "");
        EXPECT_FALSE(ThisThread().progress.observer);
        ThisRun().context.logFile = "/other/ExportExcel.log";
    }).join();
    EXPECT_EQ(ThisRun().context.logFile, "/exports/ExportExcel.log");
}

TEST_F(ThreadStore, ARunStartsEmptyAndKeepsTheHostsSettings) {
    RunLosses().cutTexts.entries = 3;
    StartRun();
    EXPECT_EQ(ThisRun().context.logFile, "");
    EXPECT_EQ(RunErrorText(), "");
    EXPECT_EQ(RunLosses().cutTexts.entries, 0);
    EXPECT_EQ(ThisHost().outputFile, "/exports/PK1.xlsx");
    EXPECT_EQ(ThisThread().userDataRoot, "/home/user/Corvane/");
    EXPECT_TRUE(ThisThread().progress.observer);
}

}  // namespace
}  // namespace sheetforge::test
