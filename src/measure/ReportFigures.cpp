/*
 * Builds, once, a table of report rows, each tying one figure to its outputs. A row can hold a
 * key, a CSV column with its place and format, an entry in a text-table block, a JSON value, a
 * cell function, and a merge rule that folds one repeat's CombinationResult into another. Run
 * columns repeat report-wide settings on every line, stored rows carry CombinationResult fields,
 * and derived rows read computed CombinationFigures. csvColumnsInOrder and tableEntries pick and
 * sort rows out of that single table. mergeRepeats runs every row's merge rule.
 */
#include "measure/ReportFigures.h"

#include "measure/FigureKinds.h"
#include "measure/TextTable.h"

#include <algorithm>

const char* const reportProgramName = "velmora-bench";

// The flag says vsync is off, so true gives "off" and false gives "on".
const char* vsyncText(bool vsyncOff)
{
    return vsyncOff ? "off" : "on";
}

namespace {

using namespace figureKinds;

// The list order is not the output order: CSV columns sort by their place number and table entries
// by their place within a block. For example, draw_thread_ms_per_frame (55) sits in the list among
// places 37 to 41. A new row needs a place that no other row in its output already uses.
std::vector<ReportFigure> makeRows()
{
    using R = CombinationResult;
    using F = CombinationFigures;
    using S = FigureSubject;
    using Row = ReportFigure;
    // Short names for the two table blocks: the frame-figures block and the timing block.
    const auto figures = TableBlock::figures;
    const auto time = TableBlock::time;
    return {
        // In the CSV, frame times to a tenth of a microsecond, rates to a
        // thousandth, counts whole.
        runColumn("program_version", 0, [](const S& s, const Row&) { return s.report.programVersion; }),
        runColumn("vendor", 1, [](const S& s, const Row&) { return s.report.driver.vendor; }),
        runColumn("renderer", 2, [](const S& s, const Row&) { return s.report.driver.renderer; }),
        runColumn("gl_version", 3, [](const S& s, const Row&) { return s.report.driver.version; }),
        runColumn("glsl_version", 4, [](const S& s, const Row&) { return s.report.driver.shadingLanguage; }),
        runColumn("processors", 5, [](const S& s, const Row&) { return std::to_string(s.report.machine.processors); }),
        runColumn("memory_bytes", 6,
                  [](const S& s, const Row&) { return std::to_string(s.report.machine.memoryBytes); }),
        runColumn("width", 7, [](const S& s, const Row&) { return std::to_string(s.report.width); }),
        runColumn("height", 8, [](const S& s, const Row&) { return std::to_string(s.report.height); }),
        runColumn("vsync", 9, [](const S& s, const Row&) { return std::string(vsyncText(s.report.vsyncOff)); }),
        runColumn("warmup", 10, [](const S& s, const Row&) { return std::to_string(s.report.warmupFrames); }),
        runColumn("frames", 11, [](const S& s, const Row&) { return std::to_string(s.report.measuredFrames); }),
        runColumn("repeats", 12, [](const S& s, const Row&) { return std::to_string(s.report.repeats); }),

        stored<&R::test>("test", Merge::none).csv("test", 13),
        stored<&R::name>("name", Merge::none).csv("name", 14),
        stored<&R::cachingMethod>("cachingMethod", Merge::firstRepeat).csv("caching_method", 15),
        stored<&R::lightingModel>("lightingModel", Merge::firstRepeat).csv("lighting_model", 16),
        stored<&R::geometryShader>("geometryShader", Merge::firstRepeat).csv("geometry_shader", 17),
        stored<&R::lod>("lod", Merge::firstRepeat).csv("lod", 18),
        stored<&R::effect>("effect", Merge::firstRepeat).csv("effect", 19),
        [] {
            // Triangles per frame replaces the stored row's reader with readNumber and is written
            // with "%.15g", so the count keeps up to 15 significant digits rather than a fixed
            // number of decimals.
            Row row = stored<&R::trianglesPerFrame>("trianglesPerFrame", Merge::firstNonZero);
            row.read = &readNumber<&R::trianglesPerFrame>;
            return row.csv("triangles_per_frame", 20, "%.15g");
        }(),
        stored<&R::glErrors>("glErrors", Merge::sum)
            .csv("gl_errors", 30)
            .tableColumn(figures, 7, "errors",
                         [](const S& s, const Row&) {
                             // The table shows GL errors and debug messages as one count, while
                             // the CSV keeps them in two columns (30 and 31). glErrors is widened
                             // to long long before the addition.
                             return std::to_string(static_cast<long long>(s.result.glErrors) + s.result.debugMessages);
                         }),
        stored<&R::debugMessages>("debugMessages", Merge::sum).csv("debug_messages", 31),
        stored<&R::firstError>("firstError", Merge::firstTold)
            .csv("first_error", 32)
            .tableLine(figures, 8,
                       [](const S& s, const Row&) {
                           // The first-error line is an empty string when both counts are zero. It
                           // appears as soon as either count is nonzero.
                           return s.result.glErrors + s.result.debugMessages > 0
                                      ? "    first error: " + singleLine(s.result.firstError)
                                      : std::string();
                       }),
        stored<&R::status>("status", Merge::firstTold).csv("status", 33).addedLater(),
        [] {
            // The per-repeat frame times have no CSV column or table entry. Their merge is
            // appendRepeats, so each finished repeat is added to the list instead of being
            // combined.
            Row row = stored<&R::repeatFrameMilliseconds>("repeatFrameMilliseconds", Merge::none);
            row.merge = &appendRepeats;
            return row;
        }(),
        derived("medianFps", [](const F& f) { return f.all.medianFps; })
            .csv("median_fps", 21, "%.3f")
            .tableColumn(figures, 0, "median FPS",
                         [](const S& s, const Row&) { return formatText("%.1f", s.figures.all.medianFps); }),
        derived("p5", [](const F& f) { return f.all.p5; }).csv("p5_ms", 22, "%.4f"),
        derived("p50", [](const F& f) { return f.all.p50; })
            .csv("p50_ms", 23, "%.4f")
            .tableColumn(figures, 1, "p50 ms",
                         [](const S& s, const Row&) { return formatText("%.2f", s.figures.all.p50); }),
        derived("p95", [](const F& f) { return f.all.p95; })
            .csv("p95_ms", 24, "%.4f")
            .tableColumn(figures, 2, "p95 ms",
                         [](const S& s, const Row&) { return formatText("%.2f", s.figures.all.p95); }),
        derived("p99", [](const F& f) { return f.all.p99; })
            .csv("p99_ms", 25, "%.4f")
            .tableColumn(figures, 3, "p99 ms",
                         [](const S& s, const Row&) { return formatText("%.2f", s.figures.all.p99); }),
        derived("max", [](const F& f) { return f.all.max; })
            .csv("max_ms", 26, "%.4f")
            .tableColumn(figures, 4, "max ms",
                         [](const S& s, const Row&) { return formatText("%.2f", s.figures.all.max); }),
        derived("trianglesPerSecond", [](const F& f) { return f.trianglesPerSecond; })
            .csv("triangles_per_second", 27, "%.0f")
            .tableColumn(figures, 5, "triangles/s",
                         [](const S& s, const Row&) { return rateText(s.figures.trianglesPerSecond); }),
        [] {
            // The median FPS of each repeat goes only to JSON, as the whole value from the
            // figures. It has no CSV column and no table entry.
            Row row;
            row.key = "repeatMedianFps";
            row.json = [](const S& s, const Row&) { return ReportJson(s.figures.repeatMedianFps); };
            return row;
        }(),
        derived("repeatMinFps", [](const F& f) { return f.repeatMinFps; })
            .csv("repeat_min_fps", 28, "%.3f")
            .tableColumn(figures, 6, "repeat FPS",
                         [](const S& s, const Row&) {
                             // One table cell shows the repeat FPS range as min–max with an en
                             // dash, for example "58.2–61.0". For that reason repeatMaxFps below
                             // has a CSV column but no table entry of its own.
                             return formatText("%.1f\u2013%.1f", s.figures.repeatMinFps, s.figures.repeatMaxFps);
                         }),
        derived("repeatMaxFps", [](const F& f) { return f.repeatMaxFps; }).csv("repeat_max_fps", 29, "%.3f"),

        // Absent from older reports.
        stored<&R::cpuUserMsPerFrame>("cpuUserMsPerFrame", Merge::mean)
            .csv("cpu_user_ms_per_frame", 37, "%.4f")
            .addedLater()
            .ofTimeBlock(),
        stored<&R::cpuSystemMsPerFrame>("cpuSystemMsPerFrame", Merge::mean)
            .csv("cpu_system_ms_per_frame", 38, "%.4f")
            .addedLater()
            .ofTimeBlock(),
        stored<&R::wallMsPerFrame>("wallMsPerFrame", Merge::mean)
            .csv("wall_ms_per_frame", 39, "%.4f")
            .addedLater()
            .ofTimeBlock(),
        stored<&R::drawThreadMsPerFrame>("drawThreadMsPerFrame", Merge::mean)
            .csv("draw_thread_ms_per_frame", 55, "%.4f")
            .addedLater()
            .ofTimeBlock(),
        stored<&R::gpuMsPerFrame>("gpuMsPerFrame", Merge::mean)
            .csv("gpu_ms_per_frame", 41, "%.4f")
            .tableColumn(time, 5, "GPU ms",
                         [](const S& s, const Row&) {
                             // The cell falls back in three steps: the measured GPU time if there
                             // is one, else the reason it is unavailable, else noFigure.
                             if (s.result.gpuMsPerFrame)
                                 return formatText("%.2f", *s.result.gpuMsPerFrame);
                             return s.result.gpuTimeUnavailable.empty() ? noFigure
                                                                        : singleLine(s.result.gpuTimeUnavailable);
                         })
            .addedLater()
            .ofTimeBlock(),
        [] {
            // GPU pass times merge through passMeansOfRepeats and are written both as a CSV column
            // and as a line in the timing block.
            Row row = stored<&R::gpuPassMs>("gpuPassMs", Merge::none);
            row.merge = &passMeansOfRepeats;
            return row.csv("gpu_pass_ms", 44)
                .tableLine(time, 9,
                           [](const S& s, const Row&) {
                               // Passes are joined in the container's order. For example, {shadow
                               // 1.2, main 3.456} gives "    GPU passes: shadow 1.20, main 3.46
                               // ms". With no passes the result is the empty string.
                               std::string passes;
                               for (const auto& [pass, milliseconds] : s.result.gpuPassMs)
                                   passes += (passes.empty() ? "" : ", ") + singleLine(pass)
                                             + formatText(" %.2f", milliseconds);
                               return passes.empty() ? passes : "    GPU passes: " + passes + " ms";
                           })
                .addedLater()
                .ofTimeBlock();
        }(),
        stored<&R::gpuTimeUnavailable>("gpuTimeUnavailable", Merge::firstRepeat)
            .csv("gpu_time_unavailable", 43)
            .addedLater()
            .ofTimeBlock(),
        stored<&R::drawCallsPerFrame>("drawCallsPerFrame", Merge::mean)
            .csv("draw_calls_per_frame", 45, "%.15g")
            .tableColumn(time, 6, "draw calls",
                         [](const S& s, const Row&) {
                             // A count of zero or less shows noFigure instead of "0".
                             return s.result.drawCallsPerFrame > 0.0 ? formatText("%.0f", s.result.drawCallsPerFrame)
                                                                     : noFigure;
                         })
            .addedLater()
            .ofTimeBlock(),
        stored<&R::stateChangesPerFrame>("stateChangesPerFrame", Merge::mean)
            .csv("state_changes_per_frame", 46, "%.15g")
            .tableLine(time, 8,
                       [](const S& s, const Row&) {
                           // The per-frame line is dropped only when both the state changes and
                           // the uploaded bytes are zero or less. Bytes uploaded has no table
                           // entry of its own and appears only here.
                           if (s.result.stateChangesPerFrame <= 0.0 && s.result.bytesUploadedPerFrame <= 0.0)
                               return std::string();
                           return formatText("    per frame: %.0f state changes, ", s.result.stateChangesPerFrame)
                                  + bytesText(s.result.bytesUploadedPerFrame) + " uploaded";
                       })
            .addedLater()
            .ofTimeBlock(),
        stored<&R::bytesUploadedPerFrame>("bytesUploadedPerFrame", Merge::mean)
            .csv("bytes_uploaded_per_frame", 47, "%.15g")
            .addedLater()
            .ofTimeBlock(),
        stored<&R::firstFrameMs>("firstFrameMs", Merge::firstRepeat)
            .csv("first_frame_ms", 48, "%.4f")
            .tableColumn(time, 7, "first frame ms",
                         [](const S& s, const Row&) {
                             // A first-frame time of zero or less shows noFigure.
                             return s.result.firstFrameMs > 0.0 ? formatText("%.1f", s.result.firstFrameMs) : noFigure;
                         })
            .addedLater()
            .ofTimeBlock(),
        stored<&R::scalingPoints>("scalingPoints", Merge::firstRepeat).csv("scaling_points", 49).addedLater(),
        derived("p999", [](const F& f) { return f.all.p999; }).csv("p999_ms", 34, "%.4f"),
        derived("low1Fps", [](const F& f) { return f.all.low1Fps; })
            .csv("low_1pct_fps", 35, "%.3f")
            .tableColumn(time, 0, "1% low FPS",
                         [](const S& s, const Row&) { return formatText("%.1f", s.figures.all.low1Fps); }),
        derived("low01Fps", [](const F& f) { return f.all.low01Fps; })
            .csv("low_0_1pct_fps", 36, "%.3f")
            .tableColumn(time, 1, "0.1% low FPS",
                         [](const S& s, const Row&) { return formatText("%.1f", s.figures.all.low01Fps); }),
        derived("cpuMsPerFrame", [](const F& f) { return f.cpuMsPerFrame; })
            .tableColumn(time, 2, "CPU ms",
                         [](const S& s, const Row&) {
                             // CPU ms is shown if either the wall time or the CPU time was
                             // measured, so a true 0.00 stays apart from an unmeasured figure.
                             // This row has no CSV column: the user and system times are written
                             // separately at places 37 and 38.
                             bool measured = s.result.wallMsPerFrame > 0.0 || s.figures.cpuMsPerFrame > 0.0;
                             return measured ? formatText("%.2f", s.figures.cpuMsPerFrame) : noFigure;
                         }),
        derived("cpuShare", [](const F& f) { return f.cpuShare; })
            .csv("cpu_share", 40, "%.4f")
            .tableColumn(time, 3, "CPU share", [](const S& s, const Row&) { return shareText(s.figures.cpuShare); }),
        derived("drawThreadShare", [](const F& f) { return f.drawThreadShare; })
            .csv("draw_thread_share", 56, "%.4f")
            .tableColumn(time, 4, "thread share",
                         [](const S& s, const Row&) { return shareText(s.figures.drawThreadShare); }),
        derived("gpuShare", [](const F& f) { return f.gpuShare; }).csv("gpu_share", 42, "%.4f"),
        [] {
            // The scaling fit goes to JSON only: null with no fit attempted, the five fitted
            // figures when fitting succeeded, otherwise an object carrying just the error.
            Row row;
            row.key = "scalingFit";
            row.json = [](const S& s, const Row&) {
                if (!s.figures.scaling)
                    return ReportJson(nullptr);
                const ScalingFit& scaling = *s.figures.scaling;
                return scaling.fitted ? ReportJson{{"fixedMilliseconds", scaling.fixedMilliseconds},
                                                   {"millisecondsPerMegapixel", scaling.millisecondsPerMegapixel},
                                                   {"rSquared", scaling.rSquared},
                                                   {"fillShare", scaling.fillShare},
                                                   {"verdict", scaling.verdict}}
                                      : ReportJson{{"error", scaling.error}};
            };
            return row;
        }(),
        fitColumn(&fitPart<&ScalingFit::fixedMilliseconds>).csv("scaling_fixed_ms", 50, "%.4f"),
        fitColumn(&fitPart<&ScalingFit::millisecondsPerMegapixel>).csv("scaling_ms_per_megapixel", 51, "%.4f"),
        fitColumn(&fitPart<&ScalingFit::rSquared>).csv("scaling_r_squared", 52, "%.4f"),
        fitColumn(&fitPart<&ScalingFit::fillShare>).csv("scaling_fill_share", 53, "%.4f"),
        [] {
            // The verdict column is filled through cell from fitted(s.figures). It is an empty
            // string when that gives no fit.
            Row row;
            row.cell = [](const S& s, const Row&) {
                std::optional<ScalingFit> fit = fitted(s.figures);
                return fit ? fit->verdict : std::string();
            };
            return row.csv("scaling_verdict", 54);
        }(),
        runColumn("platform", 57, [](const S& s, const Row&) { return s.report.driver.platform; }),
    };
}

} // namespace

// The function-local static is built on the first call, and C++ makes that initialisation happen
// once even across threads. The pointers handed out by csvColumnsInOrder and tableEntries point
// into this vector and stay valid for the rest of the program.
const std::vector<ReportFigure>& reportFigures()
{
    static const std::vector<ReportFigure> rows = makeRows();
    return rows;
}

// Only rows with a CSV column are kept, and they are sorted by place. Rows that exist just for
// JSON, merging or the table are skipped.
std::vector<const ReportFigure*> csvColumnsInOrder()
{
    std::vector<const ReportFigure*> columns;
    for (const ReportFigure& row : reportFigures())
        if (row.column)
            columns.push_back(&row);
    std::sort(columns.begin(), columns.end(),
              [](const ReportFigure* a, const ReportFigure* b) { return a->place < b->place; });
    return columns;
}

// Collects the rows whose block matches, columns and extra lines alike, and sorts them by
// tablePlace. In the figures block, for example, the seven columns come at 0 to 7 and the
// first-error line at 8.
std::vector<const ReportFigure*> tableEntries(TableBlock block)
{
    std::vector<const ReportFigure*> entries;
    for (const ReportFigure& row : reportFigures())
        if (row.block == block)
            entries.push_back(&row);
    std::sort(entries.begin(), entries.end(),
              [](const ReportFigure* a, const ReportFigure* b) { return a->tablePlace < b->tablePlace; });
    return entries;
}

// Folds one finished repeat, done, into the running result, into, by calling each row's merge rule
// in list order. Rows without a merge rule are left as they are.
void mergeRepeats(CombinationResult& into, const CombinationResult& done)
{
    // Counted before any row merges: the frame times' row appends.
    const RepeatsMerged repeats{into.repeatFrameMilliseconds.size(), done.repeatFrameMilliseconds.size()};
    // Every merge rule gets the same two counts, taken before the loop. For example, if into held
    // 2 repeats and done holds 1, each row sees {2, 1}, even after appendRepeats has grown into's
    // list to 3.
    for (const ReportFigure& row : reportFigures())
        if (row.merge)
            row.merge(into, done, repeats);
}
