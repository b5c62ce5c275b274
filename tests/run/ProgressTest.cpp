// Progress, workbook path and version as a host of libsheetforge.so gets
// them: through the C interface, and by name with an observer object.
#include "RunTestSupport.hpp"

#include "DispatchObject.hpp"
#include "MethodName.hpp"
#include "RuntimeError.hpp"

#include <dlfcn.h>

#include <memory>
#include <thread>
#include <utility>

namespace sheetforge::test {
namespace {

using automation::Variant;
using Report = std::pair<std::string, long>;

// The sample setup string: a STRUCTURE run for Part. Its PACKAGE_ID, PK1, is the name that
// Workbook() expects for the finished file, so the two must change together.
constexpr const char* kSetup =
    "<EXCEL><USER_NAME>jdoe</USER_NAME><PACKAGE_ID>PK1</PACKAGE_ID><PROJECT_ID>PR7</PROJECT_ID>"
    "<SPACE_TYPE>STRUCTURE</SPACE_TYPE><OBJECT_TYPE>Part</OBJECT_TYPE><SETUP_NAME>Std</SETUP_NAME>"
    "<EXPORTED_LINKS><PARTLIST/><REFERENCE_DES/><DOC_DATASET/><MANUFACTURERS/><LOCAL_ALTERNATIVES/>"
    "</EXPORTED_LINKS></EXCEL>";

// The reports of a whole run: the three phases in order, each from 0 to 100
// without going back.
void ExpectWholeRun(const std::vector<Report>& reports) {
    ASSERT_FALSE(reports.empty());
    const std::vector<std::string> phases{"reading", "building", "saving"};
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const auto& [phase, percent] = reports[i];
        // A phase counts as new when it differs from the last one seen, and it must then start at
        // 0. A phase that came back later would be added a second time, and the final comparison
        // with the three names would fail.
        if (seen.empty() || seen.back() != phase) {
            seen.push_back(phase);
            EXPECT_EQ(percent, 0) << phase;
        } else {
            // Here the report before belongs to the same phase, so index i - 1 exists. The check
            // is strict: 40 followed by 40 fails just as 40 followed by 30 does.
            EXPECT_GT(percent, reports[i - 1].second) << phase;
        }
        EXPECT_LE(percent, 100);
        // The size test comes first, because after the last report there is no entry i + 1 to look
        // at.
        const bool lastOfPhase = i + 1 == reports.size() || reports[i + 1].first != phase;
        if (lastOfPhase) {
            EXPECT_EQ(percent, 100) << phase;
        }
    }
    EXPECT_EQ(seen, phases);
}

class Progress : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is written into this folder below APPDATA; the observer test further down reads
        // ExportExcel.log from it.
        fs::create_directories(m_tmp.Path() / "appdata" / "Corvane" / "Addin Modules" / "Bundlery" / "Export");
        setenv("APPDATA", (m_tmp.Path() / "appdata").c_str(), 1);
        // The example is copied because the workbook is written beside the export file; run in
        // place, it would land in the examples folder.
        fs::copy_file(SHEETFORGE_EXAMPLES "/item-structure.xml", m_export);
    }
    std::string Export() const { return m_export.string(); }
    std::string Workbook() const { return (m_tmp.Path() / "PK1.xls").string(); }

    TempFolder m_tmp;
    fs::path m_export = m_tmp.Path() / "item-structure.xml";
};

template <class F>
F Symbol(const char* name) {
    // The library is looked up beside the test program itself, so the working folder has no
    // influence. The handle is static per type F; repeated dlopen calls for the same file yield
    // the same library, which stays loaded. A failed load gives null, which the caller has to
    // check.
    static void* library = dlopen((fs::canonical("/proc/self/exe").parent_path() / "libsheetforge.so.1").c_str(),
                                  RTLD_NOW | RTLD_LOCAL);
    return library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
}

TEST_F(Progress, CInterfaceReportsThePhasesAndNamesTheWorkbook) {
    using Observer = void (*)(void*, const char*, int);
    auto setObserver = Symbol<void (*)(Observer, void*)>("sheetforge_set_progress_observer");
    auto parseMain = Symbol<int (*)(const char*, const char*, const char*, const char*)>("sheetforge_parse_main");
    auto workbookFile = Symbol<const char* (*)()>("sheetforge_workbook_file");
    ASSERT_TRUE(setObserver && parseMain && workbookFile);

    // The run gets a thread of its own and is joined at once, so the locals captured by reference
    // outlive it. An ASSERT inside leaves only the lambda, not the test.
    std::thread([&] {
        std::vector<Report> reports;
        // A lambda without captures converts to the plain function pointer the C interface takes;
        // the list of reports travels through the context pointer instead.
        setObserver([](void* context, const char* phase, int percent) {
            static_cast<std::vector<Report>*>(context)->emplace_back(phase, percent);
        }, &reports);
        ASSERT_EQ(parseMain(Export().c_str(), SHEETFORGE_EXAMPLES "/config.xml", kSetup, ""), 1);
        ExpectWholeRun(reports);
        EXPECT_EQ(workbookFile(), Workbook());
        EXPECT_TRUE(fs::is_regular_file(Workbook()));

        // A second run is reported afresh; without an observer nothing is.
        reports.clear();
        ASSERT_EQ(parseMain(Export().c_str(), SHEETFORGE_EXAMPLES "/config.xml", kSetup, ""), 1);
        ExpectWholeRun(reports);
        setObserver(nullptr, nullptr);
        reports.clear();
        // The failed run returns 0, adds no report now that the observer is gone, and empties the
        // workbook name that the earlier good run had set.
        EXPECT_EQ(parseMain((m_tmp.Str() + "/missing.xml").c_str(), SHEETFORGE_EXAMPLES "/config.xml", kSetup, ""), 0);
        EXPECT_TRUE(reports.empty());
        EXPECT_STREQ(workbookFile(), "");
    }).join();
}

// An observer by name; it raises when asked to.
class RecordingObserver final : public automation::DispatchObject {
public:
    explicit RecordingObserver(bool fails) : m_fails(fails) {}
    Variant Invoke(std::string_view name, std::span<Variant> args) override {
        // The error is raised before anything is recorded. The number for kNotSupported is the 438
        // that the test looks for in the log entry.
        if (!automation::SameMethodName(name, "Progress") || m_fails)
            automation::Raise(automation::kNotSupported, name);
        reports.emplace_back(args[0].AsString(), static_cast<long>(args[1].AsLong()));
        return {};
    }
    std::vector<Report> reports;

private:
    bool m_fails;
};

TEST_F(Progress, ByNameTheObserverObjectHearsTheRunAndAFailingOneIsDropped) {
    std::thread([&] {
        automation::ObjectPtr engine = automation::CreateObject("Sheetforge.iclsExportExcel");
        auto observer = std::make_shared<RecordingObserver>(false);
        // The argument takes a pointer to the base class; the test keeps its own typed pointer to
        // the same object to read the reports afterwards.
        std::vector<Variant> setArgs{Variant(std::shared_ptr<automation::DispatchObject>(observer))};
        engine->Invoke("SetProgressObserver", setArgs);
        std::vector<Variant> args{Variant(Export()), Variant(SHEETFORGE_EXAMPLES "/config.xml"), Variant(kSetup),
                                  Variant("")};
        ASSERT_EQ(engine->Invoke("ParseMain", args), Variant(true));
        ExpectWholeRun(observer->reports);
        EXPECT_EQ(engine->Invoke("WorkbookFile", {}), Variant(Workbook()));
        EXPECT_EQ(engine->Invoke("Version", {}), Variant(Symbol<const char* (*)()>("sheetforge_version")()));

        // Watching never fails a run: the failing observer is logged once.
        auto failing = std::make_shared<RecordingObserver>(true);
        setArgs = {Variant(std::shared_ptr<automation::DispatchObject>(failing))};
        engine->Invoke("SetProgressObserver", setArgs);
        EXPECT_EQ(engine->Invoke("ParseMain", args), Variant(true));
        const std::vector<std::string> lines = LogLines(m_tmp.Path() / "appdata" / "Corvane" / "Addin Modules" /
                                                        "Bundlery" / "Export" / "ExportExcel.log");
        // A whole run makes at least six reports, 0 and 100 for three phases. One entry in the log
        // therefore shows that the observer was dropped after its first error.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("438"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("Sheetforge:modProgress[ReportProgress]"), std::string::npos) << lines[0];

        // Passing something other than an object is an error of the caller and reaches it as an
        // exception, unlike an error raised by the observer during a run.
        std::vector<Variant> notAnObject{Variant("observer")};
        EXPECT_THROW(engine->Invoke("SetProgressObserver", notAnObject), automation::RuntimeError);
    }).join();
}

}  // namespace
}  // namespace sheetforge::test
