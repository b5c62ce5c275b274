// Whole-export benchmark: configuration, reading, sheet building and saving,
// against two floors measured in the same run: the old one (pugixml load plus
// a constant-memory libxlsxwriter write of the same finished sheet) and the
// new one (pugixml load plus zlib level 1 on one thread over the sheet's XML
// as our writer rendered it). Each input is measured in a child process of
// its own so that every peak resident memory is that input's alone.
//
//     bench_export [--space STRUCTURE] [--object Part] [--xls] [--repeat N] DIR...
//     bench_export --callgrind DIR      instruction counts under callgrind
//     bench_export --no-targets DIR...  figures only: the targets are for the 20,000-item export
//     taskset -c 0,1 bench_export --two-threads DIR   the run on two processors, with its target
//
// With --repeat N every input is measured N times, in rounds over all inputs,
// and the fastest export and the fastest floor of each input count: on a
// shared machine the slow runs are the ones other work got in the way of, and
// rounds spread a busy spell over all sizes instead of one.
// Each DIR holds export.xml and config.xml (bench/generator); the workbooks
// are written into DIR. Inputs are best given smallest first: the growth
// figure compares the last with the first. Exit status: 0 every target met,
// 1 a target missed, 2 a measurement failed.
#include "ExportRun.hpp"
#include "FloorExport.hpp"
#include "ZlibFloor.hpp"

#include "SheetModel.hpp"
#include "Workbook.hpp"
#include "XlsSerializer.hpp"

#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using sheetforge::bench::ExportInput;
using sheetforge::bench::ExportRun;
using sheetforge::bench::FloorExport;
using sheetforge::bench::PeakResidentKb;
using sheetforge::bench::ZlibFloor;
using Clock = std::chrono::steady_clock;

// The targets at the largest input, against the libxlsxwriter floor.
constexpr double kMaxFloorRatio = 0.3;
constexpr double kMaxTwoThreadFloorRatio = 0.6;
constexpr double kMaxFileRatio = 1.15;  // our workbook against libxlsxwriter's
constexpr double kMaxGrowthPerTenfold = 10.5;
constexpr double kMaxPeakMegabytes = 250.0;
constexpr double kMaxPeakPerInput = 12.0;

struct Options {
    std::string spaceType = "STRUCTURE";
    std::string objectType = "Part";
    bool xls = false;
    int repeat = 1;
    bool targets = true;
    bool twoThreadsFlag = false;
    std::string callgrindDir;
    std::string measureDir;  // child mode
    std::vector<std::string> dirs;
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--space")
            options.spaceType = value();
        else if (arg == "--object")
            options.objectType = value();
        else if (arg == "--xls")
            options.xls = true;
        else if (arg == "--no-targets")
            options.targets = false;
        else if (arg == "--two-threads")
            options.twoThreadsFlag = true;
        else if (arg == "--repeat")
            options.repeat = std::max(1, std::atoi(value().c_str()));
        else if (arg == "--callgrind")
            options.callgrindDir = value();
        else if (arg == "--measure")
            options.measureDir = value();
        else if (arg.rfind("--", 0) == 0)
            throw std::runtime_error("unknown option " + arg);
        else
            options.dirs.push_back(arg);
    }
    return options;
}

std::string XlsSave(const ExportRun& run, const fs::path& dir, std::map<std::string, std::string>& out) {
    const auto& book = run.Book()->Model();
    if (std::string why = sheetforge::xl::XlsDoesNotFit(book); !why.empty()) return "does not fit: " + why;
    const Clock::time_point start = Clock::now();
    sheetforge::xl::SaveXlsWorkbook(book, (dir / "bench.xls").string());
    out["xls_save"] = std::to_string(std::chrono::duration<double>(Clock::now() - start).count());
    return "";
}

// Child mode: one input, printed as "key value" lines.
int Measure(const Options& options) {
    const fs::path dir = options.measureDir;
    const ExportInput input{(dir / "export.xml").string(), (dir / "config.xml").string(), options.spaceType,
                            options.objectType};
    std::map<std::string, std::string> out;
    sheetforge::bench::PhaseTimes times;
    {
        ExportRun run(input);
        times = run.Run((dir / "bench.xlsx").string(), ExportRun::kSave);
        if (!times.built) {
            std::fprintf(stderr, "the export of %s failed (see %s)\n", dir.c_str(), (dir / "ExportExcel.log").c_str());
            return 2;
        }
    }
    // The engine is done: what the floor's preparation adds no longer counts.
    out["peak_kb"] = std::to_string(PeakResidentKb());
    out["peak_reading_kb"] = std::to_string(times.peakAfterReading);
    out["peak_building_kb"] = std::to_string(times.peakAfterBuilding);
    out["peak_saving_kb"] = std::to_string(times.peakAfterSaving);

    // The same sheet once more, kept this time, for the floor and the legacy save.
    ExportRun again(input);
    again.Run((dir / "again.xlsx").string(), ExportRun::kKeepWorkbook);
    const sheetforge::xl::SheetModel* sheet = again.Sheet();
    if (!sheet) return 2;
    long cells = 0;
    for (long row = 1; row <= sheet->LastRow(); ++row) {
        sheet->ForEachCell(row, [&](long, const auto& value, const auto&) {
            cells += value.kind != sheetforge::xl::CellValue::Kind::Empty;
        });
    }
    out["rows"] = std::to_string(sheet->LastRow());
    out["cells"] = std::to_string(cells);
    out["names"] = std::to_string(sheet->Names().size());
    out["links"] = std::to_string(sheet->Hyperlinks().size());
    if (options.xls) {
        const std::string note = XlsSave(again, dir, out);
        if (!note.empty()) out["xls_note"] = note;
    }
    const FloorExport floor(*sheet);
    again.Release();
    fs::remove(dir / "again.xlsx");
    const ZlibFloor zlibFloor((dir / "bench.xlsx").string());
    const sheetforge::bench::ZlibFloorTimes zlibTimes = zlibFloor.Run(input.exportPath);
    if (!zlibTimes.done) {
        std::fprintf(stderr, "the zlib floor failed on %s\n", (dir / "bench.xlsx").c_str());
        return 2;
    }
    out["zlib_floor_loading"] = std::to_string(zlibTimes.loading);
    out["zlib_floor_deflate"] = std::to_string(zlibTimes.deflate);
    out["zlib_floor"] = std::to_string(zlibTimes.Total());
    out["zlib_floor_bytes"] = std::to_string(zlibTimes.compressedBytes);
    out["sheet_xml_bytes"] = std::to_string(zlibFloor.SheetXmlBytes());

    const sheetforge::bench::FloorTimes floorTimes = floor.Run(input.exportPath, (dir / "floor.xlsx").string());
    if (!floorTimes.written) {
        std::fprintf(stderr, "the floor could not write %s\n", (dir / "floor.xlsx").c_str());
        return 2;
    }
    out["input_bytes"] = std::to_string(fs::file_size(input.exportPath));
    out["items"] = std::to_string(times.items);
    out["configuration"] = std::to_string(times.configuration);
    out["reading"] = std::to_string(times.reading);
    out["building"] = std::to_string(times.building);
    out["saving"] = std::to_string(times.saving);
    out["total"] = std::to_string(times.Total());
    out["floor_loading"] = std::to_string(floorTimes.loading);
    out["floor_writing"] = std::to_string(floorTimes.writing);
    out["floor"] = std::to_string(floorTimes.Total());
    out["floor_names_refused"] = std::to_string(floorTimes.namesRefused);
    out["xlsx_bytes"] = std::to_string(fs::file_size(dir / "bench.xlsx"));
    out["floor_bytes"] = std::to_string(fs::file_size(dir / "floor.xlsx"));
    for (const auto& [key, value] : out) std::printf("%s %s\n", key.c_str(), value.c_str());
    return 0;
}

// Runs argv, returns its standard output; throws when it fails.
std::string RunChild(const std::vector<std::string>& args) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        throw std::runtime_error("cannot start " + args[0]);
    }
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " failed");
    return output;
}

std::vector<std::string> ChildArgs(const Options& options, const std::string& dir) {
    std::vector<std::string> args{"/proc/self/exe", "--measure",       dir, "--space", options.spaceType,
                                  "--object",       options.objectType};
    if (options.xls) args.push_back("--xls");
    return args;
}

using Figures = std::map<std::string, std::string>;

Figures ParseFigures(const std::string& text) {
    Figures figures;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t blank = line.find(' ');
        if (blank != std::string::npos) figures[line.substr(0, blank)] = line.substr(blank + 1);
    }
    return figures;
}

double Number(const Figures& figures, const std::string& key) {
    const auto found = figures.find(key);
    return found == figures.end() ? 0.0 : std::atof(found->second.c_str());
}

// The faster export's times and the faster floor's times of two runs of one
// input; sizes and memory stay those of the first.
Figures Fastest(Figures best, const Figures& run) {
    if (Number(run, "total") < Number(best, "total")) {
        for (const char* key : {"configuration", "reading", "building", "saving", "total"}) best[key] = run.at(key);
    }
    if (Number(run, "floor") < Number(best, "floor")) {
        for (const char* key : {"floor", "floor_loading", "floor_writing"}) best[key] = run.at(key);
    }
    if (Number(run, "zlib_floor") < Number(best, "zlib_floor")) {
        for (const char* key : {"zlib_floor", "zlib_floor_loading", "zlib_floor_deflate"}) best[key] = run.at(key);
    }
    if (run.count("xls_save") && (!best.count("xls_save") || Number(run, "xls_save") < Number(best, "xls_save"))) {
        best["xls_save"] = run.at("xls_save");
    }
    return best;
}

void PrintFigures(const std::string& dir, const Figures& f) {
    const double inputMb = Number(f, "input_bytes") / 1e6;
    const double peakMb = Number(f, "peak_kb") / 1024.0;
    std::printf("\n%s\n", dir.c_str());
    std::printf("  input %.1f MB, %ld items -> %ld rows, %ld cells, %ld names, %ld links; workbook %.1f MB\n", inputMb,
                static_cast<long>(Number(f, "items")), static_cast<long>(Number(f, "rows")),
                static_cast<long>(Number(f, "cells")), static_cast<long>(Number(f, "names")),
                static_cast<long>(Number(f, "links")), Number(f, "xlsx_bytes") / 1e6);
    std::printf("  configuration %7.3f s   reading %7.3f s   building %7.3f s   saving %7.3f s   total %7.3f s\n",
                Number(f, "configuration"), Number(f, "reading"), Number(f, "building"), Number(f, "saving"),
                Number(f, "total"));
    std::printf("  libxlsxwriter floor %7.3f s (pugixml load %.3f s, constant-memory write %.3f s%s)   total/floor %.2f\n",
                Number(f, "floor"), Number(f, "floor_loading"), Number(f, "floor_writing"),
                Number(f, "floor_names_refused") > 0 ? ", some names refused" : "",
                Number(f, "total") / Number(f, "floor"));
    std::printf("  zlib floor          %7.3f s (pugixml load %.3f s, level 1 on one thread over %.1f MB of sheet XML %.3f s)"
                "   total/floor %.2f\n",
                Number(f, "zlib_floor"), Number(f, "zlib_floor_loading"), Number(f, "sheet_xml_bytes") / 1e6,
                Number(f, "zlib_floor_deflate"), Number(f, "total") / Number(f, "zlib_floor"));
    std::printf("  files: ours %.2f MB, libxlsxwriter's %.2f MB (ours/theirs %.3f), the sheet at zlib level 1 %.2f MB\n",
                Number(f, "xlsx_bytes") / 1e6, Number(f, "floor_bytes") / 1e6,
                Number(f, "xlsx_bytes") / Number(f, "floor_bytes"), Number(f, "zlib_floor_bytes") / 1e6);
    std::printf("  peak resident %.1f MB = %.2fx the input (peak so far after reading %.1f, building %.1f, saving %.1f MB)\n",
                peakMb, peakMb / inputMb, Number(f, "peak_reading_kb") / 1024.0, Number(f, "peak_building_kb") / 1024.0,
                Number(f, "peak_saving_kb") / 1024.0);
    if (f.count("xls_save")) std::printf("  .xls save %7.3f s\n", Number(f, "xls_save"));
    if (f.count("xls_note")) std::printf("  .xls save skipped: %s\n", f.at("xls_note").c_str());
}

// Misses are printed, and counted.
int CheckTargets(const Figures& first, const Figures& last, bool twoThreads) {
    int missed = 0;
    auto verdict = [&missed](bool met) {
        missed += !met;
        return met ? "met" : "MISSED";
    };
    const double floorRatio = Number(last, "total") / Number(last, "floor");
    const double maxRatio = twoThreads ? kMaxTwoThreadFloorRatio : kMaxFloorRatio;
    const double fileRatio = Number(last, "xlsx_bytes") / Number(last, "floor_bytes");
    const double peakMb = Number(last, "peak_kb") / 1024.0;
    const double peakPerInput = peakMb / (Number(last, "input_bytes") / 1e6);
    std::printf("\ntargets at the largest input%s:\n", twoThreads ? ", on two processors" : "");
    std::printf("  total/libxlsxwriter floor %.2f (at most %.1f): %s\n", floorRatio, maxRatio, verdict(floorRatio <= maxRatio));
    std::printf("  workbook/libxlsxwriter's %.3f (at most %.2f): %s\n", fileRatio, kMaxFileRatio,
                verdict(fileRatio <= kMaxFileRatio));
    std::printf("  peak %.1f MB (at most %.0f MB): %s\n", peakMb, kMaxPeakMegabytes, verdict(peakMb <= kMaxPeakMegabytes));
    std::printf("  peak/input %.2f (at most %.0f): %s\n", peakPerInput, kMaxPeakPerInput,
                verdict(peakPerInput <= kMaxPeakPerInput));
    if (&first != &last) {
        const double itemRatio = Number(last, "items") / Number(first, "items");
        const double timeRatio = Number(last, "total") / Number(first, "total");
        const double limit = kMaxGrowthPerTenfold * itemRatio / 10.0;
        std::printf("  time ratio %.2f for %.1fx the items (at most %.1f): %s\n", timeRatio, itemRatio, limit,
                    verdict(timeRatio <= limit));
    }
    return missed;
}

// Instructions of the engine's run and of the floor, each collected alone.
int Callgrind(const Options& options) {
    if (std::system("valgrind --version >/dev/null 2>&1") != 0) {
        std::printf("valgrind is not installed: no instruction counts\n");
        return 2;
    }
    const fs::path outFile = fs::path(options.callgrindDir) / "callgrind.out";
    std::printf("instruction counts for %s (callgrind; stable on a noisy machine)\n", options.callgrindDir.c_str());
    // The engine's save plans its rows on a second thread: its work counts too.
    // The save compresses on worker threads: their work counts too.
    const std::vector<std::string> engine{"*ExportRun::Run*", "*ParallelDeflate::Work*"};
    const std::vector<std::string> floor{"*FloorExport::Run*"};
    const std::vector<std::string> zlibFloor{"*ZlibFloor::Run*"};
    for (const auto& [label, functions] :
         {std::pair{"engine", engine}, std::pair{"floor", floor}, std::pair{"zlib floor", zlibFloor}}) {
        std::vector<std::string> args{"valgrind", "--tool=callgrind", "--quiet",
                                      "--callgrind-out-file=" + outFile.string()};
        for (const std::string& function : functions) args.push_back("--toggle-collect=" + function);
        const std::size_t program = args.size();
        for (const std::string& arg : ChildArgs(options, options.callgrindDir)) args.push_back(arg);
        args[program] = fs::read_symlink("/proc/self/exe").string();  // valgrind needs the real program
        RunChild(args);
        std::ifstream out(outFile);
        std::string line, summary;
        while (std::getline(out, line)) {
            if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0) summary = line.substr(line.find(':') + 1);
        }
        std::printf("  %-10s %15s instructions%s\n", label, summary.c_str(), functions.size() > 1 ? " (all threads)" : "");
    }
    fs::remove(outFile);
    return 0;
}

// Processors this process may run on (taskset narrows them).
int AllowedProcessors() {
    cpu_set_t allowed;
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
}

int Compare(const Options& options) {
    if (options.twoThreadsFlag && AllowedProcessors() != 2) {
        std::fprintf(stderr, "--two-threads: run under taskset -c 0,1 (this process may use %d processors)\n",
                     AllowedProcessors());
        return 2;
    }
    std::printf("machine: %u cores, %d of them for this run; each input in a child process of its own",
                std::thread::hardware_concurrency(), AllowedProcessors());
    if (options.repeat > 1) std::printf("; best of %d rounds over all inputs", options.repeat);
    std::printf("\n");
    std::vector<Figures> results(options.dirs.size());
    for (int round = 0; round < options.repeat; ++round) {
        for (std::size_t i = 0; i < options.dirs.size(); ++i) {
            const Figures figures = ParseFigures(RunChild(ChildArgs(options, options.dirs[i])));
            results[i] = round == 0 ? figures : Fastest(results[i], figures);
        }
    }
    for (std::size_t i = 0; i < options.dirs.size(); ++i) PrintFigures(options.dirs[i], results[i]);
    if (!options.targets) return 0;
    return CheckTargets(results.front(), results.back(), options.twoThreadsFlag) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Options options = ParseOptions(argc, argv);
        if (!options.measureDir.empty()) return Measure(options);
        if (!options.callgrindDir.empty()) return Callgrind(options);
        if (options.dirs.empty()) {
            std::fprintf(stderr, "usage: bench_export [--space S] [--object O] [--xls] [--repeat N] [--no-targets] "
                                 "[--two-threads] DIR...\n"
                                 "       bench_export --callgrind DIR\n");
            return 2;
        }
        return Compare(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_export: %s\n", e.what());
        return 2;
    }
}
