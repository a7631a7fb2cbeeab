// Benchmarks of the windows: opening an image until it is painted, an edit of one row with its
// re-verification and repaint, a row of a megabyte, and the disassembler window on big images.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>

#include <filesystem>
#include <unistd.h>

#include "core/io/atomic_writer.h"
#include "core/records/row.h"
#include "core/workspace/verify.h"
#include "scripted_prompter.h"
#include "test_images.h"
#include "ui/disasm_form.h"
#include "ui/main_form.h"
#include "ui/program_form.h"

using namespace tarnwick;

namespace {

struct Image
{
    std::string name, path;
    std::size_t size;
};

// One record of a megabyte: a single row the list must size and paint.
std::string MakeLongLineImage()
{
    return ":FF000000" + std::string(1u << 20, '0') + "00\r\n:00000001FF\r\n";
}

// The listing covers every row even where verification faulted the record lengths.
void ListWholeImage(workspace::Workspace &ws)
{
    ws.LastProgramRow = ws.RowCount() - 1;
}

// Opening as the command line opens: read, list, verify, then every widget painted.
void OpenAndPaint(benchmark::State &state, const Image &image)
{
    testing::ScriptedPrompter prompter;
    ui::MainForm window(prompter);
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        window.openImage(image.path);
        window.repaint();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(image.size));
}

// The edit a row editor makes: one row rewritten in the middle of the list, then verification
// and the repaint of what changed, with the edited row scrolled into view.
void EditVerifyAndPaint(benchmark::State &state, const Image &image)
{
    testing::ScriptedPrompter prompter;
    ui::MainForm window(prompter);
    window.show();
    window.openImage(image.path);
    QApplication::processEvents();
    workspace::Workspace &ws = window.workspace();
    const int rowIndex = ws.RowCount() / 2;
    const std::string original(ws.Rows[static_cast<std::size_t>(rowIndex)]);
    const std::string edited = records::MakeRow(rowIndex + 1, ":00000001FF");
    bool toggle = false;
    for (auto _ : state) {
        toggle = !toggle;
        ws.Rows.replace(static_cast<std::size_t>(rowIndex), toggle ? edited : original);
        ws.Modified = true;
        ws.SelectedRow = rowIndex;
        workspace::Verify(ws);
        window.refreshRowRange(rowIndex, rowIndex);
        window.refreshFromState();
        window.highlightSelectedRow();
        window.repaint();
    }
}

// The disassembler window as Alt+D opens it: the listing made and the window painted.
void DisasmOpenAndPaint(benchmark::State &state, const Image &image)
{
    testing::ScriptedPrompter prompter;
    ui::MainForm window(prompter);
    window.show();
    window.openImage(image.path);
    ListWholeImage(window.workspace());
    QApplication::processEvents();
    for (auto _ : state) {
        ui::Disasm listing(window.workspace(), prompter, window, &window);
        listing.show();
        QApplication::processEvents(); // the list lays its lines out
        listing.repaint();
        state.PauseTiming();
        listing.hide();
        state.ResumeTiming();
    }
}

// View > Program as it opens: the memory model, the lines rendered and listed, the window
// painted (the window itself is made at the first opening only).
void ProgramOpenAndPaint(benchmark::State &state, const Image &image)
{
    testing::ScriptedPrompter prompter;
    ui::MainForm window(prompter);
    window.show();
    window.openImage(image.path);
    QApplication::processEvents();
    for (auto _ : state) {
        window.Program_Click();
        auto *program = window.findChild<ui::ProgramForm *>();
        QApplication::processEvents(); // the table lays its lines out
        program->repaint();
        state.PauseTiming();
        program->hide();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

// Scrolling the open listing from its top to its end and back, each move painted.
void DisasmScrollToEnd(benchmark::State &state, const Image &image)
{
    testing::ScriptedPrompter prompter;
    ui::MainForm window(prompter);
    window.show();
    window.openImage(image.path);
    ListWholeImage(window.workspace());
    ui::Disasm listing(window.workspace(), prompter, window, &window);
    listing.show();
    QApplication::processEvents();
    auto *list = listing.findChild<QListView *>(QStringLiteral("List1"));
    bool atEnd = false;
    for (auto _ : state) {
        atEnd = !atEnd;
        if (atEnd)
            list->scrollToBottom();
        else
            list->scrollToTop();
        listing.repaint();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("tarnwick-window-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);

    std::vector<Image> images;
    const auto addImage = [&](const std::string &name, const std::string &fileName,
                              const std::string &bytes) {
        images.push_back({name, (folder / fileName).string(), bytes.size()});
        return !io::WriteFileAtomic(images.back().path, bytes);
    };
    for (const auto &shape : bench::Shapes()) {
        for (bench::Layout layout : {bench::Layout::Inhx8m, bench::Layout::Inhx16}) {
            if (!addImage(shape.name + "-" + bench::FileTag(layout), bench::FileName(shape, layout),
                    bench::MakeImage(shape, layout)))
                return 2;
        }
    }
    const std::size_t shapedImages = images.size();
    if (!addImage("16mib-inhx16", "16mib-inhx16.hex", bench::MakeHugeImage())
        || !addImage("1mb-line", "1mb-line.hex", MakeLongLineImage()))
        return 2;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const Image &image = images[i];
        benchmark::RegisterBenchmark(("open_paint/" + image.name).c_str(),
            [&image](benchmark::State &state) { OpenAndPaint(state, image); })
            ->Unit(benchmark::kMillisecond);
        if (i < shapedImages)
            benchmark::RegisterBenchmark(("edit_verify_paint/" + image.name).c_str(),
                [&image](benchmark::State &state) { EditVerifyAndPaint(state, image); })
                ->Unit(benchmark::kMillisecond);
        if (image.name.rfind("widest", 0) == 0 || image.name.rfind("chip", 0) == 0)
            benchmark::RegisterBenchmark(("program_open_paint/" + image.name).c_str(),
                [&image](benchmark::State &state) { ProgramOpenAndPaint(state, image); })
                ->Unit(benchmark::kMillisecond);
        if (image.name.rfind("widest", 0) == 0 || image.name.rfind("16mib", 0) == 0) {
            benchmark::RegisterBenchmark(("disasm_open_paint/" + image.name).c_str(),
                [&image](benchmark::State &state) { DisasmOpenAndPaint(state, image); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("disasm_scroll_end/" + image.name).c_str(),
                [&image](benchmark::State &state) { DisasmScrollToEnd(state, image); })
                ->Unit(benchmark::kMillisecond);
        }
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(folder);
    return 0;
}
