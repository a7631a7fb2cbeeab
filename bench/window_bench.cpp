// Benchmarks of the main window: opening an image until it is painted, and an edit of one row
// with its re-verification and repaint.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <unistd.h>

#include "core/io/atomic_writer.h"
#include "core/records/row.h"
#include "core/workspace/verify.h"
#include "scripted_prompter.h"
#include "test_images.h"
#include "ui/main_form.h"

using namespace tarnwick;

namespace {

struct Image
{
    std::string name, path;
    std::size_t size;
};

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
    const std::string original = ws.Rows[static_cast<std::size_t>(rowIndex)];
    const std::string edited = records::MakeRow(rowIndex + 1, ":00000001FF");
    bool toggle = false;
    for (auto _ : state) {
        toggle = !toggle;
        ws.Rows[static_cast<std::size_t>(rowIndex)] = toggle ? edited : original;
        ws.Modified = true;
        ws.SelectedRow = rowIndex;
        workspace::Verify(ws);
        window.refreshRowRange(rowIndex, rowIndex);
        window.refreshFromState();
        window.highlightSelectedRow();
        window.repaint();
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
    for (const auto &shape : bench::Shapes()) {
        for (bench::Layout layout : {bench::Layout::Inhx8m, bench::Layout::Inhx16}) {
            const std::string bytes = bench::MakeImage(shape, layout);
            Image image{shape.name + "-" + bench::FileTag(layout),
                (folder / bench::FileName(shape, layout)).string(), bytes.size()};
            if (io::WriteFileAtomic(image.path, bytes))
                return 2;
            images.push_back(image);
        }
    }
    for (const Image &image : images) {
        benchmark::RegisterBenchmark(("open_paint/" + image.name).c_str(),
            [&image](benchmark::State &state) { OpenAndPaint(state, image); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("edit_verify_paint/" + image.name).c_str(),
            [&image](benchmark::State &state) { EditVerifyAndPaint(state, image); })
            ->Unit(benchmark::kMillisecond);
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(folder);
    return 0;
}
