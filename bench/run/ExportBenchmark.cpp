// Whole-export benchmark: configuration, reading, sheet building and saving,
// against two floors measured in the same run: pugixml load plus zlib level 1
// on one thread over the sheets' XML as our writer rendered it (the floor the
// targets are set against), and pugixml load plus a constant-memory
// libxlsxwriter write of the same finished sheet (reported beside it). Each
// input is measured in a child process of its own so that every peak
// resident memory is that input's alone; the processors a child may use are
// set the way taskset sets them. The reading target compares the reading with
// a plain pugixml load that is, like the reading, the first work of a fresh
// process (a child of its own): the floors' loads run after the engine, in
// memory it has already touched, and skip the page faults a fresh process
// pays. The reading is measured once more in such memory, beside them.
//
//     bench_export [--space STRUCTURE] [--object Part] [--repeat N] [--processors N]
//                  [--two-processors DIR]... [--legacy-save DIR] [--library-floor-items N]
//                  [--callgrind DIR] [--no-targets] DIR...
//
// DIR...: the main inputs, on the first N processors (--processors; all by
// default). --two-processors DIR: that input once more on CPUs 0 and 1.
// --legacy-save DIR: an input small enough for a legacy .xls save, saved both
// ways. --library-floor-items N: the libxlsxwriter floor only for inputs of
// at most N items (it is slow on large ones; 0, the default, for all).
// --callgrind DIR: instruction counts of the engine and of both floors on
// DIR under callgrind. --no-targets: figures only (the targets are set for
// item structures of 20,000 and 100,000 items).
//
// With --repeat N every input is measured N times, in rounds over all inputs,
// and the fastest export and the fastest floor of each input count: on a
// shared machine the slow runs are the ones other work got in the way of, and
// rounds spread a busy spell over all sizes instead of one.
// Each DIR holds export.xml and config.xml (bench/generator); the workbooks
// are written into DIR. All figures end in one table, then the targets with
// their verdicts. Exit status: 0 every measured target met, 1 a target missed
// (each is named), 2 the benchmark itself could not run.
#include "BenchReport.hpp"
#include "ExportRun.hpp"
#include "FloorExport.hpp"
#include "Measurement.hpp"
#include "TargetList.hpp"
#include "ZlibFloor.hpp"

#include "BookModel.hpp"
#include "Workbook.hpp"
#include "XlsSerializer.hpp"

#include <pugixml.hpp>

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
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using sheetforge::bench::ExportInput;
using sheetforge::bench::ExportRun;
using sheetforge::bench::Figures;
using sheetforge::bench::FloorExport;
using sheetforge::bench::InstructionCounts;
using sheetforge::bench::Measurement;
using sheetforge::bench::PeakResidentKb;
using sheetforge::bench::ZlibFloor;
using Clock = std::chrono::steady_clock;

struct Options {
    std::string spaceType = "STRUCTURE";
    std::string objectType = "Part";
    int repeat = 1;
    bool targets = true;
    int processors = 0;          // 0: every processor this process may use
    long libraryFloorItems = 0;  // 0: every size
    std::vector<std::string> twoProcessorDirs;
    std::string legacySaveDir;
    std::string callgrindDir;
    std::vector<std::string> dirs;
    // child mode
    std::string measureDir;
    std::string loadDir;  // the pugixml load alone, in a process of its own
    bool xls = false;
    bool countCells = true;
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
        else if (arg == "--repeat")
            options.repeat = std::max(1, std::atoi(value().c_str()));
        else if (arg == "--no-targets")
            options.targets = false;
        else if (arg == "--processors")
            options.processors = std::max(0, std::atoi(value().c_str()));
        else if (arg == "--library-floor-items")
            options.libraryFloorItems = std::max(0L, std::atol(value().c_str()));
        else if (arg == "--two-processors")
            options.twoProcessorDirs.push_back(value());
        else if (arg == "--legacy-save")
            options.legacySaveDir = value();
        else if (arg == "--callgrind")
            options.callgrindDir = value();
        else if (arg == "--measure")
            options.measureDir = value();
        else if (arg == "--measure-load")
            options.loadDir = value();
        else if (arg == "--xls")
            options.xls = true;
        else if (arg == "--no-cells")
            options.countCells = false;
        else if (arg.rfind("--", 0) == 0)
            throw std::runtime_error("unknown option " + arg);
        else
            options.dirs.push_back(arg);
    }
    return options;
}

std::vector<int> AllowedCpus() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
    }
    return cpus;
}

// "CPUs 0-6", "CPUs 0,1"
std::string CpuText(const std::vector<int>& cpus) {
    if (cpus.empty()) return "no CPUs";
    std::string text = cpus.size() == 1 ? "CPU " : "CPUs ";
    for (std::size_t i = 0; i < cpus.size();) {
        std::size_t last = i;
        while (last + 1 < cpus.size() && cpus[last + 1] == cpus[last] + 1) ++last;
        if (i > 0) text += ",";
        text += std::to_string(cpus[i]);
        if (last > i) text += (last == i + 1 ? "," : "-") + std::to_string(cpus[last]);
        i = last + 1;
    }
    return text;
}

// What taskset -c 0-(n-1) would give: the lowest n of the allowed processors.
std::vector<int> FirstCpus(const std::vector<int>& allowed, std::size_t n) {
    if (n == 0 || n >= allowed.size()) return allowed;
    return {allowed.begin(), allowed.begin() + static_cast<std::ptrdiff_t>(n)};
}

// Children inherit the processors of the thread that starts them.
void UseCpus(const std::vector<int>& cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : cpus) CPU_SET(cpu, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) throw std::runtime_error("cannot use " + CpuText(cpus));
}

long CountLines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    long lines = 0;
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        lines += std::count(buffer, buffer + in.gcount(), '\n');
    }
    return lines;
}

std::string XlsSave(const ExportRun& run, const fs::path& dir, Figures& out) {
    const auto& book = run.Book()->Model();
    if (std::string why = sheetforge::xl::XlsDoesNotFit(book); !why.empty()) return "does not fit: " + why;
    const Clock::time_point start = Clock::now();
    sheetforge::xl::SaveXlsWorkbook(book, (dir / "bench.xls").string());
    out["xls_save"] = std::to_string(std::chrono::duration<double>(Clock::now() - start).count());
    return "";
}

void PutRun(const sheetforge::bench::PhaseTimes& times, Figures& out) {
    out["items"] = std::to_string(times.items);
    out["configuration"] = std::to_string(times.configuration);
    out["reading"] = std::to_string(times.reading);
    out["building"] = std::to_string(times.building);
    out["saving"] = std::to_string(times.saving);
    out["total"] = std::to_string(times.Total());
    out["peak_kb"] = std::to_string(PeakResidentKb());
    out["peak_reading_kb"] = std::to_string(times.peakAfterReading);
    out["peak_building_kb"] = std::to_string(times.peakAfterBuilding);
    out["peak_saving_kb"] = std::to_string(times.peakAfterSaving);
}

// The same workbook built once more and kept, for the libxlsxwriter floor's
// copy of the sheet and the legacy save; the floor itself runs later.
std::unique_ptr<FloorExport> KeptSheet(const Options& options, const ExportInput& input, const fs::path& dir,
                                       long items, Figures& out) {
    const bool floorWanted = options.libraryFloorItems == 0 || items <= options.libraryFloorItems;
    if (!floorWanted) {
        out["floor_note"] = "not measured above " + std::to_string(options.libraryFloorItems) + " items (slow there)";
    }
    if (!floorWanted && !options.xls) return nullptr;
    ExportRun again(input);
    again.Keep((dir / "again.xlsx").string());
    const sheetforge::xl::SheetModel* sheet = again.Sheet();
    if (!sheet) return nullptr;
    if (options.xls) {
        const std::string note = XlsSave(again, dir, out);
        if (!note.empty()) out["xls_note"] = note;
    }
    std::unique_ptr<FloorExport> floor;
    if (floorWanted) {
        if (again.Book()->Model().sheets.size() > 1) out["floor_note"] = "the first sheet only";
        floor = std::make_unique<FloorExport>(*sheet);
    }
    again.Release();
    fs::remove(dir / "again.xlsx");
    return floor;
}

void PutZlibFloor(const ExportInput& input, const fs::path& workbook, Figures& out) {
    const ZlibFloor zlibFloor(workbook.string());
    const sheetforge::bench::ZlibFloorTimes times = zlibFloor.Run(input.exportPath);
    if (!times.done) throw std::runtime_error("the zlib floor failed on " + workbook.string());
    out["zlib_floor_loading"] = std::to_string(times.loading);
    out["zlib_floor_deflate"] = std::to_string(times.deflate);
    out["zlib_floor"] = std::to_string(times.Total());
    out["zlib_floor_bytes"] = std::to_string(times.compressedBytes);
    out["sheet_xml_bytes"] = std::to_string(zlibFloor.SheetXmlBytes());
    out["pugixml_load"] = std::to_string(times.loading);
}

// The reading once more, after the floors: memory already touched, as the
// floors' own loads find it.
void PutWarmReading(const ExportInput& input, const fs::path& dir, Figures& out) {
    ExportRun again(input);
    const sheetforge::bench::PhaseTimes times = again.ReadOnly((dir / "again.xlsx").string());
    if (times.failedPhase.empty()) out["warm_reading"] = std::to_string(times.reading);
}

void PutLibraryFloor(const FloorExport& floor, const ExportInput& input, const fs::path& dir, Figures& out) {
    const sheetforge::bench::FloorTimes times = floor.Run(input.exportPath, (dir / "floor.xlsx").string());
    if (!times.written) throw std::runtime_error("the floor could not write " + (dir / "floor.xlsx").string());
    out["floor_loading"] = std::to_string(times.loading);
    out["floor_writing"] = std::to_string(times.writing);
    out["floor"] = std::to_string(times.Total());
    out["floor_names_refused"] = std::to_string(times.namesRefused);
    out["floor_bytes"] = std::to_string(fs::file_size(dir / "floor.xlsx"));
    if (times.loading < std::atof(out["pugixml_load"].c_str())) out["pugixml_load"] = std::to_string(times.loading);
}

// Child mode: one input, printed as "key value" lines. An export that
// reports failure is printed and measured as far as it got.
int Measure(const Options& options) {
    const fs::path dir = options.measureDir;
    const ExportInput input{(dir / "export.xml").string(), (dir / "config.xml").string(), options.spaceType,
                            options.objectType};
    const fs::path workbook = dir / "bench.xlsx";
    Figures out;
    // Nothing of an earlier round may pass for this run's.
    fs::remove(workbook);
    fs::remove(dir / "ExportExcel.log");
    sheetforge::bench::PhaseTimes times;
    {
        ExportRun run(input);
        ExportRun::BuiltObserver countCells;
        if (options.countCells) {
            countCells = [&out](const sheetforge::xl::BookModel& book) {
                out["cells"] = std::to_string(sheetforge::bench::NonEmptyCells(book));
                out["sheets"] = std::to_string(book.sheets.size());
                long rows = 0, names = 0, links = 0;
                for (const auto& sheet : book.sheets) {
                    rows += sheet->LastRow();
                    names += static_cast<long>(sheet->Names().size());
                    links += static_cast<long>(sheet->Hyperlinks().size());
                }
                out["rows"] = std::to_string(rows);
                out["names"] = std::to_string(names);
                out["links"] = std::to_string(links);
            };
        }
        times = run.Run(workbook.string(), ExportRun::kSave, countCells);
    }
    // The engine is done: what the floors' preparation adds no longer counts.
    PutRun(times, out);
    out["processors"] = std::to_string(AllowedCpus().size());
    out["input_bytes"] = std::to_string(fs::file_size(input.exportPath));
    out["log_lines"] = std::to_string(CountLines(dir / "ExportExcel.log"));
    if (!times.built) {
        out["failed"] =
            "the export reported failure in " + times.failedPhase + " (see " + (dir / "ExportExcel.log").string() + ")";
        std::fprintf(stderr, "bench_export: %s: %s\n", dir.c_str(), out["failed"].c_str());
    }
    if (fs::exists(workbook)) {
        out["xlsx_bytes"] = std::to_string(fs::file_size(workbook));
        const std::unique_ptr<FloorExport> floor = KeptSheet(options, input, dir, times.items, out);
        PutZlibFloor(input, workbook, out);
        if (floor) PutLibraryFloor(*floor, input, dir, out);
        PutWarmReading(input, dir, out);
    }
    for (const auto& [key, value] : out) std::printf("%s %s\n", key.c_str(), value.c_str());
    return 0;
}

// Child mode: the plain pugixml load of the export as the first work of a
// fresh process, as the engine's reading is measured.
int MeasureLoad(const Options& options) {
    const std::string exportPath = (fs::path(options.loadDir) / "export.xml").string();
    const Clock::time_point start = Clock::now();
    {
        pugi::xml_document doc;
        if (!doc.load_file(exportPath.c_str())) throw std::runtime_error("pugixml cannot load " + exportPath);
    }
    std::printf("fresh_load %f\n", std::chrono::duration<double>(Clock::now() - start).count());
    return 0;
}

struct ChildResult {
    std::string output;
    std::string failure;  // "" when the child exited 0
};

// Runs argv and collects its standard output; its standard error passes through.
ChildResult RunChild(const std::vector<std::string>& args) {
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
    ChildResult result;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        result.output.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        result.failure = "the measurement was ended by signal " + std::to_string(WTERMSIG(status));
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        result.failure = "the measurement exited with status " + std::to_string(WEXITSTATUS(status));
    return result;
}

std::vector<std::string> ChildArgs(const Options& options, const std::string& dir, bool xls) {
    // This very program, even when a rebuild has replaced its file meanwhile.
    std::vector<std::string> args{"/proc/self/exe",
                                  "--measure",
                                  dir,
                                  "--space",
                                  options.spaceType,
                                  "--object",
                                  options.objectType,
                                  "--library-floor-items",
                                  std::to_string(options.libraryFloorItems)};
    if (xls) args.push_back("--xls");
    return args;
}

std::vector<std::string> LoadChildArgs(const Options& options, const std::string& dir) {
    return {"/proc/self/exe", "--measure-load", dir, "--space", options.spaceType, "--object", options.objectType};
}

double CallgrindTotal(const fs::path& outFile) {
    std::ifstream out(outFile);
    std::string line, summary;
    while (std::getline(out, line)) {
        if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0) summary = line.substr(line.find(':') + 1);
    }
    return std::atof(summary.c_str());
}

// Instructions of the engine's run and of each floor, each collected alone.
InstructionCounts Callgrind(const Options& options) {
    InstructionCounts counts;
    if (std::system("valgrind --version >/dev/null 2>&1") != 0) {
        std::printf("valgrind is not installed: no instruction counts\n");
        return counts;
    }
    const fs::path outFile = fs::path(options.callgrindDir) / "callgrind.out";
    std::printf("counting instructions on %s under callgrind\n", options.callgrindDir.c_str());
    std::fflush(stdout);
    // The save compresses on worker threads: their work counts too.
    const std::vector<std::string> engine{"*ExportRun::Run*", "*ParallelDeflate::Work*"};
    const std::vector<std::string> libraryFloor{"*FloorExport::Run*"};
    const std::vector<std::string> zlibFloor{"*ZlibFloor::Run*"};
    Options child = options;
    child.libraryFloorItems = 0;
    for (const auto& [functions, total] :
         {std::pair{&engine, &counts.engine}, std::pair{&libraryFloor, &counts.libraryFloor},
          std::pair{&zlibFloor, &counts.zlibFloor}}) {
        std::vector<std::string> args{"valgrind", "--tool=callgrind", "--quiet",
                                      "--callgrind-out-file=" + outFile.string()};
        for (const std::string& function : *functions) args.push_back("--toggle-collect=" + function);
        const std::size_t program = args.size();
        for (const std::string& arg : ChildArgs(child, options.callgrindDir, false)) args.push_back(arg);
        args[program] = fs::read_symlink("/proc/self/exe").string();  // valgrind needs the real program
        // Counting the cells would run inside the collected call.
        args.push_back("--no-cells");
        const ChildResult result = RunChild(args);
        if (!result.failure.empty()) {
            std::printf("callgrind: %s\n", result.failure.c_str());
            return counts;
        }
        *total = CallgrindTotal(outFile);
        counts.items =
            static_cast<long>(sheetforge::bench::Number(sheetforge::bench::ParseFigures(result.output), "items"));
    }
    fs::remove(outFile);
    counts.measured = counts.engine > 0 && counts.zlibFloor > 0;
    return counts;
}

std::vector<Measurement> Planned(const Options& options, const std::string& mainCpus, const std::string& twoCpus) {
    std::vector<Measurement> measurements;
    for (const std::string& dir : options.dirs) measurements.push_back({dir, mainCpus, Measurement::Role::Main, {}});
    for (const std::string& dir : options.twoProcessorDirs)
        measurements.push_back({dir, twoCpus, Measurement::Role::TwoProcessors, {}});
    if (!options.legacySaveDir.empty())
        measurements.push_back({options.legacySaveDir, mainCpus, Measurement::Role::LegacySave, {}});
    return measurements;
}

void PutFreshLoad(const Options& options, const std::string& dir, Figures& figures) {
    const ChildResult result = RunChild(LoadChildArgs(options, dir));
    if (!result.failure.empty()) throw std::runtime_error("the pugixml load of " + dir + ": " + result.failure);
    figures["fresh_load"] = sheetforge::bench::ParseFigures(result.output)["fresh_load"];
}

// Every input, round after round, each on its own processors.
void MeasureRounds(const Options& options, std::vector<Measurement>& measurements, const std::vector<int>& mainCpus,
                   const std::vector<int>& twoCpus) {
    for (int round = 0; round < options.repeat; ++round) {
        for (Measurement& m : measurements) {
            UseCpus(m.role == Measurement::Role::TwoProcessors ? twoCpus : mainCpus);
            const ChildResult result = RunChild(ChildArgs(options, m.dir, m.role == Measurement::Role::LegacySave));
            Figures figures = sheetforge::bench::ParseFigures(result.output);
            if (!result.failure.empty()) {
                figures["failed"] = result.failure;
                std::fprintf(stderr, "bench_export: %s: %s\n", m.dir.c_str(), result.failure.c_str());
            }
            if (m.role != Measurement::Role::LegacySave) PutFreshLoad(options, m.dir, figures);
            m.figures = round == 0 ? figures : sheetforge::bench::Fastest(m.figures, figures);
        }
    }
    UseCpus(mainCpus);
}

int Compare(const Options& options) {
    const std::vector<int> allowed = AllowedCpus();
    const std::vector<int> mainCpus = FirstCpus(allowed, static_cast<std::size_t>(options.processors));
    std::vector<int> twoCpus{0, 1};
    if (std::find(allowed.begin(), allowed.end(), 1) == allowed.end() ||
        std::find(allowed.begin(), allowed.end(), 0) == allowed.end())
        twoCpus = FirstCpus(allowed, 2);
    std::printf("machine: %u processors, %zu of them allowed; main measurement on %zu (%s)",
                std::thread::hardware_concurrency(), allowed.size(), mainCpus.size(), CpuText(mainCpus).c_str());
    if (!options.twoProcessorDirs.empty()) std::printf(", the 2-proc rows on %s", CpuText(twoCpus).c_str());
    std::printf("; each input in a child process of its own");
    if (options.repeat > 1) std::printf("; best of %d rounds over all inputs", options.repeat);
    std::printf("\n");
    std::fflush(stdout);
    std::vector<Measurement> measurements = Planned(options, CpuText(mainCpus), CpuText(twoCpus));
    MeasureRounds(options, measurements, mainCpus, twoCpus);
    InstructionCounts counts;
    if (!options.callgrindDir.empty()) counts = Callgrind(options);

    sheetforge::bench::PrintDetails(measurements);
    sheetforge::bench::PrintTable(measurements);
    if (options.libraryFloorItems > 0)
        std::printf("libxlsxwriter floor measured only up to %ld items (--library-floor-items; 0 for every size)\n",
                    options.libraryFloorItems);
    sheetforge::bench::PrintInstructions(counts);
    if (!options.targets) return 0;
    sheetforge::bench::TargetList targets;
    sheetforge::bench::AddTargets(measurements, counts, targets);
    targets.Print();
    return targets.Missed().empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Options options = ParseOptions(argc, argv);
        if (!options.measureDir.empty()) return Measure(options);
        if (!options.loadDir.empty()) return MeasureLoad(options);
        if (options.dirs.empty() && options.twoProcessorDirs.empty() && options.legacySaveDir.empty()) {
            if (!options.callgrindDir.empty()) {
                sheetforge::bench::PrintInstructions(Callgrind(options));
                return 0;
            }
            std::fprintf(stderr,
                         "usage: bench_export [--space S] [--object O] [--repeat N] [--processors N] "
                         "[--two-processors DIR]... [--legacy-save DIR] [--library-floor-items N] "
                         "[--callgrind DIR] [--no-targets] DIR...\n");
            return 2;
        }
        return Compare(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_export: %s\n", e.what());
        return 2;
    }
}
