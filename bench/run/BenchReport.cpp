/*
 * Turns the figures gathered for each input into printed text and into pass-or-miss targets.
 * Figures arrive as text under string keys and are converted where they are used, and a key that
 * is absent usually means that step was not run, so optional lines and cells are tested for first.
 * The small ratio helpers serve both the table and the targets, which keeps a printed ratio and
 * its verdict in agreement. The printing functions write to standard output, while AddTargets
 * prints nothing and only fills the list its caller prints afterwards. Nothing here changes the
 * measurements.
 */
#include "BenchReport.hpp"

#include <cstdio>
#include <string>

namespace sheetforge::bench {
namespace {

// The limits of the scale work, for item structures.
constexpr long kMidItems = 20'000;
// Find compares item counts for exact equality with these two sizes, so an input of 100,001 items
// leaves the large targets unmeasured. The growth target's label spells both numbers out and has
// to change with them.
constexpr long kLargeItems = 100'000;
constexpr double kMaxReadingPerLoad = 4.0;        // reading against a plain pugixml load, both first in a fresh process
// The item count grows fivefold, so a strictly linear phase gives 5.0; the limit leaves a tenth on
// top of that.
constexpr double kMaxGrowth = 5.5;                // each phase, time(100,000)/time(20,000)
constexpr double kMaxBuildingNsPerCell = 100.0;   // at 20,000 and 100,000 items
constexpr double kMaxPeakPerInput = 4.0;          // peak resident / export file, at 20,000 and 100,000 items
// At 1.0 the whole export takes as long as one pugixml load plus single-threaded compression of
// the sheet XML.
constexpr double kMaxMidZlibRatio = 1.0;          // 20,000 items, the main processor count
constexpr double kMaxMidTwoProcessorRatio = 1.6;  // 20,000 items, two processors
constexpr double kMaxLargeZlibRatio = 1.2;        // 100,000 items, the main processor count
constexpr double kMaxInstructionRatio = 2.0;      // engine against the zlib floor, under callgrind
constexpr double kMaxFileRatio = 1.15;            // our workbook against libxlsxwriter's

double Megabytes(const Figures& f, const std::string& key) { return Number(f, key) / 1e6; }
// Resident sizes are recorded in units of 1024 bytes, while the report's MB is 10^6 bytes: a
// peak_kb of 500,000 is 512,000,000 bytes and prints as 512 MB.
double PeakBytes(const Figures& f) { return Number(f, "peak_kb") * 1024.0; }
// Seconds to nanoseconds, then per cell: 0.5 s of building over 10,000,000 cells is 50 ns.
double NsPerCell(const Figures& f) { return Number(f, "building") * 1e9 / Number(f, "cells"); }
// Both times come from the first work of a fresh process, so both include the cost of touching new
// memory. WarmReadingPerLoad is the counterpart for memory already touched; mixing the two pairs
// would skew the ratio.
double ReadingPerLoad(const Figures& f) { return Number(f, "reading") / Number(f, "fresh_load"); }
double WarmReadingPerLoad(const Figures& f) { return Number(f, "warm_reading") / Number(f, "pugixml_load"); }
double PeakPerInput(const Figures& f) { return PeakBytes(f) / Number(f, "input_bytes"); }
double ZlibRatio(const Figures& f) { return Number(f, "total") / Number(f, "zlib_floor"); }

std::string Thousands(long value) {
    std::string digits = std::to_string(value);
    // Walks from the right so that earlier insertions do not shift the positions still to come:
    // 1234567 becomes 1234,567 at 4 and then 1,234,567 at 1. The index is signed because a short
    // number starts below zero, and stopping at 0 keeps 100000 from getting a leading comma.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

// The figure, or "-" when the measurement has no such figure.
std::string Cell(bool known, const char* format, double value) {
    // The caller has already computed the value by now, even for a missing figure; this test only
    // keeps a meaningless result out of the table.
    if (!known) return "-";
    char text[32];
    // The format must take exactly one double. Longer text is cut to 31 characters rather than
    // overrunning the buffer.
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Main rows get an empty label, so only the special rows stand out in the table's first column.
const char* RoleText(Measurement::Role role) {
    switch (role) {
    case Measurement::Role::TwoProcessors: return "2-proc";
    case Measurement::Role::LegacySave: return ".xls";
    default: return "";
    }
}

std::string Label(const Figures& f) {
    return Thousands(static_cast<long>(Number(f, "items"))) + " items on " +
           std::to_string(static_cast<int>(Number(f, "processors"))) + " processors";
}

// Returns the first match in list order, so of two inputs with the same role and size only the
// earlier one is judged. The pointer leads into the caller's vector and holds only while that
// vector is unchanged; null means no usable measurement.
const Measurement* Find(const std::vector<Measurement>& measurements, Measurement::Role role, long items) {
    for (const Measurement& m : measurements) {
        // A failed export is passed over because its times cover only part of the work and could
        // meet a limit undeservedly. AddTargets reports the failure itself.
        if (m.role == role && static_cast<long>(Number(m.figures, "items")) == items && !Has(m.figures, "failed"))
            return &m;
    }
    return nullptr;
}

// wanted: the processors the limit is set for, named when the input is missing.
void AddZlibTarget(TargetList& targets, const Measurement* m, long items, const std::string& wanted, double limit) {
    const std::string what = "whole export/zlib floor at " + Thousands(items) + " items on ";
    // A measured target names the processor count the child process recorded, which can differ
    // from the wanted one on a small machine.
    if (m)
        targets.AtMost(what + std::to_string(static_cast<int>(Number(m->figures, "processors"))) + " processors",
                       ZlibRatio(m->figures), limit, "%.2f");
    else
        targets.NotMeasured(what + wanted, "no such input");
}

void AddGrowthTargets(TargetList& targets, const Measurement* mid, const Measurement* large) {
    // Each name is both the figure's key and part of the target's label, so it must match the key
    // under which the time was stored.
    for (const char* phase : {"reading", "building", "saving"}) {
        const std::string what = std::string(phase) + " growth, time(100,000)/time(20,000)";
        // Without both sizes each phase still gets an entry, so the gap shows in the list. With
        // both, 0.20 s growing to 1.05 s gives 5.25, within the limit.
        if (!mid || !large) {
            targets.NotMeasured(what, "needs both sizes");
            continue;
        }
        targets.AtMost(what, Number(large->figures, phase) / Number(mid->figures, phase), kMaxGrowth, "%.2f");
    }
}

void AddPerSizeTargets(TargetList& targets, const Measurement* m, long items) {
    const std::string at = " at " + Thousands(items) + " items";
    if (!m) {
        targets.NotMeasured("building ns per cell" + at, "no such input");
        targets.NotMeasured("peak resident/export file" + at, "no such input");
        return;
    }
    targets.AtMost("building ns per cell" + at, NsPerCell(m->figures), kMaxBuildingNsPerCell, "%.0f");
    targets.AtMost("peak resident/export file" + at, PeakPerInput(m->figures), kMaxPeakPerInput, "%.2f");
}

void AddFileTarget(TargetList& targets, const std::vector<Measurement>& measurements) {
    // Stays null until a main measurement with a library floor and at most one sheet turns up. The
    // strict comparison keeps the earlier of two equally large inputs.
    const Measurement* largest = nullptr;
    for (const Measurement& m : measurements) {
        // The floor writes a book's first sheet only: a book of several sheets is no match for it.
        if (m.role == Measurement::Role::Main && Has(m.figures, "floor_bytes") && Number(m.figures, "sheets") <= 1 &&
            (!largest || Number(m.figures, "items") > Number(largest->figures, "items")))
            largest = &m;
    }
    if (!largest) {
        targets.NotMeasured("workbook/libxlsxwriter's", "no libxlsxwriter floor");
        return;
    }
    // The largest input the floor wrote.
    targets.AtMost(
        "workbook/libxlsxwriter's at " + Thousands(static_cast<long>(Number(largest->figures, "items"))) + " items",
        Number(largest->figures, "xlsx_bytes") / Number(largest->figures, "floor_bytes"), kMaxFileRatio, "%.3f");
}

}  // namespace

void PrintDetails(const std::vector<Measurement>& measurements) {
    for (const Measurement& m : measurements) {
        const Figures& f = m.figures;
        // The at() call would throw on a missing key; the conditional reaches it only once Has has
        // confirmed the failure text.
        std::printf("\n%s on %s%s%s\n", m.dir.c_str(), m.processorText.c_str(), Has(f, "failed") ? ": " : "",
                    Has(f, "failed") ? f.at("failed").c_str() : "");
        std::printf(
            "  %s rows on %ld sheet(s), %s names, %s links; workbook %.2f MB; configuration %.3f s; "
            "%s log lines\n",
            Thousands(static_cast<long>(Number(f, "rows"))).c_str(), static_cast<long>(Number(f, "sheets")),
            Thousands(static_cast<long>(Number(f, "names"))).c_str(),
            Thousands(static_cast<long>(Number(f, "links"))).c_str(), Megabytes(f, "xlsx_bytes"),
            Number(f, "configuration"), Thousands(static_cast<long>(Number(f, "log_lines"))).c_str());
        // These are running peaks, not the use of each phase alone: a phase that needs less than
        // an earlier one leaves the number where it was.
        std::printf("  peak resident so far after reading %.1f, building %.1f, saving %.1f MB\n",
                    Number(f, "peak_reading_kb") * 1024 / 1e6, Number(f, "peak_building_kb") * 1024 / 1e6,
                    Number(f, "peak_saving_kb") * 1024 / 1e6);
        // The warm reading is absent when no workbook was written or when that extra reading
        // failed.
        if (Has(f, "warm_reading") && Has(f, "pugixml_load"))
            std::printf("  in a process whose memory is already touched: reading %.3f s, pugixml load %.3f s (%.2fx)\n",
                        Number(f, "warm_reading"), Number(f, "pugixml_load"), WarmReadingPerLoad(f));
        if (Has(f, "zlib_floor"))
            std::printf(
                "  zlib floor %.3f s (pugixml load %.3f s, level 1 on one thread over %.1f MB of sheet XML %.3f s; "
                "%.2f MB)\n",
                Number(f, "zlib_floor"), Number(f, "zlib_floor_loading"), Megabytes(f, "sheet_xml_bytes"),
                Number(f, "zlib_floor_deflate"), Megabytes(f, "zlib_floor_bytes"));
        if (Has(f, "floor"))
            std::printf("  libxlsxwriter floor %.3f s (pugixml load %.3f s, constant-memory write %.3f s%s; %.2f MB)\n",
                        Number(f, "floor"), Number(f, "floor_loading"), Number(f, "floor_writing"),
                        Number(f, "floor_names_refused") > 0 ? ", some names refused" : "",
                        Megabytes(f, "floor_bytes"));
        // A note can stand beside the floor's figures, when only the first sheet was copied, or in
        // place of them, when the input was above the size limit for this floor.
        if (Has(f, "floor_note")) std::printf("  libxlsxwriter floor: %s\n", f.at("floor_note").c_str());
        if (Has(f, "xls_save"))
            std::printf("  legacy .xls save %.3f s beside the .xlsx saving %.3f s\n", Number(f, "xls_save"),
                        Number(f, "saving"));
        if (Has(f, "xls_note")) std::printf("  legacy .xls save skipped: %s\n", f.at("xls_note").c_str());
    }
}

void PrintTable(const std::vector<Measurement>& measurements) {
    // Header and row formats share the same twenty column widths; a new column needs a change in
    // both formats and in both argument lists.
    std::printf("\n%-7s %7s %5s %8s %9s %8s %8s %8s %8s %7s %6s %7s %7s %6s %7s %6s %7s %5s %6s %9s\n", "", "items",
                "procs", "input MB", "cells", "reading", "building", "saving", "total", "load", "rd/ld", "ns/cell",
                "peak MB", "pk/in", "zlib s", "t/zlib", "lxw s", "t/lxw", "f/lxw", "log lines");
    for (const Measurement& m : measurements) {
        const Figures& f = m.figures;
        // A failed export has a total that stops where it failed, so its ratios to the complete
        // floors are shown as "-".
        const bool done = !Has(f, "failed");
        const bool floor = Has(f, "floor");
        // The temporary strings behind the c_str() calls live until the whole printf statement
        // ends, so the pointers stay valid. Legacy rows have no fresh load and show "-" for load
        // and rd/ld.
        std::printf("%-7s %7s %5d %8.1f %9s %8.3f %8.3f %8.3f %8.3f %7s %6s %7s %7.0f %6.2f %7s %6s %7s %5s %6s %9s\n",
                    RoleText(m.role), Thousands(static_cast<long>(Number(f, "items"))).c_str(),
                    static_cast<int>(Number(f, "processors")), Megabytes(f, "input_bytes"),
                    Thousands(static_cast<long>(Number(f, "cells"))).c_str(), Number(f, "reading"),
                    Number(f, "building"), Number(f, "saving"), Number(f, "total"),
                    Cell(Has(f, "fresh_load"), "%.3f", Number(f, "fresh_load")).c_str(),
                    Cell(Has(f, "fresh_load"), "%.2f", ReadingPerLoad(f)).c_str(),
                    Cell(Number(f, "cells") > 0, "%.0f", NsPerCell(f)).c_str(), PeakBytes(f) / 1e6, PeakPerInput(f),
                    Cell(Has(f, "zlib_floor"), "%.3f", Number(f, "zlib_floor")).c_str(),
                    Cell(done && Has(f, "zlib_floor"), "%.2f", ZlibRatio(f)).c_str(),
                    Cell(floor, "%.3f", Number(f, "floor")).c_str(),
                    Cell(done && floor, "%.2f", Number(f, "total") / Number(f, "floor")).c_str(),
                    Cell(floor, "%.3f", Number(f, "xlsx_bytes") / Number(f, "floor_bytes")).c_str(),
                    Thousands(static_cast<long>(Number(f, "log_lines"))).c_str());
    }
    std::printf(
        "(seconds; MB = 10^6 bytes; load: a plain pugixml load of the export file, the first work of a fresh process "
        "as the reading is;\n rd/ld: reading/load; ns/cell: building per non-empty cell; pk/in: peak resident/export "
        "file; t/zlib, t/lxw: "
        "total/zlib floor, total/libxlsxwriter floor;\n f/lxw: our workbook/libxlsxwriter's; log lines: "
        "ExportExcel.log after the export; 2-proc: on CPUs 0,1; .xls: the legacy save's input)\n");
}

void PrintInstructions(const InstructionCounts& counts) {
    // The flag is set only when the engine and zlib floor counts are both above zero, so the
    // division by the zlib floor has a real divisor. Otherwise nothing is printed here, and
    // AddTargets lists the target as not measured.
    if (!counts.measured) return;
    std::printf(
        "\ninstructions under callgrind, %s items: engine %.0f (every thread), zlib floor %.0f (engine/zlib "
        "floor %.2f), libxlsxwriter floor %.0f (engine/libxlsxwriter floor %.2f)\n",
        Thousands(counts.items).c_str(), counts.engine, counts.zlibFloor, counts.engine / counts.zlibFloor,
        counts.libraryFloor, counts.engine / counts.libraryFloor);
}

// Adds the targets that apply to each input first, then those tied to the two fixed sizes. The
// helpers accept a null measurement and record it as not measured, so a run with other sizes still
// yields a full list.
void AddTargets(const std::vector<Measurement>& measurements, const InstructionCounts& counts, TargetList& targets) {
    bool allDone = true;
    for (const Measurement& m : measurements) {
        if (Has(m.figures, "failed")) {
            // The reason stands in the measurement's details.
            targets.Holds("the export of " + m.dir + " on " + m.processorText + " reports success", false, "failed");
            allDone = false;
        } else if (m.role == Measurement::Role::Main) {
            // Applies to main inputs of whatever size; two-processor and legacy rows get no
            // reading target.
            targets.AtMost("reading/pugixml load at " + Label(m.figures), ReadingPerLoad(m.figures), kMaxReadingPerLoad,
                           "%.2f");
        }
    }
    // One entry stands for all successes, whereas each failure above has its own entry naming the
    // input.
    if (allDone) targets.Holds("every export reports success", true, std::to_string(measurements.size()) + " inputs");

    const Measurement* mid = Find(measurements, Measurement::Role::Main, kMidItems);
    const Measurement* large = Find(measurements, Measurement::Role::Main, kLargeItems);
    AddGrowthTargets(targets, mid, large);
    AddPerSizeTargets(targets, mid, kMidItems);
    AddPerSizeTargets(targets, large, kLargeItems);
    AddZlibTarget(targets, mid, kMidItems, "the main processors", kMaxMidZlibRatio);
    AddZlibTarget(targets, Find(measurements, Measurement::Role::TwoProcessors, kMidItems), kMidItems, "2 processors",
                  kMaxMidTwoProcessorRatio);
    AddZlibTarget(targets, large, kLargeItems, "the main processors", kMaxLargeZlibRatio);
    if (counts.measured)
        targets.AtMost("instructions, engine/zlib floor at " + Thousands(counts.items) + " items (callgrind)",
                       counts.engine / counts.zlibFloor, kMaxInstructionRatio, "%.2f");
    else
        targets.NotMeasured("instructions, engine/zlib floor (callgrind)", "not run, or valgrind missing");
    AddFileTarget(targets, measurements);
}

}  // namespace sheetforge::bench
